// Geometry primitives of the automatic boundary finder (declared in
// finder_geometry.h, kept inside the library).
//
//   turning angles    C_abf_ptang, C_abf_lnang, C_abf_crang, C_abf_spang
//   equality          C_abf_ptsame, C_abf_elmsame, C_abf_angsame, C_abf_baycmp,
//                     C_abf_baycmp2
//   arcs, ellipses    C_abf_ckcir, C_abf_fmlang, C_abf_ckelp, C_abf_crincpt, C_abf_elincpt
//   positions         C_abf_lnends, C_abf_baytopt, C_abf_bayends, C_abf_mlleng,
//                     C_abf_spleng, C_abf_spalong
//   walk              C_abf_sttrvs, C_abf_SwapSt
//
// The bay ends of a spanned curve are bounded by its span count (the curve layout
// keeps ten doubles a span), so no bay number reads past the curve's data.
#include "src/kqty2/abf/finder_geometry.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "kq/kqcurve.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

constexpr double kFar[2] = {254000.0, 100000.0};  // outside every drawing

void circle_point(const double* c, double phi, double* q) {
  q[0] = c[0] + c[2] * std::cos(phi);
  q[1] = c[1] + c[2] * std::sin(phi);
}

// A probe position moved into the neighbouring bay when its parameter leaves [0, 1].
void probe_point(const int32_t* curve, double bay, double t, double* q) {
  // The bay moves by at most one, so t must stay within one unit of [0, 1]. For example, bay 2
  // with t = 1.001 becomes bay 3 with t = 0.001.
  if (t > 1.0) {
    bay += 1;
    t -= 1.0;
  } else if (t < 0.0) {
    bay -= 1;
    t += 1.0;
  }
  C_abf_baytopt(curve, to_int(bay), t, q);
}

// Points of a polyline (from double 4) or multi-line (from double 1) and their count.
bool chain_points(const int32_t* e, std::vector<double>& xy) {
  int32_t gt = type_of(e), first = 0, n = 0;
  if (gt == 15 && C_mgqry_getsgt(e) == 3) {
    // Lengths count 4-byte words: 8 for the four leading doubles, then 4 for each point. A length
    // of 20 therefore gives 3 points.
    n = (C_mgqry_getdleng(e) - 8) / 4;
    first = 4;
  } else if (gt == 21) {
    double count = 0;
    // The negated comparison also rejects NaN, and the upper limit keeps the cast and the 2 * n
    // below within int32_t.
    if (!doubles(e, 1, 0, &count) || !(count >= 0) || count > 1e6) return false;
    n = static_cast<int32_t>(count);
    first = 1;
  } else {
    return false;
  }
  if (n < 0) return false;
  xy.assign(static_cast<size_t>(2 * n), 0.0);
  return n == 0 || doubles(e, 2 * n, first, xy.data());
}

}  // namespace

extern "C" {

// Subtracting the departure angle from the arrival angle gives the clockwise sweep. With v at the
// origin, a at (1, 0) and b at (0, -1), the result is pi / 2. A non-zero flag gives the
// counter-clockwise sweep, where coinciding rays yield 2 pi instead of 0.
double C_abf_ptang(int32_t flag, const double* v, const double* a, const double* b) {
  double alpha = C_func1_atanx(a[1] - v[1], a[0] - v[0]);
  double beta = C_func1_atanx(b[1] - v[1], b[0] - v[0]);
  double s = alpha - beta;
  if (s < 0) s += kTwoPi;
  if (flag != 0) s = kTwoPi - s;
  return s;
}

// At an end of the line there is only one way to leave. Elsewhere both ways are measured and the
// smaller sweep wins, a tie going to the second end. dir is 0 towards the second end and 1 towards
// the first.
double C_abf_lnang(const double* ends, const double* x, const double* a, int32_t* dir) {
  const double* first = ends;
  const double* second = ends + 2;
  if (C_abf_ptsame(x, first, 5.0)) {
    *dir = 0;
    return C_abf_ptang(0, x, a, second);
  }
  if (C_abf_ptsame(x, second, 5.0)) {
    *dir = 1;
    return C_abf_ptang(0, x, a, first);
  }
  double a1 = C_abf_ptang(0, x, a, first), a2 = C_abf_ptang(0, x, a, second);
  if (a2 <= a1) {
    *dir = 0;
    return a2;
  }
  *dir = 1;
  return a1;
}

double C_abf_crang(const double* c, const double* x, const double* a, int32_t* dir) {
  double theta = std::atan2(x[1] - c[1], x[0] - c[0]);
  if (theta < 0) theta += kTwoPi;
  // This angle spans an arc of 10 * ltol() at any radius, so the probe point lies equally far from
  // the junction on small and large circles. A radius of 5 gives 2 * ltol(). A zero radius would
  // otherwise divide by zero.
  double delta = c[2] > 0 ? 10 * ltol() / c[2] : 0.0, q[2];
  bool arc = C_abf_ckcir(c) == 0;
  if (arc && C_abf_angsame(theta, c[3])) {
    *dir = 0;
    circle_point(c, theta + delta, q);
    double t = C_abf_ptang(0, x, a, q);
    // Leaving the start, the arc bends counter-clockwise off its tangent, so a tangent departure
    // sweeps slightly less than 2 pi or pi. Fixed values replace the noisy probe result, which
    // could fall on either side of 0.
    if (std::fabs(t) <= ltol()) return kTwoPi;
    if (std::fabs(t - kPi) <= ltol()) return kPi;
    return t;
  }
  if (arc && C_abf_angsame(theta, c[4])) {
    *dir = 1;
    circle_point(c, theta - delta, q);
    double t = C_abf_ptang(0, x, a, q);
    // Leaving the end, the arc bends clockwise, so a tangent departure sweeps slightly more than 0
    // or pi. The added ltol() ranks it after a straight continuation, which is exactly pi.
    if (std::fabs(t - kTwoPi) <= ltol()) return 0.0;
    if (std::fabs(t - kPi) <= ltol()) return kPi + ltol();
    return t;
  }
  circle_point(c, theta + delta, q);
  double t1 = C_abf_ptang(0, x, a, q);
  circle_point(c, theta - delta, q);
  double t2 = C_abf_ptang(0, x, a, q);
  if (t1 < t2) {
    *dir = 0;
    return t1;
  }
  *dir = 1;
  return t2;
}

double C_abf_spang(const int32_t* curve, const double* x, const double* p, const double* a,
                   int32_t* dir) {
  // C_abf_baytopt returns without writing a point when it cannot read the curve, so q starts at
  // the junction to stay defined.
  double r[4] = {1, 0, 1, 1}, q[2] = {x[0], x[1]};
  doubles(curve, 4, 0, r);
  const double s[2] = {r[0], r[1]}, e[2] = {r[2], r[3]};
  if (C_abf_baycmp2(p, s) == 0) {
    *dir = 0;
    probe_point(curve, s[0], s[1] + ltol(), q);
    return C_abf_ptang(0, x, a, q);
  }
  if (C_abf_baycmp2(p, e) == 0) {
    *dir = 1;
    probe_point(curve, e[0], e[1] - ltol(), q);
    return C_abf_ptang(0, x, a, q);
  }
  // Inside the range both directions are probed a small parameter step away. A tie goes to
  // decreasing parameter (dir 1).
  probe_point(curve, p[0], p[1] + ltol(), q);
  double up = C_abf_ptang(0, x, a, q);
  probe_point(curve, p[0], p[1] - ltol(), q);
  double down = C_abf_ptang(0, x, a, q);
  if (down <= up) {
    *dir = 1;
    return down;
  }
  *dir = 0;
  return up;
}

// Each coordinate is tested separately, so the tolerance region is a square: with a factor of 5,
// points 4 * ltol() apart in both x and y are the same.
int32_t C_abf_ptsame(const double* p, const double* q, double f) {
  return std::fabs(p[0] - q[0]) < f * ltol() && std::fabs(p[1] - q[1]) < f * ltol() ? 1 : 0;
}

// Only the two pointer words are compared, so two elements with identical geometry still differ.
int32_t C_abf_elmsame(const int32_t* e1, const int32_t* e2) {
  return e1[0] == e2[0] && e1[1] == e2[1] ? 1 : 0;
}

int32_t C_abf_angsame(double a, double b) {
  if (std::fabs(a - b) < angtol()) return 1;
  if (!std::isfinite(a) || !std::isfinite(b)) return 0;
  auto norm = [](double v) {
    // The reduction by fmod keeps the loops below short. They fold into (0, 2 pi], so 0 and 2 pi
    // both become 2 pi and compare equal.
    if (std::fabs(v) > 64 * kTwoPi) v = std::fmod(v, kTwoPi);
    while (v <= 0) v += kTwoPi;
    while (v > kTwoPi) v -= kTwoPi;
    return v;
  };
  return std::fabs(norm(a) - norm(b)) < angtol() ? 1 : 0;
}

// Returns 1 for a full circle. Equal start and end angles count as full, not as an empty arc.
int32_t C_abf_ckcir(const double* c) {
  if (c[3] < ltol() && std::fabs(c[4] - kTwoPi) < ltol()) return 1;
  return C_abf_angsame(c[3], c[4]);
}

// Afterwards the end is not below the start, and may exceed 2 pi: (3 pi / 2, pi / 2) becomes (3 pi
// / 2, 5 pi / 2). An angle of exactly 2 pi is kept, so the range 0 to 2 pi does not collapse.
void C_abf_fmlang(double* g) {
  for (int i = 0; i < 2; ++i) {
    if (!std::isfinite(g[i])) return;
    if (std::fabs(g[i]) > 64 * kTwoPi) g[i] = std::fmod(g[i], kTwoPi);
    while (g[i] < 0) g[i] += kTwoPi;
    while (g[i] > kTwoPi) g[i] -= kTwoPi;
  }
  if (g[1] < g[0]) g[1] += kTwoPi;
}

int32_t C_abf_ckelp(const double* r) {
  return r[0] == 1.0 && r[1] == 0.0 && r[2] == 4.0 && r[3] == 1.0 ? 1 : 0;
}

// Returns 1 outside and 0 inside or on the circle; the arc's angles play no part.
int32_t C_abf_crincpt(const double* c, const double* p) { return dist(c, p) > c[2] ? 1 : 0; }

int32_t C_abf_elincpt(const int32_t* ellipse, const double* p) {
  // The first double of the point list passes in its capacity in doubles, here room for two
  // points.
  double line[5], pts[4] = {4.0, 0, 0, 0}, pos[4];
  int32_t st = 1;
  C_geom_ptlpt(kFar, p, line, &st);
  if (st != 0) return -1;
  int32_t n = C_intsc_spxln2(ellipse, nullptr, line, pts, pos);
  if (n < 0) return -1;
  // A segment from far outside crosses a convex outline once if it ends inside, and otherwise not
  // at all or twice.
  return n == 1 ? 0 : 1;
}

void C_abf_lnends(const double* l, double* ends) { C_bnd_getlnend(l, ends, ends + 2); }

// Returns 0 for equal, 1 when a comes first and 2 when b does. The tolerance applies only within
// one bay, so (2, 1.0) comes before (3, 0.0) even where the two bays join.
int32_t C_abf_baycmp(int32_t bay_a, double t_a, int32_t bay_b, double t_b) {
  if (bay_a == bay_b) {
    if (std::fabs(t_a - t_b) < 10 * ptol()) return 0;
    return t_a < t_b ? 1 : 2;
  }
  return bay_a < bay_b ? 1 : 2;
}

int32_t C_abf_baycmp2(const double* a, const double* b) {
  if (a[0] == b[0]) {
    if (std::fabs(a[1] - b[1]) < 10 * ptol()) return 0;
    return a[1] < b[1] ? 1 : 2;
  }
  return a[0] < b[0] ? 1 : 2;
}

// The result is 0 on every path, and `out` stays untouched when the element cannot be read, so
// callers that need a defined point must preset it.
int32_t C_abf_baytopt(const int32_t* e, int32_t bay, double t, double* out) {
  if (t < 0.0) t = 0.0;
  if (t > 1.0) t = 1.0;
  if (type_of(e) == 21) {
    double count = 0, ends[4];
    if (!doubles(e, 1, 0, &count) || !(count >= 2)) return 0;
    // A multi-line has one segment fewer than points: with 5 points, bay 9 is clamped to 4.
    int32_t last = count > 1e6 ? 1000000 : static_cast<int32_t>(count) - 1;
    bay = bay < 1 ? 1 : (bay > last ? last : bay);
    if (C_abf_bayends(e, bay, ends) != 0) return 0;
    out[0] = ends[0] + t * (ends[2] - ends[0]);
    out[1] = ends[1] + t * (ends[3] - ends[1]);
    return 0;
  }
  int32_t n = 0;
  double fv = 0, rec[KQ_SPAN_RECORD], form[KQ_SPAN_FORM], work[2];
  if (C_splin_spinfo(e, &n, nullptr, nullptr, nullptr, nullptr, &fv) != 0 || n < 1) return 0;
  bay = bay < 1 ? 1 : (bay > n ? n : bay);
  if (C_splin_getbay(e, bay, rec) != 0) return 0;
  C_splin_blnbay(rec, form);
  if (std::fabs(fv) > 0.01 * ltol()) {
    C_splin_baypt(t, form, fv, out, work);
  } else {
    // Without a form value the bay is a rational cubic, evaluated by Horner's scheme and divided
    // by its weight W.
    double X = ((form[0] * t + form[3]) * t + form[6]) * t + form[9];
    double Y = ((form[1] * t + form[4]) * t + form[7]) * t + form[10];
    double W = ((form[2] * t + form[5]) * t + form[8]) * t + form[11];
    out[0] = X / W;
    out[1] = Y / W;
  }
  return 0;
}

int32_t C_abf_bayends(const int32_t* e, int32_t k, double* out) {
  int32_t gt = type_of(e);
  int32_t len = gt != 0 ? C_mgqry_getdleng(e) : 0;
  if (gt == 15 && C_mgqry_getsgt(e) == 3) {
    if (k < 1 || k > (len - 8) / 4 - 1) return -2;
    // Neighbouring segments share a point, so the offset advances by two doubles: segment 1 reads
    // doubles 4 to 7, segment 2 reads 6 to 9.
    return doubles(e, 4, 2 * k + 2, out) ? 0 : -2;
  }
  if (gt == 21) {
    double count = 0;
    if (!doubles(e, 1, 0, &count) || k < 1 || !(k <= count - 1)) return -2;
    return doubles(e, 4, 2 * k - 1, out) ? 0 : -2;
  }
  if (gt == 15) {
    if (k < 1 || k > kq_curve_spans(C_mgqry_getsgt(e), len)) return -2;
    // Span 1 reads doubles 4 to 7 and span 2 reads 14 to 17.
    return doubles(e, 4, 10 * k - 6, out) ? 0 : -2;
  }
  return -1;
}

double C_abf_mlleng(const int32_t* e, const double* a, const double* b) {
  int32_t gt = type_of(e);
  if (!((gt == 15 && C_mgqry_getsgt(e) == 3) || gt == 21)) return -1.0;
  std::vector<double> xy;
  if (!chain_points(e, xy)) return -1.0;
  int32_t n = static_cast<int32_t>(xy.size() / 2) - 1;  // segments
  if (n >= 100) return -2.0;
  if (n < 1 || !std::isfinite(a[0]) || !std::isfinite(b[0])) return 0.0;
  if (std::fabs(a[0]) > 1e6 || std::fabs(b[0]) > 1e6) return 0.0;  // no such segments
  int32_t first = to_int(a[0]) - 1;
  // Positions count segments from 1, the loop from 0. From (2, 0.25) to (4, 0.5) it adds three
  // quarters of segment 2, all of segment 3 and half of segment 4. If b lies in an earlier
  // segment, the loop does not run and the sum is 0.
  int32_t last = to_int(a[0]) + to_int(b[0] - a[0]) - 1;
  double sum = 0;
  for (int32_t i = first; i <= last; ++i) {
    if (i < 0 || i >= n) continue;
    const double* p = &xy[static_cast<size_t>(2 * i)];
    const double* q = p + 2;
    double s[2] = {p[0], p[1]}, t[2] = {q[0], q[1]};
    // Both trims interpolate between the untrimmed ends, so they combine correctly when a and b
    // lie on the same segment.
    if (i == first) s[0] = p[0] + a[1] * (q[0] - p[0]), s[1] = p[1] + a[1] * (q[1] - p[1]);
    if (i == last) t[0] = p[0] + b[1] * (q[0] - p[0]), t[1] = p[1] + b[1] * (q[1] - p[1]);
    double d = 0;
    C_ptvpt(s, t, &d);
    sum += d;
  }
  return sum;
}

double C_abf_spleng(const int32_t* curve, int32_t bay_a, double t_a, int32_t bay_b, double t_b) {
  // The positions are passed in ascending order, so the length does not depend on which one the
  // caller names first.
  if (bay_b < bay_a || (bay_b == bay_a && t_b < t_a)) return C_splin_sparcl(curve, bay_b, t_b, bay_a, t_a);
  return C_splin_sparcl(curve, bay_a, t_a, bay_b, t_b);
}

int32_t C_abf_spalong(int32_t sense, const int32_t* curve, double length, const double* p,
                      double* out) {
  int32_t bay = 0, st = 1;
  double t = 0;
  C_splin_spalng(sense, curve, length, to_int(p[0]), p[1], 0, &bay, &t, &st);
  if (st == 0) return C_abf_baytopt(curve, bay, t, out);
  if (type_of(curve) != 15 || C_mgqry_getsgt(curve) != 1) return -1;
  // The closed ellipse: a move off one end continues from the seam's other side.
  int32_t from = 0;
  double from_t = 0;
  if (p[0] == 1.0 && p[1] < ltol()) {
    from = 4;
    from_t = 1.0;
  } else if (p[0] == 4.0 && std::fabs(p[1] - 1.0) < ltol()) {
    from = 1;
    from_t = 0.0;
  } else {
    return -1;
  }
  // The continued move is 10 * ltol() long, whatever length was asked for.
  C_splin_spalng(sense, curve, 10 * ltol(), from, from_t, 0, &bay, &t, &st);
  if (st != 0) return -1;
  return C_abf_baytopt(curve, bay, t, out);
}

void C_abf_sttrvs(int32_t mask) {
  static constexpr int32_t kClasses[8][4] = {{0, 0, 0, 0}, {2, 6, 0, 0}, {3, 6, 0, 0},
                                             {2, 3, 6, 0}, {4, 6, 0, 0}, {2, 4, 6, 0},
                                             {3, 4, 6, 0}, {2, 3, 4, 6}};
  int32_t m = mask & 0xFF;
  // A mask whose low byte is 0 or above 7 leaves the current traversal classes unchanged.
  if (m < 1 || m > 7) return;
  // Bits 1, 2 and 4 select classes 2, 3 and 4, and class 6 always joins them: mask 5 gives 2, 4
  // and 6.
  const int32_t* k = kClasses[m];
  C_mgoper_sttrvs(k[0], k[1], k[2], k[3], 0, 0, 0, 0, 0);
}

void C_abf_SwapSt(void* a, void* b) {
  // Exactly 32 bytes are exchanged, so both records must be at least that long and anything beyond
  // stays in place.
  unsigned char t[32];
  std::memcpy(t, a, 32);
  std::memcpy(a, b, 32);
  std::memcpy(b, t, 32);
}

}  // extern "C"
