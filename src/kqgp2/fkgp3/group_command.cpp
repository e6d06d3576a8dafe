// The group command (menu 1 of block 11): opens the group blocks, pushes the traversal
// setting, runs the group sub-commands item by item until the end key, keeps the group
// display and its stored display table STRTBL consistent, and restores everything on
// its one way out.
//
// A choice that belongs to another menu (the menu query answers -1, or the menu
// reading gives field -1) ends the loop like the end key: the group command's own
// loop has no item to run for it, and asking its menu again would answer -1 at once.
#include <initializer_list>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqgp2.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqgp2/fkgp3/group_command_internal.h"

namespace {

constexpr int32_t kBlock = 11, kMenu = 1, kEntries = 200;

int32_t& tmpsel() { return GPCOM2.w[17]; }
int32_t& strdsp() { return GPCOM.w[35]; }
int32_t& trnflg() { return GPCOM.w[913]; }

// Before several sub-commands: the temporary list stands for the current group when
// group mode is on for group 1.
void temporary_list_rule() {
  if (GPCOM2.w[19] == 1 && GPCOM2.w[9] == 1) tmpsel() = 1;
}

// Element count of the current group (GPCOM2 word 11 + group); 0 for a group number
// the block cannot hold.
int32_t current_group_count() {
  const int32_t g = GPCOM2.w[9];
  return g >= 0 && 11 + g < 1030 ? GPCOM2.w[11 + g] : 0;
}

bool is_dimension_like(int32_t type) {
  return type == 2 || type == 3015 || type == 3016 || type == 3018 || type == 3019 || type == 3020 ||
         type == 3021;
}

}  // namespace

// Pairs of stored-display entries for the same line or dimension element are both
// dropped with their display elements; the table is then compacted in order.
void gp3::remove_duplicates() {
  int32_t count = STRTBL.count;
  if (count > kEntries) count = kEntries;  // the arrays hold 200
  if (count < 0) count = 0;
  const int32_t model = MD.w[3];
  int32_t removed = 0;
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t j = i + 1; j < count; ++j) {
      if (STRTBL.src[i] == 0 || STRTBL.src[i] != STRTBL.src[j]) continue;
      const int32_t e[2] = {model, STRTBL.src[i]};
      int32_t type = 0, sub = 0, show = 0, length = 0;
      int32_t st = 1;
      C_mgqry_ptrchk(e, &st);
      if (st != 0) continue;
      C_mgqry_gethdr(e, &type, &sub, &show, &length);
      if (!is_dimension_like(type)) continue;
      STRTBL.src[i] = STRTBL.src[j] = 0;
      for (int32_t k : {i, j}) {
        const int32_t d[2] = {model, STRTBL.dsp[k]};
        int32_t dst = 1;
        if (d[1] != 0) C_mgqry_ptrchk(d, &dst);
        if (dst == 0) C_mgers_erasee(d, &dst);
        STRTBL.dsp[k] = 0;
      }
      ++removed;
    }
  }
  if (removed == 0) return;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (STRTBL.src[i] == 0) continue;
    STRTBL.src[kept] = STRTBL.src[i];
    STRTBL.dsp[kept] = STRTBL.dsp[i];
    STRTBL.aux[kept] = STRTBL.aux[i];
    ++kept;
  }
  for (int32_t i = kept; i < count; ++i) STRTBL.src[i] = STRTBL.dsp[i] = STRTBL.aux[i] = 0;
  STRTBL.count = kept;
}

namespace {

int32_t run_item(int32_t item) {
  int32_t status = 0;
  switch (item) {
    case 1:
      temporary_list_rule();
      status = C_fkgp1_mirror();
      tmpsel() = 0;
      C_fkgp2_grpbrt(4);
      break;
    case 2:
      trnflg() = 0;
      temporary_list_rule();
      status = C_fkgp1_transl();
      tmpsel() = 0;
      trnflg() = 0;
      C_fkgp2_grpbrt(4);
      break;
    case 3:
      tmpsel() = 1;
      status = C_fkgp2_trap();
      tmpsel() = 0;
      if (strdsp() != 0) {
        C_fkgp2_strdsp(0);
        gp3::remove_duplicates();
      }
      break;
    case 4:
      if (current_group_count() <= 0) C_group_setgrpmd(1, GPCOM2.w[9]);
      DLM_msg_pcmsg(C_group_grpvumod() == 0 ? 297 : 298);
      tmpsel() = 1;
      status = C_fkgp2_abort();
      tmpsel() = 0;
      DLM_msg_clrfld(297);
      break;
    case 5:
      C_fkgp2_grpbrt(1);
      status = C_fkgp3_sets();
      break;
    case 6:
      C_fkgp2_grpbrt(1);
      status = C_fkgp4_attrib();
      break;
    case 7:
      tmpsel() = 1;
      status = C_fkgp2_grpgrp();
      tmpsel() = 0;
      break;
    case 8:
      temporary_list_rule();
      status = C_fkgp2_grpedt();
      tmpsel() = 0;
      break;
    case 9:
      trnflg() = 1;
      strdsp() = 0;
      temporary_list_rule();
      status = C_fkgp1_transl2();
      tmpsel() = 0;
      trnflg() = 0;
      C_fkgp2_grpbrt(4);
      break;
    default:
      // An item outside 1 to 9 runs nothing; it is put out, or the loop would find it
      // lit again and run nothing for ever.
      DLM_menu_change(kMenu, 1, 0);
      break;
  }
  return status;
}

}  // namespace

KQ_EXPORT int32_t C_fkgp3_eq(int32_t a, int32_t b) { return (a != 0) == (b != 0) ? 1 : 0; }

KQ_EXPORT int32_t C_fkgp3_maingp(void) {
  DLM_menu_setblock(kBlock);
  DLM_msg_setblock(kBlock);
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(1, 0, 1);
  C_pdu_selcnt(1);
  C_pdu_selmask(0, 0, 0);

  GPCOM.w[31] = GPCOM.w[32] = 0;  // no current set
  C_utdim_dmint2();
  C_group_intstr();
  strdsp() = 0;
  GPCOM.w[1] = GPCOM.w[36] = 0;
  int32_t status = 0;
  C_mgoper_rstrvs();
  DLM_menu_setid(kMenu);
  if (C_fkgp3_qrystart() != 0) DLM_menu_change(kMenu, 1, 5);

  while (status != 6) {
    DLM_menu_setid(kMenu);
    C_mgqry_update(1);
    if (status == 100) {
      DLM_msg_clrlin(2);
      DLM_menu_change(kMenu, 1, 0);
    } else {
      DLM_msg_clrlin(10);
    }
    int32_t item = DLM_menu_query(1);
    if (item < 0) break;  // another menu's choice
    if (item == 0) {
      int32_t r = 0;
      C_group_chktmp(&r);
      if (r == 1 || C_group_chkgrpmd() != 0) C_fkgp2_grpbrt(8);
      DLM_msg_pcmsg(18);
      int32_t attention[4] = {0, 0, 0, 0};
      status = DLM_attn_attn(0, attention);
      if (status == 6) break;
      int32_t field = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field < 0 || item < 0) break;  // another menu's choice
      if (field != 1) item = 0;          // only field 1 holds sub-commands
    }
    status = run_item(item);
  }

  int32_t fence[2] = {GPCOM.w[78], GPCOM.w[79]};
  if (fence[1] != 0) {
    int32_t st = 1;
    C_mgqry_ptrchk(fence, &st);
    if (st == 0) C_mgers_erasee(fence, &st);
    GPCOM.w[78] = GPCOM.w[79] = 0;
  }
  int32_t r = 0;
  C_group_chktmp(&r);
  if (r == 1) C_fkgp2_grpbrt(3);
  C_fkgp2_grpbrt(7);
  C_fkgp2_strdsp(0);
  C_group_intstr();
  C_mltmi_mistrv(2);
  C_pdu_selcnt(2);
  DLM_menu_endblock(kBlock);
  DLM_msg_endblock(kBlock);
  return 1;
}
