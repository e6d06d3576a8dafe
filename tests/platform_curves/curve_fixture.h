// Curve elements for the curve library's tests: builders on the store, evaluation at
// a bay position through the library's public calls, and a slow reference that
// samples a curve densely.
#ifndef KQ_TESTS_CURVE_FIXTURE_H
#define KQ_TESTS_CURVE_FIXTURE_H

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "kq/kqcurve.h"
#include "tests/kqmlt/model_fixture.h"

namespace kqtest {

constexpr double kPi = 3.14159265358979323846;

// Pairs the words into doubles by copying their bytes, so the values keep their exact bits. Four
// spline points give 76 words and so 38 doubles; an odd last word would be dropped.
inline El make_words(int32_t gt, int32_t sgt, const std::vector<int32_t>& words) {
  std::vector<double> d(words.size() / 2);
  std::memcpy(d.data(), words.data(), d.size() * 8);
  return make_doubles(gt, d, sgt);
}

inline El make_spline(const std::vector<double>& xy) {
  // This buffer only has to be roomy: four points give 224 words, of which 76 are kept once the
  // builder has returned its count.
  std::vector<int32_t> w(20 * xy.size() + 64);
  int32_t n = kq_curve_spline_data(xy.data(), static_cast<int32_t>(xy.size() / 2), w.data(),
                                   static_cast<int32_t>(w.size()));
  w.resize(static_cast<size_t>(n));
  return make_words(15, 0, w);
}

inline El make_ellipse(double cx, double cy, double a, double b, double angle) {
  std::vector<int32_t> w(200);
  int32_t n = kq_curve_ellipse_data(cx, cy, a, b, angle, w.data(), 200);
  w.resize(static_cast<size_t>(n));
  return make_words(15, 1, w);
}

inline El make_polyline(const std::vector<double>& xy) {
  // The leading doubles hold the range as start bay, start position, end bay, end position. Four
  // points make {1, 0, 3, 1}, the whole of three segments.
  std::vector<double> d = {1, 0, static_cast<double>(xy.size() / 2 - 1), 1};
  d.insert(d.end(), xy.begin(), xy.end());
  return make_doubles(15, d, 3);
}

inline void set_range(const El& e, double sb, double st, double eb, double et) {
  const double r[4] = {sb, st, eb, et};
  // Overwrites the four doubles at offset 0 of the stored element, so later calls on it see the
  // new range.
  C_mgrpl_replce(e.ep(), 4, 0, r);
}

// The point at (bay, t) through getbay, blnbay and baypt.
inline std::vector<double> point_at(const El& e, int32_t bay, double t) {
  int32_t n = 0, sb = 0, eb = 0;
  double st = 0, et = 0, form = 0, rec[KQ_SPAN_RECORD], f[KQ_SPAN_FORM], p[2] = {0, 0}, d[2];
  C_splin_spinfo(e.ep(), &n, &sb, &st, &eb, &et, &form);
  // NaN makes a failed bay lookup fail any EXPECT_NEAR on the point, where zeros could pass for a
  // real position.
  if (C_splin_getbay(e.ep(), bay, rec) != 0) return {NAN, NAN};
  C_splin_blnbay(rec, f);
  C_splin_baypt(t, f, form, p, d);
  return {p[0], p[1]};
}

// Zero on the line, with opposite signs on its two sides. The segment's ends play no part, so the
// line counts as endless.
inline double line_value(const double* line, double x, double y) {
  return line[0] * x + line[1] * y - line[2];
}

inline std::vector<double> line_form(double x1, double y1, double x2, double y2) {
  std::vector<double> l(5);
  const double s[2] = {x1, y1}, e[2] = {x2, y2};
  int32_t st = 1;
  C_geom_ptlpt(s, e, l.data(), &st);
  return l;
}

// Slow reference: zeros of f along the whole curve by dense sampling and bisection.
struct RefHit {
  int32_t bay;
  double t, x, y;
};
inline std::vector<RefHit> sampled_zeros(const El& e, int32_t spans,
                                         const std::function<double(double, double)>& f,
                                         int steps = 4000) {
  std::vector<RefHit> out;
  for (int32_t k = 1; k <= spans; ++k) {
    auto g = [&](double t) {
      auto p = point_at(e, k, t);
      return f(p[0], p[1]);
    };
    double t0 = 0, g0 = g(0);
    for (int i = 1; i <= steps; ++i) {
      double t1 = static_cast<double>(i) / steps, g1 = g(t1);
      // An exact zero at t1 needs its own test because zero counts as not negative. Two roots
      // within one step leave the sign unchanged and go unnoticed, so steps must be fine enough to
      // part them.
      if ((g0 < 0) != (g1 < 0) || g1 == 0) {
        double a = t0, b = t1, ga = g0;
        for (int j = 0; j < 80; ++j) {
          double m = 0.5 * (a + b), gm = g(m);
          // When g falls from positive to exactly zero at b, each midpoint shares a's sign and a
          // closes in on b, so the root is still reached.
          if ((gm < 0) == (ga < 0)) a = m, ga = gm; else b = m;
        }
        auto p = point_at(e, k, 0.5 * (a + b));
        bool dup = false;
        // Compares places, not bays: a root at a joint turns up in both neighbouring bays, and an
        // exact zero at a sample can be found again in the next step. The first hit stays.
        for (const auto& h : out) dup |= std::hypot(h.x - p[0], h.y - p[1]) < 1e-7;
        if (!dup) out.push_back({k, 0.5 * (a + b), p[0], p[1]});
      }
      t0 = t1;
      g0 = g1;
    }
  }
  return out;
}

}  // namespace kqtest

#endif
