// The store's index of a model (store_index.cpp builds and keeps it,
// store_index_search.cpp answers from it): its record layout and the steps both use.
// Internal to the store; its types use Boost's R-tree, so only the index's own files
// include it.
#ifndef KQ_PLATFORM_STORE_STORE_INDEX_H
#define KQ_PLATFORM_STORE_STORE_INDEX_H

#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

// The tree's own failures end the process (store_index.cpp defines the handlers).
#include "platform/store/block_lengths.h"
#include "platform/store/store_extent_tree.h"
#include "platform/store/store_internal.h"

namespace kqs {

// The box an element is filed under (kind kBoxNone: not filed).
struct Extent {
  double b[4] = {0, 0, 0, 0};
  int8_t kind = kBoxNone;
};

inline size_t rec(int32_t p) { return static_cast<size_t>((p - 1) / kRecordWords); }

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

struct Index {
  uint32_t generation = 0;
  bool tree = true;  // false: the checker's comparison build, which keeps no tree values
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
  // Data blocks the store erased, by length (entries checked when taken), and every
  // erased block the store left with its length: those filed by length, and the room
  // that only the block before it takes in (the spare room behind a block moved to the
  // end, what is left of a block taken in, the tail a shrunk block gives up). A growing
  // block takes in only a block found here, never one with control word 0 that the
  // store did not leave (a list a direct writer emptied, a block erased in place).
  std::unordered_map<int32_t, std::vector<int32_t>> free_by_length;
  BlockLengths free_at;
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
  // Records a direct writer erased in place (kq_md_erase) while the index stood: for
  // each, the records that could still name it, taken from its words just before they
  // were cleared (its set list's entries, its attribute or carrier list's entries, the
  // sets it is nested in, what it owned, its owner and chain neighbours). Taking the
  // record again visits only these instead of the whole header area; a record without
  // an entry (erased in place behind the index, or linked where a chain could not say
  // so) is taken again with the scan. Filing a record drops its entry.
  std::unordered_map<int32_t, std::vector<int32_t>> erased_links;
  // The last area question and its answer, dropped by any filing or forgetting.
  bool answer_valid = false;
  double answer_box[4] = {0, 0, 0, 0};
  int32_t answer_classes = 0;
  std::vector<int32_t> answer;
};

// An entry of a class's creation order that still stands for its record.
bool seq_valid(const Index& x, int32_t c, size_t i);
// A value of the tree or the pending list is its record's filed box.
bool extent_value_current(const Index& x, const XValue& v);
// Before a question: the tree loaded again from the filed boxes, or the pending values
// put into it, as their numbers ask.
void settle_extents(Index& x);
// The model's index when it is built and still describes the areas (records a direct
// writer appended are taken in); null otherwise.
Index* fresh(int32_t m);

}  // namespace kqs

#endif
