// Bodies of revolution against Pappus's rule, V = theta d A, with the area A and the
// centroid of each turned profile (a random star polygon with a hole, on one side of a
// random axis line) from GEOS and d the centroid's distance from the axis.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kq/blocks.h"
#include "src/kqfk2/fkan1/mass.h"

namespace {

using Pts = std::vector<std::array<double, 2>>;

// Feeds a closed polygon to the integrals through the shared SCTON block. The index runs one past
// the end and wraps, so three points go in as 0, 1, 2, 0, the last with the closing mode 3. A
// negative factor subtracts the loop.
void loop(const Pts& pts, double factor) {
  SCTON.wtfact = factor;
  for (size_t i = 0; i <= pts.size(); ++i) {
    SCTON.results[0] = pts[i % pts.size()][0], SCTON.results[1] = pts[i % pts.size()][1];
    SCTON.segmode = i == pts.size() ? 3 : 0;
    C_fkan1_mp_segc_prop();
  }
}

// GEOS needs the first point repeated at the end of a ring. The ring takes over the coordinate
// sequence, so it is not freed here.
GEOSGeometry* ring(GEOSContextHandle_t g, const Pts& p) {
  GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, unsigned(p.size() + 1), 2);
  for (size_t i = 0; i <= p.size(); ++i) GEOSCoordSeq_setXY_r(g, cs, unsigned(i), p[i % p.size()][0], p[i % p.size()][1]);
  return GEOSGeom_createLinearRing_r(g, cs);
}

TEST(MassGeos, PappusForEveryTurnedProfile) {
  GEOSContextHandle_t g = GEOS_init_r();
  std::mt19937 rng(8158);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int trial = 0; trial < 30; ++trial) {
    std::memset(&SCTON, 0, sizeof SCTON);
    kq_mass_reset();
    C_fkan1_mp_segc_init();
    const double cx = 200 * (u(rng) - 0.5), cy = 200 * (u(rng) - 0.5);
    auto star = [&](double rmin, double rmax, int n) {
      Pts p;
      for (int i = 0; i < n; ++i) {
        // The jitter stays below one sector, so the angles keep rising and the outline cannot
        // cross itself.
        const double a = 2 * M_PI * (i + 0.7 * u(rng)) / n;
        const double rr = rmin + (rmax - rmin) * u(rng);
        p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
      }
      return p;
    };
    const Pts outer = star(6, 10, 5 + trial % 9), hole = star(1, 4, 4 + trial % 5);
    const double h = 2 * M_PI * u(rng), a = std::cos(h), b = std::sin(h);
    // The centre lies 12 to 42 from the axis and no vertex is more than 10 from the centre, so at
    // least 2 remains and the profile never crosses the axis.
    const double side = trial % 2 ? 1.0 : -1.0, c = a * cx + b * cy + side * (12 + 30 * u(rng));
    MassWork& w = kq_mass_work();
    w.isbodyrev = 1;
    w.mp_axis[0] = a, w.mp_axis[1] = b, w.mp_axis[2] = c;
    w.mp_theta = 0.2 + u(rng) * (2 * M_PI - 0.2), w.mp_phi = 2 * M_PI * u(rng);
    loop(outer, 1.0);
    loop(hole, -1.0);
    double v[14];
    C_fkan1_mp_segc_compute(v);

    GEOSGeometry* holes[1] = {ring(g, hole)};
    // The polygon takes ownership of both rings; destroying it frees them too.
    GEOSGeometry* poly = GEOSGeom_createPolygon_r(g, ring(g, outer), holes, 1);
    double area = 0, gx = 0, gy = 0;
    ASSERT_EQ(GEOSArea_r(g, poly, &area), 1);
    GEOSGeometry* centroid = GEOSGetCentroid_r(g, poly);
    ASSERT_EQ(GEOSGeomGetX_r(g, centroid, &gx), 1);
    ASSERT_EQ(GEOSGeomGetY_r(g, centroid, &gy), 1);
    // (a, b) has length 1, so this difference is already a distance.
    const double d = std::fabs(c - (a * gx + b * gy));
    EXPECT_NEAR(v[kMassVol] / (w.mp_theta * d * area), 1, 1e-9) << trial;
    GEOSGeom_destroy_r(g, centroid);
    GEOSGeom_destroy_r(g, poly);
  }
  GEOS_finish_r(g);
}

}  // namespace
