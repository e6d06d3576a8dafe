/*
 * store_change.cpp - the write side of the element store: data replacement,
 * attribute records, header words and bits, links, model header registration,
 * display calls, erasure and set membership.
 *
 * Each call resolves its element pointer first and changes nothing for a pointer that
 * is not a live element (status 150, or 1 where the call answers 0/1). Display calls
 * only keep the show and bright bits: drawing the model is the host's business.
 * Attribute records live in one block per element: [length][owner][used words]
 * [code][n][n words]...; replacing a record rewrites the block in place or moves it
 * to the end of the data area.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dialogue/ssr.h"
#include "platform/dialogue/trace.h"
#include "kq/kqut.h"
#include "kq/kqvmi_show.h"
#include "platform/store/store_internal.h"
#include "platform/util/block_words.h"

using namespace kqs;

namespace {

int32_t set_bits(const int32_t* e, int w, int32_t mask, int32_t value) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  int32_t& word = H(x.model, x.pos + w);
  word = value ? (word | mask) : (word & ~mask);
  return kOk;
}

int32_t set_field(const int32_t* e, int w, int32_t mask, int shift, int32_t value) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  int32_t& word = H(x.model, x.pos + w);
  uint32_t u = static_cast<uint32_t>(word) & ~(static_cast<uint32_t>(mask) << shift);
  u |= (static_cast<uint32_t>(value) & static_cast<uint32_t>(mask)) << shift;
  word = static_cast<int32_t>(u);
  return kOk;
}

int32_t set_word(const int32_t* e, int w, int32_t value) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  H(x.model, x.pos + w) = value;
  return kOk;
}

}  // namespace

KQ_EXPORT int32_t C_mgrpl_replce_l(const int32_t* e, int32_t count, int32_t index,
                                   const int32_t* data) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  int32_t d = H(x.model, x.pos + kHData);
  if (count < 0 || index < 0 || data == nullptr ||
      static_cast<int64_t>(index) + count > block_words(x.model, d))
    return kBadArgument;
  if (count > 0) std::memcpy(&D(x.model, d + 2 + index), data, static_cast<size_t>(count) * 4);
  if (gt_of(x.model, x.pos) == kGtAttribute) index_record(x.model, x.pos);  // its text may have changed
  else index_extent_changed(x.model, x.pos, index, count, false);  // its box may have changed
  return kOk;
}

KQ_EXPORT int32_t C_mgrpl_replce(const int32_t* e, int32_t count, int32_t first,
                                 const double* data) {
  if (count < 0 || first < 0 || count > (1 << 28) || first > (1 << 28)) return kBadArgument;
  return C_mgrpl_replce_l(e, 2 * count, 2 * first, reinterpret_cast<const int32_t*>(data));
}

// Adds or replaces the attribute record `code` of an element; 0 done.
KQ_EXPORT int32_t C_mgrpl_repadta(const int32_t* e, int32_t /*one*/, int32_t code, int32_t words,
                                  const int32_t* data) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  if (words < 0 || words > (1 << 24) || (words > 0 && data == nullptr)) return kBadArgument;
  if (kq_inject_hit("C_mgrpl_repadta")) return kFull;  // a full model (tests)
  int32_t m = x.model, p = x.pos;
  int32_t a = H(m, p + kHAttr);
  // Build the new record list, then store it (in place when it fits).
  std::vector<int32_t> recs;
  int32_t used = a ? D(m, a + 2) : 0;
  for (int32_t i = 0; i < used;) {
    int32_t at = a + 3 + i, n = D(m, at + 1);
    if (D(m, at) != code) recs.insert(recs.end(), &D(m, at), &D(m, at) + 2 + n);
    i += 2 + n;
  }
  recs.push_back(code);
  recs.push_back(words);
  recs.insert(recs.end(), data, data + words);
  int32_t need = 1 + static_cast<int32_t>(recs.size());
  int32_t st = grow_block(m, p, kHAttr, need);
  if (st != kOk) return st;
  a = H(m, p + kHAttr);
  D(m, a + 2) = static_cast<int32_t>(recs.size());
  std::memcpy(&D(m, a + 3), recs.data(), recs.size() * 4);
  for (int32_t k = need; k < block_words(m, a); ++k) D(m, a + 2 + k) = 0;
  return kOk;
}

KQ_EXPORT int32_t C_meers_deladta(const int32_t* e, int32_t /*one*/, int32_t code) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  int32_t m = x.model, a = H(m, x.pos + kHAttr);
  int32_t at = attr_record(m, x.pos, code);
  if (at == 0) return 1;
  int32_t n = 2 + D(m, at + 1);
  int32_t used = D(m, a + 2);
  int32_t tail = (a + 3 + used) - (at + n);
  std::memmove(&D(m, at), &D(m, at + n), static_cast<size_t>(tail) * 4);
  for (int32_t k = 0; k < n; ++k) D(m, a + 3 + used - n + k) = 0;
  D(m, a + 2) = used - n;
  return kOk;
}

KQ_EXPORT int32_t C_mgrpl_chgsgt(const int32_t* e, int32_t sgt) {
  const int32_t st = set_field(e, kHType, 0xff, 8, sgt);
  if (st == kOk) index_extent(e[0], e[1]);  // a curve's kind decides how its data give its box
  return st;
}
KQ_EXPORT int32_t C_mgrpl_chghcolr(const int32_t* e, int32_t c) { return set_field(e, kHStyle, 0xffff, 16, c); }
// Header record write, the counterpart of C_mgqry_retrvh: words 2-7 (show bit, line
// style, LW byte, colour, END1, END2) are written; words 0 and 1 (type, sub type) and
// 8-9 are never written through it (a kind changes only through C_mgrpl_chgsgt). The
// named-set rule of C_mgrpl_chghls does not apply: the line style is written as given.
KQ_EXPORT int32_t C_mgrpl_replch(const int32_t* e, const int32_t* hdr10) {
  Ep x = live(e);
  if (!x || hdr10 == nullptr) return x ? kBadArgument : kBadPointer;
  set_bits(e, kHStat, kStShow, hdr10[2] != 0);
  set_field(e, kHStyle, 0xffff, 0, hdr10[3]);
  set_field(e, kHType, 0xff, 0, hdr10[4]);
  set_field(e, kHStyle, 0xffff, 16, hdr10[5]);
  set_field(e, kHEnds, 0xff, 24, hdr10[6]);
  set_field(e, kHEnds, 0xff, 16, hdr10[7]);
  return kOk;
}
// Header line style; a value of 200 or more is kept as value - 100. On a named set the
// field is its set number (1 to 32767), kept as given.
KQ_EXPORT int32_t C_mgrpl_chghls(const int32_t* e, int32_t s) {
  Ep x = live(e);
  if (x && gt_of(x.model, x.pos) == kGtNamedSet) return set_field(e, kHStyle, 0xffff, 0, s);
  return set_field(e, kHStyle, 0xffff, 0, s >= 200 ? s - 100 : s);
}
KQ_EXPORT int32_t C_mgrpl_chghlw(const int32_t* e, int32_t v) { return set_field(e, kHType, 0xff, 0, v); }
KQ_EXPORT int32_t C_mgrpl_chgwork(const int32_t* e, int32_t v) { return set_word(e, kHWork, v); }
KQ_EXPORT int32_t C_mgrpl_chgworkb(int32_t bit, int32_t v, const int32_t* e) {
  if (bit < 0 || bit > 31) return kBadArgument;
  return set_bits(e, kHWork, static_cast<int32_t>(1u << bit), v);
}
// Clears work bit `bit` on every element of the current model.
KQ_EXPORT int32_t C_mgrpl_clrwrkb(int32_t bit) {
  int32_t m = kq::bw(MD, 2);
  if (!model_loaded(m) || bit < 0 || bit > 31) return kBadArgument;
  int32_t end = mword(m, kMHeaderEnd);
  for (int32_t p = 1; p + kRecordWords - 1 <= end; p += kRecordWords)
    if (live_at(m, p)) H(m, p + kHWork) &= ~static_cast<int32_t>(1u << bit);
  return kOk;
}
KQ_EXPORT int32_t C_mgrpl_setwrkb(int32_t v, const int32_t* e) {
  int32_t st = set_bits(e, kHStat, kStBndWork, v);
  if (st == kOk) index_record(e[0], e[1]);  // into class 8 or back
  return st;
}
// The status word without the store's own live bit.
KQ_EXPORT int32_t C_mgrpl_chgstats(const int32_t* e, int32_t v) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  // The live bit and the owner bit are the store's own.
  int32_t keep = H(x.model, x.pos + kHStat) & kStOwns;
  // The registration bit given through the status word: a lookup of the element's code
  // scans again (a "none" kept for it no longer holds).
  if ((v ^ H(x.model, x.pos + kHStat)) & kStModelHdr) kqs::forget_mdlh(x.model, gt_of(x.model, x.pos));
  H(x.model, x.pos + kHStat) = (v & ~(kStLive | kStOwns)) | keep | kStLive;
  index_record(x.model, x.pos);  // the boundary work bit decides class 8
  return kOk;
}
KQ_EXPORT int32_t C_mgrpl_setshob(int32_t v, const int32_t* e) { return set_bits(e, kHStat, kStShow, v); }
namespace {
// A change that the display shows at once: traced as a redraw of the element, the line
// "<what>(<v>) <model>/<position>" (format: the literal "<what>(%d) %d/%d"). A group's
// highlight leaves one such line per element: the text is made only when the trace is
// read.
int32_t redrawn(const char* format, int32_t st, int32_t v, const int32_t* e, int32_t what = KQ_DISPLAY_SHOW) {
  if (st != 0) return st;
  const int32_t values[3] = {v, e[0], e[1]};
  kq_trace_ints("redraw", format, 3, values);
  kq_display_changed(what);
  return st;
}
}  // namespace
KQ_EXPORT int32_t C_mgrpl_setshob2(int32_t v, const int32_t* e) {
  return redrawn("setshob2(%d) %d/%d", set_bits(e, kHStat, kStShow, v), v, e);
}
KQ_EXPORT int32_t C_mgrpl_setpsho2(int32_t v, const int32_t* e) {
  return redrawn("setpsho2(%d) %d/%d", set_bits(e, kHStat, kStPartShow, v), v, e);
}
KQ_EXPORT int32_t C_mgrpl_setnbxb(int32_t v, const int32_t* e) { return set_bits(e, kHStat, kStNbx, v); }
KQ_EXPORT int32_t C_mgrpl_sethidb(int32_t v, const int32_t* e) { return set_bits(e, kHStat, kStHidden, v); }
KQ_EXPORT int32_t C_mgrpl_setbrtb(int32_t v, const int32_t* e) { return set_bits(e, kHStat, kStBright, v); }
KQ_EXPORT int32_t C_mgrpl_setbrtb2(int32_t v, const int32_t* e) {
  return redrawn("setbrtb2(%d) %d/%d", set_bits(e, kHStat, kStBright, v), v, e, KQ_DISPLAY_HIGHLIGHT);
}
KQ_EXPORT int32_t C_mgrpl_setpdb(int32_t v, const int32_t* e) { return set_bits(e, kHStat, kStPartDisp, v); }
KQ_EXPORT int32_t C_merpl_setersb(int32_t v, const int32_t* e) { return set_bits(e, kHStat, kStEraseProt, v); }
KQ_EXPORT int32_t C_mgrpl_setgrpb(int32_t group, int32_t v, const int32_t* e) {
  if (group < 1 || group > 4) return kBadArgument;
  return set_bits(e, kHStat, 1 << (kStGroupShift + group - 1), v);
}
KQ_EXPORT int32_t C_mgrpl_chgstptr(const int32_t* e, int32_t v) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  if (H(x.model, x.pos + kHSet) == v) return kOk;
  return set_word(e, kHSet, v);
}
// Owner change: the new owner must be 0 or a live element of the same model that can
// own (any element for an attribute) and is not the element itself nor one of the
// elements it owns (no owner cycles). An element still linked in its old owner's chain
// leaves it and goes to the end of the new owner's chain; one that a direct writer has
// already unlinked only changes its owner word (the writer links it, as the parts code
// does when it moves a part).
KQ_EXPORT int32_t C_mgrpl_chgvwptr(const int32_t* e, int32_t v) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  int32_t m = x.model, p = x.pos;
  if (v != 0 && !live_at(m, v)) return kBadArgument;
  if (v != 0 && gt_of(m, p) != kGtAttribute && !can_own(gt_of(m, v))) return kBadArgument;
  int32_t limit = mword(m, kMHeaderEnd) / kRecordWords + 1;
  for (int32_t up = v; up != 0 && limit-- > 0; up = H(m, up + kHView)) {
    if (up == p) return kBadArgument;
    if (!live_at(m, up)) break;
  }
  move_owner(m, p, v);
  return kOk;
}
KQ_EXPORT int32_t C_mgrpl_chgupptr(const int32_t* e, int32_t v) { return set_word(e, kHUp, v); }
KQ_EXPORT int32_t C_mgrpl_chgdwptr(const int32_t* e, int32_t v) { return set_word(e, kHDown, v); }

// Part element data word 11 is the link to its part header.
KQ_EXPORT int32_t C_merpl_chgpahdr(const int32_t* pe, int32_t header) {
  Ep x = live(pe);
  if (!x || gt_of(x.model, x.pos) != kGtPartElement) return kBadPointer;
  int32_t d = H(x.model, x.pos + kHData);
  if (block_words(x.model, d) <= 11) return kBadArgument;
  D(x.model, d + 2 + 11) = header;
  // The header records its part element in data word 30.
  if (live_at(x.model, header) && gt_of(x.model, header) == kGtPartHeader) {
    int32_t hd = H(x.model, header + kHData);
    if (block_words(x.model, hd) > kPartElementWord) D(x.model, hd + 2 + kPartElementWord) = x.pos;
  }
  return kOk;
}
KQ_EXPORT int32_t C_merpl_chgpaptr(const int32_t* header, int32_t part_element) {
  Ep x = live(header);
  if (!x) return kBadPointer;
  int32_t pe[2] = {x.model, part_element};
  return C_merpl_chgpahdr(pe, x.pos);
}

// Registers e as the model's header element of kind `code` (its type); any earlier
// element of that kind loses the registration.
KQ_EXPORT int32_t C_merpl_setmdlh(int32_t code, const int32_t* e) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  if (gt_of(x.model, x.pos) != code) return kBadArgument;
  int32_t end = mword(x.model, kMHeaderEnd);
  for (int32_t p = 1; p + kRecordWords - 1 <= end; p += kRecordWords)
    if (live_at(x.model, p) && gt_of(x.model, p) == code) H(x.model, p + kHStat) &= ~kStModelHdr;
  H(x.model, x.pos + kHStat) |= kStModelHdr;
  kqs::remember_mdlh(x.model, code, x.pos);
  return kOk;
}

// Display: 1 show, 2 blank; 11 and 12 show and blank an axis mark (kept as the bright
// bit); 3 ends a temporary element (one carrying the work bit: a marker, a tangent or
// offset line of an analysis): it is taken off the display and erased; any other mode,
// and 3 on any other element, only commits the element's display state.
KQ_EXPORT int32_t C_mgrpl_sho(int32_t mode, const int32_t* e) {
  int32_t st;
  if (kqs_collected_view(mode, e, &st)) return st;  // while show and erase collects
  if (mode == 3 && live(e) && C_mgqry_getwrkb(e) == 1) {
    int32_t out = 0;
    SSR_ssr_ssr(5, 1, e, &out);
    C_mgers_erasee(e, &st);
    return redrawn("sho(%d) %d/%d", st, mode, e);
  }
  switch (mode) {
    case 1: st = set_bits(e, kHStat, kStShow, 1); break;
    case 2: st = set_bits(e, kHStat, kStShow, 0); break;
    // 11 and 12 show and blank an axis mark (the bright bit); on a part contour (3130)
    // they only commit what is on screen (the redraw), its state stays as it is.
    case 11: case 12: {
      Ep x = live(e);
      if (x && gt_of(x.model, x.pos) == 3130) st = kOk;
      else st = set_bits(e, kHStat, kStBright, mode == 11 ? 1 : 0);
      break;
    }
    default: st = live(e) ? kOk : kBadPointer; break;
  }
  return redrawn("sho(%d) %d/%d", st, mode, e);
}
KQ_EXPORT int32_t C_mgrpl_elmsho(const int32_t* e) {
  Ep x = live(e);
  return x && (H(x.model, x.pos + kHStat) & kStShow) && !(H(x.model, x.pos + kHStat) & kStHidden);
}

// Erases an element with everything it owns; status 0, or 150 for a pointer that is not
// a live element (an already erased one included), with nothing changed.
KQ_EXPORT void C_mgers_erasee(const int32_t* e, int32_t* status) {
  Ep x = live(e);
  if (!x) {
    if (status) *status = kBadPointer;
    return;
  }
  erase_record(x.model, x.pos);
  if (status) *status = kOk;
}

namespace {
// True when `target` is `s` or lies in the member tree of named set s (through nested
// sets); costs the nested sets it visits.
bool in_tree(int32_t m, int32_t s, int32_t target) {
  std::vector<int32_t> todo{s};
  std::vector<int32_t> seen;
  while (!todo.empty()) {
    int32_t x = todo.back();
    todo.pop_back();
    if (x == target) return true;
    if (std::find(seen.begin(), seen.end(), x) != seen.end()) continue;
    seen.push_back(x);
    int32_t d = H(m, x + kHSet);
    for (int32_t k = 1; k <= list_count(m, d); ++k) {
      int32_t q = D(m, d + 2 + k);
      if (live_at(m, q) && gt_of(m, q) == kGtNamedSet) todo.push_back(q);
    }
  }
  return false;
}
}  // namespace

// Adds element e to a set at member index (1-based; 0 or past the end appends). A named
// set may be a member of a named set (nested); the nested set keeps no back link in its
// own lists (its parents are found through the index). Refused (300): e a set of another
// kind, e a member already, a nesting that would put a set inside its own member tree.
KQ_EXPORT void C_merpl_addmem(const int32_t* set, int32_t /*one*/, int32_t index,
                              const int32_t* e, int32_t* status) {
  Ep s = live(set), x = live(e);
  int32_t st = kOk;
  bool nested = false;
  if (!s || !x || s.model != x.model) st = kBadPointer;
  else if (!is_set_type(gt_of(s.model, s.pos))) st = kBadArgument;
  else if (kq_inject_hit("C_merpl_addmem")) st = kFull;  // a set that cannot grow (tests)
  else if (is_set_type(gt_of(x.model, x.pos))) {
    nested = gt_of(s.model, s.pos) == kGtNamedSet && gt_of(x.model, x.pos) == kGtNamedSet;
    if (!nested || in_tree(x.model, x.pos, s.pos)) st = kBadArgument;
  }
  if (st == kOk) {
    // Already a member? A plain member's own parent list names the set (it is short);
    // only a nested set is looked up in the holding set's member list.
    int32_t m = s.model;
    int32_t ld = nested ? H(m, s.pos + kHSet) : H(m, x.pos + kHSet);
    int32_t want = nested ? x.pos : s.pos;
    for (int32_t k = 1; k <= list_count(m, ld); ++k)
      if (D(m, ld + 2 + k) == want) st = kBadArgument;
  }
  if (st == kOk) {
    int32_t m = s.model;
    // Room for both lists first, so that the pair of links is made whole or not at all.
    int32_t need = list_count(m, H(m, s.pos + kHSet)) * 2 + 6 + list_count(m, H(m, x.pos + kHSet)) * 2 + 6;
    if (room(m, 0, need) != kOk) st = kFull;
    else if (ensure_area(m, 1, mword(m, kMDataEnd) + need) != kOk) st = kNoMemory;
    // A named set's member 0 stays first.
    if (index == 1 && set_member0(m, s.pos) != 0) index = 2;
    if (st == kOk) st = list_add(m, s.pos, kHSet, x.pos, index);
    if (st == kOk && nested) {
      index_nested(m, s.pos, x.pos, true);
    } else if (st == kOk) {
      st = list_add(m, x.pos, kHSet, s.pos, 0);
      if (st != kOk) list_remove(m, H(m, s.pos + kHSet), x.pos);
    }
  }
  if (status) *status = st;
}

// e leaves the set; a named set's member 0 leaves only with the set (300).
KQ_EXPORT void C_meers_delmem(const int32_t* set, const int32_t* e, int32_t* status) {
  Ep s = live(set), x = live(e);
  int32_t st = kOk;
  if (!s || !x || s.model != x.model || !is_set_type(gt_of(s.model, s.pos))) st = kBadPointer;
  else if (gt_of(s.model, s.pos) == kGtNamedSet && set_member0(s.model, s.pos) == x.pos) st = kBadArgument;
  if (st == kOk) {
    list_remove(s.model, H(s.model, s.pos + kHSet), x.pos);
    if (gt_of(s.model, s.pos) == kGtNamedSet && gt_of(x.model, x.pos) == kGtNamedSet)
      index_nested(s.model, s.pos, x.pos, false);
    else
      list_remove(x.model, H(x.model, x.pos + kHSet), s.pos);
  }
  if (status) *status = st;
}

// Empties a set: every member leaves it (the members stay); a named set keeps its
// member 0.
KQ_EXPORT int32_t C_meers_setdel(const int32_t* set) {
  Ep s = live(set);
  if (!s || !is_set_type(gt_of(s.model, s.pos))) return kBadPointer;
  // An erase-protected set keeps its members (2, nothing changes).
  if (H(s.model, s.pos + kHStat) & kStEraseProt) return 2;
  int32_t m = s.model, sd = H(m, s.pos + kHSet);
  const bool named = gt_of(m, s.pos) == kGtNamedSet;
  int32_t zero = named ? set_member0(m, s.pos) : 0;
  for (int32_t k = 1; k <= list_count(m, sd); ++k) {
    int32_t member = D(m, sd + 2 + k);
    if (member == zero) continue;
    if (named && live_at(m, member) && gt_of(m, member) == kGtNamedSet) index_nested(m, s.pos, member, false);
    else if (live_at(m, member)) list_remove(m, H(m, member + kHSet), s.pos);
    D(m, sd + 2 + k) = 0;
  }
  if (sd) {
    D(m, sd + 2) = zero != 0 ? 1 : 0;
    if (zero != 0) D(m, sd + 3) = zero;
  }
  return kOk;
}

// Erases the set element itself (after C_meers_setdel it has no members left).
KQ_EXPORT int32_t C_meers_delset(const int32_t* set) {
  Ep s = live(set);
  if (!s || !is_set_type(gt_of(s.model, s.pos))) return kBadPointer;
  if (H(s.model, s.pos + kHStat) & kStEraseProt) return 2;  // a protected set stays
  C_meers_setdel(set);
  erase_record(s.model, s.pos);
  return kOk;
}

