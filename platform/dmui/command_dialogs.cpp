// Drawing-manager dialogs: the modal dialogs the commands ask the person with (mkqd.res
// windows 4 flags, 5 destination, 6 rename, 7 password, 9 text, 10 search criteria,
// 11 a drawing's own password).
// Each button handler reads its window and either ends the dialog or, on a refused
// answer, shows the reason and leaves it open.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kq/kqidm.h"
#include "kq/mkqd.h"
#include "platform/os/trace.h"
#include "platform/dmui/dmui_internal.h"

namespace kq::dmui {

// A dialog of the manager, opened under the top of the parent stack: built, then (once
// the caller has filled it) shown modal with its buttons on the handler until it ends.
void open_dialog(UI_HANDLE win) {
  if (UI_HANDLE parent = mkqd_parent(); parent) UI_uiapi_WinSetParent(parent, win);
  UI_uiapi_InitWindow(win);
}

void run_dialog(UI_HANDLE win, std::initializer_list<int32_t> buttons, UI_HANDLER handler) {
  for (int32_t n : buttons)
    UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(win, n), UI_EV_ACTIVATE, handler, nullptr);
  MKQD_mkqd1_window_center(win);
  UI_uiapi_MapObject(win);  // modal
  UI_uiapi_UninitWindow(win);
}

void close_dialog(UI_HANDLE win) {
  UI_uiapi_UnmapObject(win);
  UI_uiapi_UninitWindow(win);
}

namespace {

// Runs dialog d (mkqd.res window `window`) modal and gives its result: 0 at once when
// the window is not in the resource file or a dialog of its kind is open already
// (current); else it opens, `fill` presets it, its buttons go to the handler and it
// runs until a button ends it.
template <typename Dialog, typename Fill>
int32_t ask(Dialog& d, Dialog*& current, int32_t window, std::initializer_list<int32_t> buttons, UI_HANDLER handler,
            Fill&& fill) {
  d.win = UI_uiapi_FindWinById(mkqd_resource(), window);
  if (!d.win || current) return 0;
  current = &d;
  open_dialog(d.win);
  fill();
  run_dialog(d.win, buttons, handler);
  current = nullptr;
  return d.result;
}

// The flags dialog: 1 with the chosen flag in block->flag, 0 when cancelled.
struct FlagsDialog {
  UI_HANDLE win = 0;
  int32_t result = 0;
};
FlagsDialog* g_flags = nullptr;

int32_t flags_button(UI_HANDLE object, UI_EVENT*, void*) {
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  g_flags->result = n == 4 ? 1 : 0;
  close_dialog(g_flags->win);
  return 0;
}

}  // namespace

int32_t ask_flag(MKQD_FLAGSBLOCK* block) {
  FlagsDialog d;
  ask(d, g_flags, 4, {4, 5}, flags_button, [&] {
    const int32_t radio = block->flag == 3 ? 2 : block->flag == 4 ? 3 : 1;
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, radio), UI_AT_RADIO_ON, 1, 0);
  });
  if (d.result != 1) return 0;
  const int32_t on = UI_uiapi_FindSelectedRadioObject(UI_uiapi_FindObjectByWin(d.win, 10));
  block->flag = on == 2 ? 3 : on == 3 ? 4 : 1;
  return 1;
}

namespace {

struct DestinationDialog {
  UI_HANDLE win = 0;
  char* destination = nullptr;
  int32_t result = 0;
};
DestinationDialog* g_dest = nullptr;

int32_t destination_button(UI_HANDLE object, UI_EVENT*, void*) {
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  if (n == 2) {
    const char* typed = nullptr;
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(g_dest->win, 1), UI_AT_FIELD_TEXT, &typed, 0);
    IDM_DWGREC rec;
    if (!typed || std::strlen(typed) >= 64 || !parse_destination(typed, &rec)) {
      UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(g_dest->win, 4), UI_AT_TEXT, reinterpret_cast<intptr_t>(text_of(50)),
                           0);
      return 0;  // the dialog stays
    }
    std::memset(g_dest->destination, 0, 64);
    std::memcpy(g_dest->destination, typed, std::strlen(typed));
    g_dest->result = 1;
  }
  close_dialog(g_dest->win);
  return 0;
}

}  // namespace

// The destination dialog titled by string `title` (47 copy, 48 move, 73 files taken in).
int32_t ask_destination(char* destination, int32_t title) {
  DestinationDialog d;
  d.destination = destination;
  return ask(d, g_dest, 5, {2, 3}, destination_button, [&] {
    UI_uiapi_VaSetValues(d.win, UI_AT_TEXT, reinterpret_cast<intptr_t>(text_of(title)), 0);
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 4), UI_AT_TEXT, reinterpret_cast<intptr_t>(""), 0);
    char start[64];
    std::memcpy(start, destination, 63);
    start[63] = 0;
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(start), 0);
  });
}

namespace {

// A dialog about one drawing (mkqd.res windows 6 rename and 11 its password): 10 the
// drawing's identification, 1 the field, 2 OK, 3 pass over, 4 cancel, 5 the reason.
// OK hands the typed text to `take`, which gives 0 when it is taken, else the string
// of mkqd.res that says why not, shown while the dialog stays. A secret field is
// emptied once read. Result: 1 taken, 2 passed over, 0 cancelled.
struct OneDrawingDialog {
  UI_HANDLE win = 0;
  bool secret = false;
  std::function<int32_t(const char*)> take;
  int32_t result = 0;
};
OneDrawingDialog* g_one = nullptr;

int32_t one_drawing_button(UI_HANDLE object, UI_EVENT*, void*) {
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  OneDrawingDialog& d = *g_one;
  if (n == 2) {
    const char* typed = nullptr;
    UI_HANDLE field = UI_uiapi_FindObjectByWin(d.win, 1);
    UI_uiapi_VaGetValues(field, UI_AT_FIELD_TEXT, &typed, 0);
    std::string text = typed ? typed : "";
    const int32_t why = d.take(text.c_str());
    if (d.secret) {
      explicit_bzero(text.data(), text.size());
      UI_uiapi_VaSetValues(field, UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(""), 0);
    }
    if (why != 0) {
      UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 5), UI_AT_TEXT, reinterpret_cast<intptr_t>(text_of(why)), 0);
      return 0;  // the dialog stays
    }
    d.result = 1;
  } else {
    d.result = n == 3 ? 2 : 0;
  }
  close_dialog(d.win);
  return 0;
}

int32_t ask_one_drawing(int32_t window, const IDM_DWGREC* rec, bool secret, std::function<int32_t(const char*)> take) {
  OneDrawingDialog d;
  d.secret = secret;
  d.take = std::move(take);
  return ask(d, g_one, window, {2, 3, 4}, one_drawing_button, [&] {
    const std::string id = identification(rec);
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 10), UI_AT_TEXT, reinterpret_cast<intptr_t>(id.c_str()), 0);
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 5), UI_AT_TEXT, reinterpret_cast<intptr_t>(""), 0);
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(""), 0);
  });
}

}  // namespace

// The rename dialog for one drawing: 1 with its new fixed-field name in out, 2 passed
// over, 0 cancelled (nothing renamed at all). The manager's own check of a new name
// comes first: a name with a wildcard is refused here, at the name, for the reason the
// store would refuse it; then the name must fit the drawing-name fields.
int32_t ask_new_name(const IDM_DWGREC* rec, char* out) {
  return ask_one_drawing(6, rec, false, [&](const char* typed) {
    if (IDM_idm_system_pnnewck(typed) != 1) return 78;
    IDM_PNFIELDS fields{};
    char fixed[51];
    if (!*typed || std::strlen(typed) > 50 || IDM_idm_system_pnfields(rec, &fields) != 1 ||
        IDM_idm1_idmstr_filldwgname(typed, &fields, fixed) != 1)
      return 57;
    std::memcpy(out, fixed, sizeof fixed);
    return 0;
  });
}

// A drawing's own password (window 11), given to the store for the running command.
int32_t ask_drawing_password(const IDM_DWGREC* rec) {
  return ask_one_drawing(11, rec, true, [&](const char* typed) {
    const int32_t code = IDM_idm_model_givepassword(rec, typed);
    return code == 0 ? 0 : code == 183 ? 82 : reason_of(code);
  });
}

int32_t ready_for_change(const IDM_DWGREC* rec, bool unlocked) {
  int32_t protect = 0, password = 0, protected_ = 0;
  const int32_t code = IDM_idm_model_locks(rec, &protect, &password, &protected_);
  if (code != 0) return code;
  if (unlocked && protect == 3) return 243;
  if (unlocked && protect == 4) return 249;
  if (unlocked && protected_) return 253;
  if (!password) return 0;
  const int32_t given = ask_drawing_password(rec);
  return given == 1 ? 0 : given == 2 ? 246 : -1;
}

namespace {

// The password dialog: 1 with the mode chosen (and for mode 1 the password in out, 9
// bytes), 0 when cancelled. The typed texts are wiped from the dialog once read.
struct PasswordDialog {
  UI_HANDLE win = 0;
  int32_t mode = 1;
  char* out = nullptr;
  int32_t result = 0;
};
PasswordDialog* g_password = nullptr;

int32_t password_button(UI_HANDLE object, UI_EVENT*, void*) {
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  PasswordDialog& d = *g_password;
  if (n == 3) {
    const int32_t on = UI_uiapi_FindSelectedRadioObject(UI_uiapi_FindObjectByWin(d.win, 7));
    d.mode = on == 6 ? 2 : 1;
    if (d.mode == 1) {
      const char* first = nullptr;
      const char* second = nullptr;
      UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, &first, 0);
      UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(d.win, 2), UI_AT_FIELD_TEXT, &second, 0);
      const std::size_t len = first ? std::strlen(first) : 0;
      const bool ok = len > 0 && len <= 8 && second && std::strcmp(first, second) == 0;
      if (ok) {
        std::memset(d.out, 0, 9);
        std::memcpy(d.out, first, len);
      }
      for (int32_t f : {1, 2})
        UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, f), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(""), 0);
      if (!ok) {
        UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 8), UI_AT_TEXT, reinterpret_cast<intptr_t>(text_of(61)), 0);
        return 0;  // the dialog stays
      }
    }
    d.result = 1;
  }
  close_dialog(d.win);
  return 0;
}

}  // namespace

int32_t ask_password(int32_t* mode, char* out) {
  PasswordDialog d;
  d.out = out;
  ask(d, g_password, 7, {3, 4}, password_button, [&] {
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, *mode == 2 ? 6 : 5), UI_AT_RADIO_ON, 1, 0);
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 8), UI_AT_TEXT, reinterpret_cast<intptr_t>(""), 0);
  });
  if (d.result == 1) *mode = d.mode;
  return d.result;
}

namespace {

// The text dialog: 1 with the typed line in out (61 bytes), 0 when cancelled.
struct TextDialog {
  UI_HANDLE win = 0;
  char* out = nullptr;
  int32_t result = 0;
};
TextDialog* g_text = nullptr;

int32_t text_button(UI_HANDLE object, UI_EVENT*, void*) {
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  TextDialog& d = *g_text;
  if (n == 2) {
    const char* typed = nullptr;
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, &typed, 0);
    const std::size_t len = typed ? std::strlen(typed) : 0;
    if (len > 60 || (typed && std::strpbrk(typed, "\r\n"))) {
      UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 4), UI_AT_TEXT, reinterpret_cast<intptr_t>(text_of(70)), 0);
      return 0;  // the dialog stays
    }
    std::memset(d.out, 0, 61);
    if (len) std::memcpy(d.out, typed, len);
    d.result = 1;
  }
  close_dialog(d.win);
  return 0;
}

}  // namespace

int32_t ask_text(char* out) {
  TextDialog d;
  d.out = out;
  return ask(d, g_text, 9, {2, 3}, text_button, [&] {
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 4), UI_AT_TEXT, reinterpret_cast<intptr_t>(""), 0);
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(out), 0);
  });
}

// A stored day (year x 1000 + day of the year) as year-month-day; "" when it is no day.
std::string day_text(int32_t code) {
  IDM_DATE d{};
  const int32_t year = code / 1000, yday = code % 1000;
  int32_t month = 1, left = yday;
  while (month <= 12 && left > IDM_idm1_idmdate_returndays(year, month)) left -= IDM_idm1_idmdate_returndays(year, month++);
  if (yday < 1 || month > 12) return "";
  const int32_t fields[5] = {year, month, left, 0, 0};
  if (IDM_idm1_idmdate_toidmdate(fields, &d) != 1) return "";
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", d.year, d.month, d.day);
  return out;
}

namespace {

// The search criteria dialog (mkqd.res window 10): 1 the first day, 2 the last day
// (year-month-day), 3 OK, 4 cancel, 5 the reason. Preset from the block; OK writes the
// days back into it (words 46 and 48) only when both are days of the calendar and the
// first is not after the second, else the reason shows and the dialog stays.
struct CriteriaDialog {
  UI_HANDLE win = 0;
  MKQD_CRITERIA* criteria = nullptr;
  int32_t result = 0;
};
CriteriaDialog* g_crit = nullptr;

// "YYYY-MM-DD" as year x 1000 + day of the year; 0 when it is not a day.
int32_t day_code(const char* text) {
  int32_t y = 0, m = 0, d = 0;
  char end = 0;
  if (!text || std::sscanf(text, "%d-%d-%d%c", &y, &m, &d, &end) != 3 || y < 1 || y > 9999) return 0;
  const int32_t fields[5] = {y, m, d, 0, 0};
  IDM_DATE out{};
  return IDM_idm1_idmdate_toidmdate(fields, &out) == 1 ? out.year * 1000 + out.yday : 0;
}

int32_t criteria_button(UI_HANDLE object, UI_EVENT*, void*) {
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  CriteriaDialog& d = *g_crit;
  if (n == 3) {
    const char* from = nullptr;
    const char* to = nullptr;
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, &from, 0);
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(d.win, 2), UI_AT_FIELD_TEXT, &to, 0);
    const int32_t a = day_code(from), b = day_code(to);
    if (a == 0 || b == 0 || a > b) {
      UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 5), UI_AT_TEXT, reinterpret_cast<intptr_t>(text_of(77)), 0);
      return 0;  // the dialog stays
    }
    d.criteria->date_from = a;
    d.criteria->date_to = b;
    d.result = 1;
  }
  close_dialog(d.win);
  return 0;
}

}  // namespace

int32_t ask_criteria(MKQD_CRITERIA* criteria) {
  CriteriaDialog d;
  d.criteria = criteria;
  return ask(d, g_crit, 10, {3, 4}, criteria_button, [&] {
    const std::string from = day_text(criteria->date_from), to = day_text(criteria->date_to);
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(from.c_str()), 0);
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 2), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(to.c_str()), 0);
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 5), UI_AT_TEXT, reinterpret_cast<intptr_t>(""), 0);
  });
}

// The search's dates (null: the list and size commands).
const MKQD_CRITERIA* g_criteria = nullptr;
const MKQD_CRITERIA* search_criteria() { return g_criteria; }

}  // namespace kq::dmui
