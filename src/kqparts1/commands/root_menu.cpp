// KQPARTS1: the root menu of the parts function (menu 1 of block 7), C_parts_mnroot.
//
// Field 1 starts the parts menu, export, rebuild, the parts table, the hidden-line menu
// and reference parts; field 2 switches the part colour; field 24 item 1 asks to leave
// part-edit mode (confirmed with YES). The traversal setting is pushed once for the
// whole menu and popped on the way out. A result 6 from below or from the attention
// ends the menu; a pick of another menu (5) returns to the host.
#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_mode.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace {

using namespace kq::parts::cmd;

// Field 1 items whose result other than 5 and 6 becomes 0 with the field un-lit.
int32_t settled(int32_t result) {
  if (result == kOtherMenu || result == kEnd) return result;
  DLM_menu_change(1, 1, 0);
  return kDone;
}

int32_t atnmnu(int32_t field, int32_t item, uint32_t* message, int32_t* leave) {
  if (field == 1) {
    switch (item) {
      case 1: return C_parts_mnparts(message);
      case 2: return settled(C_parts_mnexport(message));
      case 3: return settled(C_parts_mnrebuld(message));
      case 4: return settled(C_parts_mntable(message));
      case 5: return C_parts_mnhidden(message);
      case 6: return C_parts_mnrfprts(message);
      default: return unknown_choice(1, 1, item);
    }
  }
  if (field == 2) {
    if (item == 1) C_parts_colormd(2);
    if (item == 2) C_parts_colormd(1);
    return kDone;
  }
  if (field == 24 && item == 1) *leave = 1;
  return kDone;
}

}  // namespace

namespace kq::parts::cmd {

int32_t C_parts_mnroot() {
  C_utdim_dmint2();
  C_mltmi_micrnt(MD.active);
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(1, 0, 1);
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  int32_t kind = 0, container[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&kind, container, &a, &b);
  C_mgoper_activdp(kind, container);
  C_pdu_selcnt(1);
  C_pdu_selmask(0, 0, 0);
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);

  uint32_t message = 0;
  int32_t last = kDone, leave = 0, field = 0, item = 0;
  for (;;) {
    const Probe p = probe();
    DLM_menu_setid(1);
    field = 1;
    C_parts_dsblmenu(1);
    bool dispatch = false;
    if (last == kOtherMenu) {
      if (menu_pick(&field, &item) == -1) {
        last = kOtherMenu;
        break;
      }
      if (field == 24 && item == 1) {
        last = kDone;
        leave = 1;
        continue;
      }
      dispatch = true;
    } else {
      if (leave != 0) {
        DLM_menu_change(1, 1, 0);
        DLM_menu_change(1, 24, 1);
      } else {
        DLM_menu_change(1, 24, 0);
      }
      const int32_t lit = leave != 0 ? 0 : DLM_menu_query(1);
      if (lit == -1) {
        last = kOtherMenu;
        break;
      }
      if (lit > 0) {
        field = 1;
        item = lit;
        dispatch = true;
      }
    }
    if (!dispatch) {
      const int32_t got = prompt_with_leave(1, p, leave != 0, &message);
      if (got == KQ_ATTN_FKEY) {
        last = kEnd;
        break;
      }
      if (got == KQ_ATTN_PICK || got == KQ_ATTN_KEYIN) {
        leave = 0;
        last = activate_by_attention(got, &message);
        continue;
      }
      if (got == KQ_ATTN_YES) {
        if (leave != 0) {
          leave = 0;
          DLM_menu_change(1, 24, 0);
          C_parts_exitpmod();
          C_parts_msgactid(11, nullptr);
        }
        last = kDone;
        continue;
      }
      // a menu pick
      leave = 0;
      if (menu_pick(&field, &item) == -1) {
        last = kOtherMenu;
        break;
      }
    }
    const int32_t r = atnmnu(field, item, &message, &leave);
    level_result("root item", r);
    if (r == kEnd) {
      last = kEnd;
      break;
    }
    last = r;
  }

  int32_t part[2] = {0, 0};
  C_parts_gtactpa(part);
  if (part[1] != 0) C_parts_chparmpa(part);
  C_pdu_selcnt(2);
  C_mltmi_mistrv(2);
  C_mgoper_rsttrv(2);
  level_result("root", last);
  return 1;
}

}  // namespace kq::parts::cmd
