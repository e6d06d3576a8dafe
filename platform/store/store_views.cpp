// View records of the element analysis, the units of a model and the sub-data of
// dimensions.
//
//   C_meqry_getcax   a view's analysis axis (its data doubles 0-4, else identity)
//   C_meqry_getaxs   a view's axis element (its first 2000 member, else the view)
//   C_meqry_getpvu   a view's projection view (identity: the store keeps none)
//   C_meqry_getupi   units per inch of the current model
//   C_merpl_setupi
//
// A view keeps its frame in its own data (doubles 0-4, words 0-9), below the member
// chain words 17-19, so reading it costs one block read. The units per inch are kept
// per model slot beside the model's areas (a model opened again starts at 25.4).
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/kqvmi_views.h"
#include "platform/store/store_internal.h"
#include "platform/util/block_words.h"

using namespace kqs;

namespace {

constexpr double kIdentity[5] = {0, 0, 1, 0, 1};
constexpr double kInch = 25.4;  // millimetres per inch: a model's units until set
constexpr int32_t kGtAxis = 2000;

std::array<double, 1001>& upi_table() {
  static std::array<double, 1001> t = [] {
    std::array<double, 1001> a{};
    a.fill(kInch);
    return a;
  }();
  return t;
}

// The data double i of a live element, false when its block is shorter.
bool data_double(const Ep& x, int32_t i, double& out) {
  const int32_t d = H(x.model, x.pos + kHData);
  if (d <= 0 || block_words(x.model, d) < 2 * (i + 1)) return false;
  std::memcpy(&out, &D(x.model, d + 2 + 2 * i), sizeof out);
  return true;
}

}  // namespace

KQ_EXPORT int32_t C_meqry_getcax(const int32_t* view, double* axis5) {
  Ep x = live(view);
  double a[5];
  std::memcpy(a, kIdentity, sizeof a);
  if (x && is_container(gt_of(x.model, x.pos))) {
    double f[5];
    bool ok = true;
    for (int32_t i = 0; i < 5 && ok; ++i) ok = data_double(x, i, f[i]) && std::isfinite(f[i]);
    if (ok && f[4] > 0 && std::fabs(std::hypot(f[2], f[3]) - 1.0) < 1e-9) std::memcpy(a, f, sizeof a);
  }
  if (axis5) std::memcpy(axis5, a, sizeof a);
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

KQ_EXPORT int32_t C_meqry_getpvu(const int32_t* view, double* pvu12) {
  static constexpr double kPlan[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  if (pvu12) std::memcpy(pvu12, kPlan, sizeof kPlan);
  return live(view) ? kOk : kBadPointer;
}

KQ_EXPORT int32_t C_meqry_getupi(double* upi) {
  const int32_t m = kq::bw(MD, 2);
  if (upi) *upi = m >= 1 && m <= 1000 ? upi_table()[static_cast<size_t>(m)] : kInch;
  return 0;
}

KQ_EXPORT int32_t C_merpl_setupi(const double* upi) {
  const int32_t m = kq::bw(MD, 2);
  if (upi == nullptr || !std::isfinite(*upi) || *upi <= 0 || m < 1 || m > 1000) return 1;
  upi_table()[static_cast<size_t>(m)] = *upi;
  return 0;
}

