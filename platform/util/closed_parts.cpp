// The closed parts of curves and multi-lines that the boundary finder asks for: the
// loop of a spline through a point on it, and the loop of a polyline or multi-line
// around a point (described in CURVES.md, "Closed parts").
//
// A loop is bounded by a point where the element crosses itself (both positions of
// the crossing are its ends) or, for an element whose ends meet, by its two ends.
// Of the loops that qualify, the shortest one (spline, in position) or the one of
// least area (multi-line) is taken.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqvmi.h"

namespace {

struct Pos {
  int32_t bay;
  double t;
  double value() const { return bay + t; }
};

struct Loop {
  double x, y;
  Pos a, b;
};

bool live_type(const int32_t* e, int32_t* gt, int32_t* sgt) {
  if (e == nullptr) return false;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return false;
  *gt = C_mgqry_getgt(e);
  *sgt = C_mgqry_getsgt(e);
  return true;
}

bool point_at(const int32_t* curve, int32_t bay, double t, double form, double* p) {
  double rec[KQ_SPAN_RECORD], f[KQ_SPAN_FORM];
  if (C_splin_getbay(curve, bay, rec) != 0) return false;
  C_splin_blnbay(rec, f);
  C_splin_baypt(t, f, form, p, nullptr);
  return std::isfinite(p[0]) && std::isfinite(p[1]);
}

// Rounding slack of an extent, as the curve calls use it.
double slack(double extent) { return 1e-9 * (1.0 + extent); }

// Even-odd test of a point against a closed polygon.
bool inside(const std::vector<double>& xy, const double* p) {
  bool in = false;
  const size_t n = xy.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    if ((yi > p[1]) != (yj > p[1]) && p[0] < (xj - xi) * (p[1] - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

double area(const std::vector<double>& xy) {
  double s = 0;
  const size_t n = xy.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++)
    s += xy[2 * j] * xy[2 * i + 1] - xy[2 * i] * xy[2 * j + 1];
  return std::fabs(0.5 * s);
}

}  // namespace

KQ_EXPORT void C_splin_rpxrp2(const int32_t* curve, const double* point, double* record,
                              int32_t* status) {
  int32_t st = 1, gt = 0, sgt = 0, n = 0, sb = 0, eb = 0;
  double stt = 0, ett = 0, form = 0;
  if (live_type(curve, &gt, &sgt) && gt == 15 && sgt != 3 && record != nullptr &&
      C_splin_spinfo(curve, &n, &sb, &stt, &eb, &ett, &form) == 0)
    st = 2;
  if (st == 2 && (point == nullptr || !std::isfinite(point[0]) || !std::isfinite(point[1])))
    st = 1;
  if (st != 2) {
    if (status) *status = st;
    return;
  }
  double foot[2], t = 0, d = 0;
  int32_t bay = 0, fs = 1;
  C_splin_ptxrp(curve, point, foot, &bay, &t, &d, &fs);
  const double h = bay + t;
  std::vector<Loop> loops;
  double s[2], e[2];
  if (fs == 0 && point_at(curve, sb, stt, form, s) && point_at(curve, eb, ett, form, e)) {
    const double ext = std::fabs(s[0]) + std::fabs(s[1]) + std::fabs(e[0]) + std::fabs(e[1]);
    if (std::hypot(s[0] - e[0], s[1] - e[1]) <= 1e3 * slack(ext) && sb + stt < eb + ett)
      loops.push_back({s[0], s[1], {sb, stt}, {eb, ett}});
    for (int32_t k = 1; k < n; ++k) {
      kq_curve_hit hits[64];
      int32_t count = 0, hs = 0;
      C_splin_intrp(curve, k + 1, n - k, 0.0, 1.0, form, curve, k, 1, 0.0, 1.0, form, 64,
                    &count, hits, &hs);
      if (hs != 0 && hs != 3) continue;
      for (int32_t i = 0; i < count; ++i) {
        const Pos early{k, hits[i].t2}, late{k + static_cast<int32_t>(hits[i].bay1), hits[i].t1};
        loops.push_back({hits[i].x, hits[i].y, early, late});
      }
    }
  }
  const Loop* best = nullptr;
  for (const auto& l : loops) {
    if (h < l.a.value() - 1e-9 || h > l.b.value() + 1e-9) continue;
    if (best == nullptr || l.b.value() - l.a.value() < best->b.value() - best->a.value())
      best = &l;
  }
  if (best != nullptr) {
    std::memset(record, 0, 7 * sizeof(double));
    record[0] = best->x;
    record[1] = best->y;
    record[2] = best->b.t;
    record[3] = best->a.t;
    record[4] = best->b.bay - best->a.bay;
    record[6] = best->a.bay;
    st = 0;
  }
  if (status) *status = st;
}

KQ_EXPORT void C_intsc_mltxmlt(const int32_t* element, const double* point, double* record,
                               int32_t* status) {
  int32_t gt = 0, sgt = 0;
  std::vector<double> xy;
  if (!live_type(element, &gt, &sgt) || record == nullptr || point == nullptr ||
      !std::isfinite(point[0]) || !std::isfinite(point[1]) ||
      !(gt == 21 || (gt == 15 && sgt == 3))) {
    if (status) *status = 1;
    return;
  }
  const int32_t words = C_mgqry_getdleng(element);
  int32_t count = 0, first = 0;
  if (gt == 21) {
    double nd = 0;
    if (C_mgqry_retrve(element, 1, 0, &nd) == 0 && std::isfinite(nd) && nd >= 0 &&
        nd <= (words - 2) / 4.0)
      count = static_cast<int32_t>(nd);
    first = 1;
  } else {
    count = (words - 8) / 4;
    first = 4;
  }
  if (count >= 2) {
    xy.resize(2 * static_cast<size_t>(count));
    if (C_mgqry_retrve(element, 2 * count, first, xy.data()) != 0) xy.clear();
    for (double v : xy)
      if (!std::isfinite(v)) xy.clear();
  }
  const int32_t np = static_cast<int32_t>(xy.size() / 2);
  if (np < 3) {
    if (status) *status = 2;
    return;
  }
  double ext = 0;
  for (double v : xy) ext = std::max(ext, std::fabs(v));
  const double sl = slack(ext);
  const double* P = xy.data();
  struct Found {
    Loop loop;
    double area;
  };
  std::vector<Found> found;
  auto offer = [&](std::vector<double> poly, const Loop& l) {
    if (poly.size() >= 6 && inside(poly, point)) found.push_back({l, area(poly)});
  };
  // The whole chain when its ends meet.
  if (std::hypot(P[0] - P[2 * np - 2], P[1] - P[2 * np - 1]) <= 1e3 * sl)
    offer(std::vector<double>(xy.begin(), xy.end() - 2), {P[0], P[1], {1, 0.0}, {np - 1, 1.0}});
  // Crossings of segment i with a later segment j that is not its neighbour.
  for (int32_t i = 1; i <= np - 1; ++i) {
    for (int32_t j = i + 2; j <= np - 1; ++j) {
      double li[5], lj[5], x[2];
      int32_t s1 = 1, s2 = 1, sx = 1;
      C_geom_ptlpt(P + 2 * (i - 1), P + 2 * i, li, &s1);
      C_geom_ptlpt(P + 2 * (j - 1), P + 2 * j, lj, &s2);
      if (s1 != 0 || s2 != 0) continue;
      C_intsc_lnxln2(li, lj, x, &sx);
      if (sx != 0) continue;
      const double u = C_geom_v2dist(x, P + 2 * (i - 1)) / C_geom_v2dist(P + 2 * i, P + 2 * (i - 1));
      const double v = C_geom_v2dist(x, P + 2 * (j - 1)) / C_geom_v2dist(P + 2 * j, P + 2 * (j - 1));
      std::vector<double> poly = {x[0], x[1]};
      for (int32_t k = i; k <= j - 1; ++k) poly.insert(poly.end(), {P[2 * k], P[2 * k + 1]});
      offer(poly, {x[0], x[1], {i, std::min(1.0, u)}, {j, std::min(1.0, v)}});
    }
  }
  if (found.empty()) {
    if (status) *status = 2;
    return;
  }
  const auto best = std::min_element(found.begin(), found.end(),
                                     [](const Found& a, const Found& b) { return a.area < b.area; });
  std::memset(record, 0, 7 * sizeof(double));
  record[0] = best->loop.x;
  record[1] = best->loop.y;
  record[2] = best->loop.b.t;
  record[3] = best->loop.a.t;
  record[4] = best->loop.b.bay;
  record[5] = best->loop.a.bay;
  if (status) *status = 0;
}
