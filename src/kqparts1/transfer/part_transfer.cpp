/*
 * part_transfer.cpp - a part, with every part and detail nested in it, carried through
 * the transfer buffer: C_parts_transfer (from one model into a container of another,
 * optionally under a backup model) and the sequence-set fix-up of each re-created
 * container (C_parts_transfer_sequence_set). The copy of a part inside the current
 * model (C_parts_copypart) is part_copy.cpp; the steps both share (cells, attribute
 * records, placement, looks, context, failure injection) are transfer_steps.cpp.
 *
 * Both list the containers to carry as cells (C_meqry_dtpchk: nested containers first,
 * the source last), write each cell's members into the buffer, re-create every cell's
 * container in the destination and read its members into it (the reader re-points part
 * elements and dittos at the re-created containers through the cells' word 1), then
 * write the part attribute records the write pass kept in the cells.
 *
 * Failure injection (tests): kq_inject_fail("C_parts_transfer:<step>", n) fails the
 * step named: dtsset, open-write, put, close-write, backup, open-read, create, get,
 * setfix (the store's C_mgrpl_setfix), attributes, close-read, symbols.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/init1.h"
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
#include "platform/os/sys.h"
#include "src/kqparts1/parts/part_struct_internal.h"
#include "src/kqparts1/transfer/transfer_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;
using namespace kq::parts::transfer;

namespace {

constexpr int32_t kBackupKey = 7001;

// A detail name is written when every character is a blank or a valid single-byte
// character and not all 8 are blank.
bool writable_name(const char* name) {
  bool blank = true;
  for (int i = 0; i < 8; ++i) {
    const unsigned char ch = static_cast<unsigned char>(name[i]);
    const unsigned char one[2] = {ch, 0};  // one byte alone: a lead byte is no character
    if (ch != ' ' && NLS_code_sbcschk(0, one) == 0) return false;
    if (ch != ' ') blank = false;
  }
  return !blank;
}

// The part element for the top level of a model ((model, 0) destination): the same
// record C_parts_createp makes, without an owner.
int32_t top_level_part_element(int32_t kind, const int32_t* header, const double* placement, int32_t* out) {
  TargetSave target;
  const int32_t top[2] = {header[0], 0};
  C_mecrt_ststoelm(top);
  int32_t data[12] = {};
  std::memcpy(data, placement, 5 * sizeof(double));
  data[11] = header[1];
  const int32_t type[8] = {kPartElementType, kind, 1, 0, 0, 0, 0, 0};
  int32_t scratch = 0, st = 0;
  C_mgcrt_stoelm_l(type, 12, data, &scratch, out, &st);
  if (st != 0 || out[1] == 0) {
    out[0] = out[1] = 0;
    return kStatusFailed;
  }
  put_word(header, kHdrPartElement, out[1]);
  return kOk;
}

// The symbol fix-up after a transfer with the initialise-symbol switch on.
void symbol_fixup() {
  const int32_t group = C_parts_gtgrptrn();
  C_parts_stgrptrn(0);
  int32_t table[2] = {0, 0};
  if (C_meqry_getmdlh(kGtSymbolTable, table) == 0 && table[1] != 0) {
    int32_t length = 0;
    C_mgqry_retrve_l(table, 1, -2, &length);
    SYDTA.w[16] = table[1];
    SYDTA.w[17] = length;
    const int32_t entries = (length - 2) / 4;
    SYDTA.w[1] = SYDTA.w[0] < entries ? SYDTA.w[0] : entries;
  } else {
    SYDTA.w[16] = SYDTA.w[17] = 0;
    if (SYDTA.w[1] > SYDTA.w[0]) SYDTA.w[1] = SYDTA.w[0];
  }
  C_fkdt1_dtsmtr();
  C_fkdt1_dtsmtr2();
  C_parts_stgrptrn(group);
}

// The backup model closed: a model the drawing calls did not give out is closed in the
// model table.
// Whether a model holds a model set (3011) of sub type 2, as a walk of the whole model
// under every class would find one: asked of the store's index of model sets, so that
// each transfer does not pay a walk of its destination.
bool has_sequence_set(int32_t model) { return kq_store_first_of_type(model, kGtModelSet, 2) != 0; }

// The model a SequenceSetKnown stands for (0: none) and its answer.
int32_t g_known_model = 0;
bool g_known_has = false;

void close_backup() {
  const int32_t backup = C_mltmi_mifind(kBackupKey);
  if (backup == 0) return;
  C_parts_dwgclose(backup);
  if (C_mltmi_mifind(kBackupKey) == backup) C_mltmi_miclos(backup);
}

void restore_backup(int32_t model) {
  C_mdlut_mdlrstr(model, kBackupKey);
  C_mltmi_miattr(model, 3, 1);
  C_mltmi_miactv(model);
  C_init1_intsym(1);
  close_backup();
}

}  // namespace

SequenceSetKnown::SequenceSetKnown(int32_t model) {
  const int32_t current = MD.current;
  g_known_has = has_sequence_set(model);
  g_known_model = model;
  C_mltmi_micrnt(current);
}

SequenceSetKnown::~SequenceSetKnown() { g_known_model = 0; }

// The sequence set of the current model: the first model set (3011) of sub type 2
// loses its members one by one. Sets carry no traversal class in the store, so the
// walk runs under every class. The header records are exchanged as the store gives
// them (platform/store/DESIGN.md, "Header record exchange"): word 1 is the sub type,
// which C_mgrpl_replch never writes, so the container and the members keep their
// kinds; word 9 is never filled, so a member keeps its colour (word 5) as read.
int32_t C_parts_transfer_sequence_set(const int32_t* container) {
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(1, 0, 1);
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  int32_t set[2] = {0, 0};
  {
    const int32_t all[2] = {MD.current, 0};
    C_meqry_stnexte(all);
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
      if (C_mgqry_getgt(next) == kGtModelSet && C_mgqry_getsgt(next) == 2) {
        set[0] = next[0];
        set[1] = next[1];
        break;
      }
      prev[0] = next[0];
      prev[1] = next[1];
    }
  }
  if (set[1] != 0) {
    int32_t hdr[10] = {}, length = 0;
    if (C_mgqry_retrvh(container, hdr, &length) == 0) {
      hdr[1] = 1;
      C_mgrpl_replch(container, hdr);
    }
    for (int32_t guard = 0; guard < 1000000; ++guard) {
      int32_t member[2] = {0, 0};
      if (C_meqry_getmem(set, 1, 1, member) != 0 || member[1] == 0) break;
      if (C_mgqry_retrvh(member, hdr, &length) == 0) {
        hdr[1] = 0;
        if (hdr[9] != 0) hdr[5] = hdr[9] >= 0 && hdr[9] <= EXCOL.w[6] ? hdr[9] : 0;
        C_mgrpl_replch(member, hdr);
      }
      int32_t st = 0;
      C_meers_delmem(set, member, &st);
      if (st != 0) break;
    }
  }
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
  return kOk;
}

// Carries a part header or a whole view of any open model into the destination (a
// view, detail, top container or part header, or (model, 0) for the model's top level)
// and gives the new part element in out. Mode 1 takes a backup of the destination
// model (key 7001) before anything is written into it: every failure after it puts the
// destination back byte for byte. Without a backup the containers already re-created
// stay in the destination and the caller removes what was made (out names the new
// part element once it exists). detail_mode 2 re-creates every nested detail as a
// reference detail. The new part counts as one level of the destination's nest.
// Result: 0; 212 the detail check failed or the backup could not be taken; 11 too
// deep; a buffer or detail-sheet status; 100 a re-creation step failed; 300 a bad
// source or destination.
KQ_EXPORT int32_t C_parts_transfer(int32_t mode, int32_t detail_mode, const int32_t* source,
                                   const int32_t* destination, int32_t* out) {
  if (out) out[0] = out[1] = 0;
  if (source == nullptr || destination == nullptr || out == nullptr) return kRefused;
  const int32_t stype = gt(source);
  if (stype != kPartHeaderType && stype != kGtView) return kRefused;
  const int32_t sm = source[0], dm = destination[0];
  if (destination[1] != 0 && !is_container(gt(destination))) return kRefused;
  if (destination[1] == 0) {
    int32_t keep[2] = {0, 0};
    C_meqry_gtstoelm(keep);
    const int32_t probe[2] = {dm, 0};
    const int32_t st = C_mecrt_ststoelm(probe);
    C_mecrt_ststoelm(keep);
    if (st != 0) return kRefused;
  }
  const bool is_part = stype == kPartHeaderType;
  const int32_t skind = is_part ? C_mgqry_getsgt(source) : kLocal;
  const bool local = is_part && (skind == kLocal || skind == kLocalParametric);

  // 1-3: the caller's model, context and axis; copy mode; the source's traversal.
  const int32_t saved_active = MD.active;
  C_mltmi_micrnt(saved_active);
  Context caller;
  caller.save();
  // The caller's store target too: the next copy or element is stored where the
  // caller stores, not inside the part just made.
  int32_t saved_target[2] = {0, 0};
  C_meqry_gtstoelm(saved_target);
  const int32_t saved_part = C_mgqry_getmcurp(saved_active);
  if (!local) C_mgoper_modset(1, 15);
  C_mltmi_mistrv(1);
  C_mltmi_mitrve(1, &sm);
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 1, 1, 1, 1, 1, 1, 0, 0);
  C_mltmi_micrnt(sm);
  Context src_context;
  src_context.save();

  // 4: what the new part element takes from the source.
  double placement[5] = {0, 0, 1, 0, 1};
  Looks looks;
  double view_transform[5] = {0, 0, 1, 0, 1};
  if (is_part) {
    Ptr pe = element_of(source);
    if (valid(pe.ep())) {
      read_placement(pe.ep(), placement);
      looks.read(pe.ep());
    }
  } else {
    Ptr t(sm, word(source, 24));
    if (t.p() != 0 && valid(t.ep())) read_placement(t.ep(), view_transform);
  }

  int32_t status = kOk, model_mode = -1, cells = 0, depth = 0;
  // kept: the buffer was closed for the read (written whole) and not opened again.
  bool buffer_open = false, backup = false, closed = false, kept = false;
  int32_t top_cell = 0;

  // 5-6: the detail check and the nest limit.
  if (C_meqry_dtpchk(3, is_part ? 1 : 0, source, &cells, &DTLCHK.w[5 * (sm - 1)], &depth) != 0) {
    status = kSystem;
  } else if (destination[1] != 0 ? C_parts_cknestpa(destination, depth + 1) != kOk : depth + 1 > kMaxNestLevel) {
    status = kTooDeep;
  }
  if (status == kOk) {
    // 7: switches and the detail-sheet set-up in the source model.
    model_mode = C_parts_gtmodelm();
    C_parts_stmodelm(1);
    C_mltmi_miactv(sm);
    C_mltmi_micrnt(sm);
    SMTRN.w[0] = 1;
    IOBF2.noset = 0;
    status = detail_sheet_setup();
  }
  if (status == kOk) {
    // 8: the write pass.
    status = inject("open-write") ? 2 : C_trans_mbxopen(1);
    buffer_open = status == kOk;
    const int32_t group = C_parts_gtgrptrn(), move = C_parts_gtmovepa();
    C_parts_stgrptrn(0);
    C_parts_stmovepa(1);
    int32_t number = 0;
    for (int32_t i = 1; status == kOk && i <= cells; ++i) {
      Cell c;
      c.read(i);
      const int32_t container[2] = {sm, c.w[0]};
      if (c.w[2] == kPartHeaderType) {
        keep_attributes(&c, container);
        c.write(i);
      }
      status = C_trans_mbxmark(&number);
      if (status != kOk) break;
      C_meqry_stnexte(container);
      C_parts_sttranfl(0);
      if (c.w[2] == kPartHeaderType && !is_part) {
        Ptr pe = element_of(container);
        int32_t top[2] = {0, 0};
        if (valid(pe.ep())) C_parts_gttoppa(pe.ep(), top);
        if (top[0] == source[0] && top[1] == source[1]) {
          C_parts_sttranfl(1);
          std::memcpy(BFTEL.w, view_transform, sizeof view_transform);
        }
      }
      if (i == cells) C_parts_stgrptrn(group);
      status = inject("put") ? kStatusFailed : C_trans_mbxput(1, container);
    }
    C_parts_stmovepa(move);
    C_parts_stgrptrn(group);
    C_parts_sttranfl(0);
    top_cell = IOBF2.ncell;
    // 9: kept for the read.
    if (status == kOk) {
      status = inject("close-write") ? 2 : C_trans_mbxclose(2);
      if (status == kOk) buffer_open = false, kept = true;
    }
  }
  // 10: the backup of the destination.
  if (status == kOk && mode == 1) {
    if (inject("backup") || C_mdlut_mdlsave(dm, kBackupKey) != 0) status = kSystem;
    else backup = true;
  }
  if (status == kOk) {
    // 11: into the destination.
    C_mltmi_miactv(dm);
    C_mltmi_micrnt(dm);
    status = inject("open-read") ? 2 : C_trans_mbxopen(2);
    buffer_open = status == kOk;
    if (buffer_open) kept = false;
  }
  if (status == kOk) {
    // 12: read pass 1, the containers re-created and filled.
    C_mgoper_setmcurp(nullptr, dm);
    const int32_t group = C_parts_gtgrptrn();
    C_parts_stgrptrn(0);
    C_mltmi_mitrvs(1, 0, 1);
    // A sequence set can only be in the destination already or come from the source:
    // without one in either the fix-up has nothing to find, and its walk of the whole
    // destination is not run for every container.
    const bool in_destination = dm == g_known_model ? g_known_has : has_sequence_set(dm);
    const bool sequence = in_destination || has_sequence_set(sm);
    if (dm == g_known_model) g_known_has = sequence;
    C_mltmi_micrnt(dm);
    for (int32_t number = 0; status == kOk;) {
      C_trans_mbxskip(&number);
      if (number == 0) break;
      int32_t set_word = 0, none[2] = {0, 0};
      C_meqry_setchk(3, none, &set_word);
      Cell c;
      c.read(number);
      const bool top = number == top_cell;
      int32_t made[2] = {0, 0};
      int32_t rc = kOk;
      if (inject("create")) {
        rc = kStatusFailed;
      } else if (c.w[2] == kPartHeaderType || top) {
        const int32_t kind = c.w[2] == kPartHeaderType ? c.w[3] : kLocal;
        rc = C_parts_createph(group != 0 && top ? 1 : 2, kind, placement, made);
        if (rc == kOk && top) {
          rc = destination[1] != 0 ? C_parts_createp(kind, made, destination, placement, out)
                                   : top_level_part_element(kind, made, placement, out);
          if (rc == kOk) looks.give(out);
        }
        c.w[3] = kind;
      } else if (detail_mode == 2 || c.w[3] == kRefDetailSub) {
        rc = C_parts_createrd(made);
        c.w[3] = kRefDetailSub;
      } else {
        int32_t n = 0;
        C_fkdt1_startd(made, &n, &rc);
      }
      if (rc != kOk || made[1] == 0) {
        status = kStatusFailed;
        break;
      }
      c.w[1] = made[1];
      c.write(number);
      C_mecrt_ststoelm(made);
      if (top) C_parts_stgrptrn(group);
      const bool header = c.w[2] == kPartHeaderType || top;
      const int32_t read_mode = local && !(header && c.w[3] != kLocal && c.w[3] != kLocalParametric) ? 2 : 1;
      if (inject("get") || C_trans_mbxget(read_mode, made) != 0) {
        status = kStatusFailed;
        break;
      }
      if (C_mgrpl_setfix(C_parts_gtsetnam() != 0 ? 1 : 0, set_word) == 2) {
        status = kStatusFailed;
        break;
      }
      C_mgqry_update(1);
      if (header) C_merpl_chgpacnt(made, 1);
      else C_merpl_chgdtcnt(made, c.w[4]);
      if (sequence) C_parts_transfer_sequence_set(made);
    }
    C_parts_stgrptrn(group);
  }
  if (status == kOk) {
    // 13: read pass 2, attribute records and detail names.
    for (int32_t i = 1; status == kOk && i <= cells; ++i) {
      Cell c;
      c.read(i);
      const int32_t container[2] = {dm, c.w[1]};
      if (c.w[2] == kPartHeaderType || i == top_cell) {
        if (inject("attributes")) status = kStatusFailed;
        else status = write_attributes(c, container, c.w[kMaskWord]);
      } else if (c.w[3] != kRefDetailSub) {
        char name[8];
        std::memcpy(name, &c.w[5], 8);
        int32_t ignored = 0;
        if (writable_name(name)) C_merpl_ptdlnm(container, name, &ignored);
      }
    }
  }
  if (status == kOk) {
    // 14: the buffer discarded, the symbol fix-up, the backup closed.
    status = inject("close-read") ? 2 : C_trans_mbxclose(1);
    if (status == kOk) {
      buffer_open = false;
      closed = true;
      if (C_parts_gtinitsy() != 0) {
        if (inject("symbols")) status = kStatusFailed;
        else symbol_fixup();
      }
    }
    if (status == kOk) {
      C_mgqry_update(1);
      if (backup) close_backup();
      backup = false;
    }
  }
  // 15: a failure after the backup puts the destination back.
  if (status != kOk && backup) {
    if (buffer_open) C_trans_mbxclose(1);
    buffer_open = false;
    restore_backup(dm);
    out[0] = out[1] = 0;
  }
  // 16: exit. A buffer kept for a read that never came (the backup or the opening for
  // the read failed) is discarded too: closing a closed buffer leaves a kept one, with
  // its pages, until the next transfer.
  if (kept && C_trans_mbxopen(2) == kOk) buffer_open = true;
  if (!closed || buffer_open) C_trans_mbxclose(1);
  C_mltmi_miactv(saved_active);
  C_mltmi_micrnt(saved_active);
  const int32_t part[2] = {saved_active, saved_part};
  C_mgoper_setmcurp(saved_part != 0 ? part : nullptr, saved_active);
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
  C_mltmi_micrnt(sm);
  src_context.restore();
  C_mltmi_micrnt(saved_active);
  caller.restore();
  {
    int32_t st = 1;
    if (saved_target[1] != 0) C_mgqry_ptrchk(saved_target, &st);
    if (saved_target[1] == 0 || st == 0) C_mecrt_ststoelm(saved_target);
  }
  if (status == kOk) C_parts_setphcol();
  if (model_mode >= 0) C_parts_stmodelm(model_mode);
  if (!local) C_mgoper_modset(2, 15);
  return status;
}
