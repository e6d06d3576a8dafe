/*
 * group_edit.cpp - group edit (item 8 of the group command, menu 26): cut or paste by
 * the lit item, the attention wait that follows a change of the active drawing window,
 * and the return of the focus to the window the group edit started in.
 *
 * A choice of another menu (the menu query or the menu reading answers -1) leaves the
 * group edit with 5, so that the group command or the menu's owner runs it. A lit item
 * of field 1 other than cut (1) and paste (2) is put out and the menu asked again.
 */
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqctpst.h"
#include "kq/kqfk2_erase.h"
#include "kq/kqgp1.h"
#include "kq/kqgp2.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqgp2/ctpst/ctpst_internal.h"
#include "src/kqgp2/fkgp2/group_edit_internal.h"

namespace gpedit {

void store_window(int at) {
  int32_t rec[KQ_MWH_WORDS];
  DWM_mwh_QueryModelInfo(rec);
  std::memcpy(&CPST.w[at], rec, sizeof rec);
}

kq_mwh_record window_record(int at) {
  kq_mwh_record r;
  std::memcpy(r.w, &CPST.w[at], sizeof r.w);
  return r;
}

void clear_highlight_list() {
  for (int i = 0; i < ctpst::kBrtlstEntries; ++i) {
    int32_t* e = &CPST.w[ctpst::kBrtlst + 2 * i];
    if (e[0] == 0 && e[1] == 0) continue;
    int32_t st = 1;
    C_mgqry_ptrchk(e, &st);
    if (st == 0) C_disp_compbr(1, e);
    e[0] = e[1] = 0;
  }
}

void temporary_list_rule() {
  if (GPCOM2.w[19] == 1 && GPCOM2.w[9] == 1) GPCOM2.w[17] = 1;
}

bool group_locked() {
  int32_t r = 0;
  C_group_chktmp(&r);
  return r != 0 && r != 1;
}

void give_group_up() {
  C_group_abtcurgp();
  C_group_intstr();
  C_group_cltmplst();
  GPCOM.w[35] = 0;
}

Lifetime& lifetime() {
  static Lifetime values;
  return values;
}

}  // namespace gpedit

extern "C" void kq_gp2_edit_reset(void) { gpedit::lifetime() = gpedit::Lifetime{}; }

using namespace gpedit;

void C_fkgp2_editatn(int32_t mode, int32_t mask, int32_t* attention) {
  int32_t scratch[4] = {0, 0, 0, 0};
  if (attention == nullptr) attention = scratch;
  const int32_t menu = DLM_menu_getid();
  bool locked = menu == kMenuCut && group_locked();
  for (;;) {
    DLM_attn_attn(mask, attention);
    DLM_msg_clrfld(331);
    const int32_t kind = attention[0];
    if (kind == 6) {
      if (DLM_attn_fkevtype() != KQ_FKEV_WINDOW) break;
      if (mode == 1) {  // the pasted group is hidden: drop it before the window changes
        int32_t st = 0;
        C_fksh1_ersgrp(1, &st);
        C_ctpst_cpersd();
      }
      C_mdlut_ChgActive(0);
      temporary_list_rule();
      if (menu == kMenuCut && group_locked()) {
        locked = true;
        DLM_msg_pcmsg(331);
        DLM_msg_pcmsg(49);
        DLM_menu_enabled(0, kMenuCut, 1, -2);
        mask = 8;
        continue;
      }
      attention[0] = 0;
      break;
    }
    if (kind == 4 && locked) {
      give_group_up();
      attention[0] = 0;
      break;
    }
    if (kind == 5 && locked) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == 2 || field == 3) continue;
    }
    break;
  }
  if (locked) DLM_menu_enabled(1, kMenuCut, 1, -2);
}

int32_t C_fkgp2_chkfocus(kq_mwh_record record) {
  int32_t now[KQ_MWH_WORDS];
  DWM_mwh_QueryModelInfo(now);
  return now[KQ_MWH_WINDOW] != record.w[KQ_MWH_WINDOW] ? 1 : 0;
}

int32_t C_fkgp2_chgfocus(kq_mwh_record record) {
  if (C_fkgp2_chkfocus(record) == 0) return 0;
  DWM_mwh_SetFKFlag(2);
  DWM_mwh_ActivePage(record);
  DWM_mwh_SetFKFlag(1);
  temporary_list_rule();
  return 1;
}

int32_t C_fkgp2_grpedt(void) {
  int32_t status = 5;
  store_window(kWndgrp);
  DLM_menu_setid(kMenuEdit);
  DLM_msg_clrlin(3);
  std::memset(&CPST.w[ctpst::kBrtlst], 0, 2 * ctpst::kBrtlstEntries * sizeof(int32_t));
  for (;;) {
    DLM_menu_setid(kMenuEdit);
    int32_t field = 1, item = DLM_menu_query(1);
    if (item == 0) {
      DLM_msg_pcmsg(18);
      int32_t attention[4] = {0, 0, 0, 0};
      status = DLM_attn_attn(0, attention);
      if (status == 6) break;
      if (status == 5) DLM_attn_mnuslt(&field, &item);
    } else if (item > 0 && status != 99) {
      status = 5;  // the lit item is the command to run
    }
    if (item < 0 || field < 0) {  // another menu's choice
      status = 5;
      break;
    }
    clear_highlight_list();
    DLM_msg_clrlin(3);
    if (status == 5) {
      if (field != 1) break;
      if (item != 1 && item != 2) {  // no command on this item
        DLM_menu_change(kMenuEdit, 1, 0);
        status = 0;
        continue;
      }
      store_window(kWndcmd);
      status = item == 1 ? C_fkgp2_cpcut() : C_fkgp2_cppast();
      C_mgqry_update(1);
      if (C_fkgp2_chkfocus(window_record(kWndgrp)) != 0) {
        C_fkgp2_chgfocus(window_record(kWndgrp));
        DWM_mwh_ChangeActive();
        store_window(kWndcmd);
      }
    }
    if (status == 99) DLM_menu_change(kMenuEdit, 1, 0);
    if (status == 6 || status == 100) break;
    DLM_msg_clrlin(2);
  }
  return status;
}
