// KQPARTS1: shared descriptions, part numbers and whole attribute records.
//
// Local parts (kinds 10, 20) with the same non-blank 16-character number share one
// description, kept as record 5042 by the holder: the first of them in header-walk
// order that has its own record. Global parts keep their own. The part-number writer
// hands a renumbered part's description on first; a blank number deletes the part's
// own description.
#include <algorithm>
#include <cstring>

#include "kq/blocks.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

void empty_description(PartsDescription* d) {
  std::memset(d, 0, sizeof *d);
  std::memset(d->text, ' ', sizeof d->text);
  d->mark[0] = '@';
}

bool is_local(int32_t kind) { return kind == kLocal || kind == kLocalParametric; }
bool is_global(int32_t kind) { return kind == kGlobal || kind == kGlobalParametric; }

// The part's own 5040 record (number 16, sub number 4 characters), blank when missing.
void own_id(const int32_t* header, char out[20]) {
  // The blanks come first so that a missing record reads as a blank number, which the blank16
  // tests of the callers take to mean that the part is in no number group.
  std::memset(out, ' ', 20);
  int32_t words[5] = {}, length = 0;
  if (C_mgqry_retadta(header, 5, 1, kRecPartId, &length, words) == 0) std::memcpy(out, words, 20);
}

// A bounded copy into a blank field of `width`: `used` characters from the source, a
// NUL in the source ending the copy and filling the rest of the used length with NULs.
void copy_field(char* field, int32_t width, const char* source, int32_t used) {
  // With width 4, used 3 and source "A", NUL, "X", the field becomes "A", NUL, NUL and one blank.
  // The source is not read past its first NUL or past the clamped length, and a negative length
  // leaves the field all blank.
  std::memset(field, ' ', static_cast<size_t>(width));
  const int32_t n = std::clamp(used, 0, width);
  bool ended = false;
  for (int32_t i = 0; i < n; ++i) {
    if (!ended && source[i] == '\0') ended = true;
    field[i] = ended ? '\0' : source[i];
  }
}

bool same_part(const Ptr& a, const int32_t* b) { return a.m() == b[0] && a.p() == b[1]; }

}  // namespace

// Finds the n-th part element, in header-walk order, that meets every test selected in the mask: 1
// compares the number, 2 the sub number, 32 the library name. Fewer than n matches give
// kBadArgument, the same code as a bad call, with the output pointer left at zero.
KQ_EXPORT int32_t C_parts_gtsameid(int32_t mask, int32_t n, const PartsPartId* id, const char* library,
                                   int32_t* part_element) {
  if (part_element) part_element[0] = part_element[1] = 0;
  if (n < 1 || (mask & (1 | 2 | 32)) == 0 || part_element == nullptr) return kBadArgument;
  if ((mask & 3) && id == nullptr) return kBadArgument;
  if ((mask & 32) && library == nullptr) return kBadArgument;
  // Only the given lengths are compared, so the match is by prefix: "ABC" with length 3 also finds
  // "ABCD". Length 0 compares nothing and accepts each part whose id can be read.
  const int32_t number_used = id ? std::clamp(id->number_length, 0, 16) : 0;
  const int32_t sub_used = id ? std::clamp(id->sub_length, 0, 4) : 0;
  Ptr first, prev, cur;
  int32_t found = 0;
  for (;;) {
    // The walk also ends when it comes back to the first header. prev moves on before any test
    // below can skip the part; otherwise a skipped part would be met again and again.
    if (C_meqry_nextp(prev.ep(), cur.ep(), nullptr) != 0 || cur.p() == 0 || cur == first) break;
    if (first.p() == 0) first = cur;
    prev = cur;
    Ptr pe = element_of(cur.ep());
    if (!valid(pe.ep())) continue;
    if (mask & 3) {
      PartsPartId have;
      if (C_parts_gtpartid(3, pe.ep(), &have) != kOk) continue;
      if ((mask & 1) && std::memcmp(have.number, id->number, static_cast<size_t>(number_used)) != 0) continue;
      if ((mask & 2) && std::memcmp(have.sub, id->sub, static_cast<size_t>(sub_used)) != 0) continue;
    }
    if (mask & 32) {
      char name[8];
      // All 8 characters count here, so the caller's name must fill 8 bytes, padded as the stored
      // names are.
      if (C_parts_gtlibnam(pe.ep(), name) != kOk || std::memcmp(name, library, 8) != 0) continue;
    }
    if (++found == n) {
      part_element[0] = pe.m();
      part_element[1] = pe.p();
      return kOk;
    }
  }
  return kBadArgument;
}

int32_t C_parts_gtdesc_getdesc(const int32_t* part_element, PartsDescription* out) {
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  // A stored record may be shorter than 106 words, since the writer sizes it with
  // kq_parts_desc_words. The zeros stand in for the words that were not stored.
  int32_t words[106] = {}, length = 0;
  if (C_mgqry_retadta(h.ep(), 106, 1, kRecDescription, &length, words) != 0) return kNoDescription;
  std::memcpy(out, words, sizeof *out);
  // Callers can use count as a line limit without a check of their own, because both the reader
  // and the writer hold it within 0 to 20.
  out->count = static_cast<int16_t>(std::clamp<int32_t>(out->count, 0, 20));
  return kOk;
}

int32_t C_parts_stdesc_setdesc(const int32_t* part_element, const PartsDescription& record) {
  if (part_element == nullptr || part_element[0] != MD.active || MD.active == 0) return kBadPointer;
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  PartsDescription r = record;
  // The clamp must come before kq_parts_desc_words, which takes the record's length from this
  // copy.
  r.count = static_cast<int16_t>(std::clamp<int32_t>(r.count, 0, 20));
  int32_t words[106];
  std::memcpy(words, &r, sizeof r);
  return C_mgrpl_repadta(h.ep(), 1, kRecDescription, kq_parts_desc_words(r), words) == 0 ? kOk : kModelFull;
}

// Mode 2 reads the part's own record. Mode 1 reads the shared description of a local part's
// number, while a global part answers with its own record in both modes. The output is made empty
// first, so it is defined on each return after the null check.
KQ_EXPORT int32_t C_parts_gtdesc(int32_t mode, const int32_t* part_element, PartsDescription* out) {
  if (out == nullptr) return kBadArgument;
  empty_description(out);
  const int32_t kind = kind_of_element(part_element);
  if (kind == kReference) return kNoDescription;
  if (mode != 1 && mode != 2) return kBadArgument;
  if (kind == 0) return C_parts_ckpaptr(part_element, nullptr);
  if (mode == 1 && !is_global(kind)) {
    PartsPartId id;
    if (C_parts_gtpartid(1, part_element, &id) != kOk || blank16(id.number)) return kNoDescription;
    // the first part of the number that holds a description
    const bool found = each_local(id.number, [&](const Ptr& holder) {
      PartsDescription d;
      // A part without a record of its own returns false, and the search goes on to the next part
      // of the number.
      if (C_parts_gtdesc_getdesc(holder.ep(), &d) != kOk) return false;
      *out = d;
      return true;
    });
    return found ? kOk : kNoDescription;
  }
  PartsDescription d;
  const int32_t rc = C_parts_gtdesc_getdesc(part_element, &d);
  if (rc == kOk) *out = d;
  return rc;
}

// Mode 1 writes to the holder of the number's description, so that the whole group sees the
// change. If no part of the group has a record, the target stays the given part, which then holds
// it. Every failure of the final store is reported as kModelFull.
KQ_EXPORT int32_t C_parts_stdesc(int32_t mode, const int32_t* part_element, PartsDescription record) {
  if (mode != 1 && mode != 2) return kBadArgument;
  const int32_t kind = kind_of_element(part_element);
  if (kind == kReference) return kNoDescription;
  if (kind == 0) return C_parts_ckpaptr(part_element, nullptr);
  Ptr target(part_element[0], part_element[1]);
  if (mode == 1 && !is_global(kind)) {
    PartsPartId id;
    if (C_parts_gtpartid(1, part_element, &id) != kOk || blank16(id.number)) return kBadArgument;
    each_local(id.number, [&](const Ptr& holder) {
      PartsDescription d;
      // Mode 2 is needed here: mode 1 would answer for each part of the group and make the first
      // one look like the holder.
      if (C_parts_gtdesc(2, holder.ep(), &d) != kOk) return false;
      target = holder;
      return true;
    });
  }
  return C_parts_stdesc_setdesc(target.ep(), record) == kOk ? kOk : kModelFull;
}

// Hands a local part's own description to another part of its number before the part
// goes. A part whose id record is missing or whose number is blank is in no group: it
// keeps its description and nothing is written elsewhere.
int32_t C_parts_movedesc(const int32_t* part_element) {
  if (!is_local(kind_of_element(part_element))) return kOk;
  PartsDescription own;
  if (C_parts_gtdesc(2, part_element, &own) != kOk || C_parts_spacedsc(&own) == 1) return kOk;
  char id[20];
  own_id(header_of(part_element).ep(), id);
  if (blank16(id)) return kOk;
  Ptr other;
  if (!find_local(id, 1, &other)) return kOk;
  // When the leaving part is itself the first of its number, the second one takes the description.
  // With no second part there is nobody to hand it to, and the record stays.
  if (same_part(other, part_element) && !find_local(id, 2, &other)) return kOk;
  // Mode 2 addresses the chosen part directly; mode 1 could find the leaving part as holder and
  // write the text back to it. The old record is deleted only after this store has succeeded.
  if (C_parts_stdesc(2, other.ep(), own) != kOk) return kModelFull;
  C_meers_deladta(header_of(part_element).ep(), 1, kRecDescription);
  return kOk;
}

namespace {

// The hand-over of a renumbered local part, before its new number is written.
int32_t renumber_handover(const int32_t* pe, const char old_number[16], const char new_number[16]) {
  PartsDescription own;
  // The return code is not needed, because C_parts_gtdesc leaves an empty description when there
  // is no own record.
  C_parts_gtdesc(2, pe, &own);
  Ptr any_new;
  // The part still carries its old number, and the caller has checked that the two differ, so a
  // match here is another part.
  const bool new_group = find_local(new_number, 1, &any_new);
  if (C_parts_spacedsc(&own) != 1) {
    Ptr target(pe[0], pe[1]);
    Ptr first;
    if (find_local(old_number, 1, &first)) {
      // The old group's first part receives the description, or its second when the first is the
      // part being renumbered. If the part is alone, the target is the part itself.
      target = first;
      if (same_part(first, pe)) {
        Ptr second;
        target = find_local(old_number, 2, &second) ? second : Ptr(pe[0], pe[1]);
      }
    }
    if (C_parts_stdesc(2, target.ep(), own) != kOk) return kModelFull;
    // In an existing group the part must not bring a second description along, so its own record
    // goes. Under a number not yet in use it keeps its copy.
    if (new_group) C_meers_deladta(header_of(pe).ep(), 1, kRecDescription);
    return kOk;
  }
  PartsDescription group;
  // The part has no text of its own but shared that of its old group. Mode 1 still finds it
  // through the old number, and a copy is stored on the part because the new number has no
  // description to offer.
  if (C_parts_gtdesc(1, pe, &group) == kOk && C_parts_spacedsc(&group) != 1 && !new_group)
    if (C_parts_stdesc(2, pe, group) != kOk) return kModelFull;
  return kOk;
}

}  // namespace

KQ_EXPORT int32_t C_parts_stpartid(int32_t mask, const int32_t* part_element, PartsPartId id) {
  if (part_element == nullptr || part_element[0] != MD.active || MD.active == 0) return kBadPointer;
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  // Number and sub number share one 20-character record. Reading it first lets a call that sets
  // only one of them write the other back unchanged.
  char record[20];
  own_id(h.ep(), record);
  const int32_t kind = kind_of_element(part_element);
  if (mask & 1) {
    char number[16];
    copy_field(number, 16, id.number, id.number_length);
    // The hand-over must run before the new number is stored, since it searches by the old one. It
    // is left out for global parts, for a blank old number and when the number stays the same.
    if (is_local(kind) && !blank16(record) && std::memcmp(number, record, 16) != 0)
      if (renumber_handover(part_element, record, number) != kOk) return kModelFull;
    std::memcpy(record, number, 16);
    if (C_mgrpl_repadta(h.ep(), 1, kRecPartId, 5, reinterpret_cast<const int32_t*>(record)) != 0) return kModelFull;
  }
  if (mask & 2) {
    copy_field(record + 16, 4, id.sub, id.sub_length);
    if (C_mgrpl_repadta(h.ep(), 1, kRecPartId, 5, reinterpret_cast<const int32_t*>(record)) != 0) return kModelFull;
  }
  if (blank16(record)) C_meers_deladta(h.ep(), 1, kRecDescription);
  return kOk;
}

// An attribute that cannot be read only lacks its bit in out_mask, and the call still returns kOk.
// Mask 7 on a part without a description gives out_mask 5.
KQ_EXPORT int32_t C_parts_getadta(int32_t mask, const int32_t* header, PartsAttributes* out, int32_t* out_mask) {
  if (out_mask) *out_mask = 0;
  if (out == nullptr) return kBadArgument;
  Ptr pe;
  if (const int32_t rc = C_parts_ckphptr(header, pe.ep()); rc != kOk) return rc;
  int32_t got = 0;
  if ((mask & 1) && C_parts_gtpartid(3, pe.ep(), &out->id) == kOk) got |= 1;
  if ((mask & 2) && C_parts_gtdesc(1, pe.ep(), &out->description) == kOk) got |= 2;
  if (mask & 4) {
    double z = 0.0;
    if (C_parts_gtzvalue(pe.ep(), &z) == kOk) got |= 4;
    std::memcpy(out->z, &z, sizeof z);
  }
  if ((mask & 8) && C_parts_gtcontsw(pe.ep(), &out->contour_switch) == kOk) got |= 8;
  if ((mask & 16) && C_parts_gtrefidx(pe.ep(), &out->reference) == kOk) got |= 16;
  if ((mask & 32) && C_parts_gtlibnam(pe.ep(), out->library) == kOk) got |= 32;
  if (out_mask) *out_mask = got;
  return kOk;
}

// Stops at the first attribute that cannot be stored and returns kModelFull, whatever the cause.
// Earlier ones stay written and are shown in out_mask: with mask 7 and a failing description it is
// 1.
KQ_EXPORT int32_t C_parts_setadta(int32_t mask, const int32_t* header, PartsAttributes record, int32_t* out_mask) {
  if (out_mask) *out_mask = 0;
  Ptr pe;
  if (const int32_t rc = C_parts_ckphptr(header, pe.ep()); rc != kOk) return rc;
  int32_t done = 0;
  auto step = [&](int32_t bit, int32_t rc) {
    if (rc != kOk) return false;
    done |= bit;
    if (out_mask) *out_mask = done;
    return true;
  };
  double z = 0.0;
  std::memcpy(&z, record.z, sizeof z);
  // The id goes first because the description is stored through the part's number: a local part
  // whose number is still blank would be refused.
  if ((mask & 1) && !step(1, C_parts_stpartid(3, pe.ep(), record.id))) return kModelFull;
  if ((mask & 2) && !step(2, C_parts_stdesc(1, pe.ep(), record.description))) return kModelFull;
  if ((mask & 4) && !step(4, C_parts_stzvalue(pe.ep(), z))) return kModelFull;
  if ((mask & 8) && !step(8, C_parts_stcontsw(pe.ep(), record.contour_switch))) return kModelFull;
  if ((mask & 16) && !step(16, C_parts_strefidx(pe.ep(), record.reference))) return kModelFull;
  if ((mask & 32) && !step(32, C_parts_stlibnam(pe.ep(), record.library))) return kModelFull;
  return kOk;
}
