// KQPARTS1: the parts menu (menu 2) and the active-part menu (menu 5).
//
// The parts menu starts create, modify, active part, edit, import and contour and
// offers the leave-part-mode request; it loops until the user leaves (5 or 6). The
// active-part menu chooses the part to edit by pick, key-in, the parts tree or a step
// to the top, parent, first child, next or previous part, and shows or blanks the
// active part and its sub-parts.
#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace {

using namespace kq::parts::cmd;

// Runs the command behind a menu choice and folds its result, so that the loop in C_parts_mnparts
// sees kEnd, kOtherMenu or kDone from create, modify, active part and contour. Field 24 item 1
// starts nothing; it raises the leave request, which a later YES confirms.
int32_t parts_atnmnu(int32_t field, int32_t item, uint32_t* message, int32_t* leave) {
  if (field == 24) {
    if (item == 1) *leave = 1;
    return kDone;
  }
  if (field != 1) return kDone;
  int32_t r = kDone;
  switch (item) {
    case 1:
      r = C_parts_mncreate(message);
      // Create drops its lit item on kEnd too; the commands tested for both codes leave theirs lit
      // then. On kOtherMenu the field stays untouched because the new menu pick is still to be
      // read.
      if (r != kOtherMenu) DLM_menu_change(2, 1, 0);
      break;
    case 2:
      r = C_parts_mnmodify(message);
      if (r != kOtherMenu && r != kEnd) DLM_menu_change(2, 1, 0);
      break;
    case 3:
      r = C_parts_mnactive(message);
      if (r != kOtherMenu && r != kEnd) DLM_menu_change(2, 1, 0);
      break;
    // Edit and import hand their result back unfolded, and field 1 is not cleared here. An item
    // still lit on return is started again by the next turn of C_parts_mnparts.
    case 4: return C_parts_mnedit(message);
    case 5: return C_parts_mnimport(message);
    case 6:
      r = C_parts_mncntur(message);
      if (r != kOtherMenu && r != kEnd) DLM_menu_change(2, 1, 0);
      break;
    default: return unknown_choice(2, 1, item);
  }
  return r == kEnd || r == kOtherMenu ? r : kDone;
}

// Field 4 acts on the sub-parts and field 5 on the part itself, with the item passed on as the
// operation. With no active part the choice has no effect.
void show_steps(int32_t field, int32_t item) {
  int32_t part[2] = {0, 0};
  active_part(part);
  if (part[1] == 0) return;
  const int32_t rc = field == 4 ? C_parts_shospart(item, part) : C_parts_shopart(item, part);
  if (rc != 0) C_parts_dsperror(1);
  // Item 1 on the part sets field 4 to item 1 as well, so both fields of the menu agree.
  if (field == 5 && item == 1) DLM_menu_change(5, 4, 1);
}

// What step() remembers between calls to notice that next or previous has come round: the part the
// run started from, the last direction, whether a hollow part was met, and whether the part just
// left has vanished.
struct Series {
  int32_t start[2] = {0, 0};
  int32_t last_item = 0;
  bool hollow = false, erased = false;
};

// A step to another part (items 1 top, 2 up, 3 down, 4 next, 5 previous).
int32_t step(int32_t item, Series& s, int32_t* candidate, uint32_t* kept) {
  if (item <= 3) s.hollow = false;
  int32_t before[2] = {0, 0};
  active_part(before);
  int32_t header[2] = {0, 0};
  C_parts_gtactph(header);
  int32_t target[2] = {0, 0}, target_h[2] = {0, 0};
  const int32_t rc = C_parts_gtnxpart(item, 2, header, target, target_h);
  if (rc == 10) {
    if (item <= 2) show_kept(line7(40), kept);
    else if (item == 3) show_kept(line7(44), kept);
    return 10;
  }
  if (rc == 28) {
    // Code 28 still allows the step if a target was found and C_parts_chkshopa accepts it;
    // otherwise the active part stays as it was.
    if (target[1] == 0 || C_parts_chkshopa(target) == 0) {
      if (item == 2) show_kept(line7(41), kept);
      else if (item == 1) show_kept(line7(37), kept);
      else if (item == 3) show_kept(line7(45), kept);
      return 28;
    }
    // Remembered beyond this step: the come-round message is then 43 instead of 42, until a step
    // with item 1 to 3 resets it.
    s.hollow = true;
  } else if (rc != 0) {
    return rc;
  }
  C_parts_stactive(1, target);
  C_parts_dsblmenu(0);
  // The part left may no longer exist once the target is active. If the run started there, its
  // start moves to the target, since a vanished part could never be reached again.
  if (before[1] != 0 && !live_part_element(before)) {
    if (s.start[0] == before[0] && s.start[1] == before[1]) s.start[0] = target[0], s.start[1] = target[1];
    s.erased = true;
  }
  active_part(candidate);
  // Top, up and down begin a new run at the part reached, so the come-round test below concerns
  // next and previous.
  if (item <= 3) {
    s.start[0] = candidate[0], s.start[1] = candidate[1];
    s.last_item = item;
    return 0;
  }
  const bool same = candidate[0] == before[0] && candidate[1] == before[1];
  const bool back = candidate[0] == s.start[0] && candidate[1] == s.start[1];
  // One comparison is skipped after a part vanished: the start may just have become the target,
  // and the step would wrongly count as a full round.
  if (s.erased) {
    s.erased = false;
  } else if (same) {
    show_kept(line7(s.hollow ? 43 : 42), kept);
  } else if (back) {
    // Coming back by reversing is no full round. With parts A, B, C and start A, next gives B and
    // previous gives A: the start becomes B without a message. Two more previous steps, to C and
    // B, then report the round.
    if (s.last_item != item) s.start[0] = before[0], s.start[1] = before[1];
    else show_kept(line7(s.hollow ? 43 : 42), kept);
  }
  s.last_item = item;
  return 0;
}

}  // namespace

namespace kq::parts::cmd {

// Finds the part to begin with and makes it active: the active part if pm1 is set, else the one
// recorded for the saved container. A refusal returns 28, 17 or 15 with a message kept, and the
// active part is not changed.
int32_t enter_active_part(int32_t* candidate, uint32_t* kept) {
  int32_t container[2];
  saved_container(container);
  const Probe p = probe();
  candidate[0] = candidate[1] = 0;
  if (p.pm1 != 0) {
    active_part(candidate);
  } else if (const int32_t recorded = recorded_part(container); recorded != 0) {
    candidate[0] = container[0];
    candidate[1] = recorded;
  }
  if (!live_part_element(candidate)) {
    // Neither source gave a live part, so item 3, the step down, looks for a first child of the
    // container. As in step(), 28 is not yet a failure; the checks below decide.
    int32_t header[2] = {0, 0};
    const int32_t rc = C_parts_gtnxpart(3, 2, container, candidate, header);
    if (rc != 0 && rc != 28) {
      show_kept(line7(27), kept);
      return 28;
    }
  }
  // Class 1 is required here; the rebuild menu asks for class 2, the global parts.
  if (C_parts_ckpaclas(candidate) != 1) {
    show_kept(line7(39), kept);
    return 17;
  }
  if (C_parts_chkshopa(candidate) == 0) {
    show_kept(line7(37), kept);
    return 15;
  }
  C_parts_stactive(1, candidate);
  C_parts_dsblmenu(0);
  return 0;
}

// Each turn gets its choice from a pick already made, from an item still lit in field 1, or from a
// new prompt, in that order. The result of the command becomes last and steers the next turn.
int32_t C_parts_mnparts(uint32_t* message) {
  DLM_msg_clrlin(2);
  int32_t last = kDone, leave = 0, field = 0, item = 0;
  for (;;) {
    const Probe p = probe();
    DLM_menu_setid(2);
    C_parts_dsblmenu(2);
    bool dispatch = false;
    // The command ended because the user picked elsewhere in the menus. That pick is fetched now,
    // without prompting again.
    if (last == kOtherMenu) {
      if (menu_pick(&field, &item) == -1) return level_result("parts menu", kOtherMenu);
      dispatch = true;
    } else {
      if (leave != 0) {
        DLM_menu_change(2, 1, 0);
        DLM_menu_change(2, 24, 1);
      } else {
        DLM_menu_change(2, 24, 0);
      }
      // While a leave request is pending nothing counts as lit, so no command starts before the
      // user has answered it.
      int32_t lit = leave != 0 ? 0 : DLM_menu_query(1);
      if (lit == -1) return level_result("parts menu", kOtherMenu);
      // Modify and active part are not restarted after a finished turn while pm1 is 0. As last
      // begins as kDone, this also holds on entry.
      if (last == kDone && p.pm1 == 0 && (lit == 2 || lit == 3)) {
        DLM_menu_change(2, 1, 0);
        lit = 0;
      }
      if (lit > 0) field = 1, item = lit, dispatch = true;
    }
    if (!dispatch) {
      const int32_t got = prompt_with_leave(2, p, leave != 0, message);
      if (got == KQ_ATTN_FKEY) return level_result("parts menu", kEnd);
      if (got == KQ_ATTN_PICK || got == KQ_ATTN_KEYIN) {
        leave = 0;
        last = activate_by_attention(got, message);
        continue;
      }
      if (got == KQ_ATTN_YES) {
        // YES leaves part mode only if the request was raised before; otherwise it just leads to a
        // new prompt.
        if (leave != 0) {
          leave = 0;
          C_parts_exitpmod();
          C_parts_msgactid(11, nullptr);
        }
        last = kDone;
        continue;
      }
      leave = 0;
      if (menu_pick(&field, &item) == -1) return level_result("parts menu", kOtherMenu);
    }
    const int32_t r = parts_atnmnu(field, item, message, &leave);
    level_result("parts item", r);
    if (r == kEnd) return level_result("parts menu", kEnd);
    last = r;
  }
}

// Runs the active-part menu until another menu or the end is chosen. A refusal by
// enter_active_part is returned at once, before menu 5 is set.
int32_t C_parts_mnactive(uint32_t* message) {
  int32_t candidate[2] = {0, 0};
  if (const int32_t rc = enter_active_part(candidate, message); rc != 0) return level_result("active part", rc);
  Series series;
  series.start[0] = candidate[0], series.start[1] = candidate[1];
  DLM_msg_clrlin(2);
  int32_t last = kDone, field = 0, item = 0;
  for (;;) {
    DLM_menu_setid(5);
    int32_t part[2] = {0, 0};
    active_part(part);
    C_parts_msgactid(21, part);
    if (last == kOtherMenu) {
      if (menu_pick(&field, &item) == -1) return level_result("active part", kOtherMenu);
    } else {
      C_parts_dspmsg(line7(6));
      const int32_t got = wait(C_parts_paatnkey(5), message);
      C_parts_ckattn(0x15, got);
      if (got == KQ_ATTN_FKEY) return level_result("active part", kEnd);
      if (got == KQ_ATTN_PICK || got == KQ_ATTN_KEYIN) {
        // A part activated by pick or key-in becomes the new start for next and previous; after a
        // failed attempt the old start stays.
        if (activate_by_attention(got, message) == 0) active_part(series.start);
        last = kDone;
        continue;
      }
      if (got != KQ_ATTN_MENU) continue;
      if (menu_pick(&field, &item) == -1) return level_result("active part", kOtherMenu);
    }
    int32_t r = kDone;
    if (field == 2 && item >= 1 && item <= 5) {
      r = step(item, series, candidate, message);
      // Codes such as 10 or 28 from a refused step are dropped, as the message is already shown
      // and the menu must go on.
      if (r != kEnd) r = kDone;
      DLM_menu_change(5, 2, 0);
    } else if (field == 3 && item == 1) {
      r = C_parts_mntree(1, 1, 3, 1, message, candidate);
    } else if ((field == 4 || field == 5) && (item == 1 || item == 2)) {
      show_steps(field, item);
    }
    if (r == kEnd) return level_result("active part", kEnd);
    last = r;
  }
}

}  // namespace kq::parts::cmd
