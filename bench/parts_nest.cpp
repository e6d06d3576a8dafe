// Nesting walks and erasure of parts on models of 10,000 and 100,000 elements: towers
// of parts nested 100 deep in one view, each part holding 7 points (10 records a part
// with its header, placement element and part element), so that 10x the elements can
// be read against 10x the cost.
//
//   GtNestpa  the level-order nest list of every part below the view
//   GtNestp2  the whole model in tree order
//   Erasepa   one tower (100 nested parts, 1,000 records) erased completely; the model
//             is rebuilt (untimed) when every tower is gone
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

namespace {

constexpr int32_t kBig = 1 << 28;
constexpr int32_t kDepth = 100;
constexpr int32_t kPoints = 7;

struct Model {
  int32_t m = 0, view = 0;
  std::vector<int32_t> towers;  // top part element of each tower
  int32_t next = 0;
};

void reset() {
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
}

void build(Model& model, int32_t elements) {
  reset();
  model = Model{};
  model.m = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(model.m);
  C_mltmi_miactv(model.m);
  int32_t top[2] = {model.m, 0}, v[2] = {0, 0};
  C_mecrt_ststoelm(top);
  const int32_t vt[8] = {3005, 0, 1, 0, 0, 0, 0, 0};
  C_mgcrt_stodata(vt, 24, v);
  model.view = v[1];
  const double placement[5] = {0, 0, 1, 0, 1};
  const int32_t parts = elements / (3 + kPoints);
  for (int32_t made = 0; made < parts;) {
    int32_t owner[2] = {model.m, model.view};
    for (int32_t d = 0; d < kDepth && made < parts; ++d, ++made) {
      int32_t h[2], e[2];
      if (kq_parts_create(10, owner, placement, h, e) != 0) return;
      if (d == 0) model.towers.push_back(e[1]);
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

void GtNestpa(benchmark::State& state) {
  Model model;
  build(model, static_cast<int32_t>(state.range(0)));
  int32_t view[2] = {model.m, model.view};
  for (auto _ : state) benchmark::DoNotOptimize(C_parts_gtnestpa(2, 0, view, 0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  C_parts_clrarea(1);
}

void GtNestp2(benchmark::State& state) {
  Model model;
  build(model, static_cast<int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(C_parts_gtnestp2(2, model.m, 0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  C_parts_clrarea(1);
}

void Erasepa(benchmark::State& state) {
  Model model;
  build(model, static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    if (model.next >= static_cast<int32_t>(model.towers.size())) {
      state.PauseTiming();
      build(model, static_cast<int32_t>(state.range(0)));
      state.ResumeTiming();
    }
    int32_t e[2] = {model.m, model.towers[static_cast<size_t>(model.next++)]};
    benchmark::DoNotOptimize(C_parts_erasepa(1, e));
  }
  state.SetItemsProcessed(state.iterations() * kDepth * (3 + kPoints));
}

}  // namespace

BENCHMARK(GtNestpa)->Arg(10000)->Arg(30000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(GtNestp2)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Erasepa)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
  // No public peer walks part nesting: the growth for ten times the elements instead.
  std::vector<benchratios::Growth> growths;
  for (const char* name : {"GtNestpa", "GtNestp2", "Erasepa"})
    growths.push_back({std::string(name) + ", 10000 to 100000", std::string(name) + "/10000",
                       std::string(name) + "/100000"});
  growths.push_back({"GtNestpa, 30000 to 300000", "GtNestpa/30000", "GtNestpa/300000"});
  return benchratios::run(argc, argv, {}, std::move(growths));
}
