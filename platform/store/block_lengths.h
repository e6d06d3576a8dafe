// The lengths of the erased data blocks the store keeps (the index's free_at): data
// position -> length, in an array indexed by position, in pages of kPageWords
// positions made when a block in them is first filed and let go when their last one
// is forgotten. A group erase files one block per element in position order; a
// node-based map paid an allocation and a scattered chain for each, and any hash
// table a cache miss that grew with the table, where here consecutive blocks file
// into the same page. The pages never hold more words than the data area spans.
// Lengths are positive; a word of 0 is a position not filed.
#ifndef KQ_PLATFORM_STORE_BLOCK_LENGTHS_H
#define KQ_PLATFORM_STORE_BLOCK_LENGTHS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kqs {

class BlockLengths {
 public:
  static constexpr size_t kPageWords = 1024;

  // Files (or refiles) the block at d with its length (positive).
  void set(int32_t d, int32_t length) {
    if (d < 1 || length < 1) return;
    const size_t at = static_cast<size_t>(d);
    const size_t pg = at / kPageWords;
    if (pg >= pages_.size()) pages_.resize(pg + 1 + pages_.size() / 2);
    Page& p = pages_[pg];
    if (!p.words) p.words = std::make_unique<int32_t[]>(kPageWords);  // zeroed
    int32_t& w = p.words[at % kPageWords];
    if (w == 0) ++p.count, ++live_;
    w = length;
  }
  // The length filed for d, null when d is not filed.
  const int32_t* find(int32_t d) const {
    if (d < 1) return nullptr;
    const size_t at = static_cast<size_t>(d), pg = at / kPageWords;
    if (pg >= pages_.size() || !pages_[pg].words) return nullptr;
    const int32_t* w = &pages_[pg].words[at % kPageWords];
    return *w != 0 ? w : nullptr;
  }
  // Forgets d; false when it was not filed.
  bool erase(int32_t d) {
    if (d < 1) return false;
    const size_t at = static_cast<size_t>(d), pg = at / kPageWords;
    if (pg >= pages_.size() || !pages_[pg].words) return false;
    Page& p = pages_[pg];
    int32_t& w = p.words[at % kPageWords];
    if (w == 0) return false;
    w = 0;
    --live_;
    if (--p.count == 0) p.words.reset();
    return true;
  }
  size_t size() const { return live_; }
  // Calls f(d, length) for every filed block in position order.
  template <class F>
  void for_each(F f) const {
    for (size_t pg = 0; pg < pages_.size(); ++pg) {
      if (!pages_[pg].words) continue;
      for (size_t i = 0; i < kPageWords; ++i)
        if (const int32_t w = pages_[pg].words[i]; w != 0) f(static_cast<int32_t>(pg * kPageWords + i), w);
    }
  }

 private:
  struct Page {
    std::unique_ptr<int32_t[]> words;
    size_t count = 0;  // filed positions in the page
  };
  std::vector<Page> pages_;
  size_t live_ = 0;
};

}  // namespace kqs

#endif
