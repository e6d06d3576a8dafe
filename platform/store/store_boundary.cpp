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

#include <array>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_bnd.h"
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

/*
 * Walk over every model of the traversal setting (mode 4): the elements of each model
 * in the setting's order (C_mltmi_migtrv of the model table, which this library
 * leaves undefined: it resolves when the model table is loaded), each model in header
 * order under the traversal classes in force. The walk keeps no state of its own: the
 * previous element says where it stands, so walks nest freely; the walk container is
 * put back after every step.
 */
namespace {

// The models of the setting, into a list of room 1000 (the model table's size); their
// number. No allocation: a walk asks at every step.
int32_t models_of_setting(std::array<int32_t, 1000>& list) {
  const int32_t n = C_mltmi_migtrv(list.data());
  return n > 0 && n <= 1000 ? n : 0;
}

int32_t step_in_model(int32_t model, const int32_t* previous, int32_t* next) {
  Context& c = ctx();
  int32_t keep[2] = {c.walk_container[0], c.walk_container[1]};
  c.walk_container[0] = model;
  c.walk_container[1] = 0;
  int32_t r = C_mgqry_nexte(previous, next);
  c.walk_container[0] = keep[0];
  c.walk_container[1] = keep[1];
  return r;
}

}  // namespace

}  // namespace kqs

using namespace kqs;

// Modes 4 and 5 (the preview's walk): next (0, 0) and result 1 at the end; other modes
// are not walked (result 1).
KQ_EXPORT int32_t C_mgqry_nextall2(int32_t mode, const int32_t* previous, int32_t* next) {
  if (next == nullptr) return 1;
  next[0] = next[1] = 0;
  if (mode != 4 && mode != 5) return 1;
  try {
    std::array<int32_t, 1000> models;
    const size_t count = static_cast<size_t>(models_of_setting(models));
    size_t i = 0;
    int32_t prev[2] = {0, 0};
    if (previous != nullptr && previous[1] != 0) {
      while (i < count && models[i] != previous[0]) ++i;
      if (i == count) return 1;  // a model no longer in the setting
      prev[0] = previous[0];
      prev[1] = previous[1];
    }
    for (; i < count; ++i) {
      if (step_in_model(models[i], prev, next) == 0 && next[1] != 0) return 0;
      prev[0] = prev[1] = 0;
    }
  } catch (...) {
  }
  next[0] = next[1] = 0;
  return 1;
}
