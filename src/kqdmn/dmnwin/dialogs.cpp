// Front end: the common dialogs every command uses.
//
//   dmnwin_message, dmnwin_question_button, dmnwin_file_dialog, dmnwin_folder_dialog, dmnwin_folder_of,
//   dmnwin_busy, dmnwin_reset
//
// The three-button question (window 9) starts from the answer "cancel", so a window
// closed by the window manager, which presses no button, cancels. The file dialog
// remembers the folder of the last chosen path; the first dialog of the process starts
// in the drawing manager's default folder.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "kq/kqidm.h"
#include "platform/os/sys.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

// Passed as datum to the three buttons of window 9. It lives on the stack of dmnwin_message, which
// works because the modal map call does not return before the window has gone.
struct QuestionRecord {
  int32_t resource;
  UI_HANDLE window;
  int32_t* answer;
};

// first stays true until a file dialog has delivered a path; last then holds that whole path, and
// its folder is cut out only when the next dialog needs it.
struct FileMemory {
  bool first = true;
  std::string last;
};

FileMemory& file_memory() {
  static FileMemory m;
  return m;
}

void* const kHelpKeyDatum = reinterpret_cast<void*>(static_cast<intptr_t>(10));

}  // namespace

// Clearing the command blocks also clears their made mark, so the next command builds them again
// with the starting values.
void dmnwin_reset() {
  file_memory() = FileMemory{};
  dmnwin_context() = DmnContext{};
  dmnwin_selection_reset();
  dmnwin_commands_reset();
}

// With a null answer the result goes to a local that starts at 0, so a call that shows nothing
// then returns 0.
int32_t dmnwin_message(int32_t resource, int32_t parent, const char* text, int32_t kind, int32_t* answer) {
  int32_t dummy = 0;
  if (!answer) answer = &dummy;
  if (kind <= 0 || !text) return *answer;
  const bool with_parent = resource != 0 && parent != 0;
  if (kind == DMN_MSG_INFO || kind == DMN_MSG_YESNO) {
    UI_MESSAGE rec{};
    rec.text = text;
    if (with_parent) {
      rec.parent_mode = 3;
      rec.parent = UI_uiapi_FindWinById(resource, parent);
    }
    rec.frame = 3;
    rec.icon = 5;
    rec.buttons = kind == DMN_MSG_INFO ? 1 : 4;
    UI_uiapi_MessageDialog(&rec);
    *answer = rec.answer;
    return *answer;
  }
  // Without window 9 the caller's answer comes back as it was, before the cancel below is set;
  // file_command therefore presets cancel itself.
  UI_HANDLE win = UI_uiapi_FindWinById(resource, 9);
  if (!win) return *answer;
  if (with_parent) UI_uiapi_WinSetParent(UI_uiapi_FindWinById(resource, parent), win);
  UI_uiapi_InitWindow(win);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(win, 1), UI_AT_TEXT, reinterpret_cast<intptr_t>(text), 0);
  QuestionRecord rec{resource, win, answer};
  // String labels[i] goes on object 2 + i, and dmnwin_question_button decides by that object
  // number: 285 on object 2 is yes, 284 on object 3 the second answer, 246 on object 4 cancel.
  const int32_t labels[3] = {285, 284, 246};
  for (int i = 0; i < 3; ++i) {
    UI_HANDLE b = UI_uiapi_FindObjectByWin(win, 2 + i);
    const char* label = UI_uiapi_FindStringById(resource, labels[i]);
    UI_uiapi_VaSetValues(b, UI_AT_TEXT, reinterpret_cast<intptr_t>(label ? label : ""), 0);
    UI_uiapi_RegisterEventHandler(b, UI_EV_ACTIVATE, dmnwin_question_button, &rec);
  }
  UI_uiapi_RegisterEventHandler(win, UI_EV_HELP, dmnwin_help, kHelpKeyDatum);
  *answer = DMN_ANSWER_CANCEL;  // a close without a button cancels
  UI_uiapi_MapObject(win);      // modal: returns when window 9 has gone
  // A close by the window manager runs no button handler, so the window is taken down here as
  // well.
  UI_uiapi_UnmapObject(win);
  UI_uiapi_UninitWindow(win);
  return *answer;
}

int32_t dmnwin_question_button(UI_HANDLE object, UI_EVENT* /*event*/, void* datum) {
  QuestionRecord& rec = *static_cast<QuestionRecord*>(datum);
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  UI_uiapi_UnmapObject(rec.window);
  UI_uiapi_UninitWindow(rec.window);
  *rec.answer = n == 2 ? DMN_ANSWER_YES : n == 3 ? DMN_ANSWER_SECOND : DMN_ANSWER_CANCEL;
  return 0;
}

// The slash is kept, so "/a/b" gives "/a/" with n = 3 and needs a size of at least 4 for the
// closing zero; "/b" gives "/".
int32_t dmnwin_folder_of(const char* path, char* out, std::size_t size) {
  if (!path || !out) return 0;
  const char* slash = std::strrchr(path, '/');
  if (!slash) return 0;
  const std::size_t n = static_cast<std::size_t>(slash - path) + 1;
  if (n >= size) return 0;
  std::memcpy(out, path, n);
  out[n] = 0;
  return 1;
}

int32_t dmnwin_file_dialog(int32_t resource, UI_HANDLE parent, const char* title, const char* second,
                           const char* third, int32_t save_flag, int32_t check_mode, const char* folder,
                           char* out, std::size_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  FileMemory& mem = file_memory();
  // The caller's folder wins, then the default folder until a first path was accepted, then the
  // folder of the last path. If none is found, start stays empty and the toolkit gets a null
  // folder.
  std::string start;
  if (folder && *folder) {
    start = folder;
  } else if (mem.first) {
    IDM_DEFAULTS defaults;
    if (IDMINI_idm_system_get_defaults(&defaults) != 0 && defaults.os_folder[0]) start = defaults.os_folder;
  } else {
    char dir[kDmnPathMax];
    if (dmnwin_folder_of(mem.last.c_str(), dir, sizeof dir)) start = dir;
  }
  UI_FILEREC rec{};
  // Points into start, which must stay unchanged until the dialog returns.
  rec.folder = start.empty() ? nullptr : start.c_str();
  rec.name = third;
  rec.kind = 1;
  rec.title = title;
  rec.filter = second;
  // The flag is 0 when file_command asks for a file to write (object 54) and 1 for one to read
  // (object 55).
  if (save_flag == 0) rec.any_name = 3;
  rec.check = check_mode;
  rec.parent = parent;
  UI_uiapi_FileDialog(&rec);
  if (!rec.chosen) return 0;
  const std::string chosen = rec.chosen;
  int32_t answer = 0;
  if (chosen.size() >= size) {  // a path that does not fit is refused, never cut
    const char* t = UI_uiapi_FindStringById(resource, 92);
    dmnwin_message(resource, 1, t ? t : "", DMN_MSG_INFO, &answer);
    return 0;
  }
  // Check mode 2 skips this test.
  if (check_mode != 2 && SYS_file_chkdir(chosen.c_str(), 0) == 0) {
    const char* t = UI_uiapi_FindStringById(resource, 36);
    dmnwin_message(resource, 1, t ? t : "", DMN_MSG_INFO, &answer);
    return 0;
  }
  // The memory moves only here, so a cancelled or refused choice leaves the next dialog's starting
  // folder alone.
  mem.first = false;
  std::memcpy(out, chosen.c_str(), chosen.size() + 1);
  mem.last = chosen;
  return 1;
}

// Leaves the file dialog's memory untouched; the caller keeps the folder, as run_kqos does in
// os_path.
int32_t dmnwin_folder_dialog(int32_t resource, UI_HANDLE parent, const char* title, const char* folder, char* out,
                             std::size_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  UI_FILEREC rec{};
  rec.folder = folder && *folder ? folder : nullptr;
  rec.kind = 2;
  rec.title = title;
  rec.parent = parent;
  UI_uiapi_FileDialog(&rec);
  if (!rec.chosen) return 0;
  const std::string chosen = rec.chosen;
  struct stat st {};
  int32_t answer = 0;
  // stat follows links, so a link to a folder is accepted here, whereas path_kind uses lstat and
  // refuses one.
  if (chosen.size() >= size || ::stat(chosen.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    const char* t = UI_uiapi_FindStringById(resource, 453);
    dmnwin_message(resource, 1, t ? t : "", DMN_MSG_INFO, &answer);
    return 0;
  }
  std::memcpy(out, chosen.c_str(), chosen.size() + 1);
  return 1;
}

// Calls are not counted: a single 0 brings back the arrow, however many times 1 was given before.
void dmnwin_busy(int32_t on) {
  const char* cursor = on ? "Curs.HourGlass" : "Curs.DefArrow";
  for (UI_HANDLE w = UI_uiapi_GetNextWin(0); w != 0; w = UI_uiapi_GetNextWin(w)) {
    UI_uiapi_ObjectSetCursor(w, cursor);
    UI_uiapi_ObjectUseCursor(w, cursor);
  }
}
