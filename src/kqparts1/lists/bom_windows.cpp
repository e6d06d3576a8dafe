// KQPARTS1: the bill-of-materials windows: the BOM window (100), the list-out window
// (101), the format list (102) and the format information (103).
//
// The table, its editing modes, formats and output are the second parts library's;
// these handlers lay the windows out and hand the user's choices over. The formats are
// read once and kept for the life of the library. The BOM window's drawing area 6
// is freed on every end of the window, and by the clean-up when its display fails.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/parts_bom.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/lists/list_windows.h"
#include "src/kqparts1/parts/messages.h"

namespace {

constexpr uint32_t kText301 = 0x3200012d, kText349 = 0x3200015d, kText350 = 0x3200015e, kText351 = 0x3200015f,
                   kText352 = 0x32000160, kText358 = 0x32000166, kText417 = 0x320001a1, kText422 = 0x320001a6;
constexpr int32_t kMaxColumns = (KQ_BOM_FORMAT - 2224) / 24;  // 58 columns fit the record

int32_t g_bomstart = 0;             // formats loaded, 0 until the first load
// Holds g_bomstart records of KQ_BOM_FORMAT bytes, back to back. Pointers handed out by
// PARTS_POP_get_bomformat point into it and die with PARTS_POP_forget_bomformats.
unsigned char* g_bomdata = nullptr;  // kept for the life of the library

// Copies the bytes instead of casting the pointer, so the offset need not be aligned for the type.
int32_t word(const unsigned char* f, std::size_t at) {
  int32_t v = 0;
  std::memcpy(&v, f + at, 4);
  return v;
}
double real(const unsigned char* f, std::size_t at) {
  double v = 0;
  std::memcpy(&v, f + at, 8);
  return v;
}
// A field that fills its whole width has no terminating zero; strnlen stops at the width.
std::string text(const unsigned char* f, std::size_t at, std::size_t width) {
  const char* p = reinterpret_cast<const char*>(f + at);
  return std::string(p, strnlen(p, width));
}
// The stored count is clamped before it is used as a loop bound: 70 becomes 58 and -1 becomes 0,
// so column reads stay inside the record.
int32_t columns(const unsigned char* f) { return std::clamp<int32_t>(word(f, 2216), 0, kMaxColumns); }
// A column entry takes 24 bytes: the item code at 0, the width as a double at 8 and the alignment
// at 16.
int32_t column_code(const unsigned char* f, int32_t i) { return word(f, 2224 + 24 * static_cast<std::size_t>(i)); }

// The title of a column's item (false for a code that names no item).
bool column_title(const unsigned char* f, int32_t code, std::string* out) {
  // Titles are 50 bytes apart, in two runs. Code 3 reads at 212 + 150 = 362, and code 102 at 1216
  // + 100 = 1316.
  if (code >= 0 && code <= 19) *out = text(f, 212 + 50 * static_cast<std::size_t>(code), 50);
  else if (code >= 100 && code <= 119) *out = text(f, 1216 + 50 * static_cast<std::size_t>(code - 100), 50);
  else if (code == 1001) *out = text(f, 50, 50);
  else if (code == 10000) *out = text(f, 0, 50);
  else if (code == 10001) *out = text(f, 100, 50);
  else return false;
  return true;
}

// Accepts the same codes as column_title, and the two must stay in step because
// PARTS_POP_set_bominfo needs both for a column. Numbers shown start at 1: code 0 gives "FIELD[
// 1]" and code 119 gives "LIST[20]".
bool item_name(int32_t code, std::string* out) {
  char buf[32];
  if (code >= 0 && code <= 19) std::snprintf(buf, sizeof buf, "FIELD[%2d]", code + 1);
  else if (code >= 100 && code <= 119) std::snprintf(buf, sizeof buf, "LIST[%2d]", code - 99);
  else if (code == 1001) std::snprintf(buf, sizeof buf, "PARTSID");
  else if (code == 10000) std::snprintf(buf, sizeof buf, "SEQNO");
  else if (code == 10001) std::snprintf(buf, sizeof buf, "QTY");
  else return false;
  *out = buf;
  return true;
}

// Also cuts a string longer than w, so the result is exactly w characters.
void pad_to(std::string& s, std::size_t w) { s.resize(w, ' '); }

void message(int32_t window, int32_t object, uint32_t number) {
  int32_t s = 0;
  PARTS_POP_set_message(&s, window, object, number, 0, nullptr);
}

}  // namespace

// One width serves all columns: the longest title, but at least 9, the length of "FIELD[20]", plus
// 2 blanks. Titles of 4 and 12 characters give 14; titles of 9 or fewer give 11.
int32_t PARTS_POP_calc_itemsize(const unsigned char* format) {
  std::size_t longest = 0, previous = 0;
  for (int32_t i = 0; i < columns(format); ++i) {
    std::string t;
    // A column of an unknown item counts with the length of the one before it (none
    // before the first: 0).
    const std::size_t len = column_title(format, column_code(format, i), &t) ? t.size() : previous;
    longest = std::max(longest, len);
    // The carried length is never above the longest so far, so an unknown item cannot widen the
    // columns.
    previous = len;
  }
  return static_cast<int32_t>(std::max<std::size_t>(longest, 9) + 2);
}

// The old button is cleared before the new one is lit, so choosing the same button again leaves it
// lit. A current value of 0 means none is lit.
void PARTS_POP_change_menu(int32_t window, int32_t button, int32_t* current) {
  if (*current != 0) DLM_pop_SetButtonFlag(window, *current, 0);
  DLM_pop_SetButtonFlag(window, button, 1);
  *current = button;
}

// Numbers start at 1, as list lines do. Before the first load g_bomstart is 0, so any number is
// refused.
const unsigned char* PARTS_POP_get_bomformat(int32_t* signal, int32_t number) {
  if (number < 1 || number > g_bomstart) return *signal = kSigOutOfRange, nullptr;
  *signal = kSigOk;
  return g_bomdata + KQ_BOM_FORMAT * static_cast<std::size_t>(number - 1);
}

// Resetting the count as well makes the next PARTS_POP_list_bomformat read the formats again.
void PARTS_POP_forget_bomformats() {
  std::free(g_bomdata);
  g_bomdata = nullptr;
  g_bomstart = 0;
}

// On entry w[3] is the line to highlight, on success it becomes the number of lines added. The
// signal tells a full list (kSigOk) from a shortened one (23); both return 1.
int32_t PARTS_POP_list_bomformat(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request) {
  if (request->w[3] < 1) return *signal = kSigOther, 0;
  // The globals are set only after a successful load, so a failure leaves the cache empty and the
  // next call tries again.
  if (g_bomstart == 0) {
    int32_t count = 0;
    if (C_parts_gtbomcnt(&count) != 0 || count < 1) return *signal = kSigPopFailed, 0;
    auto* array = static_cast<unsigned char*>(C_subcore_malloc(KQ_BOM_FORMAT * static_cast<std::size_t>(count)));
    if (array == nullptr) return *signal = kSigNoMemory, 0;
    int32_t loaded = 0;
    if (C_parts_gtbomdt(1, count, &loaded, array) != 0 || loaded < 1) {
      std::free(array);
      return *signal = kSigPopFailed, 0;
    }
    g_bomdata = array;
    // The smaller number is kept, so the count never exceeds the records the array was allocated
    // for.
    g_bomstart = std::min(loaded, count);
  }
  int32_t added = 0;
  for (int32_t i = 0; i < g_bomstart; ++i) {
    const std::string name = text(g_bomdata + KQ_BOM_FORMAT * static_cast<std::size_t>(i), 150, 22);
    // A list box that refuses a line ends the filling. What was added before stays usable, and
    // only a refusal of the first line is a failure.
    if (DLM_pop_LBoxAddEnd(window, list, name.c_str()) != 0) {
      if (added == 0) return *signal = kSigPopFailed, 0;
      break;
    }
    ++added;
  }
  if (added < request->w[3]) return *signal = kSigPopFailed, 0;
  const int32_t line = request->w[3];
  if (DLM_pop_SetListPosition(window, list, 1, 0, &line) != 0 || DLM_pop_SetListHighlight(window, list, 3, &line) != 0)
    return *signal = kSigPopFailed, 0;
  request->w[3] = added;
  *signal = added == g_bomstart ? kSigOk : 23;
  return 1;
}

int32_t PARTS_POP_change_bomformat(int32_t* signal, int32_t window, int32_t list) {
  int32_t line = -1;
  if (DLM_pop_GetListHighlight(window, list, &line) != 0 || line < 1) return *signal = kSigPopFailed, 0;
  // The list was filled in cache order, so the highlighted line is also the format number.
  const unsigned char* format = PARTS_POP_get_bomformat(signal, line);
  // Replaces the out-of-range signal, so the caller can tell an unknown format from a list without
  // a highlight, which gives kSigPopFailed.
  if (format == nullptr) return *signal = kSigOther, 0;
  C_parts_tblinit();
  C_parts_tblset(line, format);
  *signal = kSigOk;
  return 1;
}

int32_t PARTS_POP_set_bominfo(int32_t* signal, int32_t window, PARTS_POP_REQUEST* request) {
  const unsigned char* f = PARTS_POP_get_bomformat(signal, request->w[3]);
  if (f == nullptr) return *signal = kSigOther, 0;
  const std::size_t w = static_cast<std::size_t>(PARTS_POP_calc_itemsize(f));
  const int32_t n = columns(f);
  *signal = kSigOk;
  // A failed call marks the signal but does not stop the filling, and later successes do not clear
  // the mark.
  auto fail = [&](int32_t r) {
    if (r != 0) *signal = kSigPopFailed;
  };
  // Room for n columns of w characters and one more, at 7 units each: 4 columns of 14 give (56 +
  // 1) * 7 = 399.
  fail(DLM_pop_SetListWidth(window, 13, static_cast<int32_t>((static_cast<std::size_t>(n) * w + 1) * 7)));
  fail(DLM_pop_SetLabel(window, 2, text(f, 150, 22).c_str()));
  auto letter = [](int32_t c) { return c == 0 ? "M" : c == 1 ? "L" : c == 2 ? "H" : ""; };
  // Codes 0 and 2 give "M,H"; an unknown code leaves its side of the comma empty.
  fail(DLM_pop_SetLabel(window, 6, (std::string(letter(word(f, 172))) + "," + letter(word(f, 176))).c_str()));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-8.2f", real(f, 184));
  fail(DLM_pop_SetLabel(window, 4, buf));
  std::snprintf(buf, sizeof buf, "%s,%-8.2f", word(f, 192) == 1 ? "UP" : "DOWN", real(f, 200));
  fail(DLM_pop_SetLabel(window, 8, buf));
  // The rows of the list, in the order they are added: titles, item names, widths and alignments.
  std::string lines[4];
  for (int32_t i = 0; i < n; ++i) {
    const std::size_t at = 2224 + 24 * static_cast<std::size_t>(i);
    const int32_t code = word(f, at);
    std::string t, name;
    if (column_title(f, code, &t) && item_name(code, &name)) {
      // Since w is at least 2 more than the longest title or name, neighbouring columns stay
      // apart.
      pad_to(t, w);
      pad_to(name, w);
      lines[0] += t;
      lines[1] += name;
    }
    // The width, cut to the column: a value wider than the column never runs over.
    std::snprintf(buf, sizeof buf, "%-8.2f", real(f, at + 8));
    std::string width = buf;
    pad_to(width, w);
    lines[2] += width;
    const int32_t align = word(f, at + 16);
    if (align >= 1 && align <= 3)
      lines[3] += std::string(align == 1 ? "L" : align == 2 ? "C" : "R") + std::string(w - 1, ' ');
  }
  for (const std::string& l : lines) fail(DLM_pop_LBoxAddEnd(window, 13, l.c_str()));
  return *signal == kSigOk ? 1 : 0;
}

int32_t PARTS_POP_create_bomwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  if (!PARTS_POP_place(signal, record)) return 0;
  // Bits 2 and 3 of the flags choose the button to light: flags 8 give 8 >> 2 = 2, button 7.
  // Groups 0 and 3 both light button 10.
  const int32_t group = (record.flags >> 2) & 3;
  char rows[16];
  std::snprintf(rows, sizeof rows, "%d", flag_rows(record.flags));
  // The order matters, as the chain stops at the first failure: the table is built only once the
  // button and the row count are set.
  if (DLM_pop_SetButtonFlag(w, group == 1 ? 11 : group == 2 ? 7 : 10, 1) != 0 ||
      DLM_pop_SetKeyinText(w, 8, rows) != 0 || C_parts_mkbomtbl(w, request) != 0)
    return *signal = kSigPopFailed, 0;
  *signal = kSigOk;
  return 1;
}

void PARTS_POP_cleanup_bomwin(PARTS_POP_WINFO record, PARTS_POP_REQUEST*) { DLM_pop_FreeDrawArea(record.id, 6); }

// code holds what the last table mode returned: 5 and 6 end the window, 10 means a window event to
// look at, and anything else starts the edit mode again. Endings break out of the loop rather than
// return, so the clean-up after it always runs.
int32_t PARTS_POP_notify_bomwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id, v = request->w[3];
  int32_t current = 0, result = 0;
  auto edit = [&] {
    PARTS_POP_change_menu(w, 14, &current);
    return C_parts_tbledit(w);
  };
  // Button 25 is usable only while at least one of the two switches, w[150] or w[151], is on.
  auto enable_execute = [&] { DLM_pop_SetEnabledFlag(w, 25, TABLE.w[150] == 1 || TABLE.w[151] == 1 ? 1 : 0); };
  int32_t code = edit();
  for (;;) {
    if (code == 5) {
      *signal = kSigMenu;
      break;
    }
    if (code == 6) {
      *signal = kSigFunctionKey;
      break;
    }
    if (code != 10) {
      code = edit();
      continue;
    }
    int32_t ew = 0, eo = 0, type = 0;
    DLM_pop_QryEventType(&ew, &eo, &type);
    // Another window's event stays the current event until the next wait: asking
    // again would see it for ever, so the edit mode waits anew.
    if (ew != w || type != 4) {
      code = edit();
      continue;
    }
    // Buttons 14 to 17 each start their own table mode. The button is lit first, because the mode
    // call returns only with the next thing to handle.
    if (eo >= 14 && eo <= 17) {
      PARTS_POP_change_menu(w, eo, &current);
      code = eo == 14 ? C_parts_tbledit(w) : eo == 15 ? C_parts_tbladd(w) : eo == 16 ? C_parts_tblmove(w)
                                                                                       : C_parts_tbldelet(w);
      continue;
    }
    if (eo == 18) {
      *signal = kSigCancelled;
      break;
    }
    if (eo == 20 || eo == 21) {
      int32_t& sw = TABLE.w[eo == 20 ? 150 : 151];
      // Any value other than 1 counts as off, so the first press always gives 1.
      sw = sw == 1 ? 0 : 1;
      if (eo == 20) {
        if (sw == 1) C_parts_dsptxti(kText417, PartsIntInserts{1, {v}});
        else C_parts_clrtxt(kText417);
      }
      enable_execute();
      code = edit();
      continue;
    }
    if (eo == 25) {
      const bool details = TABLE.w[150] == 1, output = TABLE.w[151] == 1;
      // Tested here too, because enable_execute runs only after a switch has been pressed.
      if (!details && !output) {
        code = edit();
        continue;
      }
      // With both switches on, the output is made before the details, and the window then ends
      // with result 1.
      if (output) C_parts_tbloutpt();
      if (details) C_parts_tbldetl(v);
      *signal = kSigOk;
      result = 1;
      break;
    }
    if (eo == 26) {
      PARTS_POP_REQUEST own{};
      // A menu pick or function key in the opened window ends this one with the same signal. Any
      // other outcome falls through to the edit mode.
      const int32_t sig = PARTS_POP_adminret_to_sig(C_parts_winadmin(0x2000008, 0, TABLE.w[143], 0, 0, &own));
      if (sig == kSigMenu || sig == kSigFunctionKey) {
        *signal = sig;
        break;
      }
    }
    code = edit();
  }
  if (current != 0) DLM_pop_SetButtonFlag(w, current, 0);
  DLM_pop_FreeDrawArea(w, 6);
  return result;
}

int32_t PARTS_POP_create_bomoutwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST*) {
  const int32_t w = record.id;
  // A window already mapped is neither placed nor initialised again, so the settings in TABLE
  // survive. On the first display C_parts_bomini runs before they are read below.
  if (!(record.flags & kMapped)) {
    if (!PARTS_POP_place(signal, record)) return 0;
    C_parts_bomini();
  }
  DLM_pop_SetVisibleFlag(w, 12, 1);
  char t[257] = {};
  // Choice n lights button n + 1. Key-in 5 belongs to choice 2 and key-in 6 to choice 3; a field
  // that does not belong to the choice is disabled.
  switch (TABLE.w[105]) {
    case 1:
      DLM_pop_SetButtonFlag(w, 2, 1);
      DLM_pop_SetEnabledFlag(w, 5, 0);
      DLM_pop_SetEnabledFlag(w, 6, 0);
      break;
    case 2:
      DLM_pop_SetButtonFlag(w, 3, 1);
      C_parts_tbitmctl(31, 5, t);
      DLM_pop_SetKeyinText(w, 5, t);
      DLM_pop_SetEnabledFlag(w, 6, 0);
      break;
    case 3:
      DLM_pop_SetButtonFlag(w, 4, 1);
      C_parts_tbitmctl(31, 6, t);
      DLM_pop_SetKeyinText(w, 6, t);
      DLM_pop_SetEnabledFlag(w, 5, 0);
      break;
    default: break;
  }
  DLM_pop_SetButtonFlag(w, 7, TABLE.w[104] == 1 ? 1 : 0);
  DLM_pop_SetKeyinNLSFlag(w, 9, 1);
  C_parts_tbitmctl(31, 9, t);
  // Works on the text the call before left in t, so these two calls and the display must keep
  // their order.
  C_parts_gtflpath(0, t, sizeof t);
  DLM_pop_SetKeyinText(w, 9, t);
  *signal = kSigOk;
  return 1;
}

int32_t PARTS_POP_notify_bomoutwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  // Hands over the settings from w[104] on, which include the two that the create handler showed.
  return C_parts_tbllsout(signal, record.id, request, &TABLE.w[104]);
}

int32_t PARTS_POP_create_bomformwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  if (!PARTS_POP_place(signal, record)) return 0;
  const int32_t flag = request->w[0];
  const int32_t r = PARTS_POP_list_bomformat(signal, w, 1, request);
  if (r == 0) return 0;
  // w[3] now holds the number of lines listed, no longer the line wanted, so the button is enabled
  // only with a real choice.
  if (DLM_pop_SetEnabledFlag(w, 2, request->w[3] > 1 ? 1 : 0) != 0) return *signal = kSigPopFailed, 0;
  // Read the list's signal before it is overwritten below: 23 means that not all formats fitted,
  // which is told to the user but is not a failure.
  if (*signal == 23) {
    message(w, 5, kText349);
  } else {
    message(w, 5, flag == 0 ? kText301 : kText422);
  }
  *signal = kSigOk;
  return r;
}

int32_t PARTS_POP_notify_bomformwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  const int32_t mask = 0x40 | (request->w[3] > 1 ? 0x08 : 0);  // the yes key only with a choice to make
  // The line last reported, so that the hint below appears only when the highlight moves to
  // another line.
  int32_t noted = -1;
  DLM_pop_GetListHighlight(w, 1, &noted);
  DLM_pop_SetObjectEvent(w, 1, 13);
  for (;;) {
    int32_t att[16] = {};
    DLM_attn_attn(mask, att);
    if (att[0] == 5) return *signal = kSigMenu, 0;
    if (att[0] == 6) return *signal = kSigFunctionKey, 0;
    int32_t ew = 0, eo = 0, type = 0, detail = 0;
    if (att[0] == 10) {
      detail = DLM_pop_QryEventType(&ew, &eo, &type);
      if (ew != w) continue;
    } else if (att[0] != 4) {
      continue;
    }
    // The yes key and button 2 do the same. If the change fails the window stays open with a
    // message, and the user can choose again.
    if (att[0] == 4 || (type == 4 && eo == 2)) {
      int32_t s = 0;
      if (PARTS_POP_change_bomformat(&s, w, 1)) return *signal = kSigOk, 1;
      message(w, 5, s == kSigPopFailed ? kText352 : kText351);
    } else if (type == 4 && eo == 3) {
      int32_t h = -1;
      if (DLM_pop_GetListHighlight(w, 1, &h) != 0 || h < 1) {
        message(w, 5, kText352);
        continue;
      }
      // A separate request carries the highlighted line, because the caller's w[3] holds the
      // number of formats.
      PARTS_POP_REQUEST own{};
      own.w[3] = h;
      const int32_t sig = PARTS_POP_adminret_to_sig(
          C_parts_winadmin(0x2000004, 0, TABLE.w[134], TABLE.w[135], TABLE.w[136], &own));
      if (sig == kSigMenu || sig == kSigFunctionKey) return *signal = sig, 0;
      // Cancelling the information window is a normal way back, so it gives no message.
      if (sig != kSigOk && sig != kSigCancelled) message(w, 5, kText350);
    } else if (type == 4 && eo == 4) {
      // Only a format change that worked returns 1; cancelling, like a menu pick or function key,
      // returns 0.
      return *signal = kSigCancelled, 0;
    } else if (type == 7 && detail == 13) {
      int32_t h = -1;
      DLM_pop_GetListHighlight(w, 1, &h);
      // Event detail 13 is the one requested for the list before the loop. An unchanged or missing
      // highlight is passed over.
      if (h >= 1 && h != noted) {
        noted = h;
        message(w, 5, kText358);
      }
    }
  }
}

int32_t PARTS_POP_create_bominfowin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  if (!PARTS_POP_place(signal, record)) return 0;
  return PARTS_POP_set_bominfo(signal, record.id, request);
}

// Any button of this window closes it: button 14 signals kSigCancelled and the others
// kSigNoAction. The return value is 0 in each case, so the caller has to go by the signal.
int32_t PARTS_POP_notify_bominfowin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST*) {
  for (;;) {
    int32_t att[16] = {};
    DLM_attn_attn(0x40, att);
    if (att[0] == 5) return *signal = kSigMenu, 0;
    if (att[0] == 6) return *signal = kSigFunctionKey, 0;
    if (att[0] != 10) continue;
    int32_t ew = 0, eo = 0, type = 0;
    DLM_pop_QryEventType(&ew, &eo, &type);
    if (ew != record.id || type != 4) continue;
    return *signal = eo == 14 ? kSigCancelled : kSigNoAction, 0;
  }
}
