// KQPARTS1: the import menu (menu 7), C_parts_mnimport, with the copy of a part in the
// drawing (menu 8), C_parts_mncopy. Field 2 of menu 7 leads to the copy, the import
// from the global library and the import from another drawing; a pick or key-in at its
// prompt activates a part as at the root. The copy places copies of a part one after
// another, each made by the element library's copy of a part: independent (1021), or
// for a local part with the share flag a shared copy (1121) linked to its source.
#include <cmath>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_erase.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/commands/global_parts.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/part_struct_internal.h"
#include "src/kqparts1/parts/status_lines.h"

namespace kq::parts::cmd {

// Until the import from another drawing is linked in, its menu is the least one.
__attribute__((weak)) int32_t C_parts_mnlocal(uint32_t* message) { return least_menu(10, "local import", message); }

namespace {

constexpr int32_t kTreeChoice = 3002;

int32_t C_parts_mnimport_atnmnu(int32_t field, int32_t item, uint32_t* message) {
  if (field != 2) return kDone;
  int32_t r = kDone;
  switch (item) {
    case 2: r = C_parts_mncopy(message); break;
    case 3: r = C_parts_mnglobal(message); break;
    case 4: r = C_parts_mnlocal(message); break;
    default: return unknown_choice(7, 2, item);
  }
  if (r == kOtherMenu || r == kEnd) return r;
  DLM_menu_change(7, 2, 0);
  return kDone;
}

// The part to copy, picked or keyed in (any part, not activated).
int32_t C_parts_mncopy_atnsel_atnkey(int32_t kind, uint32_t* message, int32_t* source) {
  const int32_t st = C_parts_partact(kind == KQ_ATTN_PICK ? 1 : 3, 4, source);
  if (st == 25) show_kept(line7(34), message);
  if (st == 2) show_kept(line7(31), message);
  if (st == 14) show_kept(line7(26), message);
  return st;
}

int32_t C_parts_mncopy_atnmnu(int32_t field, int32_t item, uint32_t* message, int32_t* share, int32_t* source) {
  if (field == 2 && item == 1) return conditions_item(8, message);
  if (field == 3) {
    if (item == 1) *share = 1;
    if (item == 2) *share = 0;
    return kDone;
  }
  if (field == 4 && item == 1) {
    C_parts_msgid3(11, nullptr);
    const int32_t r = C_parts_mntree(2, 1, 4, 1, message, source);
    return r == 0 ? kTreeChoice : r;
  }
  return kDone;
}

bool local_part(const int32_t* pe) {
  const int32_t k = C_mgqry_getsgt(pe);
  return k == 10 || k == 20;
}

// The number of part levels of a header's nest (the header itself counts one).
int32_t nest_levels(const int32_t* header, int32_t* levels) {
  *levels = 0;
  detail::ContextSave context;
  int32_t count = 0, depth = 0;
  if (C_meqry_dtpchk(3, 1, header, &count, nullptr, &depth) != 0) return 212;
  *levels = depth + 1;
  return 0;
}

// The checks, then the placement and copy cycles; never 0.
int32_t C_parts_mncopy_intnal(int32_t part_mode1, int32_t share, const int32_t* target, const int32_t* active,
                              uint32_t* message, const int32_t* source, int32_t* last) {
  if (C_parts_chkshopa(source) == 0) return 12;
  if (part_mode1 != 0) {
    int32_t illegal = 0;
    if (C_parts_ilogmove(active, source, &illegal) != 0) return 212;
    if (illegal != 0) return 12;
    const int32_t header[2] = {source[0], C_meqry_getpahdr(source)};
    int32_t levels = 0;
    if (nest_levels(header, &levels) != 0) return 212;
    if (C_parts_cknestpa(target, levels) != 0) return 11;
  }
  const ImportPartOn import_part;
  last[0] = last[1] = 0;
  PartsPartId id{};
  double placement[5] = {0, 0, 1, 0, 1}, z = 0;
  int32_t csw = 0, zgiven = 0;
  for (;;) {
    C_parts_msgid3(21, source);
    int32_t r = 0;
    if (last[1] == 0) {
      C_disp_bright(2, source);
      r = C_parts_defzaxis(1, 0, source, message, &id, &csw, &z, placement, &zgiven);
      C_disp_bright(1, source);
    } else {
      r = C_parts_defzaxis(2, 0, last, message, &id, &csw, &z, placement, &zgiven);
    }
    if (r == kOtherMenu) {
      int32_t field = 0, item = 0;
      if (menu_pick(&field, &item) == -1 || field != 2 || item != 1) return kOtherMenu;
      const double angle = C_func1_atanx(placement[3], placement[2]) * 57.29577951308232;
      r = C_parts_mncond(2, 1, 1, csw, placement[4], angle, z, message);
      if (r == kDone) last[0] = last[1] = 0;
      if (r == kOtherMenu || r == kEnd) return r;
      continue;
    }
    if (r != kDone) return r;
    double from[5] = {0, 0, 1, 0, 1};
    C_mgqry_retrve(source, 5, 0, from);
    // The share-on-copy option is off around the copy and gets back the value it had.
    const int32_t share_on_copy = C_parts_gtshared();
    C_parts_stshared(0);
    const bool shared = share != 0 && local_part(source);
    if (share != 0) {
      C_parts_stshrdpa(1);
      C_parts_stsetnam(1);
    }
    int32_t status = 0, made[2] = {0, 0};
    {
      detail::TargetSave keep;
      C_mecrt_ststoelm(target);
      C_mgrpl_trelem(shared ? 1121 : 1021, from, placement, source, made, &status);
    }
    C_parts_stsetnam(0);
    C_parts_stshrdpa(0);
    C_parts_stshared(share_on_copy);
    if (status != 0) return status;
    last[0] = made[0], last[1] = made[1];
    if (detail::register_copied_nest(last) != 0) {
      erase_part(last);
      last[0] = last[1] = 0;
      return 100;
    }
    C_mgqry_update(1);
    if (share != 0 && C_parts_adshared(source, last) != 0) {
      erase_part(last);
      last[0] = last[1] = 0;
      return 100;
    }
    if (C_parts_stzvalue(last, z) != 0 || C_parts_stcontsw(last, csw) != 0) {
      erase_part(last);
      last[0] = last[1] = 0;
      return 100;
    }
    SSR_ssr_ssr(5, 0, last, nullptr);
  }
}

// The source becomes the outermost part holding it up to a local part or a view; then
// the copies, with their failures shown.
int32_t C_parts_mncopy_dointnal(int32_t part_mode1, int32_t share, const int32_t* target, const int32_t* active,
                                uint32_t* message, int32_t* source, int32_t* last) {
  // A part nested in a global or reference part is copied together with that part,
  // also when it is local itself.
  for (int32_t guard = 0; guard < 128; ++guard) {
    const int32_t holder[2] = {source[0], C_mgqry_getvwptr(source)};
    if (holder[1] == 0 || C_mgqry_getgt(holder) != 3410 || local_part(holder)) break;
    const int32_t up = C_meqry_getpaptr(holder);
    if (up == 0) break;
    source[1] = up;
  }
  const int32_t r = C_parts_mncopy_intnal(part_mode1, share, target, active, message, source, last);
  switch (r) {
    case kDone:
    case kOtherMenu:
    case kEnd: return r;
    case 100: return C_parts_dsperror(2);
    case 261: show_kept(line25(475), message); return r;
    case 12: show_kept(line7(314), message); return r;
    case 11: show_kept(line7(35), message); return r;
    default: return C_parts_dsperror(1);
  }
}

}  // namespace

int32_t C_parts_mncopy(uint32_t* message) {
  int32_t saved[2];
  saved_container(saved);
  DLM_msg_clrlin(2);
  int32_t last_result = 0, source[2] = {0, 0}, share = 0;
  auto leave = [&](int32_t result) {
    C_parts_msgid3(11, nullptr);
    return level_result("copy", result);
  };
  for (;;) {
    const Probe p = probe();
    int32_t target[2] = {saved[0], saved[1]}, active[2] = {0, 0};
    if (p.pm1 != 0) {
      C_parts_gtactph(target);
      C_parts_gtactpa(active);
    }
    DLM_menu_setid(8);
    C_parts_dsblmenu(8);
    share = DLM_menu_query(3) == 1 ? 1 : 0;
    C_parts_msgactid(21, active);
    int32_t field = 0, item = 0;
    bool copy = false;
    if (last_result == kOtherMenu) {
      if (menu_pick(&field, &item) == -1) return leave(kOtherMenu);
    } else {
      C_parts_dspmsg(line7(344));
      const int32_t kind = wait(C_parts_paatnkey(5), message);
      if (kind == KQ_ATTN_FKEY) return leave(kEnd);
      if (kind == KQ_ATTN_PICK || kind == KQ_ATTN_KEYIN) {
        last_result = 0;
        if (C_parts_mncopy_atnsel_atnkey(kind, message, source) != 0) continue;
        copy = true;
      } else if (kind == KQ_ATTN_MENU) {
        if (menu_pick(&field, &item) == -1) return leave(kOtherMenu);
      } else {
        continue;
      }
    }
    if (!copy) {
      const int32_t r = C_parts_mncopy_atnmnu(field, item, message, &share, source);
      if (r == kEnd) return leave(kEnd);
      if (r != kTreeChoice) {
        last_result = r;
        continue;
      }
    }
    int32_t last[2] = {0, 0};
    const int32_t r = C_parts_mncopy_dointnal(p.pm1, share, target, active, message, source, last);
    if (r == kEnd) return leave(kEnd);
    last_result = r == kOtherMenu ? kOtherMenu : 0;
  }
}

int32_t C_parts_mnimport(uint32_t* message) {
  DLM_msg_clrlin(2);
  int32_t last = 0;
  for (;;) {
    const Probe p = probe();
    DLM_menu_setid(7);
    C_parts_dsblmenu(7);
    const bool pickable = p.canpick != 0;
    int32_t field = 0, item = 0, kind = 0;
    const int32_t turn = field2_turn(last, pickable ? C_parts_paatnkey(5) : 0, pickable ? line7(6) : line7(1), true,
                                     message, &field, &item, &kind);
    if (turn < 0) return level_result("import", kind);
    if (turn == 0) {
      if (kind == KQ_ATTN_PICK || kind == KQ_ATTN_KEYIN) last = activate_by_attention(kind, message);
      continue;
    }
    const int32_t r = C_parts_mnimport_atnmnu(field, item, message);
    if (r == kEnd) return level_result("import", kEnd);
    last = r;
  }
}

}  // namespace kq::parts::cmd
