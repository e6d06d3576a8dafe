// Curve library, element calls: the curve calls of the system read a curve element
// (type 15) through the element store and work on it with the span mathematics of
// curve_math.cpp.
//
//   information and spans   C_splin_spinfo, C_splin_getbay, C_splin_blnbay, C_splin_baypt
//   lengths and moves       C_splin_sparcl, C_splin_spalng
//   foot points             C_splin_prjrp, C_splin_ptxrp, C_splin_ptxrpn
//   tangent directions      C_splin_rpangl, C_splin_rpang2
//   ellipses                C_splin_cvrpel, C_splin_cvrpe2
//   crossings               C_splin_intrp, C_intsc_spxln2, C_intsc_spxcr2
//   data                    kq_curve_spline_data, kq_curve_ellipse_data,
//                           kq_curve_offset_data, kq_curve_spans, kq_curve_range_ends,
//                           kq_curve_range_points
//
// Link order: this layer sits below the store, so the store queries used here
// (C_mgqry_ptrchk, getgt, getsgt, getdleng, retrve_l) stay undefined in the utility
// library and resolve when the store is loaded beside it; the store itself calls only
// the data-level functions at the end of this file. Every call checks its element and
// data first and answers with its failure status without reading past the data.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/util/curve_math.h"

using kq::curve::Curve;
using kq::curve::Pt;

namespace {

// The cap is 4,194,304 words, 16 MiB of data. It is tested before the buffer is allocated, so a
// damaged length cannot ask for an absurd amount of memory.
constexpr int32_t kMaxCurveWords = 1 << 22;

// Fetches the type, sub-type and all data words of an element. False means a null element, one
// that C_mgqry_ptrchk turns down, a length outside 0 to the cap, or a failed retrieval. An element
// without data succeeds with empty words, and it is left to the parsers to refuse that.
bool read_words(const int32_t* e, int32_t* gt, int32_t* sgt, std::vector<int32_t>& words) {
  if (e == nullptr) return false;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return false;
  *gt = C_mgqry_getgt(e);
  *sgt = C_mgqry_getsgt(e);
  int32_t n = C_mgqry_getdleng(e);
  if (n < 0 || n > kMaxCurveWords) return false;
  words.assign(static_cast<size_t>(n), 0);
  return n == 0 || C_mgqry_retrve_l(e, n, 0, words.data()) == 0;
}

// Status of loading: 0 a curve, 1 not a curve element, 2 data that make no curve.
int32_t load(const int32_t* e, Curve& c) {
  // Running out of memory while reading or parsing is turned into status 2 here, so callers see a
  // status and not an exception from this step.
  try {
    int32_t gt = 0, sgt = 0;
    std::vector<int32_t> w;
    if (!read_words(e, &gt, &sgt, w) || gt != 15) return 1;
    // Sub-type 2 holds no spans of its own, only an offset distance and the position of a base
    // curve. The other sub-types can be parsed from their own words alone, while this one needs a
    // second element to be read.
    if (sgt != 2)
      return kq::curve::parse_curve(sgt, w.data(), static_cast<int32_t>(w.size()), c) ? 0 : 2;
    if (static_cast<int32_t>(w.size()) != kq::curve::kOffsetCurveWords) return 2;
    // The base is addressed with the offset curve's own first pointer word, so only the second
    // word is stored in the data.
    int32_t base[2] = {e[0], w[kq::curve::kOffsetBaseWord]};
    int32_t bgt = 0, bsgt = 0;
    std::vector<int32_t> bw;
    if (!read_words(base, &bgt, &bsgt, bw) || bgt != 15) return 2;
    // parse_offset refuses a base that is itself of sub-type 2, so the look-up goes one level deep
    // and cannot run in a circle.
    return kq::curve::parse_offset(w.data(), static_cast<int32_t>(w.size()), bw.data(),
                                   static_cast<int32_t>(bw.size()), bsgt, c)
               ? 0
               : 2;
  } catch (const std::bad_alloc&) {
    return 2;
  }
}

// Control points are held multiplied by their weights, so each is divided by its weight before it
// goes into the record. The record has room for a single inner weight and takes it from point 1.
// This holds for whole spans with end weights 1, not for parts cut out by sub_bez, whose end
// weights may differ.
void record_of(const kq::curve::Bez& b, double* r) {
  auto pt = [&](int i) { return Pt{b.h[i][0] / b.h[i][2], b.h[i][1] / b.h[i][2]}; };
  kq::curve::record_from_bez_points(pt(0), pt(1), pt(2), pt(3), b.h[1][2], r);
}

// Room for points from the capacity word (doubles, two per point); -1 when unusable.
int32_t capacity(const double* points) {
  // The caller passes the size of the array in points[0], counted in doubles: 7 gives room for 3
  // points. The negated comparison also turns away NaN, and the upper bound keeps the conversion
  // to an integer in range.
  if (points == nullptr) return -1;
  double c = points[0];
  if (!(c >= 2.0) || c > 1e7) return -1;
  return static_cast<int32_t>(c) / 2;
}

// Returns the number of hits stored, -2 when the capacity word is unusable, or -3 when there are
// more hits than room. With -3 the hits that did fit have already been written. When positions is
// given it receives two doubles per hit, bay and parameter, and needs as much room as points.
int32_t put_hits(const std::vector<kq::curve::Hit>& hits, double* points, double* positions) {
  // The capacity has to be taken before the loop, because the first hit overwrites points[0].
  int32_t room = capacity(points);
  if (room < 0) return -2;
  int32_t n = 0;
  for (const auto& h : hits) {
    if (n == room) return -3;
    points[2 * n] = h.p.x;
    points[2 * n + 1] = h.p.y;
    if (positions != nullptr) {
      positions[2 * n] = h.bay;
      positions[2 * n + 1] = h.t;
    }
    ++n;
  }
  return n;
}

// Does not test v for null, so callers put their null checks before it in the same condition.
bool finite_all(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// The index i counts doubles, each filling two words. Copying bytes avoids any demand that the
// word array be aligned for doubles.
void put_double(int32_t* words, int32_t i, double v) { std::memcpy(words + 2 * i, &v, 8); }

}  // namespace

// ---- information and spans ----

KQ_EXPORT int32_t C_splin_spinfo(const int32_t* curve, int32_t* spans, int32_t* start_bay,
                                 double* start_t, int32_t* end_bay, double* end_t,
                                 double* form) {
  // Every output that is given gets written, also on failure, when all of them are 0. The stored
  // range ends are normalised first, so a successful call reports bays within 1 to the span count
  // and parameters within 0 to 1.
  Curve c;
  int32_t st = load(curve, c);
  int32_t sb = 0, eb = 0;
  double stt = 0, ett = 0;
  if (st == 0) {
    kq::curve::normalise(c, c.range[0], c.range[1], &sb, &stt);
    kq::curve::normalise(c, c.range[2], c.range[3], &eb, &ett);
  }
  if (spans) *spans = st == 0 ? c.n() : 0;
  if (start_bay) *start_bay = sb;
  if (start_t) *start_t = stt;
  if (end_bay) *end_bay = eb;
  if (end_t) *end_t = ett;
  // The form value is the offset distance, 0 for a curve that is not an offset. The same value is
  // what C_splin_baypt and C_splin_rpang2 take as form_value.
  if (form) *form = st == 0 ? c.offset : 0.0;
  return st;
}

// Bays count from 1. For an offset curve the record is the span of the base curve without the
// offset, so a caller needs the form value from C_splin_spinfo as well. Status 3 means that the
// bay does not exist; record must hold ten doubles.
KQ_EXPORT int32_t C_splin_getbay(const int32_t* curve, int32_t bay, double* record) {
  if (record == nullptr) return 2;
  Curve c;
  int32_t st = load(curve, c);
  if (st != 0) return st;
  if (bay < 1 || bay > c.n()) return 3;
  record_of(c.spans[static_cast<size_t>(bay - 1)], record);
  return 0;
}

// Turns a record into the twelve coefficients that C_splin_baypt evaluates, so that a caller
// stepping along one span converts it only once.
KQ_EXPORT void C_splin_blnbay(const double* record, double* form) {
  if (record == nullptr || form == nullptr) return;
  kq::curve::power_form(kq::curve::bez_from_record(record), form);
}

// Evaluates one span from its coefficients alone, without touching the element. The point is
// shifted by the offset, but the tangent returned is that of the base span and is not scaled to
// unit length.
KQ_EXPORT void C_splin_baypt(double t, const double* form, double form_value, double* point,
                             double* tangent) {
  if (form == nullptr) return;
  Pt p, d;
  kq::curve::form_derivs(form, t, &p, &d, nullptr);
  // The shift goes to the left of the direction of travel. With tangent (2, 0) and form_value 3
  // the length s is 2, so x stays and y grows by 3 * 2 / 2 = 3. Where the tangent vanishes there
  // is no normal, and the point stays on the base span.
  if (form_value != 0) {
    double s = std::hypot(d.x, d.y);
    if (s > 0) {
      p.x -= form_value * d.y / s;
      p.y += form_value * d.x / s;
    }
  }
  if (point) {
    point[0] = p.x;
    point[1] = p.y;
  }
  if (tangent) {
    tangent[0] = d.x;
    tangent[1] = d.y;
  }
}

// ---- lengths and moves ----

KQ_EXPORT double C_splin_sparcl(const int32_t* curve, int32_t bay_a, double t_a, int32_t bay_b,
                                double t_b) {
  // A length is never negative, so -1 is free to signal failure. Only the parameters need the
  // finite test: length_between clamps bays and parameters to the curve and accepts the two
  // positions in either order.
  Curve c;
  if (load(curve, c) != 0 || !std::isfinite(t_a) || !std::isfinite(t_b)) return -1.0;
  return kq::curve::length_between(c, bay_a, t_a, bay_b, t_b);
}

KQ_EXPORT void C_splin_spalng(int32_t sense, const int32_t* curve, double length, int32_t bay,
                              double t, int32_t /*mode*/, int32_t* bay_out, double* t_out,
                              int32_t* status) {
  // Status 3 covers every refusal by move_along: a start bay outside the curve, a length or
  // parameter that is not finite, or a curve that ends before the length is used up. The outputs
  // are written only with status 0.
  Curve c;
  int32_t st = load(curve, c);
  int32_t b = bay;
  double tt = t;
  if (st == 0 && (sense != 1 && sense != -1)) st = 2;
  if (st == 0 && !kq::curve::move_along(c, sense, length, bay, t, &b, &tt)) st = 3;
  if (st == 0) {
    if (bay_out) *bay_out = b;
    if (t_out) *t_out = tt;
  }
  if (status) *status = st;
}

// ---- foot points ----

KQ_EXPORT void C_splin_prjrp(const double* point, const int32_t* curve, int32_t first_bay,
                             int32_t last_bay, double first_t, double last_t, double /*form*/,
                             int32_t maximum, int32_t* count, struct kq_foot_record* feet,
                             int32_t* status) {
  // The count is cleared before anything can fail, so a caller that looks only at the count finds
  // no feet after an error.
  if (count) *count = 0;
  Curve c;
  int32_t st = load(curve, c);
  if (st == 0 && (point == nullptr || feet == nullptr || maximum < 0 || !finite_all(point, 2)))
    st = 2;
  std::vector<kq::curve::Piece> pieces;
  if (st == 0) {
    // The caller names the first and last bay, while run_pieces wants a number of bays: 2 to 4
    // becomes 3. An empty result means that the run starts off the curve or ends before it starts.
    pieces = kq::curve::run_pieces(c, first_bay, last_bay - first_bay + 1, first_t, last_t);
    if (pieces.empty()) st = 2;
  }
  if (st == 0) {
    auto found = kq::curve::feet(c, pieces, {point[0], point[1]},
                                 kq::curve::whole_ellipse(c, pieces));
    int32_t n = 0;
    for (const auto& f : found) {
      // Feet beyond maximum are dropped without a change of status, so a count equal to maximum
      // may mean that there were more.
      if (n == maximum) break;
      feet[n] = {f.p.x, f.p.y, {0, 0}, static_cast<double>(f.bay), f.t};
      ++n;
    }
    if (count) *count = n;
  }
  if (status) *status = st;
}

// Gives the foot nearest to the point within the stored range of the curve, not over all its
// spans. Nothing but the status is written when the call fails.
KQ_EXPORT void C_splin_ptxrp(const int32_t* curve, const double* point, double* foot,
                             int32_t* bay, double* t, double* distance, int32_t* status) {
  Curve c;
  int32_t st = load(curve, c);
  if (st == 0 && (point == nullptr || !finite_all(point, 2))) st = 2;
  if (st == 0) {
    auto pieces = kq::curve::range_pieces(c, c.range);
    auto found = kq::curve::feet(c, pieces, {point[0], point[1]},
                                 kq::curve::whole_ellipse(c, pieces));
    if (found.empty()) {
      st = 2;
    } else {
      // Of several feet at the same distance the first one found wins, because min_element keeps
      // the earliest minimum.
      auto best = std::min_element(found.begin(), found.end(),
                                   [](const auto& a, const auto& b) { return a.dist < b.dist; });
      if (foot) {
        foot[0] = best->p.x;
        foot[1] = best->p.y;
      }
      if (bay) *bay = best->bay;
      if (t) *t = best->t;
      if (distance) *distance = best->dist;
    }
  }
  if (status) *status = st;
}

// Differs from C_splin_ptxrp in the choice among the feet: the winner is the foot nearest to
// `near`, even if another foot lies closer to the point itself.
KQ_EXPORT void C_splin_ptxrpn(const double* point, const int32_t* curve, const double* near,
                              double* foot, double* tangent, int32_t* bay, double* t,
                              int32_t* status) {
  Curve c;
  int32_t st = load(curve, c);
  if (st == 0 && (point == nullptr || near == nullptr || !finite_all(point, 2) ||
                  !finite_all(near, 2)))
    st = 2;
  if (st == 0) {
    auto pieces = kq::curve::range_pieces(c, c.range);
    auto found = kq::curve::feet(c, pieces, {point[0], point[1]},
                                 kq::curve::whole_ellipse(c, pieces));
    const Pt q{near[0], near[1]};
    auto off = [&](const kq::curve::Foot& f) { return std::hypot(f.p.x - q.x, f.p.y - q.y); };
    auto best = std::min_element(found.begin(), found.end(),
                                 [&](const auto& a, const auto& b) { return off(a) < off(b); });
    // With no feet min_element returns end, so this test must come before best is used.
    if (best == found.end()) {
      st = 2;
    } else {
      double form[KQ_SPAN_FORM];
      // The tangent is computed from the span itself, so on an offset curve it is the derivative
      // of the base span at that parameter, without the offset's scale factor.
      kq::curve::power_form(c.spans[static_cast<size_t>(best->bay - 1)], form);
      Pt d;
      kq::curve::form_derivs(form, best->t, nullptr, &d, nullptr);
      if (foot) foot[0] = best->p.x, foot[1] = best->p.y;
      if (tangent) tangent[0] = d.x, tangent[1] = d.y;
      if (bay) *bay = best->bay;
      if (t) *t = best->t;
    }
  }
  if (status) *status = st;
}

// ---- tangent directions ----

KQ_EXPORT void C_splin_rpangl(const double* direction, const int32_t* curve, const double* near,
                              double* foot, int32_t* bay, double* t, int32_t* status) {
  // Finds where the curve runs parallel to the given direction. Several places usually qualify,
  // and the loop below picks one by sense first and by distance from `near` second.
  Curve c;
  int32_t st = load(curve, c);
  if (st == 0 && (direction == nullptr || near == nullptr || !finite_all(direction, 2) ||
                  !finite_all(near, 2)))
    st = 2;
  if (st == 0) {
    const Pt d{direction[0], direction[1]}, q{near[0], near[1]};
    auto hits = kq::curve::tangent_hits(c, kq::curve::range_pieces(c, c.range), d, &q);
    // The tangent's own sense first: a point running along the direction, else one
    // running against it; of those, the one nearest `near`.
    const kq::curve::Hit* best = nullptr;
    bool best_along = false;
    double best_off = 0;
    for (const auto& h : hits) {
      // Curve::deriv includes the offset's factor, which can be negative, so the sense tested is
      // that of the offset curve and not of its base.
      Pt v = c.deriv(h.bay, h.t);
      bool along = v.x * d.x + v.y * d.y > 0;
      double off = std::hypot(h.p.x - q.x, h.p.y - q.y);
      // A hit that runs along the direction replaces one that runs against it at any distance:
      // along at distance 9 beats against at distance 2. Distance decides only between hits of the
      // same sense, and on a tie the earlier hit stays.
      if (best == nullptr || (along && !best_along) || (along == best_along && off < best_off)) {
        best = &h;
        best_along = along;
        best_off = off;
      }
    }
    if (best == nullptr) {
      st = 2;
    } else {
      if (foot) foot[0] = best->p.x, foot[1] = best->p.y;
      if (bay) *bay = best->bay;
      if (t) *t = best->t;
    }
  }
  if (status) *status = st;
}

// Does the tangent search on a single span given as coefficients, with no element behind it.
// Status 1 means valid input but no such tangent between t1 and t2, and 2 means unusable input.
KQ_EXPORT void C_splin_rpang2(const double* direction, const double* form, double form_value,
                              double t1, double t2, double* point, double* t, int32_t* status) {
  int32_t st = 0;
  if (direction == nullptr || form == nullptr || !finite_all(direction, 2) ||
      !finite_all(form, KQ_SPAN_FORM) || !std::isfinite(form_value) || !std::isfinite(t1) ||
      !std::isfinite(t2))
    st = 2;
  if (st == 0) {
    // The limits may come in either order. They are sorted and then cut to 0 to 1, the interval on
    // which the span is defined.
    if (t2 < t1) std::swap(t1, t2);
    t1 = std::clamp(t1, 0.0, 1.0);
    t2 = std::clamp(t2, 0.0, 1.0);
    Curve c;
    // The span is wrapped in a curve of one bay so that the general search can be used, which is
    // why the piece below names bay 1.
    c.spans.push_back(kq::curve::bez_from_form(form));
    c.offset = form_value;
    // For t from 0 to 1 the weight is a weighted mean of these four values, so testing the four is
    // enough to keep the division by it away from zero.
    for (const auto& h : c.spans[0].h)
      if (!(h[2] > 0)) st = 2;  // the weight must stay positive over the span
    if (st == 0) {
      auto hits = kq::curve::tangent_hits(c, {{1, t1, t2}}, {direction[0], direction[1]});
      if (hits.empty()) {
        st = 1;
      } else {
        if (point) point[0] = hits[0].p.x, point[1] = hits[0].p.y;
        if (t) *t = hits[0].t;
      }
    }
  }
  if (status) *status = st;
}

// ---- ellipses ----

namespace {
// The ellipse record: centre, first semi-axis vector, second semi-axis vector.
int32_t ellipse_record(const int32_t* curve, double* out) {
  // Loading comes before the test of out, so an element that is no curve is reported as such even
  // when out is null. Status 2 also covers a curve in which ellipse_axes finds no ellipse. The six
  // doubles are written only on success.
  Curve c;
  int32_t st = load(curve, c);
  if (st != 0) return st;
  Pt m, u, v;
  if (out == nullptr || !kq::curve::ellipse_axes(c, &m, &u, &v)) return 2;
  const double r[6] = {m.x, m.y, u.x, u.y, v.x, v.y};
  std::memcpy(out, r, sizeof r);
  return 0;
}
}  // namespace

KQ_EXPORT void C_splin_cvrpel(const int32_t* curve, double* ellipse, int32_t* status) {
  const int32_t st = ellipse_record(curve, ellipse);
  if (status) *status = st;
}

// Yields the same six doubles and statuses as C_splin_cvrpel, since both go through
// ellipse_record.
KQ_EXPORT void C_splin_cvrpe2(const int32_t* curve, double* record, int32_t* status) {
  const int32_t st = ellipse_record(curve, record);
  if (status) *status = st;
}

// ---- crossings ----

KQ_EXPORT void C_splin_intrp(const int32_t* curve1, int32_t first_bay1, int32_t bays1,
                             double t_first1, double t_last1, double /*form1*/,
                             const int32_t* curve2, int32_t first_bay2, int32_t bays2,
                             double t_first2, double t_last2, double /*form2*/, int32_t maximum,
                             int32_t* count, struct kq_curve_hit* hits, int32_t* status) {
  // Status 1 or 2 means that a curve or argument was refused, 3 that more crossings exist than
  // maximum allows, and 4 that the search did not finish. With 3 and 4 the crossings found so far
  // may still be delivered, so count has to be read together with the status.
  if (count) *count = 0;
  Curve a, b;
  int32_t st = load(curve1, a);
  if (st == 0) st = load(curve2, b);
  if (st == 0 && (hits == nullptr || maximum < 0)) st = 2;
  // Tested only after the arguments have passed, so bad input keeps its own status. The count
  // stays 0 on this path, because the steps below need status 0.
  if (st == 0 && kq_inject_hit("C_splin_intrp")) st = 4;  // a search that gave up
  std::vector<kq::curve::Piece> pa, pb;
  if (st == 0) {
    pa = kq::curve::run_pieces(a, first_bay1, bays1, t_first1, t_last1);
    pb = kq::curve::run_pieces(b, first_bay2, bays2, t_first2, t_last2);
    if (pa.empty() || pb.empty()) st = 2;
  }
  if (st == 0) {
    // Both pointer words must agree for the two arguments to be one element. curve_hits is told,
    // since a curve compared with itself coincides everywhere.
    bool same = curve1[0] == curve2[0] && curve1[1] == curve2[1];
    std::vector<kq::curve::Hit2> found;
    try {
      if (!kq::curve::curve_hits(a, pa, b, pb, same, found)) st = 4;
    } catch (const std::bad_alloc&) {
      st = 4;
    }
    // Orders the crossings along the first curve by bay plus parameter: bay 2 at 0.5 (2.5) comes
    // before bay 3 at 0.1 (3.1). This runs after an unfinished search too, so partial results are
    // also in order.
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
      return x.bay1 + x.t1 < y.bay1 + y.t1;
    });
    int32_t n = 0;
    for (const auto& h : found) {
      if (n == maximum) {
        // An unfinished search is the graver report, so status 4 is not replaced by 3.
        if (st == 0) st = 3;
        break;
      }
      // Bays are returned relative to the run asked for, counted from 1: with first_bay1 = 3 a
      // crossing in bay 5 is reported as 3.
      hits[n] = {h.p.x, h.p.y, h.t1, h.t2, static_cast<double>(h.bay1 - first_bay1 + 1),
                 static_cast<double>(h.bay2 - first_bay2 + 1), 0.0};
      ++n;
    }
    if (count) *count = n;
  }
  if (status) *status = st;
}

// Returns the number of crossings or a negative code: -1 for the curve, line or range, -2 for the
// capacity word in points[0], -3 for too little room. A null range stands for the curve's stored
// range; otherwise it holds start bay, start parameter, end bay and end parameter.
KQ_EXPORT int32_t C_intsc_spxln2(const int32_t* curve, const double* range, const double* line,
                                 double* points, double* positions) {
  Curve c;
  if (load(curve, c) != 0) return -1;
  if (line == nullptr || !finite_all(line, 5) || (range && !finite_all(range, 4))) return -1;
  // put_hits tests the capacity again, but asking here spares the search when its result could not
  // be stored.
  if (capacity(points) < 0) return -2;
  auto pieces = kq::curve::range_pieces(c, range ? range : c.range);
  return put_hits(kq::curve::line_hits(c, pieces, line, true), points, positions);
}

KQ_EXPORT int32_t C_intsc_spxcr2(const int32_t* curve, const double* range, const double* circle,
                                 double* points, double* positions) {
  Curve c;
  if (load(curve, c) != 0) return -1;
  // Same codes and range rule as C_intsc_spxln2. In addition circle[2] must not be negative, while
  // 0 is accepted.
  if (circle == nullptr || !finite_all(circle, 5) || !(circle[2] >= 0) ||
      (range && !finite_all(range, 4)))
    return -1;
  if (capacity(points) < 0) return -2;
  auto pieces = kq::curve::range_pieces(c, range ? range : c.range);
  return put_hits(kq::curve::circle_hits(c, pieces, circle, true), points, positions);
}

// ---- data ----

KQ_EXPORT int32_t kq_curve_spans(int32_t sub_type, int32_t words) {
  // Gives -1 when the word count fits no layout of the sub-type, and 0 for a well-formed offset
  // curve, whose spans belong to its base.
  return kq::curve::span_count(sub_type, words);
}

// A spline through the points: cubic spans with tangents from the neighbouring points
// (one-sided at the ends), weights 1.
KQ_EXPORT int32_t kq_curve_spline_data(const double* points, int32_t count, int32_t* data,
                                       int32_t room) {
  // Returns the number of words written, or 0 when the input is refused or room is too small.
  // Nothing is written to data before all these tests have passed.
  if (points == nullptr || data == nullptr || count < 2 || count > 100000) return 0;
  if (!finite_all(points, 2 * count)) return 0;
  int32_t n = count - 1;
  int32_t words = kq::curve::kRangeWords + kq::curve::kSpanWords * n + kq::curve::kTailWords;
  if (room < words) return 0;
  std::memset(data, 0, sizeof(int32_t) * static_cast<size_t>(words));
  auto P = [&](int32_t i) { return Pt{points[2 * i], points[2 * i + 1]}; };
  // For points (0,0), (3,0), (6,6) the tangent at the middle one is half of (6,6), so (3,3), and
  // at the first it is (3,0). Neighbouring spans use the same tangent at their shared point, which
  // keeps the direction continuous there.
  auto T = [&](int32_t i) {
    Pt a = P(i > 0 ? i - 1 : 0), b = P(i < n ? i + 1 : n);
    double f = (i > 0 && i < n) ? 0.5 : 1.0;
    return Pt{(b.x - a.x) * f, (b.y - a.y) * f};
  };
  const double range[4] = {1.0, 0.0, static_cast<double>(n), 1.0};
  for (int i = 0; i < 4; ++i) put_double(data, i, range[i]);
  for (int32_t k = 1; k <= n; ++k) {
    Pt p0 = P(k - 1), p3 = P(k), t0 = T(k - 1), t3 = T(k);
    double r[10];
    // A cubic's end derivative is three times the step to its inner control point, hence the
    // thirds. In the example above the first span gets the inner points (1,0) and (2,-1).
    kq::curve::record_from_bez_points(p0, {p0.x + t0.x / 3, p0.y + t0.y / 3},
                                      {p3.x - t3.x / 3, p3.y - t3.y / 3}, p3, 1.0, r);
    // Records start after the four range doubles and take ten doubles each: bay 1 at double 4, bay
    // 2 at double 14. parse_curve reads them from the same places.
    std::memcpy(data + 2 * (10 * k - 6), r, sizeof r);
  }
  // The last point is repeated behind the records; with two spans it takes doubles 24 and 25.
  put_double(data, 4 + 10 * n, points[2 * n]);
  put_double(data, 5 + 10 * n, points[2 * n + 1]);
  return words;
}

// An ellipse about (cx, cy) with half axes a and b, the first axis at `angle`: four
// exact rational quarters from the end of the first axis, counter-clockwise.
KQ_EXPORT int32_t kq_curve_ellipse_data(double cx, double cy, double a, double b, double angle,
                                        int32_t* data, int32_t room) {
  // The negated comparisons refuse zero and negative half axes. As with the spline data, the
  // result is the word count, or 0 with data untouched.
  const double in[5] = {cx, cy, a, b, angle};
  if (data == nullptr || !finite_all(in, 5) || !(a > 0) || !(b > 0)) return 0;
  int32_t words = kq::curve::kRangeWords + 4 * kq::curve::kSpanWords + kq::curve::kTailWords;
  if (room < words) return 0;
  std::memset(data, 0, sizeof(int32_t) * static_cast<size_t>(words));
  double ca = std::cos(angle), sa = std::sin(angle);
  // Takes coordinates measured along the ellipse's own axes, turns them by the angle and moves
  // them to the centre.
  auto place = [&](double u, double v) { return Pt{cx + u * ca - v * sa, cy + u * sa + v * ca}; };
  // The first axis end is listed again as the fifth entry, so that the fourth quarter closes the
  // ellipse without a special case.
  const double axis[5][2] = {{a, 0}, {0, b}, {-a, 0}, {0, -b}, {a, 0}};
  // A quarter is exactly a rational quadratic whose corner has weight w = cos 45°. Raised to a
  // cubic, its inner weights become (1 + 2w) / 3, about 0.805. For the unit circle the first
  // quarter's inner points are (1, 0.586) and (0.586, 1).
  const double w = std::sqrt(0.5), k = 1 + 2 * w;
  const double range[4] = {1.0, 0.0, 4.0, 1.0};
  for (int i = 0; i < 4; ++i) put_double(data, i, range[i]);
  for (int q = 1; q <= 4; ++q) {
    double u0 = axis[q - 1][0], v0 = axis[q - 1][1], u2 = axis[q][0], v2 = axis[q][1];
    double u1 = u0 + u2, v1 = v0 + v2;  // the corner of the quarter's tangents
    Pt c1 = place((u0 + 2 * w * u1) / k, (v0 + 2 * w * v1) / k);
    Pt c2 = place((2 * w * u1 + u2) / k, (2 * w * v1 + v2) / k);
    double r[10];
    kq::curve::record_from_bez_points(place(u0, v0), c1, c2, place(u2, v2), k / 3, r);
    std::memcpy(data + 2 * (10 * q - 6), r, sizeof r);
  }
  Pt end = place(a, 0);
  put_double(data, 44, end.x);
  put_double(data, 45, end.y);
  return words;
}

// The spans argument only sets the end of the stored range and is not compared with the base. It
// should be the base's span count, since a smaller number leaves the last bays out of the range.
KQ_EXPORT int32_t kq_curve_offset_data(int32_t base_position, int32_t spans, double offset,
                                       int32_t* data, int32_t room) {
  if (data == nullptr || room < kq::curve::kOffsetCurveWords || spans < 1 ||
      !std::isfinite(offset) || base_position <= 0)
    return 0;
  std::memset(data, 0, sizeof(int32_t) * kq::curve::kOffsetCurveWords);
  const double range[4] = {1.0, 0.0, static_cast<double>(spans), 1.0};
  for (int i = 0; i < 4; ++i) put_double(data, i, range[i]);
  put_double(data, 4, offset);
  data[kq::curve::kOffsetBaseWord] = base_position;
  return kq::curve::kOffsetCurveWords;
}

// Works on data words alone, so the store can call it without an element. Status 2 covers data
// that make no curve as well as lack of memory. The points include the offset of an offset curve.
KQ_EXPORT int32_t kq_curve_range_ends(int32_t sub_type, const int32_t* data, int32_t words,
                                      const int32_t* base, int32_t base_words, double* start,
                                      double* end) {
  try {
    Curve c;
    // The base's sub-type is not among the arguments. Passing 0 makes parse_offset read the base
    // words in the layout of ten-double records.
    bool ok = sub_type == 2 ? kq::curve::parse_offset(data, words, base, base_words, 0, c)
                            : kq::curve::parse_curve(sub_type, data, words, c);
    if (!ok) return 2;
    int32_t b;
    double t;
    kq::curve::normalise(c, c.range[0], c.range[1], &b, &t);
    Pt s = c.at(b, t);
    kq::curve::normalise(c, c.range[2], c.range[3], &b, &t);
    Pt e = c.at(b, t);
    if (start) start[0] = s.x, start[1] = s.y;
    if (end) end[0] = e.x, end[1] = e.y;
    return 0;
  } catch (const std::bad_alloc&) {
    return 2;
  }
}

// Gives points along the stored range with the same number of chords in every piece. Offset curves
// are refused because no base data is passed in. The room is counted in points, and when it runs
// out the answer is 0 although some points have already been written.
KQ_EXPORT int32_t kq_curve_range_points(int32_t sub_type, const int32_t* data, int32_t words,
                                        int32_t chords, double* points, int32_t room) {
  if (data == nullptr || points == nullptr || chords < 1 || sub_type == 2) return 0;
  try {
    Curve c;
    if (!kq::curve::parse_curve(sub_type, data, words, c)) return 0;
    int32_t n = 0;
    for (const kq::curve::Piece& p : kq::curve::range_pieces(c, c.range)) {
      // Later pieces skip their first point, which is the last point of the piece before. Three
      // pieces of 4 chords give 5 + 4 + 4 = 13 points.
      for (int32_t i = n == 0 ? 0 : 1; i <= chords; ++i) {
        if (n >= room) return 0;
        const kq::curve::Pt q = c.at(p.bay, p.t0 + (p.t1 - p.t0) * i / chords);
        points[2 * n] = q.x;
        points[2 * n + 1] = q.y;
        ++n;
      }
    }
    return n;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
