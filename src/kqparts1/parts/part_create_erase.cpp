// KQPARTS1: part creation and erasure.
//
//   C_parts_createph  a part header: a header-table slot, its part index entry, the
//                     link area and (header mode 1) its placement element
//   C_parts_createp   the part element placing a header in its owner, with the header
//                     colour in part mode
//   C_parts_createrd  a reference detail
//   C_parts_eraseph   sets, annotations and members of a header; in mode 1 the header
//                     itself, its description handed on, its shared set and table slot
//   C_parts_erasepa   a part's whole nest, deepest first, then reference details no
//                     ditto places any more
//
// Erasure stores directly into the current model's areas (the header's model is made
// current for it): records erased in place, control words, the header-table shrink
// (kq_md_store / kq_md_erase keep the growth and group-list rules; a store that cannot
// be made gives message 4 and the erasure goes on).
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi_erase.h"
#include "kq/md_slot.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

constexpr int32_t kElementStoreWord = 961;  // GPCOM: element-store mode

// Saved switches and the current model, put back on exit.
struct EraseState {
  int32_t model_mode = C_parts_gtmodelm();
  int32_t current = MD.current;
  EraseState() { C_parts_stmodelm(1); }
  ~EraseState() {
    C_parts_stmodelm(model_mode);
    C_mltmi_micrnt(current);
  }
};

// Direct store of data word i of the element at position p of the current model.
void store_data_word(int32_t p, int32_t i, int32_t value) {
  int32_t e[2] = {MD.current, p};
  const int32_t d = C_mgqry_getdtptr(e);
  if (d > 0) kq_md_store(1, d + 2 + i, value);
}

// Erases the record at p in place when it is still a live element (a member erase may
// have taken it already).
void erase_in_place(int32_t p) {
  int32_t e[2] = {MD.current, p};
  if (p != 0 && valid(e)) kq_md_erase(p);
}

bool is_annotation(int32_t t) {
  return t == 3014 || t == 3015 || t == 3016 || t == 3018 || t == 3019 || t == 3020 || t == 3021 ||
         (t >= 9000 && t <= 9500);
}

// First member of the walk container (stnexte made before).
Ptr first_member() {
  Ptr none, next;
  if (C_mgqry_nexte(none.ep(), next.ep()) != 0) return Ptr();
  return next;
}

// Phases 2 to 4 of the erasure of a container's content. keep_placement: the
// placement element (2000/0) stays; header words 27 and 28 are left for phase 6.
void erase_content(const int32_t* c, bool keep_placement, bool header) {
  const int32_t skip27 = header ? word(c, kHdrModelHeader) : 0;
  const int32_t skip28 = header ? word(c, kHdrContour) : 0;
  C_meqry_stnexte(c);
  C_mecrt_ststoelm(c);
  // Sets (every class, the set records have none).
  C_mgoper_rstrvs();
  for (Ptr cur = first_member(); cur.p() != 0;) {
    Ptr next;
    C_mgqry_nexte(cur.ep(), next.ep());
    const int32_t t = C_mgqry_getgt(cur.ep());
    if (t == 3012 || (t >= 3030 && t <= 3032)) {
      C_meers_setdel(cur.ep());
      C_meers_delset(cur.ep());
    }
    cur = next;
  }
  // Annotations with their components; the walk starts again after each erasure, and
  // an element already tried is never tried again (an erasure that leaves the element
  // must not make the walk go round for ever).
  std::vector<int32_t> tried;
  for (Ptr cur = first_member(); cur.p() != 0;) {
    const int32_t t = C_mgqry_getgt(cur.ep());
    bool done = false;
    for (int32_t q : tried) done = done || q == cur.p();
    if (!done && is_annotation(t)) {
      tried.push_back(cur.p());
      C_merpl_setersb(0, cur.ep());
      C_meers_setutl(cur.ep(), 4);
      if (valid(cur.ep())) {
        int32_t st = 0;
        C_mgers_erasee(cur.ep(), &st);
      }
      cur = first_member();
      continue;
    }
    Ptr next;
    C_mgqry_nexte(cur.ep(), next.ep());
    cur = next;
  }
  // Members, in two passes; a member found erased restarts the pass.
  for (int pass = 0; pass < 2; ++pass) {
    Ptr cur = first_member();
    while (cur.p() != 0) {
      if (!valid(cur.ep())) {
        cur = first_member();
        continue;
      }
      Ptr next;
      C_mgqry_nexte(cur.ep(), next.ep());
      const int32_t t = C_mgqry_getgt(cur.ep()), s = C_mgqry_getsgt(cur.ep());
      int32_t st = 0;
      if ((keep_placement && t == kGtPlacement && s == 0) || (t == kGtModelSet && (s == 0 || s == 1)) ||
          cur.p() == skip27 || cur.p() == skip28) {
        // kept
      } else if (t == 15 && s == 2) {
        C_meers_delosp(cur.ep(), &st);
      } else {
        if (t == 2110) C_meoper_dcptbl();
        C_mgers_erasez(cur.ep(), &st);
      }
      cur = next;
    }
  }
}

// Removes the header at p from the current model's header table: later slots move
// down, the block loses one word (left as a zero word behind it) and the part index of
// every header in a later slot drops by one.
void shrink_table(int32_t p) {
  Ptr table;
  if (!header_table(&table, false)) return;
  const int32_t d = C_mgqry_getdtptr(table.ep());
  if (d <= 0) return;
  const int32_t n = kq_md4d(d + 2);
  const int32_t m = MD.current;
  for (int32_t k = 1; k <= n; ++k) {
    if (kq_md4d(d + 2 + k) != p) continue;
    // The moved slots lie inside the table's block, within the area: no growth.
    int32_t* slots = &kq_md4d(d + 2);
    std::memmove(slots + k, slots + k + 1, static_cast<size_t>(n - k) * 4);
    kq_cel_lowpaidx(m, slots + k, n - k);
    kq_md_store(1, d, n + 2);
    kq_md_store(1, d + 2, n - 1);
    kq_md_store(1, d + 2 + n, 0);
    kq_cel_stpaidx(m, p, 0);
    return;
  }
}

}  // namespace

namespace kq::parts::detail {

bool header_table(Ptr* out, bool make) {
  if (C_meqry_getmdlh(kGtHeaderTable, out->ep()) == 0 && out->p() != 0) return true;
  if (!make) return false;
  int32_t st = 0;
  C_mgqry_mfulck(1, 3, &st);
  if (st != 0) return false;
  TargetSave target;
  int32_t top[2] = {MD.current, 0};
  C_mecrt_ststoelm(top);
  const int32_t type[8] = {kGtHeaderTable, 0, 0, 0, 0, 0, 0, 0};
  if (C_mgcrt_stodata(type, 3, out->ep()) != 0 || out->p() == 0) return false;
  C_merpl_setmdlh(kGtHeaderTable, out->ep());
  return true;
}

}  // namespace kq::parts::detail

KQ_EXPORT int32_t C_parts_createph(int32_t mode, int32_t kind, const double* placement, int32_t* out) {
  if (out == nullptr || placement == nullptr || kind_class(kind) == 0 || (mode != 1 && mode != 2))
    return kBadArgument;
  out[0] = out[1] = 0;
  if (C_mltmi_micrnt(MD.active) != 0) return kBadPointer;
  int32_t st = 0;
  C_mgqry_mfulck(2, 45, &st);
  if (st == kModelFull) return kModelFull;
  Ptr table;
  if (!header_table(&table, true)) return kModelFull;
  const int32_t n = word(table.ep(), 0);
  int32_t slot = 0;
  {
    // Slots known in use from the last creation in this table are not read again, so
    // that making many parts does not read the table once per part. Only an erasure
    // frees a slot, and it shrinks the table (n changes); a slot freed otherwise is
    // at worst not reused (the table grows instead).
    static struct {
      int32_t model = 0, table = 0, n = -1, full = 0;
      uint32_t generation = 0;
    } known;
    const bool same = known.model == table.m() && known.table == table.p() && known.n == n &&
                      known.generation == kq_md_generation(table.m());
    const int32_t from = same ? known.full + 1 : 1;
    const int32_t d = C_mgqry_getdtptr(table.ep());  // the current model's data area
    for (int32_t k = from; d > 0 && k <= n && slot == 0; ++k)
      if (kq_md4d(d + 2 + k) == 0) slot = k;
    // The slot taken now is read again next time (a creation that fails leaves it free).
    known = {table.m(), table.p(), slot == 0 ? n + 1 : n, slot == 0 ? n : slot - 1, kq_md_generation(table.m())};
  }
  const bool element_store = GPCOM.w[kElementStoreWord] != 0;
  if (slot == 0) {
    if (!element_store) {
      C_mgqry_mfulck(0, n + 1 + 48, &st);
      if (st == kModelFull) return kModelFull;
      if (C_mgcrt_expdata(2, table.ep(), 1, n + 1, &st) != 0 || st != 0) return kModelFull;
      put_word(table.ep(), 0, n + 1);
    }
    slot = n + 1;
  }
  {
    TargetSave target;
    int32_t top[2] = {MD.current, 0};
    C_mecrt_ststoelm(top);
    const int32_t type[8] = {kPartHeaderType, kind, 1, 0, 0, 0, 0, 0};
    if (C_mgcrt_stodata(type, kHeaderBlock, out) != 0 || out[1] == 0) {
      out[0] = out[1] = 0;
      return kModelFull;
    }
  }
  if (C_cel_adpaidx(slot, out) != 0) {
    C_parts_eraseph(1, out);
    out[0] = out[1] = 0;
    return kSystem;
  }
  std::vector<int32_t> links(24, out[1]);
  C_mgrpl_replce_l(out, 24, 0, links.data());
  if (mode == 1) {
    Ptr placed;
    int32_t pst = 0;
    {
      ContextSave context;
      TargetSave target;
      C_mecrt_ststoelm(out);
      const int32_t saved = kind == kReference ? C_parts_gtctrfpa() : 0;
      if (kind == kReference) C_parts_stctrfpa(1);
      const int32_t type[8] = {kGtPlacement, 0, 0, 0, 0, 0, 0, 0};
      int32_t scratch = 0;
      C_mgcrt_stoelm(type, 5, placement, &scratch, placed.ep(), &pst);
      if (kind == kReference) C_parts_stctrfpa(saved);
      C_mgqry_update(1);
    }
    if (pst != 0 || placed.p() == 0) {
      kq_cel_stpaidx(out[0], out[1], 0);
      C_parts_eraseph(1, out);
      out[0] = out[1] = 0;
      return kModelFull;
    }
    put_word(out, kHdrOwnElement, placed.p());
    put_word(out, kHdrPlacement, placed.p());
  }
  if (!element_store) put_word(table.ep(), slot, out[1]);
  return kOk;
}

int32_t C_parts_createp(int32_t kind, const int32_t* header, const int32_t* owner, const double* placement,
                        int32_t* out) {
  if (out == nullptr || placement == nullptr || header == nullptr || owner == nullptr) return kBadArgument;
  out[0] = out[1] = 0;
  if (header[0] != MD.active || MD.active == 0 || owner[0] != header[0]) return kBadPointer;
  if (const int32_t rc = C_parts_ckphptr(header, nullptr); rc != kOk) return rc;
  if (const int32_t rc = C_parts_ckphptr(owner, nullptr); rc == kNotPartHeader) {
    if (!is_top_container(gt(owner))) return kBadPointer;
  } else if (rc != kOk) {
    return rc;
  }
  // A part element never goes into the header it places, nor into a part inside it.
  Ptr up(owner[0], owner[1]);
  for (int32_t guard = 0; gt(up.ep()) == kPartHeaderType && guard <= kMaxNestLevel * 4; ++guard) {
    if (up.p() == header[1]) return kBadPointer;
    Ptr pe = element_of(up.ep());
    if (!valid(pe.ep())) break;
    up = owner_of(pe.ep());
  }
  int32_t st = 0;
  {
    ContextSave context;
    TargetSave target;
    C_mecrt_ststoelm(owner);
    int32_t data[12] = {};
    std::memcpy(data, placement, 5 * sizeof(double));
    data[10] = 0;
    data[11] = header[1];
    const int32_t type[8] = {kPartElementType, kind, 1, 0, 0, 0, 0, 0};
    int32_t scratch = 0;
    if (GPCOM.w[kElementStoreWord] != 0) C_mgcrt_stoelt_l(type, 12, data, &scratch, out, &st);
    else C_mgcrt_stoelm_l(type, 12, data, &scratch, out, &st);
    if (st == 0 && out[1] != 0) {
      put_word(header, kHdrPartElement, out[1]);
      C_merpl_chgpacnt(header, 1);
    } else {
      st = st == kModelFull ? kModelFull : kBadPointer;
      out[0] = out[1] = 0;
    }
    if (st == 0 && C_parts_ckpartmd(1, MD.active) != 0) {
      int32_t colour = kColourElsewhere;
      const int32_t current_part = C_mgqry_getmcurp(MD.active);
      Ptr o = owner_of(out);
      for (int32_t guard = 0; gt(o.ep()) == kPartHeaderType && guard <= kMaxNestLevel + 1; ++guard) {
        if (o.p() == current_part) {
          colour = kColourBelowCurrent;
          break;
        }
        Ptr pe = element_of(o.ep());
        if (!valid(pe.ep())) break;
        o = owner_of(pe.ep());
      }
      C_mgrpl_chghcolr(header, colour);
    }
  }
  return st;
}

KQ_EXPORT int32_t kq_parts_create(int32_t kind, const int32_t* owner, const double* placement, int32_t* header,
                                  int32_t* part_element) {
  if (header == nullptr || part_element == nullptr) return kBadArgument;
  part_element[0] = part_element[1] = 0;
  int32_t rc = C_parts_createph(1, kind, placement, header);
  if (rc != kOk) return rc;
  rc = C_parts_createp(kind, header, owner, placement, part_element);
  if (rc != kOk) {
    C_parts_eraseph(1, header);
    header[0] = header[1] = 0;
  }
  return rc;
}

KQ_EXPORT int32_t C_parts_createrd(int32_t* out) {
  if (out == nullptr) return kBadArgument;
  out[0] = out[1] = 0;
  TargetSave target;
  int32_t top[2] = {MD.current, 0};
  C_mecrt_ststoelm(top);
  const int32_t type[8] = {kGtDetail, kRefDetailSub, 1, 0, 0, 0, 0, 0};
  if (C_mgcrt_stodata(type, 30, out) != 0 || out[1] == 0) {
    out[0] = out[1] = 0;
    return kModelFull;
  }
  std::vector<int32_t> links(24, out[1]);
  C_mgrpl_replce_l(out, 24, 0, links.data());
  return kOk;
}

KQ_EXPORT void C_parts_eraseph(int32_t mode, const int32_t* header) {
  if (gt(header) != kPartHeaderType) return;
  EraseState state;
  if (C_mltmi_micrnt(header[0]) != 0) return;
  const int32_t p = header[1];
  {
    ClassSave classes;
    ContextSave context;
    TargetSave target;
    erase_content(header, mode != 1, true);
  }
  put_word(header, kHdrPlacement, 0);
  for (int32_t w : {kHdrModelHeader, kHdrContour}) {
    const int32_t q = word(header, w);
    if (q == 0) continue;
    erase_in_place(q);
    store_data_word(p, w, 0);
  }
  if (mode != 1) return;
  const int32_t d = C_mgqry_getdtptr(header);
  if (d > 0) kq_md_store(1, d + 1, 0);
  Ptr pe = element_of(header);
  if (valid(pe.ep())) C_parts_movedesc(pe.ep());
  const int32_t d2 = C_mgqry_getd2ptr(header);
  if (d2 > 0) kq_md_store(1, d2 + 1, 0);
  const int32_t sp = C_mgqry_getstptr(header);
  if (sp > 0 && sp + 3 <= MODEL.w[5]) {
    int32_t set[2] = {MD.current, kq_md4d(sp + 3)};
    int32_t st = 0;
    if (valid(set)) C_meers_delmem(set, header, &st);
  }
  kq_md_erase(p);
  shrink_table(p);
}

void C_parts_eraserd(const int32_t* detail) {
  if (gt(detail) != kGtDetail) return;
  EraseState state;
  if (C_mltmi_micrnt(detail[0]) != 0) return;
  {
    ClassSave classes;
    ContextSave context;
    TargetSave target;
    erase_content(detail, false, false);
  }
  const int32_t d = C_mgqry_getdtptr(detail);
  if (d > 0) kq_md_store(1, d + 1, 0);
  const int32_t d2 = C_mgqry_getd2ptr(detail);
  if (d2 > 0) kq_md_store(1, d2 + 1, 0);
  kq_md_erase(detail[1]);
}

KQ_EXPORT int32_t C_parts_erasepa(int32_t mode, const int32_t* part_element) {
  if (gt(part_element) != kPartElementType) return kOk;
  Ptr h = header_of(part_element);
  if (gt(h.ep()) != kPartHeaderType) return kOk;
  const int32_t m = h.m();
  const bool reference = C_mgqry_getsgt(h.ep()) == kReference;
  int32_t cells = 0;
  if (reference) {
    int32_t depth = 0, rc = 0;
    {
      ContextSave context;
      rc = C_meqry_dtpchk(3, 1, h.ep(), &cells, &DTLCHK.w[5 * (m - 1)], &depth);
    }
    if (rc != 0) return kSystem;
  }
  if (const int32_t rc = C_parts_gtnestpa(reference ? 3 : 2, 3, h.ep(), 0); rc != kOk)
    return rc == kSystem ? kSystem : kBadPointer;
  C_parts_clrcelpa(part_element, 3);
  C_parts_sttoppar(0);
  std::vector<int32_t> listed;
  for (int32_t r = C_parts_gethead(3); r != 0;) {
    const PartsAreaRecord* rec = kq_parts_rec(r);
    if (rec == nullptr || rec->pos == 0) break;
    listed.push_back(rec->pos);
    r = rec->next;
  }
  for (size_t i = listed.size(); i-- > 0;) {
    Ptr x(m, listed[i]);
    if (gt(x.ep()) != kPartHeaderType) continue;
    C_parts_eraseph(i == 0 && mode != 1 ? 2 : 1, x.ep());
  }
  C_parts_clrarea(8);
  if (reference) {
    const int32_t current = MD.current;
    C_mltmi_micrnt(m);
    for (int32_t i = C_cel_gtcelcnt(); i-- > 0;) {
      int32_t cell[kCellWords] = {};
      if (C_cel_edcelinf(1, i, cell) != 0) continue;
      Ptr c(m, cell[0]);
      if (gt(c.ep()) == kGtDetail && C_meqry_getdtcnt(c.ep()) <= 0) C_parts_eraserd(c.ep());
    }
    C_mltmi_micrnt(current);
  }
  C_parts_sttoppar(1);
  return kOk;
}
