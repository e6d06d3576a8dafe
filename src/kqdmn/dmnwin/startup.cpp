// Front end: the program entry, the handler table, leaving the program, help, the
// about window and window arrangement.
//
//   dmnwin_main, dmnwin_exit, dmnwin_help, dmnwin_about_close, dmnwin_arrange,
//   dmnwin_help_validate, dmnwin_about_text
//
// The start-up runs in nine steps: the toolkit and the resource file; the main and
// target windows; the handlers; help validation; the manager's dialogs; the manager's
// connection and client; translators and the symbol interface; the log-on object in
// no-password mode; the main window, the first log-on and the event loop. Every early
// end shows why (the resource file's string where it has one, the front end's own text
// otherwise), closes the toolkit and returns kDmnStartFailedStatus; a failed or
// cancelled log-on ends the process with kDmnLogonFailedStatus.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <initializer_list>

#include "kq/kqidm.h"
#include "kq/mkqd.h"
#include "platform/os/sys.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

// The datum of the help-key registrations: the handler finds the context itself.
void* const kHelpKeyDatum = reinterpret_cast<void*>(static_cast<intptr_t>(10));

int32_t number_of(UI_HANDLE object) {
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  return n;
}

const char* string_of(const DmnContext& ctx, int32_t n) {
  const char* s = UI_uiapi_FindStringById(ctx.resource, n);
  return s ? s : "";
}

// A start-up that ends before the main window: its message (no parent), the toolkit
// closed, the start-up's failure status.
int start_failed(const char* text) {
  int32_t answer = 0;
  dmnwin_message(0, 0, text, DMN_MSG_INFO, &answer);
  UI_uiapi_ExitEnv();
  return kDmnStartFailedStatus;
}

[[noreturn]] void end_process() {
  UI_uiapi_ExitEnv();
  std::exit(0);
}

void on(UI_HANDLE window, int32_t object, UI_HANDLER fn, void* datum) {
  UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(window, object), UI_EV_ACTIVATE, fn, datum);
}

void register_handlers(DmnContext& ctx) {
  UI_uiapi_RegisterEventHandler(ctx.main, UI_EV_CLOSE, dmnwin_exit, &ctx);
  on(ctx.main, 23, dmnwin_exit, &ctx);
  for (int32_t n : {1, 2, 43}) on(ctx.main, n, dmnwin_help, &ctx);
  UI_uiapi_RegisterEventHandler(ctx.main, UI_EV_HELP, dmnwin_help, kHelpKeyDatum);
  UI_uiapi_RegisterEventHandler(ctx.target, UI_EV_HELP, dmnwin_help, kHelpKeyDatum);
  for (int32_t n : {47, 48, 56}) on(ctx.main, n, dmnwin_arrange, &ctx);
  on(ctx.main, 27, dmnwin_logon, &ctx);
  on(ctx.main, 10, dmnwin_targets_clear, &ctx);
  on(ctx.main, 58, dmnwin_results_close_all, &ctx);  // Window > Close all results  // Window > Clear targets: the target window's Clear
  on(ctx.main, 21, dmnwin_print_setup, &ctx);
  on(ctx.main, 9, dmnwin_request_load, &ctx);
  on(ctx.main, 11, dmnwin_request_save, &ctx);
  on(ctx.target, 1, dmnwin_targets_add_one, &ctx);
  on(ctx.target, 2, dmnwin_targets_add_selected, &ctx);
  on(ctx.target, 5, dmnwin_targets_remove, &ctx);
  on(ctx.target, 6, dmnwin_targets_clear, &ctx);
  UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(ctx.target, 4), UI_EV_ITEM_FREED,
                                dmnwin_targets_item_freed, &ctx);
  dmnwin_commands_register(&ctx);
}

}  // namespace

DmnContext& dmnwin_context() {
  static DmnContext ctx;
  return ctx;
}

int dmnwin_main(int /*argc*/, char** /*argv*/) {
  dmnwin_reset();
  DmnContext& ctx = dmnwin_context();
  kq_os_set_linux_paths(1);  // a process of its own: file-dialog paths are Linux paths
  // 1. The toolkit and the resource file.
  if (UI_uiapi_InitEnv() != 1) {  // no window system: nowhere to show a message
    std::fprintf(stderr, "%s\n", kDmnNoDisplay);
    return kDmnStartFailedStatus;
  }
  UI_uiapi_SetAutoScale(2);
  ctx.resource = UI_uiapi_LoadResourceFile("kqdmn");
  if (ctx.resource <= 0) return start_failed(kDmnNoResource);
  // 2. The windows.
  UI_SetErrorHandler(2);
  ctx.main = UI_uiapi_FindWinById(ctx.resource, 1);
  ctx.target = UI_uiapi_FindWinById(ctx.resource, 2);
  if (!ctx.main || !ctx.target) return start_failed(kDmnNoMainWindow);
  // 3, 4. Handlers and help validation.
  register_handlers(ctx);
  UI_uiapi_SetHelpValidateCallback(2, dmnwin_help_validate);
  // 5. The manager's dialogs.
  if (MKQD_mkqd_init() != 1) return start_failed(kDmnNoDialogs);
  // 6. The manager's connection and client.
  IDM_idm_system_kqsocket(1);
  if (IDMINI_idm_initial() != 1) {
    int32_t code = 0;
    IDM_idm_idmerr_get_error(&code);
    if (code == 188) return start_failed(string_of(ctx, 14));
    if (code == 191) return start_failed(string_of(ctx, 28));
    return start_failed((std::string(kDmnNoManager) + IDMINI_idm_initial_reason()).c_str());
  }
  // 7. Translators and the symbol interface.
  dmnwin_translator_menu_build(&ctx);
  dmnwin_symint_load(&ctx);
  // 8. No-password mode: nobody logs on again.
  int32_t mode = 1;
  if (IDM_idm_system_chkprivilege(&mode) == 1 && mode == 0)
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(ctx.main, 27), UI_AT_SENSITIVE, 0, 0);
  // 9. The main window, the first log-on, the event loop.
  UI_uiapi_InitWindow(ctx.main);
  dmnwin_logon(0, nullptr, &ctx);
  int32_t scratch[64] = {};
  UI_uiapi_EventHandler(0, scratch);
  UI_uiapi_ExitEnv();
  return 0;
}

int32_t dmnwin_exit(UI_HANDLE object, UI_EVENT* event, void* datum) {
  DmnContext& ctx = *static_cast<DmnContext*>(datum);
  if (event && event->kind == UI_EV_CLOSE) {
    if (event->close_kind == UI_CLOSE_GONE) end_process();
    int32_t answer = 0;
    dmnwin_message(ctx.resource, 1, string_of(ctx, 127), DMN_MSG_YESNO, &answer);
    event->permission = answer == DMN_ANSWER_YES ? 1 : 0;
    return 0;
  }
  if (number_of(object) == 23) {
    int32_t answer = 0;
    dmnwin_message(ctx.resource, 1, string_of(ctx, 127), DMN_MSG_YESNO, &answer);
    if (answer == DMN_ANSWER_YES) end_process();
  }
  return 0;
}

void dmnwin_about_text(const char* pattern, const char* insert, char* out, std::size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!pattern) return;
  const char* at = std::strstr(pattern, "%s");
  std::size_t used = 0;
  auto put = [&](const char* s, std::size_t n) {
    std::size_t room = size - 1 - used;
    if (n > room) n = room;
    std::memcpy(out + used, s, n);
    used += n;
    out[used] = 0;
  };
  if (!at) {
    put(pattern, std::strlen(pattern));
    return;
  }
  put(pattern, static_cast<std::size_t>(at - pattern));
  if (insert) put(insert, std::strlen(insert));
  put(at + 2, std::strlen(at + 2));
}

int32_t dmnwin_help(UI_HANDLE object, UI_EVENT* event, void* /*datum*/) {
  DmnContext& ctx = dmnwin_context();  // also for the help key's datum 10
  if (event && event->kind == UI_EV_HELP) {
    // The help key shows the page of the window it was pressed in (its handler is
    // registered on that window), not always the main window's.
    UI_uiapi_HelpControl(object ? object : ctx.main, "kqdmn.hlp", 2, 0);
    return 0;
  }
  const int32_t n = number_of(object);
  if (n == 1) {
    UI_uiapi_HelpControl(ctx.main, "kqdmn.hlp", 5, 0);
  } else if (n == 43) {
    UI_HANDLE about = UI_uiapi_FindWinById(ctx.resource, 5);
    UI_uiapi_InitWindow(about);
    UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(about, 2), UI_EV_ACTIVATE, dmnwin_about_close, &ctx);
    char text[1024];
    dmnwin_about_text(string_of(ctx, 212), " ", text, sizeof text);
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(about, 1), UI_AT_TEXT, reinterpret_cast<intptr_t>(text), 0);
    UI_uiapi_MapObject(about);
  } else {
    UI_uiapi_HelpControl(ctx.main, "kqdmn.hlp", 2, 0);
  }
  return 0;
}

int32_t dmnwin_about_close(UI_HANDLE /*object*/, UI_EVENT* /*event*/, void* datum) {
  DmnContext& ctx = *static_cast<DmnContext*>(datum);
  UI_HANDLE about = UI_uiapi_FindWinById(ctx.resource, 5);
  UI_uiapi_UnmapObject(about);
  UI_uiapi_UninitWindow(about);
  return 0;
}

int32_t dmnwin_arrange(UI_HANDLE object, UI_EVENT* /*event*/, void* datum) {
  DmnContext& ctx = *static_cast<DmnContext*>(datum);
  switch (number_of(object)) {
    case 47: UI_uiapi_WindowConfigure(ctx.main, 3); break;
    case 48: UI_uiapi_WindowConfigure(ctx.main, 4); break;
    case 56: UI_uiapi_WindowConfigure(ctx.main, 5); break;
    default: break;
  }
  return 0;
}

int32_t dmnwin_help_validate(int32_t /*first*/, UI_EVENT* record, int32_t mode) {
  if (record && record->kind == 4 && mode == 2 && record->help_code == 51) return 0;
  return -1;
}
