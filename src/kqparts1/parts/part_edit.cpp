// KQPARTS1: elements into and out of parts, and the small structural edits of parts.
//
//   C_parts_copyelem  re-store an element into the store target (the store's copy,
//                     operation 131 with identity placements) under the element-copy
//                     flag and the style-inheritance switches a re-store wants
//   C_parts_addelem / rmelem  an element copied into a part's header, or out of the
//                     part into the current view or detail; the copy takes over the
//                     shown state of the element
//   C_parts_translpa  a part with its nest moved, curves first, with its contour
//   C_parts_chparmpa / chparmvw  parametric kind from the members; a walk's test
//   C_parts_rmsetatr  an element out of its sets and attribute elements
//   C_parts_delspl    a composite curve erased member by member
//   C_parts_rmparthd  the hidden-line elements of the traversal erased
#include <algorithm>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_display_switches.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi_bnd.h"
#include "kq/kqvmi_erase.h"
#include "kq/kqvmi_parts.h"
#include "kq/kqvmi_paste.h"
#include "kq/md_slot.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

constexpr double kIdentity[5] = {0, 0, 1, 0, 1};
constexpr int32_t kGtCurve = 15, kGtText = 1000, kGtFirstSet = 3011;

// The model-mode switch set to 1 and put back.
class ModelModeSave {
 public:
  ModelModeSave() : keep_(C_parts_gtmodelm()) { C_parts_stmodelm(1); }
  ~ModelModeSave() { C_parts_stmodelm(keep_); }
  ModelModeSave(const ModelModeSave&) = delete;
  ModelModeSave& operator=(const ModelModeSave&) = delete;

 private:
  int32_t keep_;
};

int32_t sgt(const int32_t* e) { return valid(e) ? C_mgqry_getsgt(e) : 0; }

// The shown state of the element carried over to its copy (the element is blanked).
void carry_shown(const Ptr& element, const Ptr& copy) {
  const int32_t t = gt(element.ep());
  if (t >= kGtFirstSet) {
    const int32_t shown = C_mgqry_getshob(element.ep());
    C_meers_setutl(element.ep(), 7);
    C_meers_setutl(copy.ep(), shown ? 6 : 7);
  } else if (t == kGtCurve && sgt(element.ep()) != 3) {
    Ptr m;
    for (int32_t i = 0; C_meqry_splchk(element.ep(), i, m.ep()) == 0 && m.p() != 0; ++i) {
      if (gt(m.ep()) >= kGtFirstSet) continue;
      const int32_t shown = C_mgqry_getshob(m.ep());
      C_mgrpl_sho(2, m.ep());
      Ptr cm;
      if (C_meqry_splchk(copy.ep(), i, cm.ep()) == 0 && cm.p() != 0 && gt(cm.ep()) < kGtFirstSet)
        C_mgrpl_sho(shown ? 1 : 2, cm.ep());
    }
  } else {
    const int32_t shown = C_mgqry_getshob(element.ep());
    C_mgrpl_sho(2, element.ep());
    C_mgrpl_sho(shown ? 1 : 2, copy.ep());
  }
}

// Steps shared by addelem and rmelem: the checks (0 to go on, 0 with *done set for a
// composite left alone, else the code) giving the header.
int32_t check(const int32_t* part_element, const int32_t* element, Ptr* header, bool* done) {
  *done = false;
  if (element == nullptr || part_element == nullptr || !valid(element)) return kBadPointer;
  if (gt(element) == kGtCurve && sgt(element) == 2) {
    *done = true;
    return kOk;
  }
  if (element[0] != part_element[0]) return kBadArgument;
  if (part_element[0] != MD.active) return kBadPointer;
  return C_parts_ckpaptr(part_element, header->ep());
}

// The element copied into target, the show handling, the copy into *element.
int32_t move_into(int32_t mode, const Ptr& target, int32_t* element) {
  const Ptr from(element[0], element[1]);
  Ptr copy;
  {
    ContextSave context;
    TargetSave keep;
    C_mecrt_ststoelm(target.ep());
    if (C_parts_copyelem(from.ep(), copy.ep()) != kOk) return kModelFull;
  }
  if (mode != 2) carry_shown(from, copy);
  element[0] = copy.m();
  element[1] = copy.p();
  return kOk;
}

void move_members(const double* a, const double* b, const Ptr& header) {
  for (int pass = 0; pass < 2; ++pass) {
    C_meqry_stnexte(header.ep());
    Ptr prev, m;
    while (C_mgqry_nexte(prev.ep(), m.ep()) == 0 && m.p() != 0) {
      prev = m;
      const int32_t t = gt(m.ep());
      if ((t == kGtCurve) != (pass == 0)) continue;
      int32_t owner_type = 0, component = 0;
      C_meqry_cmpchk(m.ep(), &owner_type, &component);
      if (component > 0) continue;
      Ptr moved;
      int32_t st = 0;
      C_mgrpl_trelem(2, a, b, m.ep(), moved.ep(), &st);
      if (st == 0 && t == kGtText && C_fkgp1_stcabort(moved.ep(), kGtText) == 0) GPCOM.w[4967] = 1;
    }
  }
  const Ptr c(header.m(), C_meqry_gtcntptr(header.ep()));
  if (c.p() != 0 && valid(c.ep())) C_geom_telem(a, b, c.ep());
}

bool parametric(const Ptr& m) {
  const int32_t n = C_pdu_qrycsp(0, m.ep());
  if (n <= 0) return false;
  int32_t out = 0;
  return n > 1 || C_pdu_tstpcs(m.ep(), 3030, 1, &out) == 0;
}

}  // namespace

// Shared inside the library only (not exported).
extern "C" int32_t C_parts_copyelem(const int32_t* element, int32_t* out) {
  SETAT.w[1] = 1;
  int32_t keep[5];
  for (int32_t k = 0; k < 5; ++k) {
    keep[k] = C_styl2_gtinhert(k);
    C_styl2_stinhert(k, k < 4 ? 1 : 0);
  }
  int32_t st = 1;
  C_mgrpl_trelem(131, kIdentity, kIdentity, element, out, &st);
  for (int32_t k = 0; k < 5; ++k) C_styl2_stinhert(k, keep[k]);
  SETAT.w[1] = 0;
  return st != 0 ? kModelFull : kOk;
}

KQ_EXPORT int32_t C_parts_addelem(int32_t mode, const int32_t* part_element, int32_t* element) {
  Ptr h;
  bool done = false;
  if (const int32_t rc = check(part_element, element, &h, &done); rc != kOk || done) return rc;
  return move_into(mode, h, element);
}

KQ_EXPORT int32_t C_parts_rmelem(int32_t mode, const int32_t* part_element, int32_t* element) {
  Ptr h;
  bool done = false;
  if (const int32_t rc = check(part_element, element, &h, &done); rc != kOk || done) return rc;
  if (C_mgqry_getvwptr(element) != h.p()) return kNotInPart;
  int32_t kind = 0, a = 0, b = 0;
  Ptr context;
  C_meqry_getvdp(&kind, context.ep(), &a, &b);
  return move_into(mode, context, element);
}

KQ_EXPORT int32_t C_parts_translpa(const int32_t* part_element, const double* move_a, const double* move_b,
                                   int32_t* out) {
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  if (move_a == nullptr || move_b == nullptr) return kBadArgument;
  if (C_parts_gtnestpa(2, 3, h.ep(), 0) != kOk) {
    C_parts_clrarea(8);
    return kSystem;
  }
  {
    ContextSave context;
    ModelModeSave model_mode;
    ClassSave classes;
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
    C_parts_stmovepa(1);
    for (int32_t r = C_parts_gethead(3); r != 0;) {
      const PartsAreaRecord* rec = kq_parts_rec(r);
      if (rec == nullptr || rec->pos == 0) break;
      move_members(move_a, move_b, Ptr(h.m(), rec->pos));
      r = rec->next;
    }
    C_parts_stmovepa(0);
  }
  C_parts_clrarea(8);
  if (out) out[0] = part_element[0], out[1] = part_element[1];
  return kOk;
}

KQ_EXPORT int32_t C_parts_chparmpa(const int32_t* part_element) {
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  ClassSave classes;
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
  ContextSave context;
  ModelModeSave model_mode;
  bool found = false;
  C_meqry_stnexte(h.ep());
  Ptr prev, m;
  while (!found && C_mgqry_nexte(prev.ep(), m.ep()) == 0 && m.p() != 0) {
    prev = m;
    found = parametric(m);
  }
  const int32_t kind = kind_of_element(part_element);
  int32_t to = kind;
  if (found && kind == kLocal) to = kLocalParametric;
  else if (found && kind == kGlobal) to = kGlobalParametric;
  else if (!found && kind == kLocalParametric) to = kLocal;
  else if (!found && kind == kGlobalParametric) to = kGlobal;
  if (to != kind) {
    C_mgrpl_chgsgt(part_element, to);
    C_mgrpl_chgsgt(h.ep(), to);
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_chparmvw(const int32_t* element) {
  ClassSave classes;
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
  ContextSave context;
  if (element == nullptr) return 0;
  C_meqry_stnexte(element);
  Ptr prev, m;
  while (C_mgqry_nexte(prev.ep(), m.ep()) == 0 && m.p() != 0) {
    prev = m;
    if (C_pdu_pdelm(m.ep(), 1, 1, 1) != 0) return 1;
  }
  return 0;
}

KQ_EXPORT int32_t C_parts_rmsetatr(const int32_t* element) {
  int32_t st = 0;
  if (C_mgers_erasxx(element, &st) != 0 || st != 0) return kSetUnlink;
  const int32_t i = C_mgqry_getatptr(element);
  if (i <= 0) return kOk;
  const int32_t* d = kq_md_area(element[0], 1);
  if (d == nullptr) return kOk;
  // The list as the store keeps it, bounded by the data area.
  const int64_t room = static_cast<int64_t>(kq_md_capacity(element[0], 1)) - (i + 2);
  const int32_t capacity = static_cast<int32_t>(std::min<int64_t>(d[i - 1] - 3, room));
  std::vector<int32_t> entries;
  for (int32_t k = 0; k < capacity; ++k) entries.push_back(d[i + 2 + k]);  // words i+3 ..
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (*it == 0) continue;
    const int32_t att[2] = {element[0], *it};
    int32_t s = 0;
    C_mgers_delatt(att, element, &s);
  }
  // Cleared only while the list block is still the element's (an emptied list is
  // given back by the store).
  if (C_mgqry_getatptr(element) == i) {
    int32_t* w = kq_md_area(element[0], 1);
    if (w != nullptr) w[i] = 0;
  }
  return kOk;
}

KQ_EXPORT void C_parts_delspl(const int32_t* composite, int32_t* status) {
  int32_t dummy = 0;
  int32_t& st = status ? *status : dummy;
  st = kOk;
  if (!valid(composite)) {
    st = kBadPointer;
    return;
  }
  if (sgt(composite) == 3) {
    C_mgers_erasee(composite, &st);
    return;
  }
  // The store counts a composite's components from 0: the first one left is deleted
  // until none is, then the composite itself is erased.
  for (;;) {
    Ptr m;
    if (C_meqry_splchk(composite, 0, m.ep()) != 0 || m.p() == 0) {
      C_mgers_erasee(composite, &st);
      return;
    }
    C_meers_delosp(m.ep(), &st);
    if (st != kOk) return;
    if (valid(m.ep())) {  // a member that stays would be met again for ever
      st = kBadLayerArgument;
      return;
    }
  }
}

KQ_EXPORT void C_parts_rmparthd() {
  ModelModeSave model_mode;
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(1, 0, 1);
  {
    ClassSave classes;
    C_mgoper_sttrvs(1, 2, 3, 4, 6, 0, 0, 0, 1);
    Ptr prev, e;
    while (C_mgqry_nextall2(5, prev.ep(), e.ep()) == 0 && e.p() != 0) {
      prev = e;
      int32_t st = 0;
      C_mgers_delhide(e.ep(), &st);
    }
  }
  C_mltmi_mistrv(2);
}
