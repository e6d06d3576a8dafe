// KQPARTS1: single-part questions: where an element sits in the part nesting, top
// reference parts, the current view, nesting depth, hollow, marked and shared parts,
// members, the collection mask, the absolute height, the header exchange of two parts
// and forgetting a remembered active part.
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace kq::parts::detail {

// mistrv(1) here is paired with mistrv(2) in the destructor, and in between the traversal list is
// set to this one model. Being tied to scope, the pair also closes on early returns.
TraversalSave::TraversalSave(int32_t model) {
  C_mltmi_mistrv(1);
  C_mltmi_mitrve(1, &model);
}
TraversalSave::~TraversalSave() { C_mltmi_mistrv(2); }

// Every failure becomes 0, so callers can compare the result with a kind without checking a return
// code first.
int32_t kind_of_element(const int32_t* pe) {
  int32_t k = 0;
  return C_parts_ckpakind(pe, &k) == kOk ? k : 0;
}

// Reads exactly 16 characters; the field needs no terminator, and a NUL counts as not blank.
bool blank16(const char* number) {
  for (int i = 0; i < 16; ++i)
    if (number[i] != ' ') return false;
  return true;
}

// One walk of the model's part list, in the order C_parts_gtsameid counts the parts of
// one number: asking it for the first, second, ... match walked the list again for each,
// and a model of many parts of one number took seconds to describe a part.
bool each_local(const char number[16], const std::function<bool(const Ptr&)>& take) {
  Ptr first, prev, cur;
  for (;;) {
    // False means the list ended, or came back to its first header, without take accepting a part.
    if (C_meqry_nextp(prev.ep(), cur.ep(), nullptr) != 0 || cur.p() == 0 || cur == first) return false;
    if (first.p() == 0) first = cur;
    prev = cur;
    Ptr pe = element_of(cur.ep());
    if (!valid(pe.ep())) continue;
    PartsPartId have;
    // All 16 characters are compared, trailing blanks included, so the number passed in must be
    // padded to full width. The sub number is fetched but plays no role in the match.
    if (C_parts_gtpartid(3, pe.ep(), &have) != kOk || std::memcmp(have.number, number, 16) != 0) continue;
    const int32_t kind = kind_of_element(pe.ep());
    // take sees only local parts and ends the walk by answering true.
    if ((kind == kLocal || kind == kLocalParametric) && take(pe)) return true;
  }
}

// k counts from 1. For k = 2 the first match raises found to 1 and the walk goes on; the second is
// copied and stops it. When there are fewer matches, out is left untouched.
bool find_local(const char number[16], int32_t k, Ptr* out) {
  int32_t found = 0;
  return each_local(number, [&](const Ptr& pe) {
    if (++found != k) return false;
    *out = pe;
    return true;
  });
}

}  // namespace kq::parts::detail

namespace {

// The owner climbing from a part element to the container at the top of its nesting.
Ptr top_container(const int32_t* element) {
  Ptr top;
  C_parts_gttoppa(element, top.ep());
  return owner_of(top.ep());
}

// Asks for the second member of the model set instead of counting: one member is this header
// alone, a second means that another shares it.
bool shared_header(const int32_t* header) {
  Ptr set;
  if (C_mgqry_getpar(header, 1, 1, set.ep()) != 0 || gt(set.ep()) != kGtModelSet) return false;
  Ptr second;
  return C_meqry_getmem(set.ep(), 1, 2, second.ep()) == 0 && second.p() != 0;
}

}  // namespace

// A part element answers with itself and its own header, any other element with the part whose
// header owns it. The element's model is made current before the pointer is tested, and it stays
// current on return.
KQ_EXPORT int32_t C_parts_ckinpart(const int32_t* element, int32_t* part_element, int32_t* header) {
  if (element == nullptr || C_mltmi_micrnt(element[0]) != 0 || !valid(element)) return kBadPointer;
  Ptr pe, h;
  if (C_mgqry_getgt(element) == kPartElementType) {
    pe = Ptr(element[0], element[1]);
    h = header_of(element);
  } else {
    h = owner_of(element);
    if (gt(h.ep()) != kPartHeaderType) return kNotInPart;
    pe = element_of(h.ep());
  }
  if (part_element) std::memcpy(part_element, pe.w, sizeof pe.w);
  if (header) std::memcpy(header, h.w, sizeof h.w);
  return kOk;
}

// Differs from C_parts_ckinpart for a part element: here it is treated like any other element, so
// the answer is the part enclosing it. That makes repeated calls climb one level each, as
// C_parts_gtzanaly does.
KQ_EXPORT int32_t C_parts_ckinprt2(const int32_t* element, int32_t* part_element, int32_t* owner) {
  if (element == nullptr || C_mltmi_micrnt(element[0]) != 0 || !valid(element)) return kBadPointer;
  Ptr h = owner_of(element);
  if (gt(h.ep()) != kPartHeaderType) return kNotInPart;
  Ptr pe = element_of(h.ep());
  if (part_element) std::memcpy(part_element, pe.w, sizeof pe.w);
  if (owner) std::memcpy(owner, h.w, sizeof h.w);
  return kOk;
}

// A reference part counts as top unless it lies directly in another reference part or in a detail
// of sub type kRefDetailSub. One nested in a local part is therefore still a top reference part.
KQ_EXPORT int32_t C_parts_cktoprp(const int32_t* element) {
  if (gt(element) != kPartElementType || C_mgqry_getsgt(element) != kReference) return 0;
  Ptr o = owner_of(element);
  const int32_t t = gt(o.ep());
  if (t == kGtDetail && C_mgqry_getsgt(o.ep()) == kRefDetailSub) return 0;
  if (t == kPartHeaderType && C_mgqry_getsgt(o.ep()) == kReference) return 0;
  return 1;
}

KQ_EXPORT int32_t C_parts_ckpcurvd(const int32_t* part_element, int32_t* flag) {
  if (flag) *flag = 0;
  if (const int32_t rc = C_parts_ckpaptr(part_element, nullptr); rc != kOk) return rc;
  Ptr c = top_container(part_element);
  int32_t kind = 0, context[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&kind, context, &a, &b);
  // The zero test keeps a missing container from matching an empty context. Only the element
  // pointer is compared, not the model.
  if (flag && c.p() != 0 && c.p() == context[1]) *flag = 1;
  return kOk;
}

// Named injection point "C_parts_cknestpa": the nest is too deep (tests).
KQ_EXPORT int32_t C_parts_cknestpa(const int32_t* container, int32_t levels) {
  if (kq_inject_hit("C_parts_cknestpa")) return kTooDeep;
  const int32_t t = gt(container);
  // Counts the part headers from the container upwards. A view gives 0, the header of a part
  // inside a part in a view gives 2, and levels is what the caller wants to add below it.
  int32_t depth = 0;
  if (t == kPartHeaderType) {
    Ptr h(container[0], container[1]);
    // One step per level; a chain longer than the limit is too deep whatever it holds.
    while (gt(h.ep()) == kPartHeaderType && depth <= kMaxNestLevel + 1) {
      ++depth;
      Ptr pe = element_of(h.ep());
      if (!valid(pe.ep())) break;
      h = owner_of(pe.ep());
    }
  } else if (!is_top_container(t)) {
    return kBadPointer;
  }
  // Added in 64 bits, so a very large levels value cannot overflow and pass as a small one.
  return static_cast<int64_t>(depth) + levels <= kMaxNestLevel ? kOk : kTooDeep;
}

// Answers 1 only for a local part that is hollow; other kinds and elements that are no parts give
// 0.
KQ_EXPORT int32_t C_parts_cknrefpa(const int32_t* element) {
  const int32_t k = kind_of_element(element);
  return (k == kLocal || k == kLocalParametric) && C_mgqry_gethlw(element) != 0 ? 1 : 0;
}

// A reference part is also marked while it is shown simplified, which is the flag C_parts_chgsmsho
// sets. A part element of an unknown sub type counts as marked.
KQ_EXPORT int32_t C_parts_ckmarkpa(const int32_t* element) {
  if (gt(element) != kPartElementType) return 0;
  switch (C_mgqry_getsgt(element)) {
    case kLocal: case kGlobal: case kLocalParametric: case kGlobalParametric:
      return C_mgqry_gethlw(element) != 0 ? 1 : 0;
    case kReference:
      return C_mgqry_gethlw(element) != 0 || C_meqry_getnbxb(element) != 0 ? 1 : 0;
    default:
      return 1;
  }
}

KQ_EXPORT int32_t C_parts_ckshared(const int32_t* part_element) {
  if (gt(part_element) != kPartElementType) return 0;
  Ptr h = header_of(part_element);
  return gt(h.ep()) == kPartHeaderType && shared_header(h.ep()) ? 1 : 0;
}

KQ_EXPORT int32_t C_parts_ckeexist(const int32_t* part_element, int32_t* exists) {
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  // Preset only after the check, so a failing call leaves the caller's value alone.
  if (exists) *exists = 0;
  if (gt(h.ep()) != kPartHeaderType) return kOk;
  // The header names one element of its own, which does not count as content; any other element
  // the walk meets sets exists and ends the search.
  const int32_t own = word(h.ep(), kHdrOwnElement);
  TraversalSave traversal(h.m());
  ClassSave classes;
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  ContextSave context;
  C_meqry_stnexte(h.ep());
  Ptr cur, next;
  while (C_mgqry_nexte(cur.ep(), next.ep()) == 0 && next.p() != 0) {
    if (next.p() != own) {
      if (exists) *exists = 1;
      break;
    }
    cur = next;
  }
  return kOk;
}

// Each mask bit excludes parts, and 1 means the part may be offered: 1 bars dittos inside, 2
// reference parts, 4 the type 2002 elements tested below, 8 certain part ids, 16 global parts.
// Bits 2 and 16 apply both to the part itself and to its content, so mask 18 bars reference and
// global parts at either place. No bit set gives 0.
KQ_EXPORT int32_t C_parts_huntchk(int32_t mask, const int32_t* part_element) {
  if ((mask & 31) == 0) return 0;
  const int32_t kind = kind_of_element(part_element);
  if (kind == 0) return 0;
  // A part whose id cannot be read is refused as well. Reference parts carry none, so bit 8 alone
  // already excludes them.
  if (mask & 8) {
    PartsPartId id;
    if (C_parts_gtpartid(3, part_element, &id) != kOk || C_parts_spaceid(3, id) == 1) return 0;
  }
  if ((mask & 2) && kind == kReference) return 0;
  if ((mask & 16) && (kind == kGlobal || kind == kGlobalParametric)) return 0;
  Ptr h = header_of(part_element);
  // Without a proper header there is no content to examine, so the tests on the part itself
  // decide.
  if (gt(h.ep()) != kPartHeaderType) return 1;
  ClassSave classes;
  C_mgoper_sttrvs(6, 0, 0, 0, 0, 0, 0, 0, 0);
  ContextSave context;
  C_meqry_stnexte(h.ep());
  Ptr cur, next;
  int32_t offered = 1;
  while (offered && C_mgqry_nexte(cur.ep(), next.ep()) == 0 && next.p() != 0) {
    const int32_t t = C_mgqry_getgt(next.ep());
    const int32_t s = C_mgqry_getsgt(next.ep());
    if ((mask & 1) && t == kGtDitto) offered = 0;
    if ((mask & 2) && t == kPartElementType && s == kReference) offered = 0;
    if ((mask & 4) && t == 2002 && (s == 0 || s == 1)) offered = 0;
    if ((mask & 16) && t == kPartElementType && (s == kGlobal || s == kGlobalParametric)) offered = 0;
    cur = next;
  }
  return offered;
}

// Adds the Z values of the part and of those enclosing it, stopping before the part that
// stop_header belongs to. For Z 5 inside 10 inside 100, stopping at the header of the outermost
// gives 15 and kOk; without a stop the climb reaches the view and gives 115 and kNotInPart. height
// is written in both cases.
KQ_EXPORT int32_t C_parts_gtzanaly(const int32_t* part_element, const int32_t* stop_header, double* height) {
  double total = 0.0, z = 0.0;
  // The return code can be ignored because the reader presets 0.0, so a part without a Z value
  // adds nothing.
  C_parts_gtzvalue(part_element, &z);
  total = z;
  Ptr cur(part_element[0], part_element[1]);
  int32_t rc = kNotInPart;
  for (int32_t guard = 0; guard <= kMaxNestLevel + 1; ++guard) {
    Ptr enclosing, holder;
    rc = C_parts_ckinprt2(cur.ep(), enclosing.ep(), holder.ep());
    if (rc != kOk) {
      rc = rc == kNotInPart ? kNotInPart : rc;
      break;
    }
    if (stop_header != nullptr && holder.m() == stop_header[0] && holder.p() == stop_header[1]) break;
    z = 0.0;
    C_parts_gtzvalue(enclosing.ep(), &z);
    total += z;
    cur = enclosing;
  }
  if (height) *height = total;
  return rc;
}

KQ_EXPORT int32_t C_parts_chgpaph(const int32_t* a, const int32_t* b) {
  Ptr ha, hb;
  if (const int32_t rc = C_parts_ckpaptr(a, ha.ep()); rc != kOk) return rc;
  if (const int32_t rc = C_parts_ckpaptr(b, hb.ep()); rc != kOk) return rc;
  // Only the pointer is stored in the links, without a model, so both parts must belong to the
  // same one. All checks come before the first write, and a refused call changes nothing.
  if (a[0] != b[0]) return kBadPointer;
  C_merpl_chgpahdr(a, hb.p());
  C_merpl_chgpahdr(b, ha.p());
  // The link is kept in both directions, and the headers must follow: after a takes hb, hb has to
  // name a, or C_parts_ckphptr would still lead to b.
  if (valid(hb.ep())) C_merpl_chgpaptr(hb.ep(), a[1]);
  if (valid(ha.ep())) C_merpl_chgpaptr(ha.ep(), b[1]);
  return kOk;
}

// The chain must already hold the part headers in question. If the active part remembered by the
// top view or detail is among them, it is forgotten.
KQ_EXPORT int32_t C_parts_clrcelpa(const int32_t* part_element, int32_t chain) {
  if (gt(part_element) != kPartElementType) return kNotPartElement;
  Ptr c = top_container(part_element);
  const bool view = gt(c.ep()) == kGtView;
  int32_t record[16] = {}, status = 1;
  if (view) C_cel_gtavinf(1, c.p(), record, &status);
  else C_cel_gtdtinf(1, c.p(), record, &status);
  if (status != 0 || record[2] == 0) return kOk;
  for (int32_t h = C_parts_gethead(chain); h != 0;) {
    const PartsAreaRecord* r = kq_parts_rec(h);
    // A record with position 0 marks the end of the used part of the chain.
    if (r == nullptr || r->pos == 0) break;
    Ptr header(part_element[0], r->pos);
    // The chain holds headers but the view record holds a part element, so each header is
    // translated before comparing.
    if (gt(header.ep()) == kPartHeaderType && C_meqry_getpaptr(header.ep()) == record[2]) {
      // The record goes back as it was read, with only this word cleared.
      record[2] = 0;
      if (view) C_cel_adavinf(1, c.p(), record, &status);
      else C_cel_addtinf(1, c.p(), record, &status);
      break;
    }
    h = r->next;
  }
  return kOk;
}
