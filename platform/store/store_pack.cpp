/*
 * store_pack.cpp - the header side of packing a model, and the symbol check asked
 * before a drawing is filed in the older drawing form (declared in kq/kqvmi_show.h).
 *
 * C_mgrpl_hdpack(2, &r) drops the erased records at the end of the active model's
 * header area: only records the store erased itself (nothing names them), from the
 * end down to the first record that is live or was erased in place by another library
 * (a set may still name that one). Every live record keeps its position; the dropped
 * records leave the erased-record chain, which keeps its order otherwise; the index is
 * built again (kq_md_touch).
 */
#include <vector>

#include "kq/kqvmi_show.h"
#include "kq/md_slot.h"
#include "platform/dialogue/trace.h"
#include "platform/store/store_internal.h"

using namespace kqs;

KQ_EXPORT int32_t C_mgrpl_hdpack(int32_t mode, int32_t* status) {
  const int32_t m = kq::bw(MD, 3);
  int32_t st = kOk;
  if (mode != 2) st = kBadArgument;
  else if (!model_loaded(m)) st = kBadPointer;
  if (st != kOk) {
    if (status) *status = st;
    return st;
  }
  const int32_t old_end = mword(m, kMHeaderEnd);
  int32_t end = old_end;
  while (end >= kRecordWords) {
    const int32_t p = end - kRecordWords + 1;
    if (H(m, p + kHStat) != kStClean) break;
    end = p - 1;
  }
  if (end != old_end) {
    // The erased chain without the dropped records, in its order.
    std::vector<int32_t> kept;
    for (int32_t p = mword(m, kMErased), guard = 0; p != 0 && guard <= old_end / kRecordWords;
         p = H(m, p), ++guard) {
      if (p < 1 || p > old_end) break;
      if (p <= end) kept.push_back(p);
    }
    int32_t next = 0;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
      H(m, *it) = next;
      next = *it;
    }
    mword(m, kMErased) = next;
    for (int32_t w = end + 1; w <= old_end; ++w) H(m, w) = 0;
    mword(m, kMHeaderEnd) = end;
    kq_md_touch(m);
    kq_trace("store", "header pack %d: %d records dropped", m, (old_end - end) / kRecordWords);
  }
  if (status) *status = kOk;
  return kOk;
}

// The store keeps no symbol in a form the older drawing form cannot file.
KQ_EXPORT int32_t C_meqry_chksym(void) { return 0; }
