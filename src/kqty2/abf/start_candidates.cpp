// Start-candidate entries and the point beyond a circle point (start_candidates.h).
#include "src/kqty2/abf/start_candidates.h"

#include <cmath>
#include <cstring>

#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

void C_abf_SvStElm(const int32_t* element, const double* position, double distance,
                   void* entry) {
  if (element == nullptr || position == nullptr || entry == nullptr) return;
  abf_st s{};
  std::memcpy(s.elm, element, sizeof s.elm);
  std::memcpy(s.pos, position, sizeof s.pos);
  s.dist = distance;
  // The entry is built locally and copied bytewise, so the target needs 32 writable bytes but no
  // particular alignment.
  std::memcpy(entry, &s, sizeof s);
}

void C_abf_getcrpt(int32_t dir, const double* c, const double* p, double* out) {
  // The negated comparison also rejects a NaN radius; on any rejection out keeps its old content.
  if (c == nullptr || p == nullptr || out == nullptr || !(c[2] > 0)) return;
  double theta = std::atan2(p[1] - c[1], p[0] - c[0]);
  if (theta < 0) theta += kTwoPi;
  // Arc length over radius gives the angle: with ltol() at 0.001 and radius 2, 0.01 / 2 = 0.005
  // radians.
  double delta = 10 * ltol() / c[2], phi;
  if (dir != 0) {
    phi = theta + delta;
    if (phi > kTwoPi) phi -= kTwoPi;
  } else {
    phi = theta - delta;
    if (phi < 0) phi += kTwoPi;
  }
  out[0] = c[0] + c[2] * std::cos(phi);
  out[1] = c[1] + c[2] * std::sin(phi);
}
