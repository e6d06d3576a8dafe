// The tree list filling (pages of 25 into a list object, the line map, a highlight
// rule marking every 50th part) of 500 and 5,000 parts, and the import search's
// execution over another drawing's work file of 10,000 and 100,000 records (every
// record tested, about 1 % hits written to the hits file and listed), so that 10x the
// parts can be read against 10x the cost. The pop-up list of the dialogue layer takes
// at most 5,000 lines, which bounds the tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "platform/dialogue/popup.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"
#include "src/kqparts1/trees/tree_fill.h"
#include "src/kqparts1/trees/trees.h"
#include "src/kqparts1/trees/trees_links.h"

namespace {

constexpr int32_t kItem = 344;
int32_t g_lines = 0;

int32_t model_pages(int32_t, int32_t first, int32_t last, int32_t* count) {
  int32_t c = 0;
  for (int32_t l = first; l <= g_lines && c < last - first + 2; ++l) {
    ++c;
    const int32_t p = 1000 + l;
    std::memcpy(PARTSC3.b + 780144 + static_cast<std::size_t>(c) * 360, &p, 4);
    std::snprintf(reinterpret_cast<char*>(PARTSC3.b + 144 + static_cast<std::size_t>(c) * 26000), 64,
                  "  P%06d      description of part %d", l, l);
  }
  *count = first > g_lines ? -g_lines : c;
  return 0;
}

int32_t every_50th(const unsigned char* item, PARTS_POP_REQUEST*, int32_t*) {
  int32_t p = 0;
  std::memcpy(&p, item, 4);
  return p % 50 == 0 ? 1 : 0;
}

void Fill(benchmark::State& state) {
  g_lines = static_cast<int32_t>(state.range(0));
  kq_pop_load(KQ_SOURCE_DIR "/share/dlg");
  kq_trees_links().model_page = model_pages;
  for (auto _ : state) {
    state.PauseTiming();
    DLM_pop_CloseWindow(67);
    kq_trace_clear();  // the dialogue layer traces every line; the trace is not the filling's
    DLM_pop_MakeWindow(67);
    state.ResumeTiming();
    PARTS_POP_REQUEST req{};
    int32_t sig = 0;
    benchmark::DoNotOptimize(PARTS_POP_list_tree(&sig, 67, 2, &req, every_50th));
    if (req.w[3] != g_lines) state.SkipWithError("not every line listed");
  }
  state.SetItemsProcessed(state.iterations() * g_lines);
}

// Pages of the hits file for the result list.
int32_t file_pages(int32_t handle, int32_t first, int32_t last, int32_t* count) {
  unsigned char rec[kItem];
  if (SYS_file_seek(handle, 0, 0) != 0 || SYS_file_read(handle, rec, kItem) != kItem) return 205;
  int32_t n = 0;
  std::memcpy(&n, rec, 4);
  int32_t c = 0;
  if (SYS_file_seek(handle, first * kItem, 0) != 0) return 205;
  for (int32_t l = first; l <= n && c < last - first + 2; ++l) {
    ++c;
    unsigned char* item = PARTSC3.b + 780144 + static_cast<std::size_t>(c) * 360;
    if (SYS_file_read(handle, item, kItem) != kItem) return 205;
    std::snprintf(reinterpret_cast<char*>(PARTSC3.b + 144 + static_cast<std::size_t>(c) * 26000), 17, "%.16s",
                  reinterpret_cast<const char*>(item + 12));
  }
  *count = first > n ? -n : c;
  return 0;
}

void ImportSearch(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  static std::string root;
  if (root.empty()) {
    char tmpl[] = "/tmp/kqbench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    root = tmpl;
    std::filesystem::create_directories(root + "/c");
  }
  kq_os_set_root(root.c_str());
  kq_pop_load(KQ_SOURCE_DIR "/share/dlg");
  kq_trees_links().work_folder = [](char* folder, int32_t size) {
    std::snprintf(folder, static_cast<std::size_t>(size), "%s", "C:\\");
    return 0;
  };
  kq_trees_links().file_page = file_pages;
  char name[PATH_MAX] = {};
  SYS_file_wfname("C:\\", ".APL", 0, name);
  const int32_t tree = SYS_file_open(name, "w+b", 0);
  unsigned char rec[kItem] = {};
  std::memcpy(rec, &n, 4);
  SYS_file_write(tree, rec, kItem);
  for (int32_t i = 1; i <= n; ++i) {
    std::memset(rec, 0, kItem);
    std::memcpy(rec, &i, 4);
    char number[32];
    std::snprintf(number, sizeof number, "N%06d", i);
    std::memset(rec + 12, ' ', 20);
    std::memcpy(rec + 12, number, std::strlen(number));
    std::memset(rec + 40, ' ', 256);
    SYS_file_write(tree, rec, kItem);
  }
  PARTS_POP_KEYS keys;
  std::memset(keys, 0, sizeof keys);
  // 1 % of the numbers (N000001-N000099 of 10,000, N000001-N000999 of 100,000).
  std::snprintf(keys[0], 257, "%s", n == 10000 ? "N0000" : "N000");
  PartsDescription d{};
  DLM_pop_MakeWindow(70);
  for (auto _ : state) {
    state.PauseTiming();
    PARTSC3.w[33] = tree;
    DLM_pop_DelListItem(70, 11, 0, 0);
    kq_trace_clear();
    state.ResumeTiming();
    int32_t sig = 0, hits = 0;
    PARTS_POP_LIST* r = PARTS_POP_impapl_srhexec(&sig, 70, 11, 1, d, &keys, &hits);
    if (r == nullptr) {
      state.SkipWithError("no hits");
      break;
    }
    int32_t st = 0;
    PARTS_POP_clear_list(&st, r);
    state.counters["hits"] = hits;
  }
  state.SetItemsProcessed(state.iterations() * n);
  SYS_file_close(tree);
  SYS_file_delete(name, 0);
}

BENCHMARK(Fill)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportSearch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"fill, 10x the parts (cost ratio)", "Fill/5000", "Fill/500"},
                           {"import search, 10x the records (cost ratio)", "ImportSearch/100000", "ImportSearch/10000"}});
}
