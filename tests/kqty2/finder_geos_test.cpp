// The finder against GEOS on random arrangements of lines: the loop traced around a
// pick point is the face of the noded arrangement (GEOS polygonize) that holds the
// point, traced counter-clockwise through the same vertices, whatever islands and
// spurs the arrangement holds; with no such face the finder finds nothing.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "src/kqty2/abf/records.h"
#include "tests/kqty2/finder_fixture.h"

using namespace kqtest;

namespace {

// Each round draws twelve random lines and a small square both as model elements and as GEOS
// lines, so the finder and GEOS see the same plan. GEOS nodes and polygonizes its copy, and random
// picks are then put to both. Where a face holds the pick, the traced pieces must give its outer
// ring's area and vertices; elsewhere the finder must return a negative code. The seed is fixed,
// so the random draws repeat from run to run.
class FinderGeos : public FinderTest {};

TEST_F(FinderGeos, TracedLoopIsTheFaceHoldingThePoint) {
  GEOSContextHandle_t g = GEOS_init_r();
  std::mt19937 rng(5120);
  std::uniform_real_distribution<double> u(0, 100);
  BOUND.w[11072] = 1;
  BOUND.w[11073] = 0;
  IUEKQ.w[0] = 1;
  int faces = 0, none = 0;
  std::vector<char> buffer(500 * 88);
  for (int round = 0; round < 80; ++round) {
    reset_model_state();
    model_ = open_model();
    walk_models({model_});
    C_abf_sttrvs(7);
    std::vector<GEOSGeometry*> lines;
    for (int i = 0; i < 12; ++i) {
      double x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng);
      make_line(x1, y1, x2, y2);
      GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, 2, 2);
      GEOSCoordSeq_setXY_r(g, cs, 0, x1, y1);
      GEOSCoordSeq_setXY_r(g, cs, 1, x2, y2);
      lines.push_back(GEOSGeom_createLineString_r(g, cs));
    }
    // An island: a small square of four lines somewhere in the plan.
    const double ix = u(rng), iy = u(rng), side = 3 + u(rng) / 20;
    // The first corner is repeated at the end so that sides i to i + 1 close the square; its side
    // is between 3 and 8.
    const double sq[5][2] = {{ix, iy}, {ix + side, iy}, {ix + side, iy + side}, {ix, iy + side}, {ix, iy}};
    for (int i = 0; i < 4; ++i) {
      make_line(sq[i][0], sq[i][1], sq[i + 1][0], sq[i + 1][1]);
      GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, 2, 2);
      GEOSCoordSeq_setXY_r(g, cs, 0, sq[i][0], sq[i][1]);
      GEOSCoordSeq_setXY_r(g, cs, 1, sq[i + 1][0], sq[i + 1][1]);
      lines.push_back(GEOSGeom_createLineString_r(g, cs));
    }
    // The collection takes ownership of the line geometries, so destroying it frees them too.
    GEOSGeometry* all = GEOSGeom_createCollection_r(g, GEOS_MULTILINESTRING, lines.data(),
                                                    static_cast<unsigned>(lines.size()));
    // The union splits the lines at their crossings, which polygonize needs because it joins edges
    // only at shared end points.
    GEOSGeometry* noded = GEOSUnaryUnion_r(g, all);
    const GEOSGeometry* parts[1] = {noded};
    GEOSGeometry* faces_g = GEOSPolygonize_r(g, parts, 1);
    for (int k = 0; k < 5; ++k) {
      const double p[2] = {u(rng), u(rng)};
      GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(g, p[0], p[1]);
      double d = 0;
      GEOSDistance_r(g, noded, pt, &d);
      // A pick almost on a line could fall to either side by rounding, so it is not compared.
      if (d < 1e-3) {
        GEOSGeom_destroy_r(g, pt);
        continue;
      }
      // Zero also stands for "no face holds the pick", since a polygonized face has a positive
      // area.
      double want = 0;
      std::set<std::pair<long long, long long>> ring;
      for (int f = 0; f < GEOSGetNumGeometries_r(g, faces_g); ++f) {
        const GEOSGeometry* face = GEOSGetGeometryN_r(g, faces_g, f);
        if (GEOSContains_r(g, face, pt)) {
          // The shell leaves out the face's holes, because an island would reduce the area while
          // the traced loop is the outer one. The ring is cloned since the new polygon takes
          // ownership of it.
          GEOSGeometry* shell = GEOSGeom_createPolygon_r(
              g, GEOSGeom_clone_r(g, GEOSGetExteriorRing_r(g, face)), nullptr, 0);
          GEOSArea_r(g, shell, &want);
          const GEOSCoordSequence* cs = GEOSGeom_getCoordSeq_r(g, GEOSGetExteriorRing_r(g, face));
          unsigned int size = 0;
          GEOSCoordSeq_getSize_r(g, cs, &size);
          for (unsigned int v = 0; v < size; ++v) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(g, cs, v, &x, &y);
            // Rounding to a millionth lets vertices computed two ways compare equal, and the set
            // drops the ring's repeated closing point and its order.
            ring.insert({std::llround(x * 1e6), std::llround(y * 1e6)});
          }
          GEOSGeom_destroy_r(g, shell);
        }
      }
      GEOSGeom_destroy_r(g, pt);
      const int32_t n = C_abf_AutBndry(p, static_cast<uint32_t>(buffer.size()), buffer.data(), 0x1F07);
      if (want == 0) {
        EXPECT_LT(n, 0) << "round " << round;
        ++none;
        continue;
      }
      ASSERT_GT(n, 0) << "round " << round << " point " << p[0] << " " << p[1];
      ++faces;
      double area = 0;
      std::set<std::pair<long long, long long>> traced;
      for (int32_t i = 0; i < n; ++i) {
        const abf_rslt& r = *kq::abf::result(buffer.data(), i);
        ASSERT_EQ(r.type, 2);
        double s[2], e[2];
        C_bnd_getlnend(r.geom, s, e);
        // Shoelace sum: the unit square walked counter-clockwise gives 0 + 1 + 1 + 0 = 2, halved
        // to 1; walked clockwise it gives -1 and fails the comparison.
        area += s[0] * e[1] - e[0] * s[1];
        traced.insert({std::llround(s[0] * 1e6), std::llround(s[1] * 1e6)});
      }
      area /= 2;
      EXPECT_NEAR(area, want, 1e-6 * (1 + want)) << "counter-clockwise, round " << round;
      EXPECT_EQ(traced, ring) << "the vertex set, round " << round;
    }
    GEOSGeom_destroy_r(g, faces_g);
    GEOSGeom_destroy_r(g, noded);
    GEOSGeom_destroy_r(g, all);
  }
  // Of at most 400 picks, both outcomes must occur often enough for the comparisons to mean
  // something.
  EXPECT_GT(faces, 20);
  EXPECT_GT(none, 20);
  GEOS_finish_r(g);
}

}  // namespace
