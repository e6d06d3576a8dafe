/*
 * store_query.cpp - the read side of the element store: pointer checks, header
 * fields, links, data words and attribute records.
 *
 * Every query resolves the element pointer first; a pointer that does not name a live
 * element of a loaded model answers 0 (or the call's error status) and reads nothing.
 * Data index i of an element is data-area word d + 2 + i, so index -2 is the block
 * length and -1 the control word; reads never go past the block.
 */
#include <algorithm>
#include <unordered_map>

#include "kq/md_slot.h"
#include "platform/store/store_internal.h"
#include "platform/util/block_words.h"

using namespace kqs;

namespace {

int32_t hword(const int32_t* e, int w) {
  Ep x = live(e);
  return x ? H(x.model, x.pos + w) : 0;
}
int32_t stat_bit(const int32_t* e, int32_t bit) { return (hword(e, kHStat) & bit) ? 1 : 0; }

// The attribute record of a code inside the attribute block: index of its code word
// (data-area index), 0 when missing.
int32_t find_record(int32_t model, int32_t a, int32_t code) {
  if (a == 0) return 0;
  int32_t used = D(model, a + 2);
  for (int32_t i = 0; i < used;) {
    int32_t at = a + 3 + i;
    if (D(model, at) == code) return at;
    i += 2 + D(model, at + 1);
  }
  return 0;
}

}  // namespace

namespace kqs {
int32_t attr_record(int32_t model, int32_t p, int32_t code) {
  return find_record(model, H(model, p + kHAttr), code);
}
}  // namespace kqs

KQ_EXPORT void C_mgqry_ptrchk(const int32_t* e, int32_t* status) {
  if (status) *status = live(e) ? kOk : kBadPointer;
}

KQ_EXPORT int32_t C_mgqry_getgt(const int32_t* e) {
  Ep x = live(e);
  return x ? gt_of(x.model, x.pos) : 0;
}
KQ_EXPORT int32_t C_mgqry_getsgt(const int32_t* e) {
  Ep x = live(e);
  return x ? sgt_of(x.model, x.pos) : 0;
}
KQ_EXPORT int32_t C_mgqry_getshob(const int32_t* e) { return stat_bit(e, kStShow); }
// The one header LW field; on part elements it is read as the hollow flag.
KQ_EXPORT int32_t C_mgqry_gethlw(const int32_t* e) { return hword(e, kHType) & 0xff; }
KQ_EXPORT int32_t C_mgqry_gethls(const int32_t* e) {
  return static_cast<int16_t>(hword(e, kHStyle) & 0xffff);
}
KQ_EXPORT int32_t C_mgqry_gethcolr(const int32_t* e) { return hword(e, kHStyle) >> 16; }
KQ_EXPORT int32_t C_mgqry_getstats(const int32_t* e) {
  return hword(e, kHStat) & ~(kStLive | kStOwns);
}
KQ_EXPORT int32_t C_mgqry_getwork(const int32_t* e) { return hword(e, kHWork); }
KQ_EXPORT int32_t C_mgqry_getworkb(int32_t bit, const int32_t* e) {
  if (bit < 0 || bit > 31) return 0;
  return (static_cast<uint32_t>(hword(e, kHWork)) >> bit) & 1u;
}
KQ_EXPORT int32_t C_mgqry_getwrkb(const int32_t* e) { return stat_bit(e, kStBndWork); }
KQ_EXPORT int32_t C_meqry_getnbxb(const int32_t* e) { return stat_bit(e, kStNbx); }
KQ_EXPORT int32_t C_mgqry_getpsho(const int32_t* e) { return stat_bit(e, kStPartShow); }
KQ_EXPORT int32_t C_mgqry_gethidb(const int32_t* e) { return stat_bit(e, kStHidden); }
KQ_EXPORT int32_t C_mgqry_getbrtb(const int32_t* e) { return stat_bit(e, kStBright); }

KQ_EXPORT int32_t C_mgqry_rtrvhd(const int32_t* e, int32_t* h, int32_t* length) {
  Ep x = live(e);
  if (!x || h == nullptr) return kBadPointer;
  int32_t m = x.model, p = x.pos;
  int32_t w1 = H(m, p + kHType), w2 = H(m, p + kHEnds), w3 = H(m, p + kHStyle);
  int32_t st = H(m, p + kHStat);
  h[0] = w1 >> 16;
  h[1] = static_cast<int8_t>((w1 >> 8) & 0xff);
  h[2] = st & kStShow;
  h[3] = static_cast<int16_t>(w3 & 0xffff);
  h[4] = w1 & 0xff;
  h[5] = w3 >> 16;
  h[6] = w2 >> 24;
  h[7] = static_cast<int8_t>((w2 >> 16) & 0xff);
  h[8] = H(m, p + kHView);
  h[9] = 0;
  h[10] = (st & kStEraseProt) ? 1 : 0;
  h[11] = static_cast<int16_t>(w2 & 0xffff);
  h[12] = (st & kStBright) ? 1 : 0;
  h[13] = H(m, p + kHData2);
  h[14] = H(m, p + kHData);
  h[15] = H(m, p + kHSet);
  h[16] = H(m, p + kHAttr);
  h[17] = H(m, p + kHUp);
  h[18] = H(m, p + kHDown);
  h[19] = 0;
  if (length) *length = block_words(m, H(m, p + kHData));
  return kOk;
}

KQ_EXPORT int32_t C_mgqry_retrvh(const int32_t* e, int32_t* hdr10, int32_t* length) {
  int32_t h[20];
  int32_t st = C_mgqry_rtrvhd(e, h, length);
  if (st != kOk || hdr10 == nullptr) return st == kOk ? kBadArgument : st;
  for (int k = 0; k < 8; ++k) hdr10[k] = h[k];
  hdr10[8] = hdr10[9] = 0;
  return kOk;
}

KQ_EXPORT int32_t C_mgqry_gethdr(const int32_t* e, int32_t* gt, int32_t* sgt, int32_t* show,
                                 int32_t* length) {
  int32_t h[20], len = 0;
  int32_t st = C_mgqry_rtrvhd(e, h, &len);
  if (st != kOk) return st;
  if (gt) *gt = h[0];
  if (sgt) *sgt = h[1];
  if (show) *show = h[2];
  if (length) *length = len;
  return kOk;
}

KQ_EXPORT int32_t C_mgqry_getvwptr(const int32_t* e) { return hword(e, kHView); }
KQ_EXPORT int32_t C_mgqry_getstptr(const int32_t* e) { return hword(e, kHSet); }
KQ_EXPORT int32_t C_mgqry_getupptr(const int32_t* e) { return hword(e, kHUp); }
KQ_EXPORT int32_t C_mgqry_getdwptr(const int32_t* e) { return hword(e, kHDown); }
KQ_EXPORT int32_t C_mgqry_getdtptr(const int32_t* e) { return hword(e, kHData); }
KQ_EXPORT int32_t C_mgqry_getd2ptr(const int32_t* e) { return hword(e, kHData2); }

KQ_EXPORT int32_t C_mgqry_getdleng(const int32_t* e) {
  Ep x = live(e);
  return x ? block_words(x.model, H(x.model, x.pos + kHData)) : 0;
}

// Parent k (1-based) of an element: the k-th set it belongs to; for a named set nested
// in others, the k-th of those in position order.
KQ_EXPORT int32_t C_mgqry_getpar(const int32_t* e, int32_t /*one*/, int32_t index, int32_t* parent) {
  Ep x = live(e);
  put_ep(parent, {});
  if (x && gt_of(x.model, x.pos) == kGtNamedSet) {
    std::vector<int32_t> parents = index_set_parents(x.model, x.pos);
    if (index < 1 || index > static_cast<int32_t>(parents.size())) return 1;
    put_ep(parent, {x.model, parents[static_cast<size_t>(index - 1)]});
    return 0;
  }
  if (!x || is_set_type(gt_of(x.model, x.pos))) return 1;
  int32_t d = H(x.model, x.pos + kHSet);
  if (index < 1 || index > list_count(x.model, d)) return 1;
  put_ep(parent, {x.model, D(x.model, d + 2 + index)});
  return 0;
}

// Member k (1-based) of a set; (0, 0) after the last.
// Member index (from 1) of a set; of an element that owns components without being a
// container (an annotation, a compound), its index-th component in position order (the
// order of C_meqry_splchk).
KQ_EXPORT int32_t C_meqry_getmem(const int32_t* set, int32_t /*one*/, int32_t index, int32_t* member) {
  Ep x = live(set);
  put_ep(member, {});
  if (!x) return 1;
  const int32_t gt = gt_of(x.model, x.pos);
  if (!is_set_type(gt)) {
    if (is_container(gt) || !can_own(gt) || index < 1) return 1;
    const std::vector<int32_t> parts = index_children(x.model, x.pos);
    if (static_cast<size_t>(index) > parts.size()) return 1;
    put_ep(member, {x.model, parts[static_cast<size_t>(index - 1)]});
    return 0;
  }
  int32_t d = H(x.model, x.pos + kHSet);
  if (index < 1 || index > list_count(x.model, d)) return 1;
  put_ep(member, {x.model, D(x.model, d + 2 + index)});
  return 0;
}

KQ_EXPORT int32_t C_meqry_memcnt(const int32_t* set) {
  Ep x = live(set);
  if (!x || !is_set_type(gt_of(x.model, x.pos))) return 0;
  return list_count(x.model, H(x.model, x.pos + kHSet));
}

// Part element data word 11 holds its part header's position.
KQ_EXPORT int32_t C_meqry_getpahdr(const int32_t* pe) {
  Ep x = live(pe);
  if (!x || gt_of(x.model, x.pos) != kGtPartElement) return 0;
  int32_t d = H(x.model, x.pos + kHData);
  return block_words(x.model, d) > 11 ? D(x.model, d + 2 + 11) : 0;
}

// The part element of a part header: the one header data word 30 records when it
// places the header, else the part element whose header link names it (lowest
// position).
KQ_EXPORT int32_t C_meqry_getpaptr(const int32_t* header) {
  Ep x = live(header);
  if (!x) return 0;
  int32_t hd = H(x.model, x.pos + kHData);
  if (block_words(x.model, hd) > kPartElementWord) {
    int32_t q = D(x.model, hd + 2 + kPartElementWord);
    int32_t pe[2] = {x.model, q};
    if (q != 0 && live_at(x.model, q) && C_meqry_getpahdr(pe) == x.pos) return q;
  }
  for (int32_t p : index_of_type(x.model, kGtPartElement)) {
    int32_t e[2] = {x.model, p};
    if (C_meqry_getpahdr(e) == x.pos) return p;
  }
  return 0;
}

// Part header data word 28: the contour element, 0 none.
KQ_EXPORT int32_t C_meqry_gtcntptr(const int32_t* header) {
  Ep x = live(header);
  if (!x) return 0;
  int32_t d = H(x.model, x.pos + kHData);
  return block_words(x.model, d) > 28 ? D(x.model, d + 2 + 28) : 0;
}

KQ_EXPORT int32_t C_mgqry_getmcurp(int32_t model) {
  if (!model_loaded(model)) return 0;
  int32_t p = ctx().current_part[model];
  return live_at(model, p) ? p : 0;
}

// The registered model header element of a kind in the current model; 0 when found.
// The registered model header element of each code is kept from one call to the next
// (C_merpl_setmdlh registers one element per code and clears the others), checked on
// every use (live, registered, of the code, areas not replaced since), so that asking
// for the header table or the symbol table does not scan the header area each time.
namespace {
struct KeptMdlh {
  uint32_t generation;
  int32_t pos;
  int32_t scanned = 0;  // pos 0: the header end the scan that found none reached
};
std::unordered_map<int64_t, KeptMdlh>& kept_mdlh() {
  static std::unordered_map<int64_t, KeptMdlh> kept;
  return kept;
}
int64_t mdlh_key(int32_t m, int32_t code) { return (static_cast<int64_t>(m) << 32) ^ static_cast<uint32_t>(code); }
}  // namespace

void kqs::remember_mdlh(int32_t m, int32_t code, int32_t p) {
  kept_mdlh()[mdlh_key(m, code)] = {kq_md_generation(m), p, 0};
}

void kqs::forget_mdlh(int32_t m, int32_t code) { kept_mdlh().erase(mdlh_key(m, code)); }

int32_t kqs::find_mdlh(int32_t m, int32_t code, bool trust_none) {
  if (!model_loaded(m)) return 0;
  int32_t end = mword(m, kMHeaderEnd);
  // A scan that found none stands for the records it passed while the areas are not
  // replaced: a record is registered only through the store (C_merpl_setmdlh, or
  // C_mgrpl_chgstats, which forgets the answer), so only records appended since (by a
  // direct writer) are looked at again. Asking for an absent code (the symbol table of a
  // model that has none, at every part transfer) so costs the new records, not a scan.
  int32_t from = 1;
  auto it = kept_mdlh().find(mdlh_key(m, code));
  if (it != kept_mdlh().end()) {
    const int32_t p = it->second.pos;
    const bool current = it->second.generation == kq_md_generation(m);
    if (current && p == 0 && trust_none) return 0;
    if (current && p >= 1 && p + kRecordWords - 1 <= end && live_at(m, p) && (H(m, p + kHStat) & kStModelHdr) &&
        gt_of(m, p) == code)
      return p;
    if (current && p == 0) from = std::min(it->second.scanned, end) + 1;
    kept_mdlh().erase(it);
  }
  for (int32_t p = from; p + kRecordWords - 1 <= end; p += kRecordWords) {
    if (live_at(m, p) && (H(m, p + kHStat) & kStModelHdr) && gt_of(m, p) == code) {
      kqs::remember_mdlh(m, code, p);
      return p;
    }
  }
  kept_mdlh()[mdlh_key(m, code)] = {kq_md_generation(m), 0, end};
  return 0;
}

KQ_EXPORT int32_t C_meqry_getmdlh(int32_t code, int32_t* out) {
  put_ep(out, {});
  int32_t m = kq::bw(MD, 2);
  if (!model_loaded(m)) return 1;
  const int32_t p = kqs::find_mdlh(m, code, false);
  if (p == 0) return 1;
  put_ep(out, {m, p});
  return 0;
}

// count data words from data index `index` (-2 the block length, -1 the control word).
KQ_EXPORT int32_t C_mgqry_retrve_l(const int32_t* e, int32_t count, int32_t index, int32_t* out) {
  Ep x = live(e);
  if (!x || out == nullptr || count < 0) return kBadArgument;
  int32_t d = H(x.model, x.pos + kHData);
  if (d == 0) return count == 0 ? kOk : kBadArgument;
  int64_t last = static_cast<int64_t>(index) + count;
  if (index < -2 || last > block_words(x.model, d)) return kBadArgument;
  for (int32_t k = 0; k < count; ++k) out[k] = D(x.model, d + 2 + index + k);
  return kOk;
}

// count doubles from 0-based double index first (double i = data words 2i, 2i + 1).
KQ_EXPORT int32_t C_mgqry_retrve(const int32_t* e, int32_t count, int32_t first, double* out) {
  Ep x = live(e);
  if (!x || out == nullptr || count < 0 || first < 0) return kBadArgument;
  int32_t d = H(x.model, x.pos + kHData);
  if (2LL * (first + count) > block_words(x.model, d)) return kBadArgument;
  if (count > 0) std::memcpy(out, &D(x.model, d + 2 + 2 * first), static_cast<size_t>(count) * 8);
  return kOk;
}

// count 16-bit halves from 1-based half index of the data (half 1 = low half of word 0).
KQ_EXPORT int32_t C_mgqry_retrvp(const int32_t* e, int32_t count, int32_t half, int16_t* out) {
  Ep x = live(e);
  if (!x || out == nullptr || count < 0 || half < 1) return kBadArgument;
  int32_t d = H(x.model, x.pos + kHData);
  if (static_cast<int64_t>(half) - 1 + count > 2LL * block_words(x.model, d)) return kBadArgument;
  const int16_t* base = reinterpret_cast<const int16_t*>(&D(x.model, d + 2));
  for (int32_t k = 0; k < count; ++k) out[k] = base[half - 1 + k];
  return kOk;
}

// Attribute record by code: 0 when it exists (up to `words` words copied into out and
// its length into *length), 1 when missing.
KQ_EXPORT int32_t C_mgqry_retadta(const int32_t* e, int32_t words, int32_t /*one*/, int32_t code,
                                  int32_t* length, int32_t* out) {
  Ep x = live(e);
  if (length) *length = 0;
  if (!x) return 1;
  int32_t at = attr_record(x.model, x.pos, code);
  if (at == 0) return 1;
  int32_t n = D(x.model, at + 1);
  if (length) *length = n;
  for (int32_t k = 0; out && k < n && k < words; ++k) out[k] = D(x.model, at + 2 + k);
  return 0;
}

// Field 1-4 of symbol-table entry i (0-based) of the current model's table (3004).
KQ_EXPORT int32_t C_meqry_gtssydat(int32_t entry, int32_t field) {
  int32_t t[2];
  if (C_meqry_getmdlh(3004, t) != 0 || entry < 0 || field < 1 || field > 4) return -1;
  int32_t d = H(t[0], t[1] + kHData);
  if (4LL * entry + field > block_words(t[0], d)) return -1;
  return D(t[0], d + 2 + 4 * entry + field - 1);
}

KQ_EXPORT int32_t C_merpl_ptssydat(int32_t entry, int32_t field, int32_t value) {
  int32_t t[2];
  if (C_meqry_getmdlh(3004, t) != 0 || entry < 0 || field < 1 || field > 4) return kBadArgument;
  int32_t d = H(t[0], t[1] + kHData);
  if (4LL * entry + field > block_words(t[0], d)) return kBadArgument;
  D(t[0], d + 2 + 4 * entry + field - 1) = value;
  return kOk;
}
