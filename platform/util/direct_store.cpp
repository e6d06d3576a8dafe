/*
 * direct_store.cpp - the rules for storing words directly into the current model's
 * areas, for the libraries that erase records in place, shrink tables, clear work
 * words and append words without going through the element store.
 *
 * Functions: kq_md_grow, kq_md_store, kq_md_erase. They are the rules of the model
 * areas, shared by every library that stores directly (and by the element store).
 *
 * Area growth rule: before word i of an area is stored, an area whose capacity is
 * below i is reallocated to exactly i words; the slot, MODEL word 30 or 31 and the
 * base words follow. Group list rule: before header word i is stored, the temporary
 * group list is extended to cover element number i / 12. Erasing in place: the data
 * block's control word becomes 0; the record's first word takes the previous head of
 * the erased chain (MODEL word 3), its other eleven words 0, and the chain head becomes
 * the record; the element store is told first, so that it keeps what still names the
 * record and taking it again does not scan the header area. A store that cannot be made (memory exhausted) gives message 4 and is
 * skipped; unlike the bare rule, the caller is told with 212 so that it can end its
 * operation and restore its backup instead of carrying on with a truncated model.
 */
#include <cstring>

#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_erased.h"
#include "kq/md_slot.h"
#include "platform/util/block_words.h"

namespace {
constexpr int32_t kNoMemory = 212;
constexpr int32_t kBadArgument = 300;
}  // namespace

KQ_EXPORT int32_t kq_md_grow(int32_t area, int32_t i) {
  int32_t m = MD.w[2];
  if (!kq_md_valid(m) || (area != 0 && area != 1) || i < 1) return kBadArgument;
  int32_t cap = kq_md_capacity(m, area);
  if (i <= cap) return 0;
  void* grown = C_subcore_realloc(kq_md_area(m, area), static_cast<size_t>(i) * 4);
  if (grown == nullptr) {
    C_subcore_msgflg(4);
    return kNoMemory;
  }
  std::memset(static_cast<int32_t*>(grown) + cap, 0, static_cast<size_t>(i - cap) * 4);
  kq_md_moved(m, area, grown);
  kq_md_slotw(m)[area == 0 ? 1 : 3] = i;
  MODEL.w[area == 0 ? 30 : 31] = i;
  kq_md_point_base();
  return 0;
}

KQ_EXPORT int32_t kq_md_store(int32_t area, int32_t i, int32_t value) {
  int32_t st = kq_md_grow(area, i);
  if (st != 0) return st;
  (area == 0 ? kq_md4h(i) : kq_md4d(i)) = value;
  return 0;
}

KQ_EXPORT int32_t kq_md_erase(int32_t p) {
  int32_t m = MD.w[2];
  if (!kq_md_valid(m) || p < 1 || (p - 1) % 12 != 0) return kBadArgument;
  // The store keeps what still names the record before its words are cleared.
  kq_store_erasing_in_place(m, p);
  int32_t failed = 0;
  int32_t e[2] = {m, p};
  int32_t d = C_mgqry_getdtptr(e);
  if (d > 0 && kq_md_store(1, d + 1, 0) != 0) failed = kNoMemory;
  bool head_stored = false;
  for (int32_t i = p; i <= p + 11; ++i) {
    C_group_extend(i / 12);  // a chunk that cannot be had: message 4, the store goes on
    int32_t v = i == p ? MODEL.w[3] : 0;
    if (kq_md_store(0, i, v) != 0) {
      failed = kNoMemory;
      continue;
    }
    if (i == p) head_stored = true;
  }
  // The chain head moves only when the record's link word was stored.
  if (head_stored) MODEL.w[3] = p;
  return failed;
}
