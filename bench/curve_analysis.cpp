// The curve analysis on long curves: the tangent-direction search (the point of a
// spline whose tangent runs a keyed way) and the definition-point markers (made at every
// span start and the end, then removed), on splines of 1,000 and 10,000 spans. Both must
// grow linearly: ten times the spans costs at most eleven times the time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/dialogue/trace.h"
#include "src/kqfk2/fkan1/spline_analysis.h"

namespace {

constexpr int32_t kBig = 1 << 28;

// A fresh model holding one spline of n spans along a wave.
std::vector<int32_t> model_with_spline(int32_t n) {
  MD.w[0] = 1000;
  for (int32_t k = 1; k <= 1000; ++k)
    if (kq_md_valid(k)) C_mltmi_miclos(k);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
  const int32_t m = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(m);
  const int32_t top[2] = {m, 0};
  C_mecrt_ststoelm(top);
  std::vector<double> pts;
  for (int32_t k = 0; k <= n; ++k) pts.insert(pts.end(), {10.0 * k, 8.0 * std::sin(0.7 * k)});
  std::vector<int32_t> words(20 * static_cast<size_t>(n) + 64);
  const int32_t len = kq_curve_spline_data(pts.data(), n + 1, words.data(), static_cast<int32_t>(words.size()));
  const int32_t t[8] = {15, 0, 1, 0, 0, 0, 0, 0};
  int32_t e[2] = {0, 0}, st = 1, scratch = 0;
  C_mgcrt_stoelm_l(t, len, words.data(), &scratch, e, &st);
  return {e[0], e[1]};
}

void BM_TangentDirection(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const auto e = model_with_spline(n);
  const double direction[2] = {std::cos(0.3), std::sin(0.3)}, near[2] = {5.0 * n, 0.0};
  for (auto _ : state) {
    double foot[2];
    int32_t bay = 0, st = 1;
    double t = 0;
    C_splin_rpangl(direction, e.data(), near, foot, &bay, &t, &st);
    if (st != 0) state.SkipWithError("no point found");
    benchmark::DoNotOptimize(foot);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_DefinitionMarkers(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const auto e = model_with_spline(n);
  std::vector<int32_t> markers;
  for (auto _ : state) {
    int32_t count = 0;
    if (anl_defpts(1, e.data(), markers, &count) != 0 || count != n + 1) state.SkipWithError("markers not made");
    anl_defpts(2, e.data(), markers, &count);
    kq_trace_clear();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_TangentDirection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefinitionMarkers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchratios::run(argc, argv, {},
                          {{"tangent direction", "BM_TangentDirection/1000", "BM_TangentDirection/10000"},
                           {"definition markers", "BM_DefinitionMarkers/1000", "BM_DefinitionMarkers/10000"}});
}
