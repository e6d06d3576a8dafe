// Outside judges: GEOS merges random collinear lines (GEOSUnaryUnion, GEOSLineMerge)
// and the extents the duplicate search leaves must be its merged extents; GEOS decides
// which random points a fence holds, and the area erase must erase those inside (or
// those outside) and no other.
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "src/kqfk2/fksh1/fksh1.h"
#include "tests/kqfk2/show_fixture.h"

using namespace kqtest;

namespace {

// Holds one GEOS context per test. It is opened after the base fixture is set up and closed before
// that is torn down, so geometries made with g must be destroyed inside the test body.
class Geos : public ShowErase {
 protected:
  GEOSContextHandle_t g = nullptr;
  void SetUp() override {
    ShowErase::SetUp();
    g = GEOS_init_r();
  }
  void TearDown() override {
    GEOS_finish_r(g);
    ShowErase::TearDown();
  }
};

// Both sides are reduced to sorted, disjoint intervals of the distance t along one line, measured
// from (1, 2). This way the comparison doesn't depend on which of the overlapping lines survive,
// or on their direction.
TEST_F(Geos, DuplicateExtentsAreTheMergedUnion) {
  const double tol = 1e-6;
  std::memcpy(UNITS.b + 8, &tol, sizeof tol);
  GPCOM2.w[23] = 1;
  std::mt19937 rng(1176);
  std::uniform_int_distribution<int> u(-20, 20);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    // one infinite line through (1, 2) along (0.6, 0.8), both directions used; the
    // ends at steps of 5 along it are whole coordinates, so GEOS sees them collinear
    const double dx = 0.6, dy = 0.8, ox = 1, oy = 2;
    std::vector<El> ls;
    std::vector<GEOSGeometry*> parts;
    const int n = 2 + static_cast<int>(rng() % 7);
    for (int i = 0; i < n; ++i) {
      int a = u(rng), b = u(rng);
      // Equal ends would give a line of no length; moving b one step makes it 5 long.
      if (a == b) ++b;
      if (rng() % 2) std::swap(a, b);
      // A step of (3, 4) is 5 times (0.6, 0.8), so a = -1 gives the point (-2, -2) at t = -5.
      const double x1 = ox + 3 * a, y1 = oy + 4 * a, x2 = ox + 3 * b, y2 = oy + 4 * b;
      ls.push_back(make_line(x1, y1, x2, y2));
      GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, 2, 2);
      GEOSCoordSeq_setXY_r(g, cs, 0, x1, y1);
      GEOSCoordSeq_setXY_r(g, cs, 1, x2, y2);
      // The line string takes over cs, and the collection below takes over the line strings, so
      // destroying the collection frees them all.
      parts.push_back(GEOSGeom_createLineString_r(g, cs));
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(g, GEOS_MULTILINESTRING, parts.data(),
                                                    static_cast<unsigned>(parts.size()));
    GEOSGeometry* uni = GEOSUnaryUnion_r(g, all);
    // The union dissolves overlaps but leaves pieces split at the old ends: 0..15 with 10..20
    // becomes 0..10, 10..15 and 15..20. The line merge joins these into 0..20.
    GEOSGeometry* merged = GEOSLineMerge_r(g, uni);
    // GEOS's merged extents as parameter intervals along (dx, dy) from the origin
    std::vector<std::pair<double, double>> want;
    for (int k = 0; k < GEOSGetNumGeometries_r(g, merged); ++k) {
      // Borrowed from merged, so its numbers must be copied into want before merged is destroyed.
      const GEOSGeometry* line = GEOSGetGeometryN_r(g, merged, k);
      const GEOSCoordSequence* cs = GEOSGeom_getCoordSeq_r(g, line);
      unsigned size = 0;
      GEOSCoordSeq_getSize_r(g, cs, &size);
      double lo = HUGE_VAL, hi = -HUGE_VAL;
      for (unsigned j = 0; j < size; ++j) {
        double x = 0, y = 0;
        GEOSCoordSeq_getXY_r(g, cs, j, &x, &y);
        const double t = (x - ox) * dx + (y - oy) * dy;
        lo = std::min(lo, t), hi = std::max(hi, t);
      }
      want.push_back({lo, hi});
    }
    GEOSGeom_destroy_r(g, merged);
    GEOSGeom_destroy_r(g, uni);
    GEOSGeom_destroy_r(g, all);
    for (const El& e : ls) C_group_addtmp(e.ep());
    kq::fksh1::ersdup(1);
    // what is left, merged where lines meet end to end
    std::vector<std::pair<double, double>> got;
    for (const El& e : ls) {
      if (!live(e)) continue;
      double d[5];
      C_mgqry_retrve(e.ep(), 5, 0, d);  // point(u) = (c a + u b, c b - u a)
      // With a = 0.8, b = -0.6, c = -0.4, the value u = -2.2 gives (0.32 * -1 + 1.32, 0.24 + 1.76)
      // = (1, 2). Here u grows against (dx, dy), hence the min and max below.
      const double p1[2] = {d[2] * d[0] + d[3] * d[1], d[2] * d[1] - d[3] * d[0]};
      const double p2[2] = {d[2] * d[0] + d[4] * d[1], d[2] * d[1] - d[4] * d[0]};
      double t1 = (p1[0] - ox) * dx + (p1[1] - oy) * dy, t2 = (p2[0] - ox) * dx + (p2[1] - oy) * dy;
      got.push_back({std::min(t1, t2), std::max(t1, t2)});
    }
    std::sort(got.begin(), got.end());
    for (size_t i = 1; i < got.size(); ++i) EXPECT_GE(got[i].first, got[i - 1].second - 1e-6) << "overlap left";
    std::vector<std::pair<double, double>> joined;
    for (const auto& s : got) {
      // Survivors that only touch count as one extent, as in GEOS: 0..10 and 10..25 become 0..25.
      if (!joined.empty() && s.first <= joined.back().second + 1e-6) joined.back().second = std::max(joined.back().second, s.second);
      else joined.push_back(s);
    }
    std::sort(want.begin(), want.end());
    // Must stop the test on a mismatch, because the loop below indexes both lists by the size of
    // want.
    ASSERT_EQ(joined.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(joined[i].first, want[i].first, 1e-6);
      EXPECT_NEAR(joined[i].second, want[i].second, 1e-6);
    }
    expect_store_ok(m);
    int32_t st = 0;
    // Survivors are erased so that the next round starts without them.
    for (const El& e : ls)
      if (live(e)) C_mgers_erasee(e.ep(), &st);
  }
}

// GEOS settles the expected fate of the points before the erase runs; afterwards a point must be
// gone exactly when it was marked as taken.
TEST_F(Geos, FencesTakeWhatGeosFindsInsideOrOutside) {
  std::mt19937 rng(1175);
  std::uniform_real_distribution<double> u(0, 100);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const double x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng);
    GEOSCoordSequence* ring = GEOSCoordSeq_create_r(g, 5, 2);
    // The ring repeats its first corner because GEOS demands a closed one. The corners may come in
    // either order, so x1 > x2 merely reverses the winding.
    const double px[5] = {x1, x1, x2, x2, x1}, py[5] = {y1, y2, y2, y1, y1};
    for (unsigned i = 0; i < 5; ++i) GEOSCoordSeq_setXY_r(g, ring, i, px[i], py[i]);
    GEOSGeometry* box = GEOSGeom_createPolygon_r(g, GEOSGeom_createLinearRing_r(g, ring), nullptr, 0);
    const bool inside = round % 2 == 0;
    std::vector<std::pair<El, bool>> pts;
    for (int i = 0; i < 30; ++i) {
      const double x = u(rng), y = u(rng);
      GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, 1, 2);
      GEOSCoordSeq_setXY_r(g, cs, 0, x, y);
      GEOSGeometry* p = GEOSGeom_createPoint_r(g, cs);
      // Comparing with 1 matters, since GEOS predicates return 2 on an error. A point on the
      // border is neither within nor disjoint, so it would be expected to stay in both modes.
      const bool taken = inside ? GEOSWithin_r(g, p, box) == 1 : GEOSDisjoint_r(g, p, box) == 1;
      GEOSGeom_destroy_r(g, p);
      pts.push_back({make_point(x, y), taken});
    }
    GEOSGeom_destroy_r(g, box);
    // The answers are laid down in the order the dialogue takes them, before C_fksh1_mainsh
    // starts.
    menu(5, 3);
    menu(1, 2, 2);
    menu(1, 3, 2);
    // The same opposite corners that span the GEOS box.
    point(x1, y1);
    point(x2, y2);
    menu(inside ? 1 : 2, 1, 2);
    yes();
    fkey();  // confirms at message 41
    EXPECT_EQ(C_fksh1_mainsh(), 1);
    for (const auto& [e, taken] : pts) EXPECT_EQ(live(e), !taken);
    EXPECT_EQ(GPCOM.w[79], 0);
    expect_store_ok(m);
    int32_t st = 0;
    for (const auto& pe : pts)
      if (live(pe.first)) C_mgers_erasee(pe.first.ep(), &st);
  }
}

}  // namespace
