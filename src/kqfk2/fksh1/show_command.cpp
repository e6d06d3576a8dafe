/*
 * show_command.cpp - the show, no-show and erase command (C_fksh1_mainsh): menu and
 * message block 19, the dispatch of menu 1's items to the sub-commands, and the model
 * pack.
 *
 * The temporary group survives between sub-commands; GPCOM2 word 23 is 1 for the whole
 * command (0 only around each re-initialisation of the group's copy). A choice in
 * another owner's menu at any of the command's prompts ends the command as the
 * function key does. A choice menu 1 has no item for (field 1 beyond item 3, field 3
 * beyond item 7, another field) runs nothing: the command asks again (message 5), so
 * every turn of its loop waits for an attention.
 */
#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_show.h"
#include "platform/dialogue/dialogue.h"
#include "platform/util/block_words.h"
#include "src/kqfk2/fksh1/fksh1.h"

using namespace kq::fksh1;

namespace {

constexpr int32_t kBlock = 19;

// Each cycle: the menu made current and whether the temporary group may be used.
void shoent(int32_t* grpflag) {
  DLM_msg_clrlin(10);
  DLM_menu_setid(1);
  if (C_group_chkgrpmd() != 0) {
    *grpflag = 1;
    return;
  }
  int32_t prev[2] = {0, 0}, first[2] = {0, 0};
  if (C_group_nxttmp(prev, first) != 0 || first[1] == 0) {
    *grpflag = 0;
    return;
  }
  const int32_t model = kq::bw(MD, 3);
  C_mltmi_micrnt(model);
  int32_t flag = 0, context[2] = {0, 0};
  C_meqry_getvdt(&flag, context);
  int32_t position = context[1];
  if (C_parts_ckpartmd(1, model) != 0) position = C_mgqry_getmcurp(model);
  int32_t h[20], len = 0;
  if (C_mgqry_rtrvhd(first, h, &len) == 0 && h[8] == position) {
    *grpflag = 1;
  } else {
    *grpflag = 0;
    C_group_cltmplst();
  }
}

// A menu attention's field and item; false for another owner's menu.
bool menu_choice(int32_t* field, int32_t* item) {
  DLM_attn_mnuslt(field, item);
  return *field >= 1;
}

// Message 5 with menu 1 unlit; the next menu choice or the function key.
void prompt(int32_t* field, int32_t* item, int32_t* attention) {
  DLM_msg_pcmsg(5);
  for (int32_t f = 1; f <= 3; ++f) DLM_menu_change(1, f, 0);
  *field = *item = 0;
  if (wait(0, attention) == kMenu && !menu_choice(field, item)) attention[0] = kEnd;
}

// The pack: the fence element goes first, then the records erased in place are taken
// in, the model checked and its data blocks packed.
void pack(int32_t* status) {
  DLM_msg_mmdisp();
  C_mgqry_mdlchk(status);
  if (*status != 0 && *status != 20) return;
  if (GPCOM.w[79] != 0) {
    const int32_t fence[2] = {GPCOM.w[78], GPCOM.w[79]};
    int32_t st = 0;
    C_mgers_erasee(fence, &st);
  }
  MDLCTL.w[0] = 1;
  const int32_t m = kq::bw(MD, 3);
  C_mgrpl_mdlrecvr(m);
  C_mgqry_mdlchk2(5, m);
  C_mgrpl_pack();
  MDLCTL.w[0] = 0;
  GPCOM.w[78] = GPCOM.w[79] = 0;
}

// After a sub-command: the next field and item, read from a pending menu choice or by
// a new prompt.
void shortn(int32_t* field, int32_t* item, int32_t* attention, int32_t status) {
  if (attention[0] == kEnd) {
    DLM_msg_clrlin(10);
    return;
  }
  const int32_t f = *field, i = *item;
  bool ask = true;
  if (f == 1 || (f == 3 && (i == 1 || i == 4 || i == 6 || i == 7))) {
    if (attention[0] == kMenu) {
      ask = false;
      if (!menu_choice(field, item)) attention[0] = kEnd;
    }
  } else if (f == 2) {
    if (status == 0 || status == 20) {
      if (OS2ONLY.h[2574 / 2] >= 1 && FKOVY2.w[3] == 1) DLM_msg_pcmsgi(55, 1, &status);
      else DLM_msg_pcmsg(4);
    } else {
      DLM_msg_pcmsgi(20, 1, &status);
    }
  } else if (f == 3 && i == 5) {
    ask = false;
  }
  if (ask) prompt(field, item, attention);
  DLM_msg_clrlin(10);
}

// Whether menu 1 has the item: field 1 items 1 to 3 (show, no-show, erase), field 2 any
// item (the pack), field 3 items 1 to 7.
bool known(int32_t field, int32_t item) {
  return (field == 1 && item >= 1 && item <= 3) || field == 2 || (field == 3 && item >= 1 && item <= 7);
}

// Runs one item; false when the cycle must start again at once (an area erase that
// ended with a menu choice).
bool execute(int32_t field, int32_t item, int32_t* grpflag, int32_t* attention, int32_t* status) {
  if (field == 1) {
    DLM_menu_change(1, 3, 0);
    if (item == 1) show_command(attention);
    else if (item == 2) noshow_command(grpflag, attention);
    else if (item == 3) erase_command(grpflag, attention);
    return true;
  }
  if (field == 2) {
    pack(status);
    return true;
  }
  if (field != 3) return true;
  DLM_menu_change(1, 1, 0);
  switch (item) {
    case 1: erspts(grpflag, attention); break;
    case 2: dimsho(1); break;
    case 3: dimsho(2); break;
    case 4: ersdim(attention); break;
    case 7: ersprmtr(attention); break;
    case 5: case 6: {
      const int32_t saved = C_group_grpvumod();
      C_group_setgrpmd(1, GPCOM2.w[9]);
      if (item == 5) ersbox(attention);
      else erstyp(attention);
      C_group_setgrpmd(saved, GPCOM2.w[9]);
      if (item == 5 && GPCOM.w[79] != 0) {
        const int32_t fence[2] = {GPCOM.w[78], GPCOM.w[79]};
        int32_t st = 0;
        C_mgers_erasee(fence, &st);
        GPCOM.w[78] = GPCOM.w[79] = 0;
      }
      GPCOM2.w[23] = 0;
      C_group_intcptmp();
      GPCOM2.w[23] = 1;
      if (item == 6) {
        int32_t state = 0;
        C_group_chktmp(&state);
        *grpflag = state == 1 ? 1 : state == 2 ? (C_group_chkgrpmd() != 0 ? 1 : 0) : 0;
      }
      if (item == 5 && attention[0] == kMenu) {
        DLM_menu_weakchg(1, 1, 3);
        return false;
      }
      break;
    }
    default: break;
  }
  return true;
}

}  // namespace

KQ_EXPORT int32_t C_fksh1_mainsh(void) {
  DLM_menu_setblock(kBlock);
  DLM_msg_setblock(kBlock);
  C_mltmi_mitrvs(1, 0, 1);
  C_pdu_selcnt(1);
  C_pdu_selmask(0, 0, 0);
  int32_t state = 0;
  C_group_chktmp(&state);
  if (state == 1 || C_group_chkgrpmd() != 0) C_group_intcptmp();
  else C_group_cltmplst();
  GPCOM2.w[23] = 1;
  int32_t attention[4] = {0, 0, 0, 0}, field = 0, item = 0, status = 0, grpflag = 0;
  while (attention[0] != kEnd) {
    shoent(&grpflag);
    attention[0] = 0;
    const int32_t q1 = DLM_menu_query(1), q3 = DLM_menu_query(3), q2 = DLM_menu_query(2);
    if (q1 < 0 || q2 < 0 || q3 < 0) break;  // another owner's menu
    if (q1 == 0 && q2 == 0 && q3 == 0) {
      DLM_msg_pcmsg(5);
      field = item = 0;
      if (wait(0, attention) == kMenu && !menu_choice(&field, &item)) break;
    } else {
      field = q1 != 0 ? 1 : q3 != 0 ? 3 : 2;
      item = q1 != 0 ? q1 : q3 != 0 ? q3 : q2;
    }
    // Field and item stay 0 after an end key: the cycle below ends at once.
    for (;;) {
      if (attention[0] == kEnd) break;
      if (!known(field, item)) {
        // Nothing to run (no choice, or one menu 1 does not have): ask again.
        prompt(&field, &item, attention);
        DLM_msg_clrlin(10);
        continue;
      }
      if (!execute(field, item, &grpflag, attention, &status)) break;
      shortn(&field, &item, attention, status);
      if (attention[0] == kEnd) break;
    }
  }
  GPCOM2.w[23] = 0;
  C_group_intcptmp();
  C_pdu_selcnt(2);
  DLM_menu_endblock(kBlock);
  DLM_msg_endblock(kBlock);
  return 1;
}
