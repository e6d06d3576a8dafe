// Window toolkit: the environment, resource files, lookups and handler registration.
//
//   UI_uiapi_InitEnv, UI_uiapi_SetAutoScale, UI_SetErrorHandler, UI_uiapi_ExitEnv,
//   UI_uiapi_LoadResourceFile, UI_uiapi_EventHandler
//   UI_uiapi_FindWinById, UI_uiapi_FindObjectByWin, UI_uiapi_FindStringById,
//   UI_uiapi_FindMenuByItem, UI_uiapi_RegisterEventHandler, UI_uiapi_SetHelpValidateCallback
//   UI_uiapi_InitWindow, UI_uiapi_UninitWindow
//
// Resource files are looked up in the program's own folder, then in the installed data
// folder (KQ_UILOOM_DATA_DIR), never in the current folder: a file planted where the
// program is started cannot relabel its buttons.
// objects and list lines stay.
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/os/trace.h"
#include "platform/uiloom/toolkit.h"

#ifndef KQ_UILOOM_DATA_DIR
#define KQ_UILOOM_DATA_DIR "/usr/local/share/kqdmn"
#endif

using namespace kq::ui;

namespace {
std::string exe_folder() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  std::string p(buf);
  std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

int g_argc = 1;
char g_arg0[] = "KQDMN";
char* g_argv[] = {g_arg0, nullptr};
QApplication* g_app = nullptr;
}  // namespace

namespace {

// False when there is no window system to show windows on: Qt would end the process
// (abort) when it cannot reach one, so the toolkit refuses to start instead. A display
// platform named in QT_QPA_PLATFORM other than X11 or Wayland (offscreen, vnc ...) needs
// no display.
bool display_reachable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const bool has_x = x && *x, has_w = w && *w;
  const std::string p = platform ? platform : "";
  if (p.empty()) return has_x || has_w;
  if (p.rfind("xcb", 0) == 0) return has_x;
  if (p.rfind("wayland", 0) == 0) return has_w;
  return true;
}

}  // namespace

KQ_EXPORT int32_t UI_uiapi_InitEnv(void) {
  Toolkit& t = tk();
  if (!QApplication::instance() && !display_reachable()) {
    std::fprintf(stderr, "uiloom: no display to show windows on (DISPLAY is not set)\n");
    log_call("InitEnv() -> 0 (no display)");
    return 0;
  }
  if (!QApplication::instance()) g_app = new QApplication(g_argc, g_argv);
  QApplication::setQuitOnLastWindowClosed(false);
  t.env = true;
  t.quit = false;
  t.last_pdf.clear();  // a new environment has had no printer set-up
  log_call("InitEnv() -> 1");
  return 1;
}

// Scaling follows the screen: Qt scales for high-density screens itself.
KQ_EXPORT int32_t UI_uiapi_SetAutoScale(int32_t mode) {
  log_call("SetAutoScale(%d)", mode);
  return 0;
}

// Mode 2: toolkit errors go to the standard error stream (the only mode kept).
KQ_EXPORT int32_t UI_SetErrorHandler(int32_t mode) {
  log_call("SetErrorHandler(%d)", mode);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_ExitEnv(void) {
  Toolkit& t = tk();
  log_call("ExitEnv()");
  if (!t.env) return 0;
  t.env = false;
  t.quit = true;
  for (auto& [h, w] : t.windows) take_down(*w);
  if (t.help_viewer) {
    t.help_viewer->deleteLater();
    t.help_viewer = nullptr;
  }
  if (t.handler_depth > 0) return 0;  // inside a handler: the process is ending
  // Every window and object goes; the resources with them.
  for (auto& [h, o] : t.objects) free_line_data(*o);
  t.windows.clear();
  t.objects.clear();
  t.resources.clear();
  t.help_validate = nullptr;
  t.file_chosen.clear();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete g_app;
  g_app = nullptr;
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_LoadResourceFile(const char* base) {
  Toolkit& t = tk();
  if (!base || !*base || std::strchr(base, '/') || std::strlen(base) > 200) {
    log_call("LoadResourceFile(?) -> 0");
    return 0;
  }
  std::vector<std::string> folders;
  if (t.resource_dir_set) {
    folders.push_back(t.resource_dir);
  } else {
    folders.push_back(exe_folder());
    folders.push_back(KQ_UILOOM_DATA_DIR);
  }
  for (const std::string& folder : folders) {
    if (folder.empty() || folder[0] != '/') continue;  // never the current folder
    std::string path = folder + "/" + base + ".res";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;
    // A folder or device of that name, or an empty file, is no resource file: taken as
    // one it would give a program with no window at all.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), S_ISREG(st.st_mode) ? "the file is empty" : "not a file");
      log_call("LoadResourceFile(%s) -> 0 (not a resource file)", base);
      return 0;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    auto r = std::make_unique<Resource>();
    r->path = path;
    std::string error;
    if (!parse_resource(text.str(), r->def, error)) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
      log_call("LoadResourceFile(%s) -> 0 (%s)", base, error.c_str());
      return 0;
    }
    t.resources.push_back(std::move(r));
    int handle = static_cast<int>(t.resources.size());
    Resource& res = *t.resources.back();
    for (const WindowDef& wd : res.def.windows) res.windows[wd.number] = make_instance(handle, &wd);
    log_call("LoadResourceFile(%s) -> %d", base, handle);
    return handle;
  }
  log_call("LoadResourceFile(%s) -> 0", base);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_EventHandler(int32_t mode, void* /*scratch*/) {
  Toolkit& t = tk();
  log_call("EventHandler(%d)", mode);
  if (!t.env) return 0;
  if (t.driver) return t.driver(t.driver_datum);
  while (!t.quit && QApplication::instance()) {
    QEventLoop loop;
    loop.exec();
  }
  return 0;
}

KQ_EXPORT UI_HANDLE UI_uiapi_FindWinById(int32_t resource, int32_t number) {
  Toolkit& t = tk();
  UI_HANDLE h = 0;
  if (resource >= 1 && resource <= static_cast<int32_t>(t.resources.size())) {
    auto& wins = t.resources[resource - 1]->windows;
    auto it = wins.find(number);
    if (it != wins.end()) h = it->second;
  }
  log_call("FindWinById(%d, %d) -> %s", resource, number, h ? "found" : "0");
  return h;
}

KQ_EXPORT UI_HANDLE UI_uiapi_FindObjectByWin(UI_HANDLE window, int32_t number) {
  Window* w = find_window(window);
  if (!w || number <= 0) return 0;
  for (UI_HANDLE oh : w->objects)
    if (find_object(oh)->number == number) return oh;
  return 0;
}

KQ_EXPORT const char* UI_uiapi_FindStringById(int32_t resource, int32_t number) {
  Toolkit& t = tk();
  if (resource < 1 || resource > static_cast<int32_t>(t.resources.size())) return nullptr;
  auto& strings = t.resources[resource - 1]->def.strings;
  auto it = strings.find(number);
  return it == strings.end() ? nullptr : it->second.c_str();
}

KQ_EXPORT UI_HANDLE UI_uiapi_FindMenuByItem(UI_HANDLE window, int32_t item) {
  UI_HANDLE o = UI_uiapi_FindObjectByWin(window, item);
  Object* it = find_object(o);
  return it && it->kind == Kind::Item ? it->menu : 0;
}

KQ_EXPORT int32_t UI_uiapi_RegisterEventHandler(UI_HANDLE target, int32_t event, UI_HANDLER handler, void* datum) {
  Handler h{handler, datum};
  if (Window* w = find_window(target)) {
    if (handler) w->handlers[event] = h; else w->handlers.erase(event);
    return 0;
  }
  if (Object* o = find_object(target)) {
    if (handler) o->handlers[event] = h; else o->handlers.erase(event);
    return 0;
  }
  return -1;
}

KQ_EXPORT int32_t UI_uiapi_SetHelpValidateCallback(int32_t mode, UI_HELP_VALIDATE callback) {
  tk().help_validate = callback;
  tk().help_validate_mode = mode;
  log_call("SetHelpValidateCallback(%d)", mode);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_InitWindow(UI_HANDLE window) {
  Window* w = find_window(window);
  if (!w || !tk().env) return -1;
  log_call("InitWindow(window %d)", w->number);
  if (w->initialised) return 0;
  w->initialised = true;
  build_widgets(*w);
  if (Window* p = find_window(w->parent); p && p->top) w->top->setParent(p->top, w->top->windowFlags() | Qt::Window);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_UninitWindow(UI_HANDLE window) {
  Window* w = find_window(window);
  if (!w) return -1;
  log_call("UninitWindow(window %d)", w->number);
  if (!w->initialised) return 0;
  w->initialised = false;
  take_down(*w);
  return 0;
}

