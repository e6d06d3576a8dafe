// The attribute query (menu 16), the attribute list window (window 45) and the
// attribute table window (window 44).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "src/kqgp2/fkgp4/attrib_common.h"
#include "src/kqgp2/fkgp4/fkgp4_internal.h"

using namespace kq::fkgp4;

namespace {

// Kept while the library is loaded: the line count of the first read, its code, and
// whether that code was reported.
int32_t g_kept_line = 0;
// Holds the code of the last C_fkgp4_attinit call apart from ATTDT.error, so C_fkgp4_pptblopn can
// put it back and report it again.
int32_t g_kept_code = 0;
bool g_reported = false;
// True from a successful C_fkgp4_pptblopn until list_close_table or reset_table_window; it keeps
// window 44 from being made twice or closed when it is not open.
bool g_table_open = false;

// Maps a load error in ATTDT.error to its message number in block 11. Codes 1, 6 and unlisted ones
// share 137.
int32_t error_message(int32_t code) {
  switch (code) {
    case 1: case 6: return 137;
    case 2: return 138;
    case 3: return 141;
    case 4: return 142;
    case 5: return 143;
    case 7: return 145;
    default: return 137;
  }
}

// Highlights every shown owner of the attribute elements numbered number, or of the
// one attribute element given; the count of owners highlighted.
int32_t highlight_owners(const int32_t* att) {
  int32_t n = 0, owners = 0;
  // This call asks only for the owner count; the owners are then fetched one by one with a 1-based
  // index, and the first failed fetch ends the loop. Owners that are not shown are skipped, so the
  // result can be lower than the owner count.
  C_meqry_attqry(att, nullptr, nullptr, nullptr, nullptr, &owners);
  for (int32_t i = 1; i <= owners; ++i) {
    int32_t o[2] = {0, 0};
    if (C_meqry_atelst(att, 1, i, o) != 0) break;
    if (C_mgqry_getshob(o) != 0) {
      highlight(2, o);
      ++n;
    }
  }
  return n;
}

// Sums the highlighted owners over the attribute elements that carry this number. If two elements
// have number 7, with 3 and 2 shown owners, the result is 5; an owner carrying both is counted
// twice.
int32_t highlight_number(int32_t number) {
  int32_t n = 0;
  for (const El2& a : model_attributes()) {
    // Starts at -1 so that an element whose query leaves the number unset cannot match; the caller
    // passes only 0 to kMaxNumber.
    int32_t num = -1;
    C_meqry_attqry(a.e(), &num, nullptr, nullptr, nullptr, nullptr);
    if (num == number) n += highlight_owners(a.e());
  }
  return n;
}

// The proposed set of the query and edit commands: the current set when it carries
// attributes, else the first set that does.
void proposed_set(int32_t* set, char* name) {
  current_set(set);
  // A nonzero return means the mode gave no set, so mode 1 is tried only after mode 4 fails. When
  // both fail the pair is zeroed, and C_fkgp4_qryatt reads a zero second word as "no proposal".
  if (C_fkgp4_attset(4, set, nullptr, name) != 0 && C_fkgp4_attset(1, set, nullptr, name) != 0) set[0] = set[1] = 0;
}

}  // namespace

namespace kq::fkgp4 {

bool table_window_open() { return g_table_open; }

void list_close_table() {
  if (g_table_open) DLM_pop_CloseWindow(kTableWindow);
  g_table_open = false;
}

// Also forgets the kept error, so the next C_fkgp4_pptblopn starts without a pending report.
void reset_table_window() {
  g_kept_line = g_kept_code = 0;
  g_reported = false;
  if (g_table_open) DLM_pop_CloseWindow(kTableWindow);
  g_table_open = false;
}

}  // namespace kq::fkgp4

extern "C" {

// Copies length bytes and adds no terminator, so out must hold at least length bytes. For text
// kinds 4 and 6, a zero first byte of each pair becomes a blank: the bytes 00 41 00 42 come out as
// 20 41 20 42. Second bytes are left alone.
void C_fkgp4_chgspace(int32_t length, const char* text, char* out) {
  if (length <= 0 || text == nullptr || out == nullptr) return;
  std::memcpy(out, text, static_cast<std::size_t>(length));
  const int32_t k = C_func1_kjcheck(text, length);
  if (k == 4 || k == 6)
    for (int32_t i = 0; i < length; i += 2)
      if (out[i] == '\0') out[i] = ' ';
}

// Highlights the shown owners of all the model's attribute elements. The temporary group is
// cleared first; the highlighting stays on, and the caller has to turn it off.
void C_fkgp4_alatbrt(void) {
  group_clear();
  for (const El2& a : model_attributes()) highlight_owners(a.e());
  C_mgoper_rstrvs();
}

void C_fkgp4_pptblclr(void) {
  if (!g_table_open) return;
  int32_t line = -1;
  // Asks again for a highlighted line after each change, until none is reported. A failing set
  // call must break out, because the same line would be reported again without end.
  while (DLM_pop_GetListHighlight(kTableWindow, kEntryList, &line) == 0 && line > 0) {
    if (DLM_pop_SetListHighlight(kTableWindow, kEntryList, 8, &line) != 0) break;
  }
}

// Loads the attribute table if no error is pending, then makes, fills and shows window 44. Returns
// 0 when the window is open, -1 on a table error, the kind of the next attention when memory or
// the window cannot be had, or the nonzero code of C_fkgp4_tblread.
int32_t C_fkgp4_pptblopn(void) {
  if (ATTDT.error == 0) {
    C_fkgp4_attinit(&g_kept_line);
    g_kept_code = ATTDT.error;
  }
  // Once an error has been reported, a later call restores its code and drops the flag, so the
  // block below shows the message again instead of opening the window.
  if (ATTDT.loaded == 1 && g_reported && g_kept_code != 0) {
    ATTDT.error = g_kept_code;
    g_reported = false;
  }
  if (ATTDT.error != 0 && !g_reported) {
    const int32_t number = error_message(ATTDT.error);
    // Message 138 for code 2 takes no insert; the others are given the line count of the read.
    if (ATTDT.error == 2) message(number);
    else message(number, {g_kept_line});
    DLM_msg_mmdisp();
    ATTDT.loaded = 1;
    g_reported = true;
    return -1;
  }
  if (ATTDT.error != 0 && ATTDT.loaded != 1) return -1;
  if (g_table_open) return 0;
  // At least one row is allocated, so a table count of zero does not ask for zero bytes. Rows are
  // 513 bytes apart and zeroed, which leaves each 29-byte label terminated.
  const std::size_t bytes = static_cast<std::size_t>(ATTDT.ntab > 0 ? ATTDT.ntab : 1) * 513;
  char* rows = static_cast<char*>(C_subcore_malloc(bytes));
  if (rows == nullptr) return DLM_attn_attn(0x200000, nullptr);
  std::memset(rows, 0, bytes);
  if (DLM_pop_MakeWindow(kTableWindow) != 0) {
    std::free(rows);
    DLM_msg_msgboxxb(kBlock, 152, 4, 4, 0);
    return DLM_attn_attn(0x200000, nullptr);
  }
  for (int32_t i = 0; i < ATTDT.ntab && i < 50; ++i) {
    std::memcpy(rows + i * 513, ATTDT.label[i], 29);
    DLM_pop_LBoxAddEnd(kTableWindow, kTableList, rows + i * 513);
  }
  // Has to follow the making of the window, since the entries go into its list. The table labels
  // are already added, so the row buffer can be freed whatever the outcome.
  const int32_t r = C_fkgp4_tblread();
  std::free(rows);
  if (r != 0) {
    // The window is not shown without its entries; it is not left made either.
    DLM_pop_CloseWindow(kTableWindow);
    return r;
  }
  DLM_pop_SelListFlag(kTableWindow, kTableList, 4);  // one line chosen at a time
  DLM_pop_SelListFlag(kTableWindow, kEntryList, 4);
  DLM_pop_DisplayWindow(kTableWindow);
  // Both lists are set to raise event 13, the detail C_fkgp4_pptblsel tests for a chosen line.
  DLM_pop_SetObjectEvent(kTableWindow, kTableList, 13);
  DLM_pop_SetObjectEvent(kTableWindow, kEntryList, 13);
  g_table_open = true;
  return 0;
}

// Handles one event of window 44. Returns 10 when there is nothing further for the caller to do,
// 11 when an entry was picked into ATTDT and ATTRB, 1 when the window was closed, or the failing
// code of C_fkgp4_tblread.
int32_t C_fkgp4_pptblsel(void) {
  int32_t w = 0, o = 0, type = 0;
  const int32_t detail = DLM_pop_QryEventType(&w, &o, &type);
  if (w != kTableWindow) return 10;
  static char buffer[KQ_POP_LINE_MAX + 1];
  int32_t line = 0;
  if (detail == 13 && o == kTableList) {
    DLM_pop_SelListItem(kTableWindow, kTableList, &line, buffer);
    if (line < 1 || line > ATTDT.ntab) return 10;
    DLM_pop_DelListItem(kTableWindow, kEntryList, 0, 0);
    ATTDT.curtab = ATTDT.tabno[line - 1];
    ATTDT.refill = 1;
    const int32_t r = C_fkgp4_tblread();
    return r == 0 ? 10 : r;
  }
  if (detail == 13 && o == kEntryList) {
    DLM_pop_SelListItem(kTableWindow, kEntryList, &line, buffer);
    const auto& rows = entry_rows();
    if (line < 1 || line > static_cast<int32_t>(rows.size())) return 10;
    const Row& r = rows[static_cast<std::size_t>(line - 1)];
    ATTDT.pickno = std::atoi(r.number.c_str());
    // The buffer is zeroed first so that a shorter text leaves no tail of the previous pick; the
    // copy is cut at 519 bytes.
    std::memset(ATTRB.text, 0, sizeof ATTRB.text);
    std::memcpy(ATTRB.text, r.text.data(), r.text.size() < 519 ? r.text.size() : 519);
    ATTDT.picked = 1;
    return 11;
  }
  if (detail == 10 && o == kCloseButton) {
    list_close_table();
    return 1;
  }
  return 10;
}

// Shows the attributes in window 45 and highlights the owners of each chosen row until a menu or
// function key attention arrives or the window is closed. Returns the kind of the last attention,
// which C_fkgp4_qryatt uses to decide where to go on.
int32_t C_fkgp4_qrylist(void) {
  const std::vector<El2> atts = model_attributes();
  // One row per attribute element: the number, the text for display, and the element
  // itself, so that a chosen row highlights the carriers of exactly its attribute.
  const std::size_t bytes = (atts.empty() ? 1 : atts.size()) * 513;
  char* a = static_cast<char*>(C_subcore_malloc(bytes));
  char* b = a != nullptr ? static_cast<char*>(C_subcore_malloc(bytes)) : nullptr;
  char* c = b != nullptr ? static_cast<char*>(C_subcore_malloc(bytes)) : nullptr;
  // Each block is requested only if the one before was obtained, so a null c covers a failure of
  // any of the three, and free accepts the null pointers.
  if (c == nullptr) {
    std::free(a);
    std::free(b);
    const int32_t k = DLM_attn_attn(0x200000, nullptr);
    C_mgoper_rstrvs();
    return k;
  }
  std::free(a);
  std::free(b);
  std::free(c);
  std::vector<Row> rows;
  for (const El2& e : atts) {
    Attribute at;
    read_attribute(e.e(), at);
    Row r;
    r.number = std::to_string(at.number);
    // Sized to the attribute's length beforehand because C_fkgp4_chgspace writes exactly that many
    // bytes into it.
    std::string shown(static_cast<std::size_t>(at.length), ' ');
    if (at.length > 0) C_fkgp4_chgspace(at.length, at.text, shown.data());
    r.text = shown;
    rows.push_back(r);
  }
  if (list_open(kListWindow, rows) != 0) {
    const int32_t k = DLM_attn_attn(0x200000, nullptr);
    C_mgoper_rstrvs();
    return k;
  }
  bool lit = false;
  int32_t kind = 0;
  for (;;) {
    message(147);
    kind = DLM_attn_attn(0x40, nullptr);
    // Leaving by menu or function key does not close the window by itself, so it is closed here; a
    // result of 1 from list_select below means it is already closed.
    if (kind == KQ_ATTN_MENU || kind == KQ_ATTN_FKEY) {
      list_close(kListWindow);
      break;
    }
    int32_t line = 0;
    const int32_t r = list_select(kListWindow, &line);
    if (r == 1) break;
    if (r != 0 || line < 1 || line > static_cast<int32_t>(atts.size())) continue;
    clear_line(3);
    if (lit) all_highlight_off();
    const El2& chosen = atts[static_cast<std::size_t>(line - 1)];
    Attribute at;
    // The list was read before the loop, so the chosen element is checked again before its data is
    // shown. If it is gone, the old highlight is already off and the prompt returns.
    if (!live(chosen.e()) || !read_attribute(chosen.e(), at)) continue;
    message(148, {at.number, at.owners});
    highlight_owners(chosen.e());
    lit = true;
  }
  clear_field(147);
  clear_line(3);
  if (lit) all_highlight_off();
  C_mgoper_rstrvs();
  return kind;
}

// Runs the query as a state machine. State 100 prompts for an element, a number or a set; 150
// highlights the owners of a number; 300 counts the target's attributes; 400 shows attribute i;
// 600 waits while it is shown; 500 asks for a set. An element with two attributes goes 100, 300,
// 400, 600, 400, 600. The result is the last attention kind, or the list window's result.
int32_t C_fkgp4_qryatt(void) {
  DLM_menu_setid(16);
  int32_t proposal[2] = {0, 0}, remembered[2] = {0, 0}, target[2] = {0, 0};
  char name[21] = {0};
  proposed_set(proposal, name);
  int32_t state = 100, i = 1, count = 0, number = 0;
  bool lit_all = false, after500 = false;
  Attention at;
  int32_t result = 0;
  bool leave = false;
  auto target_off = [&]() {
    // A zero second word means no target has been chosen yet, so there is nothing to turn off.
    if (target[1] != 0) highlight(1, target);
  };
  // A pick: an element of the current model becomes the target, queried at 300.
  auto take_pick = [&]() {
    target_off();
    int32_t e[2] = {0, 0}, type_pair[2] = {0, 0};
    int32_t& type = type_pair[0];  // the pick gives a type pair
    DLM_attn_select(e, type_pair, nullptr, nullptr, nullptr);
    // A pick of type 2000 or outside the current model leaves the state unchanged, so the same
    // prompt comes back, with the old target's highlight already off.
    if (type != 2000 && in_current_model(e)) {
      target[0] = e[0];
      target[1] = e[1];
      after500 = false;
      state = 300;
    }
  };
  auto list_window = [&](bool from600) {
    if (from600) target_off();
    else if (proposal[1] != 0) highlight(1, proposal);
    if (from600) DLM_menu_enabled(0, 16, 1, 1);
    DLM_menu_enabled(0, 16, 2, 1);
    // The list entry of the menu is disabled around this call, so the list cannot be started from
    // within itself, and enabled again afterwards.
    const int32_t r = C_fkgp4_qrylist();
    DLM_menu_enabled(1, 16, 2, -2);
    if (r == 10 || r == KQ_ATTN_POPUP) state = 100;
    else if (r == KQ_ATTN_MENU) {
      // A menu attention ended the list, so the chosen field is fetched here: -1 ends the query,
      // another field only returns to the first prompt.
      int32_t f = 0, it = 0;
      DLM_attn_mnuslt(&f, &it);
      if (f == -1) leave = true;
      else state = 100;
    } else {
      result = r;
      leave = true;
    }
    result = r;
  };
  while (!leave) {
    switch (state) {
      case 100: {
        DLM_menu_enabled(0, 16, 1, 1);
        if (proposal[1] == 0) {
          message(112);
          result = wait(0xB000005, at);
        } else {
          message(111);
          result = wait(0xB00000D, at);
        }
        // Done after the wait, so the highlighting from the previous step stays visible until the
        // user's next action.
        if (lit_all) {
          all_highlight_off();
          lit_all = false;
        }
        clear_line(10);
        if (at.kind == KQ_ATTN_PICK) {
          take_pick();
        } else if (at.kind == KQ_ATTN_KEYIN) {
          // Numbers from 0 to 32767 are accepted; anything else gives message 123 and the state
          // stays at 100.
          if (key_int(&number) != 0 || number < 0 || number > kMaxNumber) message(123);
          else state = 150;
        } else if (at.kind == KQ_ATTN_YES) {
          target_off();
          state = 500;
        } else if (at.kind == KQ_ATTN_MENU) {
          if (at.field == -1) leave = true;
          else if (at.field == 2) list_window(false);
          else if (at.field == 3) {
            if (proposal[1] != 0) highlight(1, proposal);
            C_fkgp4_alatbrt();
            lit_all = true;
          }
        } else {
          leave = true;
        }
        break;
      }
      case 150: {
        target_off();
        // The old target is forgotten, so a later target_off cannot switch off the highlight of an
        // owner lit by number.
        target[0] = target[1] = 0;
        group_clear();
        const int32_t n = highlight_number(number);
        if (n == 0) message(123);
        else {
          message(148, {number, n});
          lit_all = true;
        }
        state = 100;
        break;
      }
      case 300:
        count = C_meqry_attcnt(target);
        if (count < 1) {
          clear_field(120);
          message(124);
          // A set chosen in state 500 turned out to have no attributes: the proposal goes back to
          // the one saved on entry to 500, and the user is asked again. A picked element without
          // attributes returns to 100 instead.
          if (after500) {
            proposal[0] = remembered[0];
            proposal[1] = remembered[1];
            set_current_set(proposal);
            C_fkgp4_attset(6, proposal, nullptr, name);
          }
          state = after500 ? 500 : 100;
        } else {
          highlight(2, target);
          i = 1;
          state = 400;
        }
        break;
      case 400: {
        int32_t att[2] = {0, 0};
        C_meqry_getatt(target, 1, i, att);
        Attribute a;
        read_attribute(att, a);
        message(148, {a.number, a.owners});
        edit_text(a.length, a.text);
        state = 600;
        break;
      }
      case 600: {
        // The menu's first field steps to the next attribute, so it is enabled only while one
        // remains: with a count of 3 it is on for i of 1 and 2, and off for 3.
        if (i < count) DLM_menu_enabled(1, 16, 1, 1);
        else DLM_menu_enabled(0, 16, 1, 1);
        if (proposal[1] == 0) {
          message(76);
          result = wait(0xB000005, at);
        } else {
          message(115);
          result = wait(0xB00000D, at);
        }
        clear_line(2);
        if (at.kind == KQ_ATTN_PICK) {
          clear_line(3);
          take_pick();
        } else if (at.kind == KQ_ATTN_KEYIN) {
          // Typing over the shown text changes nothing in the model; state 400 reads the same
          // attribute again and puts its text back.
          state = 400;
        } else if (at.kind == KQ_ATTN_YES) {
          clear_line(3);
          target_off();
          state = 500;
        } else if (at.kind == KQ_ATTN_MENU) {
          if (at.field == -1) leave = true;
          else if (at.field == 1) {
            if (i < count) {
              ++i;
              state = 400;
            } else {
              clear_line(3);
              target_off();
              state = 100;
            }
          } else if (at.field == 2) {
            list_window(true);
          } else if (at.field == 3) {
            target_off();
            C_fkgp4_alatbrt();
            lit_all = true;
            state = 100;
          }
        } else {
          leave = true;
        }
        break;
      }
      case 500: {
        // Saved before the user answers, so state 300 can restore the proposal if the new set has
        // no attributes.
        remembered[0] = proposal[0];
        remembered[1] = proposal[1];
        DLM_menu_enabled(0, 16, 1, 1);
        set_message(108, proposal, name);
        result = wait(12, at);
        clear_field(22);
        clear_line(3);
        clear_line(2);
        if (at.kind == KQ_ATTN_KEYIN) {
          int32_t set[2] = {0, 0};
          // A set that is not found leaves the target and proposal as they were, and state 500
          // prompts again.
          if (set_keyin(kq_attn_last()->text, set) != 0) {
            message(22);
          } else {
            target[0] = proposal[0] = set[0];
            target[1] = proposal[1] = set[1];
            set_name(set, name);
            set_message(120, set, name);
            after500 = true;
            state = 300;
          }
        } else if (at.kind == KQ_ATTN_YES) {
          // Without a proposal there is nothing to confirm, so the state stays at 500.
          if (proposal[1] != 0) {
            target[0] = proposal[0];
            target[1] = proposal[1];
            set_message(120, proposal, name);
            after500 = true;
            state = 300;
          }
        } else if (at.kind == KQ_ATTN_MENU) {
          if (at.field == -1) leave = true;
          else if (at.field == 2) list_window(false);
          else if (at.field == 3) {
            C_fkgp4_alatbrt();
            lit_all = true;
            state = 100;
          }
        } else {
          leave = true;
        }
        break;
      }
      default:
        leave = true;
    }
  }
  // The loop may end with these two menu fields disabled, so both are enabled again on the way
  // out, and the remaining highlights are removed.
  DLM_menu_enabled(1, 16, 1, -2);
  DLM_menu_enabled(1, 16, 2, -2);
  target_off();
  if (lit_all) all_highlight_off();
  return result;
}

}  // extern "C"

// Returns the attribute commands to their starting state. The window is closed before its rows and
// ATTDT are cleared; with ATTDT.error at zero, the next C_fkgp4_pptblopn calls C_fkgp4_attinit
// again.
KQ_EXPORT void kq_fkgp4_reset(void) {
  reset_table_window();
  last_number() = 0;
  entry_rows().clear();
  std::memset(&ATTDT, 0, sizeof ATTDT);
  std::memset(&ATTRB, 0, sizeof ATTRB);
}
