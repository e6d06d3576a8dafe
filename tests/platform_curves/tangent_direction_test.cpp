// Points of a curve with a given tangent direction, the foot nearest a near point, the
// semi-axes of an ellipse curve (also under a shear) and the angle helpers, against the
// curves' own derivatives, dense sampling and the singular values of the axes.
#include <gtest/gtest.h>

#include <random>

#include "tests/platform_curves/curve_fixture.h"

using namespace kqtest;

namespace {

class TangentDirection : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    open_model();
  }
};

// The span form's derivative at (bay, t).
std::vector<double> tangent_at(const El& e, int32_t bay, double t) {
  double rec[KQ_SPAN_RECORD], f[KQ_SPAN_FORM], p[2], d[2] = {0, 0};
  C_splin_getbay(e.ep(), bay, rec);
  C_splin_blnbay(rec, f);
  C_splin_baypt(t, f, 0.0, p, d);
  return {d[0], d[1]};
}

double cross_unit(const std::vector<double>& v, const double* d) {
  return (v[0] * d[1] - v[1] * d[0]) / (std::hypot(v[0], v[1]) * std::hypot(d[0], d[1]));
}

TEST_F(TangentDirection, ThePointWhoseTangentRunsThatWay) {
  std::mt19937 rng(651);
  std::uniform_real_distribution<double> u(-30, 30), ang(-kPi, kPi);
  int found = 0;
  for (int i = 0; i < 60; ++i) {
    std::vector<double> pts;
    for (int k = 0; k < 6; ++k) pts.insert(pts.end(), {10.0 * k + u(rng) / 10, u(rng)});
    El e = make_spline(pts);
    const double a = ang(rng), d[2] = {std::cos(a), std::sin(a)}, near[2] = {u(rng) + 25, u(rng)};
    double foot[2];
    int32_t bay = 0, st = 1;
    double t = 0;
    C_splin_rpangl(d, e.ep(), near, foot, &bay, &t, &st);
    // dense sampling: every sign change of the tangent's cross with d
    std::vector<std::vector<double>> want;
    for (int32_t b = 1; b <= 5; ++b)
      for (int k = 0; k < 4000; ++k) {
        const double c0 = cross_unit(tangent_at(e, b, k / 4000.0), d);
        const double c1 = cross_unit(tangent_at(e, b, (k + 1) / 4000.0), d);
        if ((c0 < 0) != (c1 < 0)) want.push_back(point_at(e, b, (k + 0.5) / 4000.0));
      }
    if (want.empty()) {
      EXPECT_EQ(st, 2) << i;
      continue;
    }
    ASSERT_EQ(st, 0) << i;
    ++found;
    const auto tan = tangent_at(e, bay, t);
    EXPECT_NEAR(cross_unit(tan, d), 0.0, 1e-9) << i;
    auto p = point_at(e, bay, t);
    EXPECT_NEAR(p[0], foot[0], 1e-12);
    // of the sampled points running the same way, the foot is the nearest to `near`
    double best = 1e300;
    bool any_along = false;
    for (const auto& w : want) {
      // the sense at the sample
      int32_t wb = 0;
      double wt = 0, f2[2], dist = 0;
      int32_t s2 = 1;
      C_splin_ptxrp(e.ep(), w.data(), f2, &wb, &wt, &dist, &s2);
      const auto wtan = tangent_at(e, wb, wt);
      if (wtan[0] * d[0] + wtan[1] * d[1] > 0) {
        any_along = true;
        best = std::min(best, std::hypot(w[0] - near[0], w[1] - near[1]));
      }
    }
    if (any_along) {
      EXPECT_GT(tan[0] * d[0] + tan[1] * d[1], 0) << i;
      EXPECT_NEAR(std::hypot(foot[0] - near[0], foot[1] - near[1]), best, 0.05) << i;
    }
  }
  EXPECT_GT(found, 30);
}

// Straight pieces along the direction give their point nearest `near`.
TEST_F(TangentDirection, StraightPiecesAlongTheDirection) {
  El poly = make_polyline({0, 0, 10, 0, 10, 10, 20, 10});
  const double d[2] = {1, 0}, back[2] = {-1, 0};
  struct Case {
    double nx, ny, fx, fy;
  } cases[] = {{14, 8, 14, 10}, {14, 2, 10, 0}, {3, -1, 3, 0}, {-5, 9, 0, 0}, {25, 4, 20, 10}};
  for (const Case& c : cases)
    for (const double* dir : {d, back}) {
      const double near[2] = {c.nx, c.ny};
      double foot[2], t;
      int32_t bay, st = 1;
      C_splin_rpangl(dir, poly.ep(), near, foot, &bay, &t, &st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(foot[0], c.fx, 1e-9) << c.nx << " " << c.ny;
      EXPECT_NEAR(foot[1], c.fy, 1e-9) << c.nx << " " << c.ny;
    }
}

TEST_F(TangentDirection, WithinAParameterIntervalOfOneSpan) {
  El circle = make_ellipse(0, 0, 10, 10, 0.0);
  double rec[KQ_SPAN_RECORD], f[KQ_SPAN_FORM], p[2] = {0, 0}, t = -1;
  C_splin_getbay(circle.ep(), 1, rec);
  C_splin_blnbay(rec, f);
  int32_t st = 1;
  // the first quarter's tangent runs from 90 to 180 degrees: 135 degrees (or -45) halfway
  const double d135[2] = {-1, 1}, dm45[2] = {1, -1}, d0[2] = {1, 0};
  for (const double* d : {d135, dm45}) {
    C_splin_rpang2(d, f, 0.0, 0.0, 1.0, p, &t, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(t, 0.5, 1e-12);
    EXPECT_NEAR(p[0], 10 * std::sqrt(0.5), 1e-12);
  }
  C_splin_rpang2(d135, f, 0.0, 0.6, 1.0, p, &t, &st);
  EXPECT_EQ(st, 1) << "not inside the interval";
  C_splin_rpang2(d135, f, 0.0, 1.0, 0.25, p, &t, &st);
  EXPECT_EQ(st, 0) << "the interval in either order";
  C_splin_rpang2(d135, f, 2.0, 0.0, 1.0, p, &t, &st);  // moved 2 inwards
  EXPECT_NEAR(std::hypot(p[0], p[1]), 8.0, 1e-12);
  // horizontal at the quarter's end (tangent 180 degrees at t = 1)
  C_splin_rpang2(d0, f, 0.0, 0.0, 1.0, p, &t, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(t, 1.0, 1e-9);
  const double bad[2] = {0, 0}, nan2[2] = {NAN, 1};
  C_splin_rpang2(bad, f, 0.0, 0.0, 1.0, p, &t, &st);
  EXPECT_EQ(st, 1) << "a direction of length 0 has no point";
  C_splin_rpang2(nan2, f, 0.0, 0.0, 1.0, p, &t, &st);
  EXPECT_EQ(st, 2);
  // a straight span along the direction gives the interval's start
  El line = make_polyline({0, 0, 9, 0});
  C_splin_getbay(line.ep(), 1, rec);
  C_splin_blnbay(rec, f);
  C_splin_rpang2(d0, f, 0.0, 0.25, 1.0, p, &t, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(t, 0.25, 1e-12);
}

TEST_F(TangentDirection, TheFootNearestTheNearPoint) {
  // from the centre of an ellipse the feet are the two ends of its minor axis; the near
  // point chooses
  El circle = make_ellipse(1, 2, 5, 3, 0.0);
  const double centre[2] = {1, 2};
  for (double a : {0.3, 2.0, 4.0}) {
    const double near[2] = {1 + 7 * std::cos(a), 2 + 7 * std::sin(a)};
    double foot[2], tan[2], t;
    int32_t bay, st = 1;
    C_splin_ptxrpn(centre, circle.ep(), near, foot, tan, &bay, &t, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(foot[0], 1, 1e-9) << a;
    EXPECT_NEAR(foot[1], std::sin(a) > 0 ? 5 : -1, 1e-9) << a;
    EXPECT_NEAR(tan[1], 0, 1e-9) << "the tangent at the minor axis's end runs along the major axis";
  }
  double foot[2], tan[2], t;
  int32_t bay, st = 0;
  const double nan2[2] = {NAN, 0}, ok[2] = {0, 0};
  C_splin_ptxrpn(nan2, circle.ep(), ok, foot, tan, &bay, &t, &st);
  EXPECT_EQ(st, 2);
  El l = make_line(0, 0, 1, 1);
  C_splin_ptxrpn(ok, l.ep(), ok, foot, tan, &bay, &t, &st);
  EXPECT_EQ(st, 1);
}

// Ellipse records: the vectors as made; under a shear, the principal semi-axes, whose
// lengths are the singular values of the map of the unit circle.
TEST_F(TangentDirection, EllipseSemiAxes) {
  El e = make_ellipse(3, 4, 2, 7, 0.5);
  double r[6];
  int32_t st = 1;
  C_splin_cvrpe2(e.ep(), r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(r[0], 3, 1e-12);
  EXPECT_NEAR(r[1], 4, 1e-12);
  EXPECT_NEAR(r[2], 2 * std::cos(0.5), 1e-12);
  EXPECT_NEAR(r[3], 2 * std::sin(0.5), 1e-12);
  EXPECT_NEAR(r[4], -7 * std::sin(0.5), 1e-12);
  EXPECT_NEAR(r[5], 7 * std::cos(0.5), 1e-12);

  // the quarters of a circle of radius 1 sheared by M = [[1, 0.8], [0, 1]] and moved
  std::vector<int32_t> w(200);
  w.resize(static_cast<size_t>(kq_curve_ellipse_data(0, 0, 1, 1, 0.3, w.data(), 200)));
  const double M[4] = {1, 0.8, 0, 1};
  for (int k = 1; k <= 4; ++k) {
    double rec[10];
    std::memcpy(rec, w.data() + 2 * (10 * k - 6), sizeof rec);
    for (int i = 0; i < 8; i += 2) {
      const double x = rec[i], y = rec[i + 1];
      rec[i] = M[0] * x + M[1] * y + 5, rec[i + 1] = M[2] * x + M[3] * y - 1;
    }
    std::memcpy(w.data() + 2 * (10 * k - 6), rec, sizeof rec);
  }
  El sheared = make_words(15, 1, w);
  C_splin_cvrpel(sheared.ep(), r, &st);
  ASSERT_EQ(st, 0);
  // singular values of M: the square roots of the eigenvalues of M^T M
  const double p = M[0] * M[0] + M[2] * M[2], q = M[0] * M[1] + M[2] * M[3], s = M[1] * M[1] + M[3] * M[3];
  const double mid = (p + s) / 2, half = std::sqrt((p - s) * (p - s) / 4 + q * q);
  const double big = std::sqrt(mid + half), small = std::sqrt(mid - half);
  const double l1 = std::hypot(r[2], r[3]), l2 = std::hypot(r[4], r[5]);
  EXPECT_NEAR(std::max(l1, l2), big, 1e-12);
  EXPECT_NEAR(std::min(l1, l2), small, 1e-12);
  EXPECT_NEAR(r[2] * r[4] + r[3] * r[5], 0.0, 1e-12) << "perpendicular";
  EXPECT_NEAR(r[0], 5, 1e-12);
  // the semi-axis ends lie on the sheared curve
  for (int k = 0; k < 2; ++k) {
    const double end[2] = {r[0] + r[2 + 2 * k], r[1] + r[3 + 2 * k]};
    double foot[2], t, d;
    int32_t bay, fs;
    C_splin_ptxrp(sheared.ep(), end, foot, &bay, &t, &d, &fs);
    EXPECT_NEAR(d, 0.0, 1e-9);
  }

  // not an ellipse
  for (const El& x : {make_spline({0, 0, 5, 5, 10, 0}), make_line(0, 0, 1, 1)}) {
    r[0] = -1;
    C_splin_cvrpel(x.ep(), r, &st);
    EXPECT_NE(st, 0);
    EXPECT_EQ(r[0], -1);
  }
  // a quarter moved off the ellipse
  std::vector<int32_t> v(200);
  v.resize(static_cast<size_t>(kq_curve_ellipse_data(0, 0, 4, 2, 0.0, v.data(), 200)));
  double moved = 0;
  std::memcpy(&moved, v.data() + 2 * 18, 8);  // span 2, first inner point x
  moved += 0.01;
  std::memcpy(v.data() + 2 * 18, &moved, 8);
  C_splin_cvrpe2(make_words(15, 1, v).ep(), r, &st);
  EXPECT_EQ(st, 2);
}

TEST_F(TangentDirection, AngleHelpers) {
  struct Case {
    double in, out;
  } cases[] = {{0, 0}, {359.5, 359.5}, {360, 0}, {-30, 330}, {725, 5}, {-1e-12, 0}, {-720, 0}, {359.9999999999, 0}};
  for (const Case& c : cases) {
    double a = -1, b = -1;
    EXPECT_EQ(C_func1_angfix(2, c.in, 10, &a, &b), 0);
    EXPECT_NEAR(a, c.out, 1e-9) << c.in;
    EXPECT_EQ(b, 10);
    EXPECT_LT(a, 360.0);
  }
  double a = 0, b = 0;
  EXPECT_EQ(C_func1_angfix(2, NAN, 10, &a, &b), 1);
  EXPECT_EQ(C_func1_angfix(1, 400, 10, &a, &b), 1);
  EXPECT_EQ(a, 400);
  const double p[2] = {1, 2}, q[2] = {3, -5};
  double o[2];
  C_geom_v2add(p, q, o);
  EXPECT_EQ(o[0], 4);
  EXPECT_EQ(o[1], -3);
  C_geom_v2mult(2.5, p, o);
  EXPECT_EQ(o[1], 5);
  C_geom_v2mult(-1, o, o);
  EXPECT_EQ(o[0], -2.5);
}

}  // namespace
