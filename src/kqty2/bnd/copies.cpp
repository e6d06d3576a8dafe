// Boundary copies: new copies and closing lines, the polyline copy of a multi-line,
// trimming a copy to a junction, the decomposition of a finished boundary into lines
// and arcs, the copies rebuilt from a stored contour and the points of a polyline
// piece.
//
//   making       C_bnd_makbnd, C_bnd_makeline, C_bnd_cvtmltln
//   trimming     C_bnd_relbnd (point, line, arc, curve rules)
//   decomposing  C_bnd_cvtbnd over C_bnd_cvttoln, C_bnd_cvttocr, C_bnd_cvttext,
//                C_bnd_cvtsmbl
//   contours     C_bnd_makcont, C_bnd_cvtlnspl
//
// Every element made here carries the boundary work bit, so the full discard
// (C_bnd_bndbrtgp(1, 0)) erases it. The decomposition and the contour rebuild either
// finish or leave the lists, the registry, the sub-group and the model as they found
// them: what they made before a failure is taken out and erased. Nothing here reads or
// writes past the caller's lists (at most 100 entries for the decomposition) or past
// the data of the element it reads.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqgroup.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "platform/dialogue/ssr.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

constexpr int32_t kFull = 100;
constexpr int32_t kListRoom = 100;    // entries of a decomposed boundary list
constexpr int32_t kMaxPieces = 100;   // pieces of one element
constexpr int32_t kMultiLineRoom = 399;  // points of a polyline copy
constexpr int32_t kMaxWords = 1 << 22;

using Ep = std::array<int32_t, 2>;

bool read_words(const int32_t* e, std::vector<int32_t>& w) {
  if (!live(e)) return false;
  int32_t n = C_mgqry_getdleng(e);
  if (n < 0 || n > kMaxWords) return false;
  w.assign(static_cast<size_t>(n), 0);
  return n == 0 || C_mgqry_retrve_l(e, n, 0, w.data()) == 0;
}

double word_double(const int32_t* w) {
  double d;
  std::memcpy(&d, w, 8);
  return d;
}

// Stores an element of the type and sub type from data words; the work bit is set.
int32_t store_words(int32_t type, int32_t sub, const int32_t* words, int32_t n, int32_t* out) {
  const int32_t rec[10] = {type, sub, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t scratch = 0, st = 1;
  out[0] = out[1] = 0;
  C_mgcrt_stoelt_l(rec, n, words, &scratch, out, &st);
  if (st == 0) C_mgrpl_setwrkb(1, out);
  return st;
}

bool put_line(const double* p, const double* q, int32_t* types, double* geo, int32_t k) {
  int32_t st = 1;
  C_geom_ptlpt(p, q, geo + 5 * k, &st);
  if (st != 0) return false;
  types[k] = 2;
  return true;
}

// The first registered source of a copy, (0, 0) when it has none.
Ep source_of(const int32_t* copy) {
  int32_t n = pair_count();
  for (int32_t i = 0; i < n; ++i)
    if (same(BOUND2.copy[i], copy)) return {BOUND3.source[i][0], BOUND3.source[i][1]};
  return {0, 0};
}

double angle_of(const double* c, const double* p) { return C_func1_atanx(p[1] - c[1], p[0] - c[0]); }

// ---- trimming ----

int32_t point_change(int32_t* copy, const double* junction, int32_t* direction) {
  double p[2];
  if (!doubles(copy, 2, 0, p)) return 1;
  if (dist(p, junction) < tol(1)) return 0;
  int32_t line[2] = {0, 0};
  int32_t st = C_bnd_makeline(junction, p, line);
  if (st != 0) return st;
  C_group_sbaddtmp(line);
  const int32_t none[2] = {0, 0};
  if (C_bnd_bndcnt(1, none, line) != 0) {
    discard_made(line);
    return kFull;
  }
  C_mgrpl_chgwork(line, C_mgqry_getwork(copy));
  copy[0] = line[0];
  copy[1] = line[1];
  *direction = 0;
  return 1;
}

int32_t line_change(const int32_t* copy, const double* pick, const double* j, int32_t* direction) {
  double l[5];
  if (!doubles(copy, 5, 0, l)) return 1;
  double uj = l[1] * j[0] - l[0] * j[1];
  double s1 = l[3], s2 = l[4];
  int32_t d = *direction;
  if (d == -1) {
    double up = l[1] * pick[0] - l[0] * pick[1];
    if (up >= uj) d = 0, s1 = uj;
    else d = 1, s2 = uj;
  } else if (d == 0) {
    s2 = uj;
  } else {
    s1 = uj;
  }
  if (!(s2 - s1 > tol(2))) return 1;
  const double s[2] = {s1, s2};
  if (C_mgrpl_replce(copy, 2, 3, s) != 0) return 1;
  *direction = d;
  return 0;
}

int32_t circle_change(const int32_t* copy, const double* pick, const double* j, int32_t* direction) {
  double c[5];
  if (!doubles(copy, 5, 0, c) || !(c[2] > 0)) return 1;
  double tj = angle_of(c, j);
  double ts = C_func1_atanx(std::sin(c[3]), std::cos(c[3]));  // angle of the start point
  double te = C_func1_atanx(std::sin(c[4]), std::cos(c[4]));  // angle of the end point
  int32_t d = *direction;
  double a1, a2;
  if (d == -1) {
    double tp = angle_of(c, pick);
    double ahead = std::fmod(tp - tj + 2 * kTwoPi, kTwoPi);
    d = ahead < kPi ? 0 : 1;
    if (d == 0) a1 = tj, a2 = te;
    else a1 = ts, a2 = tj;
    if (std::fabs(a2 - a1) <= tol(1)) {
      if (d == 0) a2 += kTwoPi;
      else a1 -= kTwoPi;
    }
  } else if (d == 0) {
    a1 = ts, a2 = tj;
  } else {
    a1 = tj, a2 = te;
  }
  // The angles are brought in order before the length is judged, so that an arc over
  // the zero angle is measured as the arc it is.
  if (a2 < a1) a1 -= kTwoPi;
  if (!((a2 - a1) * c[2] > tol(3))) return 1;
  const double a[2] = {a1, a2};
  if (C_mgrpl_replce(copy, 2, 3, a) != 0) return 1;
  *direction = d;
  return 0;
}

int32_t spline_change(const int32_t* copy, const double* pick, const double* j, int32_t* direction) {
  double r[4];
  if (!doubles(copy, 4, 0, r)) return 1;
  for (double v : r)
    if (!std::isfinite(v)) return 1;
  bool reversed = r[0] + r[1] > r[2] + r[3];
  bool ellipse = C_mgqry_getsgt(copy) == 1;
  double foot[2], fd = 0, jt = 0;
  int32_t jb = 0, st = 1;
  C_splin_ptxrp(copy, j, foot, &jb, &jt, &fd, &st);
  if (st != 0) return 1;
  double jpos = jb + jt;
  int32_t d = *direction;
  bool found = false;
  double behind = 0;
  if (d == -1) {
    double pt = 0;
    int32_t pb = 0;
    st = 1;
    C_splin_ptxrp(copy, pick, foot, &pb, &pt, &fd, &st);
    if (st != 0) return 1;
    double dp = (pb + pt) - jpos;
    behind = dp;
    if (ellipse) d = ((dp >= 0 && dp < 2.0) || dp <= -2.0) ? 0 : 1;
    else d = dp >= 0 ? 0 : 1;
    found = true;
  }
  double n[4] = {r[0], r[1], r[2], r[3]};
  if ((found && d == 0) || (!found && d == 1)) n[0] = jb, n[1] = jt;
  else n[2] = jb, n[3] = jt;
  if (found && ellipse && std::fabs((n[2] + n[3]) - (n[0] + n[1])) <= tol(1)) {
    n[2] = n[0] + 3.0;
    n[3] = 1.0 - n[1];
    bool at_old_end = std::fabs(jpos - (r[2] + r[3])) <= tol(1);
    if (n[2] > 4.0 && at_old_end && behind < 0 && behind > -2.0 && d == 1) {
      n[2] = r[2], n[3] = r[3];
    } else if (n[2] > 4.0) {
      n[2] -= 4.0;
    }
  }
  double length = (n[2] + n[3]) - (n[0] + n[1]);
  if (!(std::fabs(length) > tol(15))) return 2;
  if (!ellipse && !reversed && length <= tol(15)) return 2;
  if (C_mgrpl_replce(copy, 4, 0, n) != 0) return 2;
  *direction = d;
  return 0;
}

// ---- contour rebuild ----

struct Rebuild {
  std::vector<Ep> made;
  const int32_t* contour;

  // A copy of the contour: in the sub-group, registered with the contour, numbered.
  int32_t keep(const int32_t* e, int32_t work) {
    made.push_back({e[0], e[1]});
    if (C_group_sbaddtmp(e) != 0) return kFull;
    if (C_bnd_bndcnt(1, contour, e) != 0) return kFull;
    C_mgrpl_chgwork(e, work);
    return 0;
  }
  void undo() {
    for (auto it = made.rbegin(); it != made.rend(); ++it) discard_made(it->data());
    made.clear();
  }
};

// One segment from word k of the boundary [k, end); the words it takes in *used.
int32_t rebuild_segment(Rebuild& rb, const std::vector<int32_t>& w, size_t k, size_t end,
                        size_t* used) {
  uint32_t head = static_cast<uint32_t>(w[k]);
  int32_t sub = static_cast<int16_t>(head & 0xFFFFu);
  int32_t type = static_cast<int16_t>(head >> 16);
  size_t room = end - k;  // words from the type word to the boundary's end
  int32_t e[2] = {0, 0};
  if (type == 2 || type == 3) {
    if (room < 12) return 1;
    int32_t st = store_words(type, sub, &w[k + 1], 10, e);
    if (st != 0) return st;
    *used = 12;
    return rb.keep(e, 1);
  }
  if (type == 15) {
    if (room < 3) return 1;
    int64_t L = w[k + 1];
    if (L < 2 || static_cast<int64_t>(room) < L + 2) return 1;
    if (sub != 2) {
      // The curve's data: the L - 1 stored words and two zero words.
      std::vector<int32_t> data(w.begin() + static_cast<long>(k + 2),
                                w.begin() + static_cast<long>(k + 2 + (L - 1)));
      data.push_back(0);
      data.push_back(0);
      if (kq_curve_spans(sub, static_cast<int32_t>(data.size())) < 1) return 1;
      int32_t st = store_words(15, sub, data.data(), static_cast<int32_t>(data.size()), e);
      if (st != 0) return st;
      *used = static_cast<size_t>(L + 2);
      return rb.keep(e, 1);
    }
    // Offset piece: three words of offset data (the distance, one word not read), then
    // the base spline's words without its last four.
    if ((L - 15) % 20 != 0 || L < 35) return 1;
    int32_t spans = static_cast<int32_t>((L - 15) / 20);
    double distance = word_double(&w[k + 2]);
    if (!std::isfinite(distance)) return 1;
    std::vector<int32_t> base(w.begin() + static_cast<long>(k + 5),
                              w.begin() + static_cast<long>(k + 2 + L));
    base.insert(base.end(), 4, 0);
    double stored[4];
    std::memcpy(stored, base.data(), sizeof stored);
    const double whole[4] = {1.0, 0.0, static_cast<double>(spans), 1.0};
    std::memcpy(base.data(), whole, sizeof whole);
    if (kq_curve_spans(0, static_cast<int32_t>(base.size())) != spans) return 1;
    int32_t b[2] = {0, 0};
    int32_t st = store_words(15, 0, base.data(), static_cast<int32_t>(base.size()), b);
    if (st != 0) return st;
    if ((st = rb.keep(b, kKeepWork)) != 0) return st;
    st = 1;
    C_fkof1_offutl(b, distance, e, &st);
    if (st != 0) return st == kFull ? kFull : 1;
    C_mgrpl_setwrkb(1, e);
    if ((st = rb.keep(e, 1)) != 0) return st;
    if (C_mgrpl_replce(e, 4, 0, stored) != 0) return 1;
    *used = static_cast<size_t>(L + 2);
    return 0;
  }
  if (type == 21) {
    if (room < 4) return 1;
    double n = word_double(&w[k + 1]);
    if (!(n >= 1.0) || n != std::floor(n) || n > static_cast<double>(room) / 4.0) return 1;
    size_t words = static_cast<size_t>(4 * n + 2);
    if (words + 2 > room) return 1;
    int32_t st = store_words(21, sub, &w[k + 1], static_cast<int32_t>(words), e);
    if (st != 0) return st;
    *used = words + 2;
    return rb.keep(e, 1);
  }
  return 1;
}

// A record of a contour stored by an earlier build at word k of [k, end) (length,
// index, value, type in the low and sub type in the high half, data word count m, the m
// data words): the element rebuilt from its type and data; 1 when it does not fit or
// is of a type a boundary does not hold.
int32_t rebuild_record(Rebuild& rb, const std::vector<int32_t>& w, size_t k, size_t end,
                       size_t* used) {
  if (end - k < 5) return 1;
  int64_t len = w[k], m = w[k + 4];
  if (len < 5 || len > static_cast<int64_t>(end - k) || m < 0 || m > len - 5) return 1;
  uint32_t ts = static_cast<uint32_t>(w[k + 3]);
  int32_t type = static_cast<int32_t>(ts & 0xFFFFu), sub = static_cast<int32_t>(ts >> 16);
  bool fits = ((type == 2 || type == 3) && m == 10) || (type == 21 && m >= 6) ||
              (type == 15 && sub != 2 && kq_curve_spans(sub, static_cast<int32_t>(m)) >= 1);
  if (!fits) return 1;
  int32_t e[2] = {0, 0};
  int32_t st = store_words(type, sub, &w[k + 5], static_cast<int32_t>(m), e);
  if (st != 0) return st;
  *used = static_cast<size_t>(len);
  return rb.keep(e, 1);
}

}  // namespace

// ---- making ----

KQ_EXPORT int32_t C_bnd_makbnd(int32_t type, int32_t count, const double* geometry,
                               int32_t* element) {
  if (element == nullptr || geometry == nullptr || count <= 0) return 300;
  const int32_t rec[10] = {type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t scratch = 0, st = 1;
  element[0] = element[1] = 0;
  C_mgcrt_stoelt(rec, count, geometry, &scratch, element, &st);
  if (st == 0) C_mgrpl_setwrkb(1, element);
  return st;
}

// A line through two coinciding points has no line form: 1, nothing stored.
KQ_EXPORT int32_t C_bnd_makeline(const double* p1, const double* p2, int32_t* element) {
  if (p1 == nullptr || p2 == nullptr || element == nullptr) return 300;
  double l[5];
  int32_t st = 1;
  C_geom_ptlpt(p1, p2, l, &st);
  if (st != 0) return 1;
  return C_bnd_makbnd(2, 5, l, element);
}

// 100 for more than 399 points; 1 for a multi-line whose count is not a whole number
// of at least 2 points held by its data.
KQ_EXPORT int32_t C_bnd_cvtmltln(const int32_t* ml, int32_t* element) {
  if (element == nullptr || type_of(ml) != 21) return 1;
  double n = 0;
  if (!doubles(ml, 1, 0, &n)) return 1;
  std::memcpy(UTSPL.b + 24, &n, 8);
  if (n > kMultiLineRoom) return kFull;
  int32_t len = C_mgqry_getdleng(ml);
  if (!(n >= 2) || n != std::floor(n) || len < 4 * static_cast<int32_t>(n) + 2) return 1;
  int32_t points = static_cast<int32_t>(n);
  // The data behind three leading doubles, then the bay range over the first four.
  std::vector<double> data(static_cast<size_t>(1 + 2 * points));
  if (C_mgqry_retrve(ml, 1 + 2 * points, 0, data.data()) != 0) return 1;
  std::memcpy(UTSPL.b + 24, data.data(), data.size() * sizeof(double));
  const double range[4] = {1.0, 0.0, n - 1, 1.0};
  std::memcpy(UTSPL.b, range, sizeof range);
  return store_words(15, 3, UTSPL.w, 4 * points + 8, element);
}

// ---- trimming ----

KQ_EXPORT int32_t C_bnd_relbnd(int32_t* copy, const double* pick, const double* junction,
                               int32_t* direction) {
  if (copy == nullptr || pick == nullptr || junction == nullptr || direction == nullptr) return 1;
  switch (type_of(copy)) {
    case 1: return point_change(copy, junction, direction);
    case 2: return line_change(copy, pick, junction, direction);
    case 3: return circle_change(copy, pick, junction, direction);
    case 15: return spline_change(copy, pick, junction, direction);
    default: return 0;
  }
}

// ---- decomposing ----

KQ_EXPORT int32_t C_bnd_cvttoln(const int32_t* e, int32_t max, int32_t* types, double* geo) {
  if (types == nullptr || geo == nullptr || max < 0) return -1;
  int32_t gt = type_of(e), first = 1, count = 0;
  if (gt == 21) {
    double n = 0;
    if (!doubles(e, 1, 0, &n) || !(n >= 1) || !(n <= 1e6)) return -1;
    count = to_int(n) - 1;
  } else if (gt == 15 && C_mgqry_getsgt(e) == 3) {
    double r[4];
    if (!doubles(e, 4, 0, r) || !std::isfinite(r[0]) || !std::isfinite(r[2])) return -1;
    first = to_int(r[0]);
    double span = r[2] - r[0];
    if (!(span > -1e6 && span < 1e6)) return -1;
    count = to_int(span) + 1;
  } else {
    return -1;
  }
  if (count > max) return -1;
  int32_t made = 0;
  for (int32_t k = 0; k < count; ++k)
    if (C_bnd_getlsgmt(0, e, first + k, geo + 5 * made) == 0) types[made++] = 2;
  return made;
}

KQ_EXPORT int32_t C_bnd_cvttocr(const int32_t* spline, double tolerance, int32_t max,
                                int32_t* types, double* geo) {
  if (types == nullptr || geo == nullptr || type_of(spline) != 15) return -1;
  int32_t n = 0, sb = 0, eb = 0;
  double st = 0, et = 0, fv = 0;
  if (C_splin_spinfo(spline, &n, &sb, &st, &eb, &et, &fv) != 0) return -1;
  if (n >= max) return 0;
  struct Pass {
    int32_t b1;
    double t1;
    int32_t b2;
    double t2;
  };
  std::vector<Pass> passes;
  if (eb < sb || (eb == sb && et < st)) {
    passes.push_back({sb, st, n, 1.0});
    passes.push_back({1, 0.0, eb, et});
  } else {
    passes.push_back({sb, st, eb, et});
  }
  int32_t made = 0;
  for (const Pass& p : passes) {
    for (int32_t b = p.b1; b <= p.b2; ++b) {
      double rec[KQ_SPAN_RECORD], form[KQ_SPAN_FORM];
      if (C_splin_getbay(spline, b, rec) != 0) return -1;
      C_splin_blnbay(rec, form);
      double t = b == p.b1 ? p.t1 : 0.0, t2 = b == p.b2 ? p.t2 : 1.0;
      while (t2 - t > 1e-12) {
        double reached = t, out[5];
        int32_t r = C_getcr(form, fv, t, t2, tolerance, &reached, out);
        if (r == 2 || !(reached > t)) return -1;
        if (made >= max) return 0;
        types[made] = r == 0 ? 3 : 2;
        std::memcpy(geo + 5 * made, out, sizeof out);
        ++made;
        t = reached;
      }
    }
  }
  return made;
}

KQ_EXPORT int32_t C_bnd_cvttext(const int32_t* text, int32_t* types, double* geo) {
  double c[8];
  if (types == nullptr || geo == nullptr || SSR_ssr_GetNoteInfo(text, c) != 0) return 0;
  for (int32_t k = 0; k < 4; ++k)
    if (!put_line(c + 2 * k, c + 2 * ((k + 1) % 4), types, geo, k)) return 0;
  return 4;
}

KQ_EXPORT int32_t C_bnd_cvtsmbl(const int32_t* symbol, int32_t* types, double* geo) {
  if (types == nullptr || geo == nullptr || type_of(symbol) != 2002) return -1;
  int32_t sub = C_mgqry_getsgt(symbol);
  if (sub == 4) {
    int32_t w[12];
    if (C_mgqry_retrve_l(symbol, 12, 0, w) != 0) return 0;
    double d[5];
    std::memcpy(d, w, sizeof d);
    int16_t flag;
    std::memcpy(&flag, &w[10], sizeof flag);  // first 16 bits of the sixth double
    double s = d[4];
    if (!(s >= 1e-05) || !std::isfinite(s)) return 0;
    double h = (flag == 1 ? -0.866 : 0.866) * s;
    const double p0[2] = {d[0], d[1]};
    const double p1[2] = {d[0] + s * d[2], d[1] + s * d[3]};
    const double apex[2] = {d[0] + 0.5 * s * d[2] - h * d[3], d[1] + 0.5 * s * d[3] + h * d[2]};
    if (!put_line(p0, p1, types, geo, 0) || !put_line(p1, apex, types, geo, 1) ||
        !put_line(apex, p0, types, geo, 2))
      return 0;
    return 3;
  }
  if (sub == 5) {
    double c[5];
    if (!doubles(symbol, 5, 0, c) || !(c[2] > 0) || !std::isfinite(c[2])) return 0;
    types[0] = 3;
    std::memcpy(geo, c, sizeof c);
    return 1;
  }
  if (sub == 6) {
    double p[10];
    if (!doubles(symbol, 10, 1, p)) return 0;
    for (int32_t k = 0; k < 4; ++k)
      if (!put_line(p + 2 * k, p + 2 * k + 2, types, geo, k)) return 0;
    return 4;
  }
  return -1;
}

// Returns 0, 1 (an element gives no piece), -1 (more than 100 entries would result) or
// a creation status; on failure the lists, the registry and the model are as they were.
// Each piece goes into the sub-group and the registry with the source and the boundary
// number of the entry it replaces, so that the discard of the boundary erases it.
KQ_EXPORT int32_t C_bnd_cvtbnd(int32_t /*flag*/, int32_t* count, int32_t* copies,
                               int32_t* directions) {
  if (count == nullptr || copies == nullptr || directions == nullptr) return 1;
  int32_t n = *count;
  if (n < 0 || n > kListRoom) return -1;
  std::vector<Ep> list(static_cast<size_t>(n));
  std::vector<int32_t> dirs(directions, directions + n);
  for (int32_t i = 0; i < n; ++i) list[i] = {copies[2 * i], copies[2 * i + 1]};
  std::vector<Ep> made;
  auto fail = [&](int32_t result) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) discard_made(it->data());
    return result;
  };
  const double chord = UNITS.mm_per_inch * 0.1 / 25.4;
  std::vector<int32_t> types(kMaxPieces);
  std::vector<double> geo(5 * kMaxPieces);
  for (size_t i = 0; i < list.size();) {
    Ep e = list[i];
    int32_t d = dirs[i];
    int32_t gt = type_of(e.data()), sub = gt != 0 ? C_mgqry_getsgt(e.data()) : 0;
    int32_t pieces = 0;
    bool frame = false;
    if (gt == 21 || (gt == 15 && sub == 3)) {
      pieces = C_bnd_cvttoln(e.data(), kMaxPieces, types.data(), geo.data());
    } else if (gt == 15) {
      pieces = C_bnd_cvttocr(e.data(), chord, kMaxPieces, types.data(), geo.data());
    } else if (gt == 1000 && HCPRM.w[2] == 1) {
      pieces = C_bnd_cvttext(e.data(), types.data(), geo.data());
      frame = true;
    } else if (gt == 2002 && sub >= 4 && sub <= 6) {
      pieces = C_bnd_cvtsmbl(e.data(), types.data(), geo.data());
      frame = true;
    } else {
      ++i;
      continue;
    }
    if (pieces <= 0) return fail(1);
    if (static_cast<int32_t>(list.size()) + pieces > kListRoom) return fail(-1);
    double run[2] = {0, 0};
    C_bnd_getendp(e.data(), d == 1 ? 1 : 0, run);
    Ep source = source_of(e.data());
    int32_t work = C_mgqry_getwork(e.data());
    std::vector<Ep> repl;
    std::vector<int32_t> rdirs;
    for (int32_t k = 0; k < pieces; ++k) {
      int32_t idx = d == 0 ? k : pieces - 1 - k;
      int32_t p[2] = {0, 0};
      int32_t st = C_bnd_makbnd(types[idx], 5, &geo[5 * idx], p);
      if (st != 0) return fail(st);
      made.push_back({p[0], p[1]});
      if (C_group_sbaddtmp(p) != 0 || C_bnd_bndcnt(1, source.data(), p) != 0) return fail(kFull);
      C_mgrpl_chgwork(p, work);
      int32_t pd = (frame && k == 0) ? d : C_bnd_chkcnct(p, run);
      C_bnd_getendp(p, pd == 1 ? 0 : 1, run);
      repl.push_back({p[0], p[1]});
      rdirs.push_back(pd);
    }
    list.erase(list.begin() + static_cast<long>(i));
    dirs.erase(dirs.begin() + static_cast<long>(i));
    list.insert(list.begin() + static_cast<long>(i), repl.begin(), repl.end());
    dirs.insert(dirs.begin() + static_cast<long>(i), rdirs.begin(), rdirs.end());
    i += repl.size();
  }
  for (size_t i = 0; i < list.size(); ++i) {
    copies[2 * i] = list[i][0];
    copies[2 * i + 1] = list[i][1];
    directions[i] = dirs[i];
  }
  *count = static_cast<int32_t>(list.size());
  return 0;
}

// ---- contours ----

// Returns 0, 1 (not a contour element, a segment of an unknown type, or length words
// that are not positive or run past their boundary or the data), or a creation status;
// zero words after the last boundary end the walk;
// on failure everything it made is taken out of the sub-group and the registry and
// erased. A boundary whose first word after its length has an empty high half holds an
// earlier build's records (rebuild_record) instead of segments.
KQ_EXPORT int32_t C_bnd_makcont(const int32_t* contour) {
  std::vector<int32_t> w;
  if (type_of(contour) != 3130 || !read_words(contour, w)) return 1;
  int32_t saved = C_parts_gtmodelm();
  C_parts_stmodelm(1);
  Rebuild rb{{}, contour};
  int32_t result = 0;
  size_t k = 1;
  while (k < w.size() && result == 0) {
    size_t length = static_cast<uint16_t>(static_cast<uint32_t>(w[k]) & 0xFFFFu);
    // Zero words after the last boundary pad the data to whole doubles.
    if (length == 0 && std::all_of(w.begin() + static_cast<long>(k), w.end(),
                                   [](int32_t v) { return v == 0; }))
      break;
    if (length == 0 || length > w.size() - k) {
      result = 1;
      break;
    }
    size_t end = k + length, s = k + 1;
    // An earlier build's records start with their length, where a segment's first word
    // holds its element type in the high half.
    bool earlier = s < end && (static_cast<uint32_t>(w[s]) >> 16) == 0;
    while (s < end && result == 0) {
      size_t used = 0;
      result = earlier ? rebuild_record(rb, w, s, end, &used) : rebuild_segment(rb, w, s, end, &used);
      s += used;
    }
    k = end;
  }
  if (result != 0) rb.undo();
  C_parts_stmodelm(saved);
  return result;
}

// Room: 1 + 2 (k2 - k1 + 2) doubles, k1 and k2 the whole bays of the piece's range.
// 100 also for a piece whose points do not lie in the polyline's data.
KQ_EXPORT int32_t C_bnd_cvtlnspl(const int32_t* spline, double* points) {
  double r[4];
  if (points == nullptr || type_of(spline) != 15 || C_mgqry_getsgt(spline) != 3 ||
      !doubles(spline, 4, 0, r))
    return kFull;
  int32_t k1 = to_int(r[0]), k2 = to_int(r[2]);
  int32_t npts = (C_mgqry_getdleng(spline) - 8) / 4;
  if (k2 < k1 || k1 < 1 || k2 > npts - 1) return kFull;
  int32_t count = k2 - k1 + 2;
  if (C_mgqry_retrve(spline, 2 * count, 4 + 2 * (k1 - 1), points + 1) != 0) return kFull;
  double* p = points + 1;
  double* last = p + 2 * (count - 1);
  const double a[4] = {p[0], p[1], p[2], p[3]};              // the first two points
  const double b[4] = {last[-2], last[-1], last[0], last[1]};  // the last two
  p[0] = a[0] + (a[2] - a[0]) * r[1];
  p[1] = a[1] + (a[3] - a[1]) * r[1];
  last[0] = b[0] + (b[2] - b[0]) * r[3];
  last[1] = b[1] + (b[3] - b[1]) * r[3];
  points[0] = count;
  return 0;
}
