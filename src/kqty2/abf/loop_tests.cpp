// Loop closure and the inside test of the automatic finder (declared in loop_tests.h).
//
// The inside test counts the crossings of rays from the pick point to far points
// (254000 model units away on each axis) with the loop's pieces, up and down; when the
// two disagree, a horizontal ray decides. Drawings are expected within those far
// points. A crossing is counted where a piece passes from one side of the ray's line
// to the other, a point within UNITS.ltol of the line counting as on its high side:
// so the two pieces that meet at a vertex on the ray (a T-junction where a partition
// meets a side of the room) count one crossing between them, or none or two where the
// loop only touches the ray, for lines, arcs and curves alike. Lines and the bays of
// polylines and multi-lines are judged by their ends; arcs and spanned curves by
// their ends and by the points where the ray's line meets them in between.
#include "src/kqty2/abf/loop_tests.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kq/kqcurve.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/abf/intersections.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

constexpr double kFar = 254000.0;

// A test ray: the points whose `across` coordinate (x for the vertical rays, y for the
// horizontal one) is `at` and whose `along` coordinate lies beyond the pick point's in
// the ray's sense.
//
// Crossings follow a half-open rule: a point of a piece within the band of UNITS.ltol
// about the ray's line counts as lying on its high side, so a piece crosses only where
// it passes from one side to the other. Where a loop's vertex lies on the ray, the two
// pieces that meet there thus count one crossing between them when the loop passes
// through the ray there, and none or two when it only touches it, whatever the kind
// of either piece.
struct Ray {
  int axis;      // 0 vertical (across = x), 1 horizontal (across = y)
  double at;     // the ray's line
  double from;   // the pick point's along coordinate
  double sense;  // +1 towards larger along, -1 towards smaller
  double far[2];
  double form[5];  // line form from the far point to the pick point
};

double across(const Ray& r, const double* q) { return q[r.axis]; }
double along(const Ray& r, const double* q) { return q[1 - r.axis]; }
bool on_line(const Ray& r, const double* q) { return std::fabs(across(r, q) - r.at) < ltol(); }
// The low side: below the band about the ray's line.
bool low(const Ray& r, const double* q) { return across(r, q) - r.at <= -ltol(); }
bool beyond(const Ray& r, double a) { return (a - r.from) * r.sense > 0; }

// A segment a-b: 1 when it passes from one side to the other at a point of the ray.
int32_t segment_crossing(const Ray& r, const double* a, const double* b) {
  if (low(r, a) == low(r, b)) return 0;
  double at_line;
  if (on_line(r, a)) {
    at_line = along(r, a);
  } else if (on_line(r, b)) {
    at_line = along(r, b);
  } else {
    const double s = (r.at - across(r, a)) / (across(r, b) - across(r, a));
    at_line = along(r, a) + s * (along(r, b) - along(r, a));
  }
  return beyond(r, at_line) ? 1 : 0;
}

// One end of a curved piece: `end` is the end point, `toward(d, q)` writes the point
// at length d along the piece from that end (false when there is none). The end counts
// one crossing when it lies on the ray and the piece leaves the band towards the low
// side. `*reach` is how far along the piece the band reaches from this end (0 when the
// end is off the band): crossings found within it belong to this end.
template <class Toward>
int32_t end_crossing(const Ray& r, const double* end, Toward toward, double* reach) {
  *reach = 0;
  if (!on_line(r, end)) return 0;
  double d = 10 * ltol(), q[2];
  for (int i = 0; i < 6; ++i, d *= 10) {
    if (!toward(d, q)) break;
    *reach = d;
    if (!on_line(r, q)) return low(r, q) && beyond(r, along(r, end)) ? 1 : 0;
  }
  return 0;
}

double dist(const double* p, const double* q) { return std::hypot(p[0] - q[0], p[1] - q[1]); }

// Crossings inside a curved piece at the points that an intersection found, leaving
// out those that belong to an end on the ray.
int32_t inner_crossings(const Ray& r, const double* pts, int32_t m, const double* s, double rs,
                        const double* e, double re) {
  int32_t count = 0;
  for (int32_t k = 0; k < m; ++k) {
    const double* q = pts + 2 * k;
    if (rs > 0 && dist(q, s) <= rs + ltol()) continue;
    if (re > 0 && dist(q, e) <= re + ltol()) continue;
    if (beyond(r, along(r, q))) ++count;
  }
  return count;
}

int32_t circle_crossings(const Ray& r, const double* c) {
  const double centre[2] = {c[0], c[1]}, rad = c[2];
  if (!(rad > 0)) return 0;
  // Where the ray's line meets the circle: at most two points, none where it only
  // touches it (the circle stays on one side).
  const double d = r.at - across(r, centre);
  double pts[4];
  int32_t m = 0;
  if (std::fabs(d) < rad - ltol()) {
    const double h = std::sqrt(rad * rad - d * d);
    for (double sgn : {-1.0, 1.0}) {
      double* q = pts + 2 * m++;
      q[r.axis] = r.at;
      q[1 - r.axis] = along(r, centre) + sgn * h;
    }
  }
  if (C_abf_ckcir(c)) return inner_crossings(r, pts, m, nullptr, 0, nullptr, 0);
  double g[2] = {c[3], c[4]};
  C_abf_fmlang(g);
  auto inside_arc = [&](const double* q) {
    double phi = std::atan2(q[1] - c[1], q[0] - c[0]);
    while (phi < g[0]) phi += 2 * kPi;
    return phi <= g[1];
  };
  int32_t k = 0;
  for (int32_t i = 0; i < m; ++i)
    if (inside_arc(pts + 2 * i)) std::memmove(pts + 2 * k++, pts + 2 * i, 2 * sizeof(double));
  auto point_at = [&](double phi, double* q) {
    q[0] = c[0] + rad * std::cos(phi);
    q[1] = c[1] + rad * std::sin(phi);
  };
  const double span = (g[1] - g[0]) * rad;
  double s[2], e[2], rs, re;
  point_at(g[0], s);
  point_at(g[1], e);
  int32_t count = end_crossing(r, s, [&](double len, double* q) {
    if (len > span / 2) return false;
    point_at(g[0] + len / rad, q);
    return true;
  }, &rs);
  count += end_crossing(r, e, [&](double len, double* q) {
    if (len > span / 2) return false;
    point_at(g[1] - len / rad, q);
    return true;
  }, &re);
  return count + inner_crossings(r, pts, k, s, rs, e, re);
}

// A polyline or multi-line piece: its bays over the range, each a segment.
int32_t chain_crossings(const Ray& r, const int32_t* e, const double* range) {
  const int32_t first = static_cast<int32_t>(range[0]), last = static_cast<int32_t>(range[2]);
  if (last < first || last - first > 1000000) return -1;
  int32_t count = 0;
  for (int32_t k = first; k <= last; ++k) {
    double ends[4];
    if (C_abf_bayends(e, k, ends) != 0) return -1;
    const double t0 = k == first ? range[1] : 0.0, t1 = k == last ? range[3] : 1.0;
    if (t1 <= t0) continue;
    const double a[2] = {ends[0] + t0 * (ends[2] - ends[0]), ends[1] + t0 * (ends[3] - ends[1])};
    const double b[2] = {ends[0] + t1 * (ends[2] - ends[0]), ends[1] + t1 * (ends[3] - ends[1])};
    count += segment_crossing(r, a, b);
  }
  return count;
}

// A spanned curve piece over its bay range; -1 when its intersection reports an error.
int32_t curve_crossings(const Ray& r, const int32_t* e, const double* range) {
  double pts[2 * kq::abf::kListRoom], pos[2 * kq::abf::kListRoom];
  pts[0] = 2.0 * kq::abf::kListRoom;
  const int32_t m = C_intsc_spxln2(e, range, r.form, pts, pos);
  if (m < 0) return -1;
  double s[2], t[2], rs, re;
  C_abf_baytopt(e, static_cast<int32_t>(range[0]), range[1], s);
  C_abf_baytopt(e, static_cast<int32_t>(range[2]), range[3], t);
  const double length = C_abf_spleng(e, static_cast<int32_t>(range[0]), range[1],
                                     static_cast<int32_t>(range[2]), range[3]);
  int32_t count = end_crossing(r, s, [&](double len, double* q) {
    return len <= length / 2 && C_abf_spalong(1, e, len, range, q) == 0;
  }, &rs);
  count += end_crossing(r, t, [&](double len, double* q) {
    return len <= length / 2 && C_abf_spalong(-1, e, len, range + 2, q) == 0;
  }, &re);
  return count + inner_crossings(r, pts, std::min(m, kq::abf::kListRoom), s, rs, t, re);
}

// Crossings of a ray with the pieces; -1 when a curve intersection reports an error.
int32_t crossings(int32_t n, const abf_rslt* p, const Ray& r) {
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) {
    switch (p[i].type) {
      case 2: {
        double ends[4];
        C_abf_lnends(p[i].geom, ends);
        count += segment_crossing(r, ends, ends + 2);
        break;
      }
      case 3:
        count += circle_crossings(r, p[i].geom);
        break;
      case 15: {
        const int32_t m = C_mgqry_getsgt(p[i].elm) != 3 ? curve_crossings(r, p[i].elm, p[i].geom)
                                                        : chain_crossings(r, p[i].elm, p[i].geom);
        if (m < 0) return -1;
        count += m;
        break;
      }
      case 21: {
        const int32_t m = chain_crossings(r, p[i].elm, p[i].geom);
        if (m > 0) count += m;
        break;
      }
      default:
        break;
    }
  }
  return count;
}

// 0 inside (odd), 1 outside (even), -1 error.
int32_t verdict(int32_t n, const abf_rslt* pieces, int axis, double sense, const double* p) {
  Ray r{};
  r.axis = axis;
  r.at = p[axis];
  r.from = p[1 - axis];
  r.sense = sense;
  r.far[axis] = p[axis];
  r.far[1 - axis] = sense * kFar;
  int32_t st = 1;
  C_geom_ptlpt(r.far, p, r.form, &st);
  if (st != 0) return 1;
  int32_t c = crossings(n, pieces, r);
  if (c < 0) return -1;
  return c % 2 == 1 ? 0 : 1;
}

}  // namespace

int32_t C_abf_ClseLoop(int32_t c, const void* work) {
  if (work == nullptr || c < 3) return 0;
  const auto* w = static_cast<const abf_elm*>(work);
  if (!C_abf_ptsame(w[c].pt, w[1].pt, 10.0)) return 0;
  return C_abf_elmsame(w[c - 1].elm, w[0].elm) ? 1 : 0;
}

int32_t C_abf_ptincyn(int32_t n, const void* results, const double* p) {
  if (p == nullptr || !std::isfinite(p[0]) || !std::isfinite(p[1])) return 1;
  if (n < 0 || (n > 0 && results == nullptr)) n = 0;
  const auto* r = static_cast<const abf_rslt*>(results);
  int32_t u = verdict(n, r, 0, 1.0, p);
  if (u < 0) return -1;
  int32_t d = verdict(n, r, 0, -1.0, p);
  if (d < 0) return -1;
  if (u == d) return u;
  int32_t h = verdict(n, r, 1, 1.0, p);
  if (h < 0) return -1;
  return h == u ? u : d;
}
