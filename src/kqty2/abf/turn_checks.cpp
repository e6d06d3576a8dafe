// Turning-angle checks (declared in turn_checks.h). The records are read through
// copies; nothing is changed.
#include "src/kqty2/abf/turn_checks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kq/kqcurve.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

// The pointer must not be the first record of its array, because the current element's record is
// read from the bytes just before it. Copying into locals also means that the pointer needs no
// particular alignment.
void records(const void* next, abf_elm& prev, abf_elm& cur) {
  const char* p = static_cast<const char*>(next);
  std::memcpy(&cur, p, sizeof cur);
  std::memcpy(&prev, p - sizeof(abf_elm), sizeof prev);
}

void circle_point(const double* c, double phi, double* q) {
  q[0] = c[0] + c[2] * std::cos(phi);
  q[1] = c[1] + c[2] * std::sin(phi);
}

bool finite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// The point 10 tol along a curve from a position; false when the move fails.
bool along(const int32_t* curve, int32_t sense, const double* pos, double* q) {
  // st starts at 1, so a move that never reports success counts as failed. Sense 1 steps forward
  // along the curve and -1 steps back.
  int32_t bay = 0, st = 1;
  double t = 0;
  C_splin_spalng(sense, curve, 10 * ltol(), to_int(pos[0]), pos[1], 0, &bay, &t, &st);
  if (st != 0) return false;
  C_abf_baytopt(curve, bay, t, q);
  return true;
}

bool ends_of(const int32_t* e, double* s, double* f) {
  double a[2], b[2];
  int32_t st = 1;
  C_mgqry_endpts(e, s, f, a, b, &st);
  return st == 0;
}

// For these elements C_abf_ChkSpAng takes the current element's rays from the ends of its bays
// instead of stepping along the curve.
bool chain(const int32_t* e) {
  const int32_t gt = type_of(e);
  return gt == 21 || (gt == 15 && C_mgqry_getsgt(e) == 3);
}

}  // namespace

// A line leaves a junction straight on, so its own sweep is pi and only the stored angle has to be
// compared. With n.ang = 3 pi / 2 the answer is 1; with pi / 2, or exactly pi, it is 0.
int32_t C_abf_ChkLnAng(const void* cmpline, const void* next) {
  if (cmpline == nullptr || next == nullptr) return 0;
  abf_cmpln c;
  abf_elm n;
  std::memcpy(&c, cmpline, sizeof c);
  std::memcpy(&n, next, sizeof n);
  // At an end of the line there is nothing beyond the junction to stay on.
  if (C_abf_ptsame(n.pt, c.b, 5.0) || C_abf_ptsame(n.pt, c.a, 5.0)) return 0;
  return n.ang > kPi ? 1 : 0;
}

int32_t C_abf_ChkCrAng(const void* next) {
  if (next == nullptr) return 0;
  abf_elm prev, n;
  records(next, prev, n);
  const double* c = prev.geom;
  // The radius divides the step below, so zero must be turned away here.
  if (!finite(c, 5) || !(c[2] > 0)) return 0;
  const double a = std::atan2(n.pt[1] - c[1], n.pt[0] - c[0]);
  if (!C_abf_ckcir(c) && (C_abf_angsame(a, c[3]) || C_abf_angsame(a, c[4]))) return 0;
  // An arc length of 10 tol as an angle: with tolerance 0.001 and radius 5 the step is 0.01 / 5 =
  // 0.002 radians.
  const double delta = 10 * ltol() / c[2];
  double f[2], k[2];
  circle_point(c, a + delta, f);
  circle_point(c, a - delta, k);
  // The points stay in angle order and the direction is handed to C_abf_ptang; C_abf_ChkSpAng
  // instead orders its points itself and passes 0.
  const double t = C_abf_ptang(prev.dir, n.pt, k, f);
  return t < n.ang ? 1 : 0;
}

// Computes both sweeps itself from one back point K: tc to the forward point F of the current
// element, tn to a point on the junction's element. It does not read n.ang.
int32_t C_abf_ChkSpAng(const void* next) {
  if (next == nullptr) return 0;
  abf_elm prev, n;
  records(next, prev, n);
  const double* J = n.pt;
  const int32_t d = prev.dir;
  // The current record holds its position (bay, parameter) from geom[2], while the junction's
  // record holds its own from geom[0].
  const double* X = prev.geom + 2;
  double K[2], F[2], s[2], e[2];
  // Back and forward points of the current element at the junction.
  if (!ends_of(prev.elm, s, e)) return 0;
  if (chain(prev.elm)) {
    if ((d == 0 && C_abf_ptsame(J, e, 10.0)) || (d == 1 && C_abf_ptsame(J, s, 10.0))) return 0;
    const int32_t bay = to_int(X[0]);
    double b[4], other[4];
    if (C_abf_bayends(prev.elm, bay, b) != 0) return 0;
    const bool at1 = C_abf_ptsame(J, b, 10.0), at2 = C_abf_ptsame(J, b + 2, 10.0);
    auto first_before = [&](double* q) {
      if (C_abf_bayends(prev.elm, bay - 1, other) != 0) return false;
      q[0] = other[0], q[1] = other[1];
      return true;
    };
    auto second_after = [&](double* q) {
      if (C_abf_bayends(prev.elm, bay + 1, other) != 0) return false;
      q[0] = other[2], q[1] = other[3];
      return true;
    };
    // The bay's first-end side is behind for d = 0 and ahead for d = 1.
    double *side1 = d == 0 ? K : F, *side2 = d == 0 ? F : K;
    // A junction lying on a bay end would give a ray of no length, so the neighbouring bay
    // supplies the point. With J on the first end of bay 4, this side becomes the first end of bay
    // 3.
    if (at1) {
      if (!first_before(side1)) return 0;
    } else {
      side1[0] = b[0], side1[1] = b[1];
    }
    if (at2) {
      if (!second_after(side2)) return 0;
    } else {
      side2[0] = b[2], side2[1] = b[3];
    }
  } else if (type_of(prev.elm) == 15) {
    if ((d == 1 && C_abf_ptsame(J, s, 10.0)) || (d == 0 && C_abf_ptsame(J, e, 10.0))) return 0;
    if (!along(prev.elm, d == 0 ? -1 : 1, X, K) || !along(prev.elm, d == 0 ? 1 : -1, X, F))
      return 0;
  } else {
    return 0;
  }
  const double tc = C_abf_ptang(0, J, K, F);
  // The turn onto the junction's element.
  auto turn = [&](const double* q) { return C_abf_ptang(0, J, K, q); };
  double tn = 0;
  switch (n.type) {
    // Inside the line the walk could leave either way, so the smaller sweep counts. For a square
    // crossing the sweeps are pi / 2 and 3 pi / 2, and pi / 2 is compared.
    case 2: {
      const double *e1 = n.geom, *e2 = n.geom + 2;
      if (C_abf_ptsame(J, e1, 10.0)) tn = turn(e2);
      else if (C_abf_ptsame(J, e2, 10.0)) tn = turn(e1);
      else tn = std::min(turn(e1), turn(e2));
      break;
    }
    case 3: {
      const double* c = n.geom;
      const double a = std::atan2(J[1] - c[1], J[0] - c[0]), off = 10 * ltol();
      double fw[2], bw[2];
      circle_point(c, a + off, fw);
      circle_point(c, a - off, bw);
      if (C_abf_angsame(a, c[3])) tn = turn(fw);
      else if (C_abf_angsame(a, c[4])) tn = turn(bw);
      else tn = std::min(turn(fw), turn(bw));
      break;
    }
    case 15: {
      // The four doubles are the start and end positions (bay, parameter) of the curve's range; at
      // either end only one way leads off.
      double r[4], rs[2], re[2], fw[2], bw[2];
      if (!doubles(n.elm, 4, 0, r)) return 0;
      C_abf_baytopt(n.elm, to_int(r[0]), r[1], rs);
      C_abf_baytopt(n.elm, to_int(r[2]), r[3], re);
      const bool at_s = C_abf_ptsame(J, rs, 10.0), at_e = C_abf_ptsame(J, re, 10.0);
      if (at_s) {
        if (!along(n.elm, 1, n.geom, fw)) return 0;
        tn = turn(fw);
      } else if (at_e) {
        if (!along(n.elm, -1, n.geom, bw)) return 0;
        tn = turn(bw);
      } else {
        if (!along(n.elm, 1, n.geom, fw) || !along(n.elm, -1, n.geom, bw)) return 0;
        tn = std::min(turn(fw), turn(bw));
      }
      break;
    }
    case 21: {
      // Here n.dir fixes the way of departure, so there is no choice between two sweeps. With dir
      // 0 and J on the second end of bay 3, the ray goes to the second end of bay 4.
      const int32_t bay = to_int(n.geom[0]);
      double b[4], other[4], q[2];
      if (C_abf_bayends(n.elm, bay, b) != 0) return 0;
      if (n.dir == 0) {
        q[0] = b[2], q[1] = b[3];
        if (C_abf_ptsame(J, b + 2, 10.0)) {
          if (C_abf_bayends(n.elm, bay + 1, other) != 0) return 0;
          q[0] = other[2], q[1] = other[3];
        }
      } else {
        q[0] = b[0], q[1] = b[1];
        if (C_abf_ptsame(J, b, 10.0)) {
          if (C_abf_bayends(n.elm, bay - 1, other) != 0) return 0;
          q[0] = other[0], q[1] = other[1];
        }
      }
      tn = turn(q);
      break;
    }
    default:
      return 0;
  }
  return tc < tn ? 1 : 0;
}
