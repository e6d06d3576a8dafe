// Intersection routines of the automatic boundary finder (declared in intersections.h).
//
//   C_abf_lnxln   two line forms: one point, none, or the kind of collinear overlap
//   C_abf_mlx*    a multi-line segment by segment with a curve, line, circle or
//                 multi-line; positions (k, d1 / d2) on segment k
//   C_abf_spxsp2  two curves, hits snapped to the curve ends and kept inside both ranges
//
// Multi-lines of 100 or more segments give -3, as does a point on a zero-length
// segment. More points than the caller's list holds give -3 too: the list holds the
// first ones. Two multi-lines are the same element only when both pointer words agree,
// since the finder walks several models at once.
#include "src/kqty2/abf/intersections.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <algorithm>

#include "kq/kqcurve.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/abf/tolerance_scope.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

constexpr int32_t kMaxSegments = 99;
constexpr int32_t kTooMany = -3;

using kq::abf::ScaledTolerance;

// A prepared multi-line: its n + 1 points and the segments of its range.
struct Chain {
  double xy[2 * (kMaxSegments + 1)];
  int32_t n = 0;        // segments
  int32_t first = 1;    // first segment of the range
  int32_t last = 0;     // last segment of the range
  double ta = 0.0, tb = 1.0;
  bool trim_first = false, trim_last = false;

  const double* p(int32_t i) const { return xy + 2 * i; }

  // Start and end of segment k trimmed to the range.
  void ends(int32_t k, double* s, double* e) const {
    const double *p0 = p(k - 1), *q0 = p(k);
    double u0 = (k == first && trim_first) ? ta : 0.0;
    double u1 = (k == last && trim_last) ? tb : 1.0;
    s[0] = p0[0] + (q0[0] - p0[0]) * u0;
    s[1] = p0[1] + (q0[1] - p0[1]) * u0;
    e[0] = p0[0] + (q0[0] - p0[0]) * u1;
    e[1] = p0[1] + (q0[1] - p0[1]) * u1;
  }

  // Position (k, d1 / d2) of a point on segment k; false for a zero-length segment.
  bool position(int32_t k, const double* q, double* pos) const {
    double d1 = 0, d2 = 0;
    C_ptvpt(p(k - 1), q, &d1);
    C_ptvpt(p(k - 1), p(k), &d2);
    if (d2 == 0.0) return false;
    pos[0] = k;
    pos[1] = d1 / d2;
    return true;
  }
};

bool finite_all(const double* v, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// 0 prepared, -1 not a multi-line (or its data do not hold its points), -3 100 or more
// segments.
int32_t prepare(const int32_t* e, const double* range, Chain& c) {
  int32_t gt = type_of(e), first_double = 0;
  if (gt == 21) {
    double count = 0;
    if (!doubles(e, 1, 0, &count) || !std::isfinite(count)) return -1;
    c.n = to_int(count - 1.0);
    first_double = 1;
  } else if (gt == 15 && C_mgqry_getsgt(e) == 3) {
    c.n = (C_mgqry_getdleng(e) - 8) / 4 - 1;
    first_double = 4;
  } else {
    return -1;
  }
  if (c.n > kMaxSegments) return kTooMany;
  if (c.n < 1) {
    c.n = 0;
    c.last = 0;
    return 0;
  }
  if (!doubles(e, 2 * (c.n + 1), first_double, c.xy) || !finite_all(c.xy, 2 * (c.n + 1)))
    return -1;
  if (range == nullptr) {
    c.first = 1;
    c.last = c.n;
    return 0;
  }
  if (!finite_all(range, 4)) return -1;
  c.first = to_int(range[0]);
  c.last = to_int(range[2]);
  c.ta = range[1];
  c.tb = range[3];
  c.trim_first = c.trim_last = true;
  return 0;
}

// Appends a point with up to two positions; false when the list is full.
struct Out {
  double* points;
  double* pos1;
  double* pos2;
  int32_t room;
  int32_t count = 0;

  bool add(const double* q, const double* a, const double* b) {
    if (count >= room) return false;
    points[2 * count] = q[0];
    points[2 * count + 1] = q[1];
    if (pos1 && a) std::memcpy(pos1 + 2 * count, a, 2 * sizeof(double));
    if (pos2 && b) std::memcpy(pos2 + 2 * count, b, 2 * sizeof(double));
    ++count;
    return true;
  }
};

// Segment k's line form; false when its ends cannot make one.
bool segment_form(const Chain& c, int32_t k, double* line, double* s = nullptr,
                  double* e = nullptr) {
  double a[2], b[2];
  c.ends(k, a, b);
  if (s) std::memcpy(s, a, sizeof a);
  if (e) std::memcpy(e, b, sizeof b);
  int32_t st = 1;
  C_geom_ptlpt(a, b, line, &st);
  return st == 0;
}

bool valid_room(int32_t room, const double* points) { return room > 0 && points != nullptr; }

}  // namespace

// ---------------------------------------------------------------- line with line

int32_t C_abf_lnxln(const double* l1, const double* l2, double* point) {
  if (l1 == nullptr || l2 == nullptr || !finite_all(l1, 5) || !finite_all(l2, 5)) return 1;
  const double eps = 100 * ptol(), tl = ltol();
  double det = l1[0] * l2[1] - l1[1] * l2[0];
  if (std::sqrt(std::fabs(det)) > eps) {
    double x = (l2[1] * l1[2] - l1[1] * l2[2]) / det;
    double y = (l1[0] * l2[2] - l2[0] * l1[2]) / det;
    double u1 = l1[1] * x - l1[0] * y, u2 = l2[1] * x - l2[0] * y;
    if (u1 >= l1[3] - eps && u1 <= l1[4] + eps && u2 >= l2[3] - eps && u2 <= l2[4] + eps) {
      if (point) point[0] = x, point[1] = y;
      return 0;
    }
    return 1;
  }
  double a[5], b[5];
  std::memcpy(a, l1, sizeof a);
  std::memcpy(b, l2, sizeof b);
  // Line 2 turned to line 1's normal, so that a line stored in the opposite direction
  // is still the same line (through the origin too, where c gives no orientation).
  if (a[0] * b[0] + a[1] * b[1] < 0)
    for (int i = 0; i < 5; ++i) b[i] = -b[i];
  if (!(std::fabs(a[0] - b[0]) < 5 * tl && std::fabs(a[1] - b[1]) < 5 * tl)) return 1;
  if (!(std::fabs(a[2] - b[2]) < 0.01 * tl)) return 1;
  for (double* l : {a, b})
    if (l[3] > l[4]) std::swap(l[3], l[4]);
  if (std::fabs(a[3] - b[3]) < 5 * tl && std::fabs(a[4] - b[4]) < 5 * tl) return 3;
  auto at = [&](double u) {
    if (point) point[0] = b[2] * a[0] + u * a[1], point[1] = b[2] * a[1] - u * a[0];
    return 0;
  };
  if (std::fabs(a[3] - b[4]) < 0.01 * tl) return at(a[3]);
  if (std::fabs(a[4] - b[3]) < 0.01 * tl) return at(a[4]);
  if (b[3] > a[3] && b[4] < a[4]) return 4;
  if (b[3] < a[3] && b[4] > a[4]) return 5;
  return 2;
}

// ---------------------------------------------------------------- multi-lines

namespace kq::abf {

int32_t mlxln(const int32_t* ml, const double* range, const double* line, double* points,
              double* pos_ml, int32_t room) {
  Chain c;
  int32_t rc = prepare(ml, range, c);
  if (rc != 0) return rc;
  if (line == nullptr || !finite_all(line, 5) || !valid_room(room, points)) return -1;
  Out out{points, pos_ml, nullptr, room};
  for (int32_t k = std::max(c.first, 1); k <= std::min(c.last, c.n); ++k) {
    double form[5], s[2], e[2], q[2], pos[2];
    if (!segment_form(c, k, form, s, e)) {
      if (C_abf_ptsame(s, e, 5.0)) continue;  // a segment of zero length is kept
      return -1;
    }
    if (C_abf_lnxln(form, line, q) != 0) continue;
    if (!c.position(k, q, pos)) return kTooMany;
    if (!out.add(q, pos, nullptr)) return kTooMany;
  }
  return out.count;
}

int32_t mlxcr(const int32_t* ml, const double* range, const double* circle, double* points,
              double* pos_ml, int32_t room) {
  Chain c;
  int32_t rc = prepare(ml, range, c);
  if (rc != 0) return rc;
  if (circle == nullptr || !finite_all(circle, 5) || !valid_room(room, points)) return -1;
  Out out{points, pos_ml, nullptr, room};
  for (int32_t k = std::max(c.first, 1); k <= std::min(c.last, c.n); ++k) {
    double form[5], q1[2] = {0, 0}, q2[2] = {0, 0}, pos[2];
    if (!segment_form(c, k, form)) continue;
    int32_t st = 2;
    C_intsc_lnxcr3(form, circle, q1, q2, &st);
    if (st == 2) continue;
    const double* found[2] = {q1, q2};
    int32_t count = st == -2 ? 1 : 2, from = st == -2 ? 1 : 0;
    if (st < 0 && st != -2) count = 1;
    for (int32_t i = from; i < from + count && i < 2; ++i) {
      if (!c.position(k, found[i], pos)) return kTooMany;
      if (!out.add(found[i], pos, nullptr)) return kTooMany;
    }
  }
  return out.count;
}

int32_t mlxml(const int32_t* ml1, const double* range1, const int32_t* ml2,
              const double* range2, double* points, double* pos1, double* pos2, int32_t room) {
  if (ml1 && ml2 && C_abf_elmsame(ml1, ml2)) return 0;
  Chain a, b;
  int32_t rc = prepare(ml1, range1, a);
  if (rc != 0) return rc;
  rc = prepare(ml2, range2, b);
  if (rc != 0) return rc;
  if (!valid_room(room, points)) return -1;
  Out out{points, pos1, pos2, room};
  for (int32_t i = std::max(a.first, 1); i <= std::min(a.last, a.n); ++i) {
    double fa[5];
    if (!segment_form(a, i, fa)) continue;
    for (int32_t j = std::max(b.first, 1); j <= std::min(b.last, b.n); ++j) {
      double fb[5], q[2], p1[2], p2[2];
      if (!segment_form(b, j, fb)) continue;
      if (C_abf_lnxln(fa, fb, q) != 0) continue;
      if (!a.position(i, q, p1) || !b.position(j, q, p2)) return kTooMany;
      if (!out.add(q, p1, p2)) return kTooMany;
    }
  }
  return out.count;
}

int32_t mlxsp(const int32_t* ml, const double* range, const int32_t* curve,
              const double* curve_range, double* points, double* pos_ml, double* pos_curve,
              int32_t room) {
  Chain c;
  int32_t rc = prepare(ml, range, c);
  if (rc != 0) return rc;
  if (type_of(curve) != 15 || !valid_room(room, points)) return -1;
  if (curve_range && !finite_all(curve_range, 4)) return -1;
  // The curve's end points at the range used, and that range.
  double stored[4], cs[2] = {0, 0}, ce[2] = {0, 0}, ua[2], ub[2];
  int32_t st = 1;
  if (!doubles(curve, 4, 0, stored)) return -1;
  if (curve_range) {
    C_mgrpl_replce(curve, 4, 0, curve_range);
    C_mgqry_endpts(curve, cs, ce, ua, ub, &st);
    C_mgrpl_replce(curve, 4, 0, stored);
  } else {
    C_mgqry_endpts(curve, cs, ce, ua, ub, &st);
  }
  if (st != 0) return -1;
  const double* r = curve_range ? curve_range : stored;
  const double rs[2] = {r[0], r[1]}, re[2] = {r[2], r[3]};
  Out out{points, pos_ml, pos_curve, room};
  for (int32_t k = std::max(c.first, 1); k <= std::min(c.last, c.n); ++k) {
    double form[5], ends[4];
    if (!segment_form(c, k, form)) continue;
    // One segment's points: the outside call's (at most 100), then the end matches.
    double seg_xy[2 * (kListRoom + 4)], seg_pos[2 * (kListRoom + 4)];
    seg_xy[0] = 2.0 * kListRoom;
    int32_t m = C_intsc_spxln2(curve, curve_range, form, seg_xy, seg_pos);
    if (m < 0) return m == -3 ? kTooMany : -1;
    if (m > kListRoom) return kTooMany;
    C_abf_lnends(form, ends);
    const double* tests[4][2] = {{ends, cs}, {ends + 2, ce}, {ends + 2, cs}, {ends, ce}};
    for (auto& t : tests) {
      if (!C_abf_ptsame(t[0], t[1], 5.0)) continue;
      const double* at = t[1] == cs ? rs : re;
      std::memcpy(seg_xy + 2 * m, t[1], 2 * sizeof(double));
      std::memcpy(seg_pos + 2 * m, at, 2 * sizeof(double));
      ++m;
    }
    for (int32_t i = 0; i < m; ++i) {
      double pos[2];
      if (!c.position(k, seg_xy + 2 * i, pos)) return kTooMany;
      if (!out.add(seg_xy + 2 * i, pos, seg_pos + 2 * i)) return kTooMany;
    }
  }
  return out.count;
}

}  // namespace kq::abf

int32_t C_abf_mlxln(const int32_t* ml, const double* range, const double* line, double* points,
                    double* pos_ml) {
  return kq::abf::mlxln(ml, range, line, points, pos_ml, kq::abf::kListRoom);
}
int32_t C_abf_mlxcr(const int32_t* ml, const double* range, const double* circle,
                    double* points, double* pos_ml) {
  return kq::abf::mlxcr(ml, range, circle, points, pos_ml, kq::abf::kListRoom);
}
int32_t C_abf_mlxml(const int32_t* ml1, const double* range1, const int32_t* ml2,
                    const double* range2, double* points, double* pos1, double* pos2) {
  return kq::abf::mlxml(ml1, range1, ml2, range2, points, pos1, pos2, kq::abf::kListRoom);
}
int32_t C_abf_mlxsp(const int32_t* ml, const double* range, const int32_t* curve,
                    const double* curve_range, double* points, double* pos_ml,
                    double* pos_curve) {
  return kq::abf::mlxsp(ml, range, curve, curve_range, points, pos_ml, pos_curve,
                        kq::abf::kListRoom);
}

// ---------------------------------------------------------------- curve with curve

int32_t C_abf_spxsp2(const int32_t* c1, const double* range1, const int32_t* c2,
                     const double* range2, double* points, double* pos1, double* pos2) {
  if (c1 == nullptr || c2 == nullptr || points == nullptr) return -1;
  if (C_abf_elmsame(c1, c2)) return 0;
  if (type_of(c1) != 15 || type_of(c2) != 15) return -1;
  int32_t room = to_int(points[0]) / 2;
  if (room < 1) return 0;
  int32_t n[2], sb[2], eb[2];
  double stt[2], ett[2], form[2];
  const int32_t* cv[2] = {c1, c2};
  const double* given[2] = {range1, range2};
  double rg[2][4];
  for (int i = 0; i < 2; ++i) {
    if (C_splin_spinfo(cv[i], &n[i], &sb[i], &stt[i], &eb[i], &ett[i], &form[i]) != 0)
      return -1;
    if (C_mgqry_getsgt(cv[i]) == 1) n[i] = 4;
    if (given[i]) {
      if (!finite_all(given[i], 4)) return -1;
      std::memcpy(rg[i], given[i], sizeof rg[i]);
    } else {
      rg[i][0] = sb[i], rg[i][1] = stt[i], rg[i][2] = eb[i], rg[i][3] = ett[i];
    }
  }
  bool ascending[2] = {C_abf_baycmp2(rg[0], rg[0] + 2) == 1,
                       C_abf_baycmp2(rg[1], rg[1] + 2) == 1};
  kq_curve_hit hits[200];
  int32_t count = 0, st = 0;
  {
    ScaledTolerance scaled(0.01);
    C_splin_intrp(c1, 1, n[0], 0.0, 1.0, form[0], c2, 1, n[1], 0.0, 1.0, form[1], 200, &count,
                  hits, &st);
  }
  if (count < 0) count = 0;
  if (count > 200) count = 200;
  double ends[2][4], ua[2], ub[2];
  for (int i = 0; i < 2; ++i) {
    int32_t s = 1;
    C_mgqry_endpts(cv[i], ends[i], ends[i] + 2, ua, ub, &s);
    if (s != 0) return -1;
  }
  Out out{points, pos1, pos2, room};
  for (int32_t h = 0; h < count; ++h) {
    double q[2] = {hits[h].x, hits[h].y};
    double p[2][2] = {{hits[h].bay1, hits[h].t1}, {hits[h].bay2, hits[h].t2}};
    for (int i = 0; i < 2; ++i)
      for (int end = 0; end < 2; ++end)
        if (C_geom_v2dist(q, ends[i] + 2 * end) < ltol()) {
          q[0] = ends[i][2 * end], q[1] = ends[i][2 * end + 1];
          std::memcpy(p[i], rg[i] + 2 * end, sizeof p[i]);
        }
    bool keep = true;
    for (int i = 0; i < 2; ++i) {
      bool before = C_abf_baycmp2(p[i], rg[i]) == 1, after = C_abf_baycmp2(p[i], rg[i] + 2) == 2;
      keep = keep && (ascending[i] ? !before && !after : !(before && after));
    }
    if (!keep) continue;
    out.add(q, p[0], p[1]);
    if (out.count == room) return out.count;
  }
  if (out.count > 0) return out.count;
  // No crossing kept: the curves may still meet at their ends.
  const double stored[2][2][2] = {{{double(sb[0]), stt[0]}, {double(eb[0]), ett[0]}},
                                  {{double(sb[1]), stt[1]}, {double(eb[1]), ett[1]}}};
  int32_t matches = 0;
  for (int e1 = 0; e1 < 2; ++e1)
    for (int e2 = 0; e2 < 2; ++e2)
      if (C_abf_ptsame(ends[0] + 2 * e1, ends[1] + 2 * e2, 5.0)) {
        ++matches;
        out.add(ends[0] + 2 * e1, stored[0][e1], stored[1][e2]);
      }
  return matches >= 2 ? 0 : matches;
}
