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
 *
 * This file builds and keeps the index (its record layout is in store_index.h); the
 * questions it answers (by area, segment and nearness, by type, owner, attribute and
 * class) are in store_index_search.cpp.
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
#include "platform/store/store_index.h"

namespace kqs {

namespace {

XValue value_of(const Extent& e, int32_t p) { return {XBox(XPoint(e.b[0], e.b[1]), XPoint(e.b[2], e.b[3])), p}; }

// Texts (1000) are walked by the note readers (placeholder fill-in); model sets are
// asked for by kind (kq_store_first_of_type: the part transfer's sequence set).
constexpr int32_t kIndexedTypes[] = {kGtView, kGtDetail, kGtPartHeader, kGtPartElement, 2001, 1000,
                                     kGtAttribute, kGtNamedSet, kGtModelSet};

bool indexed_type(int32_t gt) {
  for (int32_t t : kIndexedTypes)
    if (t == gt) return true;
  return false;
}

}  // namespace

namespace {

std::unique_ptr<Index> g_index[1001];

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

// Files p under the box `now`. A record whose last filed box is the last pending value
// (an element growing between two questions) has that value replaced, so the pending
// list and the stale count follow the elements changed, not the changes.
void file_extent_as(Index& x, int32_t p, const Extent& now) {
  size_t r = rec(p);
  if (x.extent.size() <= r) x.extent.resize(r + 1 + r / 2);
  Extent& e = x.extent[r];
  x.answer_valid = false;  // the element's class may have changed even when its box did not
  if (now.kind == e.kind && (now.kind != kBoxFound || std::memcmp(now.b, e.b, sizeof now.b) == 0)) return;
  if (e.kind == kBoxFound && now.kind == kBoxFound && !x.pending.empty() && x.pending.back().second == p &&
      extent_value_current(x, x.pending.back())) {
    e = now;
    x.pending.back() = value_of(e, p);
    return;
  }
  drop_extent(x, p);
  e = now;
  if (e.kind == kBoxFound && x.tree) x.pending.push_back(value_of(e, p));
  if (e.kind == kBoxEverywhere) x.everywhere.insert(p);
}

void file_extent(Index& x, int32_t m, int32_t p) {
  Extent now;
  now.kind = static_cast<int8_t>(element_box(m, p, now.b));
  file_extent_as(x, p, now);
}

}  // namespace

bool seq_valid(const Index& x, int32_t c, size_t i) {
  size_t r = rec(x.order[c].pos[i]);
  return r < x.cls.size() && x.cls[r] == c && x.rseq[r] == x.order[c].seq[i];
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
// values outnumber the rest or the pending ones are more than an eighth of it, or the
// pending values put into it when they are many.
void settle_extents(Index& x) {
  const size_t held = x.boxes.size();
  // The load is linear: past an eighth of the tree it costs less than putting the
  // pending values in one by one.
  if ((x.stale + x.pending.size() > 1024 && x.stale + x.pending.size() > held / 2) ||
      (x.pending.size() > 256 && x.pending.size() * 8 > held)) {
    std::vector<XValue> all;
    for (size_t r = 0; r < x.extent.size(); ++r)
      if (x.extent[r].kind == kBoxFound) all.push_back(value_of(x.extent[r], static_cast<int32_t>(r) * kRecordWords + 1));
    x.boxes = XTree(std::move(all));  // packed in one go
    x.pending.clear();
    x.stale = 0;
  } else if (x.pending.size() > 256) {
    x.boxes.insert(x.pending.begin(), x.pending.end());
    x.pending.clear();
  }
}

namespace {

// Takes a live record into the index (idempotent).
void add_record(Index& x, int32_t m, int32_t p) {
  x.answer_valid = false;
  if (!x.erased_links.empty()) x.erased_links.erase(p);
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

// Builds the index of model m in one pass over its records. `with_tree`: the area tree
// is packed from the boxes (the model's own index); the checker's comparison build
// (index_check) reads only the filed boxes and the lists, so it packs no tree.
void build(Index& x, int32_t m, bool with_tree = true) {
  x = Index{};
  x.tree = with_tree;
  x.generation = kq_md_generation(m);
  int32_t end = mword(m, kMHeaderEnd);
  // Sized once for every record, so that filing them grows nothing.
  const size_t records = static_cast<size_t>(std::max(end, 0) / kRecordWords) + 1;
  x.extent.resize(records);
  x.cls.resize(records, -1);
  x.rseq.resize(records, 0);
  if (with_tree) x.pending.reserve(records);
  for (int32_t p = 1; p + kRecordWords - 1 <= end; p += kRecordWords)
    if (live_at(m, p)) add_record(x, m, p);
  x.stale = 0;
  if (with_tree) x.boxes = XTree(std::move(x.pending));  // packed in one go
  x.pending = {};
  x.seen_end = end;
}

}  // namespace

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
  x->free_at.set(d, length);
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
    const int32_t* f = x->free_at.find(d);
    if (!f || *f != length) continue;  // taken or absorbed since
    x->free_at.erase(d);
    // Still the erased block it was: inside the used area, its length, no owner.
    if (d >= 1 && d + length - 1 <= dend && D(m, d) == length && D(m, d + 1) == 0) return d;
  }
  return 0;
}

void index_room_left(int32_t m, int32_t d) {
  // Built here if it is not yet, so that a block growing after a rebuild takes in the
  // room its first move leaves instead of moving at every step.
  Index* x = index_of(m);
  if (!x || D(m, d) < 2) return;
  x->free_at.set(d, D(m, d));
}

bool index_room_known(int32_t m, int32_t d) {
  Index* x = fresh(m);
  if (!x) return false;
  const int32_t* f = x->free_at.find(d);
  return f && *f == D(m, d) && D(m, d + 1) == 0;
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

void index_keep_erased_links(int32_t m, int32_t p, std::vector<int32_t>* links) {
  Index* x = index_of(m);
  if (!x) return;
  if (links) x->erased_links[p] = std::move(*links);
  else x->erased_links.erase(p);
}

bool index_take_erased_links(int32_t m, int32_t p, std::vector<int32_t>* out) {
  Index* x = fresh(m);
  if (!x) return false;
  auto it = x->erased_links.find(p);
  if (it == x->erased_links.end()) return false;
  *out = std::move(it->second);
  x->erased_links.erase(it);
  return true;
}

void index_extent(int32_t m, int32_t p) {
  if (Index* x = fresh(m))
    if (live_at(m, p)) file_extent(*x, m, p);
}

void index_extent_changed(int32_t m, int32_t p, int32_t first, int32_t words, bool inserted) {
  Index* x = fresh(m);
  if (!x || !live_at(m, p)) return;
  const size_t r = rec(p);
  Extent now = r < x->extent.size() ? x->extent[r] : Extent{};
  const int kind = element_box_changed(m, p, first, words, inserted, now.kind, now.b);
  if (kind < 0) {
    file_extent(*x, m, p);
    return;
  }
  now.kind = static_cast<int8_t>(kind);
  file_extent_as(*x, p, now);
}

const char* index_check(int32_t m) {
  Index* x = fresh(m);
  if (!x) return nullptr;
  Index y;
  build(y, m, false);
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
  // Extents: every live element filed under the box its data give now (the fresh
  // build's box), the tree holding exactly the filed boxes, nothing filed for a record
  // the store erased.
  size_t filed = 0;
  for (int32_t p = 1; p + kRecordWords - 1 <= mword(m, kMHeaderEnd); p += kRecordWords) {
    const size_t r = rec(p);
    const Extent have = r < x->extent.size() ? x->extent[r] : Extent{};
    if (have.kind == kBoxFound) ++filed;
    if (!live_at(m, p)) {
      if (have.kind != kBoxNone && H(m, p + kHStat) == kStClean) return "index keeps the box of an erased element";
      continue;
    }
    const Extent now = r < y.extent.size() ? y.extent[r] : Extent{};
    if (now.kind != have.kind || (now.kind == kBoxFound && std::memcmp(now.b, have.b, sizeof now.b) != 0))
      return "index files an element under another box";
    if (now.kind == kBoxEverywhere && !x->everywhere.count(p)) return "index lacks an element of no box";
  }
  // The records the tree and the pending list hold a current value of, each counted
  // once (one bit a record).
  std::vector<uint64_t> seen(x->extent.size() / 64 + 1, 0);
  size_t held = 0;
  const auto hold = [&](const XValue& v) {
    if (!extent_value_current(*x, v)) return;
    const size_t r = rec(v.second);
    uint64_t& w = seen[r / 64];
    const uint64_t b = uint64_t{1} << (r % 64);
    if (!(w & b)) ++held;
    w |= b;
  };
  for (const XValue& v : x->boxes) hold(v);
  for (const XValue& v : x->pending) hold(v);
  if (held != filed) return "index box tree lacks a filed box";
  const int32_t dend = mword(m, kMDataEnd);
  bool named_in_use = false;
  x->free_at.for_each([&](int32_t d, int32_t length) {
    if (!(d >= 1 && d + length - 1 <= dend && D(m, d) == length && D(m, d + 1) == 0)) named_in_use = true;
  });
  if (named_in_use) return "free block list names a block in use";
  for (int32_t p = 1; p + kRecordWords - 1 <= mword(m, kMHeaderEnd); p += kRecordWords) {
    if (!live_at(m, p)) continue;
    size_t r = rec(p);
    if (r >= x->cls.size() || x->cls[r] != class_of_record(m, p))
      return "index lacks an element of its class";
  }
  return nullptr;
}

}  // namespace kqs

KQ_EXPORT int32_t kq_store_first_of_type(int32_t m, int32_t gt, int32_t sgt) {
  using namespace kqs;
  if (m < 1 || m > 1000 || !model_loaded(m)) return 0;
  const auto kind = [&](int32_t p) { return live_at(m, p) && gt_of(m, p) == gt && (sgt < 0 || sgt_of(m, p) == sgt); };
  if (!indexed_type(gt) || index_of(m) == nullptr) {
    const int32_t end = mword(m, kMHeaderEnd);
    for (int32_t p = 1; p + kRecordWords - 1 <= end; p += kRecordWords)
      if (kind(p) && walked(m, p)) return p;
    return 0;
  }
  for (int32_t p = index_next_of_type(m, gt, 0); p != 0; p = index_next_of_type(m, gt, p))
    if (kind(p) && walked(m, p)) return p;
  return 0;
}
