/*
 * store_check.cpp - the model-invariant checker of the element store: kq_store_check
 * walks a model's areas and the index and says the first inconsistency it finds
 * (kq_store_check_reason).
 */
#include <algorithm>
#include <cstring>
#include <utility>
#include <string>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kq/kqut.h"
#include "platform/store/store_internal.h"
#include "platform/util/block_words.h"

using namespace kqs;

namespace {
std::string g_reason;
int32_t fail(const std::string& why) {
  g_reason = why;
  return 1;
}
}  // namespace

// Walks a model and verifies its areas: the used ends and capacities, the erased
// chain, that every record is live or chained, that the data area is a gapless run of
// blocks and every block a live record names is owned by it alone, owners, and both
// directions of every set link (an entry may name a record erased in place). Returns
// 0, or 1 with the reason in kq_store_check_reason().
KQ_EXPORT int32_t kq_store_check(int32_t model) {
  g_reason.clear();
  if (!model_loaded(model)) return fail("model not loaded");
  int32_t hend = mword(model, kMHeaderEnd), dend = mword(model, kMDataEnd);
  int32_t hcap = kq_md_capacity(model, 0), dcap = kq_md_capacity(model, 1);
  if (hend < 0 || hend % kRecordWords != 0 || hend > hcap) return fail("header end");
  if (dend < 0 || dend > dcap) return fail("data end");
  if (mword(model, kMHeaderCap) != hcap || mword(model, kMDataCap) != dcap)
    return fail("capacity words differ from the slot");
  int32_t records = hend / kRecordWords;
  std::vector<char> erased(static_cast<size_t>(records) + 1, 0);
  int32_t steps = 0;
  for (int32_t p = mword(model, kMErased); p != 0; p = H(model, p)) {
    if (p < 1 || (p - 1) % kRecordWords != 0 || p > hend) return fail("erased chain leaves the area");
    int32_t r = (p - 1) / kRecordWords;
    if (erased[r] || ++steps > records) return fail("erased chain loops");
    erased[r] = 1;
    for (int k = 1; k < kRecordWords; ++k)
      if (H(model, p + k) != 0 && !(k == kHStat && H(model, p + k) == kStClean))
        return fail("erased record not cleared at " + std::to_string(p));
  }
  // Data blocks: walk the run. The block starts are kept one bit a data word (a block's
  // owner is its control word, which nothing changes while the check runs), and so are
  // the blocks some record names: two bits a word instead of two words, so that the
  // check of a large model does not fault in and sweep tables twice the data area's size.
  const size_t bit_words = static_cast<size_t>(dend) / 64 + 1;
  std::vector<uint64_t> starts(bit_words, 0), named(bit_words, 0);
  const auto bit = [](const std::vector<uint64_t>& v, int32_t d) {
    return (v[static_cast<size_t>(d) / 64] >> (d % 64) & 1) != 0;
  };
  for (int32_t d = 1; d <= dend;) {
    int32_t len = D(model, d);
    // A zero word behind a block is the word a header-table shrink gave up (each
    // shrink leaves one): a one-word gap, never the start of the area.
    if (len == 0 && d > 1) {
      ++d;
      continue;
    }
    if (len < 2 || static_cast<int64_t>(d) + len - 1 > dend)
      return fail("bad block length at data index " + std::to_string(d));
    starts[static_cast<size_t>(d) / 64] |= uint64_t{1} << (d % 64);
    d += len;
  }
  // The owner of the block starting at d (a start, checked first).
  const auto block_owner = [&](int32_t d) { return D(model, d + 1); };
  // (carrier, attribute) pairs as the carriers' lists and as the attributes' lists give them.
  std::vector<std::pair<int32_t, int32_t>> from_carriers, from_attributes;
  std::vector<int32_t> chained(static_cast<size_t>(records) + 1, 0);  // members by owner word
  for (int32_t r = 0; r < records; ++r) {
    int32_t p = r * kRecordWords + 1;
    bool is_live = (H(model, p + kHStat) & kStLive) != 0;
    if (erased[r]) continue;
    if (!is_live) return fail("record neither live nor erased at " + std::to_string(p));
    const int which[4] = {kHData, kHData2, kHSet, kHAttr};
    for (int w : which) {
      int32_t d = H(model, p + w);
      if (d == 0) continue;
      if (d < 1 || d > dend || !bit(starts, d))
        return fail("block index not a block start, record " + std::to_string(p));
      // An attribute list a direct writer emptied by clearing its control word.
      if (w == kHData2 && block_owner(d) == 0) continue;
      if (block_owner(d) != p) return fail("block owner differs, record " + std::to_string(p));
      if (bit(named, d)) return fail("block shared, index " + std::to_string(d));
      named[static_cast<size_t>(d) / 64] |= uint64_t{1} << (d % 64);
    }
    int32_t owner = H(model, p + kHView);
    bool owner_erased = owner >= 1 && (owner - 1) % kRecordWords == 0 && owner <= hend &&
                        erased[(owner - 1) / kRecordWords];
    if (owner != 0 && !owner_erased && !live_at(model, owner))
      return fail("owner not live, record " + std::to_string(p));
    if (owner != 0 && !owner_erased && gt_of(model, p) != kGtAttribute &&
        !can_own(gt_of(model, owner)))
      return fail("owner cannot own, record " + std::to_string(p));
    // The owner's own record is checked in its turn: its data index is trusted here only
    // once it names a block start that the owner owns.
    const int32_t od = owner != 0 && !owner_erased ? H(model, owner + kHData) : 0;
    const bool owner_block = od == 0 || (od >= 1 && od <= dend && bit(starts, od) && block_owner(od) == owner);
    if (owner != 0 && !owner_erased && owner_block && has_chain(model, owner)) ++chained[owner / kRecordWords];
    int32_t s = H(model, p + kHSet);
    if (s != 0) {
      int32_t n = list_count(model, s);
      if (n < 0 || n > block_words(model, s) - 1) return fail("list count, record " + std::to_string(p));
      bool set = is_set_type(gt_of(model, p));
      for (int32_t k = 1; k <= n; ++k) {
        int32_t other = D(model, s + 2 + k);
        if (other >= 1 && (other - 1) % kRecordWords == 0 && other <= hend && erased[(other - 1) / kRecordWords])
          continue;  // a member or set erased in place by a direct store
        if (!live_at(model, other)) return fail("list entry not live, record " + std::to_string(p));
        // A named set nested in a named set: the link is kept on the holding side only.
        if (gt_of(model, p) == kGtNamedSet && gt_of(model, other) == kGtNamedSet) {
          if (other == p) return fail("named set holds itself, record " + std::to_string(p));
          continue;
        }
        if (set == is_set_type(gt_of(model, other)))
          return fail("set list names the wrong kind, record " + std::to_string(p));
        int32_t os = H(model, other + kHSet);
        bool back = false;
        for (int32_t j = 1; os && j <= list_count(model, os); ++j)
          back = back || D(model, os + 2 + j) == p;
        if (!back) return fail("set link one-sided, record " + std::to_string(p));
      }
    }
    // Attribute lists and carrier lists name each other, each entry once.
    int32_t al = att_list(model, p);
    if (al != 0) {
      int32_t n = list_count(model, al);
      if (n < 0 || n > block_words(model, al) - 1) return fail("attribute list count, record " + std::to_string(p));
      bool attribute = gt_of(model, p) == kGtAttribute;
      for (int32_t k = 1; k <= n; ++k) {
        int32_t other = D(model, al + 2 + k);
        if (other >= 1 && (other - 1) % kRecordWords == 0 && other <= hend && erased[(other - 1) / kRecordWords])
          continue;  // erased in place by a direct store
        if (!live_at(model, other) || attribute == (gt_of(model, other) == kGtAttribute))
          return fail("attribute list names the wrong element, record " + std::to_string(p));
        (attribute ? from_attributes : from_carriers).push_back(
            attribute ? std::pair{other, p} : std::pair{p, other});
      }
      std::vector<int32_t> entries(&D(model, al + 3), &D(model, al + 3) + n);
      std::sort(entries.begin(), entries.end());
      if (std::adjacent_find(entries.begin(), entries.end()) != entries.end())
        return fail("attribute list repeats, record " + std::to_string(p));
    }
    int32_t a = H(model, p + kHAttr);
    if (a != 0) {
      int32_t used = D(model, a + 2);
      int32_t cap = block_words(model, a) - 1;
      if (used < 0 || used > cap) return fail("attribute block overrun, record " + std::to_string(p));
      for (int32_t i = 0; i < used;) {
        int32_t n = D(model, a + 3 + i + 1);
        if (n < 0 || n > used - i - 2) return fail("attribute record overrun, record " + std::to_string(p));
        i += 2 + n;
      }
    }
  }
  std::sort(from_carriers.begin(), from_carriers.end());
  std::sort(from_attributes.begin(), from_attributes.end());
  if (from_carriers != from_attributes) return fail("attribute link one-sided");
  // Member chains: followed from the first member they reach every member the owner
  // words give, each once, with both links and the container words right.
  std::vector<int32_t> chain;
  for (int32_t r = 0; r < records; ++r) {
    int32_t c = r * kRecordWords + 1;
    if (erased[r] || !has_chain(model, c)) continue;
    if (chain_members(model, c, &chain)) {
      if (static_cast<int32_t>(chain.size()) != chained[c / kRecordWords])
        return fail("member chain misses members, container " + std::to_string(c));
      continue;
    }
    // A member erased in place by a direct store interrupts the chain until the store
    // next touches it (it then rebuilds the chain): followed both ways from the
    // container, each run must end at the container or at a record erased in place.
    for (int dir = 0; dir < 2; ++dir) {
      const int link = dir == 0 ? kHDown : kHUp;
      int32_t x = chain_word(model, c, dir == 0 ? kChainFirst : kChainLast);
      for (int32_t steps = 0; x != c; x = H(model, x + link)) {
        bool was_erased = x >= 1 && (x - 1) % kRecordWords == 0 && x <= hend &&
                          erased[(x - 1) / kRecordWords];
        if (was_erased) break;
        if (!live_at(model, x) || H(model, x + kHView) != c || ++steps > records)
          return fail("member chain broken, container " + std::to_string(c));
      }
    }
  }
  // A block whose owner does not name it (left by an erase in place, which clears only
  // the data block's control word) is dead space, not an inconsistency.
  if (const char* why = index_check(model)) return fail(why);
  if (const char* why = detail_list_check(model)) return fail(why);
  return 0;
}

KQ_EXPORT const char* kq_store_check_reason(void) { return g_reason.c_str(); }

