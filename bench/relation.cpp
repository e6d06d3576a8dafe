// The relation of two elements (C_geom_reldis) on two multi-lines of n segments each,
// read from the store, beside GEOS's nearest points of the same LineStrings as a user
// would ask for them: the first line prepared (its segments in an STRtree) and its
// nearest points to the second taken from the tree (GEOSPrepare, GEOSPreparedNearestPoints;
// the distance is that of the two points). Each question prepares afresh, as ours reads
// the elements afresh; a second line keeps the tree from one question to the next. For
// scale, GEOS's brute-force distance and nearest points (GEOSDistance, GEOSNearestPoints,
// each over every pair of segments). The lines are random walks side by side (apart),
// the case where every pair of segments may matter. Ratios are peer / ours, above 1
// ours faster.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

namespace {

constexpr int32_t kBig = 1 << 28;

// A random walk of n segments going right, lifted by `lift`.
std::vector<double> walk(int n, double lift, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> step(0.2, 1.0), wobble(-1.0, 1.0);
  std::vector<double> xy;
  double x = 0, y = lift;
  for (int i = 0; i <= n; ++i) {
    xy.insert(xy.end(), {x, y});
    x += step(rng);
    y += wobble(rng);
    if (y < lift - 5) y = lift - 5;
    if (y > lift + 5) y = lift + 5;
  }
  return xy;
}

struct Pair {
  std::vector<double> a, b;
  explicit Pair(int n) : a(walk(n, 0, 1)), b(walk(n, 12.5, 2)) {}
};

void store_multiline(const std::vector<double>& xy, int32_t* e) {
  std::vector<double> d{static_cast<double>(xy.size() / 2)};
  d.insert(d.end(), xy.begin(), xy.end());
  const int32_t header[8] = {21, 0, 1, 0, 0, 0, 0, 0};
  int32_t st = 0, scratch = 0;
  C_mgcrt_stoelm(header, static_cast<int32_t>(d.size()), d.data(), &scratch, e, &st);
  if (st != 0) std::abort();
}

void BM_Ours(benchmark::State& state) {
  MD.w[0] = 1000;
  MODEL.w[18] = MODEL.w[19] = kBig;
  const int32_t m = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(m);
  Pair p(static_cast<int>(state.range(0)));
  int32_t e1[2], e2[2];
  store_multiline(p.a, e1);
  store_multiline(p.b, e2);
  const double pick[2] = {0, 0};
  for (auto _ : state) {
    double d = 0, q1[2], q2[2];
    int32_t st = -1;
    C_geom_reldis(e1, e2, pick, pick, &d, q1, q2, &st);
    if (st != 0) state.SkipWithError("not apart");
    benchmark::DoNotOptimize(d);
  }
  C_mltmi_miclos(m);
}
BENCHMARK(BM_Ours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The GEOS side: a context and the two walks as LineStrings.
struct GeosPair {
  GEOSContextHandle_t g = GEOS_init_r();
  GEOSGeometry* a = nullptr;
  GEOSGeometry* b = nullptr;
  explicit GeosPair(int n) {
    Pair p(n);
    a = line(p.a), b = line(p.b);
  }
  ~GeosPair() {
    GEOSGeom_destroy_r(g, a);
    GEOSGeom_destroy_r(g, b);
    GEOS_finish_r(g);
  }
  GeosPair(const GeosPair&) = delete;
  GeosPair& operator=(const GeosPair&) = delete;
  GEOSGeometry* line(const std::vector<double>& xy) const {
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, static_cast<unsigned>(xy.size() / 2), 2);
    for (unsigned k = 0; k < xy.size() / 2; ++k) GEOSCoordSeq_setXY_r(g, cs, k, xy[2 * k], xy[2 * k + 1]);
    return GEOSGeom_createLineString_r(g, cs);
  }
  // The distance of the two nearest points the prepared line gives.
  double nearest(const GEOSPreparedGeometry* prepared) const {
    GEOSCoordSequence* near = GEOSPreparedNearestPoints_r(g, prepared, b);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GEOSCoordSeq_getXY_r(g, near, 0, &x1, &y1);
    GEOSCoordSeq_getXY_r(g, near, 1, &x2, &y2);
    GEOSCoordSeq_destroy_r(g, near);
    return std::hypot(x2 - x1, y2 - y1);
  }
};

void BM_GeosIndexed(benchmark::State& state) {
  GeosPair p(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(p.g, p.a);
    benchmark::DoNotOptimize(p.nearest(prepared));
    GEOSPreparedGeom_destroy_r(p.g, prepared);
  }
}
BENCHMARK(BM_GeosIndexed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GeosIndexKept(benchmark::State& state) {
  GeosPair p(static_cast<int>(state.range(0)));
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(p.g, p.a);
  benchmark::DoNotOptimize(p.nearest(prepared));  // builds the tree
  for (auto _ : state) benchmark::DoNotOptimize(p.nearest(prepared));
  GEOSPreparedGeom_destroy_r(p.g, prepared);
}
BENCHMARK(BM_GeosIndexKept)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GeosBrute(benchmark::State& state) {
  GeosPair p(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double d = 0;
    GEOSDistance_r(p.g, p.a, p.b, &d);
    GEOSCoordSequence* near = GEOSNearestPoints_r(p.g, p.a, p.b);
    benchmark::DoNotOptimize(d);
    GEOSCoordSeq_destroy_r(p.g, near);
  }
}
BENCHMARK(BM_GeosBrute)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"1,000 segments each, GEOS prepared / ours", "BM_GeosIndexed/1000", "BM_Ours/1000"},
                           {"10,000 segments each, GEOS prepared / ours", "BM_GeosIndexed/10000", "BM_Ours/10000"},
                           {"1,000 each, GEOS tree kept / ours", "BM_GeosIndexKept/1000", "BM_Ours/1000"},
                           {"10,000 each, GEOS tree kept / ours", "BM_GeosIndexKept/10000", "BM_Ours/10000"},
                           {"1,000 each, GEOS brute force / ours", "BM_GeosBrute/1000", "BM_Ours/1000"},
                           {"10,000 each, GEOS brute force / ours", "BM_GeosBrute/10000", "BM_Ours/10000"}},
                          {{"ours", "BM_Ours/1000", "BM_Ours/10000"},
                           {"GEOS prepared", "BM_GeosIndexed/1000", "BM_GeosIndexed/10000"}});
}
