// KQPARTS1: the edit command's menu (menu 6), C_parts_mnedit. It runs the menu cycle,
// activates a part by pick or key-in and starts moving elements into or out of parts
// (field 2 item 1), making a part from an element (item 2) and unsharing the active
// part (item 4, enabled only while the active part is shared).
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace {

using namespace kq::parts::cmd;

int32_t edit_atnmnu(int32_t field, int32_t item, uint32_t* message) {
  if (field != 2) return kDone;
  int32_t r = kDone;
  switch (item) {
    case 1: r = C_parts_mnmvelm(2, 1, message); break;
    case 2: r = C_parts_mnconst(2, 2, message); break;
    case 4: r = C_parts_mnunshar(2, 4, message); break;
    default: return unknown_choice(6, 2, item);
  }
  if (r == kOtherMenu || r == kEnd) return r;
  DLM_menu_change(6, 2, 0);
  return kDone;
}

}  // namespace

namespace kq::parts::cmd {

int32_t C_parts_mnedit(uint32_t* message) {
  DLM_msg_clrlin(2);
  int32_t last = kDone, field = 0, item = 0;
  for (;;) {
    C_mltmi_micrnt(MD.active);
    int32_t part[2] = {0, 0};
    bool canpick = false, shared = false;
    if (C_parts_ckpartmd(1, MD.active) != 0) {
      canpick = true;
      active_part(part);
      C_parts_msgactid(21, part);
      shared = active_part_shared();
    } else {
      int32_t c[2], pe[2] = {0, 0}, h[2] = {0, 0};
      saved_container(c);
      const int32_t r = C_parts_gtnxpart(3, 2, c, pe, h);
      canpick = r == 0 || r == 28;
    }
    DLM_menu_setid(6);
    C_parts_dsblmenu(6);
    DLM_menu_enabled(shared ? 1 : 0, 6, 2, 4);
    bool dispatch = false;
    if (last == kOtherMenu) {
      if (menu_pick(&field, &item) == -1) return level_result("edit", kOtherMenu);
      dispatch = true;
    } else {
      const int32_t lit = DLM_menu_query(2);
      if (lit == -1) return level_result("edit", kOtherMenu);
      if (lit > 0) field = 2, item = lit, dispatch = true;
    }
    if (!dispatch) {
      field = item = 0;
      active_part(part);
      C_parts_msgactid(21, part);
      C_parts_dspmsg(line7(canpick ? 6 : 1));
      const int32_t got = wait(canpick ? C_parts_paatnkey(5) : 0, message);
      C_parts_ckattn(5, got);
      if (got == KQ_ATTN_FKEY) return level_result("edit", kEnd);
      if (got == KQ_ATTN_PICK || got == KQ_ATTN_KEYIN) {
        last = activate_by_attention(got, message);
        continue;
      }
      if (got == KQ_ATTN_MENU && menu_pick(&field, &item) == -1) return level_result("edit", kOtherMenu);
    }
    const int32_t r = edit_atnmnu(field, item, message);
    level_result("edit item", r);
    if (r == kEnd) return level_result("edit", kEnd);
    last = r;
  }
}

}  // namespace kq::parts::cmd
