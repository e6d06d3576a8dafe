// One prompt of the parts root menu (the state probe and the greying of menu 1 with
// the menu bar, as the root does before each wait) on models of 100,000 and 1,000,000
// records, against one plain pass over the same model's header area in the same run
// (plain pass / prompt: above 1 the prompt costs less than the pass). Three layouts:
// the parts first (10 records a part: header, placement element, part element and 7
// points; parts nested 10 deep in one view), the same parts after as many plain points
// (the probe's search for a part header cannot stop early), and plain points with no
// part at all. Growth: the prompt at 1,000,000 over 100,000 for each layout.
#include <benchmark/benchmark.h>

#include <cstring>
#include <numeric>
#include <string>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_commands.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/os/trace.h"
#include "src/kqparts1/commands/commands.h"

namespace {

constexpr int32_t kBig = 1 << 28;
constexpr int32_t kDepth = 10;
constexpr int32_t kPoints = 7;

enum Layout : int32_t { kPartsFirst = 0, kPartsLast = 1, kNoParts = 2 };

int32_t g_m = 0, g_built = 0, g_layout = -1;

void points(int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const int32_t pt[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    const double xy[2] = {static_cast<double>(k % 1000), static_cast<double>(k / 1000)};
    int32_t out[2], st = 0, scratch = 0;
    C_mgcrt_stoelm(pt, 2, xy, &scratch, out, &st);
  }
}

void build(int32_t elements, int32_t layout) {
  if (g_built == elements && g_layout == layout) return;
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
  g_m = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(g_m);
  C_mltmi_miactv(g_m);
  int32_t top[2] = {g_m, 0}, v[2] = {0, 0};
  C_mecrt_ststoelm(top);
  const int32_t vt[8] = {3005, 0, 1, 0, 0, 0, 0, 0};
  C_mgcrt_stodata(vt, 24, v);
  const double placement[5] = {0, 0, 1, 0, 1};
  const int32_t parts = layout == kNoParts ? 0 : layout == kPartsLast ? elements / 2 / (3 + kPoints)
                                                                       : elements / (3 + kPoints);
  points(layout == kNoParts ? elements : layout == kPartsLast ? elements / 2 : 0);
  for (int32_t made = 0; made < parts;) {
    int32_t owner[2] = {g_m, v[1]};
    for (int32_t d = 0; d < kDepth && made < parts; ++d, ++made) {
      int32_t h[2], e[2];
      if (kq_parts_create(10, owner, placement, h, e) != 0) return;
      C_mecrt_ststoelm(h);
      points(kPoints);
      owner[1] = h[1];
    }
  }
  C_mgoper_activv(v);
  g_built = elements;
  g_layout = layout;
}

void BM_RootPrompt(benchmark::State& state) {
  build(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    const kq::parts::cmd::Probe p = kq::parts::cmd::probe();
    C_parts_dsblmenu(1);
    benchmark::DoNotOptimize(p.exists);
    kq_trace_clear();
  }
}

void BM_PlainPassOverHeaderArea(benchmark::State& state) {
  build(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  const int32_t* h = kq_md_area(g_m, 0);
  const size_t words = static_cast<size_t>(MODEL.w[4]);
  for (auto _ : state) {
    int64_t sum = std::accumulate(h, h + words, int64_t{0});
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

// Each model is built once: the prompt and the pass of a layout and size run together.
BENCHMARK(BM_RootPrompt)->Args({100000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPassOverHeaderArea)->Args({100000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RootPrompt)->Args({1000000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPassOverHeaderArea)->Args({1000000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RootPrompt)->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPassOverHeaderArea)->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RootPrompt)->Args({1000000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPassOverHeaderArea)->Args({1000000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RootPrompt)->Args({100000, 2})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPassOverHeaderArea)->Args({100000, 2})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RootPrompt)->Args({1000000, 2})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPassOverHeaderArea)->Args({1000000, 2})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return benchratios::run(
      argc, argv,
      {{"100k records, parts first: plain pass / prompt", "BM_PlainPassOverHeaderArea/100000/0", "BM_RootPrompt/100000/0"},
       {"1M records, parts first: plain pass / prompt", "BM_PlainPassOverHeaderArea/1000000/0",
        "BM_RootPrompt/1000000/0"},
       {"100k records, parts last: plain pass / prompt", "BM_PlainPassOverHeaderArea/100000/1", "BM_RootPrompt/100000/1"},
       {"1M records, parts last: plain pass / prompt", "BM_PlainPassOverHeaderArea/1000000/1",
        "BM_RootPrompt/1000000/1"},
       {"100k records, no parts: plain pass / prompt", "BM_PlainPassOverHeaderArea/100000/2", "BM_RootPrompt/100000/2"},
       {"1M records, no parts: plain pass / prompt", "BM_PlainPassOverHeaderArea/1000000/2",
        "BM_RootPrompt/1000000/2"}},
      {{"root prompt, parts first", "BM_RootPrompt/100000/0", "BM_RootPrompt/1000000/0"},
       {"root prompt, parts last", "BM_RootPrompt/100000/1", "BM_RootPrompt/1000000/1"},
       {"root prompt, no parts", "BM_RootPrompt/100000/2", "BM_RootPrompt/1000000/2"}});
}
