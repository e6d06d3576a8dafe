// The finder's start record: work record 0 built from a start candidate (declared in
// start_candidates.h). The walk sets out from the hit point towards smaller x; on a
// full circle counter-clockwise when the pick point lies inside it, clockwise when
// outside. When a curve cannot be followed back from the hit (the hit lies within
// 10 tol of its start), the point 10 tol ahead decides instead: the walk goes the way
// that leads to smaller x.
#include <cmath>
#include <cstring>

#include "kq/kqcurve.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/abf/records.h"
#include "src/kqty2/abf/start_candidates.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

double angle_of(const double* c, const double* p) {
  double a = std::atan2(p[1] - c[1], p[0] - c[0]);
  return a < 0 ? a + kTwoPi : a;
}

}  // namespace

int32_t C_abf_SetStElm(int32_t i, const double* point, void* buffer, const void* table) {
  if (point == nullptr || buffer == nullptr || table == nullptr || i < 0 ||
      i >= kq::abf::kStartEntries)
    return -1;
  abf_st c;
  std::memcpy(&c, static_cast<const abf_st*>(table) + i, sizeof c);
  abf_elm w{};
  std::memcpy(w.elm, c.elm, sizeof w.elm);
  const int32_t gt = type_of(w.elm);
  w.type = gt;
  w.dist = c.dist;
  w.ang = c.dist;
  if (gt == 2 || gt == 3) {
    double form[5];
    if (!doubles(w.elm, 5, 0, form)) return -1;
    std::memcpy(w.pt, c.pos, sizeof w.pt);
    if (gt == 2) {
      C_abf_lnends(form, w.geom);
    } else {
      std::memcpy(w.geom, form, sizeof form);
      if (C_abf_ckcir(form)) {
        w.dir = C_abf_crincpt(form, point) != 0 ? 1 : 0;
      } else {
        w.ang = angle_of(form, w.pt);
        const double left[2] = {w.pt[0] - 10 * ltol(), w.pt[1]};
        w.dir = w.ang > angle_of(form, left) ? 1 : 0;
      }
    }
  } else if (gt == 15 || gt == 21) {
    const int32_t bay = to_int(c.pos[0]);
    C_abf_baytopt(w.elm, bay, c.pos[1], w.pt);
    w.geom[0] = c.pos[0];
    w.geom[1] = c.pos[1];
    double q[2] = {w.pt[0], w.pt[1]};
    if (gt == 15 && C_mgqry_getsgt(w.elm) != 3) {
      int32_t nb = 0, st = 1;
      double nt = 0;
      C_splin_spalng(-1, w.elm, 10 * ltol(), bay, c.pos[1], 0, &nb, &nt, &st);
      if (st == 0) {
        C_abf_baytopt(w.elm, nb, nt, q);
      } else {
        C_splin_spalng(1, w.elm, 10 * ltol(), bay, c.pos[1], 0, &nb, &nt, &st);
        double f[2] = {w.pt[0], w.pt[1]};
        if (st == 0) C_abf_baytopt(w.elm, nb, nt, f);
        w.dir = point[0] > f[0] ? 0 : 1;
        std::memcpy(buffer, &w, sizeof w);
        return 0;
      }
    } else {
      double ends[4];
      if (C_abf_bayends(w.elm, bay, ends) == 0) q[0] = ends[0], q[1] = ends[1];
    }
    w.dir = point[0] > q[0] ? 1 : 0;
  } else {
    return -1;
  }
  std::memcpy(buffer, &w, sizeof w);
  return 0;
}
