// Front end: temporary output names, the result text and the result windows.
//
//   dmnwin_temp_name, dmnwin_temp_cleanup, dmnwin_result_open, dmnwin_result_append,
//   dmnwin_result_load, dmnwin_result_show, dmnwin_result_text, dmnwin_result_close,
//   dmnwin_result_print, dmnwin_result_save, dmnwin_result_destroyed, dmnwin_print_setup,
//   dmnwin_results_close_all
//
// Every command writes its report into a file the front end names. The names lie in a
// folder of this process alone (mode 0700, under $XDG_RUNTIME_DIR, else $TMPDIR, else
// /tmp), made on the first name and removed with what is left in it at every exit, so
// no other user can plant or read a report. A name is given, the file is not made: the
// command creates it. The report is read into one result text (lines of at most 1023
// characters, trailing blanks and a CR before the line end dropped), the file deleted,
// and the text shown in a copy of window 6; a closed result window is deleted.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

struct Results {
  std::string folder;  // the private folder, empty until the first name
  unsigned next = 0;
  bool cleanup_armed = false;
  bool has_text = false;
  std::string text;
  std::set<UI_HANDLE> open;  // the result windows made and not yet gone
  std::string title;  // the command's title, said again in the window's heading line
  std::string where;  // where the command wrote its files, when it wrote some
  int32_t resource = 0;
  UI_PRINTSETTINGS print{};
  int32_t pair[2] = {0, 0};  // {resource, main window number} of the print handlers
  bool destroying = false;
  int lock = -1;  // the private folder, held locked while the process lives
};

Results& results() {
  static Results r;
  return r;
}

enum { kTemplate = 6, kText = 1, kPrint = 2, kSave = 3, kClose = 4, kHeading = 5 };

// The lines of a report that name a drawing: they begin with its identification
// "VVVV:GGGG,UUUUUU:name" (a line about a whole user, whose name is empty, is not one).
int32_t drawing_lines(const std::string& text) {
  int32_t n = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    if (line.size() > 17 && line[4] == ':' && line[9] == ',' && line[16] == ':' && line[17] != ' ') ++n;
    at = end + 1;
  }
  return n;
}

void* const kHelpKeyDatum = reinterpret_cast<void*>(static_cast<intptr_t>(10));

std::string base_folder() {
  for (const char* v : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* e = std::getenv(v);
    struct stat st;
    if (e && e[0] == '/' && ::stat(e, &st) == 0 && S_ISDIR(st.st_mode)) return e;
  }
  return "/tmp";
}

// The folder is made under a name the sweep of another process passes over
// (".kqdmn-XXXXXX"), locked, and only then given its own name: a sweep running at the
// same moment never finds it unlocked and takes it away between the making and the
// lock. The new name never replaces another folder.
bool private_folder() {
  Results& r = results();
  if (!r.folder.empty()) return true;
  const std::string base = base_folder();
  for (int attempt = 0; attempt < 8 && r.folder.empty(); ++attempt) {
    std::string making = base + "/.kqdmn-XXXXXX";
    if (!::mkdtemp(making.data())) return false;  // made 0700
    const int lock = ::open(making.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      if (lock >= 0) ::close(lock);
      ::rmdir(making.c_str());
      return false;
    }
    // The lock says the folder is in use; a folder nobody holds is a dead process's.
    const std::string named = base + "/" + making.substr(base.size() + 2);
    if (::renameat2(AT_FDCWD, making.c_str(), AT_FDCWD, named.c_str(), RENAME_NOREPLACE) == 0) {
      r.folder = named;
      r.lock = lock;
    } else {
      ::close(lock);
      ::rmdir(making.c_str());
      if (errno != EEXIST) return false;
    }
  }
  if (r.folder.empty()) return false;
  if (!r.cleanup_armed) {
    std::atexit(dmnwin_temp_cleanup);
    r.cleanup_armed = true;
  }
  return true;
}

UI_HANDLE window_of(UI_HANDLE object) {
  UI_HANDLE win = 0;
  UI_uiapi_VaGetValues(object, UI_AT_WINDOW, &win, 0);
  return win;
}

void forget(UI_HANDLE window) {
  DmnContext& ctx = dmnwin_context();
  if (ctx.result == window) ctx.result = 0;
  results().open.erase(window);
}

}  // namespace

int32_t dmnwin_temp_name(char* out, std::size_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (!private_folder()) return 0;
  Results& r = results();
  char name[32];
  std::snprintf(name, sizeof name, "/%08u", ++r.next);
  const std::string path = r.folder + name;
  if (path.size() + 1 > size) return 0;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 1;
}

void dmnwin_temp_sweep() {
  const std::string base = base_folder();
  const int bd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (bd < 0) return;
  DIR* d = ::fdopendir(::dup(bd));
  const std::string own = results().folder.empty() ? "" : std::filesystem::path(results().folder).filename().string();
  while (d) {
    const dirent* e = ::readdir(d);
    if (!e) break;
    const std::string n = e->d_name;
    if (n.size() != 12 || n.compare(0, 6, "kqdmn-") != 0 || n == own) continue;
    const int fd = ::openat(bd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // Only this user's own private folders, and only those no live process holds.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (DIR* inner = ::fdopendir(::dup(fd))) {
        while (const dirent* f = ::readdir(inner))
          if (std::strcmp(f->d_name, ".") != 0 && std::strcmp(f->d_name, "..") != 0) ::unlinkat(fd, f->d_name, 0);
        ::closedir(inner);
      }
      ::unlinkat(bd, n.c_str(), AT_REMOVEDIR);
    }
    ::close(fd);
  }
  if (d) ::closedir(d);
  ::close(bd);
}

void dmnwin_temp_cleanup() {
  Results& r = results();
  if (r.lock >= 0) {
    ::close(r.lock);
    r.lock = -1;
  }
  if (r.folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(r.folder, ec);  // links inside are removed, never followed
  r.folder.clear();
}

const char* dmnwin_result_text() { return results().text.c_str(); }

void dmnwin_result_open(DmnContext* ctx, int32_t title) {
  Results& r = results();
  UI_HANDLE win = UI_uiapi_DupObject(UI_uiapi_FindWinById(ctx->resource, kTemplate));
  ctx->result = win;
  if (win) r.open.insert(win);
  r.pair[0] = ctx->resource;
  r.pair[1] = 1;
  const char* t = UI_uiapi_FindStringById(ctx->resource, title);
  UI_uiapi_VaSetValues(win, UI_AT_TEXT, reinterpret_cast<intptr_t>(t ? t : ""), 0);
  r.title = t ? t : "";
  r.where.clear();
  r.resource = ctx->resource;
  auto on = [&](int32_t n, UI_HANDLER fn, void* datum) {
    UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(win, n), UI_EV_ACTIVATE, fn, datum);
  };
  on(kClose, dmnwin_result_close, ctx);
  on(kPrint, dmnwin_result_print, r.pair);
  on(kSave, dmnwin_result_save, r.pair);
  UI_uiapi_RegisterEventHandler(win, UI_EV_CLOSE, dmnwin_result_destroyed, ctx);
  UI_uiapi_RegisterEventHandler(win, UI_EV_HELP, dmnwin_help, kHelpKeyDatum);
  UI_uiapi_InitWindow(win);
  r.text.clear();
  r.has_text = false;
}

void dmnwin_result_append(const char* line) {
  Results& r = results();
  std::string l = line ? line : "";
  IDM_idm1_strblnks_Strip_BlanksB(l.data());
  l.resize(std::strlen(l.c_str()));
  if (r.has_text) r.text += "\n";
  r.text += l;
  r.has_text = true;
}

void dmnwin_result_load(const char* path) {
  FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (!f) return;
  char line[1024];  // 1023 characters and the terminator
  while (std::fgets(line, sizeof line, f)) {
    std::size_t n = std::strlen(line);
    if (n && line[n - 1] == '\n') {
      line[--n] = 0;
      if (n && line[n - 1] == '\r') line[--n] = 0;
    }
    dmnwin_result_append(line);
  }
  std::fclose(f);
  std::remove(path);
}

void dmnwin_result_show(UI_HANDLE window) {
  Results& r = results();
  UI_HANDLE text = UI_uiapi_FindObjectByWin(window, kText);
  if (text && !r.text.empty()) {
    // The heading says which command this is and how many drawings its report lists,
    // also where no window manager shows the title.
    if (UI_HANDLE heading = UI_uiapi_FindObjectByWin(window, kHeading)) {
      const char* listed = UI_uiapi_FindStringById(r.resource, 446);
      std::string line = r.title + " - " + (listed ? listed : "") + " " + std::to_string(drawing_lines(r.text));
      if (!r.where.empty()) {
        const char* into = UI_uiapi_FindStringById(r.resource, 455);
        line += " - " + std::string(into ? into : "") + " " + r.where;
      }
      UI_uiapi_VaSetValues(heading, UI_AT_TEXT, reinterpret_cast<intptr_t>(line.c_str()), 0);
    }
    UI_uiapi_VaSetValues(text, UI_AT_FIELD_REPLACE, 1, 0);
    UI_uiapi_VaSetValues(text, UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(r.text.c_str()), 0);
    UI_uiapi_MapObject(window);
  } else {
    UI_uiapi_UninitWindow(window);
    forget(window);
    UI_uiapi_DeleteObject(window);  // a window with nothing to show is not kept
  }
  r.text.clear();
  r.text.shrink_to_fit();
  r.has_text = false;
}

int32_t dmnwin_result_close(UI_HANDLE object, UI_EVENT*, void*) {
  UI_HANDLE win = window_of(object);
  UI_uiapi_UnmapObject(win);
  UI_uiapi_UninitWindow(win);
  forget(win);
  UI_uiapi_DeleteObject(win);  // closed for good: the copy goes with it
  return 0;
}

void dmnwin_result_where(const char* place) { results().where = place ? place : ""; }

int32_t dmnwin_results_close_all(UI_HANDLE, UI_EVENT*, void*) {
  const std::set<UI_HANDLE> all = results().open;
  for (UI_HANDLE win : all) {
    UI_uiapi_UnmapObject(win);
    UI_uiapi_UninitWindow(win);
    forget(win);
    UI_uiapi_DeleteObject(win);
  }
  return 0;
}

int32_t dmnwin_result_destroyed(UI_HANDLE object, UI_EVENT* event, void*) {
  Results& r = results();
  if (!event || event->close_kind != UI_CLOSE_GONE || r.destroying) return 0;
  r.destroying = true;
  UI_HANDLE win = event->window ? event->window : object;
  forget(win);
  UI_uiapi_DeleteObject(win);
  r.destroying = false;
  return 0;
}

// Print: to the printer of the set-up, else the toolkit's default; when there is none
// the person is told (string 445), not left with nothing happening; when it printed,
// the person is told where (string 451 and the file the print went into).
int32_t dmnwin_result_print(UI_HANDLE object, UI_EVENT*, void* datum) {
  Results& r = results();
  const bool printed = UI_uiapi_PrintObject(UI_uiapi_FindObjectByWin(window_of(object), kText), &r.print) == 0;
  if (!datum) return 0;
  const int32_t* pair = static_cast<const int32_t*>(datum);
  int32_t answer = 0;
  if (!printed) {
    dmnwin_message(pair[0], pair[1], UI_uiapi_FindStringById(pair[0], 445), DMN_MSG_INFO, &answer);
    return 0;
  }
  const char* said = UI_uiapi_FindStringById(pair[0], 451);
  const std::string where = std::string(said ? said : "") + " " + std::string(r.print.output, strnlen(r.print.output, sizeof r.print.output));
  dmnwin_message(pair[0], pair[1], where.c_str(), DMN_MSG_INFO, &answer);
  return 0;
}

int32_t dmnwin_result_save(UI_HANDLE object, UI_EVENT*, void* datum) {
  const int32_t* pair = static_cast<const int32_t*>(datum);
  UI_PRINTFILE rec{};
  rec.to_file = 1;
  rec.plain = 1;
  auto s = [&](int32_t n) { return UI_uiapi_FindStringById(pair[0], n); };
  if (dmnwin_file_dialog(pair[0], UI_uiapi_FindWinById(pair[0], pair[1]), s(241), s(242), s(185), 0, 0, nullptr,
                         rec.path, sizeof rec.path) != 1)
    return 0;
  // A file there already is replaced only when the person says so (string 452).
  struct stat st {};
  if (::lstat(rec.path, &st) == 0) {
    int32_t answer = 0;
    dmnwin_message(pair[0], pair[1], s(452), DMN_MSG_YESNO, &answer);
    if (answer != DMN_ANSWER_YES) return 0;
  }
  UI_uiapi_PrintObject(UI_uiapi_FindObjectByWin(window_of(object), kText), &rec);
  return 0;
}

int32_t dmnwin_print_setup(UI_HANDLE, UI_EVENT*, void*) {
  UI_uiapi_PrintSetupDialog(1, &results().print);
  return 0;
}
