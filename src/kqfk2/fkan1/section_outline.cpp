// The outline of a section computation for its moduli: the hidden boundary copies of
// every region (class 8, the work word the region number, negative for a subtracted
// region) walked into per-region point lists, coinciding copies of subtracted and
// added regions removed first, repeated points dropped, the lists joined in region
// order.
//   C_comp_element, C_chk_overlap, C_fkan1_calmds, kq_section_output_moduli,
//   kq_section_output
// The outline is built in the model as temporary polylines (class 8): one per region
// while the copies are walked, then the outline element that takes their points, read
// and erased by the extreme-distance step. A run that ends early (a full model) leaves
// them to the erasure of the temporary work elements, which the command calls on every
// way out.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_erase.h"
#include "kq/kqvmi_views.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

constexpr int32_t kMaxRegions = 500;

// Calls fn(element) for every live hidden element of class 8 in the current model, the
// walk classes saved and restored around it.
template <class Fn> void walk_hidden(Fn fn) {
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(8, 0, 0, 0, 0, 0, 0, 0, 0);
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
    prev[0] = next[0], prev[1] = next[1];
    int32_t st = 1;
    C_mgqry_ptrchk(next, &st);
    if (st != 0 || C_mgqry_gethidb(next) == 0) continue;
    fn(next);
  }
  C_mgoper_rsttrv(2);
}

double compare_tolerance() {
  double upi = 25.4;
  C_meqry_getupi(&upi);
  return UNITS.d24 / 5.0 * upi / 25.4;
}

// Whether two extents along one carrier agree within tol: a line's parameter range
// (u1, u2, in either order), or an arc's start and end angle (radians, compared round
// the circle, so that 0 and 2 pi are one angle).
bool same_extent(int32_t gt, const double* ea, const double* eb, double tol) {
  if (gt == 2) {
    const double a0 = std::min(ea[0], ea[1]), a1 = std::max(ea[0], ea[1]);
    const double b0 = std::min(eb[0], eb[1]), b1 = std::max(eb[0], eb[1]);
    return std::fabs(a0 - b0) <= tol && std::fabs(a1 - b1) <= tol;
  }
  for (int i = 0; i < 2; ++i) {
    const double d = std::remainder(ea[i] - eb[i], 2.0 * M_PI);
    if (!(std::fabs(d) <= tol)) return false;
  }
  return true;
}

}  // namespace

int32_t C_comp_element(const int32_t* a, const int32_t* b) {
  int32_t ha[4] = {0, 0, 0, 0}, hb[4] = {0, 0, 0, 0};
  C_mgqry_gethdr(a, &ha[0], &ha[1], &ha[2], &ha[3]);
  C_mgqry_gethdr(b, &hb[0], &hb[1], &hb[2], &hb[3]);
  for (int i = 0; i < 4; ++i)
    if (ha[i] != hb[i]) return 1;
  int32_t first = 0, count = 0;
  if (ha[0] == 2 || ha[0] == 3) {
    count = 5;  // the line's normal form and range, or centre, radius and angles
  } else if (ha[0] == 15) {
    first = 3, count = ha[3] / 2 - 1 - first;  // doubles 3 up to one below the length
  } else {
    return 1;
  }
  if (count <= 0) return 0;
  std::vector<double> da(static_cast<size_t>(first + count)), db(da.size());
  if (C_mgqry_retrve(a, first + count, 0, da.data()) != 0 || C_mgqry_retrve(b, first + count, 0, db.data()) != 0)
    return 1;
  const double tol = compare_tolerance();
  if (ha[0] == 2 || ha[0] == 3) {
    // The carrier line or circle first, then the extent along it: collinear edges of two
    // regions that only share their line, or arcs of one circle that cover other angles,
    // are separate edges and both stay in the outline.
    for (int32_t i = 0; i < 3; ++i)
      if (!(std::fabs(da[size_t(i)] - db[size_t(i)]) <= tol)) return 1;
    return same_extent(ha[0], da.data() + 3, db.data() + 3, tol) ? 0 : 1;
  }
  for (int32_t i = first; i < first + count; ++i)
    if (!(std::fabs(da[size_t(i)] - db[size_t(i)]) <= tol)) return 1;
  return 0;
}

void C_chk_overlap() {
  struct Copy {
    int32_t e[2];
    int32_t work;
    int64_t key[6];  // type, sub type, show word, length, and two compared doubles in cells
  };
  const double tol = compare_tolerance();
  auto cell = [tol](double v) {
    if (!std::isfinite(v) || !(tol > 0.0)) return int64_t(0);
    return static_cast<int64_t>(std::clamp(std::floor(v / tol), -4e18, 4e18));
  };
  std::vector<Copy> copies;
  walk_hidden([&](const int32_t* e) {
    Copy c{{e[0], e[1]}, C_mgqry_getwork(e), {0, 0, 0, 0, 0, 0}};
    int32_t h[4] = {0, 0, 0, 0};
    C_mgqry_gethdr(e, &h[0], &h[1], &h[2], &h[3]);
    for (int i = 0; i < 4; ++i) c.key[i] = h[i];
    double d[2] = {0.0, 0.0};
    const int32_t first = h[0] == 15 ? 3 : 0;
    if ((h[0] == 2 || h[0] == 3 || (h[0] == 15 && h[3] / 2 - 1 > 4)) && C_mgqry_retrve(e, 2, first, d) == 0) {
      c.key[4] = cell(d[0]);
      c.key[5] = cell(d[1]);
    }
    copies.push_back(c);
  });
  // Copies by their cell: two that coincide lie in neighbouring cells of the two doubles
  // (a difference within the tolerance moves a cell index by at most one), so the first
  // coinciding copy in walk order is the plain search's.
  std::map<std::array<int64_t, 6>, std::vector<size_t>> cells;
  for (size_t j = 0; j < copies.size(); ++j)
    if (copies[j].work >= 0) {
      std::array<int64_t, 6> k;
      std::copy(copies[j].key, copies[j].key + 6, k.begin());
      cells[k].push_back(j);
    }
  std::vector<bool> gone(copies.size(), false);
  for (size_t i = 0; i < copies.size(); ++i) {
    const int32_t k = -copies[i].work;
    if (k <= 0 || gone[i]) continue;
    size_t found = copies.size();
    for (int64_t di = -1; di <= 1; ++di)
      for (int64_t dj = -1; dj <= 1; ++dj) {
        std::array<int64_t, 6> key;
        std::copy(copies[i].key, copies[i].key + 6, key.begin());
        key[4] += di, key[5] += dj;
        auto it = cells.find(key);
        if (it == cells.end()) continue;
        for (size_t j : it->second) {
          if (j >= found) break;
          if (gone[j] || copies[j].work > k) continue;
          if (C_comp_element(copies[i].e, copies[j].e) == 0) found = j;
        }
      }
    if (found == copies.size()) continue;
    int32_t st = 0;
    C_mgers_erasee(copies[i].e, &st);
    C_mgers_erasee(copies[found].e, &st);
    gone[i] = gone[found] = true;
  }
}

namespace {

// The eight doubles a new outline polyline starts with: its range, then room. The third
// double is the point count (0: a polyline holds no point until one is appended, so the
// room's zeros are never read as a point), the points (x, y) follow from the fifth double.
constexpr double kPolylineStart[8] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0};

// One outline polyline: the element and the points it holds.
struct Polyline {
  int32_t e[2] = {0, 0};
  int32_t count = 0;
};

// A temporary polyline (15/3) in the current context carrying the boundary work bit, so
// that the erasure of the temporary work elements takes it whatever happens to the run;
// its work word is the region's. 0, or the creation status (100 model full).
int32_t make_polyline(Polyline& pl, int32_t work) {
  static const int32_t kHeader[8] = {15, 3, 0, 0, 0, 0, 0, 0};
  int32_t st = 0;
  C_mgcrt_stoelt(kHeader, 8, kPolylineStart, nullptr, pl.e, &st);
  if (st != 0) return st;
  C_mgrpl_setwrkb(1, pl.e);
  C_mgrpl_chgwork(pl.e, work);
  pl.count = 0;
  return 0;
}

// Appends a point as the polyline's next one (four words after the last point) and
// writes the new count into the third double. A full model leaves the count as it was.
int32_t append_point(Polyline& pl, const double* p) {
  int32_t words[4];
  std::memcpy(words, p, sizeof words);
  int32_t st = 0;
  C_mgrpl_insdat(pl.e, 4, 4 * (pl.count + 1) + 4, words, &st);
  if (st != 0) return st;
  ++pl.count;
  const double n = pl.count;
  return C_mgrpl_replce(pl.e, 1, 2, &n);
}

std::vector<double> points_of(const Polyline& pl) {
  std::vector<double> pts(2 * static_cast<size_t>(pl.count));
  if (pl.count > 0 && C_mgqry_retrve(pl.e, 2 * pl.count, 4, pts.data()) != 0) pts.clear();
  return pts;
}

// Deletes every point closer than tol to an earlier kept point of the polyline, each run
// of such points in one deletion, the last run first so that earlier offsets stay.
int32_t drop_near_points(Polyline& pl, double tol) {
  const std::vector<double> pts = points_of(pl);
  const std::vector<bool> near = kq_section_near_points(pts.data(), int32_t(pts.size() / 2), tol);
  int32_t n = int32_t(near.size());
  while (n > 0) {
    if (!near[size_t(n - 1)]) {
      --n;
      continue;
    }
    int32_t first = n - 1;
    while (first > 0 && near[size_t(first - 1)]) --first;
    const int32_t st = C_mgers_deldat(pl.e, 4 * (n - first), 4 * first + 8);
    if (st != 0) return st;
    pl.count -= n - first;
    const double c = pl.count;
    C_mgrpl_replce(pl.e, 1, 2, &c);
    n = first;
  }
  return 0;
}

// The extreme distances of the outline's points (count from its third double, no more
// than its data holds) from the centroid c, then the outline erased.
void cal_modulus(const int32_t* outline, double theta, const double* c, double* d8) {
  double count = 0.0;
  int32_t gt = 0, sgt = 0, show = 0, length = 0;
  C_mgqry_gethdr(outline, &gt, &sgt, &show, &length);
  C_mgqry_retrve(outline, 1, 2, &count);
  const int32_t room = std::max((length - 8) / 4, 0);
  const int32_t n = std::isfinite(count) && count > 0.0 ? int32_t(std::min(count, double(room))) : 0;
  std::vector<double> pts(2 * static_cast<size_t>(n));
  if (n > 0 && C_mgqry_retrve(outline, 2 * n, 4, pts.data()) != 0) pts.clear();
  kq_section_extremes(pts.data(), int32_t(pts.size() / 2), theta, c, d8);
  int32_t st = 0;
  C_mgers_erasee(outline, &st);
}

}  // namespace

int32_t C_fkan1_calmds(int32_t* outline, const double* axis, int32_t* status) {
  outline[0] = outline[1] = 0;
  *status = 1;
  if (SCTON.regno >= kMaxRegions) return *status;
  C_chk_overlap();
  // The outline and region 0's polyline first. Every polyline carries the work bit: on a
  // full model the ones made are left to the erasure of the temporary work elements.
  Polyline all;
  std::map<int32_t, Polyline> regions;
  if ((*status = make_polyline(all, 0)) != 0) return *status;
  outline[0] = all.e[0], outline[1] = all.e[1];
  if ((*status = make_polyline(regions[0], 0)) != 0) return *status;
  std::vector<std::array<int32_t, 2>> hidden;
  walk_hidden([&](const int32_t* e) { hidden.push_back({e[0], e[1]}); });
  std::vector<double> pts;
  for (const auto& h : hidden) {
    const int32_t work = C_mgqry_getwork(h.data());
    const int32_t region = std::abs(work);
    if (region >= kMaxRegions) continue;
    int32_t gt = 0, sgt = 0, show = 0, length = 0;
    C_mgqry_gethdr(h.data(), &gt, &sgt, &show, &length);
    auto it = regions.find(region);
    if (it == regions.end()) {
      it = regions.emplace(region, Polyline{}).first;
      if ((*status = make_polyline(it->second, work)) != 0) return *status;
    }
    if (gt != 2 && gt != 3 && gt != 15) continue;
    pts.clear();
    kq_section_outline_add(h.data(), axis, pts);
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
      if ((*status = append_point(it->second, &pts[i])) != 0) return *status;
  }
  // Every region met is collected, in region order, whatever order the walk met the
  // copies in: repeated points dropped, the points joined into the outline, the region's
  // polyline erased.
  for (auto& [region, pl] : regions)
    if ((*status = drop_near_points(pl, UNITS.lentol)) != 0) return *status;
  for (auto& [region, pl] : regions) {
    const std::vector<double> own = points_of(pl);
    for (size_t i = 0; i + 1 < own.size(); i += 2)
      if ((*status = append_point(all, &own[i])) != 0) return *status;
    C_mgers_erasee(pl.e, status);
    if (*status != 0) return *status;
  }
  *status = 0;
  return *status;
}

int32_t kq_section_output_moduli(const double* axis) {
  int32_t outline[2] = {0, 0};
  int32_t status = 0;
  C_fkan1_calmds(outline, axis, &status);
  if (status != 0) return status;
  const double c[2] = {SCTON.totxbar, SCTON.totybar};
  double d[8];
  cal_modulus(outline, SCTON.totang * 0.0174532925199433, c, d);
  kq_section_moduli(d);
  return 0;
}

int32_t kq_section_output(const double* axis) {
  SCTON.totxbar += SCTON.refpt[0];
  SCTON.totybar += SCTON.refpt[1];
  SCTON.results[1] = SCTON.totxbar;
  SCTON.results[2] = SCTON.totybar;
  return kq_section_output_moduli(axis);
}
