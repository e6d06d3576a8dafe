// The ray search of the automatic finder (declared in start_candidates.h), and the
// finder's marks.
//
// The ray from the pick point up to y = 254000 is weighed against the marked elements:
// every point where it meets one counts by its distance up the ray; the table keeps the
// 10 nearest, a later hit replacing the farthest only when it is nearer, and the sort
// keeps hits of equal distance in the order the walk found them. An element's mark is
// its type when it is of a kind the search walks (mask & 7) and passes the mask's tests
// (shown, displayed, sub type, visible parts, line style), else 0.
//
// Inside the finder the marks are its own work state: only the elements the store's
// extent index gives near the ray (the others' boxes do not come near it, so they give
// no hit) are looked at and marked here, and the stepping and single-element tests mark
// what they look at in turn (kq::abf::mark); each mark is written into the element's
// work word when it is decided, and the next search takes back the marks still standing
// and clears its table exactly, so a search costs what it looks at. Called on its own
// (and by the finder when the index cannot answer) the search walks every element and
// marks them all, the plain path the index's answers are compared with.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_core.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/abf/intersections.h"
#include "src/kqty2/abf/nearby.h"
#include "src/kqty2/abf/start_candidates.h"
#include "src/kqty2/abf/tolerance_scope.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

constexpr double kFar = 254000.0;
constexpr int32_t kDisplayedOnly = 0x80;
constexpr int32_t kHighStyles = 0x20000;

abf_st g_table[kq::abf::kStartEntries];
bool g_in_search = false;     // the finder's marks in use (inside C_abf_AutBndry)
int32_t g_mask = 0;           // the mask of the last ray search
kq::abf::MarkTable g_marks;   // what the last search looked at, with its marks
uint64_t g_search = 0;        // the number of the last ray search

// Filling of the table during one search.
struct Table {
  abf_st* st;
  int32_t count = 0;
  int32_t farthest = 0;

  void offer(const int32_t* e, const double* position, double d) {
    if (count < kq::abf::kStartEntries) {
      C_abf_SvStElm(e, position, d, &st[count]);
      if (count == 0 || d > st[farthest].dist) farthest = count;
      ++count;
      return;
    }
    if (!(d < st[farthest].dist)) return;
    C_abf_SvStElm(e, position, d, &st[farthest]);
    farthest = 0;
    for (int32_t i = 1; i < count; ++i)
      if (st[i].dist > st[farthest].dist) farthest = i;
  }
};

// Type of an element that passes the tests of the mask, 0 otherwise.
int32_t passes(const int32_t* e, const int32_t* hdr, int32_t mask) {
  if (hdr[2] == 0) return 0;
  if ((mask & kDisplayedOnly) != 0 && hdr[11] == 0) return 0;
  const int32_t gt = hdr[0];
  if ((gt == 2 || gt == 3) && hdr[1] != 0) return 0;
  if (gt != 2 && gt != 3 && gt != 15 && gt != 21) return 0;
  if (C_parts_chkshopa(e) == 0) return 0;
  const int32_t style = hdr[3];
  if (style >= 0 && style <= 8) {
    if ((mask & (0x100 << style)) == 0) return 0;
  } else if (style >= 9) {
    if ((mask & kHighStyles) == 0) return 0;
  } else {
    return 0;  // no line style of the system is negative
  }
  return gt;
}

void hit_test(const int32_t* e, int32_t gt, const double* ray, const double* p, Table& t) {
  double pts[2 * kq::abf::kListRoom], pos[2 * kq::abf::kListRoom];
  if (gt == 2 || gt == 3) {
    double form[5];
    if (!doubles(e, 5, 0, form)) return;
    if (gt == 2) {
      double x[2];
      if (C_abf_lnxln(form, ray, x) == 0) t.offer(e, x, std::fabs(x[1] - p[1]));
      return;
    }
    double x1[2] = {0, 0}, x2[2] = {0, 0};
    int32_t st = 2;
    C_intsc_lnxcr3(ray, form, x1, x2, &st);
    if (st == 2) return;
    if (st == -2) {
      t.offer(e, x2, std::fabs(x2[1] - p[1]));
    } else if (st < 0) {
      t.offer(e, x1, std::fabs(x1[1] - p[1]));
    } else {
      t.offer(e, x1, std::fabs(x1[1] - p[1]));
      t.offer(e, x2, std::fabs(x2[1] - p[1]));
    }
    return;
  }
  pts[0] = 2.0 * kq::abf::kListRoom;
  int32_t n;
  if (gt == 15 && C_mgqry_getsgt(e) != 3) {
    kq::abf::ScaledTolerance fine(0.01);
    n = C_intsc_spxln2(e, nullptr, ray, pts, pos);
  } else {
    n = C_abf_mlxln(e, nullptr, ray, pts, pos);
  }
  for (int32_t i = 0; i < n; ++i) t.offer(e, pos + 2 * i, std::fabs(pts[2 * i + 1] - p[1]));
}

// The kind bit of a type (1 lines, 2 circles, 4 curves and multi-lines), 0 for others.
int32_t kind_bit(int32_t gt) { return gt == 2 ? 1 : gt == 3 ? 2 : (gt == 15 || gt == 21) ? 4 : 0; }

// The mark of an element the search looks at for the first time: its type when it is
// of a kind the search walks (mask & 7) and passes the mask's tests, else 0. The work
// word of an element of a walked kind is written as the marking walk wrote it (its
// mark); other elements are left as they are.
int32_t decide(const int32_t* e) {
  if (!live(e) || !searched(e)) return 0;
  int32_t hdr[20] = {};
  if (C_mgqry_rtrvhd(e, hdr, nullptr) != 0) return 0;
  if ((kind_bit(hdr[0]) & g_mask & 7) == 0) return 0;
  const int32_t gt = passes(e, hdr, g_mask);
  if (gt != 0 || C_mgqry_getwork(e) != 0) C_mgrpl_chgwork(e, gt);
  return gt;
}

// Takes back the marks the last search wrote, where they still stand, and forgets
// what it looked at.
void forget_marks() {
  g_marks.each([](const int32_t* e, int32_t mark) {
    if (mark != 0 && live(e) && C_mgqry_getwork(e) == mark) C_mgrpl_chgwork(e, 0);
  });
  g_marks.clear();
}

}  // namespace

abf_st* kq::abf::start_table() { return g_table; }
void kq::abf::use_marked_lists(bool on) { g_in_search = on; }
bool kq::abf::marked_lists_in_use() { return g_in_search; }
uint64_t kq::abf::search_number() { return g_search; }
int32_t kq::abf::mark(const int32_t* e) {
  const int32_t known = g_marks.find(e);
  if (known >= 0) return known;
  const int32_t m = decide(e);
  g_marks.put(e, m);
  return m;
}

int32_t C_abf_Srch1st(const double* p, void* table, int32_t mask) {
  if (p == nullptr || table == nullptr) return -1;
  const double top[2] = {p[0], kFar};
  double ray[5];
  int32_t st = 1;
  C_geom_ptlpt(p, top, ray, &st);
  if (st != 0) return -1;
  Table t{static_cast<abf_st*>(table)};
  forget_marks();
  g_mask = mask;
  ++g_search;
  C_mgoper_rstnexte(1);
  const int32_t active = MD.active;
  bool indexed = false;
  if (g_in_search) {
    // The ray's first stretch, doubled until the ten nearest hits lie inside it (no
    // element outside it can give a nearer one) or it reaches the ray's end: the
    // question costs what lies near the hits, not the drawing's height.
    static std::vector<int32_t> near;  // the finder is not re-entrant: one list serves
    const double first = 1000 * std::fabs(ltol());
    for (double reach = std::isfinite(first) && first > 0 ? first : kFar;; reach *= 2) {
      const double end = p[1] + reach < top[1] ? p[1] + reach : top[1];
      try {
        kq::abf::Region r;
        r.kind = kq::abf::Region::kSegment;
        r.v[0] = p[0], r.v[1] = p[1], r.v[2] = top[0], r.v[3] = end;
        indexed = kq::abf::near_elements(r, near);
      } catch (const std::bad_alloc&) {
        indexed = false;
      }
      if (!indexed) break;
      t = Table{static_cast<abf_st*>(table)};
      for (size_t i = 0; i < near.size(); i += 2) {
        if (near[i] != MD.active) C_mltmi_miactv(near[i]);
        const int32_t gt = kq::abf::mark(&near[i]);
        if (gt != 0) hit_test(&near[i], gt, ray, p, t);
      }
      if (end >= top[1] || !(p[1] + reach < top[1])) break;
      if (t.count == kq::abf::kStartEntries && t.st[t.farthest].dist <= reach) break;
    }
  }
  if (!indexed) {
    t = Table{static_cast<abf_st*>(table)};
    // The marking walk: every element the walk meets is looked at. Called on its own
    // (not by the finder) the ray search walks so whatever the index could answer, and
    // writes every walked element's work word (its type when it passes the mask, else
    // 0), so that the routines called after it on their own read the marks.
    kq::abf::each_walked([&](const int32_t* e) {
      if (e[0] != MD.active) C_mltmi_miactv(e[0]);
      int32_t gt;
      if (g_in_search) {
        gt = kq::abf::mark(e);
      } else {
        int32_t hdr[20] = {};
        gt = C_mgqry_rtrvhd(e, hdr, nullptr) == 0 ? passes(e, hdr, mask) : 0;
        C_mgrpl_chgwork(e, gt);
        g_marks.put(e, gt);
      }
      if (gt != 0) hit_test(e, gt, ray, p, t);
      return true;
    });
  }
  C_mgoper_rstnexte(2);
  // Rising distance; equal distances keep their order.
  for (int32_t end = t.count - 1; end > 0;) {
    int32_t last = 0;
    for (int32_t i = 0; i < end; ++i)
      if (t.st[i].dist > t.st[i + 1].dist) {
        C_abf_SwapSt(&t.st[i], &t.st[i + 1]);
        last = i;
      }
    end = last;
  }
  if (active != 0 && MD.active != active) C_mltmi_miactv(active);
  return t.count;
}
