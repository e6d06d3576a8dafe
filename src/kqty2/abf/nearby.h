// The elements near a place, for the finder (inside KQTY2, not exported): the store's
// extent index asked for what the finder's walk (C_bnd_nextbnd) would meet near a ray,
// a line or an element's box, in the order that walk meets them, and the marks of the
// last ray search kept as bits so that a candidate is known as marked at once.
#ifndef KQ_KQTY2_ABF_NEARBY_H
#define KQ_KQTY2_ABF_NEARBY_H

#include <cstdint>
#include <vector>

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

// While off, near_elements answers false, so that every search walks the whole drawing
// (the plain scan the index answers are compared with). On at the start.
void use_extent_index(bool on);

// Element bits of one search: one bit per record of each model.
class ElementBits {
 public:
  void clear();
  void set(const int32_t* e);
  bool has(const int32_t* e) const;

 private:
  std::vector<std::vector<uint64_t>> bits_ = std::vector<std::vector<uint64_t>>(1001);
  std::vector<int32_t> used_;
};

}  // namespace kq::abf

#endif
