// KQPARTS1: the parts tree step (C_parts_mntree) and the parts navigation of the menu
// bar (C_parts_mbchoose).
//
// A menu-bar choice only finds its target and hands the activation to the host's loop
// (DLM_mbar_fkevent): the callback runs after other input. The record keeps the chosen
// part with its header and part id, and the callback activates it only while the
// pointer still names that part (a position the store gave to another element since
// passes the pointer check).
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqparts_windows.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"

namespace {

using namespace kq::parts::cmd;

// The menu-bar record: words 0-5 as the menu bar's callback reads them (option, step,
// element, status, dialog), then the chosen part's header and id for the check.
struct MenuBarRecord {
  // option is the menu-bar number. step is 10 for the tree, 1 to 5 for a search, 0 to leave
  // part-edit mode and -1 for an option that does nothing. Any status other than 0 keeps the
  // callback from activating a part.
  int32_t option, step, element[2], status;
  uint32_t dialog;
  int32_t header;
  PartsPartId id;
};
MenuBarRecord parts_menubar{};

int32_t header_of(const int32_t* pe) { return pe[1] != 0 ? C_meqry_getpahdr(pe) : 0; }

// Takes the header and id at the moment of choice, so that target_still_valid can compare them
// with what the same position holds when the callback runs.
void keep_target(const int32_t* pe) {
  parts_menubar.element[0] = pe[0];
  parts_menubar.element[1] = pe[1];
  parts_menubar.header = header_of(pe);
  C_parts_gtpartid(3, pe, &parts_menubar.id);
}

// The cheap checks come first, then the id is read again and compared byte for byte. Both ids
// start out empty, so a field the call leaves alone compares equal.
bool target_still_valid() {
  const int32_t* pe = parts_menubar.element;
  if (!live_part_element(pe) || header_of(pe) != parts_menubar.header) return false;
  PartsPartId id{};
  C_parts_gtpartid(3, pe, &id);
  return std::memcmp(&id, &parts_menubar.id, sizeof id) == 0;
}

void set_status(int32_t status, uint32_t dialog) {
  parts_menubar.status = status;
  parts_menubar.dialog = dialog;
}

// The first record of the list does not count: the answer is true only if a second record follows
// it and has a nonzero position.
bool any_header_below(const int32_t* container) {
  if (C_parts_gtnestpa(2, 0, container, 0) != 0) return false;
  const int32_t head = C_parts_gethead(0);
  const PartsAreaRecord* first = head != 0 ? kq_parts_rec(head) : nullptr;
  const PartsAreaRecord* next = first != nullptr && first->next != 0 ? kq_parts_rec(first->next) : nullptr;
  return next != nullptr && next->pos != 0;
}

void find_step(int32_t step, const int32_t* container) {
  const Probe p = probe();
  if (p.exists == 0) return set_status(28, 0);
  int32_t ref[2] = {0, 0};
  // The search starts from the active part in part-edit mode, otherwise from the part recorded for
  // the container. A reference that is no longer a live part is dropped to zero.
  if (p.pm1 != 0) active_part(ref);
  else if (const int32_t r = recorded_part(container); r != 0) ref[0] = container[0], ref[1] = r;
  if (!live_part_element(ref)) ref[0] = ref[1] = 0;
  int32_t target[2] = {0, 0}, th[2] = {0, 0};
  int32_t rc = 0;
  if (ref[1] != 0) {
    const int32_t h[2] = {ref[0], header_of(ref)};
    rc = C_parts_gtnxpart(step, 2, h, target, th);
  } else {
    // Without a reference the requested step is ignored, and step 3 from the container itself
    // picks the target.
    rc = C_parts_gtnxpart(3, 2, container, target, th);
  }
  // Outside part-edit mode a search that yields nothing usable falls back to the reference part,
  // so the choice re-enters that part. In part-edit mode it is reported instead, since the
  // reference is already active.
  if (rc == 10) {
    if (p.pm1 != 0) return set_status(10, step <= 2 ? 0x21c447d5u : 0x21c447d6u);
    target[0] = ref[0], target[1] = ref[1];
  } else if (rc == 28 && (target[1] == 0 || C_parts_chkshopa(target) == 0)) {
    if (p.pm1 != 0) {
      // Steps 4 and 5 get dialog 0, which the callback takes as nothing to show.
      const uint32_t d = step == 2 ? 0x21c447d7u : step == 3 ? 0x21c447d8u : step == 1 ? 0x21c447dau : 0u;
      return set_status(28, d);
    }
    if (ref[1] == 0) return set_status(28, 0x21c447dau);
    target[0] = ref[0], target[1] = ref[1];
  } else if (rc != 0 && rc != 28) {
    return set_status(rc, 0x21c44bb9u);
  }
  // Catches the fallback after result 10 when there was no reference, and a search that succeeded
  // without naming a part.
  if (target[1] == 0) return set_status(28, 0x21c447dau);
  keep_target(target);
}

// The chosen part is kept without a check here, because the callback tests it before use. A status
// without a dialog of its own is stored with dialog 0.
void find_tree(const int32_t* container) {
  int32_t chosen[2] = {0, 0};
  PartsPartId id{};
  const int32_t rc = C_parts_dsptree(1, container, chosen, &id);
  if (rc != 0) {
    const uint32_t d = rc == 2100 ? 0x21c447ddu : rc == 3003 ? 0x21c447d9u : rc == 2022 ? 0x21c447d2u : 0u;
    return set_status(rc, d);
  }
  keep_target(chosen);
}

// The menu flag must match the one given to close_blocks, which ends the blocks in reverse order.
// C_parts_mbchoose passes false, the callback true.
void open_blocks(bool menu) {
  if (menu) DLM_menu_setblock(7);
  DLM_msg_setblock(7);
  DLM_text_setblock(8);
}
void close_blocks(bool menu) {
  DLM_text_endblock(8);
  DLM_msg_endblock(7);
  if (menu) DLM_menu_endblock(7);
}

// Works from parts_menubar and ignores its argument. Each outcome, even a target that is no longer
// valid, runs on to the end so that the blocks are closed.
int32_t callback(int32_t* /*record*/) {
  MenuBarRecord& r = parts_menubar;
  open_blocks(true);
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);
  if (r.status == 212) {
    C_parts_dsperror(1);
  } else if (r.status == 3001) {
  } else if (r.status != 0) {
    if (r.dialog != 0) C_parts_dspdlg(r.dialog);
  } else if (r.step == 0) {
    if (C_parts_ckpartmd(2, MD.active) != 0) C_parts_exitpmod();
    else set_status(10, 0x21c447d1u);
  } else if (target_still_valid()) {
    // The part's container is made active before the part is tested and activated. The three
    // refusals each show their own dialog and leave the active part as it was.
    C_mltmi_miactv(r.element[0]);
    int32_t pe[2] = {r.element[0], r.element[1]};
    if (C_parts_ckpaclas(pe) != 1) C_parts_dspdlg(0x21c447dcu);
    else if (C_parts_chkshopa(pe) == 0) C_parts_dspdlg(0x21c447dau);
    else if (C_mgqry_gethlw(pe) != 0) C_parts_dspdlg(0x21c447dbu);
    else C_parts_stactive(1, pe);
  }
  C_parts_dsblmenu(0);
  close_blocks(true);
  level_result("menu-bar callback", r.status);
  return 0;
}

}  // namespace

namespace kq::parts::cmd {
void reset_menubar_statics() { parts_menubar = MenuBarRecord{}; }
}  // namespace kq::parts::cmd

// Activation 1 activates the part chosen; 2 (the commands that choose a source or the
// parts to associate) only gives it back.
KQ_EXPORT int32_t C_parts_mntree(int32_t activate, int32_t tree_mode, int32_t field, int32_t item,
                                 uint32_t* message, int32_t* part_element) {
  if (part_element == nullptr) return 10;
  // The caller's element is saved because it is overwritten before the activation checks, and a
  // refusal has to put it back.
  const int32_t keep[2] = {part_element[0], part_element[1]};
  int32_t container[2];
  saved_container(container);
  // The menu-bar entry and the menu field are changed here and set back at the end. Once past this
  // point a path must not return early, or they stay changed.
  DLM_mbar_atchange(32, 1, 0);
  C_parts_graymenu(21, field, item);
  DLM_msg_clrlin(2);
  int32_t chosen[2] = {0, 0};
  PartsPartId id{};
  int32_t r = C_parts_dsptree(tree_mode, container, chosen, &id);
  // Gives the caller its old element back and passes the status through, so a refusal is one
  // assignment. Number 0 means no message.
  auto restore = [&](uint32_t number, int32_t status) {
    part_element[0] = keep[0];
    part_element[1] = keep[1];
    if (number != 0) show_kept(number, message);
    return status;
  };
  if (r == 212) {
    r = C_parts_dsperror(1);
  } else if (r == 3001 || r == 4 || r == 5 || r == 6) {
  } else if (r == 0) {
    // A chosen part that is not live gives 13 in both modes, but the message appears only when the
    // caller asked for activation.
    if (!live_part_element(chosen)) {
      r = restore(activate == 1 ? line7(36) : 0, 13);
    } else {
      part_element[0] = chosen[0];
      part_element[1] = chosen[1];
      if (activate == 1) {
        if (C_parts_ckpaclas(chosen) != 1) r = restore(line7(39), 17);
        else if (C_parts_chkshopa(chosen) == 0) r = restore(line7(37), 15);
        else if (C_mgqry_gethlw(chosen) != 0) r = restore(line7(38), 16);
        else {
          C_parts_stactive(1, part_element);
          C_parts_dsblmenu(0);
        }
      }
    }
  } else {
    // Here part_element still holds the caller's value, as the choice is copied only on result 0.
    // The result itself is returned unchanged.
    show_kept(r == 2100 ? line25(80) : r == 2022 ? line7(26) : r == 205 ? line25(506) : line7(30), message);
  }
  C_parts_graymenu(11, field, item);
  DLM_mbar_atchange(32, 1, 1);
  return level_result("tree", r);
}

KQ_EXPORT int32_t C_parts_mbchoose(int32_t option) {
  parts_menubar = MenuBarRecord{};
  open_blocks(false);
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);
  MenuBarRecord& r = parts_menubar;
  r.option = option;
  // Option 34 gives step 34 - 32 = 2, option 38 gives 0, and option 40 gives -1, which skips
  // everything below and returns 0.
  r.step = option == 32 ? 10 : option >= 33 && option <= 37 ? option - 32 : option == 38 ? 0 : -1;
  int32_t result = 0;
  if (r.step != -1) {
    int32_t container[2];
    saved_container(container);
    if (r.step != 0) {
      if (C_sgldbl_qrymtype() != 3) set_status(10, 0x21c447d3u);
      else if (!any_header_below(container)) set_status(28, 0x21c447d2u);
      else if (r.step == 10) find_tree(container);
      else find_step(r.step, container);
    }
    // Status 6 goes back to the caller as 3, and 3001 ends silently. Other failures are queued as
    // well, because the callback is what shows their dialogs. The record is static since it is
    // read after this function has returned.
    if (r.status == 6) result = 3;
    else if (r.status != 3001) DLM_mbar_fkevent(callback, reinterpret_cast<int32_t*>(&parts_menubar));
  }
  close_blocks(false);
  return result;
}
