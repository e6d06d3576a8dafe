// Curve library, lines and circles in closed form, and the small geometry helpers of
// the utility libraries.
//
//   lines      C_intsc_lnxln (infinite lines), C_intsc_lnxln2 (segments), C_intsc_ptxln
//   circles    C_intsc_lnxcr2 (whole line and circle), C_intsc_lnxcr3 (segment and arc),
//              C_intsc_crxcr (whole circles, the crossing nearest a point)
//   helpers    C_func1_atanx, C_func1_nint, C_geom_ptlpt, C_geom_v2dist, C_geom_v2sto,
//              C_geom_nearpt, C_func2_zsetb, C_tool1_dpsto, C_tool1_dpswap,
//              C_func1_angfix, C_geom_v2add, C_geom_v2mult
//
// Line form (a, b, c, s1, s2): (a, b) the unit normal, a x + b y = c, position
// u = b x - a y along the direction (b, -a). Circle form (cx, cy, r, a1, a2): the arc
// runs counter-clockwise from a1 to a2. Results that lie on a boundary count as
// inside; the slack for rounding is 1e-9 of the figures' size (CURVES.md).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kq/kqcurve.h"
#include "platform/os/fail.h"
#include "platform/util/curve_math.h"

namespace {

double slack_of(double size) { return 1e-9 * (1.0 + std::fabs(size)); }

bool finite_n(const double* v, int n) {
  if (v == nullptr) return false;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

void put(double* out, double x, double y) {
  if (out) {
    out[0] = x;
    out[1] = y;
  }
}

double position(const double* line, double x, double y) { return line[1] * x - line[0] * y; }

bool within(const double* line, double u, double eps) {
  return u >= std::min(line[3], line[4]) - eps && u <= std::max(line[3], line[4]) + eps;
}

// Crossings of the infinite line with the whole circle, by position along the line:
// returns 0, 1 (touching) or 2.
int line_circle(const double* ln, const double* cr, double* q1, double* q2) {
  double a = ln[0], b = ln[1], c = ln[2], cx = cr[0], cy = cr[1], r = cr[2];
  double d = a * cx + b * cy - c;  // signed distance of the centre from the line
  double fx = cx - d * a, fy = cy - d * b;  // the foot of the centre
  double eps = slack_of(std::max({r, std::fabs(cx), std::fabs(cy)}));
  double h2 = r * r - d * d;
  if (std::fabs(std::fabs(d) - r) <= eps) {
    put(q1, fx, fy);
    put(q2, fx, fy);
    return 1;
  }
  if (h2 < 0) return 0;
  double h = std::sqrt(h2);
  put(q1, fx - h * b, fy + h * a);  // smaller position
  put(q2, fx + h * b, fy - h * a);
  return 2;
}

}  // namespace

KQ_EXPORT void C_intsc_lnxln(const double* l1, const double* l2, double* point, int32_t* status) {
  int32_t st = 1;
  if (finite_n(l1, 3) && finite_n(l2, 3)) {
    double det = l1[0] * l2[1] - l1[1] * l2[0];
    if (std::fabs(det) > 1e-12) {
      put(point, (l1[2] * l2[1] - l2[2] * l1[1]) / det, (l1[0] * l2[2] - l2[0] * l1[2]) / det);
      st = 0;
    }
  }
  if (status) *status = st;
}

// Crossing of two segments: 0 found inside both, 1 parallel, 2 outside one of them.
KQ_EXPORT void C_intsc_lnxln2(const double* l1, const double* l2, double* point,
                              int32_t* status) {
  double p[2];
  int32_t st = 1;
  if (finite_n(l1, 5) && finite_n(l2, 5)) {
    C_intsc_lnxln(l1, l2, p, &st);
    if (st == 0) {
      double eps = slack_of(std::max(std::fabs(p[0]), std::fabs(p[1])));
      if (within(l1, position(l1, p[0], p[1]), eps) && within(l2, position(l2, p[0], p[1]), eps))
        put(point, p[0], p[1]);
      else
        st = 2;
    }
  }
  if (status) *status = st;
}

KQ_EXPORT void C_intsc_ptxln(const double* point, const double* line, double* foot) {
  if (!finite_n(point, 2) || !finite_n(line, 3)) return;
  double d = line[0] * point[0] + line[1] * point[1] - line[2];
  put(foot, point[0] - d * line[0], point[1] - d * line[1]);
}

// Whole line and whole circle: 0 two crossings (p1 the one at the smaller position),
// 1 touching (p1 = p2), 2 none.
KQ_EXPORT void C_intsc_lnxcr2(const double* line, const double* circle, double* p1, double* p2,
                              int32_t* status) {
  int32_t st = 2;
  if (finite_n(line, 3) && finite_n(circle, 3) && circle[2] >= 0) {
    int n = line_circle(line, circle, p1, p2);
    st = n == 2 ? 0 : n == 1 ? 1 : 2;
  }
  if (status) *status = st;
}

// Segment and arc: 0 two crossings in p1 and p2, -1 one in p1 (also touching), -2 one
// in p2, 2 none.
KQ_EXPORT void C_intsc_lnxcr3(const double* line, const double* circle, double* p1, double* p2,
                              int32_t* status) {
  int32_t st = 2;
  if (finite_n(line, 5) && finite_n(circle, 5) && circle[2] >= 0) {
    double q1[2], q2[2];
    int n = line_circle(line, circle, q1, q2);
    double eps = slack_of(std::max({circle[2], std::fabs(circle[0]), std::fabs(circle[1])}));
    double aslack = circle[2] > 0 ? eps / circle[2] : 0;
    auto keep = [&](const double* q) {
      return within(line, position(line, q[0], q[1]), eps) &&
             kq::curve::angle_in_arc(
                 kq::curve::full_angle(q[1] - circle[1], q[0] - circle[0]), circle[3],
                 circle[4], aslack);
    };
    bool k1 = n >= 1 && keep(q1), k2 = n == 2 && keep(q2);
    if (k1 && k2) {
      put(p1, q1[0], q1[1]);
      put(p2, q2[0], q2[1]);
      st = 0;
    } else if (k1) {
      put(p1, q1[0], q1[1]);
      st = -1;
    } else if (k2) {
      put(p2, q2[0], q2[1]);
      st = -2;
    }
  }
  if (status) *status = st;
}

// Whole circles: the crossing nearest `near`; 0 found (touching too), 1 none, 2 the
// circles are concentric or a radius is not valid.
KQ_EXPORT void C_intsc_crxcr(const double* c1, const double* c2, const double* near,
                             double* point, int32_t* status) {
  int32_t st = 2;
  if (finite_n(c1, 3) && finite_n(c2, 3) && finite_n(near, 2) && c1[2] >= 0 && c2[2] >= 0) {
    double dx = c2[0] - c1[0], dy = c2[1] - c1[1], d = std::hypot(dx, dy);
    double r1 = c1[2], r2 = c2[2];
    double eps = slack_of(std::max({r1, r2, std::fabs(c1[0]), std::fabs(c1[1])}));
    if (d > eps) {
      st = 1;
      if (d <= r1 + r2 + eps && d >= std::fabs(r1 - r2) - eps) {
        double a = (d * d + r1 * r1 - r2 * r2) / (2 * d);
        double h2 = r1 * r1 - a * a, h = h2 > 0 ? std::sqrt(h2) : 0.0;
        double mx = c1[0] + a * dx / d, my = c1[1] + a * dy / d;
        double ax = mx - h * dy / d, ay = my + h * dx / d;
        double bx = mx + h * dy / d, by = my - h * dx / d;
        bool first = std::hypot(ax - near[0], ay - near[1]) <= std::hypot(bx - near[0], by - near[1]);
        put(point, first ? ax : bx, first ? ay : by);
        st = 0;
      }
    }
  }
  if (status) *status = st;
}

KQ_EXPORT void C_tool1_dpsto(double* dst, const double* src, int32_t count) {
  if (dst && src && count > 0) std::memmove(dst, src, sizeof(double) * static_cast<size_t>(count));
}

KQ_EXPORT void C_tool1_dpswap(double* a, double* b, int32_t count) {
  if (a == nullptr || b == nullptr || a == b) return;
  for (int32_t i = 0; i < count; ++i) std::swap(a[i], b[i]);
}

KQ_EXPORT double C_func1_atanx(double dy, double dx) { return kq::curve::full_angle(dy, dx); }

KQ_EXPORT int32_t C_func1_nint(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(std::lround(x));
}

// The line form of the segment from start to end; status 1 when the points coincide
// or are not finite (the form is then left alone).
KQ_EXPORT void C_geom_ptlpt(const double* start, const double* end, double* line,
                            int32_t* status) {
  int32_t st = 1, code = 0;
  if (kq_fail_take("C_geom_ptlpt", &code)) {
    if (status) *status = 1;
    return;
  }
  if (finite_n(start, 2) && finite_n(end, 2) && line != nullptr) {
    double dx = end[0] - start[0], dy = end[1] - start[1], len = std::hypot(dx, dy);
    if (len > 0 && std::isfinite(len)) {
      double b = dx / len, a = -dy / len;
      line[0] = a;
      line[1] = b;
      line[2] = a * start[0] + b * start[1];
      line[3] = b * start[0] - a * start[1];
      line[4] = b * end[0] - a * end[1];
      st = 0;
    }
  }
  if (status) *status = st;
}

KQ_EXPORT double C_geom_v2dist(const double* p, const double* q) {
  if (p == nullptr || q == nullptr) return 0.0;
  return std::hypot(p[0] - q[0], p[1] - q[1]);
}

KQ_EXPORT void C_geom_v2sto(const double* src, double* dst) {
  if (src && dst) std::memmove(dst, src, 2 * sizeof(double));
}

// which = 1 when c1 is at least as near to ref as c2, else 2.
KQ_EXPORT void C_geom_v2add(const double* a, const double* b, double* out) {
  const double x = a[0] + b[0], y = a[1] + b[1];
  out[0] = x;
  out[1] = y;
}

KQ_EXPORT void C_geom_v2mult(double factor, const double* v, double* out) {
  const double x = factor * v[0], y = factor * v[1];
  out[0] = x;
  out[1] = y;
}

// Mode 2: two angles in decimal degrees, each brought into [0, 360); one within 1e-9
// degree below a full turn (the rounding of a full turn's end) is 0. An angle that is not
// finite, or another mode: status 1 and the outputs are the inputs unchanged.
KQ_EXPORT int32_t C_func1_angfix(int32_t mode, double a1, double a2, double* out1, double* out2) {
  auto fix = [](double a) {
    double r = std::fmod(a, 360.0);
    if (r < 0) r += 360.0;
    return r >= 360.0 - 1e-9 ? 0.0 : r;
  };
  const bool ok = mode == 2 && std::isfinite(a1) && std::isfinite(a2);
  if (out1) *out1 = ok ? fix(a1) : a1;
  if (out2) *out2 = ok ? fix(a2) : a2;
  return ok ? 0 : 1;
}

KQ_EXPORT void C_geom_nearpt(const double* c1, const double* c2, const double* ref,
                             int32_t* which) {
  if (which == nullptr) return;
  *which = C_geom_v2dist(c1, ref) <= C_geom_v2dist(c2, ref) ? 1 : 2;
}

// Sets flag k of a word (bit 31 - k) to value (0 or not 0); k outside 0..31 changes
// nothing.
KQ_EXPORT void C_func2_zsetb(uint32_t* word, int32_t k, int32_t value, int32_t /*width*/) {
  if (word == nullptr || k < 0 || k > 31) return;
  uint32_t bit = 1u << (31 - k);
  *word = value ? (*word | bit) : (*word & ~bit);
}
