// KQPARTS1: showing and blanking part contours.
//
//   C_parts_shocnt / resetcnt   show one part's contour, blank it again
//   C_parts_shocntal / rstcntal draw every part's contour member by member (global
//                               value 10 names the member being drawn), blank them all
//   C_parts_shcntorg            redraw the lines, circles and curves of the model
//
// The contour element of a part is header data word 28 (C_meqry_gtcntptr); its data
// word 0 is its member count. The contour states are the parts library's
// (kqparts_display_switches.h).
#include "kq/kqparts1.h"
#include "kq/kqparts_display_switches.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_nav.h"
#include "platform/dialogue/ssr.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

constexpr int32_t kContourMember = 10;  // global value: the contour member being drawn

Ptr contour_of(const int32_t* header) {
  Ptr c(header[0], C_meqry_gtcntptr(header));
  return c.p() != 0 && valid(c.ep()) ? c : Ptr();
}

int32_t value10() {
  int32_t v = 0;
  C_parts_paglval(31, kContourMember, &v);
  return v;
}
void set_value10(int32_t v) { C_parts_paglval(21, kContourMember, &v); }

// Blanks a contour with global value 10 cleared meanwhile.
void blank(const Ptr& contour) {
  const int32_t keep = value10();
  set_value10(0);
  C_mgrpl_sho(2, contour.ep());
  set_value10(keep);
}

// Each part header of the current model once (the cyclic walk stops when the first
// comes back).
template <class F>
void each_header(F f) {
  Ptr prev, h, first;
  int32_t ordinal = 0;
  while (C_meqry_nextp(prev.ep(), h.ep(), &ordinal) == 0 && h.p() != 0 && !(h == first)) {
    if (first.p() == 0) first = h;
    prev = h;
    f(h);
  }
}

}  // namespace

KQ_EXPORT int32_t C_parts_shocnt(const int32_t* header) {
  Ptr pe;
  if (const int32_t rc = C_parts_ckphptr(header, pe.ep()); rc != kOk) return rc;
  const Ptr c = contour_of(header);
  if (c.p() == 0) return kNothingToShow;
  C_parts_wdwssr(0x10001);
  C_parts_stcontsh(1);
  C_mgrpl_sho(1, c.ep());
  return kOk;
}

KQ_EXPORT int32_t C_parts_resetcnt(const int32_t* header) {
  Ptr pe;
  if (const int32_t rc = C_parts_ckphptr(header, pe.ep()); rc != kOk) return rc;
  if (C_parts_gtcontsh() == 0) return kOk;
  ClassSave classes;
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
  const Ptr c = contour_of(header);
  if (c.p() != 0) blank(c);
  C_parts_stcontsh(0);
  C_parts_wdwssr(0x30001);
  if (c.p() != 0) C_mgrpl_sho(11, c.ep());
  return kOk;
}

KQ_EXPORT int32_t C_parts_shocntal() {
  C_parts_stelctsh(1);
  C_parts_stcontpk(1);
  each_header([](const Ptr& h) {
    const Ptr c = contour_of(h.ep());
    if (c.p() == 0) return;
    const int32_t members = word(c.ep(), 0);
    for (int32_t k = 1; k <= members; ++k) {
      set_value10(k);
      SSR_ssr_ssr(5, 0, c.ep(), nullptr);
    }
  });
  C_parts_stcontpk(0);
  set_value10(0);
  return kOk;
}

KQ_EXPORT int32_t C_parts_rstcntal() {
  if (C_parts_gtelctsh() == 0) return kOk;
  {
    ClassSave classes;
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
    C_parts_stcontsh(1);
    each_header([](const Ptr& h) {
      const Ptr c = contour_of(h.ep());
      if (c.p() == 0) return;
      blank(c);
      C_mgrpl_sho(11, c.ep());
    });
    C_parts_stcontsh(0);
    C_parts_stelctsh(0);
    C_parts_wdwssr(0x30001);
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_shcntorg() {
  ClassSave classes;
  C_mgoper_sttrvs(2, 3, 4, 0, 0, 0, 0, 0, 1);
  Ptr prev, e;
  while (C_mgqry_nexte3(prev.ep(), e.ep()) == 0 && e.p() != 0) {
    prev = e;
    SSR_ssr_ssr(5, 0, e.ep(), nullptr);
  }
  return kOk;
}
