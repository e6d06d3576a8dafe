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
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace {

using namespace kq::parts::cmd;

constexpr int32_t kNoPartMode = 10, kNoContour = 28, kLastDeleted = 31;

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

int32_t contour_item(int32_t item, uint32_t* message) {
  if (item == 1) return C_parts_mndefine(2, 1, message);
  if (item == 2) return C_parts_mnchange(2, 2, message);
  return kDone;
}

}  // namespace

namespace kq::parts::cmd {

int32_t C_parts_mndefine(int32_t /*field*/, int32_t /*item*/, uint32_t* message) {
  return least_menu(12, "contour define", message);
}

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
  int32_t field = 4, item = sw != 0 ? 1 : 2, result = kEnd;
  bool pending_menu = false;
  for (;;) {
    z_line(pe);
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
      if (DLM_attn_seldata(1, &n) == 0 && n >= 1 && n <= count) {
        C_mgrpl_sho(2, contour);
        set_value10(n);
        C_mgrpl_sho(1, contour);
      }
    } else if (kind == KQ_ATTN_YES) {
      C_mgrpl_sho(2, contour);
      const int32_t n = value10();
      if (n >= 1 && n <= count && C_parts_delcont(header, n) == 0) {
        if (count == 1) {
          C_parts_resetcnt(header);
          show_kept(line7(306), message);
          result = kLastDeleted;
          break;
        }
        show_kept(line7(307), message);
        --count;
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
    DLM_menu_setid(11);
    C_parts_dsblmenu(11);
    int32_t part[2] = {0, 0};
    active_part(part);
    C_parts_msgactid(21, part);
    bool dispatch = false;
    if (last == kOtherMenu) {
      if (menu_pick(&field, &item) == -1) {
        result = kOtherMenu;
        break;
      }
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

KQ_EXPORT int32_t C_parts_mnheight(const int32_t* part_element, int32_t field, int32_t item, uint32_t* message) {
  if (!live_part_element(part_element)) return 25;
  for (;;) {
    C_parts_dspmsg(line7(72));
    z_line(part_element);
    const int32_t kind = wait(12, message);
    if (kind == KQ_ATTN_YES) return 0;
    if (kind == KQ_ATTN_KEYIN) {
      double z = 0;
      int32_t count = 0;
      DLM_attn_keydbl(1, &count, &z);
      if (count < 1) {
        show_kept(line7(31), message);
        continue;
      }
      if (C_parts_stzvalue(part_element, z) != 0) {
        DLM_menu_change(-1, field, 0);
        C_parts_dsperror(2);
        return kEnd;
      }
      continue;
    }
    if (kind == KQ_ATTN_MENU) {
      int32_t f = 0, i = 0;
      menu_pick(&f, &i);
      if (f == field && i == item) continue;
      if (f != field) DLM_menu_change(-1, field, 0);
      return kOtherMenu;
    }
    return kind;
  }
}
