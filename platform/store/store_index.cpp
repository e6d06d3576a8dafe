/*
 * store_index.cpp - the index the store keeps beside a model's areas, so that the
 * searches of the walks and counts cost what they find instead of a pass over the
 * header area.
 *
 * It holds, per model: the positions of the element types that calls look up by type
 * (views, details, part headers, part elements, dittos, attribute elements, named
 * sets), the elements owned by elements that are not containers (compound
 * components; containers have their member chains), the parent sets of nested sets,
 * the attribute elements by number, kind and text, and the positions of each traversal
 * class (so that a creation knows the last element of its class). The areas stay
 * the contract: the index is built from them (one pass) when a call first needs it,
 * and again whenever the model's areas were replaced, moved, swapped or written
 * wholesale (the slot's generation counter) or the header area shrank; records a direct
 * writer appended are taken in from the tail. Every entry is checked against the
 * record when it is used (live, its type, its owner word), so a record a direct writer
 * erased in place is passed over. kq_store_check compares the index with a fresh build.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

// The tree's own failures (a bad node access, which a well-formed tree never makes)
// end the process instead of throwing Boost's exception types, whose type information
// would otherwise be exported from the library.
#define BOOST_NO_EXCEPTIONS
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#include <boost/throw_exception.hpp>
#include <cstdlib>

namespace boost {
void throw_exception(const std::exception&) { std::abort(); }
void throw_exception(const std::exception&, const boost::source_location&) { std::abort(); }
}  // namespace boost

#include "platform/store/store_internal.h"

namespace kqs {

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using XPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using XBox = bg::model::box<XPoint>;
using XValue = std::pair<XBox, int32_t>;
using XTree = bgi::rtree<XValue, bgi::quadratic<16>>;

// The box an element is filed under (kind kBoxNone: not filed).
struct Extent {
  double b[4] = {0, 0, 0, 0};
  int8_t kind = kBoxNone;
};
XValue value_of(const Extent& e, int32_t p) { return {XBox(XPoint(e.b[0], e.b[1]), XPoint(e.b[2], e.b[3])), p}; }

// Texts (1000) are walked by the note readers (placeholder fill-in).
constexpr int32_t kIndexedTypes[] = {kGtView, kGtDetail, kGtPartHeader, kGtPartElement, 2001, 1000,
                                     kGtAttribute, kGtNamedSet};

bool indexed_type(int32_t gt) {
  for (int32_t t : kIndexedTypes)
    if (t == gt) return true;
  return false;
}

// A set of record positions as one bit per record: insertion and removal constant time,
// the next position after another a scan of 64 records a word.
class Positions {
 public:
  void insert(int32_t p) {
    size_t r = rec(p);
    if (bits_.size() <= r / 64) bits_.resize(r / 64 + 1 + bits_.size() / 2, 0);
    bits_[r / 64] |= uint64_t{1} << (r % 64);
    if (r / 64 + 1 > top_) top_ = r / 64 + 1;
  }
  void erase(int32_t p) {
    size_t r = rec(p);
    if (r / 64 < bits_.size()) bits_[r / 64] &= ~(uint64_t{1} << (r % 64));
  }
  bool count(int32_t p) const {
    size_t r = rec(p);
    return r / 64 < bits_.size() && (bits_[r / 64] >> (r % 64) & 1);
  }
  // The first position above `after` (0: from the start), 0 none.
  int32_t next(int32_t after) const {
    size_t r = after > 0 ? rec(after) + 1 : 0;
    for (size_t w = r / 64; w < bits_.size(); ++w) {
      uint64_t b = bits_[w];
      if (w == r / 64) b &= ~uint64_t{0} << (r % 64);
      if (b) return pos(w * 64 + static_cast<size_t>(__builtin_ctzll(b)));
    }
    return 0;
  }
  // The highest position, 0 none.
  int32_t last() {
    for (; top_ > 0; --top_) {
      uint64_t b = bits_[top_ - 1];
      if (b) return pos((top_ - 1) * 64 + 63 - static_cast<size_t>(__builtin_clzll(b)));
    }
    return 0;
  }
  // How many positions lie at or below p.
  int32_t rank(int32_t p) const {
    size_t r = rec(p);
    int32_t n = 0;
    for (size_t w = 0; w <= r / 64 && w < bits_.size(); ++w) {
      uint64_t b = bits_[w];
      if (w == r / 64) b &= r % 64 == 63 ? ~uint64_t{0} : (uint64_t{1} << (r % 64 + 1)) - 1;
      n += __builtin_popcountll(b);
    }
    return n;
  }
  std::vector<int32_t> all() const {
    std::vector<int32_t> out;
    for (int32_t p = next(0); p != 0; p = next(p)) out.push_back(p);
    return out;
  }

 private:
  static size_t rec(int32_t p) { return static_cast<size_t>((p - 1) / kRecordWords); }
  static int32_t pos(size_t r) { return static_cast<int32_t>(r) * kRecordWords + 1; }
  std::vector<uint64_t> bits_;
  size_t top_ = 0;  // no bit is set in the words from top_ on
};

// The elements of one traversal class in creation order: each entry a position and the
// creation sequence number it was filed with. Entries are appended; an element that
// leaves the class leaves its entry behind (it no longer matches the record's sequence
// number), and the list is compacted when such entries outnumber the live ones.
struct ClassSeq {
  std::vector<int32_t> pos;
  std::vector<uint64_t> seq;  // ascending
  size_t dead = 0;
  size_t hint = 0;  // the entry handed out last: a walk's next step starts there
};

}  // namespace

struct Index {
  uint32_t generation = 0;
  int32_t seen_end = 0;  // header end the index covers
  std::unordered_map<int32_t, Positions> by_type;
  std::unordered_map<int32_t, std::set<int32_t>> children;     // owner (not a container) -> owned
  std::unordered_map<int32_t, std::set<int32_t>> set_parents;  // nested set -> the sets holding it
  std::unordered_multimap<uint64_t, int32_t> attributes;       // content key -> attribute element
  std::unordered_map<int32_t, uint64_t> attribute_key;         // attribute element -> its key
  // Elements by traversal class in creation order (a new element comes last in its
  // class, whatever record it took); cls[r] is the class holding record r (-1 none) and
  // rseq[r] the sequence number it was filed with (kept after it leaves, so that a walk
  // given an element erased since goes on after it). A build files in position order.
  ClassSeq order[9];
  std::vector<int8_t> cls;
  std::vector<uint64_t> rseq;
  uint64_t sequence = 0;
  // The rank last given (type, position, rank): a walk asking the rank of each next
  // element counts only the step from the last one. Any record filed or forgotten
  // drops it.
  int32_t rank_gt = 0, rank_pos = 0, rank = 0;
  // Data blocks the store erased, by length (entries checked when taken), and the
  // length each free block was filed with.
  std::unordered_map<int32_t, std::vector<int32_t>> free_by_length;
  std::unordered_map<int32_t, int32_t> free_at;
  // Extent boxes: the box each record is filed under (extent), the elements every area
  // question answers (everywhere), and an R-tree with the boxes filed since it was
  // loaded kept beside it (pending). A value counts only while it is its record's filed
  // box: a change or an erasure files the record anew and leaves the old value behind
  // (stale), so a write costs a constant; a question takes the pending values into the
  // tree when there are many, and loads the tree again from the filed boxes when stale
  // and pending values outnumber the live ones.
  XTree boxes = XTree();
  std::vector<XValue> pending;
  size_t stale = 0;
  std::vector<Extent> extent;
  Positions everywhere;
  // The last area question and its answer, dropped by any filing or forgetting.
  bool answer_valid = false;
  double answer_box[4] = {0, 0, 0, 0};
  int32_t answer_classes = 0;
  std::vector<int32_t> answer;
};

namespace {

std::unique_ptr<Index> g_index[1001];

size_t rec(int32_t p) { return static_cast<size_t>((p - 1) / kRecordWords); }

// FNV-1a over the words that identify an attribute element: number, kind, length, text.
uint64_t attribute_key_of(int32_t m, int32_t p) {
  int32_t d = H(m, p + kHData);
  if (block_words(m, d) < 2) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(&D(m, d));
  int16_t v[3];
  std::memcpy(v, b + 8, sizeof v);
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  for (size_t k = 0; k < sizeof v; ++k) mix(reinterpret_cast<const unsigned char*>(v)[k]);
  int32_t room_bytes = std::max(D(m, d) * 4 - 16, 0);  // text bytes the block holds
  int32_t n = std::min<int32_t>(std::max<int32_t>(v[2], 0), room_bytes);
  for (int32_t k = 0; k < n; ++k) mix(b[16 + k]);
  return h | 1;
}

bool seq_valid(const Index& x, int32_t c, size_t i) {
  size_t r = rec(x.order[c].pos[i]);
  return r < x.cls.size() && x.cls[r] == c && x.rseq[r] == x.order[c].seq[i];
}

void compact_class(Index& x, int32_t c) {
  ClassSeq& o = x.order[c];
  size_t w = 0;
  for (size_t i = 0; i < o.pos.size(); ++i)
    if (seq_valid(x, c, i)) {
      o.pos[w] = o.pos[i];
      o.seq[w] = o.seq[i];
      ++w;
    }
  o.pos.resize(w);
  o.seq.resize(w);
  o.dead = 0;
  o.hint = 0;
}

void drop_class(Index& x, int32_t p) {
  size_t r = rec(p);
  if (r < x.cls.size() && x.cls[r] >= 0) {
    ClassSeq& o = x.order[x.cls[r]];
    const int32_t c = x.cls[r];
    x.cls[r] = -1;
    if (++o.dead > 64 && o.dead * 2 > o.pos.size()) compact_class(x, c);
  }
}

void add_class(Index& x, int32_t m, int32_t p) {
  size_t r = rec(p);
  if (x.cls.size() <= r) {
    x.cls.resize(r + 1 + r / 2, -1);
    x.rseq.resize(x.cls.size(), 0);
  }
  int32_t c = class_of_record(m, p);
  if (x.cls[r] == c) return;
  drop_class(x, p);
  x.cls[r] = static_cast<int8_t>(c);
  x.rseq[r] = ++x.sequence;
  x.order[c].pos.push_back(p);
  x.order[c].seq.push_back(x.sequence);
}

void drop_extent(Index& x, int32_t p) {
  x.answer_valid = false;
  size_t r = rec(p);
  if (r >= x.extent.size()) return;
  Extent& e = x.extent[r];
  if (e.kind == kBoxFound) ++x.stale;
  if (e.kind == kBoxEverywhere) x.everywhere.erase(p);
  e.kind = kBoxNone;
}

void file_extent(Index& x, int32_t m, int32_t p) {
  size_t r = rec(p);
  if (x.extent.size() <= r) x.extent.resize(r + 1 + r / 2);
  Extent now;
  now.kind = static_cast<int8_t>(element_box(m, p, now.b));
  Extent& e = x.extent[r];
  x.answer_valid = false;  // the element's class may have changed even when its box did not
  if (now.kind == e.kind && (now.kind != kBoxFound || std::memcmp(now.b, e.b, sizeof now.b) == 0)) return;
  drop_extent(x, p);
  e = now;
  if (e.kind == kBoxFound) x.pending.push_back(value_of(e, p));
  if (e.kind == kBoxEverywhere) x.everywhere.insert(p);
}

// A value of the tree or the pending list is its record's filed box.
bool extent_value_current(const Index& x, const XValue& v) {
  size_t r = rec(v.second);
  if (r >= x.extent.size() || x.extent[r].kind != kBoxFound) return false;
  const double* b = x.extent[r].b;
  return v.first.min_corner().get<0>() == b[0] && v.first.min_corner().get<1>() == b[1] &&
         v.first.max_corner().get<0>() == b[2] && v.first.max_corner().get<1>() == b[3];
}

// Before a question: the tree loaded again from the filed boxes when stale and pending
// values outnumber the rest, or the pending values put into it when they are many.
void settle_extents(Index& x) {
  const size_t held = x.boxes.size();
  if (x.stale + x.pending.size() > 1024 && x.stale + x.pending.size() > held / 2) {
    std::vector<XValue> all;
    for (size_t r = 0; r < x.extent.size(); ++r)
      if (x.extent[r].kind == kBoxFound) all.push_back(value_of(x.extent[r], static_cast<int32_t>(r) * kRecordWords + 1));
    x.boxes = XTree(all.begin(), all.end());  // packed in one go
    x.pending.clear();
    x.stale = 0;
  } else if (x.pending.size() > 256) {
    x.boxes.insert(x.pending.begin(), x.pending.end());
    x.pending.clear();
  }
}

// Takes a live record into the index (idempotent).
void add_record(Index& x, int32_t m, int32_t p) {
  x.answer_valid = false;
  file_extent(x, m, p);
  x.rank_pos = 0;
  int32_t gt = gt_of(m, p);
  if (indexed_type(gt)) x.by_type[gt].insert(p);
  int32_t o = H(m, p + kHView);
  if (o != 0 && live_at(m, o) && !is_container(gt_of(m, o))) x.children[o].insert(p);
  if (gt == kGtAttribute) {
    uint64_t k = attribute_key_of(m, p);
    auto it = x.attribute_key.find(p);
    if (it == x.attribute_key.end() || it->second != k) {
      if (it != x.attribute_key.end()) {
        auto range = x.attributes.equal_range(it->second);
        for (auto a = range.first; a != range.second; ++a)
          if (a->second == p) {
            x.attributes.erase(a);
            break;
          }
      }
      x.attributes.emplace(k, p);
      x.attribute_key[p] = k;
    }
  }
  if (gt == kGtNamedSet) {
    int32_t s = H(m, p + kHSet);
    for (int32_t k = 1; k <= list_count(m, s); ++k) {
      int32_t q = D(m, s + 2 + k);
      if (live_at(m, q) && gt_of(m, q) == kGtNamedSet) x.set_parents[q].insert(p);
    }
  }
  add_class(x, m, p);
}

void build(Index& x, int32_t m) {
  x = Index{};
  x.generation = kq_md_generation(m);
  int32_t end = mword(m, kMHeaderEnd);
  for (int32_t p = 1; p + kRecordWords - 1 <= end; p += kRecordWords)
    if (live_at(m, p)) add_record(x, m, p);
  x.stale = 0;
  x.boxes = XTree(x.pending.begin(), x.pending.end());  // packed in one go
  x.pending = {};
  x.seen_end = end;
}

// The model's index when it is built and still describes the areas (records a direct
// writer appended are taken in); null otherwise.
Index* fresh(int32_t m) {
  if (m < 1 || m > 1000 || !g_index[m]) return nullptr;
  Index& x = *g_index[m];
  int32_t end = mword(m, kMHeaderEnd);
  if (x.generation != kq_md_generation(m) || end < x.seen_end || !model_loaded(m)) {
    g_index[m].reset();
    return nullptr;
  }
  if (end > x.seen_end) {
    for (int32_t p = x.seen_end + 1; p + kRecordWords - 1 <= end; p += kRecordWords)
      if (live_at(m, p)) add_record(x, m, p);
    x.seen_end = end;
  }
  return &x;
}

}  // namespace

Index* index_of(int32_t m) {
  if (m < 1 || m > 1000 || !model_loaded(m)) return nullptr;
  if (Index* x = fresh(m)) return x;
  g_index[m] = std::make_unique<Index>();
  build(*g_index[m], m);
  return g_index[m].get();
}

void index_block_freed(int32_t m, int32_t d) {
  Index* x = fresh(m);
  if (!x) return;
  const int32_t length = D(m, d);
  if (length < 2) return;
  x->free_at[d] = length;
  x->free_by_length[length].push_back(d);
}

int32_t index_take_block(int32_t m, int32_t length) {
  Index* x = fresh(m);
  if (!x) return 0;
  auto it = x->free_by_length.find(length);
  if (it == x->free_by_length.end()) return 0;
  const int32_t dend = mword(m, kMDataEnd);
  while (!it->second.empty()) {
    const int32_t d = it->second.back();
    it->second.pop_back();
    auto f = x->free_at.find(d);
    if (f == x->free_at.end() || f->second != length) continue;  // taken or absorbed since
    x->free_at.erase(f);
    // Still the erased block it was: inside the used area, its length, no owner.
    if (d >= 1 && d + length - 1 <= dend && D(m, d) == length && D(m, d + 1) == 0) return d;
  }
  return 0;
}

void index_block_absorbed(int32_t m, int32_t d) {
  if (Index* x = fresh(m)) x->free_at.erase(d);
}

void index_unreserved(int32_t m, int32_t p) {
  // A record given back at the end was never filed: the index still covers the area.
  if (m >= 1 && m <= 1000 && g_index[m] && g_index[m]->seen_end >= p + kRecordWords - 1)
    g_index[m]->seen_end = p - 1;
}

void index_areas_moved(int32_t m, bool was_fresh) {
  if (was_fresh && m >= 1 && m <= 1000 && g_index[m]) g_index[m]->generation = kq_md_generation(m);
}

bool index_fresh(int32_t m) { return fresh(m) != nullptr; }

void index_record(int32_t m, int32_t p) {
  // Built here if it is not yet: the class lists keep creation order only from a build on.
  if (Index* x = index_of(m)) {
    add_record(*x, m, p);
    x->seen_end = std::max(x->seen_end, mword(m, kMHeaderEnd));
  }
}

void index_forget(int32_t m, int32_t p) {
  Index* x = fresh(m);
  if (!x) return;
  x->rank_pos = 0;
  // A live record says what it is filed under; one erased in place (its words cleared)
  // may be filed anywhere.
  const bool known = live_at(m, p);
  const int32_t gt = known ? gt_of(m, p) : 0;
  for (int32_t t : kIndexedTypes) {
    if (known && t != gt) continue;
    auto it = x->by_type.find(t);
    if (it != x->by_type.end()) it->second.erase(p);
  }
  int32_t o = H(m, p + kHView);
  if (o != 0) {
    auto c = x->children.find(o);
    if (c != x->children.end()) c->second.erase(p);
  }
  if (!x->children.empty()) x->children.erase(p);
  if (!known || gt == kGtNamedSet) {
    x->set_parents.erase(p);
    for (auto& [set, parents] : x->set_parents) parents.erase(p);
  }
  auto k = gt == kGtAttribute || !known ? x->attribute_key.find(p) : x->attribute_key.end();
  if (k != x->attribute_key.end()) {
    auto range = x->attributes.equal_range(k->second);
    for (auto a = range.first; a != range.second; ++a)
      if (a->second == p) {
        x->attributes.erase(a);
        break;
      }
    x->attribute_key.erase(k);
  }
  drop_class(*x, p);
  drop_extent(*x, p);
}

void index_extent(int32_t m, int32_t p) {
  if (Index* x = fresh(m))
    if (live_at(m, p)) file_extent(*x, m, p);
}

namespace {

// A found element with its walk key (class rank 1 to 8, then no class; creation
// sequence) and, for the nearest question, its box's distance from the point.
struct Found {
  int32_t rank;
  uint64_t seq;
  int32_t p;
  double dist = 0;
};

// Collects the live elements of `classes` whose filed values `meets` accepts: the
// tree's values inside the question's box q, the pending values, and every element
// filed as "everywhere" (meets is not asked for those).
template <typename Meets>
std::vector<Found> collect(Index& x, int32_t m, const XBox& q, int32_t classes, Meets&& meets) {
  std::vector<Found> found;
  auto keep = [&](int32_t p, double dist) {
    if (!live_at(m, p)) return;
    const int32_t c = class_of_record(m, p);
    if (classes != -1 && (c == 0 || (classes & (1 << c)) == 0)) return;
    const size_t r = rec(p);
    found.push_back({c == 0 ? 9 : c, r < x.rseq.size() ? x.rseq[r] : 0, p, dist});
  };
  settle_extents(x);
  auto take = [&](const XValue& v) {
    if (extent_value_current(x, v) && meets(v.first)) keep(v.second, 0);
  };
  x.boxes.query(bgi::intersects(q), boost::make_function_output_iterator(take));
  for (const XValue& v : x.pending)
    if (bg::intersects(v.first, q)) take(v);
  for (int32_t p = x.everywhere.next(0); p != 0; p = x.everywhere.next(p)) keep(p, 0);
  return found;
}

// The class walk's order: classes 1 to 8, then no class; each in creation sequence.
bool walk_before(const Found& a, const Found& b) {
  return a.rank != b.rank ? a.rank < b.rank : a.seq != b.seq ? a.seq < b.seq : a.p < b.p;
}

std::vector<int32_t> positions_of(const std::vector<Found>& found) {
  std::vector<int32_t> out;
  out.reserve(found.size());
  for (const Found& f : found)
    if (out.empty() || out.back() != f.p) out.push_back(f.p);  // a box filed again as it was
  return out;
}

// A little room round a question, so that a point the caller finds inside by its own
// arithmetic is never lost to rounding at the edge.
double rounding_room(const double* v, int n) {
  double big = 0;
  for (int i = 0; i < n; ++i) big = std::max(big, std::fabs(v[i]));
  return 1e-9 * (1 + big);
}

// Whether the segment a-b meets the box (x1, y1, x2, y2): the segment clipped
// against the box's slabs keeps a part.
bool segment_meets(const double* s, const double* b) {
  double t0 = 0, t1 = 1;
  const double d[2] = {s[2] - s[0], s[3] - s[1]};
  for (int k = 0; k < 2; ++k) {
    const double lo = b[k], hi = b[k + 2], o = s[k];
    if (d[k] == 0) {
      if (o < lo || o > hi) return false;
      continue;
    }
    double ta = (lo - o) / d[k], tb = (hi - o) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// Squared distance from the point to the segment s.
double point_segment_distance(double x, double y, const double* s) {
  const double dx = s[2] - s[0], dy = s[3] - s[1], len = dx * dx + dy * dy;
  double t = len > 0 ? ((x - s[0]) * dx + (y - s[1]) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = s[0] + t * dx - x, ey = s[1] + t * dy - y;
  return ex * ex + ey * ey;
}

// Squared distance between the segment and the box (x1, y1, x2, y2): 0 when they meet,
// else the nearest of the segment's ends to the box and the box's corners to the
// segment (two convex shapes apart come nearest at a vertex of one of them).
double segment_box_distance(const double* s, const double* b) {
  if (segment_meets(s, b)) return 0;
  auto to_box = [&](double x, double y) {
    const double dx = std::max({b[0] - x, 0.0, x - b[2]}), dy = std::max({b[1] - y, 0.0, y - b[3]});
    return dx * dx + dy * dy;
  };
  return std::min({to_box(s[0], s[1]), to_box(s[2], s[3]), point_segment_distance(b[0], b[1], s),
                   point_segment_distance(b[2], b[1], s), point_segment_distance(b[0], b[3], s),
                   point_segment_distance(b[2], b[3], s)});
}

// Squared distance from the point to the box (0 inside): the tree's own measure.
double box_distance(const double* pt, const XBox& v) {
  const double dx = std::max({v.min_corner().get<0>() - pt[0], 0.0, pt[0] - v.max_corner().get<0>()});
  const double dy = std::max({v.min_corner().get<1>() - pt[1], 0.0, pt[1] - v.max_corner().get<1>()});
  return dx * dx + dy * dy;
}

}  // namespace

std::vector<int32_t> index_boxes(int32_t m, const double* b, int32_t classes) {
  std::vector<int32_t> out;
  Index* x = index_of(m);
  if (!x) return out;
  // The last answer is kept while nothing was filed or forgotten since: a caller that
  // asks for the count and then for the elements pays one question.
  if (x->answer_valid && x->answer_classes == classes && std::memcmp(x->answer_box, b, sizeof x->answer_box) == 0) {
    for (int32_t p : x->answer)
      if (live_at(m, p)) out.push_back(p);  // a direct writer may have erased one in place
    return out;
  }
  const double pad = rounding_room(b, 4);
  const XBox q(XPoint(b[0] - pad, b[1] - pad), XPoint(b[2] + pad, b[3] + pad));
  std::vector<Found> found = collect(*x, m, q, classes, [](const XBox&) { return true; });
  std::sort(found.begin(), found.end(), walk_before);
  out = positions_of(found);
  x->answer = out;
  std::memcpy(x->answer_box, b, sizeof x->answer_box);
  x->answer_classes = classes;
  x->answer_valid = true;
  return out;
}

std::vector<int32_t> index_segment(int32_t m, const double* s, double pad, int32_t classes) {
  Index* x = index_of(m);
  if (!x) return {};
  pad = std::max(pad, 0.0) + rounding_room(s, 4);
  const XBox q(XPoint(std::min(s[0], s[2]) - pad, std::min(s[1], s[3]) - pad),
               XPoint(std::max(s[0], s[2]) + pad, std::max(s[1], s[3]) + pad));
  std::vector<Found> found = collect(*x, m, q, classes, [&](const XBox& v) {
    const double b[4] = {v.min_corner().get<0>(), v.min_corner().get<1>(), v.max_corner().get<0>(),
                         v.max_corner().get<1>()};
    return segment_box_distance(s, b) <= pad * pad;
  });
  std::sort(found.begin(), found.end(), walk_before);
  return positions_of(found);
}

std::vector<int32_t> index_nearest(int32_t m, const double* pt, int32_t k, int32_t classes) {
  Index* x = index_of(m);
  if (!x || k <= 0) return {};
  settle_extents(*x);
  std::vector<Found> found;
  auto keep = [&](int32_t p, double dist) {
    if (!live_at(m, p)) return false;
    const int32_t c = class_of_record(m, p);
    if (classes != -1 && (c == 0 || (classes & (1 << c)) == 0)) return false;
    const size_t r = rec(p);
    found.push_back({c == 0 ? 9 : c, r < x->rseq.size() ? x->rseq[r] : 0, p, dist});
    return true;
  };
  for (int32_t p = x->everywhere.next(0); p != 0; p = x->everywhere.next(p)) keep(p, 0);
  for (const XValue& v : x->pending)
    if (extent_value_current(*x, v)) keep(v.second, box_distance(pt, v.first));
  // The tree nearest first, until k elements are taken and the next value lies
  // farther than the k-th (values at the k-th distance are all taken: the walk order
  // decides between them).
  int32_t taken = 0;
  double kth = 0;
  const XPoint at(pt[0], pt[1]);
  if (!x->boxes.empty())
  for (auto it = x->boxes.qbegin(bgi::nearest(at, static_cast<unsigned>(x->boxes.size()))); it != x->boxes.qend(); ++it) {
    const double d = box_distance(pt, it->first);
    if (taken >= k && d > kth) break;
    if (!extent_value_current(*x, *it) || !keep(it->second, d)) continue;
    if (++taken == k) kth = d;
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.dist != b.dist ? a.dist < b.dist : walk_before(a, b);
  });
  std::vector<int32_t> out;
  for (const Found& f : found) {
    if (static_cast<int32_t>(out.size()) == k) break;
    if (std::find(out.begin(), out.end(), f.p) == out.end()) out.push_back(f.p);
  }
  return out;
}

int index_filed_box(int32_t m, int32_t p, double* box) {
  Index* x = index_of(m);
  if (!x || !live_at(m, p)) return kBoxNone;
  settle_extents(*x);
  const size_t r = rec(p);
  if (r >= x->extent.size()) return kBoxNone;
  std::memcpy(box, x->extent[r].b, sizeof x->extent[r].b);
  return x->extent[r].kind;
}

void index_owner(int32_t m, int32_t p, int32_t old_owner, int32_t new_owner) {
  Index* x = fresh(m);
  if (!x) return;
  auto c = x->children.find(old_owner);
  if (c != x->children.end()) c->second.erase(p);
  if (new_owner != 0 && live_at(m, new_owner) && !is_container(gt_of(m, new_owner)))
    x->children[new_owner].insert(p);
}

void index_nested(int32_t m, int32_t set, int32_t member, bool linked) {
  Index* x = fresh(m);
  if (!x) return;
  if (linked) {
    x->set_parents[member].insert(set);
  } else {
    auto it = x->set_parents.find(member);
    if (it != x->set_parents.end()) {
      it->second.erase(set);
      if (it->second.empty()) x->set_parents.erase(it);
    }
  }
}

std::vector<int32_t> index_of_type(int32_t m, int32_t gt) {
  std::vector<int32_t> out;
  Index* x = index_of(m);
  if (!x) return out;
  auto it = x->by_type.find(gt);
  if (it == x->by_type.end()) return out;
  for (int32_t p = it->second.next(0); p != 0; p = it->second.next(p))
    if (live_at(m, p) && gt_of(m, p) == gt) out.push_back(p);
  return out;
}

int32_t index_next_of_type(int32_t m, int32_t gt, int32_t after) {
  Index* x = index_of(m);
  if (!x) return 0;
  auto it = x->by_type.find(gt);
  if (it == x->by_type.end()) return 0;
  for (int32_t q = it->second.next(after); q != 0; q = it->second.next(q))
    if (live_at(m, q) && gt_of(m, q) == gt) return q;
  return 0;
}

int32_t index_rank_of_type(int32_t m, int32_t gt, int32_t p) {
  Index* x = index_of(m);
  if (!x) return 0;
  auto it = x->by_type.find(gt);
  if (it == x->by_type.end()) return 0;
  int32_t n = 0, from = 0;
  if (x->rank_pos != 0 && x->rank_gt == gt && x->rank_pos <= p && live_at(m, x->rank_pos) &&
      gt_of(m, x->rank_pos) == gt) {
    from = x->rank_pos;
    n = x->rank - 1;
  }
  for (int32_t q = it->second.next(from == 0 ? 0 : from - 1); q != 0 && q <= p; q = it->second.next(q))
    if (live_at(m, q) && gt_of(m, q) == gt) ++n;
  if (live_at(m, p) && gt_of(m, p) == gt) {
    x->rank_gt = gt;
    x->rank_pos = p;
    x->rank = n;
  }
  return n;
}

std::vector<int32_t> index_children(int32_t m, int32_t owner) {
  std::vector<int32_t> out;
  Index* x = index_of(m);
  if (!x) return out;
  auto it = x->children.find(owner);
  if (it == x->children.end()) return out;
  for (int32_t q : it->second)
    if (live_at(m, q) && H(m, q + kHView) == owner) out.push_back(q);
  return out;
}

std::vector<int32_t> index_set_parents(int32_t m, int32_t set) {
  std::vector<int32_t> out;
  Index* x = index_of(m);
  if (!x) return out;
  auto it = x->set_parents.find(set);
  if (it == x->set_parents.end()) return out;
  for (int32_t q : it->second)
    if (live_at(m, q) && gt_of(m, q) == kGtNamedSet) out.push_back(q);
  return out;
}

std::vector<int32_t> index_attributes(int32_t m, int32_t number, int32_t kind, const char* text,
                                      int32_t length) {
  std::vector<int32_t> out;
  Index* x = index_of(m);
  if (!x) return out;
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  int16_t v[3] = {static_cast<int16_t>(number), static_cast<int16_t>(kind),
                  static_cast<int16_t>(length)};
  for (size_t k = 0; k < sizeof v; ++k) mix(reinterpret_cast<const unsigned char*>(v)[k]);
  for (int32_t k = 0; k < length; ++k) mix(static_cast<unsigned char>(text[k]));
  auto range = x->attributes.equal_range(h | 1);
  for (auto a = range.first; a != range.second; ++a) out.push_back(a->second);
  std::sort(out.begin(), out.end());
  return out;
}

int32_t index_class_next(int32_t m, int32_t c, int32_t after) {
  Index* x = index_of(m);
  if (!x || c < 0 || c > 8) return 0;
  ClassSeq& o = x->order[c];
  size_t i = 0;
  if (after > 0) {
    size_t r = rec(after);
    uint64_t s = r < x->rseq.size() ? x->rseq[r] : 0;
    if (s == 0) {
      // Never filed here (the index was built again since it was handed out): the
      // build filed in position order, so go on after its position.
      while (i < o.pos.size() && !(seq_valid(*x, c, i) && o.pos[i] > after)) ++i;
    } else if (o.hint < o.seq.size() && o.seq[o.hint] == s) {
      i = o.hint + 1;
    } else {
      i = static_cast<size_t>(std::upper_bound(o.seq.begin(), o.seq.end(), s) - o.seq.begin());
    }
  }
  for (; i < o.pos.size(); ++i) {
    int32_t q = o.pos[i];
    if (seq_valid(*x, c, i) && live_at(m, q) && class_of_record(m, q) == c) {
      o.hint = i;
      return q;
    }
  }
  return 0;
}

// Compares the built index with a fresh build from the areas (entries for records that
// are no longer live, or whose type or owner changed, are tolerated: they are passed
// over when used). 0 when they agree, else a short reason.
const char* index_check(int32_t m) {
  Index* x = fresh(m);
  if (!x) return nullptr;
  Index y;
  build(y, m);
  for (auto& [gt, want] : y.by_type) {
    auto& have = x->by_type[gt];
    for (int32_t p : want.all())
      if (!have.count(p)) return "index lacks an element of its type";
  }
  for (auto& [o, want] : y.children) {
    auto& have = x->children[o];
    for (int32_t p : want)
      if (!have.count(p)) return "index lacks an owned element";
  }
  for (auto& [s, want] : y.set_parents) {
    auto& have = x->set_parents[s];
    for (int32_t p : want)
      if (!have.count(p)) return "index lacks a parent set";
  }
  for (auto& [s, have] : x->set_parents)
    for (int32_t p : have) {
      if (!live_at(m, p) || !live_at(m, s)) continue;
      auto it = y.set_parents.find(s);
      if (it == y.set_parents.end() || !it->second.count(p)) return "index names a parent set that holds no such member";
    }
  for (auto& [p, k] : y.attribute_key) {
    auto it = x->attribute_key.find(p);
    if (it == x->attribute_key.end() || it->second != k) return "index has an attribute element under another key";
  }
  // Extents: every live element filed under the box its data give now, the tree
  // holding exactly the filed boxes, nothing filed for a record the store erased.
  size_t filed = 0;
  for (int32_t p = 1; p + kRecordWords - 1 <= mword(m, kMHeaderEnd); p += kRecordWords) {
    const size_t r = rec(p);
    const Extent have = r < x->extent.size() ? x->extent[r] : Extent{};
    if (have.kind == kBoxFound) ++filed;
    if (!live_at(m, p)) {
      if (have.kind != kBoxNone && H(m, p + kHStat) == kStClean) return "index keeps the box of an erased element";
      continue;
    }
    double b[4] = {0, 0, 0, 0};
    const int kind = element_box(m, p, b);
    if (kind != have.kind || (kind == kBoxFound && std::memcmp(b, have.b, sizeof b) != 0))
      return "index files an element under another box";
    if (kind == kBoxEverywhere && !x->everywhere.count(p)) return "index lacks an element of no box";
  }
  std::vector<int32_t> held;
  for (const XValue& v : x->boxes)
    if (extent_value_current(*x, v)) held.push_back(v.second);
  for (const XValue& v : x->pending)
    if (extent_value_current(*x, v)) held.push_back(v.second);
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  if (held.size() != filed) return "index box tree lacks a filed box";
  const int32_t dend = mword(m, kMDataEnd);
  for (auto& [d, length] : x->free_at)
    if (!(d >= 1 && d + length - 1 <= dend && D(m, d) == length && D(m, d + 1) == 0))
      return "free block list names a block in use";
  for (int32_t p = 1; p + kRecordWords - 1 <= mword(m, kMHeaderEnd); p += kRecordWords) {
    if (!live_at(m, p)) continue;
    size_t r = rec(p);
    if (r >= x->cls.size() || x->cls[r] != class_of_record(m, p))
      return "index lacks an element of its class";
  }
  return nullptr;
}

}  // namespace kqs
