// Store support for curves and the boundary code: the end points of a curve's stored
// range, read from the element's own data (and, for an offset curve, its base's).
#ifndef KQ_PLATFORM_STORE_STORE_BOUNDARY_H
#define KQ_PLATFORM_STORE_STORE_BOUNDARY_H

#include <cstdint>

namespace kqs {

// The points at the ends of the stored range of the type 15 element whose data block
// is at d; kOk, or kBadArgument when the data do not make a curve (s, t untouched).
int32_t curve_range_ends(int32_t model, int32_t d, int32_t sub_type, double* s, double* t);

}  // namespace kqs

#endif
