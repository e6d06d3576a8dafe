// KQPARTS1: unsharing the active part (C_parts_mnunshar, menu 6 field 2 item 4). YES
// toggles the request; leaving with the request set takes the active part's header out
// of its shared set, so later edits of it no longer reach the other members.
#include "kq/blocks.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"

namespace {

using namespace kq::parts::cmd;

constexpr int32_t kRefused = 25;

// The member count of a header's model set (1 without a set). The store keeps the
// count with the member list (C_meqry_qryset), not in the set's data.
int32_t set_count(const int32_t* header, int32_t* set) {
  set[0] = header[0], set[1] = 0;
  if (header[1] == 0 || C_mgqry_getpar(header, 1, 1, set) != 0 || set[1] == 0) return 1;
  int32_t type = 0, sub = 0, count = 1, parents = 0;
  if (C_meqry_qryset(set, &type, &sub, &count, &parents) != 0 || type < 1) return 1;
  return count;
}

void resetmenu(int32_t field) { DLM_menu_change(-1, field, 0); }

}  // namespace

namespace kq::parts::cmd {

bool active_part_shared() {
  int32_t header[2] = {0, 0}, set[2];
  C_parts_gtactph(header);
  return set_count(header, set) > 1;
}

int32_t C_parts_mnunshar(int32_t field, int32_t item, uint32_t* message) {
  if (C_parts_ckpartmd(1, MD.active) == 0) {
    resetmenu(field);
    show_kept(line7(312), message);
    return level_result("unshare", kRefused);
  }
  DLM_msg_clrlin(2);
  int32_t requested = 0, result = kEnd;
  int32_t pe[2] = {0, 0};
  for (;;) {
    int32_t header[2] = {0, 0}, set[2];
    C_parts_gtactph(header);
    active_part(pe);
    const bool shared = set_count(header, set) > 1;
    bool parent_shared = false, hollow = false;
    if (shared) {
      const int32_t holder[2] = {pe[0], C_mgqry_getvwptr(pe)};
      int32_t parent_set[2];
      parent_shared = holder[1] != 0 && C_mgqry_getgt(holder) == 3410 && set_count(holder, parent_set) != 1;
      if (!parent_shared) {
        int32_t member[2] = {0, 0};
        for (int32_t i = 1; !hollow && C_meqry_getmem(set, 1, i, member) == 0 && member[1] != 0; ++i) {
          const int32_t mpe[2] = {member[0], C_meqry_getpaptr(member)};
          hollow = mpe[1] != 0 && C_mgqry_gethlw(mpe) != 0;
        }
      }
    }
    if (requested == 0) {
      if (!shared || parent_shared || hollow) {
        show_kept(line7(parent_shared ? 313 : hollow ? 309 : 312), message);
        resetmenu(field);
        return level_result("unshare", kRefused);
      }
      C_parts_dspmsg(line7(74));
    } else {
      C_parts_dspmsg(line7(73));
    }
    const int32_t kind = wait(8, message);
    if (kind == KQ_ATTN_FKEY) break;
    if (kind == KQ_ATTN_MENU) {
      int32_t f = 0, i = 0;
      menu_pick(&f, &i);
      if (f == field && i == item) continue;
      if (f != field) resetmenu(field);
      result = kOtherMenu;
      break;
    }
    if (kind == KQ_ATTN_YES) {
      requested = requested != 0 ? 0 : 1;
      if (requested != 0) show_kept(line7(303), message);
    }
  }
  if (requested != 0) C_parts_rmshared(pe);
  return level_result("unshare", result);
}

}  // namespace kq::parts::cmd
