// Section moduli: the extreme fibre distances of the outline point set from the
// centroid across the centroidal and principal axes, the eight moduli they give, and
// the removal of outline points that repeat an earlier one.
//   kq_section_extremes, kq_section_moduli, kq_section_drop_near
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kq/blocks.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

// The larger and the smaller of the distances of the two extremes from the centre.
void distances(double largest, double smallest, double centre, double* pair) {
  double d1 = std::fabs(largest - centre), d2 = std::fabs(centre - smallest);
  if (d1 < d2) std::swap(d1, d2);
  pair[0] = d1;
  pair[1] = d2;
}

}  // namespace

void kq_section_extremes(const double* points, int32_t n, double theta, const double* c, double* d8) {
  for (int i = 0; i < 8; ++i) d8[i] = 0.0;
  if (points == nullptr || n <= 0) return;
  const double ct = std::cos(theta), st = std::sin(theta);
  const double cu = ct * c[0] + st * c[1], cv = ct * c[1] - st * c[0];
  double xmax = points[0], xmin = points[0], ymax = points[1], ymin = points[1];
  double umax = ct * points[0] + st * points[1], umin = umax;
  double vmax = ct * points[1] - st * points[0], vmin = vmax;
  for (int32_t i = 1; i < n; ++i) {
    const double x = points[2 * i], y = points[2 * i + 1];
    const double u = ct * x + st * y, v = ct * y - st * x;
    xmax = std::max(xmax, x), xmin = std::min(xmin, x);
    ymax = std::max(ymax, y), ymin = std::min(ymin, y);
    umax = std::max(umax, u), umin = std::min(umin, u);
    vmax = std::max(vmax, v), vmin = std::min(vmin, v);
  }
  distances(xmax, xmin, c[0], d8);
  distances(ymax, ymin, c[1], d8 + 2);
  distances(umax, umin, cu, d8 + 4);
  distances(vmax, vmin, cv, d8 + 6);
}

void kq_section_moduli(const double* d8) {
  // MD_X1 MD_X2 across y, MD_Y1 MD_Y2 across x, MD_PX1 MD_PX2 across v, MD_PY1 MD_PY2 across u.
  const double moment[8] = {SCTON.totixx, SCTON.totixx, SCTON.totiyy, SCTON.totiyy,
                            SCTON.totipx, SCTON.totipx, SCTON.totipy, SCTON.totipy};
  const int distance[8] = {2, 3, 0, 1, 6, 7, 4, 5};
  for (int i = 0; i < 8; ++i)
    if (d8[distance[i]] != 0.0) SCTON.moduli[i] = moment[i] / d8[distance[i]];
}

int32_t kq_section_drop_near(double* points, int32_t n, double tol) {
  if (points == nullptr || n <= 0) return 0;
  if (!(tol > 0.0)) return n;
  // Cells of side tol: a point closer than tol to a kept one lies in one of the nine
  // cells around its own.
  struct Key {
    int64_t i, j;
    bool operator==(const Key& o) const { return i == o.i && j == o.j; }
  };
  struct Hash {
    size_t operator()(const Key& k) const { return std::hash<int64_t>()(k.i * 1000003 ^ k.j); }
  };
  std::unordered_map<Key, std::vector<int32_t>, Hash> cells;
  cells.reserve(static_cast<size_t>(n));
  auto cell_of = [tol](double v) {
    const double c = std::floor(v / tol);
    return static_cast<int64_t>(std::clamp(c, -4e18, 4e18));
  };
  int32_t kept = 0;
  for (int32_t k = 0; k < n; ++k) {
    const double x = points[2 * k], y = points[2 * k + 1];
    const int64_t ci = cell_of(x), cj = cell_of(y);
    bool near = false;
    for (int64_t di = -1; di <= 1 && !near; ++di)
      for (int64_t dj = -1; dj <= 1 && !near; ++dj) {
        auto it = cells.find(Key{ci + di, cj + dj});
        if (it == cells.end()) continue;
        for (int32_t q : it->second)
          if (std::hypot(points[2 * q] - x, points[2 * q + 1] - y) < tol) {
            near = true;
            break;
          }
      }
    if (near) continue;
    points[2 * kept] = x;
    points[2 * kept + 1] = y;
    cells[Key{ci, cj}].push_back(kept);
    ++kept;
  }
  return kept;
}
