// KQPARTS1: the export command's menu (menu 14), C_parts_mnexport: the choice between all
// parts of the drawing and a selection of local parts, and the registration into a
// parts library with the YES key. The selection is KQUT1's temporary sub-group, one
// entry per chosen part element; a part enters with every local part nested in it, and
// a part inside it that cannot be exported keeps its enclosing parts out.
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace kq::parts::cmd {
namespace {

// C_parts_mnexport checks its preconditions, then loops: each turn either takes up a menu pick
// that is still waiting or waits for one attention, and hands it to the handler for picks and
// key-ins, for YES or for menu items. Those handlers share the temporary group and the takeover
// flag, which is 1 while the group holds parts found there rather than picked here. The
// nested-part walk keeps group and highlighting in step, and C_parts_regparts runs only after a
// YES with takeover at 0.
constexpr uint32_t msg7(uint32_t n) { return 0x11C00000u | n; }
// The number is ORed into the low bits, so msg25(421) is 0x164001A5; it must stay below 0x400000
// or it would run into the base.
constexpr uint32_t msg25(uint32_t n) { return 0x16400000u | n; }
enum : int32_t { kNoLibrary = 10, kNoParts = 28, kNotExported = 12, kSystemFail = 212, kVersion3 = 2006 };

bool selected(const int32_t* pe) { return C_group_sbinqtmp(pe) == 1; }

}  // namespace

// Answers 1 as soon as the temporary group holds one part element (type 2003). A group in a state
// other than 1 or 4 counts as having none and is not walked.
int32_t C_parts_mnexport_chktmp() {
  int32_t state = 0;
  C_group_chktmp(&state);
  if (state != 1 && state != 4) return 0;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  for (int guard = 0; guard < 1000000; ++guard) {
    C_group_nxttmp(prev, next);
    if (next[1] == 0) return 0;
    if (C_mgqry_getgt(next) == 2003) return 1;
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return 0;
}

// Climbs from the given part through its enclosing parts, taking each out of the group and
// resetting its display. The climb ends at the first one not selected, so a selected part above a
// gap would stay in.
int32_t C_parts_mnexport_deluppa(const int32_t* header) {
  int32_t current[2] = {header[0], header[1]};
  for (int guard = 0; guard < 100000; ++guard) {
    int32_t pe[2] = {0, 0}, parent[2] = {0, 0};
    if (C_parts_gtnxpart(2, 2, current, pe, parent) != 0 || !selected(pe)) break;
    C_group_sbdeltmp(pe);
    C_parts_paelmbrt(1, 1, parent);
    current[0] = parent[0];
    current[1] = parent[1];
  }
  return 0;
}

// Adds a part with its nested parts. A global part (class 2) is passed over with 0, one that fails
// C_parts_huntchk gives 12; a 12 from a nested part does not stop the walk, so the others still
// enter.
int32_t C_parts_mnexport_adddwpa(const int32_t* header) {
  const int32_t pe[2] = {header[0], C_meqry_getpaptr(header)};
  const int32_t cls = C_parts_ckpaclas(pe);
  if (C_parts_huntchk(11, pe) != 1 || cls == 2) return cls == 2 ? 0 : kNotExported;
  // The nest list must contain the part itself, because only the loop over the list adds anything.
  // Work area 4 is released on both ways out.
  if (C_parts_gtnestpa(4, 2, header, 0) != 0) {
    C_parts_clrarea(4);
    return kSystemFail;
  }
  int32_t result = 0;
  for (int32_t r = C_parts_gethead(2); r != 0;) {
    const PartsAreaRecord* rec = kq_parts_rec(r);
    if (rec == nullptr || rec->pos == 0) break;
    const int32_t h[2] = {header[0], rec->pos};
    const int32_t e[2] = {header[0], C_meqry_getpaptr(h)};
    const int32_t c = C_parts_ckpaclas(e);
    // Only enclosing parts already selected can be taken out, so the list must name them before
    // their contents. With A holding B and C, listed in that order, and B failing: A is added, B
    // takes A out again, C is still added, and the result is 12. A global B does the same but
    // leaves the result at 0.
    if (C_parts_huntchk(11, e) != 1 || c == 2) {
      if (c != 2) result = kNotExported;
      C_parts_mnexport_deluppa(h);
    } else if (!selected(e)) {
      C_group_sbaddtmp(e);
      C_parts_paelmbrt(2, 1, h);
    }
    r = rec->next;
  }
  C_parts_clrarea(4);
  return result;
}

// Adds the current model's global parts, which the selection walk leaves out, just before a
// selection is registered. The walk ends when the first header comes round again; the selected
// test prevents double entries.
void C_parts_mnexport_addglpa() {
  int32_t prev[2] = {MD.current, 0}, cur[2] = {MD.current, 0}, ordinal = 0, first = 0;
  for (int guard = 0; guard < 1000000; ++guard) {
    if (C_meqry_nextp(prev, cur, &ordinal) != 0 || cur[1] == 0) break;
    if (first == 0)
      first = cur[1];
    else if (cur[1] == first)
      break;
    if (C_parts_ckphclas(cur) == 2) {
      const int32_t pe[2] = {cur[0], C_meqry_getpaptr(cur)};
      if (pe[1] != 0 && !selected(pe)) C_group_sbaddtmp(pe);
    }
    prev[0] = cur[0];
    prev[1] = cur[1];
  }
}

// Completes a group that was taken over: its local parts are there without their nested parts,
// which C_parts_mnexport_adddwpa brings in.
void C_parts_mnexport_cptmppa() {
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  for (int guard = 0; guard < 1000000; ++guard) {
    C_group_nxttmp(prev, next);
    if (next[1] == 0) break;
    if (C_mgqry_getgt(next) == 2003 && C_parts_ckpaclas(next) == 1) {
      const int32_t h[2] = {next[0], C_meqry_getpahdr(next)};
      C_parts_mnexport_adddwpa(h);
    }
    prev[0] = next[0];
    prev[1] = next[1];
  }
}

int32_t C_parts_mnexport_atnsel_atnkey(int32_t kind, uint32_t* message, int32_t* takeover) {
  int32_t pe[2] = {0, 0};
  const int32_t st = C_parts_partact(kind, 4, pe);
  if (st != 0) {
    show_kept(st == 2 ? msg7(31) : st == 14 ? msg7(26) : msg7(32), message);
    C_parts_msgid3(11, pe);
    return st;
  }
  C_parts_msgid3(21, pe);
  if (C_parts_ckpaclas(pe) != 1) {
    show_kept(msg7(32), message);
    return kNotExported;
  }
  const int32_t header[2] = {pe[0], C_meqry_getpahdr(pe)};
  // Picking a selected part again deselects it and its enclosing parts; parts nested in it stay
  // selected.
  if (selected(pe)) {
    C_group_sbdeltmp(pe);
    C_parts_paelmbrt(1, 1, header);
    return C_parts_mnexport_deluppa(header);
  }
  int32_t r = C_parts_mnexport_adddwpa(header);
  // A partly refused selection is only reported: message 32 is shown and the status becomes 0, so
  // the menu carries on.
  if (r == kNotExported) {
    r = 0;
    show_kept(msg7(32), message);
  } else if (r != 0) {
    return r;
  }
  *takeover = 0;
  return r;
}

int32_t C_parts_mnexport_atnyn(int32_t kind, int32_t selected_mode, uint32_t* message, int32_t* takeover,
                               int32_t* failed) {
  (void)kind;
  // The first YES on a taken-over group only completes it and clears the flag; it takes a second
  // YES to register.
  if (*takeover != 0) {
    C_parts_mnexport_cptmppa();
    C_group_inttmp();
    *takeover = 0;
    return 0;
  }
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);
  if (selected_mode != 0) C_parts_mnexport_addglpa();
  const int32_t r = C_parts_regparts(selected_mode, message);
  // Leaving for another menu or ending is not a failure, so neither sets the flag that changes the
  // next prompt.
  if (r != 0 && r != kOtherMenu && r != kEnd) *failed = 1;
  return r;
}

int32_t C_parts_mnexport_atnmnu(int32_t menu, int32_t field, int32_t item, uint32_t* message, int32_t* context,
                                int32_t* part, int32_t* selected_mode, int32_t* takeover) {
  (void)menu;
  (void)context;
  if (field == 2) {
    C_parts_clrtmppa();
    C_parts_msgid3(11, part);
    if (item == 1) *selected_mode = 0;
    if (item == 2) {
      *selected_mode = 1;
      // Checked after the clearing above, so takeover is set only for parts that are still in the
      // group.
      if (C_parts_mnexport_chktmp() != 0) *takeover = 1;
    }
    return 0;
  }
  if (field == 3 && item == 1) {
    DLM_msg_clrlin(3);
    const int32_t r = C_parts_mntree(2, 0x10, 3, 1, message, part);
    if (r == 4) *takeover = 0;
    return r;
  }
  return 0;
}

int32_t C_parts_mnexport(uint32_t* message) {
  if ((C_parts_gtsysflg() & 0x40) == 0) {
    show_kept(msg7(100), message);
    return level_result("export", kNoLibrary);
  }
  const Probe p = probe();
  if (p.pm2 != 0) {
    show_kept(msg25(440), message);
    return level_result("export", kNoLibrary);
  }
  if (p.exists == 0) {
    show_kept(msg7(26), message);
    return level_result("export", kNoParts);
  }
  DLM_msg_clrlin(2);
  int32_t volume = 0;
  std::memcpy(&volume, PARTSLIB.b + kPartsLibVolume, 4);
  // Only the low byte of the stored word is the volume: 0x0103 gives volume 3.
  if (const int32_t st = C_parts_ckdwgvol(0xF0001, volume & 0xFF); st != 0) {
    show_kept(st == kVersion3 ? msg25(510) : msg25(421), message);
    return level_result("export", st);
  }
  C_group_sbclrtmp();
  int32_t takeover = C_parts_mnexport_chktmp() != 0 ? 1 : 0;
  int32_t failed = 0, last = 0, selected_mode = 0, context[2] = {0, 0};
  int32_t part[2] = {0, 0};
  int32_t field = 0, item = 0;
  // Every exit from the loop goes through here, so the id line, message 21 and the temporary group
  // are cleared; the earlier returns come before the group is touched.
  auto leave = [&](int32_t result) {
    C_parts_msgid3(11, part);
    C_parts_clrmsg(msg7(21));
    C_parts_clrtmppa();
    return level_result("export", result);
  };
  for (;;) {
    DLM_menu_setid(14);
    C_parts_dsblmenu(14);
    // Read from the menu again on every turn, which overrides what C_parts_mnexport_atnmnu stored.
    selected_mode = DLM_menu_query(2) == 2 ? 1 : 0;
    bool dispatch = false;
    if (last == kOtherMenu) {
      if (menu_pick(&field, &item) == -1) return leave(kOtherMenu);
      dispatch = true;
    } else {
      int32_t mask = 0;
      uint32_t prompt = 0;
      if (selected_mode != 0) {
        mask = C_parts_paatnkey(0xD);
        prompt = takeover != 0 ? msg7(68) : msg7(69);
      } else {
        takeover = 0;
        mask = failed != 0 ? 0 : 8;
        prompt = failed != 0 ? msg7(1) : msg7(79);
      }
      C_parts_dspmsg(prompt);
      const int32_t kind = wait(mask, message);
      // The failure state lasts for one attention, after which the usual prompt and mask return.
      if (failed != 0) {
        failed = 0;
        DLM_msg_clrlin(3);
      }
      if (kind == KQ_ATTN_FKEY) return leave(kEnd);
      if (kind == KQ_ATTN_PICK || kind == KQ_ATTN_KEYIN) {
        last = C_parts_mnexport_atnsel_atnkey(kind, message, &takeover);
        continue;
      }
      if (kind == KQ_ATTN_YES) {
        const int32_t r = C_parts_mnexport_atnyn(kind, selected_mode, message, &takeover, &failed);
        if (r == kEnd) return leave(kEnd);
        if (r != kOtherMenu) {
          last = r;
          continue;
        }
      }
      // A YES arrives here only when the registration ended with kOtherMenu, so its pick is
      // fetched like a direct menu attention.
      if (kind == KQ_ATTN_MENU || kind == KQ_ATTN_YES) {
        if (menu_pick(&field, &item) == -1) return leave(kOtherMenu);
      }
      dispatch = true;
    }
    if (dispatch) {
      const int32_t r =
          C_parts_mnexport_atnmnu(14, field, item, message, context, part, &selected_mode, &takeover);
      if (r == kEnd) return leave(kEnd);
      last = r;
    }
  }
}

}  // namespace kq::parts::cmd
