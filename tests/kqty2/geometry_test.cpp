// Boundary geometry functions: tolerance grades, element limits, arc ends, polyline
// segments, positions on curves, the circle through three points, arc approximation
// of curve pieces and arc crossings.
#include <gtest/gtest.h>

#include <random>

#include "tests/kqty2/boundary_fixture.h"

using namespace kqtest;

namespace {

class BoundaryGeometry : public BoundaryTest {};

TEST_F(BoundaryGeometry, ToleranceGradesAndElementLimits) {
  const double t = ltol();
  struct Case {
    int32_t k;
    double factor;
  } cases[] = {{0, 1}, {1, 1}, {2, 10}, {3, 10}, {4, 1}, {14, 1}, {15, 30}, {16, 50}, {17, 60},
               {18, 20}, {19, 50},
               // Outside the table: the base tolerance, nothing read beyond it.
               {-1, 1}, {20, 1}, {1 << 30, 1}};
  for (const Case& c : cases) EXPECT_EQ(C_bnd_gettoler(c.k), c.factor * t) << c.k;
  for (auto [mode, limit] : std::vector<std::pair<int32_t, int32_t>>{{0, 100}, {1, 500}, {2, 500}, {3, 20}, {-1, 20}})
    EXPECT_EQ(C_bnd_getbndmx(mode), limit) << mode;
}

TEST_F(BoundaryGeometry, CircleThroughThreePoints) {
  // The unit circle counter-clockwise from P3 through P2 to P1.
  const double p[6] = {1, 0, 0, -1, 0, 1};
  double c[5];
  ASSERT_EQ(C_crpt3(p, c), 0);
  EXPECT_NEAR(c[0], 0, 1e-15);
  EXPECT_NEAR(c[1], 0, 1e-15);
  EXPECT_NEAR(c[2], 1, 1e-15);
  EXPECT_NEAR(c[3], kPi / 2 - 2 * kPi, 1e-15);
  EXPECT_NEAR(c[4], 0, 1e-15);
  // Collinear: the line from the first to the third point.
  const double line_pts[6] = {0, 0, 1, 1, 3, 3};
  double l[5], want[5];
  int32_t st = 1;
  ASSERT_EQ(C_crpt3(line_pts, l), 1);
  C_geom_ptlpt(line_pts, line_pts + 4, want, &st);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(l[i], want[i]);
  const double same_ends[6] = {2, 2, 5, 1, 2, 2};
  EXPECT_EQ(C_crpt3(same_ends, l), 2);
  // Random triples against the closed form: the centre is equidistant from all three
  // points and the arc from the first to the third holds the second.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-10, 10);
  for (int i = 0; i < 50; ++i) {
    double q[6];
    for (double& v : q) v = u(rng);
    if (C_crpt3(q, c) != 0) continue;
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(std::hypot(q[2 * j] - c[0], q[2 * j + 1] - c[1]), c[2], 1e-9 * (1 + c[2]));
    EXPECT_LT(c[3], c[4]);
    EXPECT_LE(c[4] - c[3], 2 * kPi);
    double s[2], e[2];
    C_bnd_getcrend(c, s, e);
    bool forward = std::hypot(s[0] - q[0], s[1] - q[1]) < 1e-8;
    EXPECT_TRUE(forward || std::hypot(e[0] - q[0], e[1] - q[1]) < 1e-8);
    double mid = std::atan2(q[3] - c[1], q[2] - c[0]);
    const double cf[5] = {c[0], c[1], c[2], c[3], c[4]};
    EXPECT_EQ(C_bnd_chkcrinp(cf, q + 2), 0) << mid;
  }
}

TEST_F(BoundaryGeometry, ArcEndNearAFullTurnBecomesZero) {
  double c[5] = {1, 1, 2, 0.5, 2 * kPi - 5e-06}, s[2], e[2];
  C_bnd_getcrend(c, s, e);
  EXPECT_EQ(c[4], 0.0);
  EXPECT_EQ(c[3], 0.5);
  EXPECT_DOUBLE_EQ(e[0], 3);
  EXPECT_DOUBLE_EQ(e[1], 1);
  double kept[5] = {0, 0, 1, -2 * kPi + 2e-05, 1};
  C_bnd_getcrend(kept, s, e);
  EXPECT_EQ(kept[3], -2 * kPi + 2e-05);
}

TEST_F(BoundaryGeometry, PolylineAndMultiLineSegmentsAsLines) {
  open_model();
  El poly = make_polyline({0, 0, 4, 0, 4, 4, 0, 4});
  set_range(poly, 2, 0.5, 3, 1.0);
  El multi = make_doubles(21, {3, 0, 0, 2, 0, 2, 2});
  El line = make_line(0, 0, 1, 0);
  struct Case {
    const char* name;
    const El* e;
    int32_t reverse, n, result;
    double sx, sy, ex, ey;
  } cases[] = {
      {"trimmed start", &poly, 0, 2, 0, 4, 2, 4, 4},
      {"reversed", &poly, 1, 2, 0, 4, 4, 4, 2},
      {"untrimmed", &poly, 0, 1, 0, 0, 0, 4, 0},
      {"multi-line", &multi, 0, 2, 0, 2, 0, 2, 2},
      {"past the last", &poly, 0, 4, 1, 0, 0, 0, 0},
      {"multi past", &multi, 0, 3, 1, 0, 0, 0, 0},
      {"segment 0", &multi, 0, 0, 1, 0, 0, 0, 0},
      {"a line", &line, 0, 1, 2, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double l[5], s[2], e[2];
    ASSERT_EQ(C_bnd_getlsgmt(c.reverse, c.e->ep(), c.n, l), c.result);
    if (c.result != 0) continue;
    C_bnd_getlnend(l, s, e);
    EXPECT_NEAR(s[0], c.sx, 1e-12);
    EXPECT_NEAR(s[1], c.sy, 1e-12);
    EXPECT_NEAR(e[0], c.ex, 1e-12);
    EXPECT_NEAR(e[1], c.ey, 1e-12);
  }
}

TEST_F(BoundaryGeometry, PositionsOfPointsOnCurvesHonourTheStoredRange) {
  open_model();
  El ell = make_ellipse(0, 0, 5, 5, 0);
  set_range(ell, 3, 0.5, 1, 0.5);  // wrapped: the gap is from 1.5 to 3.5 (angles 45 to 225)
  struct Case {
    double angle;
    int32_t result;
  } cases[] = {{0.0, 0}, {5.5, 0}, {4.0, 0}, {0.5, 0}, {1.5, 1}, {2.5, 1}, {3.5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const double p[2] = {5 * std::cos(c.angle), 5 * std::sin(c.angle)};
    int32_t bay = 0;
    double t = 0, q[2];
    EXPECT_EQ(C_bnd_getptbay(ell.ep(), p, &bay, &t), c.result);
    ASSERT_EQ(C_bnd_getbaypt(ell.ep(), bay, t, q), 0);  // the last foot's position
    EXPECT_NEAR(q[0], p[0], 1e-9);
    EXPECT_NEAR(q[1], p[1], 1e-9);
  }
  // Off the curve by more than tolerance 15, on it within.
  int32_t bay = 0;
  double t = 0;
  const double off[2] = {5 + 31 * ltol(), 0}, near[2] = {5 + 29 * ltol(), 0};
  EXPECT_EQ(C_bnd_getptbay(ell.ep(), off, &bay, &t), 1);
  EXPECT_EQ(C_bnd_getptbay(ell.ep(), near, &bay, &t), 0);
  El line = make_line(0, 0, 1, 0);
  double q[2];
  EXPECT_EQ(C_bnd_getptbay(line.ep(), off, &bay, &t), 2);
  EXPECT_EQ(C_bnd_getbaypt(line.ep(), 1, 0.5, q), 1);
  EXPECT_EQ(C_bnd_getbaypt(ell.ep(), 5, 0.5, q), 1);
}

TEST_F(BoundaryGeometry, ArcApproximationOfCurvePieces) {
  open_model();
  const double r = 3;
  El circ = make_ellipse(1, 2, r, r, 0.2);
  double rec[KQ_SPAN_RECORD], form[KQ_SPAN_FORM], arc[5], reached = 0;
  ASSERT_EQ(C_splin_getbay(circ.ep(), 2, rec), 0);
  C_splin_blnbay(rec, form);
  // An exact circular span: one arc covers it.
  ASSERT_EQ(C_getcr(form, 0.0, 0.0, 1.0, 1e-9, &reached, arc), 0);
  EXPECT_EQ(reached, 1.0);
  EXPECT_NEAR(arc[0], 1, 1e-9);
  EXPECT_NEAR(arc[1], 2, 1e-9);
  EXPECT_NEAR(arc[2], r, 1e-9);
  EXPECT_NEAR(arc[4] - arc[3], kPi / 2, 1e-9);
  EXPECT_LT(C_cktlsc(arc, form, 0.0, 0.0, 1.0), 1e-12);
  // A spline piece: the reached end shrinks until the arc is within the tolerance, and
  // the deviation found there is within it.
  El s = make_spline({0, 0, 3, 4, 7, 0, 10, 6});
  ASSERT_EQ(C_splin_getbay(s.ep(), 2, rec), 0);
  C_splin_blnbay(rec, form);
  int32_t r2 = C_getcr(form, 0.0, 0.0, 1.0, 1e-4, &reached, arc);
  ASSERT_TRUE(r2 == 0 || r2 == 1);
  EXPECT_GT(reached, 0.0);
  EXPECT_LE(reached, 1.0);
  double dev = r2 == 0 ? C_cktlsc(arc, form, 0, 0, reached) : C_cktlsl(arc, form, 0, 0, reached);
  EXPECT_LE(dev, 1e-4);
  // A straight span is a line with no deviation.
  El poly = make_polyline({0, 0, 3, 4});
  ASSERT_EQ(C_splin_getbay(poly.ep(), 1, rec), 0);
  C_splin_blnbay(rec, form);
  EXPECT_EQ(C_getcr(form, 0.0, 0.0, 1.0, 1e-9, &reached, arc), 1);
  EXPECT_LT(C_cktlsl(arc, form, 0.0, 0.0, 1.0), 1e-12);
}

TEST_F(BoundaryGeometry, CrossingsOfTwoArcs) {
  exact_tolerance();
  const double t = ltol();
  // Unit circles about (0, 0) and (1, 0) cross at (0.5, +-sqrt(3)/2).
  const double h = std::sqrt(3.0) / 2, up = std::atan2(h, 0.5), down = -up;
  struct Case {
    const char* name;
    double a1, a2;  // arc 1's range; arc 2 is the whole circle
    int32_t status;
  } cases[] = {
      {"both", 0, 2 * kPi, 0},
      {"only the lower", down - 0.1, down + 0.1, -2},
      {"only the upper", up - 0.1, up + 0.1, -1},
      {"neither", 3, 4, 2},
      {"lower just beyond the end", down - 0.3, down - 9 * t, -2},  // 10 tol along still counts
      {"lower too far beyond", down - 0.3, down - 11 * t, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double c1[5] = {0, 0, 1, c.a1, c.a2}, c2[5] = {1, 0, 1, 0, 2 * kPi};
    double p1[2] = {9, 9}, p2[2] = {9, 9};
    int32_t st = 9;
    C_bnd_crxcr2(c1, c2, p1, p2, &st);
    EXPECT_EQ(st, c.status);
    if (st == -2) {
      EXPECT_NEAR(p2[1], -h, 1e-12);
      EXPECT_EQ(p1[0], 9);  // point 1 untouched
    }
  }
  // Touching circles: status 1.
  const double a[5] = {0, 0, 1, 0, 2 * kPi}, b[5] = {2, 0, 1, 0, 2 * kPi};
  double p1[2], p2[2];
  int32_t st = 9;
  C_bnd_crxcr2(a, b, p1, p2, &st);
  EXPECT_EQ(st, 1);
  EXPECT_NEAR(p1[0], 1, 1e-9);
}

}  // namespace
