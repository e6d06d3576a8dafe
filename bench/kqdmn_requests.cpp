// Loading a request file into the front end's target list, against the batch
// programs' reading of the same file (the request library's read loop alone): 1,000
// and 10,000 requests. The front end runs offscreen with its dialogs scripted, logged
// on as the example store's administrator; each load starts from an empty list.
//
//   build/bench/bench_kqdmn_requests --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/ratios.h"
#include "kq/kqidm.h"
#include "kq/uiloom.h"
#include "platform/os/trace.h"
#include "platform/uiloom/uiloom_hooks.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

namespace fs = std::filesystem;

namespace {

// Set once in main before anything calls request_file; it is also KQ_ROOT for the run, so the
// request files and the copied store lie in one scratch tree.
fs::path g_root;

std::string request_file(int n) { return (g_root / ("r" + std::to_string(n) + ".que")).string(); }

// n requests of status 0, each naming one drawing of V1:G1,U1.
bool write_requests(int n) {
  const int32_t h = QUE_que_FileOpen(request_file(n).c_str(), 2);
  if (!h) return false;
  char block[QUE_BLOCK_SIZE] = {};
  char entries[QUE_ENTRY_MAX][QUE_ENTRY_SIZE] = {};
  bool ok = true;
  for (int i = 0; ok && i < n; ++i) {
    char identity[QUE_ID_SIZE] = {};
    std::memcpy(identity + QUE_ID_VOL, "V1", 2);
    std::memcpy(identity + QUE_ID_GROUP, "G1", 2);
    std::memcpy(identity + QUE_ID_USER, "U1", 2);
    // The zero-filled identity leaves the unused bytes of each field null; the index makes the
    // drawings distinct, D000000, D000001 and so on.
    std::snprintf(identity + QUE_ID_DWG, QUE_ID_SIZE - QUE_ID_DWG, "D%06d", i);
    ok = QUE_que_PutQueue(h, 0, identity, block, 0, &entries[0][0]) == 0;
  }
  // The close comes first in the condition so that the handle is released even after a failed put.
  // It reports success as 1, the put as 0.
  return QUE_que_FileClose(h) == 1 && ok;
}

// Puts the target window back to its starting state between loads; without it the targets of
// successive iterations would pile up and the count check after the loop would fail.
void empty_targets() {
  DmnContext& c = dmnwin_context();
  UI_uiapi_ListDeleteItems(UI_uiapi_FindObjectByWin(c.target, 4), 0, 0, 0);
  dmnwin_targets_count_add(0, &c);
  dmnwin_targets_header(&c);
  kq_trace_clear();
}

void BM_FrontEndLoad(benchmark::State& state) {
  const std::string path = request_file(static_cast<int>(state.range(0)));
  UI_HANDLE list = UI_uiapi_FindObjectByWin(dmnwin_context().target, 4);
  for (auto _ : state) {
    state.PauseTiming();
    empty_targets();
    state.ResumeTiming();
    dmnwin_request_read(path.c_str(), &dmnwin_context());
  }
  // Checks the last load only. The list holds one item more than the requests, so 1,000 requests
  // must leave 1,001.
  if (uiloom_hook_list_count(list) != state.range(0) + 1) state.SkipWithError("not every request became a target");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BatchRead(benchmark::State& state) {
  const std::string path = request_file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Opening and closing are timed too, as the front end's load also starts from just a path.
    const int32_t h = QUE_que_FileOpen(path.c_str(), 1);
    int32_t read = 0, status = 0, count = 0;
    char identity[QUE_ID_SIZE], block[QUE_BLOCK_SIZE], entries[QUE_ENTRY_MAX][QUE_ENTRY_SIZE];
    while (QUE_que_GetQueue(h, &status, identity, block, &count, &entries[0][0]) == 0) ++read;
    QUE_que_FileClose(h);
    benchmark::DoNotOptimize(read);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FrontEndLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// These carry main's arguments into the event driver's callback and its result back out. The
// result starts at 1, so a run whose callback is never reached exits as failed.
int g_argc = 0;
char** g_argv = nullptr;
int g_rc = 1;

int32_t run_benchmarks(void*) {
  g_rc = benchratios::run(g_argc, g_argv,
                          {{"front end: 1,000 / 10,000 requests", "BM_FrontEndLoad/1000", "BM_FrontEndLoad/10000"},
                           {"10,000 requests: batch read / front end", "BM_BatchRead/10000", "BM_FrontEndLoad/10000"},
                           {"1,000 requests: batch read / front end", "BM_BatchRead/1000", "BM_FrontEndLoad/1000"}});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  char t[] = "/tmp/kq_bench_requests_XXXXXX";
  // mkdtemp writes the chosen name over the X's, hence a writable array.
  if (!::mkdtemp(t)) return 2;
  g_root = t;
  fs::create_directories(g_root / "dm");
  fs::copy_file(fs::path(KQ_SOURCE_DIR) / "share/dm/example.kqdm", g_root / "dm/example.kqdm");
  ::setenv("KQ_ROOT", t, 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::unsetenv("KQ_DM_DATABASE");
  // The sizes must match the benchmarks' Arg values, because request_file builds each name from
  // the count.
  if (!write_requests(1000) || !write_requests(10000)) {
    std::fprintf(stderr, "cannot write the request files\n");
    return 2;
  }
  uiloom_hook_resource_dir((fs::path(KQ_BINARY_DIR) / "bin").c_str());
  uiloom_hook_scripted(1);
  uiloom_hook_answer(UI_ANSWER_WINDOW, 1, "ADMIN");
  uiloom_hook_answer(UI_ANSWER_WINDOW, 2, "KQADMIN");
  uiloom_hook_answer(UI_ANSWER_WINDOW, 3, nullptr);
  g_argc = argc;
  g_argv = argv;
  // Registered before dmnwin_main because the benchmarks need the window context that exists while
  // the front end runs; the tree is removed only after it returns.
  uiloom_hook_event_driver(run_benchmarks, nullptr);
  dmnwin_main(0, nullptr);
  fs::remove_all(g_root);
  return g_rc;
}
