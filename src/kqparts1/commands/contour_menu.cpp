// KQPARTS1: the contour menu (menu 11, C_parts_mncntur) and the Z-value step
// (C_parts_mnheight, exported for the host). The menu runs the menu cycle for the
// active part and starts define (field 2 item 1) and change (item 2).
#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_commands.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_display_switches.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"
#include "kq/kqgroup.h"
#include "kq/kqty2.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace {

using namespace kq::parts::cmd;

// The results 10, 11, 28 and 31 lie outside the cycle's 0, 5 and 6. C_parts_mncntur returns 10
// itself, but takes 11, 28 and 31 from its items as done, so the menu goes on after them. 4 and
// 200 are results of C_bnd_create.
constexpr int32_t kNoPartMode = 10, kNoContour = 28, kLastDeleted = 31, kTooDeepResult = 11, kMostBoundaries = 50,
                  kListSize = 500, kEmpty = 4, kClosed = 200;

// Global value 10: the boundary being drawn or selected (0 none).
int32_t value10() {
  int32_t v = 0;
  C_parts_paglval(31, 10, &v);
  return v;
}
void set_value10(int32_t v) { C_parts_paglval(21, 10, &v); }

// The Z line: the part's Z value and its height above the saved container.
void z_line(const int32_t* pe) {
  int32_t container[2];
  saved_container(container);
  PartsRealInserts ins{};
  ins.count = 2;
  C_parts_gtzvalue(pe, &ins.value[0]);
  C_parts_gtzanaly(pe, container, &ins.value[1]);
  C_parts_dspmsgd(line7(20), ins);
}

// Nothing was stored, so both callers prompt again; the message stays kept until their next wait
// clears it.
constexpr int32_t kUnread = 1;

// A keyed Z value stored: 0; kUnread (no number: 7/31 kept); 2 after a write failure
// (the write-failure dialog shown).
int32_t key_z(const int32_t* pe, uint32_t* message) {
  double z = 0;
  int32_t count = 0;
  DLM_attn_keydbl(1, &count, &z);
  if (count < 1) {
    show_kept(line7(31), message);
    return kUnread;
  }
  if (C_parts_stzvalue(pe, z) != 0) {
    C_parts_dsperror(2);
    return 2;
  }
  return 0;
}

// The Z value asked before the first boundary: a keyed number replaces it, YES keeps
// it; a menu pick un-lights the calling field and gives 5; 6 after a write failure.
int32_t defzval(const int32_t* pe, uint32_t* message) {
  // Only an unread key-in repeats the prompt. A stored number ends the step at once, unlike
  // C_parts_mnheight, which asks again until YES.
  for (;;) {
    z_line(pe);
    C_parts_dspmsg(line7(72));
    const int32_t kind = wait(12, message);
    if (kind == KQ_ATTN_YES) return 0;
    if (kind == KQ_ATTN_MENU) {
      // Field 2 must not stay lit, because C_parts_mncntur runs a lit item again without waiting
      // for the user.
      DLM_menu_change(11, 2, 0);
      return kOtherMenu;
    }
    if (kind != KQ_ATTN_KEYIN) return kind;
    const int32_t keyed = key_z(pe, message);
    if (keyed == kUnread) continue;
    // The dialog has already been shown by key_z; 6 makes every level above return.
    if (keyed != 0) return kEnd;
    return 0;
  }
}

int32_t contour_item(int32_t item, uint32_t* message) {
  if (item == 1) return C_parts_mndefine(2, 1, message);
  if (item == 2) return C_parts_mnchange(2, 2, message);
  return kDone;
}

}  // namespace

namespace kq::parts::cmd {

// Adds boundaries to the active part's contour, one per pass of the outer loop, until a menu pick,
// a function key or a failing status ends it. Both arguments for the menu position are ignored.
int32_t C_parts_mndefine(int32_t /*field*/, int32_t /*item*/, uint32_t* message) {
  int32_t header[2] = {0, 0}, pe[2] = {0, 0};
  C_parts_gtactph(header);
  active_part(pe);
  DLM_msg_clrlin(2);
  DLM_menu_setid(12);
  C_parts_dsblmenu(12);
  // Fields 2 to 4 are off while the Z value may be asked for and come on again just before drawing
  // starts.
  for (int32_t f = 2; f <= 4; ++f) DLM_menu_enabled(0, 12, f, -2);
  // The contour is the header's container word with the contour's position. Position 0 stands for
  // no contour, also when there is no active header, and leads to the first-boundary path.
  int32_t contour[2] = {header[0], header[1] != 0 ? C_meqry_gtcntptr(header) : 0};
  int32_t count = 0;
  if (contour[1] != 0) {
    C_mgqry_retrve_l(contour, 1, 0, &count);
    // With 50 boundaries stored nothing more is started; 49 still lets one be drawn.
    if (count >= kMostBoundaries) {
      C_parts_dspmsg(line7(308));
      return level_result("contour define", kTooDeepResult);
    }
  } else {
    // The first boundary: the Z value first (a number replaces it, YES keeps it).
    const int32_t r = defzval(pe, message);
    if (r != 0) return level_result("contour define", r);
  }
  for (int32_t f = 2; f <= 4; ++f) DLM_menu_enabled(1, 12, f, -2);
  C_group_sbclrtmp();
  int32_t result = 0;
  if (count > 0) {
    // A failure here sets the result, so the drawing loop is skipped but the closing steps after
    // it still run.
    if (C_bnd_makcont(contour) != 0) {
      C_parts_dsperror(2);
      result = kEnd;
    } else {
      C_bnd_bndbrtgp(0, 0);
    }
  }
  // Room for 500 elements, two words each in sources and copies. At about 10000 bytes together
  // they are static rather than on the stack, so they keep old contents between calls and the
  // function must not be entered twice at once.
  static int32_t sources[2 * kListSize], copies[2 * kListSize], directions[kListSize];
  int32_t attn = 0;
  while (result == 0) {
    set_value10(count);
    // Word 1 hands an attention to C_bnd_create, word 2 comes back as the number of elements in
    // the boundary, and word 3 is the number of boundaries already stored.
    int32_t ctx[7] = {2, attn, 0, count, 0, 0, 1};
    attn = 0;
    for (int32_t i = 0; i < kListSize; ++i) directions[i] = -1;
    BOUND.closed = 0;
    BOUND.active = 1;
    // The pick mode and message block 24 are changed only for the inner loop. Each way out of that
    // loop is a break, so both are put back below; a return in between would leave them changed.
    const int32_t pick_mode = C_parts_gtpckelm();
    C_parts_stpckelm(0);
    DLM_msg_setblock(24);
    const int32_t fields[2] = {2, 3};
    int32_t r = 0;
    for (;;) {
      C_parts_msgactid(21, pe);
      z_line(pe);
      r = C_bnd_create(ctx, fields, sources, copies, directions, nullptr);
      if (r != kOtherMenu) break;
      int32_t f = 0, i = 0;
      if (menu_pick(&f, &i) == -1) break;
      // The context is not rebuilt, so C_bnd_create is called again with the words it left there.
      if (f == 2) continue;
      if (f == 4 && i == 1) {
        // The last attention is fetched into word 1, so the next call starts from it.
        ctx[1] = C_bnd_lstattn(&BOUND.mask);
        continue;
      }
      DLM_menu_change(11, 2, 0);
      break;
    }
    DLM_msg_endblock(24);
    C_parts_stpckelm(pick_mode);
    if (r == kOtherMenu || r == kEnd) {
      result = r;
      break;
    }
    z_line(pe);
    if (r == kEmpty) {
      // The cause is read before it is zeroed, so that it cannot be reported again for a later
      // boundary. For example -5 shows 353, and a value not listed shows 350. The count is
      // unchanged and a new boundary is started.
      const int32_t e = BOUND.autoerr;
      C_parts_dspmsg(e == -1 ? line7(352) : e == -2 ? line7(351) : e == -5 ? line7(353)
                                      : e == 100 ? line25(449) : line7(350));
      BOUND.autoerr = 0;
      continue;
    }
    if (r != kClosed) {
      result = r;
      break;
    }
    int32_t n = ctx[2];
    int32_t st = 0;
    if (n == 1) {
      // One element that is not a line, circle, curve or polyline (a text, a symbol's
      // outline) is stored as the lines and arcs it decomposes into; one that does not
      // decompose is not stored as it is.
      const int32_t one[2] = {copies[0], copies[1]};
      // An element that is no longer alive gets type 0 and so also goes to the conversion, whose
      // status then decides. The conversion takes n by address because one element can become
      // several.
      const int32_t t = alive(one) ? C_mgqry_getgt(one) : 0;
      if (t != 2 && t != 3 && t != 15 && t != 21) st = C_bnd_cvtbnd(1, &n, copies, directions);
    }
    int32_t stored = 0;
    // Storing is tried only after a good conversion; a failure of either ends in the same branches
    // below. The count is taken from what C_parts_ctcont reports, not added up here.
    if (st == 0) st = C_parts_ctcont(header, n, sources, copies, directions, &stored);
    if (st == 0) {
      count = stored;
      set_value10(count);
      C_parts_dspmsg(line7(305));
      continue;
    }
    // The loop does not compare the count with 50 itself; this status is what ends it when no more
    // can be stored.
    if (st == kq::parts::kTooDeep) {
      C_parts_dspmsg(line7(308));
      result = kTooDeepResult;
    } else {
      C_parts_dsperror(2);
      result = kEnd;
    }
  }
  // Every break of the outer loop comes through here, which ends the boundary state set up above.
  // The early returns leave before that state exists.
  C_bnd_bndbrtgp(1, 0);
  C_parts_shcntorg();
  BOUND.active = 0;
  C_mgqry_update(0);
  DLM_msg_clrlin(3);
  return level_result("contour define", result);
}

// Selects, deletes and displays the boundaries of an existing contour and sets the part's contour
// switch. Value 10 holds the selected boundary's number throughout and goes back to 0 at the end.
int32_t C_parts_mnchange(int32_t /*field*/, int32_t /*item*/, uint32_t* message) {
  int32_t header[2] = {0, 0}, pe[2] = {0, 0};
  C_parts_gtactph(header);
  active_part(pe);
  DLM_msg_clrlin(2);
  DLM_menu_setid(13);
  int32_t contour[2] = {header[0], header[1] != 0 ? C_meqry_gtcntptr(header) : 0};
  if (contour[1] == 0) {
    show_kept(line7(306), message);
    return level_result("contour change", kNoContour);
  }
  int32_t count = 0;
  C_mgqry_retrve_l(contour, 1, 0, &count);
  C_parts_stcontpk(1);
  if (value10() == 0) set_value10(1);
  C_mgrpl_sho(1, contour);
  int32_t sw = 0;
  C_parts_gtcontsw(pe, &sw);
  DLM_menu_change(13, 4, sw != 0 ? 1 : 2);
  DLM_menu_change(13, 3, 2);
  // These start at the lit switch item and afterwards hold the last menu choice, which a YES runs
  // again.
  int32_t field = 4, item = sw != 0 ? 1 : 2, result = kEnd;
  bool pending_menu = false;
  for (;;) {
    z_line(pe);
    // When the Z step ended on a menu pick, that pick is still unhandled; presetting the kind
    // dispatches it in this pass without another wait.
    int32_t kind = KQ_ATTN_MENU;
    if (!pending_menu) {
      const bool shown = C_parts_gtcontsh() != 0;
      C_parts_dspmsg(line7(shown ? 51 : 1));
      kind = wait(shown ? 9 : 0, message);
    }
    pending_menu = false;
    if (kind == KQ_ATTN_FKEY) break;
    bool run = false;
    if (kind == KQ_ATTN_PICK) {
      int32_t n = 0;
      // A number outside 1 to count is ignored and the prompt comes again.
      if (DLM_attn_seldata(1, &n) == 0 && n >= 1 && n <= count) {
        C_mgrpl_sho(2, contour);
        set_value10(n);
        C_mgrpl_sho(1, contour);
      }
    } else if (kind == KQ_ATTN_YES) {
      // The display is taken off before value 10 or the contour changes and put on again
      // afterwards, as in the pick branch.
      C_mgrpl_sho(2, contour);
      const int32_t n = value10();
      if (n >= 1 && n <= count && C_parts_delcont(header, n) == 0) {
        // Deleting the only boundary ends the menu: the contour display is reset here, and the
        // result 31 makes the closing steps leave the contour alone.
        if (count == 1) {
          C_parts_resetcnt(header);
          show_kept(line7(306), message);
          result = kLastDeleted;
          break;
        }
        show_kept(line7(307), message);
        --count;
        // Keeps the selection in range: deleting number 3 of 3 leaves a count of 2 and selects 2,
        // while deleting number 1 of 3 leaves 1 selected.
        if (n > count) set_value10(count);
      }
      C_mgrpl_sho(1, contour);
      run = true;
    } else if (kind == KQ_ATTN_MENU) {
      if (menu_pick(&field, &item) == -1) {
        result = kOtherMenu;
        break;
      }
      run = true;
    }
    if (!run) continue;
    int32_t r = kDone;
    if (field == 2 && item == 1) {
      r = C_parts_mnheight(pe, 2, 1, message);
      // Accepting a Z value also turns the contour switch on, so the lit item of field 4 has to
      // follow.
      if (r == 0) {
        C_parts_stcontsw(pe, 1);
        DLM_menu_change(13, 4, 1);
        C_parts_dspmsg(line7(338));
      } else if (r == kOtherMenu) {
        pending_menu = true;
      }
      DLM_menu_change(13, 2, 0);
    } else if (field == 3 && item == 1) {
      if (C_parts_shocnt(header) != 0) show_kept(line7(306), message);
    } else if (field == 3 && item == 2) {
      C_parts_resetcnt(header);
    } else if (field == 4 && (item == 1 || item == 2)) {
      C_parts_stcontsw(pe, item == 1 ? 1 : 0);
      C_parts_dspmsg(line7(item == 1 ? 338 : 339));
    }
    if (r == kEnd) break;
  }
  if (result != kLastDeleted) {
    C_parts_resetcnt(header);
    if (alive(contour)) C_mgrpl_sho(2, contour);
    C_parts_shcntorg();
  }
  set_value10(0);
  C_parts_stcontpk(0);
  return level_result("contour change", result);
}

int32_t C_parts_mncntur(uint32_t* message) {
  if (C_parts_ckpartmd(1, MD.active) == 0) return level_result("contour", kNoPartMode);
  DLM_msg_clrlin(2);
  int32_t last = kDone, field = 0, item = 0, result = kEnd;
  for (;;) {
    // Set on each pass, because define and change put up menus 12 and 13.
    DLM_menu_setid(11);
    C_parts_dsblmenu(11);
    int32_t part[2] = {0, 0};
    active_part(part);
    C_parts_msgactid(21, part);
    bool dispatch = false;
    // The step before ended on a menu pick, which is read again here instead of waiting for a new
    // attention.
    if (last == kOtherMenu) {
      if (menu_pick(&field, &item) == -1) {
        result = kOtherMenu;
        break;
      }
      // An item of field 2 that is already lit, as when the menu is entered with one, runs without
      // a prompt.
      dispatch = true;
    } else if (const int32_t lit = DLM_menu_query(2); lit == -1) {
      result = kOtherMenu;
      break;
    } else if (lit > 0) {
      field = 2, item = lit, dispatch = true;
    }
    if (!dispatch) {
      field = item = 0;
      C_parts_dspmsg(line7(6));
      const int32_t got = wait(C_parts_paatnkey(5), message);
      C_parts_ckattn(5, got);
      if (got == KQ_ATTN_FKEY) break;
      if (got == KQ_ATTN_PICK || got == KQ_ATTN_KEYIN) {
        last = activate_by_attention(got, message);
        continue;
      }
      if (got != KQ_ATTN_MENU) continue;
      if (menu_pick(&field, &item) == -1) {
        result = kOtherMenu;
        break;
      }
    }
    int32_t r = field == 2 ? contour_item(item, message) : kDone;
    level_result("contour item", r);
    if (r == kEnd) break;
    if (r != kOtherMenu) {
      // Without this the next pass would find the item still lit. Change on a part without a
      // contour returns 28 before any wait, so it would be started over and over.
      DLM_menu_change(11, 2, 0);
      r = kDone;
    }
    last = r;
  }
  DLM_menu_change(11, 2, 0);
  return level_result("contour", result);
}

}  // namespace kq::parts::cmd

using namespace kq::parts::cmd;

// Asks for the Z value until YES accepts it. Each stored number brings the prompt back with the
// new value in the Z line. The field and item name the entry that called the step, in the menu
// then current; a pointer that is no live part element gives 25 before any prompt.
KQ_EXPORT int32_t C_parts_mnheight(const int32_t* part_element, int32_t field, int32_t item, uint32_t* message) {
  if (!live_part_element(part_element)) return 25;
  for (;;) {
    C_parts_dspmsg(line7(72));
    z_line(part_element);
    const int32_t kind = wait(12, message);
    if (kind == KQ_ATTN_YES) return 0;
    if (kind == KQ_ATTN_KEYIN) {
      const int32_t keyed = key_z(part_element, message);
      if (keyed == kUnread) continue;
      if (keyed != 0) {
        DLM_menu_change(-1, field, 0);
        return kEnd;
      }
      continue;
    }
    if (kind == KQ_ATTN_MENU) {
      int32_t f = 0, i = 0;
      menu_pick(&f, &i);
      // Picking the calling entry again only repeats the prompt. Called for field 2 item 1, a pick
      // of field 4 item 2 clears field 2, while field 2 item 2 leaves the field as it is; both
      // return 5.
      if (f == field && i == item) continue;
      if (f != field) DLM_menu_change(-1, field, 0);
      return kOtherMenu;
    }
    return kind;
  }
}
