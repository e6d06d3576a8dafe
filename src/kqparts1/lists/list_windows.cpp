// KQPARTS1: the library list (window 65), the sort window (75) and the view list (72).
//
// The library list holds its lines itself, in registration order and in the order
// shown, so that sorting A-Z, Z-A or back to registration order needs no new reading;
// the order chosen lives in the sort window's record. A choice is mapped back to the
// library's registration number before its record is read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_lists.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/lists/list_windows.h"
#include "src/kqparts1/parts/messages.h"

namespace {

// The low part is the text number: 0x12d is 301 and 0x131 is 305.
constexpr uint32_t kText301 = 0x3200012d, kText305 = 0x32000131;

// Each entry of shown is an index into lines, so sorting moves only the numbers. While held is
// false both are empty and a displayed line is itself the registration number.
struct HeldList {
  bool held = false;                 // ppp_sortavail
  std::vector<std::string> lines;    // registration order
  std::vector<int32_t> shown;        // display position -> registration index
};
// One list for the whole library: PARTS_POP_list_lib fills it and the window's cleanup empties it.
HeldList g_libs;

// The order sits in bits 2 and 3: 0 is registration order, 1 is A-Z and 2 is Z-A. Flags of 0x6
// therefore give 1.
int32_t order_of(int32_t flags) { return (flags >> 2) & 3; }

}  // namespace

// Moves the window to the position its flags ask for and keeps its size; one already mapped stays
// where it is. Returns 1, or 0 with the signal set. Success leaves the signal alone, so callers
// set it themselves.
int32_t PARTS_POP_place(int32_t* signal, const PARTS_POP_WINFO& record) {
  if (record.flags & kMapped) return 1;
  int32_t rect[4] = {0, 0, 0, 0};
  int32_t x = 0, y = 0;
  if (DLM_pop_GetObjectSize(record.id, 0, rect) != 0) return *signal = kSigPopFailed, 0;
  PARTS_POP_get_position(flag_position(record.flags), rect[2], rect[3], &x, &y);
  if (DLM_pop_SetObjectSize(record.id, 0, x, y, rect[2], rect[3]) != 0) return *signal = kSigPopFailed, 0;
  return 1;
}

int32_t PARTS_POP_compare_atoz(const char* a, const char* b) {
  const int c = std::strcmp(a, b);  // bytes as unsigned, whatever the locale
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
// Negating is enough, as the A-Z comparison returns just -1, 0 or 1.
int32_t PARTS_POP_compare_ztoa(const char* a, const char* b) { return -PARTS_POP_compare_atoz(a, b); }

int32_t PARTS_POP_is_sort_available() { return g_libs.held ? 1 : 0; }

int32_t PARTS_POP_is_internal_pos(int32_t line) {
  if (!g_libs.held || line < 1 || line > static_cast<int32_t>(g_libs.shown.size())) return line;
  return g_libs.shown[static_cast<std::size_t>(line) - 1] + 1;
}

void PARTS_POP_free_liblist() { g_libs = HeldList{}; }

int32_t PARTS_POP_sort_list(int32_t* signal, int32_t window, int32_t list, int32_t order) {
  auto& s = g_libs.shown;
  // Every sort starts from registration order, which is also the final order when neither A-Z nor
  // Z-A is asked for.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int32_t>(i);
  const auto& l = g_libs.lines;
  // The sort is stable in both directions, so equal lines keep their registration order. For B, A,
  // B, order 1 gives indexes 1, 0, 2 and order 2 gives 0, 2, 1; reversing the first result would
  // swap the two equal lines.
  if (order == 1 || order == 2)
    std::stable_sort(s.begin(), s.end(), [&](int32_t a, int32_t b) {
      const int32_t c = PARTS_POP_compare_atoz(l[static_cast<std::size_t>(a)].c_str(), l[static_cast<std::size_t>(b)].c_str());
      return order == 1 ? c < 0 : c > 0;
    });
  *signal = kSigOk;
  // The old lines have to go first, because the loop below appends the whole list again.
  if (DLM_pop_DelListItem(window, list, 0, 0) != 0) return *signal = kSigPopFailed, 0;
  for (int32_t i : s)
    if (DLM_pop_LBoxAddEnd(window, list, l[static_cast<std::size_t>(i)].c_str()) != 0) return *signal = kSigPopFailed, 0;
  return 1;
}

// Reads the library lines, keeps them in g_libs and shows them in the order last chosen. Returns 0
// with signal 20 when there are none; request word 3 holds the number read.
int32_t PARTS_POP_list_lib(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  *signal = kSigOk;
  PARTSC3.w[35] = 0;
  PARTS_POP_free_liblist();
  std::vector<std::string> lines;
  // Reads pages of 25 lines until one is short: 60 libraries take pages of 25, 25 and 10. With
  // exactly 50 the third read brings nothing and ends the loop. Lines are copied out before the
  // next page is read.
  for (int32_t first = 1;; first += 25) {
    int32_t count = 0;
    if (C_parts_getlibs(first, first + 24, &count) != 0 || count <= 0) break;
    const int32_t take = std::min(count, 25);
    for (int32_t i = 1; i <= take; ++i) lines.emplace_back(kq_parts_page_line(i));
    if (count < 25) break;
  }
  request->w[3] = static_cast<int32_t>(lines.size());
  if (lines.empty()) return *signal = 20, 0;
  // The display arrays: without room for them the lines are shown as read and the
  // list cannot be sorted.
  void* room = C_subcore_malloc(sizeof(int32_t) * 2 * lines.size());
  // Lines are added as they were read and held stays false, so the sort button is answered with a
  // message and a chosen line needs no mapping.
  if (room == nullptr) {
    int32_t added = 0;
    for (const std::string& l : lines) {
      if (DLM_pop_LBoxAddEnd(window, list, l.c_str()) != 0) {
        *signal = kSigPopFailed;
        break;
      }
      ++added;
    }
    PARTSC3.w[35] = added;
    return *signal == kSigOk ? 1 : 0;
  }
  // The block served only to test for room; the vectors below allocate their own.
  std::free(room);
  g_libs.held = true;
  g_libs.lines = std::move(lines);
  // Sized from g_libs.lines, because the local vector has just been moved from.
  g_libs.shown.resize(g_libs.lines.size());
  PARTSC3.w[35] = static_cast<int32_t>(g_libs.lines.size());
  PARTS_POP_WINFO sort{};
  int32_t st = 0;
  PARTS_POP_is_winfo(&sort, &st, 75);
  // Without a registered sort record the list opens in registration order.
  if (st != kSigOk) sort.flags = 0;
  PARTS_POP_sort_list(signal, window, list, order_of(sort.flags));
  return *signal == kSigOk ? 1 : 0;
}

int32_t PARTS_POP_set_sellib(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  static char line_text[kq::parts::kLineBytes + 1];
  int32_t line = 0;
  if (DLM_pop_SelListItem(window, list, &line, line_text) != 0 || line < 1) return *signal = kSigPopFailed, 0;
  // The displayed line has to be mapped before the record is read, or a sorted list would give
  // another library's record.
  const int32_t number = PARTS_POP_is_internal_pos(line);
  unsigned char record[784];
  if (C_parts_getlibdt(number, record) != 0) return *signal = 20, 0;
  std::memset(request->b + 16, 0, 8);
  std::memcpy(request->b + 16, record, 8);
  // C_parts_dsplibs reads the chosen library's record by this number.
  request->w[3] = number;
  request->w[2] = 0;
  *signal = kSigOk;
  return 1;
}

// Places the window, fills the list and sets the number of lines as a label. The signal is set to
// kSigOk at the end, so a failed message does not stop the window from opening.
int32_t PARTS_POP_create_libwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  if (!PARTS_POP_place(signal, record)) return 0;
  if (PARTS_POP_is_extend() != 0 &&
      (DLM_pop_SetVisibleFlag(w, 6, 0) != 0 || DLM_pop_SetEnabledFlag(w, 6, 1) != 0))
    return *signal = kSigPopFailed, 0;
  if (!PARTS_POP_list_lib(signal, w, 1, request)) return 0;
  char count[16];
  std::snprintf(count, sizeof count, "%d", request->w[3]);
  if (DLM_pop_SetLabel(w, 5, count) != 0) return *signal = kSigPopFailed, 0;
  PARTS_POP_set_message(signal, w, 2, kText301, 0, nullptr);
  *signal = kSigOk;
  return 1;
}

// Waits for events until one ends the window. A choice from the list returns what
// PARTS_POP_set_sellib returns; the other ways out return 0 with the reason in the signal.
int32_t PARTS_POP_notify_libwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  DLM_pop_SetObjectEvent(w, 1, 13);
  int32_t presses = 0;
  // Ten rows are assumed when the record's flags give no number.
  const int32_t rows = flag_rows(record.flags) > 0 ? flag_rows(record.flags) : 10;
  for (;;) {
    int32_t att[16] = {};
    DLM_attn_attn(0x40, att);
    if (att[0] == 5) return *signal = kSigMenu, 0;
    if (att[0] == 6) return *signal = kSigFunctionKey, 0;
    if (att[0] != 10) continue;
    int32_t ew = 0, eo = 0, type = 0;
    const int32_t detail = DLM_pop_QryEventType(&ew, &eo, &type);
    if (ew != w) continue;
    if (type == 4) {
      if (eo == 6) {
        // Each press moves on by one windowful: with 10 rows the lines are 1, 11, 21.
        const int32_t line = rows * presses++ + 1;
        if (flag_mode(record.flags) == 3) DLM_pop_SetListHighlight(w, 1, 3, &line);
        else DLM_pop_SetListPosition(w, 1, 1, 0, &line);
      } else if (eo == 8) {
        request->w[3] = 0;
        return *signal = kSigCancelled, 0;
      } else if (eo == 9) {
        if (!PARTS_POP_is_sort_available()) {
          int32_t s = 0;
          PARTS_POP_set_message(&s, w, 2, kText305, 0, nullptr);
          continue;
        }
        // The sort window gets a request of its own, so that it cannot overwrite the one this
        // window answers with.
        PARTS_POP_REQUEST own{};
        const int32_t r = C_parts_winadmin(0x1000000, 0, PARTSCOM.w[76], 0, 0, &own);
        if (r == 0) {
          PARTS_POP_WINFO sort{};
          int32_t st = 0;
          PARTS_POP_is_winfo(&sort, &st, 75);
          // Bit 0x2 is set by the sort window when its order was confirmed. Only then is the list
          // sorted again.
          if (st == kSigOk && (sort.flags & 0x2)) PARTS_POP_sort_list(&st, w, 1, order_of(sort.flags));
        } else if (r == 5) {
          // A menu or function key pressed in the sort window ends this window too, with the
          // matching signal.
          return *signal = kSigMenu, 0;
        } else if (r == 6) {
          return *signal = kSigFunctionKey, 0;
        }
      } else {
        return *signal = kSigNoAction, 0;
      }
    } else if (type == 7 && eo == 1 && (detail == 13 || detail == 21)) {
      return PARTS_POP_set_sellib(signal, w, 1, request);
    }
  }
}

// The held lines may go only once the window is done, as mapping a chosen line still needs them.
void PARTS_POP_cleanup_libwin(PARTS_POP_WINFO, PARTS_POP_REQUEST*) { PARTS_POP_free_liblist(); }

int32_t PARTS_POP_create_sortwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST*) {
  if (!PARTS_POP_place(signal, record)) return 0;
  const int32_t order = order_of(record.flags);
  // Presses the button of the current order, matching PARTS_POP_notify_sortwin: button 3 is A-Z, 2
  // is Z-A and 4 is registration order.
  const int32_t button = order == 1 ? 3 : order == 2 ? 2 : 4;
  if (DLM_pop_SetButtonFlag(record.id, button, 1) != 0) return *signal = kSigPopFailed, 0;
  *signal = kSigOk;
  return 1;
}

namespace {
// Writes the sort record back (saved when it is not registered); 1, or 0 and the signal.
int32_t write_back(int32_t* signal, const PARTS_POP_WINFO& r) {
  int32_t st = 0;
  // Updating is tried first; a record that cannot be updated is saved instead, and only a failure
  // of both reaches the caller.
  PARTS_POP_update_winfo(&st, &r);
  if (st != kSigOk) {
    st = 0;
    PARTS_POP_save_winfo(&st, &r);
    if (st != kSigOk) return *signal = st, 0;
  }
  return 1;
}
}  // namespace

int32_t PARTS_POP_notify_sortwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST*) {
  const int32_t w = record.id, at_entry = order_of(record.flags);
  PARTS_POP_WINFO copy = record;
  // Clears bits 2 and 3 before setting the new order, leaving the other flags alone: 0x6 with
  // order 2 becomes 0xA.
  auto set_order = [&](int32_t o) { copy.flags = (copy.flags & ~0xC) | (o << 2); };
  for (;;) {
    int32_t att[16] = {};
    DLM_attn_attn(0x40, att);
    if (att[0] == 5) return *signal = kSigMenu, 0;
    if (att[0] == 6) return *signal = kSigFunctionKey, 0;
    if (att[0] != 10) continue;
    int32_t ew = 0, eo = 0, type = 0;
    DLM_pop_QryEventType(&ew, &eo, &type);
    if (ew != w || type != 4) continue;
    // The order buttons change only the local copy. Nothing is stored until button 5 confirms or
    // button 6 cancels.
    if (eo == 2) set_order(2);
    else if (eo == 3) set_order(1);
    else if (eo == 4) set_order(0);
    else if (eo == 5) {
      // Marks the order as confirmed, which the library list checks before it sorts again.
      copy.flags |= 0x2;
      *signal = kSigOk;
      return write_back(signal, copy);
    } else if (eo == 6) {
      // Cancelling is written back too: without the mark and with the order found at entry, so the
      // library list stays as it is.
      copy.flags &= ~0x2;
      set_order(at_entry);
      if (!write_back(signal, copy)) return 0;
      return *signal = kSigCancelled, 0;
    }
  }
}

// Adds one line for each active view and puts the drawing id, or "No name", into the request. A
// failure after the first line keeps what was listed and gives signal 23; one before it returns 0.
int32_t PARTS_POP_list_view(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  int32_t count = 0;
  if (C_cel_gtavcnt(&count) != 0 || count < 1) return *signal = 20, 0;
  int32_t listed = 0;
  *signal = kSigOk;
  for (int32_t n = 1; n <= count; ++n) {
    int32_t rec[8] = {}, st = 0;
    if (C_cel_gtavinf(0, n, rec, &st) != 0) {
      *signal = 20;
      if (listed == 0) return 0;
      break;
    }
    const int32_t view[2] = {MD.current, rec[0]};
    char name[9] = {};
    int32_t length = 0;
    if (C_meqry_vuid(2, view, name, &length) != 0) length = 0;
    // The length is limited to 8, the last index of the buffer, and a failed name query gives an
    // empty name.
    name[std::clamp(length, 0, 8)] = '\0';
    char line[128];
    if (PARTS_POP_is_extend() != 0)
      std::snprintf(line, sizeof line, "  %s      [VIEW_ID/%10d] [VIEW_PTR/%12ld]", name, rec[1],
                    static_cast<long>(rec[0]));
    else
      std::snprintf(line, sizeof line, "%s", name);
    if (DLM_pop_LBoxAddEnd(window, list, line) != 0) {
      *signal = kSigPopFailed;
      if (listed == 0) return 0;
      break;
    }
    ++listed;
  }
  std::memset(request->b + 16, 0, 512);
  char id[21] = {};
  C_parts_paglval(31, 4, id);
  bool blank = true;
  // Blanks and zero bytes both count as empty, so an id of 20 blanks is shown as "No name".
  for (char c : std::string(id, 20)) blank = blank && (c == ' ' || c == '\0');
  if (blank) std::memcpy(request->b + 16, "No name", 7);
  else std::memcpy(request->b + 16, id, 20);
  request->w[3] = listed;
  *signal = listed == count ? kSigOk : 23;  // some views could not be listed
  return 1;
}

// Reads the view record again by the chosen line. This list is not sorted, so the line is the
// view's number and needs no mapping.
int32_t PARTS_POP_set_selview(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  static char line_text[kq::parts::kLineBytes + 1];
  int32_t line = 0;
  if (DLM_pop_SelListItem(window, list, &line, line_text) != 0 || line < 1) return *signal = kSigPopFailed, 0;
  int32_t rec[8] = {}, st = 0;
  // A view whose record cannot be read is no choice: the window ends with a failure
  // instead of handing back an empty view.
  if (C_cel_gtavinf(0, line, rec, &st) != 0) {
    std::memset(request->b + 16, 0, 512);
    return *signal = 20, 0;
  }
  const int32_t view[2] = {MD.current, rec[0]};
  char name[8] = {};
  int32_t length = 0;
  C_meqry_vuid(2, view, name, &length);
  std::memset(request->b + 16, 0, 4);
  // At most 4 characters of the name are passed on; the field was cleared first, so a shorter name
  // is followed by zeros.
  std::memcpy(request->b + 16, name, static_cast<std::size_t>(std::clamp(length, 0, 4)));
  request->w[3] = line;
  // C_parts_dspviewl returns this word as the second word of its view.
  request->w[2] = rec[0];
  *signal = kSigOk;
  return 1;
}

int32_t PARTS_POP_create_viewwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  if (!PARTS_POP_place(signal, record)) return 0;
  // A partly filled list still returns 1, so the window opens with the views that could be listed.
  if (!PARTS_POP_list_view(signal, w, 5, request)) return 0;
  char shown[41] = {};
  // Forty bytes go into a zeroed buffer of 41, which leaves a closing zero for the label.
  std::memcpy(shown, request->b + 16, 40);
  if (DLM_pop_SetLabel(w, 3, shown) != 0) return *signal = kSigPopFailed, 0;
  PARTS_POP_set_message(signal, w, 1, kText301, 0, nullptr);
  *signal = kSigOk;
  return 1;
}

int32_t PARTS_POP_notify_viewwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  DLM_pop_SetObjectEvent(w, 5, 13);
  for (;;) {
    int32_t att[16] = {};
    DLM_attn_attn(0x40, att);
    if (att[0] == 5) return *signal = kSigMenu, 0;
    if (att[0] == 6) return *signal = kSigFunctionKey, 0;
    if (att[0] != 10) continue;
    int32_t ew = 0, eo = 0, type = 0;
    const int32_t detail = DLM_pop_QryEventType(&ew, &eo, &type);
    if (ew != w) continue;
    // Any button ends this window: button 6 as a cancel, the others with kSigNoAction.
    if (type == 4) return *signal = eo == 6 ? kSigCancelled : kSigNoAction, 0;
    if (type == 7 && eo == 5 && (detail == 13 || detail == 21)) return PARTS_POP_set_selview(signal, w, 5, request);
  }
}
