// KQPARTS1: the create command (menu 3) and the modify command (menu 4), and the
// description step.
//
// Create makes a new, empty local part (kind 10) inside the active part, or in the
// saved view or detail when no part is active, with an empty id, and leads through the
// id, the base point with scale and angle and (when descriptions are in use) the
// description. YES at the final prompt withdraws the new part. A part left before both
// the id and the base point are set is erased.
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqparts_windows.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/lists/entry_points.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace {

using namespace kq::parts::cmd;

// Status private to the create loop: it stops both loops and ends as C_parts_dsperror(2), whose
// result the command then returns.
constexpr int32_t kModelFull = 100;

bool descriptions() { return (C_parts_gtsysflg() & 0x20) != 0; }

// Builds the id as 21 characters and lets C_parts_divideid split it: blanks at 0-15, the separator
// at 16 ('.' when PARTSCOM.b[16] is zero), blanks at 17-20. If the split fails, both fields are
// blanked directly, so the caller gets a blank id either way.
PartsPartId empty_id() {
  char text[32];
  std::memset(text, ' ', 16);
  text[16] = PARTSCOM.b[16] != 0 ? static_cast<char>(PARTSCOM.b[16]) : '.';
  std::memset(text + 17, ' ', 4);
  text[21] = '\0';
  PartsPartId id{};
  if (C_parts_divideid(3, text, &id) != 0) {
    std::memset(id.number, ' ', 16);
    std::memset(id.sub, ' ', 4);
  }
  return id;
}

// The two calls with 1 before the query are matched by the same calls with 2 after it, in reverse
// order; keep that nesting. The array is preset to 0, 0, 1, 0, 1, which stands if the query leaves
// it untouched.
void read_axis(double* axis) {
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(3, 0, 1);
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 0, 0, 0, 0, 0, 0, 0, 1);
  int32_t st = 0;
  axis[0] = axis[1] = axis[3] = 0;
  axis[2] = axis[4] = 1;
  C_meqry_getax(&st, axis);
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
}

// One step of menu 3 or 4 by field and item.
int32_t run_step(int32_t menu, int32_t field, int32_t item, int32_t* pe, int32_t* bpset, uint32_t* message) {
  int32_t r = 0;
  if (field == 2 && item == 1) r = C_parts_mnid(2, 1, pe, message);
  else if (field == 2 && item == 2) r = C_parts_mnpivot(menu, 2, 2, pe, bpset, message);
  else if (field == 3 && item == 1) return C_parts_mndesc(3, 1, pe, message);
  else return field == 2 ? unknown_choice(menu, 2, item) : kDone;
  // Only the id and base-point steps reach this line; the description step returns its status
  // directly.
  if (r == kEnd) DLM_menu_change(menu, field, 0);
  return r;
}

}  // namespace

namespace kq::parts::cmd {

// Repeats the description window while the status is 2061. Status 4 opens the library list, and a
// 0 or 3001 from there becomes 2061, so the window comes back; another list result ends the step.
int32_t C_parts_mndesc(int32_t field, int32_t item, int32_t* part_element, uint32_t* message) {
  if (!descriptions()) {
    show_kept(line7(100), message);
    return 10;
  }
  if (field == 2) {
    int32_t active[2] = {0, 0};
    active_part(active);
    C_parts_msgactid(21, active);
  }
  PartsPartId id{};
  if (!live_part_element(part_element) || C_parts_gtpartid(3, part_element, &id) != 0 ||
      C_parts_spaceid(1, id) != 0) {
    show_kept(line7(310), message);
    return 41;
  }
  // The item is grayed (21) while its own window is open and released (11) after the loop, so no
  // return may be added between the two.
  C_parts_graymenu(21, field, item);
  int32_t r = 0;
  do {
    DLM_msg_clrlin(2);
    C_parts_dspmsg(line7(80));
    r = C_parts_dspdesc(part_element);
    if (r == 212) r = C_parts_dsperror(1);
    else if (r == 100) r = C_parts_dsperror(2);
    else if (r == 4) {
      const int32_t l = C_parts_dsplibs(4);
      r = l == 0 || l == 3001 ? 2061 : l;
    } else if (r != 0 && r != 3001 && r != 5 && r != 6 && r != 2061) {
      C_parts_dspmsg(r == 205 ? line25(506) : r == 2100 ? line25(80) : line7(30));
    }
  } while (r == 2061);
  C_parts_graymenu(11, field, item);
  C_parts_clrmsg(line7(21));
  return r;
}

// The inner loop takes one part through its steps; the outer loop starts another part only after a
// withdrawal, the one exit that leaves r at kDone. Both refusals on the parent come before
// anything is created, so they have nothing to erase.
int32_t C_parts_mncreate(uint32_t* message) {
  int32_t container[2];
  saved_container(container);
  const Probe p = probe();
  int32_t parent[2] = {container[0], container[1]};
  int32_t parent_pe[2] = {0, 0};
  if (p.pm1 != 0) {
    active_part(parent_pe);
    if (C_parts_ckdoersp(parent_pe) != 0) {
      show_kept(line7(311), message);
      return level_result("create", 0);
    }
    parent[0] = parent_pe[0];
    parent[1] = C_meqry_getpahdr(parent_pe);
    if (C_parts_cknestpa(parent, 1) != 0) {
      show_kept(line7(35), message);
      return level_result("create", 0);
    }
  }
  DLM_msg_clrlin(2);
  int32_t last = kDone, status = 0;
  while (last != kOtherMenu && last != kEnd && status == 0) {
    double axis[5];
    // Read again for each part, since the axis is handed to C_parts_ctsbpart as the new part's
    // placement.
    read_axis(axis);
    const PartsPartId empty = empty_id();
    DLM_menu_setid(3);
    C_parts_dsblmenu(3);
    if (descriptions()) C_parts_graymenu(21, 3, 1);
    int32_t active[2] = {0, 0};
    active_part(active);
    C_parts_msgactid(21, active);
    // Presetting field 2 item 1 makes the id step run first, without a menu pick.
    int32_t pe[2] = {0, 0}, bpset = 0, field = 2, item = 1;
    bool id_set = false, withdrawn = false;
    DLM_menu_change(3, 2, 1);
    if (C_parts_ctsbpart(10, parent, axis, pe) != 0) {
      status = kModelFull;
      break;
    }
    C_mgqry_update(1);
    if (C_parts_stpartid(3, pe, empty) != 0) {
      // The break skips the erase after the inner loop, so the part just made has to be removed
      // here.
      erase_part(pe);
      status = kModelFull;
      break;
    }
    int32_t r = kDone;
    for (;;) {
      r = run_step(3, field, item, pe, &bpset, message);
      // Once set, the flag survives a later id step that fails; only a withdrawal clears it.
      if (field == 2 && item == 1 && r == 0) id_set = true;
      if (id_set && descriptions()) C_parts_graymenu(11, 3, 1);
      if (r == kEnd) break;
      if (r == kOtherMenu) {
        if (menu_pick(&field, &item) == -1) break;
        continue;
      }
      // Whatever item was picked, a missing id leads back to item 1, then a missing base point to
      // item 2. For example, an id step returning 0 with bpset still 0 goes on to the base point,
      // and the final prompt comes only when both are there.
      if (!id_set) {
        C_parts_dsblmenu(2);
        if (descriptions()) C_parts_graymenu(21, 3, 1);
        DLM_menu_change(3, 2, 1);
        field = 2, item = 1;
        continue;
      }
      if (bpset == 0) {
        C_parts_dsblmenu(2);
        DLM_menu_change(3, 2, 2);
        field = 2, item = 2;
        continue;
      }
      C_parts_stactive(1, pe);
      C_parts_dsblmenu(0);
      if (descriptions()) C_parts_graymenu(11, 3, 1);
      C_parts_dspmsg(line7(8));
      const int32_t kind = wait(8, message);
      C_parts_msgid3(11, nullptr);
      if (kind == KQ_ATTN_FKEY) {
        r = kEnd;
        break;
      }
      if (kind == KQ_ATTN_MENU) {
        if (menu_pick(&field, &item) == -1) {
          r = kOtherMenu;
          break;
        }
        continue;
      }
      if (kind == KQ_ATTN_YES) {
        // The parent is made active again, or part mode left, before the erase, so the part being
        // erased is no longer the active one.
        if (live_part_element(parent_pe) && C_mgqry_getgt(parent) == 3410) {
          C_parts_stactive(1, parent_pe);
        } else {
          C_parts_exitpmod();
        }
        C_parts_dsblmenu(0);
        id_set = false;
        bpset = 0;
        C_parts_msgid3(21, pe);
        erase_part(pe);
        withdrawn = true;
        show_kept(line7(327), message);
        r = kDone;
        break;
      }
    }
    // A withdrawn part is already erased and has both flags cleared, so without the withdrawn test
    // it would be erased twice.
    if (!withdrawn && !(id_set && bpset != 0)) erase_part(pe);
    last = r;
  }
  int32_t result = last == kOtherMenu || last == kEnd ? last : kDone;
  if (status == kModelFull) result = C_parts_dsperror(2);
  C_parts_msgid3(11, nullptr);
  return level_result("create", result);
}

int32_t C_parts_mnmodify(uint32_t* message) {
  int32_t candidate[2] = {0, 0};
  if (const int32_t rc = enter_active_part(candidate, message); rc != 0) return level_result("modify", rc);
  int32_t last = kDone, field = 0, item = 0;
  for (;;) {
    DLM_menu_setid(4);
    C_parts_dsblmenu(4);
    int32_t pe[2] = {0, 0};
    active_part(pe);
    C_parts_msgactid(21, pe);
    // A pick that interrupted the previous step is still waiting and is taken here without a new
    // prompt.
    if (last == kOtherMenu) {
      if (menu_pick(&field, &item) == -1) return level_result("modify", kOtherMenu);
    } else {
      const int32_t lit = DLM_menu_query(2);
      if (lit == -1) return level_result("modify", kOtherMenu);
      // An item already lit in field 2 starts at once: 2, for instance, goes straight to the base
      // point.
      if (lit > 0) {
        field = 2, item = lit;
      } else {
        C_parts_dspmsg(line7(6));
        const int32_t kind = wait(C_parts_paatnkey(5), message);
        C_parts_ckattn(5, kind);
        if (kind == KQ_ATTN_FKEY) return level_result("modify", kEnd);
        if (kind == KQ_ATTN_PICK || kind == KQ_ATTN_KEYIN) {
          activate_by_attention(kind, message);
          last = kDone;
          continue;
        }
        if (kind != KQ_ATTN_MENU) continue;
        if (menu_pick(&field, &item) == -1) return level_result("modify", kOtherMenu);
      }
    }
    // Starts at 1, where create starts at 0, because the part being modified is not waiting for
    // its first base point.
    int32_t bpset = 1;
    const int32_t r = live_part_element(pe) ? run_step(4, field, item, pe, &bpset, message) : kDone;
    if (r == kEnd) return level_result("modify", kEnd);
    // Other statuses, refusals included, fold into kDone, so a failed step returns to the menu
    // instead of ending the command.
    last = r == kOtherMenu ? kOtherMenu : kDone;
  }
}

}  // namespace kq::parts::cmd
