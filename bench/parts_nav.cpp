// Part walks of the navigation and screening calls on models of 10,000 and 100,000
// elements (10 records a part: header, placement element, part element and 7 points),
// parts nested 10 deep in one view, every 50th tower a reference part, ids repeating
// every 1,000 parts; 10x the elements read against 10x the cost.
//
//   Nextrp     the reference-part walk over the whole model, call by call
//   Cksameid   the id-clash check of all local parts (grouped by id in one pass)
//   Setphcol   header colours of the view in part mode
//   Huntdsrp   screening of the whole drawing (nest list built untimed)
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

namespace {

constexpr int32_t kBig = 1 << 28;
constexpr int32_t kDepth = 10;
constexpr int32_t kPoints = 7;

int32_t g_m = 0, g_view = 0;

void build(int32_t elements) {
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
  g_view = v[1];
  const double placement[5] = {0, 0, 1, 0, 1};
  const int32_t parts = elements / (3 + kPoints);
  for (int32_t made = 0, tower = 0; made < parts; ++tower) {
    int32_t owner[2] = {g_m, g_view};
    const int32_t kind = tower % 50 == 49 ? 30 : 10;
    for (int32_t d = 0; d < kDepth && made < parts; ++d, ++made) {
      int32_t h[2], e[2];
      if (kq_parts_create(kind, owner, placement, h, e) != 0) return;
      if (kind == 10) {
        PartsPartId id{};
        std::memset(id.number, ' ', 16);
        std::memset(id.sub, ' ', 4);
        const std::string n = "P" + std::to_string(made % 1000);
        std::memcpy(id.number, n.data(), n.size());
        id.number_length = 16;
        id.sub_length = 4;
        C_parts_stpartid(3, e, id);
      }
      C_mecrt_ststoelm(h);
      for (int32_t k = 0; k < kPoints; ++k) {
        const int32_t pt[8] = {1, 0, 1, 0, 0, 0, 0, 0};
        const double xy[2] = {static_cast<double>(k), static_cast<double>(d)};
        int32_t out[2], st = 0, scratch = 0;
        C_mgcrt_stoelm(pt, 2, xy, &scratch, out, &st);
      }
      owner[1] = h[1];
    }
  }
}

void Nextrp(benchmark::State& state) {
  build(static_cast<int32_t>(state.range(0)));
  int64_t hits = 0;
  for (auto _ : state) {
    int32_t vp = 0, dp = 0, hp = 0, prev[2] = {0, 0}, next[2] = {0, 0}, owner[2];
    for (;;) {
      C_parts_nextrp(&vp, &dp, &hp, prev, next, owner);
      if (next[1] == 0) break;
      ++hits;
      prev[0] = next[0];
      prev[1] = next[1];
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Cksameid(benchmark::State& state) {
  build(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    int32_t found = 0, a[2], b[2];
    C_parts_cksameid(3, 1, g_m, &found, nullptr, a, b);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Setphcol(benchmark::State& state) {
  build(static_cast<int32_t>(state.range(0)));
  kq_parts_set_partmd(g_m, 1);
  int32_t v[2] = {g_m, g_view};
  C_meoper_setvdp(v, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(C_parts_setphcol());
  kq_parts_set_partmd(g_m, 0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Huntdsrp(benchmark::State& state) {
  build(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    C_parts_gtnestp2(2, g_m, 0);
    state.ResumeTiming();
    PartsPartId id{};
    int32_t pe[2];
    benchmark::DoNotOptimize(C_parts_huntdsrp(43, &id, pe));
  }
  C_parts_clrarea(31);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(Nextrp)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(Cksameid)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(Setphcol)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(Huntdsrp)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
  // No public peer walks a parts list: the growth for ten times the elements instead.
  std::vector<benchratios::Growth> growths;
  for (const char* name : {"Nextrp", "Cksameid", "Setphcol", "Huntdsrp"})
    growths.push_back({std::string(name) + ", 10000 to 100000", std::string(name) + "/10000",
                       std::string(name) + "/100000"});
  return benchratios::run(argc, argv, {}, std::move(growths));
}
