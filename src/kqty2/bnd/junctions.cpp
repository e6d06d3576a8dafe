// Junction points of element pairs (exported, declared in kq/kqty2.h):
//
//   pairs     C_bnd_getrelpt (knowing the direction of element 1), C_bnd_getpoint
//   ends      C_bnd_getendp, C_bnd_getdirs (direction flags of a chain)
//   closed    C_bnd_getlxcr (line x circle), C_bnd_getcxcr (circle x circle),
//             C_bnd_getcxcr2 (arc x arc)
//
// None of these changes the model; getdirs and getcxcr2 may rewrite arc angles near
// 2 pi to 0.0 in the caller's geometry. C_bnd_getpoint puts UNITS.ltol back on every
// way out.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "kq/kqcurve.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/abf/intersections.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

bool finite5(const double* g) {
  for (int i = 0; i < 5; ++i)
    if (!std::isfinite(g[i])) return false;
  return true;
}

// A line or circle form read from the element; false when the data are bad.
bool form_of(const int32_t* e, double* g) { return doubles(e, 5, 0, g) && finite5(g); }

// Position code of a point against a line, less the direction flag, is 1 or 4: the
// point lies behind the end at which the line is entered.
bool behind_entry(const double* line, const double* p, int32_t flag) {
  int32_t code = C_bnd_chklnonp(line, p, nullptr) - flag;
  return code == 1 || code == 4;
}

int32_t near_point(const int32_t* e1, const int32_t* e2, const double* pick, double* j) {
  int32_t st = 1;
  C_intsc_point(e1, e2, pick, pick, j, &st);
  return st == 0 ? 0 : 1;
}

// Two arcs that touch (their crossings lie within tolerance 1 of each other) touch at
// the point between the crossings, which at a shared end of two arcs meeting at a small
// kink lies a little beyond the end of one arc or both: outside its angle range by up to
// tolerance 1 over the radius. When the point lies outside an arc's range and an end
// of that arc lies within tolerance 1 of it, the touching point is that end.
void snap_to_end(double* arc1, double* arc2, double* p) {
  for (double* arc : {arc1, arc2}) {
    if (C_abf_ckcir(arc) || C_bnd_chkcrinp(arc, p) == 0) continue;
    double s[2], e[2];
    C_bnd_getcrend(arc, s, e);
    const double ds = dist(p, s), de = dist(p, e);
    const double* end = ds <= de ? s : e;
    if (std::min(ds, de) < tol(1)) p[0] = end[0], p[1] = end[1];
  }
}

}  // namespace

KQ_EXPORT void C_bnd_getendp(const int32_t* e, int32_t end, double* point) {
  if (point == nullptr) return;
  int32_t gt = type_of(e);
  if (gt == 0) return;
  if (gt == 1) {
    double xy[2];
    if (doubles(e, 2, 0, xy)) point[0] = xy[0], point[1] = xy[1];
    return;
  }
  double s[2], t[2], a[2], b[2];
  int32_t st = 1;
  C_mgqry_endpts(e, s, t, a, b, &st);
  if (st != 0) return;
  const double* q = end == 0 ? s : t;
  point[0] = q[0];
  point[1] = q[1];
}

KQ_EXPORT int32_t C_bnd_getpoint(const int32_t* e1, const int32_t* e2, const double* near1,
                                 const double* near2, double* j) {
  if (e1 == nullptr || e2 == nullptr || near1 == nullptr || near2 == nullptr || j == nullptr)
    return 2;
  const double saved = UNITS.lentol;
  int32_t t1 = type_of(e1), t2 = type_of(e2), st = 1;
  if (t1 == 15 || t2 == 15) UNITS.lentol = 0.1 * ptol();
  double l1[5], l2[5], q[2];
  if (t1 == 2 && t2 == 2 && form_of(e1, l1) && form_of(e2, l2) && C_abf_lnxln(l1, l2, q) == 0) {
    j[0] = q[0];
    j[1] = q[1];
    st = 0;
  } else {
    C_intsc_point(e1, e2, near1, near2, j, &st);
  }
  UNITS.lentol = saved;
  return st;
}

KQ_EXPORT int32_t C_bnd_getrelpt(const int32_t* e1, const int32_t* e2, int32_t flag,
                                 const double* pick, double* j) {
  if (e1 == nullptr || e2 == nullptr || pick == nullptr || j == nullptr) return 1;
  if (C_abf_elmsame(e1, e2)) return 1;
  int32_t t1 = type_of(e1), t2 = type_of(e2);
  double g1[5], g2[5];
  if (t1 == 1) return near_point(e1, e2, pick, j);
  if (t1 == 2) {
    if (!form_of(e1, g1)) return 1;
    switch (t2) {
      case 1: {
        double p[2], foot[2];
        if (!doubles(e2, 2, 0, p) || !std::isfinite(p[0]) || !std::isfinite(p[1])) return 1;
        if (behind_entry(g1, p, flag)) return 1;
        C_bnd_chklnonp(g1, p, foot);
        j[0] = foot[0];
        j[1] = foot[1];
        return 0;
      }
      case 2: {
        if (!form_of(e2, g2)) return 1;
        double q[2];
        int32_t r = C_abf_lnxln(g1, g2, q);
        if (r == 0) {
          j[0] = q[0];
          j[1] = q[1];
          return 0;
        }
        if (r == 1) {
          int32_t st = 1;
          C_intsc_lnxln(g1, g2, q, &st);
          if (st != 0) return 1;
          j[0] = q[0];
          j[1] = q[1];
          return 0;
        }
        if (r == 3) return 1;
        double leave[2], s2[2], e2p[2];
        int32_t which = 0;
        C_bnd_getendp(e1, flag == 0 ? 1 : 0, leave);
        C_bnd_getlnend(g2, s2, e2p);
        C_geom_nearpt(s2, e2p, leave, &which);
        const double* q2 = which == 1 ? s2 : e2p;
        j[0] = q2[0];
        j[1] = q2[1];
        return 0;
      }
      case 3: {
        if (!form_of(e2, g2)) return 1;
        double p1[2], p2[2];
        int32_t st = 2;
        C_intsc_lnxcr2(g1, g2, p1, p2, &st);
        if (st != 0 && st != 1) return 1;
        bool keep1 = !behind_entry(g1, p1, flag);
        const double* q = keep1 ? p1 : nullptr;
        if (st == 0 && !behind_entry(g1, p2, flag)) {
          if (!keep1) {
            q = p2;
          } else {
            int32_t which = 0;
            C_geom_nearpt(p1, p2, pick, &which);
            q = which == 1 ? p1 : p2;
          }
        }
        if (q == nullptr) return 1;
        j[0] = q[0];
        j[1] = q[1];
        return 0;
      }
      case 15:
        return near_point(e1, e2, pick, j);
      default:
        return 1;
    }
  }
  if (t1 == 3) {
    if (t2 == 1 || t2 == 2 || t2 == 3) return near_point(e1, e2, pick, j);
    if (t2 == 15) return C_bnd_getpoint(e1, e2, pick, pick, j) == 0 ? 0 : 1;
    return 1;
  }
  if (t1 == 15) {
    if (t2 == 1) {
      double q[2];
      if (near_point(e1, e2, pick, q) != 0) return 1;
      int32_t bay = 0;
      double t = 0;
      if (C_bnd_getptbay(e1, q, &bay, &t) != 0) return 1;
      j[0] = q[0];
      j[1] = q[1];
      return 0;
    }
    if (t2 == 2 || t2 == 3 || t2 == 15) return C_bnd_getpoint(e1, e2, pick, pick, j) == 0 ? 0 : 1;
  }
  return 1;
}

KQ_EXPORT int32_t C_bnd_getdirs(int32_t count, double* running, int32_t type, double* geometries,
                                int32_t* flags) {
  if (count < 0 || running == nullptr || (count > 0 && (geometries == nullptr || flags == nullptr)))
    return 1;
  for (int32_t i = 0; i < count; ++i) {
    double* g = geometries + 5 * i;
    double s[2], e[2];
    if (type == 3)
      C_bnd_getcrend(g, s, e);
    else
      C_bnd_getlnend(g, s, e);
    const double tl = ltol();
    if (std::fabs(running[0] - s[0]) < tl && std::fabs(running[1] - s[1]) < tl) {
      flags[i] = 0;
      running[0] = e[0], running[1] = e[1];
    } else if (std::fabs(running[0] - e[0]) < tl && std::fabs(running[1] - e[1]) < tl) {
      flags[i] = 1;
      running[0] = s[0], running[1] = s[1];
    } else {
      return 1;
    }
  }
  return 0;
}

KQ_EXPORT int32_t C_bnd_getlxcr(const double* l, const double* c, double* p1, double* p2) {
  if (l == nullptr || c == nullptr || !finite5(l) || !std::isfinite(c[0]) ||
      !std::isfinite(c[1]) || !std::isfinite(c[2]))
    return 0;
  double h0 = std::fabs(l[0] * c[0] + l[1] * c[1] - l[2]);
  double e = h0 - c[2], eps = 0.1 * ltol() * c[2];
  if (e >= eps) return 0;
  // Foot of the centre on the line.
  double s = l[0] * c[0] + l[1] * c[1] - l[2];
  double fx = c[0] - s * l[0], fy = c[1] - s * l[1];
  if (e <= -eps) {
    double h = std::sqrt(std::max(0.0, c[2] * c[2] - h0 * h0));
    if (p1) p1[0] = fx + l[1] * h, p1[1] = fy - l[0] * h;
    if (p2) p2[0] = fx - l[1] * h, p2[1] = fy + l[0] * h;
    return 2;
  }
  if (p1) p1[0] = fx, p1[1] = fy;
  return 1;
}

KQ_EXPORT int32_t C_bnd_getcxcr(const double* c1, const double* c2, double* p1, double* p2) {
  if (c1 == nullptr || c2 == nullptr) return 2;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(c1[i]) || !std::isfinite(c2[i])) return 2;
  const double* a = c1[2] < c2[2] ? c1 : c2;  // the smaller circle, circle 2 when equal
  const double* b = a == c1 ? c2 : c1;
  double dx = b[0] - a[0], dy = b[1] - a[1], d = std::hypot(dx, dy);
  if (d < tol(1)) return 3;
  double m = (d * d + a[2] * a[2] - b[2] * b[2]) / (2 * d);
  double e = a[2] - std::fabs(m);
  if (e < -tol(1)) return 2;
  // The circles touch when their two crossings lie within tolerance 1 of the chord's
  // midpoint: the half chord h, a length like the tolerance, decides. (The depth e of
  // the chord inside A grows only with h squared, h ~ sqrt(2 rA e): two circles that
  // cross at a shallow angle, as arcs meeting with a kink of a degree or two do, have
  // an e below the tolerance while their crossings lie far apart, and one point between
  // them would be no junction of either arc.)
  const double h2 = e * (a[2] + std::fabs(m));  // rA^2 - m^2, without the cancellation
  const double h = h2 > 0 ? std::sqrt(h2) : 0.0;
  if (h < tol(1)) {
    if (p1) p1[0] = a[0] + m * dx / d, p1[1] = a[1] + m * dy / d;
    return 1;
  }
  if (p1) p1[0] = a[0] + (m * dx - h * dy) / d, p1[1] = a[1] + (m * dy + h * dx) / d;
  if (p2) p2[0] = a[0] + (m * dx + h * dy) / d, p2[1] = a[1] + (m * dy - h * dx) / d;
  return 0;
}

KQ_EXPORT int32_t C_bnd_getcxcr2(double* arc1, double* arc2, double* p1, double* p2) {
  if (arc1 == nullptr || arc2 == nullptr || p1 == nullptr || p2 == nullptr) return 0;
  if (!finite5(arc1) || !finite5(arc2)) return 0;
  int32_t r = C_bnd_getcxcr(arc1, arc2, p1, p2), k = 0;
  if (r == 2) return 0;
  if (r == 1) snap_to_end(arc1, arc2, p1);
  if (r == 0 || r == 1) {
    if (C_bnd_chkcrinp(arc1, p1) == 0 && C_bnd_chkcrinp(arc2, p1) == 0) k = 1;
    if (r == 0 && C_bnd_chkcrinp(arc1, p2) == 0 && C_bnd_chkcrinp(arc2, p2) == 0) k += 2;
  } else {
    double s1[2], e1[2];
    C_bnd_getcrend(arc1, s1, e1);
    C_bnd_getcrend(arc2, p1, p2);
    if (dist(p1, s1) < tol(1) || dist(p1, e1) < tol(1)) k = 1;
    if (dist(p2, s1) < tol(1) || dist(p2, e1) < tol(1)) k += 2;
    if (k == 0)
      return C_bnd_chkcrinp(arc1, p1) != 0 || C_bnd_chkcrinp(arc1, p2) != 0 ? 3 : 0;
  }
  if (k == 2) {
    p1[0] = p2[0];
    p1[1] = p2[1];
    return 1;
  }
  if (k == 3) return dist(p1, p2) >= tol(3) ? 2 : 1;
  return k;
}
