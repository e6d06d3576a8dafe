// Drawing-manager dialogs: start-up, the parent-window stack and the log-on dialog.
//
//   MKQD_mkqd_init, MKQD_mkqd_logon, MKQD_mkqd_parwin_push, MKQD_mkqd_parwin_pop,
//   MKQD_mkqd1_window_center
//
// The dialogs come from "mkqd.res": window 1 is the log-on (objects 1 user id, 2
// password (masked), 3 OK, 4 cancel, 5 the reason of a refusal), strings 1 to 9 its
// texts. The log-on checks the id and password through the manager
// (IDM_idm_system_setprivilege), which keeps only salted hashes; the typed password
// is wiped from the dialog and from every buffer once checked. In no-password mode
// (the store's passmode 0) the manager takes the operating-system account and no
// dialog is shown.
#include <cstring>
#include <vector>

#include "kq/kqidm.h"
#include "kq/mkqd.h"
#include "platform/dmui/dmui_internal.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

namespace {

struct Dialogs {
  int32_t resource = 0;
  std::vector<UI_HANDLE> parents;
  int32_t logon_result = 0;
};

Dialogs& dialogs() {
  static Dialogs d;
  return d;
}

constexpr int32_t kLogonWindow = 1;
enum { kUserField = 1, kPasswordField = 2, kOk = 3, kCancel = 4, kReason = 5 };

const char* text_of(int32_t n) {
  const char* s = UI_uiapi_FindStringById(dialogs().resource, n);
  return s ? s : "";
}

// Copies a field into a fixed 9-byte log-on field; false when it does not fit.
bool fill(char (&to)[9], const char* from) {
  std::size_t n = from ? std::strlen(from) : 0;
  if (n > 8) return false;
  std::memset(to, 0, sizeof to);
  if (n) std::memcpy(to, from, n);
  return true;
}

int32_t logon_ok(UI_HANDLE object, UI_EVENT*, void*) {
  Dialogs& d = dialogs();
  UI_HANDLE win = 0;
  UI_uiapi_VaGetValues(object, UI_AT_WINDOW, &win, 0);
  UI_HANDLE user = UI_uiapi_FindObjectByWin(win, kUserField);
  UI_HANDLE pass = UI_uiapi_FindObjectByWin(win, kPasswordField);
  const char* u = nullptr;
  const char* p = nullptr;
  UI_uiapi_VaGetValues(user, UI_AT_FIELD_TEXT, &u, 0);
  UI_uiapi_VaGetValues(pass, UI_AT_FIELD_TEXT, &p, 0);
  IDM_LOGON rec;
  std::memset(&rec, 0, sizeof rec);
  bool fits = fill(rec.userid, u) && fill(rec.password, p);
  UI_uiapi_VaSetValues(pass, UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(""), 0);
  int32_t ok = fits ? IDM_idm_system_setprivilege(&rec) : 0;
  explicit_bzero(&rec, sizeof rec);
  if (ok != 1) {
    int32_t code = 0;
    IDM_idm_idmerr_get_error(&code);
    const int32_t reason = !fits ? 4 : code == 182 ? 5 : code == 183 ? 6 : code == 180 ? 7 : 8;
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(win, kReason), UI_AT_TEXT,
                         reinterpret_cast<intptr_t>(text_of(reason)), 0);
    kq_trace("dm", "logon refused (%d)", code);
    return 0;
  }
  d.logon_result = 1;
  UI_uiapi_UnmapObject(win);
  UI_uiapi_UninitWindow(win);
  return 0;
}

int32_t logon_cancel(UI_HANDLE object, UI_EVENT*, void*) {
  UI_HANDLE win = 0;
  UI_uiapi_VaGetValues(object, UI_AT_WINDOW, &win, 0);
  dialogs().logon_result = 0;
  UI_uiapi_UnmapObject(win);
  UI_uiapi_UninitWindow(win);
  return 0;
}

}  // namespace

// The resource of the manager's dialogs and the parent they are shown under (0: none);
// the selection dialogs share them.
int32_t mkqd_resource() { return dialogs().resource; }
UI_HANDLE mkqd_parent() {
  const Dialogs& d = dialogs();
  return !d.parents.empty() && d.parents.back() != -1 ? d.parents.back() : 0;
}

KQ_EXPORT int32_t MKQD_mkqd_init(void) {
  Dialogs& d = dialogs();
  int32_t code = 0;
  if (kq_fail_take("MKQD_mkqd_init", &code)) return 0;
  d.parents.clear();
  d.resource = UI_uiapi_LoadResourceFile("mkqd");
  kq_trace("dm", "call MKQD_mkqd_init() -> %d", d.resource > 0 ? 1 : 0);
  return d.resource > 0 ? 1 : 0;
}

KQ_EXPORT int32_t MKQD_mkqd_logon(const char* title) {
  Dialogs& d = dialogs();
  int32_t mode = 1;
  if (IDM_idm_system_chkprivilege(&mode) != 1) return 0;
  if (mode == 0) {  // no-password mode: the operating-system account
    IDM_LOGON rec;
    int32_t ok = IDM_idm_system_getprivilege(&rec);
    kq_trace("dm", "call MKQD_mkqd_logon(no password) -> %d", ok == 1 && rec.userid[0] ? 1 : 0);
    return ok == 1 && rec.userid[0] ? 1 : 0;
  }
  UI_HANDLE win = UI_uiapi_FindWinById(d.resource, kLogonWindow);
  if (!win) return 0;
  if (!d.parents.empty() && d.parents.back() != -1) UI_uiapi_WinSetParent(d.parents.back(), win);
  UI_uiapi_InitWindow(win);
  UI_uiapi_VaSetValues(win, UI_AT_TEXT, reinterpret_cast<intptr_t>(title ? title : text_of(1)), 0);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(win, kReason), UI_AT_TEXT, reinterpret_cast<intptr_t>(""), 0);
  UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(win, kOk), UI_EV_ACTIVATE, logon_ok, nullptr);
  UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(win, kCancel), UI_EV_ACTIVATE, logon_cancel, nullptr);
  MKQD_mkqd1_window_center(win);
  d.logon_result = 0;
  UI_uiapi_MapObject(win);  // modal: returns when the dialog has gone
  UI_uiapi_UninitWindow(win);
  kq_trace("dm", "call MKQD_mkqd_logon() -> %d", d.logon_result);
  return d.logon_result;
}

KQ_EXPORT int32_t MKQD_mkqd_parwin_push(UI_HANDLE window) {
  dialogs().parents.push_back(window);
  kq_trace("dm", "call MKQD_mkqd_parwin_push(%s)", window == -1 ? "-1" : "window");
  return 1;
}

KQ_EXPORT int32_t MKQD_mkqd_parwin_pop(void) {
  Dialogs& d = dialogs();
  kq_trace("dm", "call MKQD_mkqd_parwin_pop()");
  if (d.parents.empty()) return 0;
  d.parents.pop_back();
  return 1;
}

KQ_EXPORT int32_t MKQD_mkqd1_window_center(UI_HANDLE window) {
  int32_t g[4] = {0, 0, 0, 0};
  if (UI_uiapi_VaGetValues(window, UI_AT_GEOMETRY, g, 0) != 0) return 0;
  kq_trace("dm", "call MKQD_mkqd1_window_center()");
  return 1;
}
