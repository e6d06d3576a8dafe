// Lines and circles in closed form: segment crossings against GEOS, line and arc
// crossings against dense sampling, circle crossings, and the small helpers.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <random>

#include "tests/platform_curves/curve_fixture.h"

using namespace kqtest;

namespace {

// Runs the closed-form line, circle and small numeric routines on plain arrays. Random segments
// and arcs are checked against a second way of finding the same crossings, and fixed figures with
// simple numbers against known answers. The generators have fixed seeds, so a rerun sees the same
// input. Each status starts at 9, so one left unwritten fails an equality check.
TEST(LinesCircles, SegmentCrossingsMatchGeos) {
  GEOSContextHandle_t g = GEOS_init_r();
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-10, 10);
  // The line string takes over the coordinate sequence, so the caller destroys only the geometry.
  auto seg = [&](const double* p) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(g, 2, 2);
    GEOSCoordSeq_setXY_r(g, s, 0, p[0], p[1]);
    GEOSCoordSeq_setXY_r(g, s, 1, p[2], p[3]);
    return GEOSGeom_createLineString_r(g, s);
  };
  int crossings = 0;
  for (int i = 0; i < 300; ++i) {
    double a[4], b[4];
    for (double& v : a) v = u(rng);
    for (double& v : b) v = u(rng);
    auto la = line_form(a[0], a[1], a[2], a[3]), lb = line_form(b[0], b[1], b[2], b[3]);
    double p[2] = {0, 0};
    int32_t st = 9;
    C_intsc_lnxln2(la.data(), lb.data(), p, &st);
    GEOSGeometry *ga = seg(a), *gb = seg(b), *x = GEOSIntersection_r(g, ga, gb);
    if (GEOSisEmpty_r(g, x)) {
      EXPECT_NE(st, 0) << i;
      if (st == 2) {  // the infinite lines still cross
        int32_t s2 = 9;
        C_intsc_lnxln(la.data(), lb.data(), p, &s2);
        EXPECT_EQ(s2, 0);
        EXPECT_NEAR(line_value(la.data(), p[0], p[1]), 0, 1e-9);
        EXPECT_NEAR(line_value(lb.data(), p[0], p[1]), 0, 1e-9);
      }
    } else {
      ++crossings;
      double gx, gy;
      // Random segments practically never overlap along a stretch, so a non-empty result is a
      // single point, as the X and Y getters require.
      GEOSGeomGetX_r(g, x, &gx);
      GEOSGeomGetY_r(g, x, &gy);
      ASSERT_EQ(st, 0) << i;
      EXPECT_NEAR(p[0], gx, 1e-9);
      EXPECT_NEAR(p[1], gy, 1e-9);
    }
    GEOSGeom_destroy_r(g, x);
    GEOSGeom_destroy_r(g, ga);
    GEOSGeom_destroy_r(g, gb);
  }
  EXPECT_GT(crossings, 30);
  GEOS_finish_r(g);
  // Parallel lines.
  auto l1 = line_form(0, 0, 1, 1), l2 = line_form(0, 1, 1, 2);
  double p[2];
  int32_t st = 9;
  C_intsc_lnxln(l1.data(), l2.data(), p, &st);
  EXPECT_EQ(st, 1);
}

TEST(LinesCircles, SegmentAndArcCrossingsMatchSampling) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-10, 10), ang(-7, 7);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    double a[4];
    for (double& v : a) v = u(rng);
    double a1 = ang(rng), sweep = std::uniform_real_distribution<double>(0.1, 6.2)(rng);
    // Centre, radius, start and end angle. The sweep of at most 6.2 stays below a full turn, while
    // the start may lie more than a turn from zero.
    const double c[5] = {u(rng) / 2, u(rng) / 2, std::fabs(u(rng)) + 0.5, a1, a1 + sweep};
    auto l = line_form(a[0], a[1], a[2], a[3]);
    // Reference: sign changes of |p - c| - r along the segment, kept inside the arc.
    std::vector<std::array<double, 2>> ref;
    const int steps = 20000;
    auto f = [&](double s) {
      double x = a[0] + (a[2] - a[0]) * s, y = a[1] + (a[3] - a[1]) * s;
      return std::hypot(x - c[0], y - c[1]) - c[2];
    };
    for (int k = 0; k < steps; ++k) {
      double s0 = static_cast<double>(k) / steps, s1 = static_cast<double>(k + 1) / steps;
      // A sample on the circle counts as outside, and neighbouring steps share the same end value,
      // so a crossing there counts once. Two crossings inside one step would go unseen, so the
      // step count must stay high.
      if ((f(s0) < 0) == (f(s1) < 0)) continue;
      // The midpoint replaces the end with the same sign, which keeps the crossing between s0 and
      // s1.
      for (int j = 0; j < 60; ++j) {
        double m = 0.5 * (s0 + s1);
        ((f(m) < 0) == (f(s0) < 0) ? s0 : s1) = m;
      }
      double x = a[0] + (a[2] - a[0]) * s0, y = a[1] + (a[3] - a[1]) * s0;
      double th = std::atan2(y - c[1], x - c[0]);
      bool in = false;
      // atan2 answers within half a turn of zero, while the arc may reach from -7 to 13.2, so
      // whole turns are tried. For an arc from 6 to 8, a point at angle 1 is inside through w = 1,
      // as 1 + 6.283 = 7.283.
      for (int w = -3; w <= 3; ++w) in |= th + w * 2 * kPi >= c[3] && th + w * 2 * kPi <= c[4];
      if (in) ref.push_back({x, y});
    }
    double p1[2] = {1e9, 1e9}, p2[2] = {1e9, 1e9};
    int32_t st = 9;
    C_intsc_lnxcr3(l.data(), c, p1, p2, &st);
    std::vector<std::array<double, 2>> got;
    // Status 0 gives both points, -1 only the first and -2 only the second.
    if (st == 0 || st == -1) got.push_back({p1[0], p1[1]});
    if (st == 0 || st == -2) got.push_back({p2[0], p2[1]});
    if (st == 2) {
      EXPECT_TRUE(got.empty());
    }
    ASSERT_EQ(got.size(), ref.size()) << "status " << st;
    for (const auto& r : ref) {
      bool found = false;
      for (const auto& q : got) found |= std::hypot(q[0] - r[0], q[1] - r[1]) < 1e-7;
      EXPECT_TRUE(found);
    }
  }
}

TEST(LinesCircles, WholeLinesAndCircles) {
  // At height 3 the circle is crossed at x = -4 and 4, since 25 - 9 = 16; neither point lies
  // within the angles 0 to 0.1.
  const double c[5] = {0, 0, 5, 0, 0.1};
  auto through = line_form(-10, 3, 10, 3), tangent = line_form(-10, 5, 10, 5),
       apart = line_form(-10, 6, 10, 6);
  double p1[2], p2[2];
  int32_t st = 9;
  C_intsc_lnxcr2(through.data(), c, p1, p2, &st);  // the arc range is not looked at
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(p1[0], -4, 1e-12);  // smaller position first
  EXPECT_NEAR(p2[0], 4, 1e-12);
  C_intsc_lnxcr2(tangent.data(), c, p1, p2, &st);
  EXPECT_EQ(st, 1);
  EXPECT_NEAR(p1[1], 5, 1e-12);
  C_intsc_lnxcr2(apart.data(), c, p1, p2, &st);
  EXPECT_EQ(st, 2);
  // Circles: the crossing nearest the point; concentric and apart circles.
  const double c1[5] = {0, 0, 5, 0, 0}, c2[5] = {6, 0, 5, 0, 0}, c3[5] = {0, 0, 2, 0, 0},
               c4[5] = {20, 0, 1, 0, 0};
  // The circles cross at (3, 4) and (3, -4); the point passed in picks which one comes back.
  const double up[2] = {3, 10}, down[2] = {3, -10};
  double p[2];
  C_intsc_crxcr(c1, c2, up, p, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(p[0], 3, 1e-12);
  EXPECT_NEAR(p[1], 4, 1e-12);
  C_intsc_crxcr(c1, c2, down, p, &st);
  EXPECT_NEAR(p[1], -4, 1e-12);
  C_intsc_crxcr(c1, c3, up, p, &st);
  EXPECT_EQ(st, 2);
  C_intsc_crxcr(c1, c4, up, p, &st);
  EXPECT_EQ(st, 1);
  const double q[2] = {3, 4};
  double foot[2];
  C_intsc_ptxln(q, through.data(), foot);
  EXPECT_NEAR(foot[0], 3, 1e-12);
  EXPECT_NEAR(foot[1], 3, 1e-12);
}

TEST(LinesCircles, Helpers) {
  struct A {
    double dy, dx, angle;
  } angles[] = {{0, 1, 0}, {1, 0, kPi / 2}, {0, -1, kPi}, {-1, 0, 3 * kPi / 2}, {0, 0, 0},
                {-1e-300, 1, 0}};
  // In the last case, adding a full turn to the tiny negative angle would round to exactly 2 pi
  // and break the upper bound, so 0 is expected.
  for (const A& a : angles) {
    double r = C_func1_atanx(a.dy, a.dx);
    EXPECT_NEAR(r, a.angle, 1e-15) << a.dy << "," << a.dx;
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 2 * kPi);
  }
  EXPECT_EQ(C_func1_nint(2.5), 3);
  EXPECT_EQ(C_func1_nint(-2.5), -3);
  EXPECT_EQ(C_func1_nint(3.4999), 3);
  EXPECT_EQ(C_func1_nint(1e20), 2147483647);
  EXPECT_EQ(C_func1_nint(std::nan("")), 0);
  uint32_t w = 0;
  // Bits count from the most significant end: 0 and 2 give 0x80000000 + 0x20000000. Position 40 is
  // outside the word and must change nothing.
  C_func2_zsetb(&w, 0, 1, 2);
  C_func2_zsetb(&w, 2, 1, 2);
  EXPECT_EQ(w, 0xA0000000u);
  C_func2_zsetb(&w, 0, 0, 2);
  C_func2_zsetb(&w, 40, 1, 2);
  EXPECT_EQ(w, 0x20000000u);
  const double a[2] = {0, 0}, b[2] = {3, 4}, r[2] = {2, 2};
  int32_t which = 0;
  C_geom_nearpt(a, b, r, &which);
  EXPECT_EQ(which, 2);
  C_geom_nearpt(b, a, r, &which);
  EXPECT_EQ(which, 1);
  EXPECT_EQ(C_geom_v2dist(a, b), 5);
  double line[5] = {7, 7, 7, 7, 7};
  int32_t st = 9;
  C_geom_ptlpt(a, a, line, &st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(line[0], 7);  // left alone
  C_geom_ptlpt(a, b, line, &st);
  ASSERT_EQ(st, 0);
  EXPECT_LT(line[3], line[4]);
  EXPECT_NEAR(line[4] - line[3], 5, 1e-15);
  // Rebuilds both ends as line[2] times the normal (line[0], line[1]) plus a position times the
  // direction (line[1], -line[0]). Here the direction is (0.6, 0.8) and the positions are 0 and 5,
  // which gives (3, 4) for the far end.
  double s[2], e[2];
  for (int i = 0; i < 2; ++i) {
    s[i] = line[2] * line[i] + line[3] * (i == 0 ? line[1] : -line[0]);
    e[i] = line[2] * line[i] + line[4] * (i == 0 ? line[1] : -line[0]);
  }
  EXPECT_NEAR(s[0], 0, 1e-15);
  EXPECT_NEAR(e[0], 3, 1e-15);
  EXPECT_NEAR(e[1], 4, 1e-15);
}

}  // namespace
