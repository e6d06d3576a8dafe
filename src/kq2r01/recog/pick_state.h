/*
 * pick_state.h - the shared state of vector and arc picking: the fitted line or circle
 * (VRQaline and acircle of iapprox.h), the constants derived from it and the slice-test
 * tolerances; the fitted figure's column at a row, a slice's effective width and the
 * width histogram.
 *
 * Module-level and single-threaded: one picking at a time. acircle.r == 0 means line
 * mode (vector picking sets the whole circle record to 0).
 *
 * Decisions:
 *   - x_on_aline forms dx * row + global_const in 64 bits (global_const itself fits 32
 *     bits, the sum does not). A fitted line with dy == 0 never crosses a row at one
 *     column: the answer is then kPickNoColumn, not a division by zero.
 *   - x_on_acircle forms its square in 64 bits as well.
 *   - PickStateReset (tests) zeroes this state and the fit records.
 */
#ifndef KQ2R01_RECOG_PICK_STATE_H
#define KQ2R01_RECOG_PICK_STATE_H

#include <cstdint>

#include "src/kq2r01/recog/iapprox.h"

constexpr int32_t kPickHistSize = 100;
constexpr int32_t kPickNoColumn = 32767;

extern "C" {
extern int32_t global_const;
extern int32_t global_intersect_tolerance;
extern int32_t global_sign;
extern int32_t global_lower_limit;
extern int32_t global_upper_limit;

int32_t x_on_aline(int32_t row);
int32_t x_on_acircle(int32_t row);
void init_hist(int32_t* hist);
int32_t max_hist(const int32_t* hist);
// Effective width of a slice of n pixels from column a to column b (see the note).
int32_t effective_width(int32_t n, int32_t a, int32_t b);
}

namespace kq2r01::recog {
void PickStateReset();
// Counts width w (0 .. 99) into the histogram; wider slices are not counted.
inline void PickHistAdd(int32_t* hist, int32_t w) {
  if (w >= 0 && w < kPickHistSize) ++hist[w];
}
}  // namespace kq2r01::recog

#endif
