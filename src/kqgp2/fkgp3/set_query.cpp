/*
 * set_query.cpp - set query (menu 6): the named sets a picked element belongs to, and
 * the set list window; the two-column list windows the attribute commands share.
 *
 *   query        C_fkgp3_squery
 *   set list     C_fkgp3_qrylist (window 42)
 *   list window  C_fkgp3_pplstopn, C_fkgp3_pplstsel, C_fkgp3_pplstcls (windows 42, 45)
 *
 * Window 42 lists set numbers (column 1) and names (column 2) in list object 3 with a
 * close button 2; window 45 is the attribute list (list 2, close button 3). Columns are
 * arrays of 513-byte rows. The set list always allocates at least one row, so a model
 * without named sets opens an empty window; without memory nothing changes.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "src/kqgp2/fkgp3/sets.h"

using namespace kq::sets;

namespace {

// Walks a picked element through the named sets that hold it, and offers a window listing the
// model's sets as another way to look one up. C_fkgp3_squery turns a pick into a set through
// qualifying_parent, stores it in GPCOM.setptr and highlights it; each yes moves on to the next
// parent. A menu choice in field 1 hands control to C_fkgp3_qrylist, which runs its own wait loop
// on the shared list window routines and returns the attention that ended it. The list highlights
// its choice without changing GPCOM.setptr.
int32_t list_object(int32_t window) { return window == 42 ? 3 : 2; }
int32_t close_object(int32_t window) { return window == 42 ? 2 : 3; }

// The next parent (from index from on) of e that is a named set of sub type below 100;
// its index, or -1.
int32_t qualifying_parent(const int32_t* e, int32_t from, int32_t* out) {
  const int32_t n = parents(e);
  for (int32_t i = from; i < n; ++i) {
    parent(e, i, out);
    if (type_of(out) == kSet && sub_of(out) < 100) return i;
  }
  // Rejected parents were also written to out, so it is cleared here; otherwise the caller would
  // be left with the last one tried.
  out[0] = out[1] = 0;
  return -1;
}

}  // namespace

extern "C" int32_t C_fkgp3_pplstopn(int32_t window, int32_t count, const char* column1, const char* column2) {
  const int32_t object = list_object(window);
  if (DLM_pop_MakeWindow(window) != 0) {
    DLM_msg_msgbox(152, 4, 4);
    return -1;
  }
  DLM_pop_AddListItem2(window, object, count, column1, 1);
  DLM_pop_AddListItem2(window, object, count, column2, 2);
  DLM_pop_SelListFlag(window, object, 4);
  DLM_pop_DisplayWindow(window);
  DLM_pop_SetObjectEvent(window, object, 13);
  DLM_pop_SetObjectEvent(window, object, 13);
  return 0;
}

// Returns 0 with the chosen line, 1 when the close button was used and the window is already
// closed, and -1 for any other event. The object is checked per window because 42 and 45 use
// numbers 2 and 3 the opposite way round.
extern "C" int32_t C_fkgp3_pplstsel(int32_t* line) {
  *line = 0;
  int32_t w = 0, o = 0, type = 0;
  const int32_t event = DLM_pop_QryEventType(&w, &o, &type);
  if ((w == 42 || w == 45) && event == 13 && o == list_object(w)) {
    DLM_pop_GetListHighlightPos(w, o, line);
    return 0;
  }
  if ((w == 42 || w == 45) && event == 10 && o == close_object(w)) {
    DLM_pop_CloseWindow(w);
    return 1;
  }
  return -1;
}

extern "C" void C_fkgp3_pplstcls(int32_t window) {
  if (DLM_pop_QryWindowOpen(window) != 0) DLM_pop_CloseWindow(window);
}

extern "C" int32_t C_fkgp3_qrylist(void) {
  C_group_inttmp();
  // Paired with C_mgoper_rstrvs, which both give_up and the normal end call; a new way out has to
  // do the same and free both columns.
  C_mgoper_sttrvs(7, 0, 0, 0, 0, 0, 0, 0, 0);
  int32_t count = 0;
  const int32_t none[2] = {0, 0};
  int32_t cur[2] = {0, 0}, s[2];
  // The first walk only counts, so that the columns can be allocated in one piece; a second walk
  // fills them.
  for (next_set(none, s); s[1] != 0; next_set(cur, s)) {
    ++count;
    cur[0] = s[0];
    cur[1] = s[1];
  }
  const size_t rows = static_cast<size_t>(count > 0 ? count : 1);
  auto* column1 = static_cast<char*>(C_subcore_malloc(rows * kRowBytes));
  auto* column2 = column1 != nullptr ? static_cast<char*>(C_subcore_malloc(rows * kRowBytes)) : nullptr;
  // Also serves a half-finished allocation, since freeing a null column does nothing. It waits for
  // an attention because the caller needs a kind to act on.
  auto give_up = [&] {
    std::free(column1);
    std::free(column2);
    const int32_t kind = wait(kAnyAttention);
    C_mgoper_rstrvs();
    return kind;
  };
  if (column1 == nullptr || column2 == nullptr) return give_up();
  std::memset(column1, 0, rows * kRowBytes);
  std::memset(column2, 0, rows * kRowBytes);
  cur[0] = cur[1] = 0;
  int32_t i = 0;
  // The test on i keeps the writes inside the rows allocated from the first count.
  for (next_set(none, s); s[1] != 0 && i < count; next_set(cur, s), ++i) {
    int32_t number = 0;
    C_meqry_setchk(1, s, &number);
    std::snprintf(column1 + static_cast<size_t>(i) * kRowBytes, kRowBytes, "%d", number);
    C_meqry_getnam(s, column2 + static_cast<size_t>(i) * kRowBytes);
    // Names are 20 bytes, so the terminator goes at offset 20 of the row: row 2 starts at byte
    // 1026 and ends its name at 1046.
    column2[static_cast<size_t>(i) * kRowBytes + kNameBytes] = '\0';
    cur[0] = s[0];
    cur[1] = s[1];
  }
  if (C_fkgp3_pplstopn(42, count, column1, column2) != 0) return give_up();

  int32_t kind = 0, shown[2] = {0, 0};
  for (;;) {
    DLM_msg_pcmsg(147);
    kind = wait(0x40);
    if (kind == kMenu || kind == kEnd) {
      C_fkgp3_pplstcls(42);
      break;
    }
    int32_t line = 0;
    const int32_t r = C_fkgp3_pplstsel(&line);
    // The window is already closed here, and kind keeps the value from wait; C_fkgp3_squery
    // resumes its prompt only if that is kPopup.
    if (r == 1) break;
    if (r != 0) continue;
    DLM_msg_clrlin(3);
    if (live(shown)) C_disp_compbr(1, shown);
    char text[kRowBytes] = {0};
    const int32_t position[2] = {line, 1};
    if (DLM_pop_GetListItem(42, 3, position, text) != 0) continue;
    int32_t number = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    int32_t set[2] = {0, 0};
    // The row holds only the number as text, so mode 2 turns it back into a set pointer, the
    // reverse of mode 1 used when filling.
    if (C_meqry_setchk(2, set, &number) != 0 || !live(set)) continue;
    char name[kNameBytes];
    int32_t par = 0, plain = 0, nested = 0, notset = 0;
    C_fkgp3_stinfo(set, name, &par, &plain, &nested, &notset);
    C_fkgp3_setmsg(84, set, name);
    // Same order as GPCOM.setinf, which message 85 also takes. A set of 6 entries with 2 nested
    // sets gives plain 3, as member 0 is not counted.
    const int32_t counts[3] = {plain, nested, par};
    DLM_msg_pcmsgi(85, 3, counts);
    C_fkgp3_dspapl(set);
    C_disp_compbr(2, set);
    shown[0] = set[0];
    shown[1] = set[1];
  }
  DLM_msg_clrfld(147);
  DLM_msg_clrlin(3);
  if (live(shown)) C_disp_compbr(1, shown);
  std::free(column1);
  std::free(column2);
  C_mgoper_rstrvs();
  return kind;
}

// State 1 has no set on show and accepts picks; state 2 has one highlighted and accepts yes as
// well. If parents 0 and 3 of an element qualify, the pick shows 0, the first yes searches from 1
// and shows 3, and the next searches from 4 and gives message 86.
extern "C" void C_fkgp3_squery(int32_t* attention) {
  DLM_menu_setid(6);
  int32_t state = 1, index = -1, kind = 0;
  int32_t picked[2] = {0, 0};  // the element whose sets are walked
  bool prompt = true;
  for (;;) {
    int32_t mask = state == 1 ? 0x01 : 0x09;
    if (prompt) {
      if (state == 1) {
        DLM_msg_pcmsg(91);
      } else {
        DLM_msg_pcmsg(92);
        show_current();
      }
    } else {
      mask = 0x01;  // after message 86: picks only, without the prompt again
    }
    kind = wait(mask + 0x8000000);
    DLM_msg_clrlin(10);
    if (kind == kPick) {
      prompt = true;
      if (live(GPCOM.setptr)) C_disp_compbr(1, GPCOM.setptr);
      int32_t e[2] = {0, 0}, type = 0, a = 0, b = 0;
      double point[2];
      DLM_attn_select(e, &type, &a, &b, point);
      int32_t p[2];
      index = live(e) ? qualifying_parent(e, 0, p) : -1;
      if (index < 0) {
        DLM_msg_pcmsg(87);
        state = 1;
        continue;
      }
      GPCOM.setptr[0] = p[0];
      GPCOM.setptr[1] = p[1];
      C_disp_compbr(2, GPCOM.setptr);
      current_info();
      state = 2;
      picked[0] = e[0];
      picked[1] = e[1];
      continue;
    }
    if (kind == kYes && state == 2) {
      int32_t p[2];
      // Kept apart from index until it is known to be valid, so that running out of parents leaves
      // the last set current and highlighted.
      const int32_t next = qualifying_parent(picked, index + 1, p);
      if (next < 0) {
        DLM_msg_pcmsg(86);
        prompt = false;
        continue;
      }
      C_disp_compbr(1, GPCOM.setptr);
      GPCOM.setptr[0] = p[0];
      GPCOM.setptr[1] = p[1];
      index = next;
      C_disp_compbr(2, GPCOM.setptr);
      current_info();
      continue;
    }
    if (kind == kMenu) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == 1) {
        if (live(GPCOM.setptr)) C_disp_compbr(1, GPCOM.setptr);
        DLM_menu_enabled(0, 6, 1, 1);
        const int32_t r = C_fkgp3_qrylist();
        DLM_menu_enabled(1, 6, 1, 1);
        DLM_menu_change(6, 1, 0);
        // The highlight was taken off before the list opened, so the query starts again at state 1
        // and needs a new pick.
        if (r == kPopup) {
          state = 1;
          prompt = true;
          continue;
        }
        kind = r;
        break;
      }
      kind = kMenu;
      break;
    }
    if (kind == kEnd) break;
  }
  // Only state 2 has a highlight to take off. GPCOM.setptr itself is kept, so a set show chosen
  // next starts from this set.
  if (state == 2 && live(GPCOM.setptr)) C_disp_compbr(1, GPCOM.setptr);
  DLM_msg_clrlin(3);
  *attention = kind;
}
