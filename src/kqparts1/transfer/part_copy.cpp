// KQPARTS1: the copy of a part inside the current model, C_parts_copypart: a part
// element's part, a ditto's detail, a symbol's detail or that of a composite whose
// first member is a symbol, with every part and detail nested in it, carried through
// the transfer buffer into a new part under an owner (the steps as the transfer's,
// part_transfer.cpp, shared through transfer_internal.h).
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_display_switches.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_switches.h"
#include "kq/kqtrans.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_erase.h"
#include "kq/kqvmi_paste.h"
#include "src/kqparts1/parts/part_struct_internal.h"
#include "src/kqparts1/transfer/transfer_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;
using namespace kq::parts::transfer;

// Copies a part element's part, a ditto's detail, a symbol's detail or that of a
// composite (3018) whose first member is a symbol into a new part under owner, in the
// current model. The copy erases what it made when a step fails. Result: 0; 212 the
// detail check failed; 11 too deep; a buffer or detail-sheet status; 100 a re-creation
// step failed; 300 a bad source or owner.
KQ_EXPORT int32_t C_parts_copypart(const int32_t* source, const int32_t* owner, int32_t* out) {
  if (out) out[0] = out[1] = 0;
  if (source == nullptr || owner == nullptr || out == nullptr) return kRefused;
  // 1: the part-copy switch and the detail-sheet set-up.
  C_parts_stcopypa(1);
  SMTRN.w[0] = 1;
  IOBF2.noset = 0;
  int32_t status = detail_sheet_setup();
  if (status != kOk) {
    C_parts_stcopypa(0);
    return status;
  }
  // 2: model, context, switches, traversal.
  const int32_t m = MD.active;
  C_mltmi_micrnt(m);
  Context context;
  context.save();
  const int32_t saved_part = C_mgqry_getmcurp(m);
  const int32_t model_mode = C_parts_gtmodelm();
  C_parts_stmodelm(1);
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(1, 0, 1);
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 1, 1, 1, 1, 1, 1, 0, 0);

  // 3-4: placement and the source container.
  const int32_t stype = gt(source);
  const bool is_pe = stype == kPartElementType;
  double placement[5] = {0, 0, 1, 0, 1};
  int32_t container[2] = {m, 0};
  if (source[0] != m) {
    status = kRefused;
  } else if (is_pe) {
    read_placement(source, placement);
    container[1] = C_meqry_getpahdr(source);
  } else if (stype == kGtDitto) {
    container[1] = C_meqry_getdthdr(source);
  } else if (stype == kGtSymbol || stype == kGtComposite) {
    int32_t symbol[2] = {source[0], source[1]};
    if (stype == kGtComposite) C_meqry_splchk(source, 0, symbol);
    const int32_t index = gt(symbol) == kGtSymbol ? C_meqry_gtsymidx(symbol) : 0;
    int32_t table[2] = {0, 0};
    if (index > 0 && C_meqry_getmdlh(kGtSymbolTable, table) == 0 && table[1] != 0)
      container[1] = word(table, index * 4 - 4);
  } else {
    status = kRefused;
  }
  if (status == kOk && !is_container(gt(container))) status = kRefused;
  Looks looks;
  if (status == kOk) {
    looks.show = C_mgqry_getshob(source);
    looks.colour = C_mgqry_gethcolr(source);
    looks.hollow = is_pe ? C_mgqry_gethlw(source) : 0;
  }
  const bool element_store = GPCOM.w[kElementStoreWord] != 0;
  int32_t cells = 0, depth = 0;
  // 5: the detail check and the nest limit.
  if (status == kOk) {
    if (C_meqry_dtpchk(2, 1, container, &cells, &DTLCHK.w[5 * (m - 1)], &depth) != 0) status = kSystem;
    else if (C_parts_cknestpa(owner, depth + 1) != kOk) status = kTooDeep;
  }
  bool written = false;
  if (status == kOk) {
    // 6: the write pass (in element-store mode only the source's own cell).
    written = true;
    status = inject("open-write") ? 2 : C_trans_mbxopen(1);
    int32_t number = 0;
    for (int32_t i = element_store ? cells : 1; status == kOk && i <= cells; ++i) {
      Cell c;
      c.read(i);
      const int32_t e[2] = {m, c.w[0]};
      if (c.w[2] == kPartHeaderType) {
        keep_attributes(&c, e);
        c.write(i);
      }
      status = C_trans_mbxmark(&number);
      if (status != kOk) break;
      C_meqry_stnexte(e);
      status = inject("put") ? kStatusFailed : C_trans_mbxput(1, e);
    }
    if (status == kOk) status = inject("close-write") ? 2 : C_trans_mbxclose(2);
    if (status == kOk) status = inject("open-read") ? 2 : C_trans_mbxopen(2);
  }
  std::vector<int32_t> made_headers;
  if (status == kOk) {
    // 7: read pass 1.
    C_mgoper_setmcurp(nullptr, m);
    for (int32_t number = 0; status == kOk;) {
      C_trans_mbxskip(&number);
      if (number == 0) break;
      int32_t set_word = 0, none[2] = {0, 0};
      C_meqry_setchk(3, none, &set_word);
      const int32_t index = element_store ? cells : number;
      Cell c;
      c.read(index);
      const bool top = index == cells;
      const bool header_cell = c.w[2] == kPartHeaderType;
      const int32_t kind = header_cell ? c.w[3] : kLocal;
      int32_t made[2] = {0, 0};
      int32_t rc = inject("create") ? kStatusFailed : C_parts_createph(header_cell ? 2 : 1, kind, placement, made);
      if (rc == kOk) made_headers.push_back(made[1]);
      if (rc == kOk && top) {
        c.w[1] = made[1];
        c.write(index);
        rc = C_parts_createp(kind, made, owner, placement, out);
        if (rc == kOk) {
          C_mgrpl_setshob(looks.show, out);
          if (element_store) {
            C_mgrpl_chghlw(out, 1);
          } else {
            C_mgrpl_chghcolr(out, looks.colour);
            if (is_pe) C_mgrpl_chghlw(out, looks.hollow);
          }
        }
      }
      if (rc != kOk) {
        status = kStatusFailed;
        break;
      }
      c.w[1] = made[1];
      c.write(index);
      if (C_parts_gtshrdpa() != 0) {
        int32_t from[10] = {}, to[10] = {}, length = 0;
        const int32_t src[2] = {m, c.w[0]};
        if (C_mgqry_retrvh(src, from, &length) == 0 && C_mgqry_retrvh(made, to, &length) == 0) {
          to[6] = from[6];
          to[7] = from[7];
          C_mgrpl_replch(made, to);
        }
      }
      C_mecrt_ststoelm(made);
      C_meqry_stnexte(made);
      int32_t rg = 0;
      if (inject("get")) {
        rg = kStatusFailed;
      } else if (C_parts_gtshrdpa() == 0 && (kind == kLocal || kind == kLocalParametric)) {
        rg = C_trans_mbxget(2, made);
      } else {
        C_mgoper_modset(1, 15);
        rg = C_trans_mbxget(1, made);
        C_mgoper_modset(2, 15);
      }
      if (rg != 0) {
        status = kStatusFailed;
        break;
      }
      if (C_mgrpl_setfix(!is_pe || C_parts_gtsetnam() != 0 ? 1 : 0, set_word) == 2) {
        status = kStatusFailed;
        break;
      }
      C_mgqry_update(1);
      C_merpl_chgpacnt(made, 1);
    }
  }
  if (status == kOk) {
    // 8: read pass 2 (a shared copy keeps its own Z value and contour switch).
    for (int32_t i = element_store ? cells : 1; status == kOk && i <= cells; ++i) {
      Cell c;
      c.read(i);
      const int32_t header[2] = {m, c.w[1]};
      int32_t mask = c.w[kMaskWord];
      if (i == cells && C_parts_gtshrdpa() != 0) mask &= ~(4 | 8);
      if (inject("attributes")) status = kStatusFailed;
      else if (c.w[1] != 0) status = write_attributes(c, header, mask);
    }
    if (status == kOk) {
      status = inject("close-read") ? 2 : C_trans_mbxclose(1);
      if (status == kOk) written = false;
    }
  }
  if (status != kOk && (written || !made_headers.empty())) {
    // 9: what was made is erased again (also after a failing close of the buffer).
    C_trans_mbxclose(1);
    C_mgqry_update(1);
    if (valid(out)) {
      int32_t ignored = 0;
      C_parts_sttoppar(0);
      C_mgers_erasee(out, &ignored);
    }
    C_parts_sttoppar(0);
    for (size_t k = made_headers.size(); k-- > 0;) {
      const int32_t h[2] = {m, made_headers[k]};
      if (gt(h) == kPartHeaderType) C_parts_eraseph(1, h);
    }
    C_parts_sttoppar(1);
    out[0] = out[1] = 0;
  }
  // 10: exit.
  const int32_t part[2] = {m, saved_part};
  C_mgoper_setmcurp(saved_part != 0 ? part : nullptr, m);
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
  C_parts_stmodelm(model_mode);
  context.restore();
  C_parts_stcopypa(0);
  C_parts_setphcol();
  return status;
}
