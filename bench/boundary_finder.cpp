// The automatic boundary finder against GEOS on floor plans of many rooms: a grid of
// square cells, each split by a wall at a random place, as separate line segments
// (no two overlap; the walls meet at their ends and the partitions end on the walls).
// Ours: C_abf_AutBndry around a point in the same room at every size, in a model that
// holds the plan. GEOS (C API) as a user would run it: the segments in an STRtree built
// once, the segments in a window around the point noded (GEOSUnaryUnion) and
// polygonized, the window doubled until the face holding the point lies inside it.
//
//   build/bench/bench_boundary_finder --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

namespace {

struct Seg {
  double x1, y1, x2, y2;
};

// About `lines` segments: cells of 10 units, their walls and one partition a cell.
std::vector<Seg> plan(int64_t lines) {
  const int g = static_cast<int>(std::sqrt(lines / 3.0));
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> u(2.0, 8.0);
  std::vector<Seg> s;
  for (int i = 0; i <= g; ++i)
    for (int j = 0; j < g; ++j) {
      s.push_back({10.0 * j, 10.0 * i, 10.0 * (j + 1), 10.0 * i});  // horizontal walls
      s.push_back({10.0 * i, 10.0 * j, 10.0 * i, 10.0 * (j + 1)});  // vertical walls
    }
  for (int i = 0; i < g; ++i)
    for (int j = 0; j < g; ++j) {
      const double x = 10.0 * j + u(rng);
      s.push_back({x, 10.0 * i, x, 10.0 * (i + 1)});
    }
  return s;
}

// The pick point: in the first cell, left of its partition (at x >= 2). Its room has
// four or five pieces (the top wall is met by the partition of the cell above).
constexpr double kPick[2] = {1.0, 5.0};

int32_t make_model(const std::vector<Seg>& segs) {
  MD.w[0] = 1000;
  const int32_t n = C_mltmi_miopen(1 << 27, 1 << 28);
  C_mltmi_micrnt(n);
  C_mltmi_miactv(n);
  MIMG1.w[1] = 1;  // the active model
  MIMG1.w[3] = 2;
  for (const Seg& g : segs) {
    const double dx = g.x2 - g.x1, dy = g.y2 - g.y1, len = std::hypot(dx, dy);
    const double b = dx / len, a = -dy / len;
    const double d[5] = {a, b, a * g.x1 + b * g.y1, b * g.x1 - a * g.y1, b * g.x2 - a * g.y2};
    const int32_t t[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    int32_t e[2] = {0, 0}, st = -1, scratch = 0;
    C_mgcrt_stoelm(t, 5, d, &scratch, e, &st);
  }
  return n;
}

void BM_Finder(benchmark::State& state) {
  const auto segs = plan(state.range(0));
  const int32_t model = make_model(segs);
  BOUND.w[11072] = 1;
  BOUND.w[11073] = 0;
  IUEKQ.w[0] = 1;
  std::vector<char> buffer(503 * 88);
  int32_t n = 0;
  for (auto _ : state) {
    n = C_abf_AutBndry(kPick, static_cast<uint32_t>(buffer.size()), buffer.data(), 0x1F07);
    benchmark::DoNotOptimize(n);
  }
  if (n < 4 || n > 5) state.SkipWithError(("the room was not found: " + std::to_string(n) + " model " + std::to_string(model)).c_str());
  state.counters["lines"] = static_cast<double>(segs.size());
  C_mltmi_miclos(model);
}

// GEOS as a user would run it on a large plan: the segments in an STRtree built once;
// for the pick, the segments whose boxes meet a window around the point (10 units at
// first), noded and polygonized, and the face holding the point found; when that face
// does not lie inside the window (a segment outside it could cut it), the window is
// doubled and the question asked again.
void BM_GeosIndexed(benchmark::State& state) {
  const auto segs = plan(state.range(0));
  GEOSContextHandle_t g = GEOS_init_r();
  std::vector<GEOSGeometry*> lines;
  lines.reserve(segs.size());
  GEOSSTRtree* tree = GEOSSTRtree_create_r(g, 10);
  for (const Seg& s : segs) {
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, 2, 2);
    GEOSCoordSeq_setXY_r(g, cs, 0, s.x1, s.y1);
    GEOSCoordSeq_setXY_r(g, cs, 1, s.x2, s.y2);
    lines.push_back(GEOSGeom_createLineString_r(g, cs));
    GEOSSTRtree_insert_r(g, tree, lines.back(), lines.back());
  }
  GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(g, kPick[0], kPick[1]);
  struct Found {
    GEOSContextHandle_t g;
    std::vector<GEOSGeometry*> parts;
  } found{g, {}};
  auto take = [](void* item, void* user) {
    auto* f = static_cast<Found*>(user);
    f->parts.push_back(GEOSGeom_clone_r(f->g, static_cast<const GEOSGeometry*>(item)));
  };
  double area = 0;
  int windows = 0;
  for (auto _ : state) {
    area = 0;
    for (double w = 10; w < 1e7 && !(area > 0); w *= 2) {
      ++windows;
      GEOSGeometry* box = GEOSGeom_createRectangle_r(g, kPick[0] - w, kPick[1] - w, kPick[0] + w, kPick[1] + w);
      found.parts.clear();
      GEOSSTRtree_query_r(g, tree, box, take, &found);
      GEOSGeometry* all = GEOSGeom_createCollection_r(g, GEOS_MULTILINESTRING, found.parts.data(),
                                                      static_cast<unsigned>(found.parts.size()));
      GEOSGeometry* noded = GEOSUnaryUnion_r(g, all);
      const GEOSGeometry* in[1] = {noded};
      GEOSGeometry* faces = GEOSPolygonize_r(g, in, 1);
      for (int f = 0; f < GEOSGetNumGeometries_r(g, faces); ++f) {
        const GEOSGeometry* face = GEOSGetGeometryN_r(g, faces, f);
        if (GEOSContains_r(g, face, pt) != 1) continue;
        double x0, y0, x1, y1;
        GEOSGeom_getXMin_r(g, face, &x0), GEOSGeom_getYMin_r(g, face, &y0);
        GEOSGeom_getXMax_r(g, face, &x1), GEOSGeom_getYMax_r(g, face, &y1);
        if (x0 > kPick[0] - w && y0 > kPick[1] - w && x1 < kPick[0] + w && y1 < kPick[1] + w) GEOSArea_r(g, face, &area);
        break;
      }
      GEOSGeom_destroy_r(g, faces);
      GEOSGeom_destroy_r(g, noded);
      GEOSGeom_destroy_r(g, all);
      GEOSGeom_destroy_r(g, box);
    }
    benchmark::DoNotOptimize(area);
  }
  if (!(area > 0)) state.SkipWithError("GEOS found no face");
  state.counters["windows"] = static_cast<double>(windows) / static_cast<double>(state.iterations());
  GEOSSTRtree_destroy_r(g, tree);
  for (GEOSGeometry* l : lines) GEOSGeom_destroy_r(g, l);
  GEOSGeom_destroy_r(g, pt);
  GEOS_finish_r(g);
}

BENCHMARK(BM_Finder)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosIndexed)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"room in 10,000 lines (goal 1)", "BM_GeosIndexed/10000", "BM_Finder/10000"},
                           {"room in 100,000 lines (goal 1)", "BM_GeosIndexed/100000", "BM_Finder/100000"},
                           {"room in 1,000,000 lines (goal 1)", "BM_GeosIndexed/1000000",
                            "BM_Finder/1000000"},
                           {"ours, 1,000,000 / 10,000 lines (goal 1.5)", "BM_Finder/1000000",
                            "BM_Finder/10000"}});
}
