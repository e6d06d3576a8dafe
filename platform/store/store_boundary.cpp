/*
 * store_boundary.cpp - store support that curves and boundary tracing need beyond the
 * core interface.
 *
 * Curve ends: C_mgqry_endpts gives a curve's points at the two ends of its stored
 * range. The curve layout and the span mathematics belong to the curve library of the
 * utility layer (platform/util/CURVES.md); the store hands it the element's data words
 * (and an offset curve's base curve, data word 10, in the same model), so positions
 * are normalised the same way everywhere: a polyline whose range ends at (N, 0.0)
 * ends at its last point.
 */
#include "platform/store/store_boundary.h"

#include <vector>

#include "kq/kqcurve.h"
#include "platform/store/store_internal.h"

namespace kqs {

namespace {
std::vector<int32_t> words_of(int32_t model, int32_t d) {
  int32_t n = block_words(model, d);
  std::vector<int32_t> w(static_cast<size_t>(n > 0 ? n : 0));
  for (int32_t i = 0; i < n; ++i) w[static_cast<size_t>(i)] = D(model, d + 2 + i);
  return w;
}
}  // namespace

int32_t curve_range_ends(int32_t model, int32_t d, int32_t sub_type, double* s, double* t) {
  try {
    std::vector<int32_t> w = words_of(model, d), base;
    if (sub_type == 2) {
      if (w.size() <= 10) return kBadArgument;
      const int32_t b[2] = {model, w[10]};
      Ep e = live(b);
      if (!e || gt_of(model, e.pos) != 15 || sgt_of(model, e.pos) == 2) return kBadArgument;
      base = words_of(model, H(model, e.pos + kHData));
    }
    double a[2], z[2];
    if (kq_curve_range_ends(sub_type, w.data(), static_cast<int32_t>(w.size()), base.data(),
                            static_cast<int32_t>(base.size()), a, z) != 0)
      return kBadArgument;
    s[0] = a[0], s[1] = a[1], t[0] = z[0], t[1] = z[1];
    return kOk;
  } catch (...) {
    return kBadArgument;
  }
}

}  // namespace kqs
