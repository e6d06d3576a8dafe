// Segment mass integrals: one profile of 10^4, 10^5 and 10^6 chords (a ring of points
// on a circle away from the axis) fed vertex by vertex into the accumulator and closed
// into a prism between inclined planes, or a body of revolution over a sector, then the
// final values; beside GEOS's area and centroid of a ring of as many segments. 10x the
// chords should cost at most 11x.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "src/kqfk2/fkan1/mass.h"

namespace {

std::vector<double> ring(int n) {
  std::vector<double> p(2 * size_t(n));
  for (int i = 0; i < n; ++i) {
    p[2 * i] = 50 + 10 * std::cos(2 * M_PI * i / n);
    p[2 * i + 1] = 30 + 10 * std::sin(2 * M_PI * i / n);
  }
  return p;
}

void solid(benchmark::State& state, int32_t body) {
  const int n = int(state.range(0));
  const std::vector<double> p = ring(n);
  kq_mass_reset();
  MassWork& w = kq_mass_work();
  w.isbodyrev = body;
  if (body == 0) {
    w.mp_axis[0] = 0.6, w.mp_axis[1] = 0.8, w.mp_s2 = 0.05, w.mp_z2 = 20;
  } else {
    w.mp_axis[0] = 0, w.mp_axis[1] = 1, w.mp_axis[2] = 0, w.mp_theta = 1.5, w.mp_phi = 0.3;
  }
  double result[14];
  for (auto _ : state) {
    C_fkan1_mp_segc_init();
    SCTON.wtfact = 1.0;
    for (int i = 0; i <= n; ++i) {
      SCTON.results[0] = p[2 * size_t(i % n)];
      SCTON.results[1] = p[2 * size_t(i % n) + 1];
      SCTON.segmode = i == n ? 3 : 0;
      C_fkan1_mp_segc_prop();
    }
    C_fkan1_mp_segc_compute(result);
    benchmark::DoNotOptimize(result[1]);
  }
}
void BM_Prism(benchmark::State& state) { solid(state, 0); }
void BM_Revolution(benchmark::State& state) { solid(state, 1); }
BENCHMARK(BM_Prism)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Revolution)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Geos(benchmark::State& state) {
  GEOSContextHandle_t g = GEOS_init_r();
  const unsigned n = unsigned(state.range(0));
  const std::vector<double> p = ring(int(n));
  GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, n + 1, 2);
  for (unsigned i = 0; i <= n; ++i) GEOSCoordSeq_setXY_r(g, cs, i, p[2 * (i % n)], p[2 * (i % n) + 1]);
  GEOSGeometry* poly = GEOSGeom_createPolygon_r(g, GEOSGeom_createLinearRing_r(g, cs), nullptr, 0);
  for (auto _ : state) {
    double area = 0;
    GEOSArea_r(g, poly, &area);
    GEOSGeometry* c = GEOSGetCentroid_r(g, poly);
    benchmark::DoNotOptimize(area);
    GEOSGeom_destroy_r(g, c);
  }
  GEOSGeom_destroy_r(g, poly);
  GEOS_finish_r(g);
}
BENCHMARK(BM_Geos)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"prism, 10^4 chords", "BM_Geos/10000", "BM_Prism/10000"},
                           {"prism, 10^5 chords", "BM_Geos/100000", "BM_Prism/100000"},
                           {"prism, 10^6 chords", "BM_Geos/1000000", "BM_Prism/1000000"},
                           {"revolution, 10^4 chords", "BM_Geos/10000", "BM_Revolution/10000"},
                           {"revolution, 10^5 chords", "BM_Geos/100000", "BM_Revolution/100000"},
                           {"revolution, 10^6 chords", "BM_Geos/1000000", "BM_Revolution/1000000"}});
}
