// KQPARTS1: the rebuild menu (menu 15) with its two commands on the global parts of
// the active model: the refresh from the library drawings (C_parts_mnglpini) and the
// change of a chosen global part into a local part (C_parts_mnchgloc).
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts2.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/commands/global_parts.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace kq::parts::cmd {

namespace {

// Results for a refused start: 28 from the rebuild menu, 10 from the refresh.
constexpr int32_t kNoGlobalPart = 28, kNotEnabled = 10;

// Adds two of the counts C_parts_ckpexist delivers, global and gp; the other four are not used.
int32_t global_parts(int32_t model) {
  int32_t local = 0, global = 0, lp = 0, gp = 0, ref = 0, any = 0;
  C_parts_ckpexist(model, &local, &global, &lp, &gp, &ref, &any);
  return global + gp;
}

// The outermost part reached from a part through enclosing global part headers.
void outermost_global(const int32_t* pe, int32_t* out) {
  out[0] = pe[0], out[1] = pe[1];
  // Climbs while the owner is a header of type 3410 and class 2 that leads to a part element. A
  // part without such an owner is its own result, and the limit of 128 levels ends the climb even
  // if the pointers form a ring.
  for (int32_t guard = 0; guard < 128; ++guard) {
    const int32_t owner[2] = {out[0], C_mgqry_getvwptr(out)};
    if (owner[1] == 0 || C_mgqry_getgt(owner) != 3410 || C_parts_ckphclas(owner) != 2) return;
    const int32_t up = C_meqry_getpaptr(owner);
    if (up == 0) return;
    out[1] = up;
  }
}

// Mode 2 highlights the chosen part and names its outermost global holder on the id
// line; mode 1 takes the highlight off and clears the line.
void C_parts_mnchgloc_bright_chgp(int32_t mode, const int32_t* pe) {
  if (pe[1] == 0) return;
  C_disp_bright(mode, pe);
  if (mode == 2) {
    int32_t top[2];
    outermost_global(pe, top);
    C_parts_msgid3(21, top);
  } else {
    C_parts_msgid3(11, nullptr);
  }
}

// Takes the highlight off before the pointer is cleared, since it needs the element. Without a
// choice it merely clears the values, so it may be called repeatedly.
void forget(int32_t* chosen, int32_t* flag) {
  if (*flag != 0) C_parts_mnchgloc_bright_chgp(1, chosen);
  chosen[0] = chosen[1] = 0;
  *flag = 0;
}

// A part that passes becomes the chosen one: global and not hollow.
int32_t choose(const int32_t* pe, int32_t* chosen, int32_t* flag, uint32_t* message) {
  // A refusal leaves chosen and flag as they are; callers therefore forget the old choice before
  // they come here.
  if (C_parts_ckpaclas(pe) != 2) {
    show_kept(line7(318), message);
    return 1;
  }
  if (C_mgqry_gethlw(pe) != 0) {
    show_kept(line7(315), message);
    return 1;
  }
  chosen[0] = pe[0], chosen[1] = pe[1];
  *flag = 1;
  C_parts_mnchgloc_bright_chgp(2, chosen);
  return 0;
}

// Turns a key-in or a pick into a part and offers it to choose(). Returns 0 if it became the
// chosen one, otherwise a code whose message, where there is one, has been shown.
int32_t C_parts_mnchgloc_atnsel_atnkey(int32_t kind, uint32_t* message, int32_t* chosen, int32_t* flag) {
  int32_t pe[2] = {0, 0};
  if (kind == KQ_ATTN_KEYIN) {
    const int32_t st = C_parts_partact(3, 3, pe);
    if (st == 2) show_kept(line7(31), message);
    if (st == 14) show_kept(line7(26), message);
    // 28 is let through like 0, and choose() then decides about the part.
    if (st != 0 && st != 28) return st;
  } else {
    int32_t picked[2] = {0, 0}, type[2] = {0, 0}, a = 0, b = 0, header[2] = {0, 0};
    double point[2] = {0, 0};
    DLM_attn_select(picked, type, &a, &b, point);
    int32_t detected[2] = {0, 0};
    DLM_msg_detect(detected);
    if (C_parts_ckinpart(picked, pe, header) != 0 || pe[1] == 0) {
      show_kept(line7(34), message);
      return 25;
    }
    // Names the picked part first. If choose() accepts it, the same line changes to its outermost
    // global holder; if not, the picked part stays named.
    C_parts_msgid3(21, pe);
  }
  return choose(pe, chosen, flag, message);
}

int32_t C_parts_mnchgloc_atnmnu(int32_t field, int32_t item, uint32_t* message, int32_t* chosen, int32_t* flag) {
  // A pick outside field 3 item 1 belongs to another menu and ends the command in
  // C_parts_mnchgloc.
  if (field != 3 || item != 1) return kOtherMenu;
  int32_t pe[2] = {0, 0};
  const int32_t r = C_parts_mntree(2, 1, 3, 1, message, pe);
  // The old choice is dropped only after the tree has closed, because 3001 must leave it standing.
  // A part refused by choose() still returns 0, with nothing chosen.
  if (r == 0) {
    forget(chosen, flag);
    C_parts_msgid3(21, pe);
    choose(pe, chosen, flag, message);
  } else if (r != 3001) {
    forget(chosen, flag);
  }
  return r;
}

int32_t dispatch(int32_t field, int32_t item, uint32_t* message) {
  if (field != 2) return kDone;
  int32_t r = kDone;
  if (item == 1) r = C_parts_mnglpini(message);
  else if (item == 2) r = C_parts_mnchgloc(message);
  else return kDone;
  // These two codes keep the item lit and go up to the menu loop; other results are dropped, since
  // the command has ended.
  if (r == kOtherMenu || r == kEnd) return r;
  DLM_menu_change(15, 2, 0);
  return kDone;
}

}  // namespace

int32_t C_parts_mnrebuld(uint32_t* message) {
  probe();
  C_mltmi_micrnt(MD.active);
  // Tested on entry only: the menu stays open when the last global part has been made local in it.
  // The count is for the current model, hence the switch to the active one just before.
  if (global_parts(MD.current) < 1) {
    show_kept(line7(28), message);
    return level_result("rebuild", kNoGlobalPart);
  }
  DLM_msg_clrlin(2);
  int32_t last = 0;
  for (;;) {
    probe();
    DLM_menu_setid(15);
    C_parts_dsblmenu(15);
    int32_t field = 0, item = 0, kind = 0;
    // A negative turn leaves the menu with kind, 0 asks for another turn, and a positive one
    // delivers field and item. Passing last lets a pending kOtherMenu be handled there.
    const int32_t turn = field2_turn(last, 0, line7(1), false, message, &field, &item, &kind);
    if (turn < 0) return level_result("rebuild", kind);
    if (turn == 0) continue;
    const int32_t r = dispatch(field, item, message);
    if (r == kEnd) return level_result("rebuild", kEnd);
    last = r;
  }
}

namespace {

// The refresh prompts: each YES refreshes every global part of the active model; the
// attention that is not a YES (or a dialog's 6) ends them.
int32_t refresh_prompts(uint32_t* message) {
  // Lives until the function returns, so it spans all refreshes and is also released on the two
  // error returns.
  const ImportPartOn import_part;
  DLM_msg_clrlin(2);
  for (;;) {
    C_parts_dspmsg(line7(81));
    const int32_t kind = wait(8, message);
    // The count from the previous refresh stays readable until the user answers the next prompt.
    C_parts_clrmsg(line7(24));
    if (kind != KQ_ATTN_YES) return kind;
    C_parts_clrmsg(line7(81));
    show_kept(line7(84), message);
    DLM_msg_mmdisp();
    C_parts_stinitrp(0);
    const int32_t r = C_parts_initpart(1, 1, MD.active, nullptr, PartsRefIndex{});
    // Set back before the result is looked at, so the error returns below cannot leave it at 0.
    C_parts_stinitrp(1);
    // The count below reads MD.current, so the active model is made current again first.
    C_mltmi_micrnt(MD.active);
    if (r == 0) {
      PartsIntInserts count{};
      count.count = 1;
      count.value[0] = global_parts(MD.current);
      C_parts_dspmsgi(line7(24), count);
      show_kept(line7(92), message);
    } else if (r == 212) {
      // 212 and 100 end the command through the error display; other failures show a message and
      // the prompt comes back.
      return C_parts_dsperror(1);
    } else if (r == 100) {
      return C_parts_dsperror(2);
    } else {
      show_kept(r == 261 ? line25(475) : line7(93), message);
    }
  }
}

}  // namespace

int32_t C_parts_mnglpini(uint32_t* message) {
  // The refresh needs bit 0x80 of the system flags; without it nothing is touched and 10 is
  // returned.
  if ((C_parts_gtsysflg() & 0x80) == 0) {
    show_kept(line7(100), message);
    return level_result("refresh", kNotEnabled);
  }
  const int32_t result = refresh_prompts(message);
  C_parts_msgid3(11, nullptr);
  C_parts_clrmsg(line7(24));
  C_parts_clrmsg(line7(92));
  return level_result("refresh", result);
}

// Repeats choosing a global part and confirming it with YES. The menu field grayed here is
// restored after the loop, so leave by break and not by return.
int32_t C_parts_mnchgloc(uint32_t* message) {
  C_parts_graymenu(11, 3, -2);
  DLM_msg_clrlin(2);
  int32_t chosen[2] = {0, 0}, flag = 0, result = 0;
  for (;;) {
    const bool have = flag != 0;
    C_parts_dspmsg(have ? line7(319) : line7(6));
    // 5 admits pick and key-in; 13 adds YES once there is a part to confirm.
    const int32_t kind = wait(C_parts_paatnkey(have ? 13 : 5), message);
    if (kind == KQ_ATTN_FKEY) {
      result = kEnd;
      break;
    }
    if (kind == KQ_ATTN_PICK || kind == KQ_ATTN_KEYIN) {
      // Dropped before the new part is checked, so a refused pick leaves nothing for a later YES
      // to change.
      forget(chosen, &flag);
      result = C_parts_mnchgloc_atnsel_atnkey(kind, message, chosen, &flag);
      continue;
    }
    if (kind == KQ_ATTN_YES) {
      if (!have) continue;
      // Copied because forget() zeroes chosen, and the highlight has to go while the part is still
      // in its old state.
      const int32_t pe[2] = {chosen[0], chosen[1]};
      forget(chosen, &flag);
      if (C_parts_chglocal(pe) != 0) {
        result = C_parts_dsperror(1);
        break;
      }
      C_mgqry_update(1);
      show_kept(line7(320), message);
      continue;
    }
    if (kind == KQ_ATTN_MENU) {
      int32_t field = 0, item = 0;
      if (menu_pick(&field, &item) == -1) {
        result = kOtherMenu;
        break;
      }
      result = C_parts_mnchgloc_atnmnu(field, item, message, chosen, &flag);
      if (result == kOtherMenu || result == kEnd) break;
      continue;
    }
    break;
  }
  // Takes off a highlight still showing when the user leaves without confirming.
  forget(chosen, &flag);
  C_parts_graymenu(21, 3, -2);
  return level_result("change to local", result);
}

}  // namespace kq::parts::cmd
