// Paging through the parts windows' lists from the first page to the last, in pages of
// 25 as the tree and library windows read them: the model tree of 1,000 and 10,000
// parts (nested 10 deep below one view, chain 0 in tree order) and a global library of
// 10,000 and 100,000 catalogue parts. The ratio table gives time(10x parts) / time(1x)
// for each: paging that stays linear in the parts gives 10 or less.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_lists.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts_libraries.h"

namespace {

constexpr int32_t kBig = 1 << 28;

int32_t g_model = 0, g_parts = 0;

void build_tree(int32_t parts) {
  if (g_parts == parts) return;
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_parts_clrarea(31);
  MODEL.w[18] = MODEL.w[19] = kBig;
  g_model = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(g_model);
  C_mltmi_miactv(g_model);
  int32_t top[2] = {g_model, 0}, v[2] = {0, 0};
  C_mecrt_ststoelm(top);
  const int32_t vt[8] = {3005, 0, 1, 0, 0, 0, 0, 0};
  C_mgcrt_stodata(vt, 24, v);
  const double placement[5] = {0, 0, 1, 0, 1};
  for (int32_t made = 0; made < parts;) {
    int32_t owner[2] = {g_model, v[1]};
    for (int32_t d = 0; d < 10 && made < parts; ++d, ++made) {
      int32_t h[2], e[2];
      if (kq_parts_create(10, owner, placement, h, e) != 0) return;
      owner[1] = h[1];
    }
  }
  C_parts_gtnestpa(4, 0, v, 100);
  C_parts_chgorder(0);
  g_parts = parts;
}

void TreePages(benchmark::State& state) {
  build_tree(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    kq_parts_lists_forget();
    int32_t count = 26;
    for (int32_t first = 1; count == 26; first += 25) C_parts_getmdtre(g_model, first, first + 24, &count);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TreePages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

PartsLibrary g_lib{};
int32_t g_catalogue = 0;

void build_library(int32_t parts) {
  if (g_catalogue == parts) return;
  kq_parts2_libraries_reset();
  kq_drm_set_volume(1, 2, 0);
  const int32_t right = 0;
  kq_drm_logon(&right, 1);
  std::memset(&g_lib, 0, sizeof g_lib);
  std::memcpy(g_lib.name, "BENCHLIB", 8);
  kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&g_lib));
  PartsCatalogue c{};
  c.kind = 11;
  c.level = 1;
  std::memset(c.number, 'P', 16);
  std::memcpy(c.key, "DRAWING", 7);
  for (int32_t i = 0; i < parts; ++i) kq_par_add_part(g_lib.name, reinterpret_cast<const unsigned char*>(&c));
  g_catalogue = parts;
}

void LibraryPages(benchmark::State& state) {
  build_library(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    kq_parts_lists_forget();
    int32_t count = 26;
    for (int32_t first = 1; count == 26; first += 25) C_parts_getgltre(1, g_lib, first, first + 24, &count);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LibraryPages)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"model tree, time(10,000 parts) / time(1,000)", "TreePages/10000", "TreePages/1000"},
                           {"global library, time(100,000) / time(10,000)", "LibraryPages/100000",
                            "LibraryPages/10000"}});
}
