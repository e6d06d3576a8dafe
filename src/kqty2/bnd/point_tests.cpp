// Point and element tests of boundary tracing: distances against the graded
// tolerances, where a point lies against a line, an arc or any boundary element, which
// end of an element meets a point, the line crossing with end snapping, the perimeter
// of a boundary and the closeness class of two points; with them the two junction
// helpers the tests use (the nearest point of a circle, a point on a multi-line).
//
//   distances   C_bnd_chktoler, C_bnd_chkdistp, C_bnd_chkcnct, C_crspnt
//   positions   C_bnd_chklnonp, C_bnd_chkcrinp (angle range), C_bnd_chkcronp,
//               C_bnd_chkelon, C_bnd_chkelon2, C_bnd_chkelonp, C_bnd_getpxcr,
//               C_bnd_getmlxpt
//   walk        C_bnd_nextbnd
//   crossing    C_intsc_lnxlna
//   perimeter   C_calbnd, C_bnd_calpt
//
// Position code of a point against a line: 0 the foot lies between the ends, 1 before
// the start, 2 after the end, each plus 3 when the point lies off the line by more than
// tolerance 1. None of these changes the model.
#include <cmath>
#include <initializer_list>

#include "kq/kqcurve.h"
#include "kq/kqvmi_bnd.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

// Angle-range test of an arc for a direction theta in (-pi, pi]: 0 inside, 1 outside.
int32_t chkcrang(double a1, double a2, double theta) {
  if (a1 < -kPi) {
    double k = std::trunc((kPi - a1) / kTwoPi);
    a1 += k * kTwoPi;
    a2 += k * kTwoPi;
  } else if (a2 > kTwoPi) {
    double k = std::trunc(a1 / kTwoPi);
    a1 -= k * kTwoPi;
    a2 -= k * kTwoPi;
  }
  if (a2 - a1 > kTwoPi + 0.0001) a2 -= kTwoPi;
  if (a2 <= a1) {
    if (a1 > kPi)
      a1 -= kTwoPi;
    else
      a2 += kTwoPi;
  } else if (a1 >= kPi) {
    a1 -= kTwoPi;
    a2 -= kTwoPi;
  }
  if (std::fabs(a2) - std::fabs(a1) > kTwoPi - ltol()) {
    a1 = 0.0;
    a2 = kTwoPi;
  }
  a2 += ptol();
  a1 -= ptol();
  for (double v : {theta, theta + kTwoPi, theta - kTwoPi})
    if (v >= a1 && v <= a2) return 0;
  return 1;
}

bool point_of(const int32_t* e, double* p) { return type_of(e) == 1 && doubles(e, 2, 0, p); }

bool ends_of(const int32_t* e, double* s, double* t) {
  int32_t st = 1;
  if (type_of(e) == 0) return false;
  C_mgqry_endpts(e, s, t, nullptr, nullptr, &st);
  return st == 0;
}

// Length of one element of a boundary, in model units.
double element_length(const int32_t* e) {
  double g[5];
  switch (type_of(e)) {
    case 2: {
      double s[2], t[2];
      return ends_of(e, s, t) ? dist(s, t) : 0.0;
    }
    case 3:
      return doubles(e, 5, 0, g) ? g[2] * (g[4] - g[3]) : 0.0;
    case 15: {
      int32_t n = 0, sb = 0, eb = 0;
      double st = 0, et = 0, fv = 0;
      if (C_splin_spinfo(e, &n, &sb, &st, &eb, &et, &fv) != 0) return 0.0;
      double l = C_splin_sparcl(e, sb, st, eb, et);
      if (l < 0) return 0.0;
      // A wrapped range (closed curves) runs over the seam: the rest of the curve.
      if (eb + et < sb + st) l = C_splin_sparcl(e, 1, 0.0, n, 1.0) - l;
      return l;
    }
    default:
      return 0.0;
  }
}

}  // namespace

KQ_EXPORT int32_t C_bnd_chktoler(int32_t k, const double* p1, const double* p2) {
  if (p1 == nullptr || p2 == nullptr) return 1;
  return dist(p1, p2) >= tol(k) ? 1 : 0;
}

KQ_EXPORT int32_t C_bnd_chkdistp(int32_t /*unused*/, const double* p1, const double* p2) {
  if (p1 == nullptr || p2 == nullptr) return 0;
  return dist(p1, p2) < tol(2) ? 1 : 0;
}

// 0 the element's start meets the point (tolerance 2), else 1 its end, else -1.
KQ_EXPORT int32_t C_bnd_chkcnct(const int32_t* e, const double* point) {
  double s[2], t[2];
  if (point == nullptr || !ends_of(e, s, t)) return -1;
  if (dist(s, point) < tol(2)) return 0;
  if (dist(t, point) < tol(2)) return 1;
  return -1;
}

KQ_EXPORT int32_t C_bnd_chklnonp(const double* l, const double* p, double* foot) {
  if (l == nullptr || p == nullptr) return 5;
  double u = l[1] * p[0] - l[0] * p[1];
  int32_t code = (l[3] <= u && u <= l[4]) ? 0 : (u < l[3] ? 1 : 2);
  double d = l[0] * p[0] + l[1] * p[1] - l[2];
  if (foot) foot[0] = p[0] - d * l[0], foot[1] = p[1] - d * l[1];
  if (std::fabs(d) > tol(1)) code += 3;
  return code;
}

KQ_EXPORT int32_t C_bnd_chkcrinp(const double* c, const double* p) {
  if (c == nullptr || p == nullptr) return 1;
  if (dist(c, p) < tol(1)) return 1;
  return chkcrang(c[3], c[4], std::atan2(p[1] - c[1], p[0] - c[0]));
}

KQ_EXPORT int32_t C_bnd_chkcronp(const double* c, const double* p) {
  if (c == nullptr || p == nullptr) return 3;
  if (c[2] < tol(1)) return 3;
  int32_t off = std::fabs(dist(c, p) - c[2]) > tol(1) ? 2 : 0;
  return off + C_bnd_chkcrinp(c, p);
}

KQ_EXPORT int32_t C_bnd_getpxcr(const double* p, const double* c, double* on) {
  if (p == nullptr || c == nullptr) return 1;
  double d = dist(c, p);
  if (!(d > tol(1))) return 1;
  if (on) on[0] = c[0] + (p[0] - c[0]) * c[2] / d, on[1] = c[1] + (p[1] - c[1]) * c[2] / d;
  return 0;
}

// 0 the point lies on a segment of the multi-line, 1 not, 2 not a multi-line, 3 a
// segment has no line form.
KQ_EXPORT int32_t C_bnd_getmlxpt(const int32_t* e, const double* p) {
  if (type_of(e) != 21 || p == nullptr) return 2;
  int32_t segments = (C_mgqry_getdleng(e) - 3) / 4;
  for (int32_t n = 1; n <= segments; ++n) {
    double line[5];
    if (C_bnd_getlsgmt(0, e, n, line) != 0) return 3;
    if (C_bnd_chklnonp(line, p, nullptr) == 0) return 0;
  }
  return 1;
}

// 0 the point lies on the element, 1 not (or a type without points to lie on).
KQ_EXPORT int32_t C_bnd_chkelon(const int32_t* e, const double* p) {
  if (p == nullptr) return 1;
  double g[5];
  switch (type_of(e)) {
    case 2:
      return doubles(e, 5, 0, g) && C_bnd_chklnonp(g, p, nullptr) < 3 ? 0 : 1;
    case 3: {
      double on[2];
      return doubles(e, 5, 0, g) && C_bnd_getpxcr(p, g, on) == 0 && dist(on, p) < tol(1) ? 0 : 1;
    }
    case 15: {
      double foot[2], t = 0, d = 0;
      int32_t bay = 0, st = 1;
      C_splin_ptxrp(e, p, foot, &bay, &t, &d, &st);
      return st == 0 && d < tol(15) ? 0 : 1;
    }
    case 21:
      return C_bnd_getmlxpt(e, p) == 0 ? 0 : 1;
    default:
      return 1;
  }
}

KQ_EXPORT int32_t C_bnd_chkelon2(const int32_t* e, const double* p) {
  if (p == nullptr) return 1;
  double g[5], foot[2];
  switch (type_of(e)) {
    case 2:
      return doubles(e, 5, 0, g) ? C_bnd_chklnonp(g, p, foot) : 1;
    case 3:
      return doubles(e, 5, 0, g) ? C_bnd_chkcronp(g, p) : 1;
    case 15: {
      int32_t bay = 0;
      double t = 0;
      return C_bnd_getptbay(e, p, &bay, &t);
    }
    case 21:
      return C_bnd_getmlxpt(e, p);
    default:
      return 1;
  }
}

KQ_EXPORT int32_t C_bnd_chkelonp(const int32_t* e, const int32_t* point_element) {
  double p[2];
  if (!point_of(point_element, p)) return 1;
  return C_bnd_chkelon(e, p) != 0 ? 1 : 0;
}

// The next element of a boundary search: with function key 7 the current model under
// the classes in force, otherwise every model of the traversal setting. Boundary
// copies (boundary work bit set) are stepped over, so that a search never meets the
// copies of boundaries already made, and so are the members of detail definitions
// (kq_store_placed): a detail is drawn only where its dittos place it, so its members'
// own coordinates are no place in the drawing. 0 and the next element, 1 and (0, 0) at
// the end.
KQ_EXPORT int32_t C_bnd_nextbnd(const int32_t* e, int32_t* next) {
  if (next == nullptr) return 1;
  int32_t prev[2] = {e ? e[0] : 0, e ? e[1] : 0};
  bool current_only = DLM_attn_pfk() == 7;
  for (;;) {
    int32_t r = current_only ? C_mgqry_nexte3(prev, next) : C_mgqry_nextall2(4, prev, next);
    if (r != 0 || next[1] == 0) {
      next[0] = next[1] = 0;
      return 1;
    }
    if (kq::bnd::searched(next)) return 0;
    prev[0] = next[0];
    prev[1] = next[1];
  }
}

KQ_EXPORT void C_intsc_lnxlna(int32_t mode, const double* l1, const double* l2, double* point,
                              int32_t* status) {
  int32_t st = 1;
  if (l1 != nullptr && l2 != nullptr && point != nullptr) {
    double p[2];
    int32_t found = 1;
    C_intsc_lnxln(l1, l2, p, &found);
    if (found == 0) {
      auto inside = [&](const double* l) {
        double u = l[1] * p[0] - l[0] * p[1];
        return u >= l[3] - ltol() && u <= l[4] + ltol();
      };
      if (mode < 1 || (inside(l1) && inside(l2))) {
        point[0] = p[0], point[1] = p[1];
        st = 0;
      }
    } else {
      double s1[2], e1[2], s2[2], e2[2];
      C_bnd_getlnend(l1, s1, e1);
      C_bnd_getlnend(l2, s2, e2);
      if (mode > 0) {
        if (dist(s1, s2) < tol(2) || dist(s1, e2) < tol(2)) {
          point[0] = s1[0], point[1] = s1[1];
          st = 0;
        } else if (dist(e1, s2) < tol(2) || dist(e1, e2) < tol(2)) {
          point[0] = e1[0], point[1] = e1[1];
          st = 0;
        }
      } else {
        const double o1[2] = {l1[0] * l1[2], l1[1] * l1[2]}, o2[2] = {l2[0] * l2[2], l2[1] * l2[2]};
        if (dist(o1, o2) < tol(2)) {
          const double* near = dist(s1, s2) <= dist(e1, s2) ? s1 : e1;
          point[0] = near[0], point[1] = near[1];
          st = 0;
        }
      }
    }
  }
  if (status) *status = st;
}

// Perimeter of the count elements (element pointers of two words) added to start, in
// units of the current axis; message 24 of the current block shows it unless quiet.
KQ_EXPORT double C_calbnd(int32_t quiet, int32_t count, const int32_t* elements, double start) {
  if (count <= 0 || elements == nullptr) return 0.0;
  double axis[5] = {0, 0, 0, 0, 1}, sum = start;
  int32_t st = 1;
  C_meqry_getax(&st, axis);
  double scale = axis[4] > 0 && std::isfinite(axis[4]) ? axis[4] : 1.0;
  for (int32_t i = 0; i < count; ++i) sum += element_length(elements + 2 * i) / scale;
  if (quiet == 0 && sum > 0) DLM_msg_pcmsgd(24, 1, &sum);
  return sum;
}

// For each element its start (ends[i] 0) or end point (otherwise) into points; an
// element without end points gives (0, 0).
KQ_EXPORT void C_bnd_calpt(int32_t count, const int32_t* elements, const int32_t* ends,
                           double* points) {
  if (elements == nullptr || ends == nullptr || points == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    double s[2] = {0, 0}, t[2] = {0, 0};
    if (!ends_of(elements + 2 * i, s, t)) s[0] = s[1] = t[0] = t[1] = 0;
    const double* p = ends[i] == 0 ? s : t;
    points[2 * i] = p[0];
    points[2 * i + 1] = p[1];
  }
}

KQ_EXPORT int32_t C_crspnt(const double* p1, const double* p2, int32_t* result) {
  int32_t r = 0;
  if (p1 != nullptr && p2 != nullptr) {
    double dx = std::fabs(p1[0] - p2[0]), dy = std::fabs(p1[1] - p2[1]), t = ltol();
    if (HCPRM.w[2] == 1)
      r = (dx <= 20 * t && dy <= 20 * t) ? 1 : (dx < 500 * t && dy < 500 * t) ? 2 : 0;
    else
      r = (dx <= 10 * t && dy <= 10 * t) ? 1 : 0;
  }
  if (result) *result = r;
  return r;
}
