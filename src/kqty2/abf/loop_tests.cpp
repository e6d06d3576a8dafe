// Loop closure and the inside test of the automatic finder (declared in loop_tests.h).
//
// The inside test counts the crossings of rays from the pick point to far points
// (254000 model units away on each axis) with the loop's pieces, up and down; when the
// two disagree (a ray through a vertex), a horizontal ray decides. Drawings are
// expected within those far points.
#include "src/kqty2/abf/loop_tests.h"

#include "kq/kqcurve.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/abf/intersections.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

constexpr double kFar = 254000.0;

// Crossings of a ray with the pieces; -1 when a curve intersection reports an error.
int32_t crossings(int32_t n, const abf_rslt* r, const double* ray) {
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) {
    double pts[2 * kq::abf::kListRoom], pos[2 * kq::abf::kListRoom], x[2];
    switch (r[i].type) {
      case 2:
        if (C_abf_lnxln(r[i].geom, ray, x) == 0) ++count;
        break;
      case 3: {
        double q1[2], q2[2];
        int32_t st = 2;
        C_intsc_lnxcr3(ray, r[i].geom, q1, q2, &st);
        count += st == 2 ? 0 : st < 0 ? 1 : 2;
        break;
      }
      case 15: {
        int32_t m;
        if (C_mgqry_getsgt(r[i].elm) != 3) {
          pts[0] = 2.0 * kq::abf::kListRoom;
          m = C_intsc_spxln2(r[i].elm, r[i].geom, ray, pts, pos);
        } else {
          m = C_abf_mlxln(r[i].elm, r[i].geom, ray, pts, pos);
        }
        if (m < 0) return -1;
        count += m;
        break;
      }
      case 21: {
        int32_t m = C_abf_mlxln(r[i].elm, r[i].geom, ray, pts, pos);
        if (m > 0) count += m;
        break;
      }
      default:
        break;
    }
  }
  return count;
}

// 0 inside (odd), 1 outside (even), -1 error.
int32_t verdict(int32_t n, const abf_rslt* r, const double* far, const double* p) {
  double ray[5];
  int32_t st = 1;
  C_geom_ptlpt(far, p, ray, &st);
  if (st != 0) return 1;
  int32_t c = crossings(n, r, ray);
  if (c < 0) return -1;
  return c % 2 == 1 ? 0 : 1;
}

}  // namespace

int32_t C_abf_ClseLoop(int32_t c, const void* work) {
  if (work == nullptr || c < 3) return 0;
  const auto* w = static_cast<const abf_elm*>(work);
  if (!C_abf_ptsame(w[c].pt, w[1].pt, 10.0)) return 0;
  return C_abf_elmsame(w[c - 1].elm, w[0].elm) ? 1 : 0;
}

int32_t C_abf_ptincyn(int32_t n, const void* results, const double* p) {
  if (p == nullptr || !std::isfinite(p[0]) || !std::isfinite(p[1])) return 1;
  if (n < 0 || (n > 0 && results == nullptr)) n = 0;
  const auto* r = static_cast<const abf_rslt*>(results);
  const double up[2] = {p[0], kFar}, down[2] = {p[0], -kFar}, side[2] = {kFar, p[1]};
  int32_t u = verdict(n, r, up, p);
  if (u < 0) return -1;
  int32_t d = verdict(n, r, down, p);
  if (d < 0) return -1;
  if (u == d) return u;
  int32_t h = verdict(n, r, side, p);
  if (h < 0) return -1;
  return h == u ? u : d;
}
