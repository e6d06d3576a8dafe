/*
 * store_extent_placement.cpp - whether an element lies in the drawing where its
 * coordinates put it, the rule the area questions' callers apply to what the index gives
 * them (kq_store_placed, kq/kqvmi.h).
 *
 * The index files every live element under its own extent in model coordinates, the
 * members of a detail definition (type 3007) too: a detail is drawn only where dittos
 * place it, moved by their placements, so its members' own coordinates are not a place in
 * the drawing. An element is placed when its chain of owners reaches the model's top, a
 * view (3005) or a top container (3099) without passing a detail. A part header (3410)
 * stands where the part element that places it stands (data word 30, checked as
 * C_meqry_getpaptr does); a part header that no part element places counts as lying at
 * the top, as the parts code keeps its headers there. Components of a compound stand
 * where their owner stands.
 *
 * Cost: one step per owner level, each a constant while part headers name their part
 * elements; the chain is cut after kMaxLevels steps (owners form a forest, but a part
 * placed inside its own nest would loop), and an element that deep counts as placed.
 */
#include "kq/kqvmi.h"
#include "platform/store/store_internal.h"

namespace {

constexpr int kMaxLevels = 256;

}  // namespace

KQ_EXPORT int32_t kq_store_placed(const int32_t* element) {
  using namespace kqs;
  const Ep x = live(element);
  if (!x) return 0;
  const int32_t m = x.model;
  int32_t p = x.pos;
  for (int level = 0; level < kMaxLevels; ++level) {
    const int32_t owner = H(m, p + kHView);
    if (owner <= 0 || !live_at(m, owner)) return 1;
    const int32_t gt = gt_of(m, owner);
    if (gt == kGtDetail) return 0;
    if (gt == kGtView || gt == 3099) return 1;
    if (gt == kGtPartHeader) {
      const int32_t header[2] = {m, owner};
      const int32_t pe = C_meqry_getpaptr(header);
      if (pe <= 0) return 1;
      p = pe;
      continue;
    }
    p = owner;
  }
  return 1;
}
