// Ellipse analysis against the test's own ellipse geometry: axes, centre, end points,
// angles from the first semi-axis and the rotation, at scales 1 and 2, with CRCOM; an
// outer offset of a full ellipse against the curvature at the axis ends and the
// perimeter series.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "tests/kqfk2/curve_analysis_fixture.h"

using namespace kqtest;

namespace {

// The point of an ellipse quarter (quadratic rational, weight cos 45 degrees) at t, in
// the ellipse's own axes: from the end of semi-axis q to the end of q + 1.
void quarter_point(double a, double b, int32_t quarter, double t, double* out) {
  const double ends[5][2] = {{a, 0}, {0, b}, {-a, 0}, {0, -b}, {a, 0}};
  const double* s0 = ends[quarter - 1];
  const double* s2 = ends[quarter];
  const double s1[2] = {s0[0] + s2[0], s0[1] + s2[1]}, w = std::sqrt(0.5);
  const double u = 1 - t, den = u * u + 2 * t * u * w + t * t;
  for (int k = 0; k < 2; ++k) out[k] = (u * u * s0[k] + 2 * t * u * w * s1[k] + t * t * s2[k]) / den;
}

// dms text "Dd Mm Ss" as seconds.
double seconds_of(const std::string& s) {
  int d = 0, m = 0, sec = 0;
  if (std::sscanf(s.c_str(), "%dd %dm %ds", &d, &m, &sec) != 3) return NAN;
  const int sign = d < 0 || m < 0 || sec < 0 ? -1 : 1;
  return sign * (std::abs(d) * 3600.0 + std::abs(m) * 60.0 + std::abs(sec));
}

double turn_difference(double seconds_a, double seconds_b) {
  const double full = 360 * 3600.0;
  double d = std::fmod(seconds_a - seconds_b, full);
  if (d < 0) d += full;
  return std::min(d, full - d);
}

using EllipseAnalysis = CurveAnalysisTest;

TEST_F(EllipseAnalysis, TheShorterFirstAxisAtScaleTwo) {
  // first semi-axis (0, 1), second (-3, 0)
  El e = make_ellipse(4, 6, 1, 3, kPi / 2);
  const double axis[5] = {0, 0, 1, 0, 2};
  EXPECT_EQ(C_fkan1_anelip(e.ep(), axis, kPax, kPvu), 0);
  EXPECT_EQ(labels(), (std::vector<std::string>{"X", "Y", "Major axis", "Minor axis", "X1", "Y1", "X2", "Y2",
                                                "Start angle", "End angle", "Rotation"}));
  EXPECT_EQ(values()[0], "2.00000");
  EXPECT_EQ(values()[1], "3.00000");
  EXPECT_EQ(values()[2], "3.00000");
  EXPECT_EQ(values()[3], "1.00000");
  EXPECT_EQ(values()[4], "2.00000") << "start at the end of the first axis: (4, 7) / 2";
  EXPECT_EQ(values()[5], "3.50000");
  EXPECT_EQ(values()[8], "0d 0m 0s");
  EXPECT_EQ(values()[9], "0d 0m 0s");
  EXPECT_EQ(values()[10], "90d 0m 0s") << "measured from the shorter first axis";
  EXPECT_DOUBLE_EQ(CRCOM.major, 3.0);
  EXPECT_DOUBLE_EQ(CRCOM.minor, 1.0);
  EXPECT_NEAR(CRCOM.rotation, 90.0, 1e-12);
}

TEST_F(EllipseAnalysis, RandomEllipsesAndArcs) {
  std::mt19937 rng(124);
  std::uniform_real_distribution<double> pos(-100, 100), len(0.5, 40), ang(-kPi, kPi), par(0.0, 1.0);
  std::uniform_int_distribution<int32_t> quarter(1, 4);
  for (int i = 0; i < 120; ++i) {
    C_fkan1_elmpop_clear(0);
    const double cx = pos(rng), cy = pos(rng), a = len(rng), b = len(rng), turn = ang(rng);
    El e = make_ellipse(cx, cy, a, b, turn);
    const int32_t sb = quarter(rng), eb = quarter(rng);
    const double st = par(rng), et = par(rng);
    if (i % 3 != 0) set_range(e, sb, st, eb, et);  // every third a full ellipse
    const double scale = i % 2 ? 2.0 : 1.0, axis_turn = ang(rng);
    const std::vector<double> axis = {pos(rng), pos(rng), std::cos(axis_turn), std::sin(axis_turn), scale};
    ASSERT_EQ(C_fkan1_anelip(e.ep(), axis.data(), kPax, kPvu), 0);
    ASSERT_EQ(values().size(), 11u) << i;
    auto model_point = [&](int32_t q, double t, double* out) {
      double local[2];
      quarter_point(a, b, q, t, local);
      out[0] = cx + local[0] * std::cos(turn) - local[1] * std::sin(turn);
      out[1] = cy + local[0] * std::sin(turn) + local[1] * std::cos(turn);
    };
    auto frame = [&](const double* p, double* out) {
      const double dx = p[0] - axis[0], dy = p[1] - axis[1];
      out[0] = (dx * axis[2] + dy * axis[3]) / scale;
      out[1] = (-dx * axis[3] + dy * axis[2]) / scale;
    };
    double c[2] = {cx, cy}, s[2], en[2], fc[2], fs[2], fe[2];
    model_point(i % 3 ? sb : 1, i % 3 ? st : 0.0, s);
    model_point(i % 3 ? eb : 4, i % 3 ? et : 1.0, en);
    frame(c, fc), frame(s, fs), frame(en, fe);
    const double want[8] = {fc[0], fc[1], 2 * std::max(a, b) / scale, 2 * std::min(a, b) / scale, fs[0], fs[1], fe[0], fe[1]};
    for (int k = 0; k < 8; ++k)
      EXPECT_NEAR(std::strtod(values()[static_cast<size_t>(k)].c_str(), nullptr), want[k], 6e-6) << i << " row " << k;
    EXPECT_NEAR(CRCOM.major, want[2], 1e-12 * want[2]);
    EXPECT_NEAR(CRCOM.minor, want[3], 1e-12 * want[3]);
    // angles from the first axis, and its rotation against the analysis axis
    const double deg = 180 / kPi;
    const double start_angle = (std::atan2(s[1] - cy, s[0] - cx) - turn) * deg;
    const double end_angle = (std::atan2(en[1] - cy, en[0] - cx) - turn) * deg;
    EXPECT_LE(turn_difference(seconds_of(values()[8]), start_angle * 3600), 1.0) << i;
    EXPECT_LE(turn_difference(seconds_of(values()[9]), end_angle * 3600), 1.0) << i;
    EXPECT_LE(turn_difference(seconds_of(values()[10]), (turn - axis_turn) * deg * 3600), 1.0) << i;
    EXPECT_LE(turn_difference(CRCOM.rotation * 3600, (turn - axis_turn) * deg * 3600), 1e-6) << i;
    EXPECT_GE(seconds_of(values()[8]), 0) << "start and end angles in [0, 360)";
    EXPECT_LT(seconds_of(values()[9]), 360 * 3600.0);
  }
}

TEST_F(EllipseAnalysis, WhatIsNoEllipseShowsMessage47) {
  const double axis[5] = {0, 0, 1, 0, 1};
  CRCOM.major = 7;
  for (const El& e : {make_spline({0, 0, 5, 5, 10, 0}), make_line(0, 0, 1, 1),
                      make_spans({{{0, 0}, {1, 0}, {2, 1}, {3, 3}, 0.8}, {{3, 3}, {4, 5}, {5, 5}, {6, 5}, 1},
                                  {{6, 5}, {7, 5}, {8, 5}, {9, 5}, 1}, {{9, 5}, {9, 4}, {9, 3}, {9, 0}, 1}}, 1)}) {
    kq_trace_clear();
    C_fkan1_elmpop_clear(0);
    double record[11];
    std::fill(record, record + 11, -7.0);
    int32_t status = 0;
    C_fkan1_cvelel(e.ep(), record, &status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(record[0], -7.0) << "the record is left as it was";
    EXPECT_EQ(C_fkan1_anelip(e.ep(), axis, kPax, kPvu), 0);
    EXPECT_TRUE(shown(47));
    EXPECT_TRUE(values().empty());
  }
  EXPECT_EQ(CRCOM.major, 7.0);
}

// The outer offset d of the full ellipse (10, 5): its radius of curvature is b^2 / a + d
// at the end of the major axis and a^2 / b + d at the end of the minor one; its length is
// the perimeter plus 2 pi d, the perimeter pi (a + b) sum C(1/2, n)^2 h^n.
TEST_F(EllipseAnalysis, OuterOffsetOfAFullEllipse) {
  const double a = 10, b = 5;
  El e = make_ellipse(3, 4, a, b, 0.4);
  double h = (a - b) / (a + b);
  h *= h;
  double sum = 0, coefficient = 1, power = 1;
  for (int n = 0; n < 60; ++n) {
    sum += coefficient * coefficient * power;
    coefficient *= (0.5 - n) / (n + 1);
    power *= h;
  }
  const double perimeter = kPi * (a + b) * sum;
  for (double d : {0.5, 2.0}) {
    El offset = make_offset(e, -d);  // the quarters run counter-clockwise: the right is outside
    double r = 0;
    int32_t status = 1;
    C_fkan1_anspcv(offset.ep(), 1, 0.0, &r, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(r, b * b / a + d, 1e-9 * r);
    C_fkan1_anspcv(offset.ep(), 2, 0.0, &r, &status);
    EXPECT_NEAR(r, a * a / b + d, 1e-9 * r);
    const double length = C_splin_sparcl(offset.ep(), 1, 0.0, 4, 1.0);
    EXPECT_NEAR(length, perimeter + 2 * kPi * d, 1e-9 * length) << d;
    // the analysis at scale 2: the length, the offset and, at the end of the major axis,
    // the radius row
    C_fkan1_elmpop_clear(0);
    const double end[2] = {3 + (a + d + 1) * std::cos(0.4), 4 + (a + d + 1) * std::sin(0.4)};
    point(end[0], end[1]);
    end_key();
    EXPECT_EQ(run(offset, 0, 0, {0, 0, 1, 0, 2}), KQ_ATTN_FKEY);
    EXPECT_NEAR(number("Length"), (perimeter + 2 * kPi * d) / 2, 1e-5);
    EXPECT_NEAR(number("Offset"), -d / 2, 1e-12);
    EXPECT_NEAR(number("Radius of curvature"), (b * b / a + d) / 2, 1e-5);
  }
}

}  // namespace
