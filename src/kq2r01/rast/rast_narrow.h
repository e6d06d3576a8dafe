/*
 * rast_narrow.h - the one way the editing interface turns doubles into integers.
 *
 * Coordinates, sizes and displacements reach the editing interface as doubles and leave
 * it as 16- or 32-bit integers for the picture engine. Every such narrowing goes through
 * these helpers: NaN becomes 0 and values beyond the target range are held at its ends
 * before the fraction is dropped, so no conversion is ever out of range.
 */
#ifndef KQ2R01_RAST_RAST_NARROW_H
#define KQ2R01_RAST_RAST_NARROW_H

#include <cmath>
#include <cstdint>

namespace kq2r01 {

// Truncation toward zero, held within [-limit, limit].
inline int32_t rastTruncClamp(double v, double limit) {
  if (std::isnan(v)) return 0;
  if (v > limit) return static_cast<int32_t>(limit);
  if (v < -limit) return static_cast<int32_t>(-limit);
  return static_cast<int32_t>(v);
}
// Truncation to a pixel position or size (within +-32767).
inline int32_t rastTrunc16(double v) { return rastTruncClamp(v, 32767.0); }
// Truncation to a 32-bit integer (within +-2147483647).
inline int32_t rastTrunc32(double v) { return rastTruncClamp(v, 2147483647.0); }
// Rounding half away from zero (x >= 0: trunc(x + 0.5); below: trunc(x - 0.5)).
inline int32_t rastRound16(double v) { return rastTrunc16(v >= 0 ? v + 0.5 : v - 0.5); }
inline int32_t rastRound32(double v) { return rastTrunc32(v >= 0 ? v + 0.5 : v - 0.5); }

}  // namespace kq2r01

#endif
