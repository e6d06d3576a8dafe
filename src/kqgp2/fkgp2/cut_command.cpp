/*
 * cut_command.cpp - the cut of the group edit (menu 27): the group is collected by
 * picks (or the present group taken), a base point is picked or taken from the axis,
 * and on yes the group is stored as the cut model and, for a cut (field 2 item 2),
 * erased from the drawing.
 *
 * Until the first pick or decision every wait follows a change of the drawing window
 * (the cut restarts in the new window); afterwards it does not. A group the check
 * marks as not usable here (neither 0 nor 1) must be given up with yes first.
 */
#include "kq/blocks.h"
#include "kq/kqctpst.h"
#include "kq/kqfk2_erase.h"
#include "kq/kqgp1.h"
#include "kq/kqgp2.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqgp2/fkgp2/group_edit_internal.h"

using namespace gpedit;

namespace {

constexpr int32_t kCutPickBit = 0x1000000;

bool live(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

int32_t wait_for(int32_t mask) {
  int32_t attention[4] = {0, 0, 0, 0};
  return DLM_attn_attn(mask, attention);
}

// Confirmation: yes stores the group as the cut model (and erases it for a cut);
// 99 stored, 0 ask for the base point again, 5 a menu choice, else the kind.
int32_t cut_group() {
  DLM_msg_pcmsg(305);
  int32_t kind = 0;
  for (;;) {
    kind = wait_for(8);
    if (kind == 4) {
      const bool convert = DLM_menu_query(3) != 1;
      const bool erase = DLM_menu_query(2) == 2;
      if (convert) {
        const int32_t r = C_ctpst_cpconv(erase ? 1 : 0);
        if (r != 0) {
          if (r == 10) DLM_msg_pcmsg(324);
          C_mgqry_update(0);
          kind = 0;
          break;
        }
      }
      C_ctpst_cpchkelm();
      if (C_ctpst_cpput(lifetime().pvtxy) == 0) {
        DLM_msg_pcmsg(311);
        if (erase) {
          C_group_nshgrp(0);
          int32_t st = 0;
          C_fksh1_ersgrp(1, &st);
        } else {
          C_ctpst_cpgrpbrt(1);
        }
        if (convert) C_mgqry_update(0);
        kind = 99;
        break;
      }
      DLM_msg_pcmsg(312);  // not stored: nothing erased, yes asked again
      continue;
    }
    if (kind == 5) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == -1 || field == 1) break;
      continue;
    }
    break;
  }
  C_mgqry_update(1);
  if (kind == 0) DLM_menu_change(kMenuCut, 1, 1);
  return kind;
}

// Base point: a picked point element, or yes for the axis origin (when this cut has no
// base point yet); then the confirmation.
int32_t base_point() {
  C_mgoper_sttrvs(1, 0, 0, 0, 0, 0, 0, 0, 0);
  Lifetime& lt = lifetime();
  for (;;) {
    DLM_msg_pcmsg(lt.pivot_flag == 1 ? 169 : 304);
    C_mltmi_mistrv(1);
    C_mltmi_mitrvs(2, 0, 1);
    int32_t kind = wait_for(9);
    clear_highlight_list();
    C_mltmi_mistrv(2);
    DLM_msg_clrlin(3);
    bool confirm = false;
    if (kind == 1) {
      int32_t e[2] = {0, 0}, type[2] = {0, 0}, a = 0, b = 0;
      double point[2] = {0, 0};
      if (DLM_attn_select(e, type, &a, &b, point) != 0 || !live(e) || C_mgqry_getgt(e) != 1) continue;
      lt.pivot_flag = 1;
      C_mgqry_retrve(e, 2, 0, lt.pvtxy);
      confirm = true;
    } else if (kind == 4) {
      if (lt.pivot_flag != 1) {
        int32_t word = 0;
        double axis[5] = {0, 0, 1, 0, 1};
        C_meqry_getax(&word, axis);
        lt.pvtxy[0] = axis[0];
        lt.pvtxy[1] = axis[1];
      }
      lt.pivot_flag = 1;
      confirm = true;
    } else if (kind != 5) {
      return kind;
    }
    if (confirm) {
      DLM_menu_change(kMenuCut, 1, 0);
      kind = cut_group();
      if (kind == 0) continue;
      if (kind == 6 || kind == 99) return kind;
    }
    int32_t field = 0, item = 0;
    DLM_attn_mnuslt(&field, &item);
    if (field == -1 || (field == 1 && item == 2)) return 5;
  }
}

}  // namespace

KQ_EXPORT int32_t C_fkgp2_cpcut(void) {
  bool first = true, done = false;
  DLM_menu_setid(kMenuCut);
  C_mnbar_utatchg(0, kCutPickBit);
  C_mgoper_rsttrv(1);
  DLM_msg_clrlin(10);
  lifetime().pivot_flag = 0;
  int32_t kind = 0;
  bool end = false;
  if (group_locked()) {
    DLM_msg_pcmsg(331);
    DLM_msg_pcmsg(49);
    DLM_menu_enabled(0, kMenuCut, 1, -2);
    int32_t attention[4] = {0, 0, 0, 0};
    C_fkgp2_editatn(0, 8, attention);
    kind = attention[0];
    if (kind == 5 || kind == 6) end = true;
    else if (kind == 4) give_group_up();
  }
  bool highlight = true;  // step back to the group highlight before the prompt
  while (!end) {
    if (highlight) {
      DLM_msg_clrlin(10);
      C_ctpst_cpgrpbrt(2);
      highlight = false;
    }
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
    int32_t r = 0;
    C_group_chktmp(&r);
    if (r == 0) {
      if (DLM_menu_query(1) == 1) DLM_menu_change(kMenuCut, 1, 0);
      DLM_menu_enabled(0, kMenuCut, 1, 1);
      DLM_menu_enabled(1, kMenuCut, 1, 2);
    } else {
      DLM_menu_enabled(1, kMenuCut, 1, -2);
    }
    const int32_t lit = DLM_menu_query(1);
    if (lit < 0) {  // another menu's choice
      kind = 5;
      break;
    }
    if (lit == 1) {
      kind = 4;
    } else {
      int32_t mask = 0;
      if (lit == 2) {
        DLM_msg_pcmsg(r == 0 ? (first ? 46 : 76) : (first ? 303 : 105));
        mask = r == 0 ? 0x1000001 : 0x1000009;
      } else {
        DLM_msg_pcmsg(first ? 47 : 18);
      }
      int32_t attention[4] = {0, 0, 0, 0};
      if (first) C_fkgp2_editatn(0, mask, attention);
      else DLM_attn_attn(mask, attention);
      kind = attention[0];
    }
    DLM_msg_clrlin(3);
    bool to_base = false;
    switch (kind) {
      case 0:
        highlight = true;
        continue;
      case 1:
        first = false;
        C_mnbar_utatchg(1, kCutPickBit);
        C_ctpst_cpmdfy();
        continue;
      case 4:
        first = false;
        C_mnbar_utatchg(1, kCutPickBit);
        DLM_menu_change(kMenuCut, 1, 1);
        to_base = true;
        break;
      case 5: {
        int32_t field = 0, item = 0;
        DLM_attn_mnuslt(&field, &item);
        if (field == -1) {
          end = true;
          break;
        }
        if (field == 1 && item == 1) {
          first = false;
          C_mnbar_utatchg(1, kCutPickBit);
          to_base = true;
        }
        break;
      }
      default:
        end = true;
        break;
    }
    if (!to_base) continue;
    kind = base_point();
    if (kind == 5) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == -1) end = true;
    } else if (kind == 6) {
      end = true;
    } else if (kind == 99) {
      done = true;
      end = true;
    }
  }
  C_mgoper_rsttrv(2);
  C_ctpst_cpgrpbrt(1);
  C_mnbar_utatchg(1, kCutPickBit);
  if (done) {
    C_group_inttmp();
  } else {
    C_group_cltmplst();
    C_group_cptmpbit();
  }
  DLM_menu_enabled(1, kMenuCut, 1, -2);
  return kind;
}
