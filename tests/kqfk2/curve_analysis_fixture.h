// Fixture of the curve analysis tests: the result window open, the units and window
// scale the point data read, curves built from span records, and the rows shown.
#ifndef KQ_TESTS_KQFK2_CURVE_ANALYSIS_FIXTURE_H
#define KQ_TESTS_KQFK2_CURVE_ANALYSIS_FIXTURE_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqut.h"
#include "src/kqfk2/fkan1/spline_analysis.h"
#include "tests/kqfk2/analysis_fixture.h"
#include "tests/platform_curves/curve_fixture.h"

namespace kqtest {

// A span record: the ends, the inner control points and the inner weight.
struct Span {
  double p0[2], p1[2], p2[2], p3[2], w;
};

// A spline (sub type 0) or further curve (4) of the given spans over their whole range.
inline El make_spans(const std::vector<Span>& spans, int32_t sub = 0) {
  const auto n = static_cast<int32_t>(spans.size());
  std::vector<double> d(10 * static_cast<size_t>(n) + 8, 0.0);
  d[0] = 1, d[1] = 0, d[2] = n, d[3] = 1;
  for (int32_t k = 1; k <= n; ++k) {
    const Span& s = spans[static_cast<size_t>(k - 1)];
    const double r[10] = {s.p0[0], s.p0[1], s.p3[0], s.p3[1], s.p1[0], s.p1[1], s.p2[0], s.p2[1], s.w, 0};
    std::memcpy(&d[static_cast<size_t>(10 * k - 6)], r, sizeof r);
  }
  d[static_cast<size_t>(4 + 10 * n)] = spans.back().p3[0];
  d[static_cast<size_t>(5 + 10 * n)] = spans.back().p3[1];
  return make_doubles(15, d, sub);
}

inline El make_offset(const El& base, double offset) {
  int32_t spans = 0;
  C_splin_spinfo(base.ep(), &spans, nullptr, nullptr, nullptr, nullptr, nullptr);
  std::vector<int32_t> w(12);
  kq_curve_offset_data(base.p, spans, offset, w.data(), 12);
  return make_words(15, 2, w);
}

// The point and derivative of a span at t, from the test's own rational Bezier form.
inline void bezier(const Span& s, double t, double* p, double* d1, double* d2) {
  const double* c[4] = {s.p0, s.p1, s.p2, s.p3};
  const double w[4] = {1, s.w, s.w, 1};
  // Bernstein basis and its derivatives
  const double u = 1 - t;
  const double b[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
  const double b1[4] = {-3 * u * u, 3 * u * u - 6 * u * t, 6 * u * t - 3 * t * t, 3 * t * t};
  const double b2[4] = {6 * u, -12 * u + 6 * t, 6 * u - 12 * t, 6 * t};
  double W = 0, W1 = 0, W2 = 0, N[2] = {0, 0}, N1[2] = {0, 0}, N2[2] = {0, 0};
  for (int i = 0; i < 4; ++i) {
    W += b[i] * w[i], W1 += b1[i] * w[i], W2 += b2[i] * w[i];
    for (int k = 0; k < 2; ++k) {
      N[k] += b[i] * w[i] * c[i][k];
      N1[k] += b1[i] * w[i] * c[i][k];
      N2[k] += b2[i] * w[i] * c[i][k];
    }
  }
  for (int k = 0; k < 2; ++k) {
    const double P = N[k] / W, P1 = (N1[k] - P * W1) / W;
    if (p) p[k] = P;
    if (d1) d1[k] = P1;
    if (d2) d2[k] = (N2[k] - 2 * W1 * P1 - W2 * P) / W;
  }
}

// Radius of curvature |x'^2 + y'^2|^(3/2) / |x' y'' - y' x''|.
inline double radius_of(const Span& s, double t) {
  double d1[2], d2[2];
  bezier(s, t, nullptr, d1, d2);
  return std::pow(d1[0] * d1[0] + d1[1] * d1[1], 1.5) / std::fabs(d1[0] * d2[1] - d1[1] * d2[0]);
}

class CurveAnalysisTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    std::memcpy(&saved_units_, &UNITS, sizeof UNITS);
    std::memcpy(&saved_window_, &WNDW, sizeof WNDW);
    UNITS.mm_per_inch = 25.4;
    UNITS.lentol = 0.001;
    const double window_scale = 1.0;
    std::memcpy(WNDW.b + 16, &window_scale, sizeof window_scale);
    int32_t w = 0;
    ASSERT_EQ(C_fkan1_elmpop_make(0, &w), 0);
  }
  void TearDown() override {
    kq_inject_clear();
    std::memcpy(&UNITS, &saved_units_, sizeof UNITS);
    std::memcpy(&WNDW, &saved_window_, sizeof WNDW);
    AnalysisTest::TearDown();
  }
  const std::vector<std::string>& labels() { return object(136, 3)->lines; }
  const std::vector<std::string>& values() { return object(136, 3)->second; }
  // The value of the first row with that label after `from` rows, or "" when none.
  std::string row(const std::string& label, size_t from = 0) {
    for (size_t i = from; i < labels().size(); ++i)
      if (labels()[i] == label) return values()[i];
    return "";
  }
  double number(const std::string& label, size_t from = 0) { return std::strtod(row(label, from).c_str(), nullptr); }
  bool shown(int n) {
    for (int m : messages())
      if (m == n) return true;
    return false;
  }
  int32_t run(const El& curve, double px = 0, double py = 0, const std::vector<double>& axis = {0, 0, 1, 0, 1}) {
    pick_[0] = px, pick_[1] = py;
    return C_fkan1_anpspl(curve.ep(), pick_, second_.ep(), second_pick_, axis.data(), kPax, kPvu);
  }
  static constexpr double kPax[5] = {0, 0, 1, 0, 1};
  static constexpr double kPvu[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  double pick_[2] = {0, 0}, second_pick_[2] = {0, 0};
  El second_;

 private:
  kq_blk_UNITS saved_units_{};
  kq_blk_WNDW saved_window_{};
};

}  // namespace kqtest

#endif
