// KQPARTS1: pieces the import, copy and rebuild menus share: one turn of a menu that
// dispatches its field 2, the import-conditions item, and the messages of a library or
// tree window's result.
#include "kq/kqparts1.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/commands/global_parts.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace kq::parts::cmd {

// Each turn takes a pending menu pick first, then an item already set in field 2, and prompts only
// when there is neither. The result is 1 with a field and item to dispatch, 0 with some other
// attention in kind, or -1 with kind telling how to leave, kOtherMenu or kEnd. The conditions and
// window helpers pass those two codes through unchanged.
int32_t field2_turn(int32_t last, int32_t mask, uint32_t prompt, bool mark, uint32_t* message, int32_t* field,
                    int32_t* item, int32_t* kind) {
  *field = *item = *kind = 0;
  if (last == kOtherMenu) {
    if (menu_pick(field, item) != -1) return 1;
    *kind = kOtherMenu;
    return -1;
  }
  const int32_t lit = DLM_menu_query(2);
  if (lit == -1) {
    *kind = kOtherMenu;
    return -1;
  }
  if (lit > 0) {
    *field = 2, *item = lit;
    return 1;
  }
  int32_t part[2] = {0, 0};
  active_part(part);
  C_parts_msgactid(21, part);
  C_parts_dspmsg(prompt);
  *kind = wait(mask, message);
  if (mark) C_parts_ckattn(5, *kind);
  if (*kind == KQ_ATTN_FKEY) {
    *kind = kEnd;
    return -1;
  }
  if (*kind != KQ_ATTN_MENU) return 0;
  if (menu_pick(field, item) != -1) return 1;
  *kind = kOtherMenu;
  return -1;
}

int32_t conditions_item(int32_t menu, uint32_t* message) {
  double s = 1, a = 0, z = 0;
  C_parts_paglval(31, 11, &s);
  C_parts_paglval(31, 12, &a);
  C_parts_paglval(31, 13, &z);
  const int32_t r = C_parts_mncond(2, 1, 0, 1, s, a, z, message);
  if (r == kOtherMenu || r == kEnd) return r;
  // Field 2 is set to 0 only after a normal finish; left set, field2_turn would take the item
  // again without prompting.
  DLM_menu_change(menu, 2, 0);
  return kDone;
}

int32_t window_result(int32_t r, uint32_t* message) {
  switch (r) {
    case 0:
    case kOtherMenu:
    case kEnd:
    case 3001: return r;
    // Only 212 is replaced by the error display's own result; other failures keep their code after
    // the message, so 205 still returns 205.
    case 212: return C_parts_dsperror(1);
    case 205: show_kept(line25(506), message); break;
    case 2100: show_kept(line25(80), message); break;
    case 2022: show_kept(line7(26), message); break;
    default: show_kept(line7(30), message); break;
  }
  return r;
}

}  // namespace kq::parts::cmd
