// The area fence against GEOS: the elements the fence puts into the temporary group
// are those whose geometry GEOS finds inside the fence polygon.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "kq/kqut.h"
#include "tests/kqty2/copy_fixture.h"

namespace kqtest {
namespace {

// Compares the fence selection with an independent geometry library on random data. Each round
// builds one polygon twice, as a GEOS geometry and as raw corners in GPCOM, then creates points
// and lines and records the positions of those GEOS places within. The fence calls then run on the
// same model, and the group they fill is walked and compared as a set. GPCOM is shared global
// state, so it is saved first and put back at the end, and the elements are erased between rounds.
class FenceGeos : public CopyTest {};

TEST_F(FenceGeos, ElementsInsideTheFenceAreThoseGeosFindsWithin) {
  GEOSContextHandle_t g = GEOS_init_r();
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-10, 110);
  kq_blk_GPCOM saved;
  std::memcpy(&saved, &GPCOM, sizeof saved);
  size_t inside = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // A star-shaped fence around (50, 50).
    const int32_t n = 7 + round;
    std::vector<double> f;
    for (int32_t i = 0; i < n; ++i) {
      // Even corners lie at radius 45 and odd ones at 25, which makes the outline concave. With n
      // = 8, corner 0 is (95, 50) and corner 1 about (67.7, 67.7).
      const double a = 2 * kPi * i / n, r = i % 2 ? 25 : 45;
      f.insert(f.end(), {50 + r * std::cos(a), 50 + r * std::sin(a)});
    }
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, n + 1, 2);
    // GEOS needs a closed ring, so n + 1 points are set and i % n repeats the first corner
    // exactly. The corners copied to GPCOM below stay open, with n pairs.
    for (int32_t i = 0; i <= n; ++i) GEOSCoordSeq_setXY_r(g, cs, i, f[2 * (i % n)], f[2 * (i % n) + 1]);
    // The ring takes over the sequence and the polygon takes over the ring, so destroying poly
    // frees all three.
    GEOSGeometry* poly = GEOSGeom_createPolygon_r(g, GEOSGeom_createLinearRing_r(g, cs), nullptr, 0);
    std::memcpy(GPCOM.b + 308, &n, 4);
    std::memcpy(GPCOM.b + 352, f.data(), f.size() * 8);
    std::set<int32_t> expect;
    for (int k = 0; k < 30; ++k) {
      const double x1 = u(rng), y1 = u(rng), x2 = x1 + u(rng) / 8, y2 = y1 + u(rng) / 8;
      El e = k % 3 == 0 ? make_point(x1, y1) : make_line(x1, y1, x2, y2);
      GEOSCoordSequence* ls = GEOSCoordSeq_create_r(g, k % 3 == 0 ? 1 : 2, 2);
      GEOSCoordSeq_setXY_r(g, ls, 0, x1, y1);
      if (k % 3 != 0) GEOSCoordSeq_setXY_r(g, ls, 1, x2, y2);
      GEOSGeometry* geo = k % 3 == 0 ? GEOSGeom_createPoint_r(g, ls) : GEOSGeom_createLineString_r(g, ls);
      // GEOSWithin_r gives 2 on an exception, so testing for 1 keeps a failed call from counting
      // as inside.
      if (GEOSWithin_r(g, geo, poly) == 1) expect.insert(e.p);
      GEOSGeom_destroy_r(g, geo);
    }
    C_group_cltmplst();
    GPCOM.w[74] = 1;  // inside
    C_fkgp2_initrp();
    EXPECT_EQ(C_fkgp2_closbx(), 0);
    std::set<int32_t> got;
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    // Each element found is handed back as the previous one to get the next; a zero position ends
    // the walk.
    while (C_group_nxttmp(prev, e) == 0 && e[1] != 0) {
      got.insert(e[1]);
      prev[0] = e[0], prev[1] = e[1];
    }
    EXPECT_EQ(got, expect);
    inside += expect.size();
    GEOSGeom_destroy_r(g, poly);
    // Clear the model for the next round.
    for (int32_t p : live_elements()) {
      const int32_t x[2] = {model_, p};
      int32_t st = 1;
      C_mgers_erasee(x, &st);
    }
  }
  // Without this the test could pass with every round comparing two empty sets.
  EXPECT_GT(inside, 0u);
  std::memcpy(&GPCOM, &saved, sizeof saved);
  C_group_cltmplst();
  GEOS_finish_r(g);
}

}  // namespace
}  // namespace kqtest
