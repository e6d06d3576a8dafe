// kqdraft's pick: the element a left click chooses, the one nearest the click within
// a few pixels.
//
// The store's extent index answers which elements' boxes lie nearest the point
// (kq_store_nearelm), nearest first; the pick measures only those few against their
// drawn geometry (host/model_draw.h: the point to each chord and line), so its cost
// does not grow with the drawing. A box is never farther than its element, so the
// candidates are taken only while their boxes lie within the tolerance.
#ifndef KQ_HOST_KQDRAFT_PICK_H
#define KQ_HOST_KQDRAFT_PICK_H

#include <cstdint>

namespace kq::draft {

// The shown element of model m nearest (x, y) within tolerance (model units), placed
// in the drawing; its position, or 0 when none lies that near.
int32_t pick_nearest(int32_t m, double x, double y, double tolerance);

}  // namespace kq::draft

#endif
