// The ray search of the automatic finder (declared in start_candidates.h).
//
// One walk of the boundary search elements (C_bnd_nextbnd, under the traversal classes
// the finder set) clears every element's work word, marks the elements that pass the
// mask with their type, and weighs every point where the ray from the pick point up
// to y = 254000 meets a marked element by its distance up the ray. The table keeps the
// 10 nearest; a later hit replaces the farthest only when it is nearer, and the sort
// keeps hits of equal distance in the order the walk found them. Only the elements
// the store's extent index gives near the ray are intersected with it (the others'
// boxes do not come near it, so they give no hit): the walk that marks stays whole,
// the intersections cost what the ray meets.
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
int32_t g_marked = 0;
std::vector<int32_t> g_lists[3];  // element pointers, two words each
bool g_use_lists = false;
bool g_lists_whole = true;  // false when a list could not be grown
kq::abf::ElementBits g_marks;  // the marked elements of the last search
kq::abf::ElementBits g_near;   // the elements near the ray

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

}  // namespace

abf_st* kq::abf::start_table() { return g_table; }
int32_t kq::abf::marked_kinds() { return g_marked; }
const int32_t* kq::abf::marked_list(int32_t kind, int32_t* count) {
  if (kind < 0 || kind > 2) return *count = 0, nullptr;
  *count = static_cast<int32_t>(g_lists[kind].size() / 2);
  return g_lists[kind].data();
}
void kq::abf::use_marked_lists(bool on) { g_use_lists = on; }
bool kq::abf::marked_lists_in_use() { return g_use_lists && g_lists_whole; }
bool kq::abf::marked(const int32_t* e) { return g_marks.has(e); }

int32_t C_abf_Srch1st(const double* p, void* table, int32_t mask) {
  if (p == nullptr || table == nullptr) return -1;
  const double top[2] = {p[0], kFar};
  double ray[5];
  int32_t st = 1;
  C_geom_ptlpt(p, top, ray, &st);
  if (st != 0) return -1;
  Table t{static_cast<abf_st*>(table)};
  g_marked = 0;
  for (auto& l : g_lists) l.clear();
  g_lists_whole = true;
  g_marks.clear();
  g_near.clear();
  bool every_hit_test = true;
  try {
    std::vector<int32_t> near;
    kq::abf::Region r;
    r.kind = kq::abf::Region::kSegment;
    r.v[0] = p[0], r.v[1] = p[1], r.v[2] = top[0], r.v[3] = top[1];
    if (kq::abf::near_elements(r, near)) {
      for (size_t i = 0; i < near.size(); i += 2) g_near.set(&near[i]);
      every_hit_test = false;
    }
  } catch (const std::bad_alloc&) {
    every_hit_test = true;
  }
  C_mgoper_rstnexte(1);
  const int32_t active = MD.active;
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_bnd_nextbnd(prev, e) == 0) {
    int32_t status = 1;
    C_mgqry_ptrchk(e, &status);
    if (status != 0) break;
    prev[0] = e[0];
    prev[1] = e[1];
    if (e[0] != MD.active) C_mltmi_miactv(e[0]);
    // The work word is written once: the type when the element passes, else 0.
    int32_t hdr[20] = {};
    const int32_t gt = C_mgqry_rtrvhd(e, hdr, nullptr) == 0 ? passes(e, hdr, mask) : 0;
    C_mgrpl_chgwork(e, gt);
    if (gt == 0) continue;
    g_marked |= gt == 2 ? 1 : (gt == 3 ? 2 : 4);
    try {
      auto& l = g_lists[gt == 2 ? 0 : (gt == 3 ? 1 : 2)];
      l.push_back(e[0]);
      l.push_back(e[1]);
      g_marks.set(e);
    } catch (const std::bad_alloc&) {
      g_lists_whole = false;  // the lists are incomplete: the stepping walks
    }
    if (every_hit_test || g_near.has(e)) hit_test(e, gt, ray, p, t);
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
