// KQPARTS1: part navigation and header marks.
//
//   C_parts_gtnxpart  top, enclosing, first nested, next or previous part of a part
//   C_parts_getthptr  the outermost selected parts of the sub-group, into a chain
//   C_parts_setphcol  header colours of the current part mode
//   C_parts_chgaxis   axis marks of the active parts
//   C_parts_setphend / getphend  a header number kept in the two header-end fields
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_nav.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/md_slot.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

// The handle must name an existing record, because the result is dereferenced without a null test.
PartsAreaRecord& rec(int32_t h) { return *kq_parts_rec(h); }

bool local_kind(int32_t k) { return k == kLocal || k == kLocalParametric; }

// Shown with every enclosing part and not hollow.
bool qualifies(const int32_t* pe) { return C_parts_chkshopa(pe) != 0 && C_mgqry_gethlw(pe) == 0; }

}  // namespace

// Modes 1 and 2 climb through owners. Modes 3 to 7 walk the elements of one container: 3 takes the
// first part inside start, 4 and 6 go forwards, 5 and 7 backwards, and only 4 and 5 wrap round.
// With kinds 1 any part element is a hit; with kinds 2 the walk accepts only local parts that pass
// qualifies.
KQ_EXPORT int32_t C_parts_gtnxpart(int32_t mode, int32_t kinds, const int32_t* start, int32_t* out_pe,
                                   int32_t* out_header) {
  if (mode < 1 || mode > 7 || (kinds != 1 && kinds != 2)) return kBadArgument;
  if (start == nullptr) return kBadPointer;
  Ptr start_pe;
  int32_t check = C_parts_ckphptr(start, start_pe.ep());
  const bool start_is_header = check == kOk;
  // Only mode 3 may start from something other than a part header, namely a top container.
  // start_pe is then not filled, and mode 3 does not use it.
  if (check == kNotPartHeader) {
    if (mode != 3 || !is_top_container(gt(start))) return kBadArgument;
  } else if (check != kOk) {
    return check;
  }
  if (start_is_header && kinds == 2) {
    int32_t k = 0;
    C_parts_ckphkind(start, &k);
    if (!local_kind(k)) return kBadPointer;
  }
  Ptr search;
  if (mode == 3) {
    search = Ptr(start[0], start[1]);
  } else {
    // The siblings of a part are the elements of its owner. For modes 1 and 2 that owner must
    // itself be a part header, so a part lying directly in a view gets kBadArgument.
    search = owner_of(start_pe.ep());
    if ((mode == 1 || mode == 2) && gt(search.ep()) != kPartHeaderType) return kBadArgument;
  }

  TraversalSave traversal(start[0]);
  ClassSave classes;
  C_mgoper_sttrvs(6, 0, 0, 0, 0, 0, 0, 0, 0);
  ContextSave context;

  if (mode == 1 || mode == 2) {
    Ptr h = search, pe = element_of(h.ep());
    if (mode == 1) {
      // Climbs until the owner is no part header, leaving h and pe on the outermost part. From a
      // part three levels deep, h goes from the second header to the first and stops at the view.
      // The guard ends the climb if the owner chain is circular.
      for (int32_t guard = 0; guard <= 4 * kMaxNestLevel; ++guard) {
        Ptr up = owner_of(pe.ep());
        if (gt(up.ep()) != kPartHeaderType) {
          if (!is_top_container(gt(up.ep()))) return kBadArgument;
          break;
        }
        h = up;
        pe = element_of(h.ep());
      }
    }
    put(out_pe, pe);
    put(out_header, h);
    // The outputs are filled in either case; with kinds 2 the code only tells whether the part
    // found is shown. Kind and hollow state are not tested here.
    return kinds == 2 && C_parts_chkshopa(pe.ep()) == 0 ? kNoHit : kOk;
  }

  const bool forward = mode == 3 || mode == 4 || mode == 6;
  const bool wrap = mode == 4 || mode == 5;
  auto step = [&](const Ptr& prev, Ptr* next) {
    return forward ? C_mgqry_nexte(prev.ep(), next->ep()) : C_mgqry_bnexte(prev.ep(), next->ep());
  };
  C_meqry_stnexte(search.ep());
  bool passed = false, wrapped = false;
  Ptr cur = mode == 3 ? Ptr() : start_pe, last;
  for (;;) {
    Ptr next;
    if (step(cur, &next) != 0 || next.p() == 0) {
      // Wrapping is allowed once, so the second end of the list stops the walk even if the start
      // part is not met again.
      if (!wrap || wrapped) break;
      wrapped = true;
      cur = Ptr();
      continue;
    }
    cur = next;
    last = next;
    // Noted before the element is judged, so the start part can be its own answer: in modes 4 and
    // 5 with kinds 1, a part alone in its container is returned as its own neighbour.
    const bool again = mode != 3 && next == start_pe;
    if (gt(next.ep()) == kPartElementType) {
      const int32_t k = kind_of_element(next.ep());
      if (kinds == 1 || local_kind(k)) {
        if (kinds == 1 || qualifies(next.ep())) {
          Ptr h;
          C_parts_ckpaptr(next.ep(), h.ep());
          put(out_pe, next);
          put(out_header, h);
          // passed is set only under kinds 2, when a local part failed qualifies. A hit behind
          // such a part is still delivered, but with kNoHit: hidden A followed by shown B gives B
          // and kNoHit.
          return passed ? kNoHit : kOk;
        }
        passed = true;
      }
    }
    if (again) break;
  }
  if (passed) {
    // No part qualified. last is the last element walked, which need not be a part, and the empty
    // header lets the caller tell this from a late hit.
    put(out_pe, last);
    put(out_header, Ptr());
    return kNoHit;
  }
  return kBadArgument;
}

// Only the directly enclosing part is looked up in the sub-group. If A and a part two levels
// inside it are selected but the one between is not, both are listed.
KQ_EXPORT int32_t C_parts_getthptr(int32_t chain, const int32_t* container) {
  if (chain < 0 || chain > 19 || container == nullptr) return kBadArgument;
  C_parts_clrarea(1 << chain);
  int32_t head = C_parts_gethead(chain);
  if (head == 0) {
    if (C_parts_getarea(&head) != kOk) return kSystem;
    C_parts_sethead(chain, head);
  }
  int32_t write = head;
  bool first = true;
  Ptr prev, e;
  while (C_group_sbnxttmp(prev.ep(), e.ep()) == 0 && e.p() != 0) {
    // Advanced before the skips below, otherwise a skipped element would be asked for again.
    prev = e;
    Ptr pe(container[0], e.p()), h, upe, uh;
    if (C_parts_ckpaptr(pe.ep(), h.ep()) != kOk) continue;
    const bool enclosed = C_parts_gtnxpart(2, 1, h.ep(), upe.ep(), uh.ep()) == kOk;
    if (enclosed && C_group_sbinqtmp(upe.ep()) == 1) continue;
    if (!first) {
      // Records left from earlier use are filled again; a new one is fetched only at the end of
      // the chain, and its handle is then read from the link.
      if (rec(write).next == 0) {
        int32_t cursor = write;
        if (C_parts_getarea(&cursor) != kOk) return kSystem;
      }
      write = rec(write).next;
    }
    first = false;
    rec(write).pos = h.p();
    // Holds the enclosing header, or the container's own pointer for a part that is not nested.
    rec(write).flags = enclosed ? uh.p() : container[1];
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_setphcol() {
  int32_t kind = 0, c[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&kind, c, &a, &b);
  const int32_t model = MD.active;
  if (C_parts_ckpartmd(1, model) == 0 || c[0] != model) return kOk;
  const int32_t current = C_mgqry_getmcurp(model);
  std::vector<Ptr> views;
  const int32_t ct = c[1] != 0 ? gt(c) : 0;
  if (ct == kGtView || ct == kGtDetail) {
    views.emplace_back(c[0], c[1]);
  } else {
    Ptr prev, v, first;
    // The view list may lead back to its start, so meeting the first view again ends the walk.
    while (C_meqry_nextv(prev.ep(), v.ep()) == 0 && v.p() != 0 && !(v == first)) {
      if (first.p() == 0) first = v;
      views.push_back(v);
      prev = v;
    }
  }
  for (const Ptr& v : views) {
    if (C_parts_gtnestpa(2, 0, v.ep(), 0) != kOk) {
      C_parts_clrarea(1);
      return kSystem;
    }
    C_parts_chgorder(0);
    int32_t colour = 0, lc = -1, lp = -1;
    const int32_t head = C_parts_gethead(0);
    // Starts behind the head record and relies on nested parts following the part that holds them.
    // With levels 1, 2, 3, 2 and the first level 2 current, the colours are elsewhere, the top
    // part's colour, below current, elsewhere.
    for (int32_t r = head ? rec(head).next : 0; r != 0 && rec(r).pos != 0; r = rec(r).next) {
      const int32_t level = rec(r).level;
      Ptr h(model, rec(r).pos);
      if (colour == 0 || level == lc) {
        // Only these headers need their part element: it is read here, not for every
        // header of the list.
        const Ptr pe = element_of(h.ep());
        colour = C_mgqry_gethcolr(pe.ep());
        lc = level;
      }
      // A level equal to or above that of the current part means its nest has ended.
      if (level <= lp) lp = -1;
      if (h.p() == current) {
        lp = level;
        C_mgrpl_chghcolr(h.ep(), colour);
      } else {
        C_mgrpl_chghcolr(h.ep(), lp != -1 ? kColourBelowCurrent : kColourElsewhere);
      }
    }
    C_parts_clrarea(1);
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_chgaxis(int32_t show) {
  if (show != 0 && show != 1) return kBadArgument;
  ContextSave context;
  const int32_t model = MD.active;
  // The axis is asked for through the current context, so each container is made current first.
  auto mark = [&](const int32_t* container, int32_t mode) {
    int32_t axis[12] = {};
    C_meoper_setvdp(container, 0, 0);
    C_meoper_ptrax(11, axis);
    if (axis[1] != 0) C_mgrpl_sho(mode, axis);
  };
  for (int32_t pass = 0; pass < 2; ++pass) {
    Ptr prev, v, first;
    for (;;) {
      int32_t r = pass == 0 ? C_meqry_nextv(prev.ep(), v.ep()) : C_meqry_nextd(prev.ep(), v.ep());
      if (r != 0 || v.p() == 0 || v == first) break;
      if (first.p() == 0) first = v;
      prev = v;
      if (v.m() != model) continue;
      int32_t info[16] = {}, st = 0;
      if ((pass == 0 ? C_cel_gtavinf(1, v.p(), info, &st) : C_cel_gtdtinf(1, v.p(), info, &st)) != 0) continue;
      // info[2] is the active part element; views and details without one are left as they are.
      if ((info[1] & 1) == 0 || info[2] == 0) continue;
      Ptr pe(model, info[2]), h = header_of(pe.ep());
      if (pass == 0) {
        // A view's own axis and that of its active part get opposite modes, and show swaps them.
        // Details change only the part's axis.
        mark(v.ep(), show == 1 ? 12 : 11);
        mark(h.ep(), show == 1 ? 11 : 12);
      } else {
        mark(h.ep(), show == 1 ? 11 : 12);
      }
    }
  }
  return kOk;
}

KQ_EXPORT void C_parts_setphend(const int32_t* header, int32_t number) {
  // 1000 is split into 3 and 232, since 3 * 256 + 232 = 1000.
  C_mgrpl_chghend1(header, number / 256);
  C_mgrpl_chghend2(header, number - 256 * (number / 256));
}

// The two fields are bytes of the header record; both are read unsigned, so numbers
// 0 to 65535 come back as written.
KQ_EXPORT int32_t C_parts_getphend(const int32_t* header) {
  return (C_mgqry_gethend1(header) & 0xff) * 256 + (C_mgqry_gethend2(header) & 0xff);
}
