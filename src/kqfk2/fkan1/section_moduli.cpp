// Section moduli: the extreme fibre distances of the outline point set from the
// centroid across the centroidal and principal axes, the eight moduli they give, and
// the removal of outline points that repeat an earlier one.
//   kq_section_extremes, kq_section_moduli, kq_section_near_points, kq_section_drop_near,
//   kq_section_outline_add
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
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

std::vector<bool> kq_section_near_points(const double* points, int32_t n, double tol) {
  std::vector<bool> near(static_cast<size_t>(std::max(n, 0)), false);
  if (points == nullptr || n <= 0 || !(tol > 0.0)) return near;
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
  for (int32_t k = 0; k < n; ++k) {
    const double x = points[2 * k], y = points[2 * k + 1];
    const int64_t ci = cell_of(x), cj = cell_of(y);
    bool found = false;
    for (int64_t di = -1; di <= 1 && !found; ++di)
      for (int64_t dj = -1; dj <= 1 && !found; ++dj) {
        auto it = cells.find(Key{ci + di, cj + dj});
        if (it == cells.end()) continue;
        for (int32_t q : it->second)
          if (std::hypot(points[2 * q] - x, points[2 * q + 1] - y) < tol) {
            found = true;
            break;
          }
      }
    if (found) near[static_cast<size_t>(k)] = true;
    else cells[Key{ci, cj}].push_back(k);
  }
  return near;
}

int32_t kq_section_drop_near(double* points, int32_t n, double tol) {
  if (points == nullptr || n <= 0) return 0;
  const std::vector<bool> near = kq_section_near_points(points, n, tol);
  int32_t kept = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (near[static_cast<size_t>(k)]) continue;
    points[2 * kept] = points[2 * k];
    points[2 * kept + 1] = points[2 * k + 1];
    ++kept;
  }
  return kept;
}

namespace {

void add_axis_point(const double* axis, const double* model, std::vector<double>& points) {
  double p[2] = {model[0], model[1]};
  C_geom_t2dpt(2, axis, p, p);
  points.push_back(p[0]);
  points.push_back(p[1]);
}

// The crossings of an arc with the model line through `through` whose normal is n.
void arc_crossings(const double* axis, const double* circle, const double* n, const double* through,
                   double upi, std::vector<double>& points) {
  const double len = std::hypot(n[0], n[1]);
  if (!(len > 0.0)) return;
  const double a = n[0] / len, b = n[1] / len;
  const double line[5] = {a, b, a * through[0] + b * through[1], -1e20 * upi, 1e20 * upi};
  double p1[2], p2[2];
  int32_t st = 2;
  C_intsc_lnxcr3(line, circle, p1, p2, &st);
  if (st == 0 || st == -1) add_axis_point(axis, p1, points);
  if (st == 0 || st == -2) add_axis_point(axis, p2, points);
}

// The points where a curve reaches its extremes across the axis directions and the
// principal directions: the directions are taken from the axis record's direction
// (doubles 2 and 3), as for arcs. Each span of the curve's range is cut into four parts
// and searched for a tangent along each direction; a range that wraps runs to the
// curve's own last span and on from the first.
void curve_extremes(const int32_t* e, const double* axis, std::vector<double>& points) {
  int32_t spans = 0, sb = 0, eb = 0;
  double ts = 0.0, te = 0.0, fv = 0.0;
  if (C_splin_spinfo(e, &spans, &sb, &ts, &eb, &te, &fv) != 0 || spans < 1) return;
  struct Piece {
    int32_t span;
    double t0, t1;
  };
  std::vector<Piece> pieces;
  const bool wrapped = eb < sb || (eb == sb && te < ts);
  if (!wrapped) {
    for (int32_t k = sb; k <= eb; ++k) pieces.push_back({k, k == sb ? ts : 0.0, k == eb ? te : 1.0});
  } else {
    for (int32_t k = sb; k <= spans; ++k) pieces.push_back({k, k == sb ? ts : 0.0, 1.0});
    for (int32_t k = 1; k <= eb; ++k) pieces.push_back({k, 0.0, k == eb ? te : 1.0});
  }
  const double theta = SCTON.totang * 0.0174532925199433;
  const double ct = std::cos(theta), stt = std::sin(theta);
  const double a2 = axis[2], a3 = axis[3];
  const double r[2] = {ct * a2 - stt * a3, stt * a2 + ct * a3};
  const double directions[4][2] = {{-a3, a2}, {a2, a3}, {r[0], r[1]}, {-r[1], r[0]}};
  for (const Piece& pc : pieces) {
    double record[KQ_SPAN_RECORD], form[KQ_SPAN_FORM];
    if (C_splin_getbay(e, pc.span, record) != 0) continue;
    C_splin_blnbay(record, form);
    for (const auto& d : directions)
      for (int q = 0; q < 4; ++q) {
        const double lo = pc.t0 + (pc.t1 - pc.t0) * q / 4, hi = pc.t0 + (pc.t1 - pc.t0) * (q + 1) / 4;
        double p[2], t = 0.0;
        int32_t st = 1;
        C_splin_rpang2(d, form, fv, lo, hi, p, &t, &st);
        if (st == 0) add_axis_point(axis, p, points);
      }
  }
}

}  // namespace

int32_t kq_section_outline_add(const int32_t* e, const double* axis, std::vector<double>& points) {
  double s[2], t[2], a[2], b[2];
  int32_t st = 1;
  C_mgqry_endpts(e, s, t, a, b, &st);
  if (st != 0) return 1;
  add_axis_point(axis, s, points);
  add_axis_point(axis, t, points);
  int32_t gt = 0, sgt = 0, show = 0, length = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show, &length);
  if (gt == 3) {
    double circle[5];
    if (C_mgqry_retrve(e, 5, 0, circle) != 0) return 0;
    double upi = 25.4;
    C_meqry_getupi(&upi);
    // The axis direction (third and fourth doubles of the axis record) and the same
    // turned by the principal angle, each with its normal.
    const double theta = SCTON.totang * 0.0174532925199433;
    const double ct = std::cos(theta), stt = std::sin(theta);
    const double a2 = axis[2], a3 = axis[3];
    const double r[2] = {ct * a2 - stt * a3, stt * a2 + ct * a3};
    const double normals[4][2] = {{a2, a3}, {-a3, a2}, {r[0], r[1]}, {-r[1], r[0]}};
    double centroid[2] = {SCTON.totxbar, SCTON.totybar};
    C_geom_t2dpt(1, axis, centroid, centroid);
    for (const auto& n : normals) {
      arc_crossings(axis, circle, n, circle, upi, points);
      arc_crossings(axis, circle, n, centroid, upi, points);
    }
  } else if (gt == 15 && sgt != 3) {
    curve_extremes(e, axis, points);
  } else if (gt == 15 && sgt == 3) {
    int32_t spans = 0, sb = 0, eb = 0;
    double st0 = 0.0, et = 0.0, form = 0.0;
    if (C_splin_spinfo(e, &spans, &sb, &st0, &eb, &et, &form) != 0) return 0;
    for (int32_t k = sb + 1; k <= eb; ++k) {
      double v[2];
      if (C_mgqry_retrve(e, 2, 2 * k + 2, v) != 0) break;
      add_axis_point(axis, v, points);
    }
  }
  return 0;
}
