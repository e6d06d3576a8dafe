/*
 * store_show_erase.cpp - what the show, no-show and erase command asks of the store
 * beside the core interface (declared in include/kq/kqvmi_show.h):
 *
 *   C_meqry_getsdt        a double of an element's own data (the sign of a dimension)
 *   C_mgqry_qrywrktb      take a work bit of its own for a run, C_mgrpl_rplwrktb gives it
 *                         back (cleared on every record of the model)
 *   the collected view    C_mgrpl_sho(12 | 11) and C_meers_setutl(17 | 16) while the
 *                         command runs (GPCOM2 word 23 = 1): the elements shown as
 *                         collected, kept beside the model; no stored SHOW or BRIGHT bit
 *                         changes
 *   C_mgqry_mdlchk        may the active model be packed (0 or 20), C_mgrpl_mdlrecvr
 *                         mends what erasures in place left, C_mgqry_mdlchk2 checks it
 *                         again, C_mgrpl_pack reclaims the erased data blocks
 *
 * The pack keeps every header record where it is, so element pointers held anywhere
 * (the temporary group, the fence words, other models' references) stay good; it moves
 * the live data blocks down over the erased ones, in order, and re-points the four
 * block words of each live record (DATA2, DATA, SET, ATTRIB). Nothing else names a
 * data index.
 */
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqut.h"
#include "kq/kqvmi_show.h"
#include "platform/dialogue/trace.h"
#include "platform/store/store_internal.h"

using namespace kqs;

namespace {

// Work bits 24 to 31 are handed out as tables; lower bits stay the callers' own.
constexpr int32_t kFirstTableBit = 24, kLastTableBit = 31;
uint32_t g_tables_taken = 0;

std::set<std::pair<int32_t, int32_t>>& collected() {
  static std::set<std::pair<int32_t, int32_t>> s;
  return s;
}

constexpr int kBlockWords[] = {kHData2, kHData, kHSet, kHAttr};

// The live record that names data block d through one of its block words, or 0.
bool block_owned(int32_t m, int32_t d, int32_t hend) {
  const int32_t owner = D(m, d + 1);
  if (owner < 1 || owner > hend || (owner - 1) % kRecordWords != 0 || !live_at(m, owner)) return false;
  for (int w : kBlockWords)
    if (H(m, owner + w) == d) return true;
  return false;
}

}  // namespace

KQ_EXPORT int32_t C_meqry_getsdt(const int32_t* e, int32_t /*one*/, int32_t index, double* value) {
  if (value) *value = 0;
  Ep x = live(e);
  if (!x || value == nullptr || index < 0) return kBadPointer;
  const int32_t d = H(x.model, x.pos + kHData);
  if (block_words(x.model, d) < 2 * index + 2) return 1;
  std::memcpy(value, &D(x.model, d + 2 + 2 * index), sizeof(double));
  return kOk;
}

KQ_EXPORT int32_t C_mgqry_qrywrktb(int32_t* table) {
  if (table == nullptr) return kBadArgument;
  *table = 0;
  for (int32_t b = kFirstTableBit; b <= kLastTableBit; ++b) {
    if (g_tables_taken & (1u << b)) continue;
    g_tables_taken |= 1u << b;
    *table = b;
    return kOk;
  }
  return 1;
}

KQ_EXPORT int32_t C_mgrpl_rplwrktb(const int32_t* table) {
  if (table == nullptr || *table < kFirstTableBit || *table > kLastTableBit ||
      !(g_tables_taken & (1u << *table)))
    return kBadArgument;
  const int32_t m = kq::bw(MD, 2);
  if (model_loaded(m)) {
    const int32_t end = mword(m, kMHeaderEnd);
    const int32_t bit = static_cast<int32_t>(1u << *table);
    for (int32_t p = 1; p + kRecordWords - 1 <= end; p += kRecordWords)
      if (live_at(m, p)) H(m, p + kHWork) &= ~bit;
  }
  g_tables_taken &= ~(1u << *table);
  return kOk;
}

// The collected view: 12 (or 17) shows e as collected, 11 (or 16) ends it for e.
bool kqs_collected_view(int32_t mode, const int32_t* e, int32_t* status) {
  if (GPCOM2.w[23] != 1 || (mode != 11 && mode != 12)) return false;
  Ep x = live(e);
  if (!x) {
    *status = kBadPointer;
    return true;
  }
  try {
    if (mode == 12) collected().insert({x.model, x.pos});
    else collected().erase({x.model, x.pos});
  } catch (...) {
    *status = kNoMemory;
    return true;
  }
  kq_trace("redraw", "%s %d/%d", mode == 12 ? "collected" : "uncollected", x.model, x.pos);
  *status = kOk;
  return true;
}

KQ_EXPORT int32_t kq_store_collected(const int32_t* e) {
  return e != nullptr && live(e) && collected().count({e[0], e[1]}) ? 1 : 0;
}
KQ_EXPORT int32_t kq_store_collected_count(void) { return static_cast<int32_t>(collected().size()); }
KQ_EXPORT void kq_store_collected_clear(void) { collected().clear(); }

// 0 the model may be packed; 20 it may, and holds records erased in place that the
// recovery takes in; 30 its check fails (nothing may be packed); 150 no such model.
KQ_EXPORT int32_t C_mgqry_mdlchk(int32_t* status) {
  int32_t st = kOk;
  const int32_t m = kq::bw(MD, 3);
  if (!model_loaded(m)) st = kBadPointer;
  else if (kq_inject_hit("C_mgqry_mdlchk")) st = 30;
  else if (kq_store_check(m) != 0) st = 30;
  else {
    const int32_t end = mword(m, kMHeaderEnd);
    for (int32_t p = 1; p + kRecordWords - 1 <= end && st == kOk; p += kRecordWords)
      if (!live_at(m, p) && H(m, p + kHStat) == 0) st = 20;
  }
  if (status) *status = st;
  return st;
}

// Mends what other libraries' erasures in place left in model m: member chains are
// rebuilt from the owner words wherever a link meets such a record.
KQ_EXPORT int32_t C_mgrpl_mdlrecvr(int32_t m) {
  if (!model_loaded(m)) return kBadPointer;
  const int32_t end = mword(m, kMHeaderEnd);
  for (int32_t p = 1; p + kRecordWords - 1 <= end; p += kRecordWords)
    if (live_at(m, p) && has_chain(m, p)) chain_repair(m, p);
  return kOk;
}

// Mode 5: the model's check after the recovery; 0 clean, 30 not.
KQ_EXPORT int32_t C_mgqry_mdlchk2(int32_t mode, int32_t m) {
  if (!model_loaded(m)) return kBadPointer;
  if (mode != 5) return kBadArgument;
  return kq_store_check(m) == 0 ? kOk : 30;
}

KQ_EXPORT int32_t C_mgrpl_pack(void) {
  const int32_t m = kq::bw(MD, 3);
  if (!model_loaded(m)) return kBadPointer;
  const int32_t hend = mword(m, kMHeaderEnd), dend = mword(m, kMDataEnd);
  std::vector<std::pair<int32_t, int32_t>> moves;  // old index, new index
  int32_t to = 1, reclaimed = 0;
  try {
    for (int32_t d = 1; d <= dend;) {
      const int32_t len = D(m, d);
      if (len <= 0) {  // a one-word gap
        ++d, ++reclaimed;
        continue;
      }
      if (block_owned(m, d, hend)) {
        if (d != to) std::memmove(&D(m, to), &D(m, d), static_cast<size_t>(len) * sizeof(int32_t));
        moves.emplace_back(d, to);
        to += len;
      } else {
        reclaimed += len;
      }
      d += len;
    }
  } catch (...) {
    return kNoMemory;
  }
  // Re-point the block words: moves are in ascending order of the old index.
  for (int32_t p = 1; p + kRecordWords - 1 <= hend; p += kRecordWords) {
    if (!live_at(m, p)) continue;
    for (int w : kBlockWords) {
      const int32_t d = H(m, p + w);
      if (d <= 0) continue;
      auto it = std::lower_bound(moves.begin(), moves.end(), std::make_pair(d, 0));
      // A block word naming no kept block is an attribute list whose control word a
      // direct writer cleared: it already counts as no list.
      H(m, p + w) = it != moves.end() && it->first == d ? it->second : 0;
    }
  }
  for (int32_t d = to; d <= dend; ++d) D(m, d) = 0;
  mword(m, kMDataEnd) = to - 1;
  kq_md_touch(m);
  kq_trace("store", "pack %d: %d data words reclaimed", m, reclaimed);
  return kOk;
}
