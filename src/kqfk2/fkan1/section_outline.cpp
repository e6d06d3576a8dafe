// The outline of a section computation for its moduli: the hidden boundary copies of
// every region (class 8, the work word the region number, negative for a subtracted
// region) walked into per-region point lists, coinciding copies of subtracted and
// added regions removed first, repeated points dropped, the lists joined in region
// order.
//   C_comp_element, C_chk_overlap, C_fkan1_calmds, kq_section_output_moduli,
//   kq_section_output
// The region point lists live in the library's memory for one run only, so neither a
// full model nor an early return can leave outline elements behind.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqvmi.h"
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

}  // namespace

int32_t C_comp_element(const int32_t* a, const int32_t* b) {
  int32_t ha[4] = {0, 0, 0, 0}, hb[4] = {0, 0, 0, 0};
  C_mgqry_gethdr(a, &ha[0], &ha[1], &ha[2], &ha[3]);
  C_mgqry_gethdr(b, &hb[0], &hb[1], &hb[2], &hb[3]);
  for (int i = 0; i < 4; ++i)
    if (ha[i] != hb[i]) return 1;
  int32_t first = 0, count = 0;
  if (ha[0] == 2 || ha[0] == 3) {
    count = 3;  // the line's normal form, or centre and radius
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

int32_t C_fkan1_calmds(std::vector<double>& outline, const double* axis, int32_t* status) {
  outline.clear();
  *status = 1;
  if (SCTON.regno >= kMaxRegions) return *status;
  C_chk_overlap();
  // Every region met is collected, in region order, whatever order the walk meets the
  // copies in.
  std::map<int32_t, std::vector<double>> regions;
  regions[0];
  walk_hidden([&](const int32_t* e) {
    const int32_t region = std::abs(C_mgqry_getwork(e));
    if (region >= kMaxRegions) return;
    int32_t gt = 0, sgt = 0, show = 0, length = 0;
    C_mgqry_gethdr(e, &gt, &sgt, &show, &length);
    if (gt != 2 && gt != 3 && gt != 15) return;
    kq_section_outline_add(e, axis, regions[region]);
  });
  for (auto& [region, pts] : regions) {
    const int32_t kept = kq_section_drop_near(pts.data(), int32_t(pts.size() / 2), UNITS.lentol);
    outline.insert(outline.end(), pts.begin(), pts.begin() + 2 * kept);
  }
  *status = 0;
  return *status;
}

int32_t kq_section_output_moduli(const double* axis) {
  std::vector<double> outline;
  int32_t status = 0;
  C_fkan1_calmds(outline, axis, &status);
  if (status != 0) return status;
  const double c[2] = {SCTON.totxbar, SCTON.totybar};
  double d[8];
  kq_section_extremes(outline.data(), int32_t(outline.size() / 2), SCTON.totang * 0.0174532925199433, c, d);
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
