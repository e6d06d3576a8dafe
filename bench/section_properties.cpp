// Section properties: one region of 500 arcs stepped into 10^4, 10^5 and 10^6 segments
// and integrated (area, centroid, moments, principal axes), beside GEOS's area and
// centroid of a ring of the same number of segments. 10x the segments should cost at
// most 11x.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

const double kIdentity[5] = {0, 0, 1, 0, 1};
constexpr int kArcs = 500;

void put(void*, double x, double y) {
  SCTON.results[0] = x - SCTON.refpt[0];
  SCTON.results[1] = y - SCTON.refpt[1];
  SCTON.segmode = 0;
  int32_t flag = 1;
  C_fkan1_sect(0.0, &flag);
}

// The radius whose full turn takes `steps` steps at the chord height of 25.4 units per inch.
double radius_for(int steps) {
  const double t = 25.4 * 5e-05, a = 2 * M_PI / steps;
  return t / (1 - std::cos(a / 2)) * 1.0000001;
}

void BM_Section(benchmark::State& state) {
  const int per_arc = int(state.range(0)) / kArcs;
  const double circle[5] = {0, 0, radius_for(per_arc), 0, 2 * M_PI};
  UNITS.lentol = 0.001;
  int64_t segments = 0;
  for (auto _ : state) {
    std::memset(&SCTON, 0, sizeof SCTON);
    kq_section_reset();
    kq_section_region_start();
    SCTON.refpt[0] = circle[2];
    put(nullptr, circle[2], 0);
    for (int k = 0; k < kArcs; ++k) segments += kq_section_step_arc(circle, kIdentity, 1, 25.4, VertexSink{put, nullptr});
    SCTON.segmode = 3;
    SCTON.results[2] = 1.0;
    int32_t flag = 1;
    C_fkan1_sect(0.0, &flag);
    benchmark::DoNotOptimize(SCTON.totarea);
  }
  state.counters["segments"] = double(segments) / double(state.iterations());
}
BENCHMARK(BM_Section)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Geos(benchmark::State& state) {
  GEOSContextHandle_t g = GEOS_init_r();
  const unsigned n = unsigned(state.range(0));
  GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, n + 1, 2);
  const double r = radius_for(int(n));
  for (unsigned i = 0; i <= n; ++i)
    GEOSCoordSeq_setXY_r(g, cs, i, r * std::cos(2 * M_PI * (i % n) / n), r * std::sin(2 * M_PI * (i % n) / n));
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
                          {{"10^4 segments", "BM_Geos/10000", "BM_Section/10000"},
                           {"10^5 segments", "BM_Geos/100000", "BM_Section/100000"},
                           {"10^6 segments", "BM_Geos/1000000", "BM_Section/1000000"}});
}
