// Junction stepping (declared in stepping.h).
//
// Every routine walks the marked elements of its candidate kind (traversal classes
// (K, 6); during a search the finder's marks, else work word not 0) inside a saved and
// restored walk position, intersects each
// with the current element and offers the points in the order they come. An offer
// must lie more than k1 tol ahead of the entry junction P0; of two offers the nearer
// wins unless their distances differ by less than k2 tol, when the smaller turn wins
// (and, between lines turning alike, the longer continuation). Point lists hold 100
// points; appended end points are added only while there is room.
//
// A negative result of a multi-line intersection gives no points for that candidate
// (a multi-line of 100 or more segments takes no part in the finder); only the curve
// calls with a circle report their errors to the finder.
#include "src/kqty2/abf/stepping.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "kq/kqcurve.h"
#include "src/kqty2/abf/alone_tests.h"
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

constexpr int32_t kRoom = kListRoom;

abf_elm* as_elm(void* p) { return static_cast<abf_elm*>(p); }
abf_elm* before(void* next) {
  return reinterpret_cast<abf_elm*>(static_cast<char*>(next) - sizeof(abf_elm));
}

// The marked elements of one candidate kind that can meet the region, in walk order:
// during a search, those the extent index gives near the region with their marks (the
// others' boxes do not come near it, so they offer nothing), or, when the index cannot
// answer, every element of the walk with its mark; called on their own, a walk of the
// drawing that reads the work words.
template <typename F>
void each_candidate(int32_t klass, const kq::abf::Region& region, F&& f) {
  C_mgoper_sttrvs(klass, 6, 0, 0, 0, 0, 0, 0, 0);
  const int32_t kind_types[3][2] = {{2, 2}, {3, 3}, {15, 21}};
  const int32_t* types = kind_types[klass - 2];
  const bool in_search = kq::abf::marked_lists_in_use();
  if (in_search) {
    // The three kinds of one step ask about the same region: one question of all three
    // kinds' classes serves them (each kind's answers keep their order among the rest),
    // asked again only for another region or another search.
    static std::vector<int32_t> near;  // the finder is not re-entrant: one list serves
    static kq::abf::Region asked;
    static uint64_t asked_in = 0;
    static bool indexed = false;
    const bool same = asked_in == kq::abf::search_number() && asked.kind == region.kind &&
                      std::memcmp(asked.v, region.v, sizeof region.v) == 0;
    if (!same) {
      C_mgoper_sttrvs(2, 3, 4, 6, 0, 0, 0, 0, 0);
      try {
        indexed = kq::abf::near_elements(region, near);
      } catch (const std::bad_alloc&) {
        indexed = false;
      }
      C_mgoper_sttrvs(klass, 6, 0, 0, 0, 0, 0, 0, 0);
      asked = region;
      asked_in = indexed ? kq::abf::search_number() : 0;
    }
    if (indexed) {
      for (size_t i = 0; i < near.size(); i += 2) {
        const int32_t* e = &near[i];
        const int32_t work = kq::abf::mark(e);
        if (work == 0 || (work != types[0] && work != types[1])) continue;
        if (!f(e, work)) break;
      }
      return;
    }
  }
  C_mgoper_rstnexte(1);
  kq::abf::each_walked([&](const int32_t* e) {
    const int32_t work = in_search ? kq::abf::mark(e) : C_mgqry_getwork(e);
    return work == 0 || f(e, work);
  });
  C_mgoper_rstnexte(2);
}

// The regions of the three current kinds: a line form's segment, a circle's box, a
// curve's or multi-line's extent.
kq::abf::Region line_region(const double* line) {
  kq::abf::Region r;
  r.kind = kq::abf::Region::kSegment;
  C_abf_lnends(line, r.v);
  return r;
}
kq::abf::Region circle_region(const double* c) {
  kq::abf::Region r;
  const double radius = std::fabs(c[2]);
  r.kind = kq::abf::Region::kBox;
  r.v[0] = c[0] - radius, r.v[1] = c[1] - radius, r.v[2] = c[0] + radius, r.v[3] = c[1] + radius;
  return r;
}

// The choice between the best offer so far (in next) and a new one. `cont` gives the
// continuations of the line rule (both negative: no third rule).
bool better(int32_t found, const abf_elm& n, double d, double a, double k1, double k2,
            double cont_next = -1, double cont_x = -1) {
  const double tl = ltol();
  if (!(d > k1 * tl)) return false;
  if (found == 0) return true;
  if (std::fabs(d - n.dist) >= k2 * tl) return d < n.dist;
  if (cont_x >= 0 && std::fabs(a - n.ang) < tl) return cont_next < cont_x;
  return a < n.ang;
}

void read_ends(const int32_t* e, double* s, double* f) {
  double a[2], b[2];
  int32_t st = 1;
  C_mgqry_endpts(e, s, f, a, b, &st);
  if (st != 0) s[0] = s[1] = f[0] = f[1] = NAN;
}

bool is_curve(const int32_t* e, int32_t work) { return work == 15 && C_mgqry_getsgt(e) != 3; }
bool is_chain(const int32_t* e, int32_t work) {
  return work == 21 || (work == 15 && C_mgqry_getsgt(e) == 3);
}

// The circle rule: the copy of the current circle trimmed to start at P0 in the
// walking direction, unless it is full.
void trim(double* c, const double* p0, int32_t dir) {
  if (C_abf_ckcir(c)) return;
  const double a = std::atan2(p0[1] - c[1], p0[0] - c[0]);
  if (dir == 0) c[3] = a;
  else c[4] = a;
  C_abf_fmlang(c + 3);
}
double sweep(const double* c, const double* p0, const double* x, int32_t dir) {
  return C_abf_ptang(dir == 0 ? 1 : 0, c, p0, x);
}

// The multi-line back point at X on bay `bay` of a chain walked in direction dir.
bool chain_back(const int32_t* e, int32_t bay, const double* x, int32_t dir, double* q) {
  double b[4], o[4];
  if (C_abf_bayends(e, bay, b) != 0) return false;
  if (dir == 0) {
    if (!C_abf_ptsame(x, b, 10.0)) return q[0] = b[0], q[1] = b[1], true;
    if (C_abf_bayends(e, bay - 1, o) != 0) return false;
    return q[0] = o[0], q[1] = o[1], true;
  }
  if (!C_abf_ptsame(x, b + 2, 10.0)) return q[0] = b[2], q[1] = b[3], true;
  if (C_abf_bayends(e, bay + 1, o) != 0) return false;
  return q[0] = o[2], q[1] = o[3], true;
}

// Angle onto a candidate multi-line at X (its bay from X's position): the line rule on
// the bay's ends.
double chain_angle(const int32_t* e, const double* pos, const double* x, const double* q,
                   int32_t* dir) {
  double b[4];
  if (C_abf_bayends(e, to_int(pos[0]), b) != 0) return -1;
  return C_abf_lnang(b, x, q, dir);
}

// Appends a point and its position while the lists have room.
void append(double* pts, double* pos, int32_t& m, const double* p, const double* at) {
  if (m < 0 || m >= kRoom) return;
  pts[2 * m] = p[0], pts[2 * m + 1] = p[1];
  pos[2 * m] = at[0], pos[2 * m + 1] = at[1];
  ++m;
}

}  // namespace

// ---------------------------------------------------------------- record writers

namespace {

// The next record: the element, the point reached, its distance and angle, and the
// first `count` doubles of its geometry.
abf_elm* save(void* next, const int32_t* e, const double* p, double d, double a, const double* geom,
              size_t count) {
  abf_elm* n = as_elm(next);
  std::memcpy(n->elm, e, sizeof n->elm);
  std::memcpy(n->pt, p, sizeof n->pt);
  n->dist = d;
  n->ang = a;
  std::memcpy(n->geom, geom, count * sizeof(double));
  return n;
}

}  // namespace

void C_abf_SvLnElm(const int32_t* e, const double* p, const double* ends, double d, double a,
                   void* next) {
  save(next, e, p, d, a, ends, 4)->type = 2;
}

void C_abf_SvCrElm(const int32_t* e, const double* p, const double* c, double d, double a,
                   void* next) {
  save(next, e, p, d, a, c, 5)->type = 3;
}

void C_abf_SvSpElm(const int32_t* e, const double* p, const double* pos, double d, double a,
                   void* next) {
  save(next, e, p, d, a, pos, 2);
}

// ---------------------------------------------------------------- from a line

int32_t C_abf_LNtoLN(const double* line, void* next) {
  abf_elm* n = as_elm(next);
  const abf_elm* prev = before(next);
  const double* p0 = prev->pt;
  int32_t found = 0;
  each_candidate(2, line_region(line), [&](const int32_t* e, int32_t) {
    if (C_abf_elmsame(e, prev->elm)) return true;
    double form[5], x[2], ends[4];
    if (!doubles(e, 5, 0, form) || C_abf_lnxln(form, line, x) != 0) return true;
    double d = 0;
    C_ptvpt(p0, x, &d);
    C_abf_lnends(form, ends);
    int32_t dir = 0;
    const double a = C_abf_lnang(ends, x, p0, &dir);
    // Continuations: from the junction to the end of the line on its departure side.
    const double* far_x = dir == 0 ? ends + 2 : ends;
    const double* far_n = n->dir == 0 ? n->geom + 2 : n->geom;
    const double cx = dist(x, far_x), cn = found ? dist(n->pt, far_n) : 0;
    if (!better(found, *n, d, a, 2, 2, cn, cx)) return true;
    C_abf_SvLnElm(e, x, ends, d, a, next);
    n->dir = dir;
    found = 1;
    return true;
  });
  return found;
}

int32_t C_abf_LNtoCR(int32_t found, const double* line, void* next) {
  abf_elm* n = as_elm(next);
  const double* p0 = before(next)->pt;
  each_candidate(3, line_region(line), [&](const int32_t* e, int32_t) {
    double c[5], p1[2] = {0, 0}, p2[2] = {0, 0};
    if (!doubles(e, 5, 0, c)) return true;
    int32_t st = 2;
    C_intsc_lnxcr3(line, c, p1, p2, &st);
    const double* xs[2] = {p1, p2};
    int32_t from = 0, count = 0;
    if (st == 2) count = 0;
    else if (st == -2) from = 1, count = 1;
    else if (st < 0) count = 1;
    else count = 2;
    for (int32_t i = from; i < from + count; ++i) {
      const double* x = xs[i];
      double d = 0;
      C_ptvpt(p0, x, &d);
      int32_t dir = 0;
      const double a = C_abf_crang(c, x, p0, &dir);
      if (!better(found, *n, d, a, 1, 2)) continue;
      C_abf_SvCrElm(e, x, c, d, a, next);
      n->dir = dir;
      found = 1;
    }
    return true;
  });
  return found;
}

int32_t C_abf_LNtoSP(int32_t found, const double* line, void* next) {
  abf_elm* n = as_elm(next);
  const double* p0 = before(next)->pt;
  double lend[4];
  C_abf_lnends(line, lend);
  const double* B = lend + 2;
  each_candidate(4, line_region(line), [&](const int32_t* e, int32_t work) {
    const bool curve = is_curve(e, work);
    if (!curve && !is_chain(e, work)) return true;
    double pts[2 * kRoom], pos[2 * kRoom];
    pts[0] = 2.0 * kRoom;
    int32_t m = curve ? C_intsc_spxln2(e, nullptr, line, pts, pos)
                      : C_abf_mlxln(e, nullptr, line, pts, pos);
    if (m < 0) return true;
    if (curve) {
      double s[2], f[2], r[4];
      read_ends(e, s, f);
      if (doubles(e, 4, 0, r)) {
        if (C_bnd_chkdistp(0, s, B)) append(pts, pos, m, s, r);
        if (C_bnd_chkdistp(0, f, B)) append(pts, pos, m, f, r + 2);
      }
    }
    for (int32_t i = 0; i < m; ++i) {
      const double* x = pts + 2 * i;
      double d = 0;
      C_ptvpt(p0, x, &d);
      int32_t dir = 0;
      const double a = curve ? C_abf_spang(e, x, pos + 2 * i, p0, &dir)
                             : chain_angle(e, pos + 2 * i, x, p0, &dir);
      if (a < 0 || !better(found, *n, d, a, 4, 4)) continue;
      C_abf_SvSpElm(e, x, pos + 2 * i, d, a, next);
      n->type = work;
      n->dir = dir;
      found = 1;
    }
    return true;
  });
  return found;
}

// ---------------------------------------------------------------- from a circle

int32_t C_abf_CRtoLN(double* circle, void* next) {
  abf_elm* n = as_elm(next);
  const abf_elm* prev = before(next);
  const double* p0 = prev->pt;
  trim(circle, p0, prev->dir);
  const bool full = C_abf_ckcir(circle) != 0;
  int32_t found = 0;
  each_candidate(2, circle_region(circle), [&](const int32_t* e, int32_t) {
    double form[5], ends[4], p1[2] = {0, 0}, p2[2] = {0, 0};
    if (!doubles(e, 5, 0, form)) return true;
    int32_t st = 2;
    C_intsc_lnxcr3(form, circle, p1, p2, &st);
    const double* xs[2] = {p1, p2};
    int32_t from = 0, count = st == 2 ? 0 : (st == -2 ? 1 : (st < 0 ? 1 : 2));
    if (st == -2) from = 1;
    C_abf_lnends(form, ends);
    for (int32_t i = from; i < from + count; ++i) {
      const double* x = xs[i];
      if (!full && C_abf_ptsame(x, p0, 5.0)) continue;
      double d = circle[2] * sweep(circle, p0, x, prev->dir);
      if (full && d <= ltol()) d = kTwoPi * circle[2];
      double q[2];
      C_abf_getcrpt(prev->dir, circle, x, q);
      int32_t dir = 0;
      const double a = C_abf_lnang(ends, x, q, &dir);
      if (!better(found, *n, d, a, 1, 0.01)) continue;
      C_abf_SvLnElm(e, x, ends, d, a, next);
      n->dir = dir;
      found = 1;
    }
    return true;
  });
  return found;
}

int32_t C_abf_CRtoCR(int32_t found, double* circle, void* next) {
  abf_elm* n = as_elm(next);
  const abf_elm* prev = before(next);
  const double* p0 = prev->pt;
  trim(circle, p0, prev->dir);
  const bool full = C_abf_ckcir(circle) != 0;
  each_candidate(3, circle_region(circle), [&](const int32_t* e, int32_t) {
    if (C_abf_elmsame(e, prev->elm)) return true;
    double c[5], mine[5], p1[2] = {0, 0}, p2[2] = {0, 0};
    if (!doubles(e, 5, 0, c)) return true;
    std::memcpy(mine, circle, sizeof mine);
    double theirs[5];
    std::memcpy(theirs, c, sizeof theirs);
    int32_t count = C_bnd_getcxcr2(theirs, mine, p1, p2);
    if (count < 0 || count > 2) count = 0;
    const double* xs[2] = {p1, p2};
    for (int32_t i = 0; i < count; ++i) {
      const double* x = xs[i];
      double t = sweep(circle, p0, x, prev->dir);
      if (full && t < ptol()) t = kTwoPi;
      if (!full && std::fabs(t - kTwoPi) < ptol()) t = 0;
      const double d = circle[2] * t;
      double q[2];
      C_abf_getcrpt(prev->dir, circle, x, q);
      int32_t dir = 0;
      const double a = C_abf_crang(c, x, q, &dir);
      if (!better(found, *n, d, a, 1, 1)) continue;
      C_abf_SvCrElm(e, x, c, d, a, next);
      n->dir = dir;
      found = 1;
    }
    return true;
  });
  return found;
}

int32_t C_abf_CRtoSP(int32_t found, double* circle, void* next) {
  abf_elm* n = as_elm(next);
  const abf_elm* prev = before(next);
  const double* p0 = prev->pt;
  trim(circle, p0, prev->dir);
  const bool full = C_abf_ckcir(circle) != 0;
  double as[2], af[2];
  read_ends(prev->elm, as, af);
  const double* far = prev->dir == 0 ? af : as;
  int32_t error = 0;
  each_candidate(4, circle_region(circle), [&](const int32_t* e, int32_t work) {
    const bool curve = is_curve(e, work);
    if (!curve && !is_chain(e, work)) return true;
    double pts[2 * kRoom], pos[2 * kRoom];
    pts[0] = 2.0 * kRoom;
    int32_t m;
    if (curve) {
      {
        ScaledTolerance fine(0.01);
        m = C_intsc_spxcr2(e, nullptr, circle, pts, pos);
      }
      if (m < 0) {
        error = m;
        return false;
      }
      double s[2], f[2], r[4];
      read_ends(e, s, f);
      if (doubles(e, 4, 0, r)) {
        if (C_bnd_chkdistp(0, s, far)) append(pts, pos, m, s, r);
        else if (C_bnd_chkdistp(0, f, far)) append(pts, pos, m, f, r + 2);
      }
    } else {
      m = C_abf_mlxcr(e, nullptr, circle, pts, pos);
      if (m < 0) return true;
    }
    for (int32_t i = 0; i < m; ++i) {
      const double* x = pts + 2 * i;
      if (C_abf_ptsame(x, p0, 10.0)) continue;
      double d = circle[2] * sweep(circle, p0, x, prev->dir);
      if (curve && full && d < ltol()) d = kTwoPi * circle[2];
      double q[2];
      C_abf_getcrpt(prev->dir, circle, x, q);
      int32_t dir = 0;
      const double a = curve ? C_abf_spang(e, x, pos + 2 * i, q, &dir)
                             : chain_angle(e, pos + 2 * i, x, q, &dir);
      if (a < 0 || !better(found, *n, d, a, 4, 4)) continue;
      C_abf_SvSpElm(e, x, pos + 2 * i, d, a, next);
      n->type = work;
      n->dir = dir;
      found = 1;
    }
    return true;
  });
  return error < 0 ? error : found;
}

// ---------------------------------------------------------------- from a curve or multi-line

namespace {

// The current curve or multi-line: its kind, the range ahead of the entry position P
// and the distances and back points along it.
struct Current {
  abf_elm* prev;
  bool curve = false;  // a curve of type 15 that is not a polyline
  bool ellipse = false;
  double range[4] = {0, 0, 0, 0};
  double p0[2] = {0, 0};
  const double* P = nullptr;

  // stored: the stored range is read for every element of type 15 (polylines too).
  bool init(abf_elm* pr, bool stored_for_polylines) {
    prev = pr;
    P = prev->geom;
    std::memcpy(p0, prev->pt, sizeof p0);
    const int32_t gt = type_of(prev->elm);
    if (gt != 15 && gt != 21) return false;
    curve = gt == 15 && C_mgqry_getsgt(prev->elm) != 3;
    ellipse = gt == 15 && C_mgqry_getsgt(prev->elm) == 1;
    if (gt == 15 && (curve || stored_for_polylines)) {
      if (!doubles(prev->elm, 4, 0, range)) return false;
      if (!(ellipse && C_abf_ckelp(range))) {
        if (prev->dir == 0) range[0] = P[0], range[1] = P[1];
        else range[2] = P[0], range[3] = P[1];
      }
      return true;
    }
    int32_t segs = 0;
    if (gt == 21) {
      double count = 0;
      if (!doubles(prev->elm, 1, 0, &count)) return false;
      segs = to_int(count) - 1;
    } else {
      segs = (C_mgqry_getdleng(prev->elm) - 8) / 4 - 1;
    }
    if (prev->dir == 1) {
      range[0] = 1.0, range[1] = 0.0, range[2] = P[0], range[3] = P[1];
    } else {
      range[0] = P[0], range[1] = P[1], range[2] = segs, range[3] = 1.0;
    }
    return true;
  }
  // The far end of the range in the walking direction and its position.
  const double* far_pos() const { return prev->dir == 0 ? range + 2 : range; }
  void far_point(double* q) const {
    const double* f = far_pos();
    C_abf_baytopt(prev->elm, to_int(f[0]), f[1], q);
  }
  // Distance from P0 to X at position xp along the element; factor: the P0 test.
  double distance(const double* x, const double* xp, double factor) const {
    if (curve) {
      if (C_abf_ptsame(x, p0, factor)) return 0;
      if (ellipse)
        return prev->dir == 0 ? C_splin_sparcl(prev->elm, to_int(P[0]), P[1], to_int(xp[0]), xp[1])
                              : C_splin_sparcl(prev->elm, to_int(xp[0]), xp[1], to_int(P[0]), P[1]);
      return C_abf_spleng(prev->elm, to_int(P[0]), P[1], to_int(xp[0]), xp[1]);
    }
    if (factor < 10.0 && C_abf_ptsame(x, p0, factor)) return 0;
    return prev->dir == 0 ? C_abf_mlleng(prev->elm, P, xp) : C_abf_mlleng(prev->elm, xp, P);
  }
  // The back point 10 tol behind X; false drops the candidate.
  bool back(const double* x, const double* xp, double* q) const {
    if (curve) return C_abf_spalong(prev->dir == 0 ? -1 : 1, prev->elm, 10 * ltol(), xp, q) == 0;
    return chain_back(prev->elm, to_int(xp[0]), x, prev->dir, q);
  }
};

void take_sp_exit(abf_elm* prev, const double* xp) {
  prev->geom[2] = xp[0];
  prev->geom[3] = xp[1];
}

}  // namespace

int32_t C_abf_SPtoLN(void* prev_v, void* next) {
  abf_elm* n = as_elm(next);
  Current cur;
  if (!cur.init(static_cast<abf_elm*>(prev_v), false)) return 0;
  int32_t found = 0;
  const double k = cur.curve ? 4 : 2;
  each_candidate(2, kq::abf::element_region(cur.prev->elm), [&](const int32_t* e, int32_t) {
    double form[5], ends[4], pts[2 * kRoom], pos[2 * kRoom];
    if (!doubles(e, 5, 0, form)) return true;
    C_abf_lnends(form, ends);
    pts[0] = 2.0 * kRoom;
    int32_t m;
    if (cur.curve) {
      m = C_intsc_spxln2(cur.prev->elm, cur.range, form, pts, pos);
      if (m == 0) {
        double fp[2];
        cur.far_point(fp);
        for (const double* end : {ends, ends + 2})
          if (C_bnd_chkdistp(0, fp, end)) {
            append(pts, pos, m, end, cur.far_pos());
            break;
          }
      }
    } else {
      m = C_abf_mlxln(cur.prev->elm, cur.range, form, pts, pos);
    }
    for (int32_t i = 0; i < m; ++i) {
      const double *x = pts + 2 * i, *xp = pos + 2 * i;
      const double d = cur.distance(x, xp, 10.0);
      double q[2];
      if (!cur.back(x, xp, q)) {
        if (cur.curve) return true;  // the candidate is dropped
        continue;
      }
      int32_t dir = 0;
      const double a = C_abf_lnang(ends, x, q, &dir);
      if (!better(found, *n, d, a, k, k)) continue;
      C_abf_SvLnElm(e, x, ends, d, a, next);
      n->dir = dir;
      take_sp_exit(cur.prev, xp);
      found = 1;
    }
    return true;
  });
  return found;
}

int32_t C_abf_SPtoCR(int32_t found, void* prev_v, void* next) {
  abf_elm* n = as_elm(next);
  Current cur;
  if (!cur.init(static_cast<abf_elm*>(prev_v), false)) return found;
  double fp[2];
  cur.far_point(fp);
  int32_t error = 0;
  each_candidate(3, kq::abf::element_region(cur.prev->elm), [&](const int32_t* e, int32_t) {
    if (C_mgqry_getsgt(e) != 0) return true;
    if (!cur.curve && C_mgqry_gethls(e) == 5) return true;
    double c[5], pts[2 * kRoom], pos[2 * kRoom];
    if (!doubles(e, 5, 0, c)) return true;
    pts[0] = 2.0 * kRoom;
    int32_t m;
    if (cur.curve) {
      {
        ScaledTolerance fine(0.01);
        m = C_intsc_spxcr2(cur.prev->elm, cur.range, c, pts, pos);
      }
      if (m < 0) {
        error = m;
        return false;
      }
      double s[2], f[2];
      read_ends(e, s, f);
      if (C_bnd_chkdistp(0, s, fp) || C_bnd_chkdistp(0, f, fp)) append(pts, pos, m, fp, cur.far_pos());
    } else {
      m = C_abf_mlxcr(cur.prev->elm, cur.range, c, pts, pos);
      if (m < 0) return true;
    }
    for (int32_t i = 0; i < m; ++i) {
      const double *x = pts + 2 * i, *xp = pos + 2 * i;
      const double d = cur.distance(x, xp, 10.0);
      double q[2];
      if (!cur.back(x, xp, q)) {
        if (cur.curve) return true;
        continue;
      }
      int32_t dir = 0;
      const double a = C_abf_crang(c, x, q, &dir);
      if (!better(found, *n, d, a, 4, 4)) continue;
      C_abf_SvCrElm(e, x, c, d, a, next);
      n->dir = dir;
      take_sp_exit(cur.prev, xp);
      found = 1;
    }
    return true;
  });
  return error < 0 ? error : found;
}

int32_t C_abf_SPtoSP(int32_t found, void* prev_v, void* next) {
  abf_elm* n = as_elm(next);
  Current cur;
  if (!cur.init(static_cast<abf_elm*>(prev_v), true)) return found;
  const int32_t* me = cur.prev->elm;
  each_candidate(4, kq::abf::element_region(cur.prev->elm), [&](const int32_t* e, int32_t work) {
    const bool cand_curve = is_curve(e, work);
    if (!cand_curve && !is_chain(e, work)) return true;
    const bool same = C_abf_elmsame(e, me);
    if (same && cur.ellipse) return true;
    double pts[2 * kRoom], pc[2 * kRoom], pk[2 * kRoom];
    pts[0] = 2.0 * kRoom;
    int32_t m = 0;
    if (cur.curve && cand_curve) {
      m = same ? C_abf_rpxrp2(me, cur.range, pts, pc, pk)
               : C_abf_spxsp2(me, cur.range, e, nullptr, pts, pc, pk);
    } else if (cur.curve) {
      m = C_abf_mlxsp(e, nullptr, me, cur.range, pts, pk, pc);
    } else if (cand_curve) {
      m = C_abf_mlxsp(me, cur.range, e, nullptr, pts, pc, pk);
    } else {
      m = same ? C_abf_mltxmlt(me, cur.range, pts, pc, pk)
               : C_abf_mlxml(me, cur.range, e, nullptr, pts, pc, pk);
    }
    if (m < 1) return true;
    for (int32_t i = 0; i < m; ++i) {
      const double *x = pts + 2 * i, *xc = pc + 2 * i, *xk = pk + 2 * i;
      const double d = cur.distance(x, xc, 5.0);
      double q[2];
      if (!cur.back(x, xc, q)) {
        if (cur.curve) return true;
        continue;
      }
      int32_t dir = 0;
      double a;
      if (cand_curve) {
        a = C_abf_spang(e, x, xk, q, &dir);
      } else {
        // The multi-line rule: at an end of the candidate only away from it.
        double s[2], f[2], b[4], o[4];
        read_ends(e, s, f);
        const int32_t bay = to_int(xk[0]);
        if (C_abf_bayends(e, bay, b) != 0) continue;
        if (C_abf_ptsame(x, s, 10.0)) {
          dir = 0;
          a = C_abf_ptang(0, x, q, b + 2);
        } else if (C_abf_ptsame(x, f, 10.0)) {
          dir = 1;
          a = C_abf_ptang(0, x, q, b);
        } else {
          double fwd[2] = {b[2], b[3]}, bwd[2] = {b[0], b[1]};
          if (C_abf_ptsame(x, b, 10.0) && C_abf_bayends(e, bay - 1, o) == 0)
            bwd[0] = o[0], bwd[1] = o[1];
          if (C_abf_ptsame(x, b + 2, 10.0) && C_abf_bayends(e, bay + 1, o) == 0)
            fwd[0] = o[2], fwd[1] = o[3];
          const double a1 = C_abf_ptang(0, x, q, fwd), a0 = C_abf_ptang(0, x, q, bwd);
          if (a1 <= a0) dir = 0, a = a1;
          else dir = 1, a = a0;
        }
      }
      if (a < 0 || !better(found, *n, d, a, 4, 4)) continue;
      C_abf_SvSpElm(e, x, xk, d, a, next);
      n->type = work;
      n->dir = dir;
      take_sp_exit(cur.prev, xc);
      found = 1;
    }
    return true;
  });
  return found;
}
