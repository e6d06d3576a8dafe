// The elements near a place, for the finder (nearby.h).
#include "src/kqty2/abf/nearby.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kq/kqmlt.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {

bool g_use_index = true;

// Room round a region: every intersection test of the finder accepts a point a little
// off either element (parameter tolerance 100 x ptol beyond a segment's ends, the
// boundary tolerances for end points); twice the largest of them, so that an element
// that can give the finder a point is always among the answers.
double room() {
  const double t = 100 * std::fabs(ptol()) + 10 * std::fabs(ltol()) + std::fabs(tol(1)) +
                   std::fabs(tol(2));
  return std::isfinite(t) ? 2 * t + 1e-6 : -1;
}

}  // namespace

namespace kq::abf {

void use_extent_index(bool on) { g_use_index = on; }

Region element_region(const int32_t* element) {
  Region r;
  if (kq_store_elmbox(element, r.v) == 0) r.kind = Region::kBox;
  return r;
}

bool near_elements(const Region& region, std::vector<int32_t>& out) {
  out.clear();
  const double pad = room();
  if (!g_use_index || region.kind == Region::kNone || !(pad > 0)) return false;
  for (double v : region.v)
    if (!std::isfinite(v)) return false;
  const bool current_only = DLM_attn_pfk() == 7;
  int32_t models[1000];
  int32_t n = 0;
  if (current_only) {
    models[n++] = 0;  // the current model, in the class walk's order
  } else {
    n = C_mltmi_migtrv(models);
    if (n < 0 || n > 1000) return false;
  }
  const double grown[4] = {region.v[0] - pad, region.v[1] - pad, region.v[2] + pad, region.v[3] + pad};
  std::vector<int32_t> found(256);
  for (int32_t i = 0; i < n; ++i) {
    int32_t count = 0;
    auto ask = [&] {
      const int32_t room_for = static_cast<int32_t>(found.size());
      return region.kind == Region::kSegment
                 ? kq_store_segelm(models[i], region.v, pad, found.data(), room_for, &count)
                 : kq_store_mboxelm(models[i], grown, found.data(), room_for, &count);
    };
    if (ask() != 0) return false;
    if (count > static_cast<int32_t>(found.size())) {
      found.resize(static_cast<size_t>(count));
      if (ask() != 0) return false;
    }
    // The walk over the models of the setting takes each model in header order.
    if (!current_only) std::sort(found.begin(), found.begin() + count);
    const int32_t model = current_only ? MD.current : models[i];
    // Only what the walk itself would meet: no boundary copies, no members of detail
    // definitions (searched, the walk's own rule).
    for (int32_t k = 0; k < count; ++k) {
      const int32_t e[2] = {model, found[static_cast<size_t>(k)]};
      if (!searched(e)) continue;
      out.push_back(e[0]);
      out.push_back(e[1]);
    }
  }
  return true;
}

int32_t MarkTable::find(const int32_t* e) const {
  const auto it = map_.find(key(e));
  return it == map_.end() ? -1 : it->second;
}

bool MarkTable::put(const int32_t* e, int32_t mark) {
  try {
    if (order_.size() == order_.capacity()) order_.reserve(2 * order_.size() + 64);
    if (map_.emplace(key(e), mark).second) order_.push_back(key(e));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void MarkTable::clear() {
  for (uint64_t k : order_) map_.erase(k);
  order_.clear();
}

}  // namespace kq::abf
