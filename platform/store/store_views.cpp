// View records of the element analysis, the units of a model and the sub-data of
// dimensions.
//
//   C_meqry_getcax   a view's analysis axis (its record, else its data doubles 0-4,
//                    else identity)
//   C_meqry_getpax   the projection axis of the view that holds an element (its record,
//                    else the context axis)
//   C_meqry_getpvu   the projection view of the view that holds an element (its record,
//                    else the identity projection)
//   C_meqry_getaxs   a view's axis element (its first 2000 member, else the view)
//   C_meqry_getupi   units per inch of the current model
//   C_merpl_setupi
//   kq_store_model_upi, kq_store_set_model_upi   the same for any model
//   kq_store_set_view_record   gives a view one of its three records
//
// The records live in the view's own data block (view_records.h), so a model save, a
// copy of the view and the drawing file carry them as they carry the rest of the
// view's data. The units per inch are kept per model slot beside the model's areas
// (25.4 until set); the model table gives a slot opened anew the default, a copy the
// units of its model, and exchanges them with the slots; the drawing file files them.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/kqvmi_paste.h"
#include "kq/kqvmi_views.h"
#include "platform/store/store_internal.h"
#include "platform/store/view_records.h"
#include "platform/util/block_words.h"

using namespace kqs;
using namespace kqs::views;

namespace {

constexpr double kIdentity[5] = {0, 0, 1, 0, 1};
constexpr double kPlan[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
constexpr double kInch = 25.4;  // millimetres per inch: a model's units until set
constexpr int32_t kGtAxis = 2000;
constexpr int kOwnerLevels = 64;  // owner words followed at most (a cycle ends the search)

// The data double i of a live element, false when its block is shorter.
bool data_double(const Ep& x, int32_t i, double& out) {
  const int32_t d = H(x.model, x.pos + kHData);
  if (d <= 0 || block_words(x.model, d) < 2 * (i + 1)) return false;
  std::memcpy(&out, &D(x.model, d + 2 + 2 * i), sizeof out);
  return true;
}

// A frame: finite, a direction of unit length and a positive scale.
bool is_frame(const double* f) {
  for (int i = 0; i < 5; ++i)
    if (!std::isfinite(f[i])) return false;
  return f[4] > 0 && std::fabs(std::hypot(f[2], f[3]) - 1.0) < 1e-9;
}

// The view that holds x: x itself when it is a view, else the first view up its owners.
Ep holding_view(Ep x) {
  for (int k = 0; x && k < kOwnerLevels; ++k) {
    if (is_view(x)) return x;
    const int32_t owner = H(x.model, x.pos + kHView);
    x = live_at(x.model, owner) ? Ep{x.model, owner} : Ep{};
  }
  return {};
}

bool read_record(const Ep& view, int32_t bit, double* out, int n) {
  const int32_t* w = record(view, bit);
  if (w == nullptr) return false;
  std::memcpy(out, w, static_cast<size_t>(n) * sizeof(double));
  return true;
}

std::array<double, 1001>& upi_table() {
  static std::array<double, 1001> t = [] {
    std::array<double, 1001> a{};
    a.fill(kInch);
    return a;
  }();
  return t;
}

}  // namespace

namespace kqs::views {

const int32_t* record(const Ep& view, int32_t bit) {
  if (!is_view(view)) return nullptr;
  const int32_t d = H(view.model, view.pos + kHData);
  if (d <= 0 || block_words(view.model, d) < kRecordWordsEnd) return nullptr;
  const int32_t* w = &D(view.model, d + 2);
  if (w[kTagWord] != kRecordTag || (w[kBitsWord] & bit) == 0) return nullptr;
  switch (bit) {
    case kHasName: return w + kNameWord;
    case kHasAxis: return w + kAxisWord;
    case kHasProjectionAxis: return w + kProjectionAxisWord;
    case kHasProjectionView: return w + kProjectionViewWord;
    default: return nullptr;
  }
}

int32_t* records_for_write(const Ep& view, int32_t* status) {
  *status = kBadArgument;
  if (!is_view(view)) return nullptr;
  const int32_t d0 = H(view.model, view.pos + kHData);
  const bool tagged = d0 > 0 && block_words(view.model, d0) >= kRecordWordsEnd &&
                      D(view.model, d0 + 2 + kTagWord) == kRecordTag;
  if (!tagged) {
    *status = grow_block(view.model, view.pos, kHData, kRecordWordsEnd);
    if (*status != kOk) return nullptr;
    const int32_t d = H(view.model, view.pos + kHData);
    int32_t* w = &D(view.model, d + 2);
    std::memset(w + kTagWord, 0, static_cast<size_t>(kRecordWordsEnd - kTagWord) * 4);
    w[kTagWord] = kRecordTag;
    std::memset(w + kNameWord, ' ', kNameBytes);
  }
  *status = kOk;
  return &D(view.model, H(view.model, view.pos + kHData) + 2);
}

void make_axis_current(const int32_t* view, double* axis5) {
  double a[5];
  if (read_record(live(view), kHasAxis, a, 5)) std::memcpy(axis5, a, sizeof a);
}

}  // namespace kqs::views

KQ_EXPORT int32_t kq_store_set_view_record(const int32_t* view, int32_t which, const double* values) {
  const Ep v = live(view);
  if (!is_view(v) || values == nullptr) return 1;
  int32_t bit = 0, n = 0, word = 0;
  switch (which) {
    case 1: bit = kHasAxis, n = 5, word = kAxisWord; break;
    case 2: bit = kHasProjectionAxis, n = 5, word = kProjectionAxisWord; break;
    case 3: bit = kHasProjectionView, n = 12, word = kProjectionViewWord; break;
    default: return 1;
  }
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(values[i])) return 1;
  if (n == 5 && !is_frame(values)) return 1;
  int32_t st = kOk;
  int32_t* w = records_for_write(v, &st);
  if (w == nullptr) return st;
  std::memcpy(w + word, values, static_cast<size_t>(n) * sizeof(double));
  w[kBitsWord] |= bit;
  return kOk;
}

KQ_EXPORT int32_t C_meqry_getcax(const int32_t* view, double* axis5) {
  Ep x = live(view);
  double a[5];
  std::memcpy(a, kIdentity, sizeof a);
  if (x && !read_record(x, kHasAxis, a, 5) && is_container(gt_of(x.model, x.pos))) {
    double f[5];
    bool ok = true;
    for (int32_t i = 0; i < 5 && ok; ++i) ok = data_double(x, i, f[i]);
    if (ok && is_frame(f)) std::memcpy(a, f, sizeof a);
  }
  if (axis5) std::memcpy(axis5, a, sizeof a);
  return x ? kOk : kBadPointer;
}

// The projection axis an element is drawn under: that of the view holding it, else the
// context axis (the frame a cut and paste works in).
KQ_EXPORT int32_t C_meqry_getpax(const int32_t* e, double* axis5) {
  Ep x = live(e);
  if (axis5) {
    std::memcpy(axis5, kIdentity, sizeof kIdentity);
    if (x && !read_record(holding_view(x), kHasProjectionAxis, axis5, 5))
      std::memcpy(axis5, ctx().axis, 5 * sizeof(double));
  }
  return x ? kOk : kBadPointer;
}

KQ_EXPORT int32_t C_meqry_getpvu(const int32_t* view, double* pvu12) {
  Ep x = live(view);
  if (pvu12) {
    std::memcpy(pvu12, kPlan, sizeof kPlan);
    if (x) read_record(holding_view(x), kHasProjectionView, pvu12, 12);
  }
  return x ? kOk : kBadPointer;
}

KQ_EXPORT int32_t C_meqry_getaxs(const int32_t* view, int32_t* axis) {
  Ep x = live(view);
  put_ep(axis, {});
  if (!x) return kBadPointer;
  Ep found = x;
  std::vector<int32_t> members;
  if (is_container(gt_of(x.model, x.pos)) && chain_members(x.model, x.pos, &members))
    for (int32_t p : members)
      if (live_at(x.model, p) && gt_of(x.model, p) == kGtAxis) {
        found = Ep{x.model, p};
        break;
      }
  put_ep(axis, found);
  return kOk;
}

KQ_EXPORT int32_t kq_store_model_upi(int32_t model, double* upi) {
  const bool known = model >= 1 && model <= 1000;
  if (upi) *upi = known ? upi_table()[static_cast<size_t>(model)] : kInch;
  return known ? 0 : 1;
}

KQ_EXPORT int32_t kq_store_set_model_upi(int32_t model, const double* upi) {
  if (model < 1 || model > 1000 || !kq_md_valid(model)) return 1;
  if (upi != nullptr && (!std::isfinite(*upi) || *upi <= 0)) return 1;
  upi_table()[static_cast<size_t>(model)] = upi != nullptr ? *upi : kInch;
  return 0;
}

KQ_EXPORT int32_t C_meqry_getupi(double* upi) {
  kq_store_model_upi(kq::bw(MD, 2), upi);
  return 0;
}

KQ_EXPORT int32_t C_merpl_setupi(const double* upi) {
  if (upi == nullptr) return 1;
  return kq_store_set_model_upi(kq::bw(MD, 2), upi);
}
