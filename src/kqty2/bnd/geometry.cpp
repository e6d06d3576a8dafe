// Boundary geometry functions: the graded tolerances of boundary tracing, the element
// limit of a definition mode, end points of lines and arcs, one segment of a polyline
// or multi-line as a line, points and positions on curves, the circle through three
// points, the arc (or line) approximation of a curve piece and the crossings of two
// arcs.
//
//   tolerances   C_bnd_gettoler, C_ptvpt, C_bnd_getbndmx
//   ends         C_bnd_getlnend, C_bnd_getcrend, C_bnd_getlsgmt
//   curves       C_bnd_getbaypt, C_bnd_getptbay
//   arcs         C_crpt3, C_cktlsc, C_cktlsl, C_getcr, C_bnd_crxcr2
//
// The functions keep no state. Tolerance k is factor k of a constant table times
// UNITS.ltol; an index outside the table gives the base tolerance (factor 1) instead
// of a value read from beyond it.
#include <cmath>
#include <initializer_list>

#include "kq/kqcurve.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

constexpr double kFactors[20] = {1.0, 1.0, 10.0, 10.0, 1.0, 1.0, 1.0,  1.0,  1.0,  1.0,
                                 1.0, 1.0, 1.0,  1.0,  1.0, 30.0, 50.0, 60.0, 20.0, 50.0};

void piece_point(const double* form, double fv, double t, double* p) {
  double work[2];
  C_splin_baypt(t, form, fv, p, work);
}

}  // namespace

KQ_EXPORT double C_bnd_gettoler(int32_t k) {
  double f = (k >= 0 && k < 20) ? kFactors[k] : 1.0;
  return f * ltol();
}

KQ_EXPORT void C_ptvpt(const double* p1, const double* p2, double* distance) {
  if (p1 && p2 && distance) *distance = std::sqrt((p1[0] - p2[0]) * (p1[0] - p2[0]) +
                                                  (p1[1] - p2[1]) * (p1[1] - p2[1]));
}

KQ_EXPORT int32_t C_bnd_getbndmx(int32_t mode) {
  if (mode == 0) return 100;
  if (mode == 1 || mode == 2) return 500;
  return 20;
}

KQ_EXPORT void C_bnd_getlnend(const double* l, double* start, double* end) {
  if (l == nullptr) return;
  if (start) start[0] = l[2] * l[0] + l[3] * l[1], start[1] = l[2] * l[1] - l[3] * l[0];
  if (end) end[0] = l[2] * l[0] + l[4] * l[1], end[1] = l[2] * l[1] - l[4] * l[0];
}

// An angle within 1e-05 of a full turn is written back as 0.0 first.
KQ_EXPORT void C_bnd_getcrend(double* c, double* start, double* end) {
  if (c == nullptr) return;
  for (int i = 3; i <= 4; ++i)
    if (std::fabs(std::fabs(c[i]) - kTwoPi) < 1e-05) c[i] = 0.0;
  if (start) start[0] = c[0] + c[2] * std::cos(c[3]), start[1] = c[1] + c[2] * std::sin(c[3]);
  if (end) end[0] = c[0] + c[2] * std::cos(c[4]), end[1] = c[1] + c[2] * std::sin(c[4]);
}

// Segment n (from 1) of a polyline (clipped at its stored range) or multi-line as a
// line form; 0 built, 1 no such segment or a degenerate one, 2 another element.
KQ_EXPORT int32_t C_bnd_getlsgmt(int32_t reverse, const int32_t* e, int32_t n, double* line) {
  int32_t gt = type_of(e);
  if (line == nullptr) return 1;
  double pq[4];
  if (gt == 21) {
    double count = 0;
    if (!doubles(e, 1, 0, &count) || !(count >= 2) || n < 1 || n > count - 1) return 1;
    if (!doubles(e, 4, 2 * n - 1, pq)) return 1;
  } else if (gt == 15 && C_mgqry_getsgt(e) == 3) {
    int32_t points = (C_mgqry_getdleng(e) - 8) / 4;
    double r[4];
    if (n < 1 || n > points - 1 || !doubles(e, 4, 0, r) || !doubles(e, 4, 2 * n + 2, pq))
      return 1;
    const double p[2] = {pq[0], pq[1]}, q[2] = {pq[2], pq[3]};
    if (n == to_int(r[0]) && r[1] > 0.0) {
      pq[0] = (1 - r[1]) * p[0] + r[1] * q[0];
      pq[1] = (1 - r[1]) * p[1] + r[1] * q[1];
    }
    if (n == to_int(r[2]) && r[3] < 1.0) {
      pq[2] = (1 - r[3]) * p[0] + r[3] * q[0];
      pq[3] = (1 - r[3]) * p[1] + r[3] * q[1];
    }
  } else {
    return 2;
  }
  int32_t st = 1;
  if (reverse)
    C_geom_ptlpt(pq + 2, pq, line, &st);
  else
    C_geom_ptlpt(pq, pq + 2, line, &st);
  return st;
}

// The point of a curve at a bay position; 1 when the element is not a curve or has
// no such bay.
KQ_EXPORT int32_t C_bnd_getbaypt(const int32_t* curve, int32_t bay, double t, double* point) {
  int32_t n = 0;
  double fv = 0, rec[KQ_SPAN_RECORD], form[KQ_SPAN_FORM], work[2];
  if (point == nullptr || type_of(curve) != 15) return 1;
  if (C_splin_spinfo(curve, &n, nullptr, nullptr, nullptr, nullptr, &fv) != 0) return 1;
  if (C_splin_getbay(curve, bay, rec) != 0) return 1;
  C_splin_blnbay(rec, form);
  C_splin_baypt(t, form, fv, point, work);
  return 0;
}

// The bay position of a point on a curve: 0 on it (within tolerance 15, inside the
// stored range), 1 not on it (outputs: the last foot point's position), 2 not a curve,
// 3 no foot point.
KQ_EXPORT int32_t C_bnd_getptbay(const int32_t* curve, const double* point, int32_t* bay,
                                 double* t) {
  if (type_of(curve) != 15 || point == nullptr) return 2;
  int32_t n = 0, sb = 0, eb = 0;
  double st = 0, et = 0, fv = 0;
  if (C_splin_spinfo(curve, &n, &sb, &st, &eb, &et, &fv) != 0) return 2;
  kq_foot_record feet[50];
  int32_t count = 0, status = 1;
  C_splin_prjrp(point, curve, 1, n, 0.0, 1.0, fv, 50, &count, feet, &status);
  if (status != 0 || count <= 0) return 3;
  bool wrapped = eb + et < sb + st;
  for (int32_t i = 0; i < count; ++i) {
    int32_t b = C_func1_nint(feet[i].bay);
    if (bay) *bay = b;
    if (t) *t = feet[i].t;
    double pos = b + feet[i].t;
    bool in = wrapped ? (pos >= sb + st || pos <= eb + et) : (sb + st <= pos && pos <= eb + et);
    const double foot[2] = {feet[i].x, feet[i].y};
    if (in && dist(foot, point) < tol(15)) return 0;
  }
  return 1;
}

// The circle through three points (six doubles): 0 an arc from the first to the third
// point through the second; 1 collinear (the out record holds the line form from the
// first to the third point); 2 degenerate.
KQ_EXPORT int32_t C_crpt3(const double* p, double* out) {
  if (p == nullptr || out == nullptr) return 2;
  double vx = p[2] - p[0], vy = p[3] - p[1], wx = p[4] - p[0], wy = p[5] - p[1];
  double v2 = vx * vx + vy * vy, w2 = wx * wx + wy * wy, cross = vx * wy - vy * wx;
  double s = (v2 > 0 && w2 > 0) ? cross / std::sqrt(v2 * w2) : 0.0;
  if (!(std::fabs(s) >= 1e-05)) {
    int32_t st = 1;
    C_geom_ptlpt(p, p + 4, out, &st);
    return st == 0 ? 1 : 2;
  }
  double ox = (wy * v2 - vy * w2) / (2 * cross), oy = (vx * w2 - wx * v2) / (2 * cross);
  double cx = p[0] + ox, cy = p[1] + oy;
  double a1 = C_func1_atanx(p[1] - cy, p[0] - cx), a2 = C_func1_atanx(p[5] - cy, p[4] - cx);
  double am = C_func1_atanx(p[3] - cy, p[2] - cx);
  while (a2 <= a1) a2 += kTwoPi;
  while (am <= a1) am += kTwoPi;
  out[0] = cx;
  out[1] = cy;
  out[2] = std::sqrt(ox * ox + oy * oy);
  if (a2 < am) {
    out[3] = a2 - kTwoPi;
    out[4] = a1;
  } else {
    out[3] = a1;
    out[4] = a2;
  }
  return 0;
}

namespace {

// The climb of the largest deviation over [t1, t2] (see C_cktlsc).
template <class Dev>
double climb(const double* form, double fv, double t1, double t2, Dev dev) {
  double best = 0.0, lo = t1, hi = t2;
  for (int guard = 0; guard < 200; ++guard) {
    double q1 = (3 * lo + hi) / 4, q3 = (lo + 3 * hi) / 4, p1[2], p3[2];
    piece_point(form, fv, q1, p1);
    piece_point(form, fv, q3, p3);
    double d1 = dev(p1), d3 = dev(p3);
    bool first = d3 < d1;
    double d = first ? d1 : d3;
    if (!(d > best)) break;
    if (first)
      hi = (lo + hi) / 2;
    else
      lo = (lo + hi) / 2;
    best = d;
    double mid = (lo + hi) / 2;
    if (mid == lo || mid == hi) break;
  }
  return best;
}

}  // namespace

KQ_EXPORT double C_cktlsc(const double* c, const double* form, double fv, double t1, double t2) {
  if (c == nullptr || form == nullptr) return 0.0;
  return climb(form, fv, t1, t2, [&](const double* p) {
    return std::fabs(std::hypot(p[0] - c[0], p[1] - c[1]) - c[2]);
  });
}

KQ_EXPORT double C_cktlsl(const double* l, const double* form, double fv, double t1, double t2) {
  if (l == nullptr || form == nullptr) return 0.0;
  return climb(form, fv, t1, t2,
               [&](const double* p) { return std::fabs(l[0] * p[0] + l[1] * p[1] - l[2]); });
}

// An arc (0) or line (1) that follows the piece from t1 within the tolerance, up to the
// reached end parameter; 2 when three points of the piece define neither.
KQ_EXPORT int32_t C_getcr(const double* form, double fv, double t1, double t2, double tolerance,
                          double* reached, double* out) {
  if (form == nullptr || reached == nullptr || out == nullptr) return 2;
  double pts[6];
  piece_point(form, fv, t1, pts);
  piece_point(form, fv, t2, pts + 4);
  double end = t2;
  for (int guard = 0; guard < 200; ++guard) {
    double tm = (end + t1) / 2;
    piece_point(form, fv, tm, pts + 2);
    double shape[5];
    int32_t r = C_crpt3(pts, shape);
    if (r == 2) return 2;
    double dev = r == 0 ? C_cktlsc(shape, form, fv, t1, end) : C_cktlsl(shape, form, fv, t1, end);
    if (dev <= tolerance) {
      for (int i = 0; i < 5; ++i) out[i] = shape[i];
      *reached = end;
      return r;
    }
    if (tm == t1 || tm == end) return 2;
    pts[4] = pts[2];
    pts[5] = pts[3];
    end = tm;
  }
  return 2;
}

// Crossings of two arcs: status 0 two (point 1 and point 2), 1 touching (the two
// crossings closer than tolerance 3), -1 only point 1, -2 only point 2, 2 none.
KQ_EXPORT void C_bnd_crxcr2(const double* c1, const double* c2, double* p1, double* p2,
                            int32_t* status) {
  int32_t st = 2;
  if (c1 && c2) {
    double mx = (c1[0] + c2[0]) / 2, my = (c1[1] + c2[1]) / 2;
    double dx = mx - c1[0], dy = my - c1[1];
    const double a[2] = {mx - dy, my + dx}, b[2] = {mx + dy, my - dx};
    double h1[2], h2[2];
    int32_t s1 = 1, s2 = 1;
    C_intsc_crxcr(c1, c2, a, h1, &s1);
    C_intsc_crxcr(c1, c2, b, h2, &s2);
    if (s1 == 0 && s2 == 0) {
      auto on = [](const double* c, const double* h) {
        double delta = c[2] < ltol() ? 0.0 : 10 * ltol() / c[2];
        double th = std::atan2(h[1] - c[1], h[0] - c[0]);
        for (double v : {th, th + kTwoPi, th - kTwoPi})
          if (v >= c[3] - delta && v <= c[4] + delta) return true;
        return false;
      };
      bool k1 = on(c1, h1) && on(c2, h1), k2 = on(c1, h2) && on(c2, h2);
      if (k1) {
        if (p1) p1[0] = h1[0], p1[1] = h1[1];
        if (k2) {
          if (p2) p2[0] = h2[0], p2[1] = h2[1];
          st = dist(h1, h2) >= tol(3) ? 0 : 1;
        } else {
          st = -1;
        }
      } else if (k2) {
        if (p2) p2[0] = h2[0], p2[1] = h2[1];
        st = -2;
      }
    }
  }
  if (status) *status = st;
}
