// The curve library against closed forms: ellipse crossings with their bay positions,
// lengths of circular and elliptic curves, moves along a curve, offset curves, the
// data layout the rest of the system reads by index, and bad input.
#include <gtest/gtest.h>

#include <array>

#include "tests/platform_curves/curve_fixture.h"

using namespace kqtest;

namespace {

class Curves : public ModelTest {};

// Crossings of the line with the ellipse (centre, half axes, axis angle) in closed form.
std::vector<std::array<double, 3>> ellipse_line(double cx, double cy, double a, double b,
                                                double ang, const std::vector<double>& l) {
  // Line through two points P + s D; into the ellipse's own frame.
  double px = l[2] * l[0] + l[3] * l[1], py = l[2] * l[1] - l[3] * l[0];
  double dx = l[1], dy = -l[0];
  double ca = std::cos(ang), sa = std::sin(ang);
  double ux = (px - cx) * ca + (py - cy) * sa, uy = -(px - cx) * sa + (py - cy) * ca;
  double vx = dx * ca + dy * sa, vy = -dx * sa + dy * ca;
  double A = vx * vx / (a * a) + vy * vy / (b * b), B = 2 * (ux * vx / (a * a) + uy * vy / (b * b));
  double C = ux * ux / (a * a) + uy * uy / (b * b) - 1, D = B * B - 4 * A * C;
  std::vector<std::array<double, 3>> out;
  if (D <= 0) return out;
  for (double s : {(-B - std::sqrt(D)) / (2 * A), (-B + std::sqrt(D)) / (2 * A)}) {
    double lx = ux + s * vx, ly = uy + s * vy;
    double theta = std::atan2(ly / b, lx / a);
    if (theta < 0) theta += 2 * kPi;
    out.push_back({px + s * dx, py + s * dy, theta});
  }
  return out;
}

TEST_F(Curves, LineThroughAFullEllipseGivesBothCrossingsWithTheirBays) {
  open_model();
  struct Case {
    double cx, cy, a, b, ang, x1, y1, x2, y2;
  };
  const Case cases[] = {
      {0, 0, 5, 3, 0, -10, 1, 10, 1},          // horizontal, quarters 2 and 1
      {1, 2, 5, 3, 0.3, 1, -10, 1.5, 10},      // rotated, steep
      {-4, 7, 2, 8, 1.2, -20, 0, 20, 12},      // long thin ellipse
      {0, 0, 5, 3, 0, -10, -1.5, 10, -1.5},    // quarters 3 and 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy << " line " << c.x1 << "," << c.y1);
    El e = make_ellipse(c.cx, c.cy, c.a, c.b, c.ang);
    auto l = line_form(c.x1, c.y1, c.x2, c.y2);
    auto want = ellipse_line(c.cx, c.cy, c.a, c.b, c.ang, l);
    ASSERT_EQ(want.size(), 2u);
    double pts[8] = {8.0}, pos[8];
    int32_t n = C_intsc_spxln2(e.ep(), nullptr, l.data(), pts, pos);
    ASSERT_EQ(n, 2);
    for (const auto& w : want) {
      int found = -1;
      for (int i = 0; i < n; ++i)
        if (std::hypot(pts[2 * i] - w[0], pts[2 * i + 1] - w[1]) < 1e-8) found = i;
      ASSERT_GE(found, 0) << "missing " << w[0] << "," << w[1];
      // The bay is the quarter of the ellipse's own angle; the position gives the point.
      EXPECT_EQ(static_cast<int>(pos[2 * found]), static_cast<int>(w[2] / (kPi / 2)) + 1);
      auto p = point_at(e, static_cast<int32_t>(pos[2 * found]), pos[2 * found + 1]);
      EXPECT_NEAR(p[0], w[0], 1e-9);
      EXPECT_NEAR(p[1], w[1], 1e-9);
    }
  }
}

TEST_F(Curves, SegmentAndStoredRangeBoundTheCrossings) {
  open_model();
  El e = make_ellipse(0, 0, 5, 3, 0);
  double pts[8] = {8.0}, pos[8];
  auto half = line_form(0, 1, 10, 1);  // reaches only the right-hand crossing
  EXPECT_EQ(C_intsc_spxln2(e.ep(), nullptr, half.data(), pts, pos), 1);
  EXPECT_GT(pts[0], 0);
  auto full = line_form(-10, 1, 10, 1);
  const double upper_right[4] = {1, 0, 1, 1};  // first quarter only
  pts[0] = 8.0;
  EXPECT_EQ(C_intsc_spxln2(e.ep(), upper_right, full.data(), pts, pos), 1);
  // A wrapped range from the third quarter round to the first holds both lower
  // crossings and the first-quarter one.
  auto low = line_form(-10, -1, 10, -1);
  const double wrapped[4] = {3, 0.5, 1, 0.5};
  pts[0] = 8.0;
  int32_t n = C_intsc_spxln2(e.ep(), wrapped, low.data(), pts, pos);
  ASSERT_EQ(n, 1);  // the third-quarter crossing lies before 3.5
  EXPECT_EQ(pos[0], 4.0);
  // Room for one point only: the list holds the first and the call says too many.
  pts[0] = 2.0;
  EXPECT_EQ(C_intsc_spxln2(e.ep(), nullptr, full.data(), pts, pos), -3);
}

TEST_F(Curves, LengthsOfCircularAndEllipticCurves) {
  open_model();
  const double r = 2.5;
  El circle = make_ellipse(3, -1, r, r, 0.7);
  EXPECT_NEAR(C_splin_sparcl(circle.ep(), 1, 0.0, 4, 1.0), 2 * kPi * r, 1e-11);
  // By symmetry t = 0.5 is the middle of a quarter: 1.5 quarters = 3/4 pi r.
  EXPECT_NEAR(C_splin_sparcl(circle.ep(), 1, 0.0, 2, 0.5), 0.75 * kPi * r, 1e-11);
  EXPECT_NEAR(C_splin_sparcl(circle.ep(), 2, 0.5, 1, 0.0), 0.75 * kPi * r, 1e-11);  // either order
  // An ellipse quarter against Simpson's rule on the ellipse's angle form.
  const double a = 6, b = 1.5;
  El ell = make_ellipse(0, 0, a, b, 0);
  const int steps = 200000;
  double s = 0, h = (kPi / 2) / steps;
  for (int i = 0; i <= steps; ++i) {
    double th = i * h, f = std::hypot(a * std::sin(th), b * std::cos(th));
    s += f * (i == 0 || i == steps ? 1 : (i % 2 ? 4 : 2));
  }
  s *= h / 3;
  EXPECT_NEAR(C_splin_sparcl(ell.ep(), 2, 0.0, 2, 1.0), s, 1e-10);
}

TEST_F(Curves, MovesAlongACurve) {
  open_model();
  El e = make_spline({0, 0, 3, 4, 7, 2, 10, 6, 12, 0});
  int32_t bay = 0, st = -1;
  double t = 0;
  struct Case {
    int32_t bay_a;
    double t_a;
    int32_t bay_b;
    double t_b;
  };
  for (const Case& c : {Case{1, 0.2, 3, 0.7}, Case{2, 0.5, 2, 0.9}, Case{1, 0.0, 4, 1.0}}) {
    double len = C_splin_sparcl(e.ep(), c.bay_a, c.t_a, c.bay_b, c.t_b);
    C_splin_spalng(1, e.ep(), len, c.bay_a, c.t_a, 0, &bay, &t, &st);
    ASSERT_EQ(st, 0);
    auto got = point_at(e, bay, t), want = point_at(e, c.bay_b, c.t_b);
    EXPECT_NEAR(got[0], want[0], 1e-8);
    EXPECT_NEAR(got[1], want[1], 1e-8);
    C_splin_spalng(-1, e.ep(), len, c.bay_b, c.t_b, 0, &bay, &t, &st);
    ASSERT_EQ(st, 0);
    got = point_at(e, bay, t);
    want = point_at(e, c.bay_a, c.t_a);
    EXPECT_NEAR(got[0], want[0], 1e-8);
    EXPECT_NEAR(got[1], want[1], 1e-8);
  }
  bay = 77;
  C_splin_spalng(1, e.ep(), C_splin_sparcl(e.ep(), 3, 0.0, 4, 1.0) + 1e-3, 3, 0.0, 0, &bay, &t, &st);
  EXPECT_NE(st, 0);  // past the end
  EXPECT_EQ(bay, 77);
  C_splin_spalng(-1, e.ep(), 1e-6, 1, 0.0, 0, &bay, &t, &st);
  EXPECT_NE(st, 0);  // before the start
}

TEST_F(Curves, SplineRunsThroughItsPointsWhichSitAtTheDefinitionPlaces) {
  open_model();
  const std::vector<double> xy = {0, 0, 3, 4, 7, 2, 10, 6};
  El e = make_spline(xy);
  int32_t len = C_mgqry_getdleng(e.ep());
  ASSERT_EQ(len, 20 * 3 + 16);
  EXPECT_EQ(kq_curve_spans(0, len), 3);
  for (int32_t k = 0; k <= 3; ++k) {
    double d[2];
    ASSERT_EQ(C_mgqry_retrve(e.ep(), 2, 4 + 10 * k, d), 0);  // definition point k
    EXPECT_EQ(d[0], xy[2 * k]);
    EXPECT_EQ(d[1], xy[2 * k + 1]);
    if (k >= 1) {
      double ends[4];
      ASSERT_EQ(C_mgqry_retrve(e.ep(), 4, 10 * k - 6, ends), 0);  // bay ends of span k
      EXPECT_EQ(ends[0], xy[2 * k - 2]);
      EXPECT_EQ(ends[3], xy[2 * k + 1]);
      auto p = point_at(e, k, 1.0);
      EXPECT_NEAR(p[0], xy[2 * k], 1e-12);
      EXPECT_NEAR(p[1], xy[2 * k + 1], 1e-12);
    }
  }
  // The last two data words (member count and list) and the offset count start at 0.
  std::vector<int32_t> w(static_cast<size_t>(len));
  C_mgqry_retrve_l(e.ep(), len, 0, w.data());
  EXPECT_EQ(w[len - 1], 0);
  EXPECT_EQ(w[len - 2], 0);
  EXPECT_EQ(w[len - 4], 0);
}

TEST_F(Curves, OffsetCurveFollowsItsBaseAtTheFormValue) {
  open_model();
  const double r = 4, o = 1.5;
  El base = make_ellipse(1, 1, r, r, 0);
  std::vector<int32_t> w(12);
  ASSERT_EQ(kq_curve_offset_data(base.p, 4, o, w.data(), 12), 12);
  El off = make_words(15, 2, w);
  int32_t n = 0, sb = 0, eb = 0;
  double st = 0, et = 0, form = 0;
  ASSERT_EQ(C_splin_spinfo(off.ep(), &n, &sb, &st, &eb, &et, &form), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(form, o);
  int32_t word10 = 0;
  C_mgqry_retrve_l(off.ep(), 1, 10, &word10);
  EXPECT_EQ(word10, base.p);
  // Offset to the left of a counter-clockwise circle: the circle of radius r - o.
  EXPECT_NEAR(C_splin_sparcl(off.ep(), 1, 0, 4, 1), 2 * kPi * (r - o), 1e-9);
  for (double t : {0.0, 0.3, 0.8}) {
    auto p = point_at(off, 2, t);
    EXPECT_NEAR(std::hypot(p[0] - 1, p[1] - 1), r - o, 1e-12);
  }
}

TEST_F(Curves, CurveCrossingsHaveBaysCountedFromTheRunStart) {
  open_model();
  // Two circles of radius 5, centres 6 apart: crossings at (3, +-4) from the first centre.
  El c1 = make_ellipse(0, 0, 5, 5, 0), c2 = make_ellipse(6, 0, 5, 5, 0);
  kq_curve_hit hits[10];
  int32_t count = 0, st = -1;
  C_splin_intrp(c1.ep(), 1, 4, 0, 1, 0, c2.ep(), 1, 4, 0, 1, 0, 10, &count, hits, &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(hits[0].x, 3, 1e-9);
  EXPECT_NEAR(hits[0].y, 4, 1e-9);
  EXPECT_EQ(hits[0].bay1, 1);  // first quarter of circle 1
  EXPECT_EQ(hits[0].bay2, 2);  // second quarter of circle 2
  EXPECT_NEAR(hits[1].y, -4, 1e-9);
  EXPECT_EQ(hits[1].bay1, 4);
  // A run over bays 4 only of circle 1: its bay 4 is bay 1 of the run.
  C_splin_intrp(c1.ep(), 4, 1, 0, 1, 0, c2.ep(), 1, 4, 0, 1, 0, 10, &count, hits, &st);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(hits[0].bay1, 1);
  EXPECT_NEAR(hits[0].y, -4, 1e-9);
  auto p = point_at(c1, 4, hits[0].t1);
  EXPECT_NEAR(p[1], -4, 1e-9);
  // Room for one hit: the first, and status "too many".
  C_splin_intrp(c1.ep(), 1, 4, 0, 1, 0, c2.ep(), 1, 4, 0, 1, 0, 1, &count, hits, &st);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(st, 3);
}

TEST_F(Curves, CircleCrossingsHonourTheArc) {
  open_model();
  El e = make_ellipse(0, 0, 5, 5, 0);
  double pts[8] = {8.0}, pos[8];
  const double whole[5] = {6, 0, 5, 0, 2 * kPi};
  EXPECT_EQ(C_intsc_spxcr2(e.ep(), nullptr, whole, pts, pos), 2);
  const double right_half[5] = {6, 0, 5, kPi / 2 + 0.1, 3 * kPi / 2 - 0.1};  // faces the curve
  pts[0] = 8.0;
  EXPECT_EQ(C_intsc_spxcr2(e.ep(), nullptr, right_half, pts, pos), 2);
  const double upper[5] = {6, 0, 5, 0, kPi};
  pts[0] = 8.0;
  ASSERT_EQ(C_intsc_spxcr2(e.ep(), nullptr, upper, pts, pos), 1);
  EXPECT_NEAR(pts[1], 4, 1e-9);
  const double away[5] = {6, 0, 5, -0.5, 0.5};
  pts[0] = 8.0;
  EXPECT_EQ(C_intsc_spxcr2(e.ep(), nullptr, away, pts, pos), 0);
}

TEST_F(Curves, FootPointsOfAPointOnAndBesideACurve) {
  open_model();
  El e = make_ellipse(0, 0, 4, 4, 0);
  const double p[2] = {10, 0};
  kq_foot_record feet[50];
  int32_t count = 0, st = -1;
  C_splin_prjrp(p, e.ep(), 1, 4, 0, 1, 0, 50, &count, feet, &st);
  ASSERT_EQ(st, 0);
  // Nearest point (4, 0), at the seam (start of bay 1 and end of bay 4).
  ASSERT_GE(count, 1);
  EXPECT_NEAR(feet[0].x, 4, 1e-9);
  EXPECT_NEAR(feet[0].y, 0, 1e-9);
  double foot[2], d = 0, t = 0;
  int32_t bay = 0;
  const double q[2] = {3, 3};
  C_splin_ptxrp(e.ep(), q, foot, &bay, &t, &d, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(bay, 1);
  EXPECT_NEAR(t, 0.5, 1e-9);
  EXPECT_NEAR(d, 3 * std::sqrt(2.0) - 4, 1e-9);
}

TEST_F(Curves, BadInputGetsTheFailureAndReadsNothingBeyondTheData) {
  int32_t m = open_model();
  El good = make_spline({0, 0, 1, 1, 2, 0});
  El line = make_line(0, 0, 1, 1);
  std::vector<int32_t> w(20 * 2 + 16);
  kq_curve_spline_data(std::vector<double>{0, 0, 1, 1, 2, 0}.data(), 3, w.data(), 56);
  auto short_w = w;
  short_w.resize(w.size() - 2);  // one span's worth less than the spans need
  El short_curve = make_words(15, 0, short_w);
  auto nan_w = w;
  double nan = std::nan("");
  std::memcpy(&nan_w[2 * 16], &nan, 8);  // inside span 2
  El nan_curve = make_words(15, 0, nan_w);
  auto weight_w = w;
  double zero = 0.0;
  std::memcpy(&weight_w[2 * 12], &zero, 8);  // span 1's inner weight
  El weight_curve = make_words(15, 0, weight_w);
  std::vector<int32_t> offw(12);
  kq_curve_offset_data(line.p, 1, 1.0, offw.data(), 12);
  El offset_of_line = make_words(15, 2, offw);
  const int32_t erased[2] = {m, good.p + 12 * 100};
  const int32_t other_model[2] = {m + 5, good.p};
  struct Case {
    const char* name;
    const int32_t* e;
    int32_t info;
  } cases[] = {
      {"line", line.ep(), 1},           {"no element", erased, 1},
      {"no model", other_model, 1},     {"short data", short_curve.ep(), 2},
      {"NaN", nan_curve.ep(), 2},       {"weight 0", weight_curve.ep(), 2},
      {"offset of a line", offset_of_line.ep(), 2}, {"null", nullptr, 1},
  };
  auto l = line_form(-5, 0.5, 5, 0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t n = 9;
    EXPECT_EQ(C_splin_spinfo(c.e, &n, nullptr, nullptr, nullptr, nullptr, nullptr), c.info);
    EXPECT_EQ(n, 0);
    double rec[10];
    EXPECT_NE(C_splin_getbay(c.e, 1, rec), 0);
    EXPECT_EQ(C_splin_sparcl(c.e, 1, 0, 2, 1), -1.0);
    double pts[4] = {4.0}, pos[4];
    EXPECT_EQ(C_intsc_spxln2(c.e, nullptr, l.data(), pts, pos), -1);
    int32_t st = 0, bay = 0, count = 5;
    double t = 0;
    C_splin_spalng(1, c.e, 0.1, 1, 0, 0, &bay, &t, &st);
    EXPECT_NE(st, 0);
    kq_foot_record feet[2];
    const double p[2] = {0, 0};
    C_splin_prjrp(p, c.e, 1, 2, 0, 1, 0, 2, &count, feet, &st);
    EXPECT_NE(st, 0);
    EXPECT_EQ(count, 0);
  }
  double rec[10];
  EXPECT_EQ(C_splin_getbay(good.ep(), 0, rec), 3);
  EXPECT_EQ(C_splin_getbay(good.ep(), 3, rec), 3);
  double pts[4] = {std::nan("")}, pos[4];
  EXPECT_EQ(C_intsc_spxln2(good.ep(), nullptr, l.data(), pts, pos), -2);  // no capacity
  const double nan_line[5] = {0, 1, nan, 0, 1};
  pts[0] = 4.0;
  EXPECT_EQ(C_intsc_spxln2(good.ep(), nullptr, nan_line, pts, pos), -1);
}

TEST_F(Curves, PolylineRangeWithThePointCountAsEndBayIsTheWholePolyline) {
  open_model();
  // A fence writes its point count N as the third double and 0 as the fourth: the
  // position (N, 0.0) is the end of the last segment, (N - 1, 1.0).
  El e = make_polyline({0, 0, 4, 0, 4, 4, 0, 4});
  set_range(e, 0, 0, 4, 0);
  int32_t n = 0, sb = 0, eb = 0;
  double st = 0, et = 0, form = 0;
  ASSERT_EQ(C_splin_spinfo(e.ep(), &n, &sb, &st, &eb, &et, &form), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(sb, 1);
  EXPECT_EQ(st, 0.0);
  EXPECT_EQ(eb, 3);
  EXPECT_EQ(et, 1.0);
  auto l = line_form(2, -1, 2, 5);
  double pts[8] = {8.0}, pos[8];
  EXPECT_EQ(C_intsc_spxln2(e.ep(), nullptr, l.data(), pts, pos), 2);
  EXPECT_NEAR(C_splin_sparcl(e.ep(), 1, 0, 3, 1), 12, 1e-12);
}

}  // namespace

TEST_F(Curves, CurvesRunningAlongOneAnotherGiveUpAndTrueCrossingsStay) {
  open_model();
  struct Case {
    const char* what;
    std::vector<double> a, b;  // b empty: a against itself
    int32_t status, count;
  };
  const Case cases[] = {
      {"out and back", {0, 0, 10, 10, 0, 0}, {}, 4, -1},
      {"out and back, a short step first", {0, -1e-6, 0, 0, 10, 10, 0, 0, 0, 5}, {}, 4, -1},
      {"a segment on another", {0, 0, 10, 0}, {2, 0, 8, 0}, 4, -1},
      {"a true self-crossing", {0, 0, 10, 10, 10, 0, 0, 10}, {}, 0, 1},
      {"two true crossings", {0, 0, 10, 10, 20, 0}, {0, 5, 20, 5}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    El a = make_polyline(c.a), b = c.b.empty() ? a : make_polyline(c.b);
    const int32_t na = static_cast<int32_t>(c.a.size() / 2 - 1);
    const int32_t nb = c.b.empty() ? na : static_cast<int32_t>(c.b.size() / 2 - 1);
    kq_curve_hit hits[200];
    int32_t count = -1, st = -1;
    C_splin_intrp(a.ep(), 1, na, 0, 1, 0, b.ep(), 1, nb, 0, 1, 0, 200, &count, hits, &st);
    EXPECT_EQ(st, c.status);
    if (c.count >= 0) {
      EXPECT_EQ(count, c.count);
    }
  }
}
