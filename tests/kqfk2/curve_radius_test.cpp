// Radius of curvature of curve spans against closed forms, the test's own rational
// Bezier derivatives, the circumradius of nearby points and numpy; the point data rows.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "tests/kqfk2/curve_analysis_fixture.h"
#include "tests/support/run_command.h"

using namespace kqtest;

namespace {

// x = t, y = t^2 as a cubic span.
const Span kParabola{{0, 0}, {1.0 / 3, 0}, {2.0 / 3, 1.0 / 3}, {1, 1}, 1.0};

double radius(const El& e, int32_t span, double t, int32_t* status_out = nullptr) {
  double r = -1.0;
  int32_t status = -1;
  C_fkan1_anspcv(e.ep(), span, t, &r, &status);
  if (status_out) *status_out = status;
  return status == 0 ? r : NAN;
}

double circumradius(const double* a, const double* b, const double* c) {
  const double ab = std::hypot(b[0] - a[0], b[1] - a[1]), bc = std::hypot(c[0] - b[0], c[1] - b[1]);
  const double ca = std::hypot(a[0] - c[0], a[1] - c[1]);
  const double cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  return ab * bc * ca / (2 * std::fabs(cross));
}

using CurveRadius = CurveAnalysisTest;

TEST_F(CurveRadius, ClosedForms) {
  El parabola = make_spans({kParabola});
  EXPECT_DOUBLE_EQ(radius(parabola, 1, 0.0), 0.5);
  EXPECT_NEAR(radius(parabola, 1, 1.0), std::pow(5.0, 1.5) / 2, 1e-12);
  // a circle of radius 5 in exact rational quarters, turned and moved
  El circle = make_ellipse(3, -2, 5, 5, 0.3);
  for (int32_t span = 1; span <= 4; ++span)
    for (double t : {0.0, 0.1, 0.5, 0.77, 0.9995, 1.0}) EXPECT_NEAR(radius(circle, span, t), 5.0, 1e-12) << span << " " << t;
  // the same quarters stored as a spline (sub type 0 with inner weights not 1) are read
  // as the rational spans they are
  std::vector<int32_t> w(200);
  w.resize(static_cast<size_t>(kq_curve_ellipse_data(3, -2, 5, 5, 0.3, w.data(), 200)));
  El as_spline = make_words(15, 0, w);
  for (double t : {0.0, 0.3, 0.5}) EXPECT_NEAR(radius(as_spline, 3, t), 5.0, 1e-12) << t;
  // offsets 1 outside and inside (the quarters run counter-clockwise: the left is inside);
  // t = 0.9995 takes the backward step
  El outside = make_offset(circle, -1.0), inside = make_offset(circle, 1.0);
  for (double t : {0.0, 0.5, 0.9995}) {
    EXPECT_NEAR(radius(outside, 2, t), 6.0, 1e-12) << t;
    EXPECT_NEAR(radius(inside, 2, t), 4.0, 1e-12) << t;
  }
}

TEST_F(CurveRadius, NoRadiusWhereTheCurveIsStraightOrTheInputIsBad) {
  int32_t status = 0;
  const Span straight{{0, 0}, {1, 1}, {2, 2}, {3, 3}, 1.0};
  El line = make_spans({kParabola, straight});
  radius(line, 2, 0.5, &status);
  EXPECT_EQ(status, 1) << "a straight span";
  for (int32_t span : {0, 3, -1}) {
    radius(line, span, 0.5, &status);
    EXPECT_EQ(status, 1) << "span " << span;
  }
  radius(line, 1, NAN, &status);
  EXPECT_EQ(status, 1);
  // a zero tangent: the first inner point on the start
  El cusp = make_spans({{{0, 0}, {0, 0}, {1, 2}, {3, 1}, 1.0}});
  radius(cusp, 1, 0.0, &status);
  EXPECT_EQ(status, 1);
  // a coefficient that is not a number; a span count the length belies
  El bad = make_spans({{{0, 0}, {NAN, 0}, {1, 2}, {3, 1}, 1.0}});
  radius(bad, 1, 0.5, &status);
  EXPECT_EQ(status, 1);
  std::vector<double> d = {1, 0, 1, 1, 0, 0, 3, 1, 1, 0, 1, 2, 1, 0, 3, 1, 0};  // 17 doubles
  El short_data = make_doubles(15, d, 0);
  radius(short_data, 1, 0.5, &status);
  EXPECT_EQ(status, 1);
  // an offset curve whose base is a line, or no element at all
  El base_line = make_line(0, 0, 5, 0);
  El on_line = make_offset(base_line, 1.0);
  std::vector<int32_t> w(12);
  kq_curve_offset_data(999999, 1, 1.0, w.data(), 12);
  El on_nothing = make_words(15, 2, w);
  for (const El& e : {on_line, on_nothing}) {
    radius(e, 1, 0.5, &status);
    EXPECT_EQ(status, 1);
  }
}

// Random cubic and rational spans: the radius against the test's own derivatives, the
// circumradius of points at t and t +- 1e-4, and numpy differentiating the same forms.
TEST_F(CurveRadius, RandomSpansAgainstTheirOwnDerivativesAndNumpy) {
  std::mt19937 rng(65);
  std::uniform_real_distribution<double> u(-50, 50), wd(0.3, 3.0), td(0.0, 1.0);
  struct Case {
    Span s;
    double t, r;
  };
  std::vector<Case> cases;
  int circles = 0;
  for (int i = 0; i < 300; ++i) {
    Span s{{u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)}, i % 2 ? wd(rng) : 1.0};
    El e = make_spans({s});
    const double t = 0.0005 + 0.999 * td(rng);
    double d1[2], d2[2];
    bezier(s, t, nullptr, d1, d2);
    // leave out near-inflections, where the radius has no accuracy to speak of
    if (std::fabs(d1[0] * d2[1] - d1[1] * d2[0]) < 1e-3 * std::hypot(d1[0], d1[1]) * std::hypot(d2[0], d2[1])) continue;
    const double r = radius(e, 1, t);
    const double want = radius_of(s, t);
    EXPECT_NEAR(r, want, 1e-10 * want) << i;
    // three points close enough for their circle to stand for the osculating one (the
    // arc between them short against the radius), and bent enough for their circle to
    // stand out of the rounding of their coordinates
    if (std::hypot(d1[0], d1[1]) * 1e-4 <= 1e-3 * r && r < 500) {
      double a[2], b[2], c[2];
      bezier(s, t - 1e-4, a, nullptr, nullptr);
      bezier(s, t, b, nullptr, nullptr);
      bezier(s, t + 1e-4, c, nullptr, nullptr);
      EXPECT_NEAR(r, circumradius(a, b, c), 1e-6 * r) << i;
      ++circles;
    }
    cases.push_back({s, t, r});
  }
  ASSERT_GT(cases.size(), 200u);
  ASSERT_GT(circles, 100);

  int status = 0;
  run_command("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
  char tmpl[] = "/tmp/kq_radius_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream spans(dir + "/spans.txt");
  spans.precision(17);
  for (const Case& c : cases)
    spans << c.s.p0[0] << " " << c.s.p0[1] << " " << c.s.p1[0] << " " << c.s.p1[1] << " " << c.s.p2[0] << " "
          << c.s.p2[1] << " " << c.s.p3[0] << " " << c.s.p3[1] << " " << c.s.w << " " << c.t << "\n";
  spans.close();
  // numpy builds each span's numerator and weight as polynomials in t from the Bernstein
  // basis and differentiates them.
  std::ofstream(dir + "/radius.py") << "import sys\n"
                                       "import numpy as np\n"
                                       "from numpy.polynomial import Polynomial as P\n"
                                       "t_ = P([0, 1]); u_ = 1 - t_\n"
                                       "B = [u_**3, 3*u_**2*t_, 3*u_*t_**2, t_**3]\n"
                                       "for line in open(sys.argv[1]):\n"
                                       "    v = [float(x) for x in line.split()]\n"
                                       "    pts = np.array(v[0:8]).reshape(4, 2); w = [1, v[8], v[8], 1]; t = v[9]\n"
                                       "    W = sum(B[i] * w[i] for i in range(4))\n"
                                       "    X = sum(B[i] * w[i] * pts[i][0] for i in range(4))\n"
                                       "    Y = sum(B[i] * w[i] * pts[i][1] for i in range(4))\n"
                                       "    def d(N, k):\n"
                                       "        n = [N(t), N.deriv(1)(t), N.deriv(2)(t)]; w0 = [W(t), W.deriv(1)(t), W.deriv(2)(t)]\n"
                                       "        p = n[0] / w0[0]; p1 = (n[1] - p * w0[1]) / w0[0]\n"
                                       "        return p1 if k == 1 else (n[2] - 2 * w0[1] * p1 - w0[2] * p) / w0[0]\n"
                                       "    x1, y1, x2, y2 = d(X, 1), d(Y, 1), d(X, 2), d(Y, 2)\n"
                                       "    print(repr((x1 * x1 + y1 * y1) ** 1.5 / abs(x1 * y2 - y1 * x2)))\n";
  const std::string out = run_command("/usr/bin/python3 " + dir + "/radius.py " + dir + "/spans.txt", &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream lines(out);
  for (const Case& c : cases) {
    double want = 0;
    ASSERT_TRUE(static_cast<bool>(lines >> want));
    EXPECT_NEAR(c.r, want, 1e-9 * want);
  }
  std::system(("rm -rf " + dir).c_str());
}

// The rows of a point of a circle of radius 4 in a view of scale 2: radius 2, curvature
// 0.5; an offset curve whose radius comes out 0 shows no curvature value.
TEST_F(CurveRadius, PointDataRows) {
  El circle = make_ellipse(0, 0, 4, 4, 0.0);
  SplineRecord r;
  r.axis[4] = 2.0;
  r.length = 8 * kPi / 2;  // in axis units
  r.point[0] = 0, r.point[1] = 4;
  r.tangent[0] = -1, r.tangent[1] = 0;
  r.span = 2, r.parameter = 0.0;
  int32_t marker[2] = {0, 0};
  ASSERT_EQ(dsp_data(circle.ep(), r, marker), 0);
  EXPECT_EQ(row("Radius of curvature"), "2.00000");
  EXPECT_EQ(row("Curvature"), "0.50000");
  EXPECT_EQ(row("Length"), "12.56637");
  EXPECT_EQ(row("X"), "0.00000");
  EXPECT_EQ(row("Y"), "2.00000");
  EXPECT_EQ(values().at(3), "180.00000") << "the tangent angle";
  EXPECT_EQ(values().at(4), "180d 0m 0s");
  EXPECT_EQ(row("Tangent X"), "-1.00000");
  EXPECT_EQ(row("Offset"), "") << "no offset row for a plain curve";
  // the marker: a line of 3 mm from the point along the tangent, at the window scale
  double line[5];
  ASSERT_EQ(C_mgqry_retrve(marker, 5, 0, line), 0);
  EXPECT_NEAR(std::fabs(line[4] - line[3]), 3.0, 1e-12);
  EXPECT_EQ(C_mgqry_getwrkb(marker), 1);
  drop_temporary(marker);
  EXPECT_EQ(temporaries(), 0);

  // the base's radius 0.5 at t = 0 with the offset 0.5 on its inner side
  El parabola = make_spans({kParabola});
  El offset = make_offset(parabola, 0.5);
  int32_t status = 1;
  EXPECT_EQ(radius(offset, 1, 0.0, &status), 0.0);
  C_fkan1_elmpop_clear(1);
  SplineRecord o;
  o.offset = 0.5;
  o.tangent[0] = 1;
  o.span = 1, o.parameter = 0.0;
  o.point[1] = 0.5;
  ASSERT_EQ(dsp_data(offset.ep(), o, marker), 0);
  EXPECT_EQ(row("Radius of curvature"), "0.00000");
  EXPECT_EQ(row("Curvature"), " ") << "no value, not a division by zero";
  EXPECT_EQ(row("Offset"), "0.50000");
  for (const std::string& v : values()) {
    EXPECT_EQ(v.find("inf"), std::string::npos) << v;
    EXPECT_EQ(v.find("nan"), std::string::npos) << v;
  }
  drop_temporary(marker);
}

}  // namespace
