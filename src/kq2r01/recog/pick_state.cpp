// The shared pick state of vector and arc picking (see pick_state.h).
#include "src/kq2r01/recog/pick_state.h"

#include <cstring>

#include "src/kq2r01/recog/select_geometry.h"

extern "C" {

// Turns the fitted line or circle into a column per row and corrects slice lengths for slant.
// global_const must belong to the current fit: the line's offset term, or the circle's
// squared-radius term.
int32_t global_const = 0;
int32_t global_intersect_tolerance = 0;
int32_t global_sign = 0;
int32_t global_lower_limit = 0;
int32_t global_upper_limit = 0;

// Division truncates toward zero.
int32_t x_on_aline(int32_t row) {
  if (VRQaline.dy == 0) return kPickNoColumn;
  return int32_t((int64_t(VRQaline.dx) * row + global_const) / VRQaline.dy);
}

// global_sign picks the half: -1 left of the centre, 1 right.
int32_t x_on_acircle(int32_t row) {
  const int64_t dr = int64_t(row) - acircle.y;
  const int64_t root = kq2r01::recog::SqrtRound64(int64_t(global_const) - dr * dr);
  return int32_t(global_sign * root + acircle.x);
}

void init_hist(int32_t* hist) { std::memset(hist, 0, sizeof(int32_t) * kPickHistSize); }

// Scanning downward with a strict comparison lets the larger width win a tie; an all-zero
// histogram gives 0.
int32_t max_hist(const int32_t* hist) {
  int32_t best = 0, count = 0;
  for (int32_t i = kPickHistSize - 1; i >= 0; --i) {
    if (hist[i] > count) {
      count = hist[i];
      best = i;
    }
  }
  return best;
}

int32_t effective_width(int32_t n, int32_t a, int32_t b) {
  const int32_t r = acircle.r;
  if (r == 0) return n;
  // Distance from the centre to the slice's nearer end: with centre 100, r 50, n 10, a 130, d is
  // 30 and the width (300 + 25) / 50 = 6.
  const int32_t d = a + n / 2 < acircle.x ? acircle.x - b : a - acircle.x;
  return int32_t((int64_t(n) * d + r / 2) / r);
}

}  // extern "C"

namespace kq2r01::recog {
void PickStateReset() {
  global_const = global_intersect_tolerance = global_sign = 0;
  global_lower_limit = global_upper_limit = 0;
  IapproxResetState();
}
}  // namespace kq2r01::recog
