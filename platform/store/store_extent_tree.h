// The tree of filed extent boxes the store's index keeps (store_extent_tree.cpp): one
// packed tree loaded in linear time (the boxes ordered along a Hilbert curve by a radix
// sort, then grouped sixteen to a node level by level), and the boxes put in one by one
// since it was loaded in a Boost.Geometry R-tree beside it. Internal to the index's own
// files (store_index.h includes it).
#ifndef KQ_PLATFORM_STORE_STORE_EXTENT_TREE_H
#define KQ_PLATFORM_STORE_STORE_EXTENT_TREE_H

#include <algorithm>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <utility>
#include <vector>

#define BOOST_NO_EXCEPTIONS
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/throw_exception.hpp>

namespace kqs {
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using XPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using XBox = bg::model::box<XPoint>;
using XValue = std::pair<XBox, int32_t>;
using XAddedTree = bgi::rtree<XValue, bgi::quadratic<16>>;

inline bool boxes_meet(const double* a, const double* b) {
  return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

inline double box_distance(const double* pt, const double* b) {
  const double dx = std::max({b[0] - pt[0], 0.0, pt[0] - b[2]});
  const double dy = std::max({b[1] - pt[1], 0.0, pt[1] - b[3]});
  return dx * dx + dy * dy;
}

inline void corners(const XBox& v, double* b) {
  b[0] = v.min_corner().get<0>();
  b[1] = v.min_corner().get<1>();
  b[2] = v.max_corner().get<0>();
  b[3] = v.max_corner().get<1>();
}

// Squared distance from the point to the box (0 inside): the added tree's own measure.
inline double box_distance(const double* pt, const XBox& v) {
  double b[4];
  corners(v, b);
  return box_distance(pt, b);
}

class XTree {
 public:
  XTree() = default;
  // Loads the values packed, in time linear in their number.
  explicit XTree(std::vector<XValue>&& values) : values_(std::move(values)) { pack(); }
  template <typename It>
  XTree(It first, It last) : values_(first, last) {
    pack();
  }
  // Puts values in beside the packed ones (each one a walk down the added tree).
  template <typename It>
  void insert(It first, It last) {
    values_.insert(values_.end(), first, last);
    added_.insert(first, last);
  }
  size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  // Every value held, the packed ones first.
  std::vector<XValue>::const_iterator begin() const { return values_.begin(); }
  std::vector<XValue>::const_iterator end() const { return values_.end(); }
  // Hands `take` every value whose box meets q (edges touching count).
  template <typename F>
  void query(const XBox& q, F&& take) const {
    const double b[4] = {q.min_corner().get<0>(), q.min_corner().get<1>(), q.max_corner().get<0>(),
                         q.max_corner().get<1>()};
    for_meeting(b, [&](size_t i) { take(values_[i]); });
    if (!added_.empty()) {
      for (auto it = added_.qbegin(bgi::intersects(q)); it != added_.qend(); ++it) take(*it);
    }
  }
  // Hands `visit(value, squared distance)` the values of one part (0 the packed tree,
  // 1 the values put in since), nearest the point first, until visit answers false.
  // The added part hands at most its `want` nearest values (0: all of them): its tree's
  // nearest question keeps every value it is asked for in order, so asking for all of
  // them costs the whole added tree each time.
  template <typename F>
  void nearest(const double* pt, int part, F&& visit, size_t want = 0) const {
    if (part == 0) {
      for_nearest(pt, [&](size_t i, double d) { return visit(values_[i], d); });
    } else if (!added_.empty()) {
      const XPoint at(pt[0], pt[1]);
      const size_t n = want == 0 ? added_.size() : std::min(want, added_.size());
      for (auto it = added_.qbegin(bgi::nearest(at, static_cast<unsigned>(n))); it != added_.qend(); ++it)
        if (!visit(*it, box_distance(pt, it->first))) break;
    }
  }
  size_t added_size() const { return added_.size(); }

 private:
  static constexpr size_t kFanout = 16;
  struct Node {
    double b[4];
  };
  void pack();
  // The packed values whose boxes meet b, by their place in values_.
  template <typename F>
  void for_meeting(const double* b, F&& take) const;
  template <typename F>
  void for_nearest(const double* pt, F&& visit) const;
  std::vector<XValue> values_;  // [0, packed_) in the packed tree's order, then the values put in
  size_t packed_ = 0;
  // levels_[0] the boxes of the packed values' groups of sixteen, each level above the
  // boxes of sixteen of the level below; the last level one node, the root.
  std::vector<std::vector<Node>> levels_;
  XAddedTree added_;
};

// A node at level l and place j holds places [16 j, 16 j + 16) of level l - 1, level -1
// being the packed values themselves.
template <typename F>
void XTree::for_meeting(const double* b, F&& take) const {
  if (levels_.empty()) return;
  std::vector<std::pair<int32_t, size_t>> stack{{static_cast<int32_t>(levels_.size()) - 1, 0}};
  while (!stack.empty()) {
    const auto [l, j] = stack.back();
    stack.pop_back();
    const size_t from = j * kFanout;
    if (l == 0) {
      const size_t to = std::min(from + kFanout, packed_);
      for (size_t i = from; i < to; ++i) {
        double v[4];
        corners(values_[i].first, v);
        if (boxes_meet(v, b)) take(i);
      }
      continue;
    }
    const std::vector<Node>& below = levels_[static_cast<size_t>(l) - 1];
    const size_t to = std::min(from + kFanout, below.size());
    for (size_t i = from; i < to; ++i)
      if (boxes_meet(below[i].b, b)) stack.push_back({l - 1, i});
  }
}

// Best first: the nearest open node or value comes out of the heap next, and a node's
// distance is never more than any of its values', so values come out nearest first.
template <typename F>
void XTree::for_nearest(const double* pt, F&& visit) const {
  if (levels_.empty()) return;
  struct Open {
    double d;
    int32_t level;  // -1 a value
    size_t j;
    bool operator>(const Open& o) const { return d > o.d; }
  };
  std::vector<Open> heap;
  const auto push = [&](const Open& o) {
    heap.push_back(o);
    std::push_heap(heap.begin(), heap.end(), std::greater<Open>());
  };
  const int32_t top = static_cast<int32_t>(levels_.size()) - 1;
  push({box_distance(pt, levels_.back()[0].b), top, 0});
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), std::greater<Open>());
    const Open o = heap.back();
    heap.pop_back();
    if (o.level < 0) {
      if (!visit(o.j, o.d)) return;
      continue;
    }
    const size_t from = o.j * kFanout;
    if (o.level == 0) {
      const size_t to = std::min(from + kFanout, packed_);
      for (size_t i = from; i < to; ++i) {
        double v[4];
        corners(values_[i].first, v);
        push({box_distance(pt, v), -1, i});
      }
      continue;
    }
    const std::vector<Node>& below = levels_[static_cast<size_t>(o.level) - 1];
    const size_t to = std::min(from + kFanout, below.size());
    for (size_t i = from; i < to; ++i) push({box_distance(pt, below[i].b), o.level - 1, i});
  }
}

}  // namespace kqs

#endif
