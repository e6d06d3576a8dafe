// The area fence of the group library (KQGP1) and the temporary-highlight restore of
// the display utilities (KQUT3), as far as the boundary library's island search uses
// them.
//
// C_fkgp2_closbx reads the fence polygon from GPCOM (point count at byte 308, points
// (x, y) from double 4 of the fence data at byte 320) and adds to the temporary group
// every element of the current model whose sample points all lie inside the polygon
// (even-odd rule): a point itself, a line's two ends, sixteen points along an arc,
// the ends and mid points of each bay of a curve, the points of a polyline or a
// multi-line, a text's position. Elements of other kinds are never inside.
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/trace.h"

namespace {

constexpr int32_t kFenceCount = 308, kFenceData = 320, kFenceRoom = 198;

bool inside(const std::vector<double>& poly, double x, double y) {
  bool in = false;
  const size_t n = poly.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = poly[2 * i], yi = poly[2 * i + 1], xj = poly[2 * j], yj = poly[2 * j + 1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

bool data(const int32_t* e, int32_t n, int32_t first, double* out) {
  return C_mgqry_retrve(e, n, first, out) == 0;
}

// Sample points of an element; empty for a kind the fence never takes.
std::vector<double> samples(const int32_t* e) {
  std::vector<double> p;
  const int32_t gt = C_mgqry_getgt(e);
  double d[5];
  if (gt == 1 && data(e, 2, 0, d)) {
    p = {d[0], d[1]};
  } else if (gt == 2 && data(e, 5, 0, d)) {
    for (double u : {d[3], d[4]}) p.insert(p.end(), {d[2] * d[0] + u * d[1], d[2] * d[1] - u * d[0]});
  } else if (gt == 3 && data(e, 5, 0, d)) {
    double a2 = d[4];
    while (a2 < d[3]) a2 += 2 * M_PI;
    for (int k = 0; k <= 16; ++k) {
      const double a = d[3] + (a2 - d[3]) * k / 16;
      p.insert(p.end(), {d[0] + d[2] * std::cos(a), d[1] + d[2] * std::sin(a)});
    }
  } else if (gt == 15 && C_mgqry_getsgt(e) == 3) {
    const int32_t doubles = C_mgqry_getdleng(e) / 2;
    if (doubles > 4) {
      p.resize(static_cast<size_t>((doubles - 4) / 2 * 2));
      if (!data(e, static_cast<int32_t>(p.size()), 4, p.data())) p.clear();
    }
  } else if (gt == 15) {
    int32_t n = 0, sb = 0, eb = 0;
    double st = 0, et = 0, form = 0;
    if (C_splin_spinfo(e, &n, &sb, &st, &eb, &et, &form) != 0) return p;
    for (int32_t b = 1; b <= n && b <= 4096; ++b) {
      double rec[KQ_SPAN_RECORD], f[KQ_SPAN_FORM], q[2], dd[2];
      if (C_splin_getbay(e, b, rec) != 0) continue;
      C_splin_blnbay(rec, f);
      for (double t : {0.0, 0.5, 1.0}) {
        C_splin_baypt(t, f, form, q, dd);
        p.insert(p.end(), {q[0], q[1]});
      }
    }
  } else if (gt == 21 && data(e, 1, 0, d) && d[0] >= 1 && d[0] <= 100000) {
    p.resize(static_cast<size_t>(2 * static_cast<int32_t>(d[0])));
    if (!data(e, static_cast<int32_t>(p.size()), 1, p.data())) p.clear();
  } else if (gt == 1000) {
    int32_t w[7];
    if (C_mgqry_getdleng(e) >= 7 && C_mgqry_retrve_l(e, 7, 0, w) == 0) {
      double x, y;
      std::memcpy(&x, &w[3], 8);
      std::memcpy(&y, &w[5], 8);
      p = {x, y};
    }
  }
  return p;
}

}  // namespace

KQ_EXPORT void C_fkgp2_initrp(void) { kq_trace("fence", "start"); }

KQ_EXPORT int32_t C_fkgp2_closbx(void) {
  int32_t n = 0;
  std::memcpy(&n, GPCOM.b + kFenceCount, 4);
  if (n < 3 || n > kFenceRoom) {
    kq_trace("fence", "closed with %d points: nothing", n);
    return 1;
  }
  std::vector<double> poly(static_cast<size_t>(2 * n));
  std::memcpy(poly.data(), GPCOM.b + kFenceData + 32, poly.size() * 8);
  int32_t taken = 0;
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_mgqry_nexte3(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    const auto s = samples(e);
    if (s.empty()) continue;
    bool all = true;
    for (size_t i = 0; i + 1 < s.size() && all; i += 2) all = inside(poly, s[i], s[i + 1]);
    if (all && C_group_addtmp(e) == 0) ++taken;
  }
  C_mgoper_rsttrv(2);
  kq_trace("fence", "closed with %d points: %d inside", n, taken);
  return 0;
}

KQ_EXPORT void C_disp_ssrtmp(int32_t mode) { kq_trace("display", "restore temporary %d", mode); }
