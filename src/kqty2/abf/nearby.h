// The elements near a place, for the finder (inside KQTY2, not exported): the store's
// extent index asked for what the finder's walk (C_bnd_nextbnd) would meet near a ray,
// a line or an element's box, in the order that walk meets them, and the table that
// keeps the finder's marks of one search.
#ifndef KQ_KQTY2_ABF_NEARBY_H
#define KQ_KQTY2_ABF_NEARBY_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kq/kqty2.h"
#include "kq/kqvmi.h"

namespace kq::abf {

// A place the finder tests elements against: a segment (x1, y1, x2, y2) or a box
// (x1, y1, x2, y2), or no bound (every element).
struct Region {
  enum Kind { kNone, kSegment, kBox } kind = kNone;
  double v[4] = {0, 0, 0, 0};
};
// The box an element's own extent gives (kNone when the store has no finite box).
Region element_region(const int32_t* element);

// The elements of the walk whose extent boxes come within the finder's tolerances of
// the region, as pointer pairs (model, position) in walk order: the current model with
// function key 7, otherwise every model of the traversal setting in its order, each in
// header order. False when the region has no bound or the store cannot answer: the
// caller walks every element instead.
bool near_elements(const Region& region, std::vector<int32_t>& out);

// Calls f(element) for every element of the boundary search walk (C_bnd_nextbnd), in
// its order, until f gives false: what a question walks when the index cannot answer.
template <typename F>
void each_walked(F&& f) {
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_bnd_nextbnd(prev, e) == 0) {
    int32_t status = 1;
    C_mgqry_ptrchk(e, &status);
    if (status != 0) break;
    prev[0] = e[0];
    prev[1] = e[1];
    if (!f(static_cast<const int32_t*>(e))) break;
  }
}

// While off, near_elements answers false, so that every search walks the whole drawing
// (the plain scan the index answers are compared with). On at the start.
void use_extent_index(bool on);

// The finder's marks of one search: for each element the search looked at, its mark
// (its type when it passes the search mask, 0 when it does not). Cleared exactly: only
// the entries put are taken out, so a clear costs what the search looked at, never the
// drawing.
class MarkTable {
 public:
  // The mark of e, or -1 when the search has not looked at it.
  int32_t find(const int32_t* e) const;
  // Records the mark of e (false when no room could be had: nothing recorded).
  bool put(const int32_t* e, int32_t mark);
  // Calls f(element, mark) for every entry, in the order put.
  template <typename F>
  void each(F&& f) const {
    for (uint64_t k : order_) {
      const int32_t e[2] = {static_cast<int32_t>(k >> 32), static_cast<int32_t>(k & 0xffffffffu)};
      f(e, map_.at(k));
    }
  }
  void clear();

 private:
  static uint64_t key(const int32_t* e) {
    return static_cast<uint64_t>(static_cast<uint32_t>(e[0])) << 32 | static_cast<uint32_t>(e[1]);
  }
  std::unordered_map<uint64_t, int32_t> map_;
  std::vector<uint64_t> order_;
};

}  // namespace kq::abf

#endif
