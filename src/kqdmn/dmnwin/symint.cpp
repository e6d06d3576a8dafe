// Front end: the symbol interface.
//
//   dmnwin_symint_load, dmnwin_symint_dialog, dmnwin_symint_volume, dmnwin_symint_run,
//   dmnwin_symint_cancel, dmnwin_symint_state
//
// Its library (KQSIDLLP) is loaded at start-up through the checked plug-in loader; when
// it or its entry is not there, main object 49 is insensitive. A run asks its options in
// window 3 and hands the library a parameter file of KEY=value lines. That file is made
// new in the process's private temporary folder (O_EXCL, never through a link, mode
// 0600), exists only while the library runs, and is removed on every path that made it.
// A value holding CR, LF or NUL, or too long for its field, is refused before anything
// is written: a line of its own choosing would change what the library does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include <dlfcn.h>

#include "kq/kqdmn_plugin.h"
#include "platform/os/fail.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

DmnSymint& state() {
  static DmnSymint s;
  return s;
}

void show(int32_t n) {
  int32_t answer = 0;
  const char* s = UI_uiapi_FindStringById(state().resource, n);
  dmnwin_message(state().resource, 1, s ? s : "", DMN_MSG_INFO, &answer);
}

UI_HANDLE object(int32_t n) { return UI_uiapi_FindObjectByWin(state().window, n); }

// The choice of a radio group: the position of the button on, else the old one.
int32_t choice_of(int32_t group, std::initializer_list<int32_t> buttons, int32_t old) {
  const int32_t on = UI_uiapi_FindSelectedRadioObject(object(group));
  int32_t i = 1;
  for (int32_t b : buttons) {
    if (b == on) return i;
    ++i;
  }
  return old;
}

constexpr int32_t kModeButtons[5] = {12, 13, 19, 14, 15};
constexpr const char* kModeValues[5] = {"0", "3", "4", "2", "1"};

// One KEY=value line; false when the value holds CR, LF or NUL or is wider than width.
bool add(std::string* out, const char* key, const std::string& value, std::size_t width) {
  if (value.size() > width || value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
  *out += key;
  *out += '=';
  *out += value;
  *out += '\n';
  return true;
}

std::string field(const char* s, std::size_t width) { return s ? std::string(s, strnlen(s, width + 1)) : ""; }

// The whole parameter file for the list; false when a value is refused.
bool parameters(const DmnSymint& s, std::string* out) {
  IDM_LOGON logon{};
  IDM_idm_system_getprivilege(&logon);  // the store keeps no clear password: PASSWORD stays empty
  const char* symvol = IDM_idm_vvtbl_vvname(s.symvol, 0);
  const std::string mode = kModeValues[s.mode - 1];
  out->clear();
  bool ok = add(out, "IOPT", "0", 1) && add(out, "ID", field(logon.userid, 8), 8) &&
            add(out, "PASSWORD", field(logon.password, 8), 8);
  explicit_bzero(&logon, sizeof logon);
  const std::size_t es = s.list->kind == 2 ? 232 : 64;
  for (int32_t i = 0; ok && i < s.list->count; ++i) {
    const void* e = static_cast<const char*>(s.list->entries) + es * static_cast<std::size_t>(i);
    const int32_t kind = s.list->kind == 2 ? 2 : 1;
    IDM_DWGREC rec{};
    IDM_idm_idmmodel_putVol(1, &rec, IDM_idm_idmmodel_getVol(kind, e));
    IDM_idm_idmmodel_putGroup(1, &rec, IDM_idm_idmmodel_getGroup(kind, e));
    IDM_idm_idmmodel_putUser(1, &rec, IDM_idm_idmmodel_getUser(kind, e));
    IDM_idm_idmmodel_putModelname(1, &rec, IDM_idm_idmmodel_getModelname(kind, e));
    char pnfn[1025];
    IDM_idm_system_setpnfield(&rec);
    if (IDM_idm_system_pnfname(&rec, pnfn, sizeof pnfn) != 1) pnfn[0] = 0;
    ok = add(out, "DWGVOL", field(IDM_idm_vvtbl_vvname(rec.vol, 0), 4), 4) &&
         add(out, "GROUP", field(IDM_idm_idmmodel_getGroup(1, &rec), 4), 4) &&
         add(out, "USER", field(IDM_idm_idmmodel_getUser(1, &rec), 6), 6) && add(out, "SYMVOL", field(symvol, 4), 4);
    if (ok && i == 0)
      ok = add(out, "DSPFLG", "OFF", 3) && add(out, "FLUID", s.fluid == 1 ? "F" : "E", 1) &&
           add(out, "FLDATE", s.fldate == 1 ? "F" : "E", 1) && add(out, "MODE", mode, 1) &&
           add(out, "LOGFILE", s.output, kDmnPathMax - 1);
    else if (ok)
      ok = add(out, "MODE", mode, 1);
    ok = ok && add(out, "PNFN", pnfn, sizeof pnfn - 1);
  }
  return ok;
}

void set_volume_text(const char* name) {
  UI_uiapi_VaSetValues(object(3), UI_AT_FIELD_REPLACE, 1, 0);
  UI_uiapi_VaSetValues(object(3), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(name ? name : ""), 0);
}

void close_dialog() {
  UI_uiapi_UnmapObject(state().window);
  UI_uiapi_UninitWindow(state().window);
}

}  // namespace

DmnSymint* dmnwin_symint_state() { return &state(); }

void dmnwin_symint_load(DmnContext* ctx) {
  dmnwin_temp_sweep();  // parameter files a dead run left behind
  DmnSymint& s = state();
  if (!s.available) {
    if (void* h = dmnwin_plugin_load("KQSIDLLP")) {
      s.entry = reinterpret_cast<KQDMN_SYMINT_RUN>(::dlsym(h, "C_kqsi_kqsymint"));
      s.available = s.entry != nullptr;
      if (!s.available) dmnwin_plugin_unload(h);
    }
  }
  if (!s.available) UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(ctx->main, 49), UI_AT_SENSITIVE, 0, 0);
}

int32_t dmnwin_symint_dialog(DmnContext* ctx, IDM_LIST* list, const char* output) {
  DmnSymint& s = state();
  if (!s.used) {
    IDM_DWGREC scratch{};
    IDM_idm_startup(&scratch);
    s.symvol = IDM_idm_system_symvol();
    s.fluid = s.fldate = 2;
    s.mode = 1;
    s.used = true;
  }
  s.resource = ctx->resource;
  s.window = UI_uiapi_FindWinById(ctx->resource, 3);
  s.done = 0;
  s.list = list;
  s.output = output;
  if (!s.window) return 0;
  UI_uiapi_WinSetParent(ctx->main, s.window);
  UI_uiapi_InitWindow(s.window);
  UI_uiapi_RegisterEventHandler(object(4), UI_EV_ACTIVATE, dmnwin_symint_volume, &s);
  UI_uiapi_RegisterEventHandler(object(16), UI_EV_ACTIVATE, dmnwin_symint_run, &s);
  UI_uiapi_RegisterEventHandler(object(17), UI_EV_ACTIVATE, dmnwin_symint_cancel, &s);
  const char* name = IDM_idm_vvtbl_vvname(s.symvol, 0);
  set_volume_text(name);
  UI_uiapi_VaSetValues(object(s.fluid == 1 ? 6 : 7), UI_AT_RADIO_ON, 1, 0);
  UI_uiapi_VaSetValues(object(s.fldate == 1 ? 9 : 10), UI_AT_RADIO_ON, 1, 0);
  UI_uiapi_VaSetValues(object(kModeButtons[s.mode - 1]), UI_AT_RADIO_ON, 1, 0);
  UI_uiapi_MapObject(s.window);  // modal: returns when the dialog is closed
  return s.done;
}

int32_t dmnwin_symint_volume(UI_HANDLE, UI_EVENT*, void*) {
  IDM_SELONE block{1, 4, 4, 0, 3};
  IDM_DWGREC rec{};
  const char* typed = nullptr;
  UI_uiapi_VaGetValues(object(3), UI_AT_FIELD_TEXT, &typed, 0);
  const int32_t v = typed ? IDM_idm_vvtbl_vvfind(typed) : 0;
  if (v > 0) IDM_idm_idmmodel_putVol(1, &rec, v);
  else IDM_idm_startup(&rec);
  if (IDM_idm_seldwg_one(&block, &rec) == 1) {
    const char* name = IDM_idm_vvtbl_vvname(rec.vol, 0);
    set_volume_text(name);
  }
  return 0;
}

int32_t dmnwin_symint_run(UI_HANDLE, UI_EVENT*, void*) {
  DmnSymint& s = state();
  const char* typed = nullptr;
  UI_uiapi_VaGetValues(object(3), UI_AT_FIELD_TEXT, &typed, 0);
  const int32_t v = typed ? IDM_idm_vvtbl_vvfind(typed) : 0;
  if (v <= 0) {
    show(14);
    return 0;  // the dialog stays
  }
  s.symvol = v;
  s.fluid = choice_of(5, {6, 7}, s.fluid);
  s.fldate = choice_of(8, {9, 10}, s.fldate);
  s.mode = choice_of(11, {12, 13, 19, 14, 15}, s.mode);
  std::string text;
  if (!parameters(s, &text)) {
    show(444);
    return 0;
  }
  char name[kDmnPathMax];
  int32_t code = 0;
  const int fd = !dmnwin_temp_name(name, sizeof name) || kq_fail_take("dmnwin_symint_create", &code)
                     ? -1
                     : ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    show(92);
    return 0;  // nothing made: the dialog stays
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 || done != text.size() || kq_fail_take("dmnwin_symint_write", &code)) {
    ::unlink(name);
    show(92);
    return 0;
  }
  dmnwin_busy(1);
  s.entry(name);
  dmnwin_busy(0);
  ::unlink(name);
  close_dialog();
  s.done = 1;
  return 0;
}

int32_t dmnwin_symint_cancel(UI_HANDLE, UI_EVENT*, void*) {
  close_dialog();
  return 0;
}
