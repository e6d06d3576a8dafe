// Shared inside the boundary library: the tolerances it reads from the shared blocks
// and small element readers. Nothing here is exported.
#ifndef KQ_KQTY2_BND_BOUNDARY_INTERNAL_H
#define KQ_KQTY2_BND_BOUNDARY_INTERNAL_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"

namespace kq::bnd {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

inline double ltol() { return UNITS.lentol; }  // base length tolerance
inline double ptol() { return UNITS.d24; }     // parameter tolerance
inline double angtol() {                        // angle-equality tolerance of the finder
  double a;
  std::memcpy(&a, KQPF3.b + 352, sizeof a);
  return a;
}
inline double tol(int32_t k) { return C_bnd_gettoler(k); }

// A bay number or count read as a double, as an integer: its integer part, clamped to
// the int32 range (NaN gives 0), so that no conversion overflows.
inline int32_t to_int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483647.0) return -2147483647;
  return static_cast<int32_t>(v);
}

inline double dist(const double* p, const double* q) {
  return std::hypot(p[0] - q[0], p[1] - q[1]);
}

// Type of a live element, 0 for a pointer that names none.
inline int32_t type_of(const int32_t* e) {
  if (e == nullptr) return 0;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0 ? C_mgqry_getgt(e) : 0;
}

// Reads n data doubles from index first; false when the data do not hold them.
inline bool doubles(const int32_t* e, int32_t n, int32_t first, double* out) {
  return C_mgqry_retrve(e, n, first, out) == 0;
}

}  // namespace kq::bnd

#endif
