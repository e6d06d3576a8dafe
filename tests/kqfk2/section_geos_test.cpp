// The section integration against GEOS: random star polygons with a hole far from the
// origin, walked in either direction; area and centroid against GEOSArea and
// GEOSGetCentroid, second moments against the closed forms of triangles summed over
// GEOS's constrained Delaunay triangulation of the polygon with its hole.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kq/blocks.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

using Pts = std::vector<std::array<double, 2>>;

// Feeds one loop to C_fkan1_sect: every vertex with mode 0, then the first vertex again with mode
// 3 to close it. A negative factor sends flag 2, any other sends 1.
void region(const Pts& loop, double factor) {
  kq_section_region_start();
  kq_section_clear_accumulator();
  // The reference point is taken only while totstart is 0, so a hole is measured from the outer
  // loop's first vertex and both regions add up in one frame.
  if (SCTON.totstart == 0) SCTON.refpt[0] = loop[0][0], SCTON.refpt[1] = loop[0][1];
  SCTON.wtfact = factor;
  int32_t flag = factor < 0 ? 2 : 1;
  auto put = [&](const std::array<double, 2>& p, int32_t mode) {
    SCTON.results[0] = p[0] - SCTON.refpt[0];
    SCTON.results[1] = p[1] - SCTON.refpt[1];
    SCTON.segmode = mode;
    C_fkan1_sect(0.0, &flag);
  };
  for (const auto& p : loop) put(p, 0);
  // Slots 0 and 1 are rewritten by each put, but slot 2 is not, so the closing call finds the
  // factor's magnitude here; the sign travels in wtfact and flag.
  SCTON.results[2] = std::fabs(factor);
  put(loop[0], 3);
}

// The modulo index repeats the first point at the end, since GEOS wants a closed ring. The ring
// takes over the coordinate sequence.
GEOSGeometry* ring(GEOSContextHandle_t g, const Pts& p) {
  GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, unsigned(p.size() + 1), 2);
  for (size_t i = 0; i <= p.size(); ++i) GEOSCoordSeq_setXY_r(g, cs, unsigned(i), p[i % p.size()][0], p[i % p.size()][1]);
  return GEOSGeom_createLinearRing_r(g, cs);
}

TEST(SectionGeos, PolygonsWithAHoleAgainstGeos) {
  GEOSContextHandle_t g = GEOS_init_r();
  std::mt19937 rng(1966);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  kq_blk_UNITS saved = UNITS;
  UNITS.lentol = 0.001;
  for (int trial = 0; trial < 30; ++trial) {
    std::memset(&SCTON, 0, sizeof SCTON);
    kq_section_reset();
    const double ox = 2e4 * (u(rng) - 0.5), oy = 2e4 * (u(rng) - 0.5);
    // The jitter stays below a third of a step, so the angles keep their order and the loop cannot
    // cross itself.
    auto star = [&](double cx, double cy, double rmin, double rmax, int n, bool cw) {
      Pts p;
      for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + 0.3 * u(rng)) / n * (cw ? -1 : 1);
        const double rr = rmin + (rmax - rmin) * u(rng);
        p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
      }
      return p;
    };
    const Pts outer = star(ox, oy, 30, 60, 6 + trial % 13, trial % 2 == 0);
    // The hole always fits: it reaches at most 20 + 2.83 = 22.83 from (ox, oy), while six outer
    // vertices at radius 30, up to 78 degrees apart, leave 30 cos 39 = 23.3.
    const Pts hole = star(ox + 4 * (u(rng) - 0.5), oy + 4 * (u(rng) - 0.5), 5, 20, 3 + trial % 7, trial % 3 == 0);
    region(outer, 1.0);
    region(hole, -1.0);
    // Must come before the comparisons and the moment loop, which use the centroid in absolute
    // coordinates.
    SCTON.totxbar += SCTON.refpt[0];  // the output step's shift
    SCTON.totybar += SCTON.refpt[1];
    GEOSGeometry* holes[1] = {ring(g, hole)};
    // The polygon takes ownership of both rings, so destroying it frees them too.
    GEOSGeometry* poly = GEOSGeom_createPolygon_r(g, ring(g, outer), holes, 1);
    ASSERT_EQ(GEOSisValid_r(g, poly), 1) << trial;
    double area = 0, cx = 0, cy = 0;
    GEOSArea_r(g, poly, &area);
    GEOSGeometry* c = GEOSGetCentroid_r(g, poly);
    GEOSGeomGetX_r(g, c, &cx);
    GEOSGeomGetY_r(g, c, &cy);
    GEOSGeom_destroy_r(g, c);
    EXPECT_NEAR(SCTON.results[0] / area - 1, 0, 1e-9) << trial;
    EXPECT_NEAR(SCTON.totxbar, cx, 1e-9 * 60) << trial;
    EXPECT_NEAR(SCTON.totybar, cy, 1e-9 * 60) << trial;
    // Second moments about the centroid, triangle by triangle.
    GEOSGeometry* tri = GEOSConstrainedDelaunayTriangulation_r(g, poly);
    ASSERT_NE(tri, nullptr);
    double ixx = 0, iyy = 0, ixy = 0;
    for (int k = 0; k < GEOSGetNumGeometries_r(g, tri); ++k) {
      const GEOSGeometry* t = GEOSGetGeometryN_r(g, tri, k);
      const GEOSCoordSequence* cs = GEOSGeom_getCoordSeq_r(g, GEOSGetExteriorRing_r(g, t));
      double x[3], y[3];
      // A triangle's ring has four points, the last repeating the first.
      for (unsigned i = 0; i < 3; ++i) {
        GEOSCoordSeq_getXY_r(g, cs, i, &x[i], &y[i]);
        x[i] -= SCTON.totxbar, y[i] -= SCTON.totybar;
      }
      const double a = std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) / 2;
      // Exact for a triangle: (0,0), (1,0), (0,1) has a = 1/2 and gives 1/2 / 6 * 1 = 1/12.
      ixx += a / 6 * (y[0] * y[0] + y[1] * y[1] + y[2] * y[2] + y[0] * y[1] + y[1] * y[2] + y[2] * y[0]);
      iyy += a / 6 * (x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[0] * x[1] + x[1] * x[2] + x[2] * x[0]);
      ixy += a / 12 * (x[0] * y[0] + x[1] * y[1] + x[2] * y[2] + (x[0] + x[1] + x[2]) * (y[0] + y[1] + y[2]));
    }
    GEOSGeom_destroy_r(g, tri);
    GEOSGeom_destroy_r(g, poly);
    EXPECT_NEAR(SCTON.totixx / ixx - 1, 0, 1e-9) << trial;
    EXPECT_NEAR(SCTON.totiyy / iyy - 1, 0, 1e-9) << trial;
    // Near zero the product moment is what remains of cancelling terms, so a relative error would
    // mean little.
    if (std::fabs(ixy) > area * 1e-3) {
      EXPECT_NEAR(SCTON.totixy / ixy - 1, 0, 1e-8) << trial;
    }
  }
  UNITS = saved;
  GEOS_finish_r(g);
}

}  // namespace
