// The area fence of the group library (KQGP1) and the temporary-highlight restore of
// the display utilities (KQUT3), as far as the boundary library's island search and the
// show and erase command use them.
//
// C_fkgp2_closbx reads the fence polygon from GPCOM (point count at byte 308, points
// (x, y) from double 4 of the fence data at byte 320) and adds to the temporary group
// every element of the current model that lies wholly inside the polygon (with GPCOM
// word 74 = 0: wholly outside it). The decision is made on the element's own geometry,
// not on points sampled along it: a line, each piece of a polyline or a multi-line, and
// an arc or a circle are cut where they meet the fence's edges (a segment against each
// edge, a circle's two crossings of each edge within the arc's angles), and every piece
// between two cuts lies wholly on one side, decided at its middle by the even-odd rule.
// An element is inside when no piece lies outside and one lies inside (it may touch the
// fence from within); it is outside when it meets no edge and its pieces lie outside.
// A point and a text (its position) are taken by the even-odd rule. A spanned curve is
// judged by 32 chords on each span. Elements of other kinds are never taken, nor the
// fence element itself (GPCOM words 78-79). For the inside the candidates are the
// elements whose extent boxes (the store's index) meet the polygon's box, so a fence
// costs what lies near it, not the whole model; the outside needs every element of the
// walk.
//
// kq_fence_takes is C_fkgp2_trpchk over a batch of elements read in one pass
// (kq_store_boxread: the full preview's box selection): the same test on the same
// values, the fence read and its edge lengths taken once for the batch. Whether a
// sample point lies on an edge (within the rounding) is decided on squared distances,
// and by the distance itself only within a billionth of the rounding, so the answer is
// the one the distance gives, without a square root per sample and edge.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_parts.h"
#include "platform/dialogue/ssr.h"
#include "platform/dialogue/trace.h"

namespace {

constexpr int32_t kFenceCount = 308, kFenceData = 320, kFenceRoom = 198;

bool inside(const double* poly, size_t n, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = poly[2 * i], yi = poly[2 * i + 1], xj = poly[2 * j], yj = poly[2 * j + 1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Where an element's data are read: through the store's calls, or from the words of a
// batch read (kq_store_boxread) with the same bounds, so both give the same answers.
struct Source {
  const int32_t* e;
  const kq_store_elmrec* rec = nullptr;
  const int32_t* words = nullptr;

  int32_t gt() const { return rec != nullptr ? rec->gt : C_mgqry_getgt(e); }
  int32_t sgt() const { return rec != nullptr ? rec->sgt : C_mgqry_getsgt(e); }
  int32_t length() const { return rec != nullptr ? rec->length : C_mgqry_getdleng(e); }
  // n doubles from double `first` (C_mgqry_retrve).
  bool doubles(int32_t n, int32_t first, double* out) const {
    if (rec == nullptr) return C_mgqry_retrve(e, n, first, out) == 0;
    if (n < 0 || first < 0 || 2LL * (first + n) > rec->length) return false;
    if (n > 0) std::memcpy(out, words + rec->first + 2 * first, static_cast<size_t>(n) * 8);
    return true;
  }
  // n words from data word 0 (C_mgqry_retrve_l).
  bool ints(int32_t n, int32_t* out) const {
    if (rec == nullptr) return C_mgqry_retrve_l(e, n, 0, out) == 0;
    if (n < 0 || n > rec->length) return false;
    if (n > 0) std::memcpy(out, words + rec->first, static_cast<size_t>(n) * 4);
    return true;
  }
};

// Sample points of an element into p (emptied first; its room is kept, so a walk
// over many elements allocates once); empty for a kind the fence never takes.
void samples_into(const Source& src, std::vector<double>& p) {
  p.clear();
  const int32_t* e = src.e;
  const int32_t gt = src.gt();
  double d[5];
  if (gt == 1 && src.doubles(2, 0, d)) {
    p = {d[0], d[1]};
  } else if (gt == 2 && src.doubles(5, 0, d)) {
    for (double u : {d[3], d[4]}) p.insert(p.end(), {d[2] * d[0] + u * d[1], d[2] * d[1] - u * d[0]});
  } else if (gt == 3 && src.doubles(5, 0, d)) {
    double a2 = d[4];
    while (a2 < d[3]) a2 += 2 * M_PI;
    for (int k = 0; k <= 16; ++k) {
      const double a = d[3] + (a2 - d[3]) * k / 16;
      p.insert(p.end(), {d[0] + d[2] * std::cos(a), d[1] + d[2] * std::sin(a)});
    }
  } else if (gt == 15 && src.sgt() == 3) {
    const int32_t doubles = src.length() / 2;
    if (doubles > 4) {
      p.resize(static_cast<size_t>((doubles - 4) / 2 * 2));
      if (!src.doubles(static_cast<int32_t>(p.size()), 4, p.data())) p.clear();
    }
  } else if (gt == 15) {
    int32_t n = 0, sb = 0, eb = 0;
    double st = 0, et = 0, form = 0;
    if (C_splin_spinfo(e, &n, &sb, &st, &eb, &et, &form) != 0) return;
    for (int32_t b = 1; b <= n && b <= 4096; ++b) {
      double rec[KQ_SPAN_RECORD], f[KQ_SPAN_FORM], q[2], dd[2];
      if (C_splin_getbay(e, b, rec) != 0) continue;
      C_splin_blnbay(rec, f);
      for (double t : {0.0, 0.5, 1.0}) {
        C_splin_baypt(t, f, form, q, dd);
        p.insert(p.end(), {q[0], q[1]});
      }
    }
  } else if (gt == 21 && src.doubles(1, 0, d) && d[0] >= 1 && d[0] <= 100000) {
    p.resize(static_cast<size_t>(2 * static_cast<int32_t>(d[0])));
    if (!src.doubles(static_cast<int32_t>(p.size()), 1, p.data())) p.clear();
  } else if (gt == 1000) {
    int32_t w[7];
    if (src.length() >= 7 && src.ints(7, w)) {
      double x, y;
      std::memcpy(&x, &w[3], 8);
      std::memcpy(&y, &w[5], 8);
      p = {x, y};
    }
  }
}

// ---- an element against the fence ----

// Where the pieces of an element lie: strictly inside, strictly outside, on an edge
// (within the fence's rounding), and whether it meets an edge at all.
struct Sides {
  bool in = false, out = false, on = false, meets = false;
};

// The fence polygon and the rounding of its coordinates; len[i] the length of the edge
// ending at point i (from the point before it), and the rounding's square with a hair
// of room either side (near_edge).
struct Fence {
  const double* p;
  size_t n;
  double eps;
  const double* len;
  double eps2_lo, eps2_hi;
  // An upright rectangle (the box selection's fence): its inner box, the rectangle
  // drawn in by four times the rounding (deep_inside).
  bool box = false;
  double in_lo[2] = {0, 0}, in_hi[2] = {0, 0};
};

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Whether (x, y) lies inside the upright rectangle by more than four times its rounding.
// Every point of a segment between two such points does too (the rectangle is convex),
// so each piece of it is judged inside and off every edge: the rectangle's edge
// distances and its even-odd test are exact for upright edges up to one rounding of
// the point's coordinates, far below the rounding. Such a segment lies inside, whatever
// cuts the edges would make of it.
bool deep_inside(const Fence& f, double x, double y) {
  return f.box && x > f.in_lo[0] && x < f.in_hi[0] && y > f.in_lo[1] && y < f.in_hi[1];
}

double edge_distance(const Fence& f, double x, double y) {
  double best = HUGE_VAL;
  for (size_t i = 0, j = f.n - 1; i < f.n; j = i++) {
    const double ax = f.p[2 * j], ay = f.p[2 * j + 1], bx = f.p[2 * i], by = f.p[2 * i + 1];
    const double dx = bx - ax, dy = by - ay, dd = dx * dx + dy * dy;
    double t = dd > 0 ? ((x - ax) * dx + (y - ay) * dy) / dd : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

// Whether (x, y) lies within the rounding of an edge: edge_distance(f, x, y) <= f.eps,
// decided on squared distances where they decide it and by the distance itself only
// within a hair (a billionth) of the rounding, where the squares' own rounding could
// tip it. A sample point costs no square root.
bool near_edge(const Fence& f, double x, double y) {
  if (!(f.eps2_hi < HUGE_VAL)) return edge_distance(f, x, y) <= f.eps;
  for (size_t i = 0, j = f.n - 1; i < f.n; j = i++) {
    const double ax = f.p[2 * j], ay = f.p[2 * j + 1], bx = f.p[2 * i], by = f.p[2 * i + 1];
    const double dx = bx - ax, dy = by - ay, dd = dx * dx + dy * dy;
    double t = dd > 0 ? ((x - ax) * dx + (y - ay) * dy) / dd : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = x - ax - t * dx, ey = y - ay - t * dy, d2 = ex * ex + ey * ey;
    if (d2 < f.eps2_lo) return true;
    if (d2 > f.eps2_hi) continue;
    if (std::hypot(ex, ey) <= f.eps) return true;  // within the hair, or not a number
  }
  return false;
}

void classify(const Fence& f, double x, double y, Sides& s) {
  if (deep_inside(f, x, y)) s.in = true;
  else if (near_edge(f, x, y)) s.on = true;
  else if (inside(f.p, f.n, x, y)) s.in = true;
  else s.out = true;
}

// The fence edges' rounding: a millionth of a millionth of the fence's size and place.
double fence_eps(const double* poly, size_t n) {
  double m = 0;
  for (size_t i = 0; i < 2 * n; ++i) m = std::max(m, std::fabs(poly[i]));
  return 1e-12 * std::max(m, 1.0);
}

// The fence over n points of poly, its edge lengths written into len (room for n).
Fence fence_of(const double* poly, size_t n, double* len) {
  for (size_t i = 0, j = n - 1; i < n; j = i++) len[i] = std::hypot(poly[2 * i] - poly[2 * j], poly[2 * i + 1] - poly[2 * j + 1]);
  const double eps = fence_eps(poly, n), eps2 = eps * eps;
  Fence f{poly, n, eps, len, eps2 * (1 - 1e-9), eps2 * (1 + 1e-9)};
  // Four points whose edges run alternately up and across, either way round.
  const double* q = poly;
  const bool upright = n == 4 && ((q[0] == q[2] && q[3] == q[5] && q[4] == q[6] && q[7] == q[1]) ||
                                  (q[1] == q[3] && q[2] == q[4] && q[5] == q[7] && q[6] == q[0]));
  if (upright && std::isfinite(eps)) {
    for (int k = 0; k < 2; ++k) {
      const double lo = std::min({q[k], q[2 + k], q[4 + k]}), hi = std::max({q[k], q[2 + k], q[4 + k]});
      f.in_lo[k] = lo + 4 * eps, f.in_hi[k] = hi - 4 * eps;
    }
    f.box = f.in_lo[0] < f.in_hi[0] && f.in_lo[1] < f.in_hi[1];
  }
  return f;
}


// A segment p -> q: the parameters (0 to 1) where it meets the fence's edges, then each
// piece between two of them judged at its middle.
void segment_sides(const Fence& f, double px, double py, double qx, double qy, Sides& s) {
  if (deep_inside(f, px, py) && deep_inside(f, qx, qy)) {
    s.in = true;
    return;
  }
  const double dx = qx - px, dy = qy - py, len = std::hypot(dx, dy);
  double cuts[2 * 2 * kFenceRoom + 2];
  size_t n = 0;
  cuts[n++] = 0.0;
  cuts[n++] = 1.0;
  for (size_t i = 0, j = f.n - 1; i < f.n; j = i++) {
    const double ax = f.p[2 * j], ay = f.p[2 * j + 1], ex = f.p[2 * i] - ax, ey = f.p[2 * i + 1] - ay;
    const double elen = f.len[i];
    if (!(elen > 0)) continue;
    const double d = cross(dx, dy, ex, ey);
    const double wx = ax - px, wy = ay - py;
    if (std::fabs(d) > 1e-12 * len * elen) {
      const double t = cross(wx, wy, ex, ey) / d, u = cross(wx, wy, dx, dy) / d;
      const double tt = f.eps / std::max(len, f.eps), tu = f.eps / elen;
      if (t >= -tt && t <= 1 + tt && u >= -tu && u <= 1 + tu) {
        s.meets = true;
        cuts[n++] = std::clamp(t, 0.0, 1.0);
      }
    } else if (std::fabs(cross(wx, wy, dx, dy)) <= f.eps * std::max(len, f.eps)) {
      // Along the edge's line: the edge's ends cut the segment where they lie on it.
      if (!(len > 0)) continue;
      for (double k : {0.0, 1.0}) {
        const double t = ((ax + k * ex - px) * dx + (ay + k * ey - py) * dy) / (len * len);
        if (t >= 0 && t <= 1) cuts[n++] = t;
      }
      const double t0 = ((ax - px) * dx + (ay - py) * dy) / (len * len), t1 = t0 + (ex * dx + ey * dy) / (len * len);
      if (std::max(t0, t1) >= 0 && std::min(t0, t1) <= 1) s.meets = true;
    }
  }
  std::sort(cuts, cuts + n);
  if (!(len > 0)) {
    classify(f, px, py, s);
    return;
  }
  for (size_t k = 0; k + 1 < n; ++k) {
    if (cuts[k + 1] - cuts[k] <= 0) continue;
    const double t = (cuts[k] + cuts[k + 1]) / 2;
    classify(f, px + t * dx, py + t * dy, s);
  }
}

// An arc (centre, radius, angles a1 to a2 anticlockwise; a whole circle from a1 round):
// the angles where it crosses the fence's edges, then each piece judged at its middle.
void arc_sides(const Fence& f, const double* c, Sides& s) {
  const double cx = c[0], cy = c[1], r = c[2], a1 = c[3];
  double sweep = c[4] - a1;
  while (sweep <= 0) sweep += 2 * M_PI;
  if (sweep > 2 * M_PI) sweep = 2 * M_PI;
  std::vector<double> cuts = {0.0, sweep};
  for (size_t i = 0, j = f.n - 1; i < f.n; j = i++) {
    const double ax = f.p[2 * j] - cx, ay = f.p[2 * j + 1] - cy, ex = f.p[2 * i] - f.p[2 * j], ey = f.p[2 * i + 1] - f.p[2 * j + 1];
    const double qa = ex * ex + ey * ey;
    if (!(qa > 0)) continue;
    const double qb = 2 * (ax * ex + ay * ey), qc = ax * ax + ay * ay - r * r;
    const double disc = qb * qb - 4 * qa * qc;
    // A tangent within the rounding meets the circle once.
    const double slack = 4 * qa * f.eps * (2 * r + f.eps);
    if (disc < -slack) continue;
    const double root = std::sqrt(std::max(disc, 0.0));
    const double tu = f.eps / std::sqrt(qa);
    for (double u : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)}) {
      if (u < -tu || u > 1 + tu) continue;
      double a = std::atan2(ay + u * ey, ax + u * ex) - a1;
      a = std::fmod(a, 2 * M_PI);
      if (a < 0) a += 2 * M_PI;
      const double ta = f.eps / std::max(r, f.eps);
      if (a > 2 * M_PI - ta) a = sweep >= 2 * M_PI - ta ? a : 0.0;  // just before a1: at its start
      if (a > sweep + ta) continue;
      s.meets = true;
      cuts.push_back(std::min(a, sweep));
    }
  }
  std::sort(cuts.begin(), cuts.end());
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    if (cuts[k + 1] - cuts[k] <= 0) continue;
    const double a = a1 + (cuts[k] + cuts[k + 1]) / 2;
    classify(f, cx + r * std::cos(a), cy + r * std::sin(a), s);
  }
}

// A chain of points (x, y pairs) as its segments.
void chain_sides(const Fence& f, const std::vector<double>& p, Sides& s) {
  if (p.size() == 2) classify(f, p[0], p[1], s);
  for (size_t i = 0; i + 3 < p.size(); i += 2) segment_sides(f, p[i], p[i + 1], p[i + 2], p[i + 3], s);
}

// Where element e lies against the fence; false for a kind the fence never takes (or
// data that cannot be read). chain: a buffer kept from call to call.
bool element_sides(const Source& src, const Fence& f, std::vector<double>& chain, Sides& s) {
  s = Sides{};
  const int32_t* e = src.e;
  const int32_t gt = src.gt();
  double d[5];
  if (gt == 2 && src.doubles(5, 0, d)) {
    const double p[4] = {d[2] * d[0] + d[3] * d[1], d[2] * d[1] - d[3] * d[0], d[2] * d[0] + d[4] * d[1],
                         d[2] * d[1] - d[4] * d[0]};
    for (double v : p)
      if (!std::isfinite(v)) return false;
    segment_sides(f, p[0], p[1], p[2], p[3], s);
    return true;
  }
  if (gt == 3 && src.doubles(5, 0, d)) {
    for (double v : d)
      if (!std::isfinite(v)) return false;
    if (!(d[2] > 0)) {
      classify(f, d[0], d[1], s);
      return true;
    }
    arc_sides(f, d, s);
    return true;
  }
  if (gt == 15 && src.sgt() != 3) {
    // A spanned curve as 32 chords on each span.
    int32_t n = 0, sb = 0, eb = 0;
    double st = 0, et = 0, form = 0;
    if (C_splin_spinfo(e, &n, &sb, &st, &eb, &et, &form) != 0) return false;
    chain.clear();
    for (int32_t b = 1; b <= n && b <= 4096; ++b) {
      double rec[KQ_SPAN_RECORD], sf[KQ_SPAN_FORM], q[2], dd[2];
      if (C_splin_getbay(e, b, rec) != 0) continue;
      C_splin_blnbay(rec, sf);
      for (int k = chain.empty() ? 0 : 1; k <= 32; ++k) {
        C_splin_baypt(k / 32.0, sf, form, q, dd);
        chain.insert(chain.end(), {q[0], q[1]});
      }
    }
  } else {
    samples_into(src, chain);
  }
  if (chain.empty()) return false;
  for (double v : chain)
    if (!std::isfinite(v)) return false;
  chain_sides(f, chain, s);
  return true;
}

// 1 when the element lies wholly on the chosen side of the fence.
bool on_side(const Sides& s, bool want_inside) { return want_inside ? s.in && !s.out : s.out && !s.in && !s.on && !s.meets; }

std::vector<double> samples(const int32_t* e) {
  std::vector<double> p;
  samples_into(Source{e}, p);
  return p;
}

// The fence polygon of GPCOM into poly (room for kFenceRoom points): its point count,
// or 0 when there is no fence of 3 to kFenceRoom points.
int32_t read_fence(double* poly) {
  int32_t n = 0;
  std::memcpy(&n, GPCOM.b + kFenceCount, 4);
  if (n < 3 || n > kFenceRoom) return 0;
  std::memcpy(poly, GPCOM.b + kFenceData + 32, static_cast<size_t>(2 * n) * 8);
  return n;
}

}  // namespace

KQ_EXPORT void C_fkgp2_initrp(void) { kq_trace("fence", "start"); }

// Called once per element by the fence searches of whole models: the polygon is read
// onto the stack and the samples into a buffer kept from call to call, so a search
// allocates nothing per element.
KQ_EXPORT int32_t C_fkgp2_trpchk(const int32_t* e) {
  double poly[2 * kFenceRoom], len[kFenceRoom];
  const int32_t n = read_fence(poly);
  if (e == nullptr || n == 0) return 0;
  const Fence f = fence_of(poly, static_cast<size_t>(n), len);
  thread_local std::vector<double> chain;
  Sides s;
  return element_sides(Source{e}, f, chain, s) && on_side(s, true) ? 1 : 0;
}

// The batch's elements are the store's own words read in one pass: each is tested as
// C_fkgp2_trpchk tests it, on the same values (a spanned curve still asks the curve
// library for its spans), against the fence prepared once.
KQ_EXPORT void kq_fence_takes(int32_t m, const kq_store_elmrec* recs, int32_t count, const int32_t* words,
                              int32_t* take) {
  if (recs == nullptr || take == nullptr || count <= 0) return;
  double poly[2 * kFenceRoom], len[kFenceRoom];
  const int32_t n = read_fence(poly);
  if (n == 0) {
    std::fill(take, take + count, 0);
    return;
  }
  const Fence f = fence_of(poly, static_cast<size_t>(n), len);
  thread_local std::vector<double> chain;
  for (int32_t i = 0; i < count; ++i) {
    if (take[i] == 0) continue;
    const int32_t e[2] = {m, recs[i].pos};
    Sides s;
    take[i] = element_sides(Source{e, &recs[i], words}, f, chain, s) && on_side(s, true) ? 1 : 0;
  }
}

KQ_EXPORT int32_t kq_fence_box(double* box) {
  double poly[2 * kFenceRoom];
  const int32_t n = read_fence(poly);
  if (box == nullptr || n == 0) return 1;
  double b[4] = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(poly[2 * i]) || !std::isfinite(poly[2 * i + 1])) return 1;
    b[0] = std::fmin(b[0], poly[2 * i]), b[2] = std::fmax(b[2], poly[2 * i]);
    b[1] = std::fmin(b[1], poly[2 * i + 1]), b[3] = std::fmax(b[3], poly[2 * i + 1]);
  }
  std::memcpy(box, b, sizeof b);
  return 0;
}

namespace {
// The elements of the current model (classes in force) whose extent boxes meet the
// fence's box, in the class walk's order; none without a fence.
std::vector<int32_t> fence_candidates() {
  std::vector<int32_t> found;
  double box[4];
  int32_t count = 0;
  if (kq_fence_box(box) != 0 || kq_store_boxelm(box, nullptr, 0, &count) != 0 || count <= 0) return found;
  found.resize(static_cast<size_t>(count));
  if (kq_store_boxelm(box, found.data(), count, &count) != 0) found.clear();
  found.resize(std::min(found.size(), static_cast<size_t>(std::max(count, 0))));
  return found;
}
}  // namespace

KQ_EXPORT int32_t C_fkgp2_closbx(void) {
  int32_t n = 0;
  std::memcpy(&n, GPCOM.b + kFenceCount, 4);
  if (n < 3 || n > kFenceRoom) {
    kq_trace("fence", "closed with %d points: nothing", n);
    return 1;
  }
  std::vector<double> poly(2 * kFenceRoom), len(kFenceRoom);
  read_fence(poly.data());
  const Fence f = fence_of(poly.data(), static_cast<size_t>(n), len.data());
  std::vector<double> chain;
  int32_t taken = 0;
  // GPCOM word 74: 1 takes what lies wholly inside, 0 what lies wholly outside. The
  // fence element itself (words 78-79) is never taken.
  const bool want_inside = GPCOM.w[74] != 0;
  const int32_t fence[2] = {GPCOM.w[78], GPCOM.w[79]};
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  // Only elements whose extent meets the fence's box can lie inside it: the store's
  // index gives them in the class walk's order. The outside takes the whole walk.
  const int32_t m = MD.w[2];
  std::vector<int32_t> candidates;
  if (want_inside) {
    candidates = fence_candidates();
  } else {
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
      prev[0] = next[0], prev[1] = next[1];
      if (next[0] == m) candidates.push_back(next[1]);
    }
  }
  for (int32_t p : candidates) {
    const int32_t e[2] = {m, p};
    if (fence[1] != 0 && e[0] == fence[0] && e[1] == fence[1]) continue;
    Sides sides;
    if (element_sides(Source{e}, f, chain, sides) && on_side(sides, want_inside) && C_group_addtmp(e) == 0) ++taken;
  }
  C_mgoper_rsttrv(2);
  kq_trace("fence", "closed with %d points: %d %s", n, taken, want_inside ? "inside" : "outside");
  return 0;
}

// -1 saves the screen under the temporary highlighting, 1 restores it; 2 draws the
// highlight of the whole temporary group at once (each element's bright bit).
KQ_EXPORT void C_disp_ssrtmp(int32_t mode) {
  kq_trace("display", "restore temporary %d", mode);
  kq_display_changed(KQ_DISPLAY_HIGHLIGHT);
  if (mode != 2) return;
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_group_nxttmp(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    C_mgrpl_setbrtb(1, e);
  }
}

KQ_EXPORT int32_t kq_elem_samples(const int32_t* e, double* out, int32_t max) {
  if (e == nullptr || out == nullptr || max <= 0) return 0;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return 0;
  const auto s = samples(e);
  const int32_t n = static_cast<int32_t>(std::min<size_t>(s.size() / 2, static_cast<size_t>(max)));
  if (n > 0) std::memcpy(out, s.data(), static_cast<size_t>(n) * 2 * sizeof(double));
  return n;
}

KQ_EXPORT int32_t C_mgqry_alelmnmx(double* x1, double* x2, double* y1, double* y2, int32_t* status) {
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  std::vector<double> s;
  auto take = [&](const int32_t* e) {
    samples_into(Source{e}, s);
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      if (!std::isfinite(s[i]) || !std::isfinite(s[i + 1])) continue;
      lo[0] = std::fmin(lo[0], s[i]), hi[0] = std::fmax(hi[0], s[i]);
      lo[1] = std::fmin(lo[1], s[i + 1]), hi[1] = std::fmax(hi[1], s[i + 1]);
    }
  };
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  for (int32_t guard = 0; C_mgqry_nexte(prev, e) == 0 && e[1] != 0 && guard < 50000000; ++guard) {
    prev[0] = e[0], prev[1] = e[1];
    take(e);
    if (C_mgqry_getgt(e) == 2003) {
      // the nest of a part element: the store's part walk, which keeps the member walk
      int32_t p[2] = {0, 0}, c[2] = {0, 0}, h[2] = {0, 0};
      while (C_mgqry_nextall3(4, p, c, h, e) == 0 && c[1] != 0) {
        take(c);
        p[0] = c[0], p[1] = c[1];
      }
    }
  }
  const int32_t st = lo[0] <= hi[0] ? 0 : 1;
  if (st == 0) {
    if (x1) *x1 = lo[0];
    if (x2) *x2 = hi[0];
    if (y1) *y1 = lo[1];
    if (y2) *y2 = hi[1];
  }
  if (status) *status = st;
  return st;
}
