// KQPARTS1: part display (the part-show state of nests), highlighting, the temporary
// sub-group of selected parts and window redisplay.
//
//   C_parts_shopart2 / shospart  show or blank a part with its nest, header by header
//   C_parts_brtparts / paelmbrt  highlight a part or return it to normal
//   C_parts_addsbtmp / brtsbtmp / clrtmppa / sbgrpssr  the sub-group of selected parts
//   C_parts_wdwssr   clear and redisplay the drawing window
//
// Highlighting goes to the highlight service (C_disp_bright) with the parts' own modes:
// 1 returns to normal, 2 highlights.
#include "kq/kqgroup.h"
#include "kq/kqparts_nav.h"
#include "kq/kqut.h"
#include "kq/kqvmi_paste.h"
#include "platform/dialogue/ssr.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

// Takes a non-zero list handle only; the loops test r against 0 before they call it.
PartsAreaRecord& rec(int32_t h) { return *kq_parts_rec(h); }

constexpr int32_t kGtFirstSet = 3011;

// Walks the members of a container (under the classes already selected).
template <class F>
void each_member(const Ptr& c, F f) {
  // C_mgqry_nexte takes no container, so the walk depends on this setting. The callback must not
  // select another container, nor erase its member, from which the next one is looked up.
  C_meqry_stnexte(c.ep());
  Ptr prev, e;
  while (C_mgqry_nexte(prev.ep(), e.ep()) == 0 && e.p() != 0) {
    prev = e;
    f(e);
  }
}

bool simple_or_hollow(const Ptr& pe) { return C_mgqry_gethlw(pe.ep()) != 0 || C_meqry_getnbxb(pe.ep()) != 0; }

}  // namespace

// The low 16 bits must be 1, otherwise nothing happens and kOk is returned. 0x30001 clears the
// window and then redisplays it.
KQ_EXPORT int32_t C_parts_wdwssr(int32_t flags) {
  if ((flags & 0xffff) != 1) return kOk;
  if (flags & 0x10000) SSR_ssr_ClearWindow();
  if (flags & 0x20000) SSR_ssr_ssr(1, 0, nullptr, nullptr);
  return kOk;
}

// Odd modes set state 0 and even modes state 1. Modes 1 and 2 also pass each member to the display
// service, while 3 and 4 change the stored states only.
KQ_EXPORT int32_t C_parts_shopart2(int32_t mode, const int32_t* part_element) {
  if (mode < 1 || mode > 4) return kBadArgument;
  const int32_t state = (mode == 1 || mode == 3) ? 0 : 1;
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  if (C_parts_gtnestpa(2, 4, h.ep(), 0) != kOk) return kSystem;
  {
    TraversalSave traversal(part_element[0]);
    ClassSave classes;
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
    ContextSave context;
    for (int32_t r = C_parts_gethead(4); r != 0 && rec(r).pos != 0; r = rec(r).next) {
      Ptr hh(part_element[0], rec(r).pos), pe = element_of(hh.ep());
      C_mgrpl_setpsho2(state, pe.ep());
      // Only this part's members are passed over. Headers nested in it have their own list entries
      // and are still handled, unlike in C_parts_shospart.
      if (simple_or_hollow(pe)) continue;
      each_member(hh, [&](const Ptr& m) {
        // State 0 is stored before the display call and state 1 after it, so the call meets the
        // new state in mode 1 and the earlier one in mode 2.
        if (state == 0) C_mgrpl_setpsho2(0, m.ep());
        if (gt(m.ep()) != kPartElementType && mode <= 2) SSR_ssr_ssr(5, state, m.ep(), nullptr);
        if (state == 1) C_mgrpl_setpsho2(1, m.ep());
      });
    }
  }
  C_parts_clrarea(16);
  return kOk;
}

KQ_EXPORT int32_t C_parts_shospart(int32_t mode, const int32_t* part_element) {
  if (mode != 1 && mode != 2) return kBadArgument;
  const int32_t state = mode == 1 ? 0 : 1;
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  if (C_parts_gtnestpa(2, 4, h.ep(), 0) != kOk) return kSystem;
  // The skip below compares levels only, so it needs a part's nest to stand directly behind it in
  // the list.
  C_parts_chgorder(4);
  {
    TraversalSave traversal(part_element[0]);
    ClassSave classes;
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
    ContextSave context;
    // The display service is called for the whole part, not per member: here before the states
    // change to 1, and once more after the loop in both modes.
    if (state == 1) SSR_ssr_ssr(5, 1, part_element, nullptr);
    int32_t skip = 0;
    for (int32_t r = C_parts_gethead(4); r != 0 && rec(r).pos != 0; r = rec(r).next) {
      const int32_t level = rec(r).level;
      // With levels 1, 2, 3, 3, 2 and a hollow part at the second entry, skip is 2: both level 3
      // entries are passed over, and the last entry ends the skip and is handled.
      if (skip != 0 && level > skip) continue;
      skip = 0;
      Ptr hh(part_element[0], rec(r).pos), pe = element_of(hh.ep());
      C_mgrpl_setpsho2(state, pe.ep());
      // A hollow or simply shown part keeps its content and nest as they are.
      if (simple_or_hollow(pe)) {
        skip = level;
        continue;
      }
      each_member(hh, [&](const Ptr& m) {
        if (gt(m.ep()) != kPartElementType) C_mgrpl_setpsho2(state, m.ep());
      });
    }
    SSR_ssr_ssr(5, 0, part_element, nullptr);
  }
  C_parts_clrarea(16);
  return kOk;
}

// Class 0 accepts a header of any class; another value limits the call to headers of that class.
// Mode 2 highlights and any other mode returns to normal.
KQ_EXPORT void C_parts_paelmbrt(int32_t mode, int32_t cls, const int32_t* header) {
  Ptr pe = element_of(header);
  if (!valid(pe.ep())) return;
  const int32_t c = C_parts_ckphclas(header);
  if (cls != 0 && c != cls) return;
  if (C_parts_chkshopa(pe.ep()) == 0) return;
  const int32_t bright = mode == 2 ? 2 : 1;
  // A marked part is highlighted through its part element alone, without a walk over its members.
  if (C_parts_ckmarkpa(pe.ep()) == 1) {
    C_disp_bright(bright, pe.ep());
    return;
  }
  TraversalSave traversal(header[0]);
  ClassSave classes;
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  ContextSave context;
  each_member(Ptr(header[0], header[1]), [&](const Ptr& m) {
    if (C_mgqry_getshob(m.ep()) == 0) return;
    const int32_t t = gt(m.ep());
    if (t == kPartElementType) {
      // Nested parts are left out, except references inside a class 3 header, which are
      // highlighted as one element.
      if (c == 3 && C_mgqry_getsgt(m.ep()) == kReference) C_disp_bright(bright, m.ep());
      return;
    }
    if (t != kGtPlacement) C_disp_bright(bright, m.ep());
  });
}

KQ_EXPORT int32_t C_parts_brtparts(int32_t mode, const int32_t* part_element) {
  if (mode != 1 && mode != 2) return kBadArgument;
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  // The output stays 0 unless C_parts_ckpcurvd sets it, and a part with 0 is refused before any
  // highlighting.
  int32_t here = 0;
  C_parts_ckpcurvd(part_element, &here);
  if (here == 0) return kNotPartElement;
  C_disp_bright(mode, part_element);
  return kOk;
}

// A composite (an element with components) is added as its components.
KQ_EXPORT int32_t C_parts_addsbtmp(const int32_t* element) {
  Ptr m;
  // Component 0 serves as the probe: if there is none, the element is not a composite and is added
  // itself.
  if (C_meqry_splchk(element, 0, m.ep()) != 0 || m.p() == 0) return C_group_sbaddtmp(element);
  int32_t rc = 0;
  // A component that cannot be added does not stop the rest; the result is then 1.
  for (int32_t i = 0; C_meqry_splchk(element, i, m.ep()) == 0 && m.p() != 0; ++i)
    if (C_group_sbaddtmp(m.ep()) != 0) rc = 1;
  return rc;
}

KQ_EXPORT void C_parts_brtsbtmp(int32_t mode) {
  Ptr prev, e;
  while (C_group_sbnxttmp(prev.ep(), e.ep()) == 0 && e.p() != 0) {
    prev = e;
    if (gt(e.ep()) != kPartElementType) continue;
    Ptr h = header_of(e.ep());
    C_parts_paelmbrt(mode, 0, h.ep());
  }
}

// Parts of class 1 are returned to normal first, because the walk needs the sub-group that the
// last call empties.
KQ_EXPORT void C_parts_clrtmppa() {
  Ptr prev, e;
  while (C_group_sbnxttmp(prev.ep(), e.ep()) == 0 && e.p() != 0) {
    prev = e;
    if (gt(e.ep()) != kPartElementType) continue;
    Ptr h = header_of(e.ep());
    C_parts_paelmbrt(1, 1, h.ep());
  }
  C_group_sbclrtmp();
}

KQ_EXPORT int32_t C_parts_sbgrpssr(int32_t mode) {
  if (mode != 1 && mode != 2) return kBadArgument;
  ContextSave context;
  Ptr prev, e;
  while (C_group_sbnxttmp(prev.ep(), e.ep()) == 0 && e.p() != 0) {
    prev = e;
    // Types from kGtFirstSet up go through C_meers_setutl, where mode 1 becomes 6 and mode 2
    // becomes 7.
    if (gt(e.ep()) < kGtFirstSet) C_mgrpl_sho(mode, e.ep());
    else C_meers_setutl(e.ep(), mode + 5);
  }
  return kOk;
}
