// KQPARTS1: the pieces every parts menu shares: the state probe (C_parts_postproc), the
// Japanese key-in mask (C_parts_paatnkey), the changed-during-part-mode mark
// (C_parts_ckattn), the wait with the kept message, the activation messages and the
// least menu of a command built later.
#include <cstdio>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace kq::parts::cmd {

// The part that C_parts_getvdp also returns is discarded; the container is zeroed first, so (0, 0)
// stands for none.
void saved_container(int32_t* container) {
  int32_t part[2] = {0, 0};
  container[0] = container[1] = 0;
  C_parts_getvdp(container, part);
}

// Safe to leave p unset here, because C_parts_postproc writes each non-null output on every path.
// The call also switches the current model, see there.
Probe probe() {
  int32_t c[2];
  saved_container(c);
  Probe p;
  C_parts_postproc(c, &p.exists, &p.canpick, &p.pm2, &p.pm1);
  return p;
}

int32_t wait(int32_t mask, uint32_t* kept) {
  int32_t record[4] = {0, 0, 0, 0};
  const int32_t kind = DLM_attn_attn(mask, record);
  // A kept message stays up until the next attention arrives, then is cleared once; zeroing the
  // number stops a later wait from clearing it again.
  if (kept != nullptr && *kept != 0) {
    C_parts_clrmsg(*kept);
    *kept = 0;
  }
  return kind;
}

void show_kept(uint32_t number, uint32_t* kept) {
  C_parts_dspmsg(number);
  if (kept != nullptr) *kept = number;
}

// Maps an activation status to a line7 message, so status 25 shows line7(34). A status not in the
// table shows nothing and leaves the kept number as it was.
void activation_message(int32_t status, uint32_t* kept) {
  int32_t number = 0;
  switch (status) {
    case 25: number = 34; break;
    case 2: number = 31; break;
    case 13: number = 36; break;
    case 15: number = 37; break;
    case 16: number = 38; break;
    case 17: number = 39; break;
    case 14: number = 26; break;
    default: return;
  }
  show_kept(line7(number), kept);
}

int32_t menu_pick(int32_t* field, int32_t* item) {
  *field = *item = 0;
  DLM_attn_mnuslt(field, item);
  return *item;
}

int32_t level_result(const char* level, int32_t result) {
  DLM_debug_printf(1, "parts %s: %d", level, result);
  return result;
}

int32_t unknown_choice(int32_t menu, int32_t field, int32_t item) {
  DLM_menu_change(menu, field, 0);
  DLM_debug_printf(1, "parts menu %d: no item %d/%d", menu, field, item);
  return kDone;
}

void active_part(int32_t* element) {
  element[0] = element[1] = 0;
  C_parts_gtactpa(element);
}

bool alive(const int32_t* e) {
  if (e == nullptr || e[1] == 0) return false;
  // Starting from 1 means an element counts as alive only when the check itself reports 0.
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

bool live_part_element(const int32_t* element) {
  if (element == nullptr || element[1] == 0) return false;
  int32_t st = 1;
  C_mgqry_ptrchk(element, &st);
  return st == 0 && C_mgqry_getgt(element) == 2003;
}

int32_t activate_by_attention(int32_t kind, uint32_t* kept) {
  int32_t part[2] = {0, 0};
  const int32_t status = C_parts_partact(kind, 1, part);
  if (status != 0) activation_message(status, kept);
  return status;
}

// Leaving takes precedence over picking: with leave set, canpick is ignored and the mask is 8.
// With neither, the mask stays 0 and line7(1) is shown.
int32_t prompt_with_leave(int32_t menu, const Probe& p, bool leave, uint32_t* kept) {
  int32_t part[2] = {0, 0};
  active_part(part);
  C_parts_msgactid(21, part);
  int32_t mask = 0;
  uint32_t prompt = line7(1);
  if (leave) mask = 8, prompt = line7(9);
  else if (p.canpick != 0) mask = C_parts_paatnkey(5), prompt = line7(6);
  C_parts_dspmsg(prompt);
  const int32_t kind = wait(mask, kept);
  // The 5 is fixed, whatever mask was waited on: kinds 1 and 3 pass, and another kind marks the
  // container's record.
  C_parts_ckattn(5, kind);
  if (leave) DLM_menu_change(menu, 24, 0);
  return kind;
}

// Gives word 2 of the container's record. A type other than 3005 or 3007 leaves st at 1 and so
// gives 0, as a failed read does.
int32_t recorded_part(const int32_t* container) {
  if (container[1] == 0) return 0;
  const int32_t type = C_mgqry_getgt(container);
  int32_t record[16] = {}, st = 1;
  if (type == 3005) C_cel_gtavinf(1, container[1], record, &st);
  else if (type == 3007) C_cel_gtdtinf(1, container[1], record, &st);
  return st == 0 ? record[2] : 0;
}

void erase_part(const int32_t* pe) {
  if (!live_part_element(pe)) return;
  C_parts_erasepa(1, pe);
  // C_parts_erasepa may already have removed the element, so it is checked again and erased here
  // only if it is still a part element.
  int32_t st = 1;
  C_mgqry_ptrchk(pe, &st);
  if (st == 0 && C_mgqry_getgt(pe) == 2003) C_mgers_erasee(pe, &st);
}

int32_t least_menu(int32_t menu, const char* name, uint32_t* kept) {
  DLM_menu_setid(menu);
  C_parts_dsblmenu(menu);
  const int32_t kind = wait(0, kept);
  return level_result(name, kind == KQ_ATTN_MENU ? kOtherMenu : kEnd);
}

}  // namespace kq::parts::cmd

using namespace kq::parts::cmd;

KQ_EXPORT void C_parts_postproc(const int32_t* container, int32_t* exists, int32_t* canpick, int32_t* pm2,
                                int32_t* pm1) {
  int32_t e = 0, c = 0, m2 = 0, m1 = 0;
  // The current model is not put back afterwards; a caller that needs the old one must save it, as
  // C_parts_dsblmbar does.
  C_mltmi_micrnt(MD.active);
  // Only "any part" is read: the five counters are not asked for.
  C_parts_ckpexist(MD.current, nullptr, nullptr, nullptr, nullptr, nullptr, &e);
  e = e != 0 ? 1 : 0;
  m2 = C_parts_ckpartmd(2, MD.active) != 0 ? 1 : 0;
  m1 = C_parts_ckpartmd(1, MD.active) != 0 ? 1 : 0;
  // In part mode 1 picking is allowed without a search; otherwise a container is needed, and a
  // null one leaves canpick at 0.
  if (m1 != 0) {
    c = 1;
  } else if (container != nullptr) {
    int32_t part[2] = {0, 0}, header[2] = {0, 0};
    const int32_t r = C_parts_gtnxpart(3, 2, container, part, header);
    // Status 28 counts as pickable as well as 0.
    c = r == 0 || r == 28 ? 1 : 0;
  }
  if (exists != nullptr) *exists = e;
  if (canpick != nullptr) *canpick = c;
  if (pm2 != nullptr) *pm2 = m2;
  if (pm1 != nullptr) *pm1 = m1;
}

KQ_EXPORT int32_t C_parts_paatnkey(int32_t mask) {
  // Only a mask with bit 0x4 is widened: with language 1, 5 becomes 0x10005, while 8 stays 8.
  return (mask & 0x4) != 0 && NLS_code_getlang() == 1 ? mask | 0x10000 : mask;
}

KQ_EXPORT void C_parts_ckattn(int32_t mask, int32_t kind) {
  // Kind k is accepted when bit k-1 of the mask is set, for kinds 1, 3 and 5 only. Mask 5 thus
  // accepts 1 and 3, and kind 5 falls through to the marking.
  const bool accepted = (kind == 1 && (mask & 0x1) != 0) || (kind == 3 && (mask & 0x4) != 0) ||
                        (kind == 5 && (mask & 0x10) != 0);
  if (accepted) return;
  int32_t type = 0, c[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&type, c, &a, &b);
  if (c[1] == 0 || (type != 3005 && type != 3007)) return;
  // The record is read, changed in one bit and written back, so its other words survive; a failed
  // read must return before the write, or zeros would replace them.
  int32_t record[16] = {}, st = 1;
  if (type == 3005) C_cel_gtavinf(1, c[1], record, &st);
  else C_cel_gtdtinf(1, c[1], record, &st);
  if (st != 0) return;
  record[1] |= 2;
  if (type == 3005) C_cel_adavinf(1, c[1], record, &st);
  else C_cel_addtinf(1, c[1], record, &st);
}
