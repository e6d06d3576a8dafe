// KQPARTS1: part display beside part_display.cpp.
//
//   C_parts_shopart   show or blank by part-show state through one all-elements walk:
//                     blanking keeps the part and its own members and blanks every
//                     other element of the part's model (the nested parts shown again
//                     when the dialogue asks for it)
//   C_parts_cpysbtmp  the temporary group into the sub-group
//   C_parts_lstnxssr  the last-set list shown or blanked
//   C_parts_dimnsho / strip / notable  the parametric import options
#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_nav.h"
#include "kq/kqsy_breakup.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi_parts.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

constexpr int32_t kGtFirstSet = 3011, kGtLastUtility = 3018, kGtDimensionA = 3015, kGtDimensionB = 3016;

// The traversal setting pushed and set to "mode 3, direction 0, class 1"; popped on exit.
class SettingSave {
 public:
  SettingSave() {
    C_mltmi_mistrv(1);
    C_mltmi_mitrvs(3, 0, 1);
  }
  ~SettingSave() { C_mltmi_mistrv(2); }
  SettingSave(const SettingSave&) = delete;
  SettingSave& operator=(const SettingSave&) = delete;
};

// The part element's model made the active one for the call, put back on exit.
class ActiveSave {
 public:
  explicit ActiveSave(int32_t model) : keep_(MD.active) {
    if (model != keep_) C_mltmi_miactv(model);
  }
  ~ActiveSave() {
    if (MD.active != keep_) C_mltmi_miactv(keep_);
  }
  ActiveSave(const ActiveSave&) = delete;
  ActiveSave& operator=(const ActiveSave&) = delete;

 private:
  int32_t keep_;
};

// Kind change of both the part element and its header.
void set_kind(const int32_t* pe, const int32_t* header, int32_t kind) {
  C_mgrpl_chgsgt(pe, kind);
  C_mgrpl_chgsgt(header, kind);
}

}  // namespace

KQ_EXPORT int32_t C_parts_shopart(int32_t mode, const int32_t* part_element) {
  if (mode < 1 || mode > 4) return kBadArgument;
  const int32_t state = (mode == 1 || mode == 3) ? 0 : 1;
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  const Ptr pe(part_element[0], part_element[1]);
  SettingSave setting;
  ClassSave classes;
  {
    ContextSave context;
    C_mgrpl_setpsho2(0, pe.ep());
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 8, 1);
    C_mgoper_rstnexte(1);
    const Ptr model(pe.m(), 0);
    Ptr prev, cur, holder, last;
    while (C_mgqry_nextall3(4, prev.ep(), cur.ep(), holder.ep(), model.ep()) == 0 && cur.p() != 0) {
      prev = cur;
      if (holder.p() != 0 && !(holder == last)) {
        C_mgrpl_setpsho2(state, holder.ep());
        last = holder;
      }
      if (!(holder == pe)) C_mgrpl_setpsho2(state, cur.ep());
    }
    C_mgoper_rstnexte(2);
    C_mgrpl_setpsho2(0, pe.ep());  // the part element itself stays shown
    if (state == 1 && DLM_menu_query(4) == 1) C_parts_shospart(1, pe.ep());
  }
  if (mode <= 2) C_parts_wdwssr(0x30001);
  return kOk;
}

KQ_EXPORT int32_t C_parts_cpysbtmp() {
  Ptr prev, e;
  int32_t rc = kOk;
  while (C_group_nxttmp(prev.ep(), e.ep()) == 0 && e.p() != 0) {
    prev = e;
    if (C_parts_addsbtmp(e.ep()) != 0) rc = kSystem;
  }
  return rc;
}

KQ_EXPORT int32_t C_parts_lstnxssr(int32_t mode) {
  if (mode != 1 && mode != 2) return kBadArgument;
  ContextSave context;
  Ptr prev, e;
  while (C_mgqry_lst2nx(prev.ep(), e.ep()) == 0 && e.p() != 0) {
    prev = e;
    const int32_t t = gt(e.ep());
    if (t == 0) continue;
    if (t < kGtFirstSet) C_mgrpl_sho(mode, e.ep());
    else if (t <= kGtLastUtility) C_meers_setutl(e.ep(), mode + 5);
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_dimnsho(const int32_t* part_element) {
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  ActiveSave active(part_element[0]);
  ContextSave context;
  // The store files dimensions (3015, 3016) under no traversal class, so the walk runs
  // under all classes and takes them by type.
  ClassSave classes;
  C_mgoper_rstrvs();
  C_meqry_stnexte(h.ep());
  Ptr prev, m;
  while (C_mgqry_nexte(prev.ep(), m.ep()) == 0 && m.p() != 0) {
    prev = m;
    const int32_t t = gt(m.ep());
    if (t == kGtDimensionA || t == kGtDimensionB) C_meers_setutl(m.ep(), 17);
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_strip(const int32_t* part_element) {
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  ActiveSave active(part_element[0]);
  ContextSave context;
  C_pdu_mfree();
  C_pdu_cptfree();
  Ptr table;
  if (C_pdu_qrycptb(0, table.ep()) == 0 && table.p() != 0) {
    int32_t st = 0;
    C_mgers_erasee(table.ep(), &st);
  }
  const int32_t kind = kind_of_element(part_element);
  if (kind == kLocalParametric) set_kind(part_element, h.ep(), kLocal);
  else if (kind == kGlobalParametric) set_kind(part_element, h.ep(), kGlobal);
  return kOk;
}

KQ_EXPORT int32_t C_parts_notable(const int32_t* part_element) {
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  ActiveSave active(part_element[0]);
  ContextSave context;
  C_pdu_cptfree();
  int32_t st = 0;
  C_meers_delusm(h.ep(), "KQ_PARAMETER_TABLE  ", &st);
  return kOk;
}
