// The fit of a pop-up drawing area: the extents of what the member walk visits
// (C_mgqry_alelmnmx over N lines of a model's top level) against one pass over the
// same end points held in a plain vector, at 10,000 and 100,000 elements; the ratio of
// the two sizes shows whether ten times the elements costs at most ten times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

namespace {

constexpr int32_t kBig = 1 << 28;

struct Drawing {
  int32_t model = 0;
  std::vector<double> ends;  // x1 y1 x2 y2 per line
};

Drawing& drawing(int32_t n) {
  static int32_t made = 0;
  static Drawing d;
  if (made == n) return d;
  MD.w[0] = 1000;
  for (int32_t k = 1; k <= 1000; ++k)
    if (kq_md_valid(k)) C_mltmi_miclos(k);
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
  d = Drawing{};
  d.model = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(d.model);
  for (int32_t i = 0; i < n; ++i) {
    const double x1 = (i % 1000) * 1.5, y1 = (i / 1000) * 2.0, x2 = x1 + 1, y2 = y1 + 0.5;
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    const double b = dx / len, a = -dy / len, c = a * x1 + b * y1;
    const double line[5] = {a, b, c, b * x1 - a * y1, b * x2 - a * y2};
    const int32_t t[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    int32_t e[2] = {0, 0}, st = 0, scratch = 0;
    C_mgcrt_stoelm(t, 5, line, &scratch, e, &st);
    d.ends.insert(d.ends.end(), {x1, y1, x2, y2});
  }
  const int32_t top[2] = {d.model, 0};
  C_meqry_stnexte(top);
  made = n;
  return d;
}

void BM_FitWalk(benchmark::State& state) {
  drawing(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    double x1, x2, y1, y2;
    int32_t st = 1;
    C_mgqry_alelmnmx(&x1, &x2, &y1, &y2, &st);
    benchmark::DoNotOptimize(x2 - x1 + y2 - y1 + st);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainBox(benchmark::State& state) {
  const Drawing& d = drawing(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (size_t i = 0; i + 1 < d.ends.size(); i += 2) {
      lo[0] = std::min(lo[0], d.ends[i]), hi[0] = std::max(hi[0], d.ends[i]);
      lo[1] = std::min(lo[1], d.ends[i + 1]), hi[1] = std::max(hi[1], d.ends[i + 1]);
    }
    benchmark::DoNotOptimize(hi[0] - lo[0] + hi[1] - lo[1]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_FitWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBox)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"fit, 10x elements (100k / 10k time)", "BM_FitWalk/100000", "BM_FitWalk/10000"},
                           {"fit 100k, plain pass / walk", "BM_PlainBox/100000", "BM_FitWalk/100000"}});
}
