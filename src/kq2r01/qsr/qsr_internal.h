/*
 * qsr_internal.h - helpers shared by the command layer's files.
 */
#ifndef KQ2R01_QSR_QSR_INTERNAL_H
#define KQ2R01_QSR_QSR_INTERNAL_H

#include <cmath>
#include <cstdint>

namespace kq2r01::qsr {

// Integer part toward zero, held within the int32 range (NaN gives 0).
inline int64_t truncInt(double v) {
  if (std::isnan(v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483647.0) return -2147483647;
  return int64_t(v);
}

}  // namespace kq2r01::qsr

#endif
