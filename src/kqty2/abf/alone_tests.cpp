// Single-element loops and self-crossings (declared in alone_tests.h).
//
// The alone tests walk the marked elements (work word not 0, the element type set by
// the ray search; during a search only those near the start element) and count their
// contacts with the start element; two counted
// contacts end the test. A later element that meets the start element again at the
// point remembered from the first contact adds nothing, so that two elements ending at
// the same point of a circle count once. Curve calls that must see a finer tolerance
// get it for the call alone (tolerance_scope.h).
//
// The spline closing writes two records when the closed part crosses itself at its
// closing point. When the curve crosses itself but none of its crossings is the
// closing point, no records are written and the finder walks (result 1).
#include "src/kqty2/abf/alone_tests.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kq/kqcurve.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/abf/intersections.h"
#include "src/kqty2/abf/nearby.h"
#include "src/kqty2/abf/start_candidates.h"
#include "src/kqty2/abf/tolerance_scope.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;
using kq::abf::kListRoom;
using kq::abf::ScaledTolerance;

namespace {

enum class Test { kCircle, kEllipse, kSpline, kMulti };

constexpr double kFullEllipse[4] = {1.0, 0.0, 4.0, 1.0};

// Contacts of one element, and the points that the repeated-contact rule compares.
struct Contact {
  int32_t count = 0;
  bool rule = false;  // takes part in the repeated-contact rule
  double first[2] = {0, 0};
  double second[2] = {0, 0};
  bool has_second = false;
};

// The contacts of m points: 2 points at one place count `same`, else m.
int32_t counted(int32_t m, const double* pts, double factor, int32_t same) {
  if (m == 2 && C_abf_ptsame(pts, pts + 2, factor)) return same;
  return m;
}

// Splines and multi-lines: single points do not count, nor two at one place.
int32_t counted_closed(int32_t m, const double* pts) {
  if (m <= 1) return 0;
  return counted(m, pts, 10.0, 0);
}

void take_points(Contact& c, int32_t m, const double* pts) {
  if (m >= 1) std::memcpy(c.first, pts, sizeof c.first);
  if (m >= 2) {
    std::memcpy(c.second, pts + 2, sizeof c.second);
    c.has_second = true;
  }
}

bool is_polyline(const int32_t* e) { return C_mgqry_getsgt(e) == 3; }

// A negative intersection result as the test passes it on.
int32_t passed_on(int32_t r) { return r == -2 || r == -3 ? r : -1; }

// The contacts of element e (work word `work`) with the start element under a test.
// 0 done, or a negative test result.
int32_t contacts(Test test, const abf_elm& s, const double* R, const int32_t* e,
                 int32_t work, Contact& c) {
  double pts[2 * (kListRoom + 4)] = {}, pa[2 * (kListRoom + 4)], pb[2 * (kListRoom + 4)];
  double form[5];
  int32_t m = 0;
  if (work == 2 || work == 3) {
    if (!doubles(e, 5, 0, form)) return -1;
  }
  switch (test) {
    case Test::kCircle: {
      const double* circle = s.geom;
      if (work == 2 || work == 3) {
        double p1[2] = {0, 0}, p2[2] = {0, 0};
        int32_t st = 2;
        if (work == 2)
          C_intsc_lnxcr3(form, circle, p1, p2, &st);
        else
          C_bnd_crxcr2(form, circle, p1, p2, &st);
        c.rule = true;
        if (st == 0) {
          c.count = C_abf_ptsame(p1, p2, 5.0) ? 1 : 2;
          std::memcpy(c.first, p1, sizeof c.first);
        } else if (st < 0 || (work == 3 && st == 1)) {
          c.count = 1;
          std::memcpy(c.first, st == -2 ? p2 : p1, sizeof c.first);
        }
        return 0;
      }
      if (work == 15) {
        pts[0] = 2.0 * kListRoom;
        {
          ScaledTolerance fine(0.01);
          m = is_polyline(e) ? C_abf_mlxcr(e, nullptr, circle, pts, pa)
                             : C_intsc_spxcr2(e, nullptr, circle, pts, pa);
        }
        if (m < 0) return is_polyline(e) ? -1 : passed_on(m);
        c.count = counted(m, pts, 10.0, 1);
      } else if (work == 21) {
        m = C_abf_mlxcr(e, nullptr, circle, pts, pa);
        if (m < 0) return -1;
        c.count = counted(m, pts, 5.0, 0);
      }
      take_points(c, m, pts);
      return 0;
    }
    case Test::kEllipse:
    case Test::kSpline: {
      const bool ellipse = test == Test::kEllipse;
      c.rule = true;
      if (work == 2) {
        pts[0] = ellipse ? 4.0 : 2.0 * kListRoom;
        {
          ScaledTolerance fine(0.01);
          m = C_intsc_spxln2(s.elm, R, form, pts, pa);
        }
        if (m < 0) return -1;
        if (!ellipse) {
          c.count = counted_closed(m, pts);
        } else if (m == 1) {
          // A line ending on the ellipse touches it only when it comes from inside.
          double ends[4];
          C_abf_lnends(form, ends);
          const double* other = nullptr;
          if (C_abf_ptsame(pts, ends, 10.0)) other = ends + 2;
          else if (C_abf_ptsame(pts, ends + 2, 10.0)) other = ends;
          c.count = other != nullptr && C_abf_elincpt(s.elm, other) != 0 ? 0 : 1;
        } else {
          c.count = counted(m, pts, 10.0, 1);
        }
      } else if (work == 3) {
        pts[0] = ellipse ? 8.0 : 2.0 * kListRoom;
        {
          ScaledTolerance fine(0.01);
          m = C_intsc_spxcr2(s.elm, R, form, pts, pa);
        }
        if (m < 0) return passed_on(m);
        c.count = ellipse ? counted(m, pts, 10.0, 1) : counted_closed(m, pts);
      } else if (work == 15 || work == 21) {
        pts[0] = 2.0 * kListRoom;
        if (work == 21 || is_polyline(e)) {
          m = C_abf_mlxsp(e, nullptr, s.elm, R, pts, pa, pb);
        } else {
          ScaledTolerance fine(0.01);
          m = C_abf_spxsp2(s.elm, R, e, nullptr, pts, pa, pb);
        }
        if (m < 0) return -1;
        c.count = ellipse ? counted(m, pts, 10.0, 1) : counted_closed(m, pts);
      }
      take_points(c, m, pts);
      return 0;
    }
    case Test::kMulti: {
      c.rule = true;
      if (work == 2) {
        m = C_abf_mlxln(s.elm, R, form, pts, pa);
        if (m < 0) return -1;
      } else if (work == 3) {
        m = C_abf_mlxcr(s.elm, R, form, pts, pa);
        if (m < 0) return passed_on(m);
      } else if (work == 15 && !is_polyline(e)) {
        ScaledTolerance fine(0.01);
        m = C_abf_mlxsp(s.elm, R, e, nullptr, pts, pa, pb);
        if (m < 0) return -1;
      } else if (work == 15 || work == 21) {
        m = C_abf_mlxml(s.elm, R, e, nullptr, pts, pa, pb);
        if (m < 0) return -1;
      }
      c.count = counted_closed(m, pts);
      take_points(c, m, pts);
      return 0;
    }
  }
  return 0;
}

// The shared walk: 1 alone, 0 not alone, negative on an intersection error. During a
// search (the finder's marks in use) only the marked elements the extent index gives
// near the start element are met, in the walk's order: the others' boxes do not come
// near it, so they make no contact.
int32_t alone(Test test, const abf_elm& s, const double* R) {
  C_mgoper_rstnexte(1);
  int32_t count = 0, rc = 1;
  bool remembered = false;
  double mem[2] = {0, 0};
  // One element: false ends the walk.
  const bool in_search = kq::abf::marked_lists_in_use();
  auto visit = [&](const int32_t* e) {
    const int32_t work = in_search ? kq::abf::mark(e) : C_mgqry_getwork(e);
    if (work == 0 || C_abf_elmsame(e, s.elm)) return true;
    Contact c;
    int32_t r = contacts(test, s, R, e, work, c);
    if (r < 0) {
      rc = r;
      return false;
    }
    if (c.count <= 0) return true;
    if (c.rule) {
      const double* probe = test == Test::kSpline ? (c.has_second ? c.second : nullptr) : c.first;
      if (remembered && probe != nullptr && C_abf_ptsame(probe, mem, test == Test::kCircle ? 5.0 : 10.0))
        return true;
      if (!remembered) {
        std::memcpy(mem, c.first, sizeof mem);
        remembered = true;
      }
    }
    count += c.count;
    if (count >= 2) {
      rc = 0;
      return false;
    }
    return true;
  };
  std::vector<int32_t> near;
  bool indexed = false;
  if (in_search) {
    try {
      indexed = kq::abf::near_elements(kq::abf::element_region(s.elm), near);
    } catch (const std::bad_alloc&) {
      indexed = false;
    }
  }
  if (indexed) {
    for (size_t i = 0; i < near.size(); i += 2)
      if (!visit(&near[i])) break;
  } else {
    kq::abf::each_walked(visit);
  }
  C_mgoper_rstnexte(2);
  return rc;
}

bool read_start(const void* start, abf_elm& s) {
  if (start == nullptr) return false;
  std::memcpy(&s, start, sizeof s);
  return true;
}

void write(void* results, int32_t i, const abf_elm& s, const double* geom, int32_t n) {
  abf_rslt r{};
  std::memcpy(r.elm, s.elm, sizeof r.elm);
  r.type = s.type;
  r.dir = s.dir;
  std::memcpy(r.geom, geom, n * sizeof(double));
  kq::abf::put_result(results, i, r);
}

int32_t one_result(int32_t r) {
  if (r == -2) return -2;
  if (r == -3) return -100;
  return r < 0 ? -1 : 1;
}

double clamp01(double t) { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); }

}  // namespace

// The spline closing after the spline test found the part alone.
int32_t kq::abf::spline_closing(const abf_elm& s, const double* part, void* results) {
  const double tb = clamp01(part[2]), ta = clamp01(part[3]), n = part[4], a = part[6];
  const int32_t fa = to_int(a), fb = to_int(a + n);
  const double pt = ptol();
  double pb = tb - pt, first_pc = ta;
  if (tb - pt < 0) {
    pb = tb;
    first_pc = ta + pt;
  }
  bool crosses = false;
  for (int32_t k = fa; k <= fb - 1 && !crosses; ++k) {
    kq_curve_hit hits[10];
    int32_t count = 0, st = 0;
    C_splin_intrp(s.elm, k + 1, fb - k, pt, pb, 0.0, s.elm, k, 1, k == fa ? first_pc : 0.0, 1.0,
                  0.0, 10, &count, hits, &st);
    crosses = count > 0;
  }
  if (!crosses) {
    const double range[4] = {a, ta, a + n, tb};
    write(results, 0, s, range, 4);
    return 0;
  }
  double pts[20], A[20], B[20];
  const int32_t count = kq::abf::rpxrp2(s.elm, pts, A, B, 10);
  if (count < 2) return 1;
  for (int32_t j = 0; j <= count - 2; ++j) {
    if (!C_abf_ptsame(pts + 2 * j, part, 5.0)) continue;
    const double r0[4] = {A[2 * j], A[2 * j + 1], A[2 * j + 2], A[2 * j + 3]};
    const double r1[4] = {B[2 * j + 2], B[2 * j + 3], B[2 * j], B[2 * j + 1]};
    write(results, 0, s, r0, 4);
    write(results, 1, s, r1, 4);
    return 2;
  }
  return 1;  // no crossing at the closing point: the records are not settled, walk
}

namespace {

int32_t sub_type(const abf_elm& s) { return C_mgqry_getsgt(s.elm); }

}  // namespace

int32_t C_abf_CirBndry(const void* start) {
  abf_elm s;
  if (!read_start(start, s) || s.type != 3 || type_of(s.elm) != 3) return 0;
  for (double v : s.geom)
    if (!std::isfinite(v)) return 0;
  if (!C_abf_ckcir(s.geom)) return 0;
  return alone(Test::kCircle, s, nullptr);
}

int32_t C_abf_ElpBndry(const void* start) {
  abf_elm s;
  if (!read_start(start, s) || s.type != 15 || type_of(s.elm) != 15 || sub_type(s) != 1) return 0;
  double stored[4];
  if (!doubles(s.elm, 4, 0, stored) || !C_abf_ckelp(stored)) return 0;
  return alone(Test::kEllipse, s, kFullEllipse);
}

int32_t C_abf_SplBndry(const double* point, const void* start, double* part) {
  (void)point;
  abf_elm s;
  if (!read_start(start, s) || part == nullptr || s.type != 15 || type_of(s.elm) != 15) return 0;
  const int32_t sgt = sub_type(s);
  if (sgt != 0 && sgt != 2) return 0;
  int32_t st = 1;
  C_splin_rpxrp2(s.elm, s.pt, part, &st);
  if (st != 0) return 0;
  const double R[4] = {part[6], part[3], part[6] + part[4], part[2]};
  return alone(Test::kSpline, s, R);
}

int32_t C_abf_MltBndry(const double* point, const void* start, double* part) {
  abf_elm s;
  if (!read_start(start, s) || part == nullptr || point == nullptr) return 0;
  const int32_t gt = type_of(s.elm);
  if (!(gt == 21 || (gt == 15 && sub_type(s) == 3)) || s.type != gt) return 0;
  int32_t st = 1;
  C_intsc_mltxmlt(s.elm, point, part, &st);
  if (st != 0) return 0;
  const double R[4] = {part[5], part[3], part[4], part[2]};
  return alone(Test::kMulti, s, R);
}

int32_t C_abf_OneBndry(const double* point, const void* start, void* results) {
  abf_elm s;
  if (!read_start(start, s) || results == nullptr) return -1;
  double part[7] = {};
  int32_t r = 0;
  if (s.type == 3) {
    r = C_abf_CirBndry(&s);
    if (r == 1) {
      write(results, 0, s, s.geom, 5);
      return 0;
    }
  } else if (s.type == 15 && (sub_type(s) == 0 || sub_type(s) == 2)) {
    r = C_abf_SplBndry(point, &s, part);
    if (r == 1) return kq::abf::spline_closing(s, part, results);
  } else if ((s.type == 15 && sub_type(s) == 3) || s.type == 21) {
    r = C_abf_MltBndry(point, &s, part);
    if (r == 1) {
      const double range[4] = {part[5], part[3], part[4], part[2]};
      write(results, 0, s, range, 4);
      return 0;
    }
  } else if (s.type == 15) {
    r = C_abf_ElpBndry(&s);
    if (r == 1) {
      write(results, 0, s, kFullEllipse, 4);
      return 0;
    }
  }
  return one_result(r);
}

// ---------------------------------------------------------------- self-crossings

int32_t kq::abf::rpxrp2(const int32_t* curve, double* points, double* A, double* B,
                        int32_t room) {
  if (curve == nullptr || points == nullptr || A == nullptr || B == nullptr || room < 1) return 0;
  int32_t N = 0, s = 0, e = 0;
  double st_t = 0, et = 0, value = 0;
  if (type_of(curve) != 15 || C_splin_spinfo(curve, &N, &s, &st_t, &e, &et, &value) != 0) return 0;
  if (C_mgqry_getsgt(curve) == 1) N = 4;
  int32_t m = 0;
  for (int32_t k = s; k <= e - 1; ++k) {
    kq_curve_hit hits[10];
    int32_t count = 0, status = 0;
    C_splin_intrp(curve, k + 1, e - k, 0.0, 1.0, value, curve, k, 1, 0.0, 1.0, value, 10, &count,
                  hits, &status);
    if (count > 0 && status != 0) return 0;
    double V[2] = {0, 0};
    C_abf_baytopt(curve, k, 1.0, V);
    for (int32_t i = 0; i < count; ++i) {
      const double t1 = clamp01(hits[i].t1), t2 = clamp01(hits[i].t2), b = hits[i].bay1;
      const double q[2] = {hits[i].x, hits[i].y};
      if (to_int(b) == 1 && C_abf_ptsame(q, V, 10.0)) continue;
      auto within = [N](double bay, double t) {
        return (bay > 1 || (bay == 1 && t >= 0)) && (bay < N || (bay == N && t <= 1));
      };
      if (!within(k + b, t1) && !within(k, t2)) continue;
      if (m == room) return -3;
      points[2 * m] = q[0];
      points[2 * m + 1] = q[1];
      A[2 * m] = k;
      A[2 * m + 1] = t2;
      B[2 * m] = k + b;
      B[2 * m + 1] = t1;
      ++m;
    }
  }
  return m;
}

int32_t kq::abf::mltxmlt(const int32_t* e, const double* range, double* points, double* A,
                         double* B, int32_t room) {
  if (e == nullptr || points == nullptr || A == nullptr || B == nullptr || room < 1) return 0;
  int32_t gt = 0, sgt = 0, show = 0, length = 0;
  int32_t status = 1;
  C_mgqry_ptrchk(e, &status);
  if (status != 0 || C_mgqry_gethdr(e, &gt, &sgt, &show, &length) != 0) return 0;
  if (!(gt == 21 || (gt == 15 && sgt == 3)) || length > 200) return 0;
  double xy[200];
  const int32_t ndoubles = gt == 21 ? (length - 2) / 2 : (length - 8) / 2;
  const int32_t first = gt == 21 ? 1 : 4;
  if (ndoubles < 8 || !doubles(e, ndoubles, first, xy)) return 0;
  for (int32_t i = 0; i < ndoubles; ++i)
    if (!std::isfinite(xy[i])) return 0;
  if (range != nullptr)
    for (int32_t i = 0; i < 4; ++i)
      if (!std::isfinite(range[i])) return 0;
  const int32_t np = ndoubles / 2;
  int32_t m = 0;
  for (int32_t i = 0; i + 1 < np; ++i) {
    const double *pi = xy + 2 * i, *pi1 = xy + 2 * i + 2;
    double li[5];
    int32_t si = 1;
    C_geom_ptlpt(pi, pi1, li, &si);
    if (si != 0) continue;
    for (int32_t j = i + 2; j + 1 < np; ++j) {
      const double *pj = xy + 2 * j, *pj1 = xy + 2 * j + 2;
      double lj[5], x[2];
      int32_t sj = 1, sx = 1;
      C_geom_ptlpt(pj, pj1, lj, &sj);
      if (sj != 0) continue;
      C_intsc_lnxln2(li, lj, x, &sx);
      if (sx != 0) continue;
      const double a[2] = {double(i + 1), C_geom_v2dist(x, pi) / C_geom_v2dist(pi1, pi)};
      const double b[2] = {double(j + 1), C_geom_v2dist(x, pj) / C_geom_v2dist(pj1, pj)};
      if (range != nullptr && (C_abf_baycmp2(a, range) == 1 || C_abf_baycmp2(b, range + 2) == 2))
        continue;
      if (m == room) return -3;
      points[2 * m] = x[0];
      points[2 * m + 1] = x[1];
      std::memcpy(A + 2 * m, a, sizeof a);
      std::memcpy(B + 2 * m, b, sizeof b);
      ++m;
    }
  }
  return m;
}

int32_t C_abf_rpxrp2(const int32_t* curve, const double* range, double* points, double* a,
                     double* b) {
  (void)range;  // the whole stored range is searched
  return kq::abf::rpxrp2(curve, points, a, b, kListRoom);
}

int32_t C_abf_mltxmlt(const int32_t* element, const double* range, double* points, double* a,
                      double* b) {
  return kq::abf::mltxmlt(element, range, points, a, b, kListRoom);
}
