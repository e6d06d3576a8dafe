// Drawing-manager dialogs: the commands the front end runs on its drawing lists.
//
//   MKQD_mkqd_flags, MKQD_mkqd_delete, MKQD_mkqd_list, MKQD_mkqd_copymove, MKQD_mkqd_rename,
//   MKQD_mkqd_password, MKQD_mkqd_size, MKQD_mkqd_kqos, MKQD_mkqd_kqdsel, MKQD_mkqd_oskq,
//   MKQD_mkqd_compress, MKQD_mkqd_text, MKQD_mkqd_search,
//   MKQD_mkqd1_output_init, _output_header, _output_term, MKQD_mkqd1_log_kq, MKQD_mkqd_dmndwg
//
// A command writes its report into the file the caller names: created new and
// exclusively (never through a link, never over a file), one line a drawing, its
// identification as the batch programs print it and what was done or why not (strings
// 30 to 41 of mkqd.res). Flags and delete go through the manager's operations
// (IDM_idm_model_updateflags, IDM_idm_model_delete): each drawing is its own short
// transaction with the account's right read from the store, and a device that is not
// ready is reported for its drawing while the run goes on. List reads the store's
// listings, which check the list right.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <string>
#include <vector>

#include "kq/kqidm.h"
#include "kq/mkqd.h"
#include "platform/dmui/dialogs.h"
#include "platform/os/trace.h"

namespace {

FILE* g_report = nullptr;  // the report of the running command (commands run one at a time)
constexpr int32_t kq_no_code = -1;  // a name that cannot be a file name
constexpr int32_t kSearchCancelled = 144;  // the manager's code of a call the person cancelled

// The name field of a record as a text.
std::string field_name(const IDM_DWGREC* r) { return std::string(r->name, strnlen(r->name, sizeof r->name)); }

const char* text_of(int32_t n) {
  const char* s = UI_uiapi_FindStringById(mkqd_resource(), n);
  return s ? s : "";
}

FILE* open_report(const char* output) {
  if (!output || !*output) return nullptr;
  const int fd = ::open(output, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "w");
  if (!f) ::close(fd);
  return f;
}

std::string identification(const void* entry) {
  char line[96];
  return IDM_idm1_idmstr_msgformat(2, entry, line) == 1 ? line : "?";
}

int32_t reason_of(int32_t code) {
  switch (code) {
    case 0: return 30;
    case 106: return 31;
    case 212: return 32;
    case 254: return 33;
    case 243: return 34;
    case 249: return 35;
    case 246: return 36;
    case 253: return 37;
    case 120: return 38;
    case 121: return 39;
    case 108: return 40;
    case 252: return 51;
    case 194: return 67;
    case 206: return 52;
    default: return 41;
  }
}

// The judge of the manager's operations: one report line a drawing; a failed drawing
// is passed over, the run goes on.
int32_t report_judge(void* entry, int32_t, int32_t, int32_t, int32_t* code) {
  const int32_t c = code ? *code : 0;
  if (g_report) {
    std::string line = identification(entry) + "  " + text_of(reason_of(c));
    if (reason_of(c) == 41) line += " (" + std::to_string(c) + ")";
    std::fprintf(g_report, "%s\n", line.c_str());
  }
  return c == 0 ? 1 : 0;
}

int32_t close_report(FILE* f) { return std::fclose(f) == 0 ? 1 : 0; }

// A drawing named in its comma form ("PLAN,SH1", as a person or a request file gives
// it) gets the store's fixed-field form of its volume and group; a name that does not
// fit the fields, or one already in the fixed form, stays as it is.
void fixed_names(IDM_LIST* list) {
  const std::size_t size = list->kind == 2 ? 232 : 64;
  for (int32_t i = 0; i < list->count; ++i) {
    char* e = static_cast<char*>(list->entries) + size * static_cast<std::size_t>(i);
    const char* name = IDM_idm_idmmodel_getModelname(list->kind, e);
    if (!name[0]) continue;
    IDM_PNFIELDS fields{};
    if (IDM_idm_system_pnfields(reinterpret_cast<const IDM_DWGREC*>(e), &fields) != 1) continue;
    char fixed[51];
    if (IDM_idm1_idmstr_filldwgname(name, &fields, fixed) == 1) IDM_idm_idmmodel_putModelname(list->kind, e, fixed);
  }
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
  UI_uiapi_UnmapObject(g_flags->win);
  UI_uiapi_UninitWindow(g_flags->win);
  return 0;
}

int32_t ask_flag(MKQD_FLAGSBLOCK* block) {
  FlagsDialog d;
  d.win = UI_uiapi_FindWinById(mkqd_resource(), 4);
  if (!d.win || g_flags) return 0;
  g_flags = &d;
  if (UI_HANDLE parent = mkqd_parent(); parent) UI_uiapi_WinSetParent(parent, d.win);
  UI_uiapi_InitWindow(d.win);
  const int32_t radio = block->flag == 3 ? 2 : block->flag == 4 ? 3 : 1;
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, radio), UI_AT_RADIO_ON, 1, 0);
  for (int32_t n : {4, 5})
    UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(d.win, n), UI_EV_ACTIVATE, flags_button, nullptr);
  MKQD_mkqd1_window_center(d.win);
  UI_uiapi_MapObject(d.win);  // modal
  UI_uiapi_UninitWindow(d.win);
  g_flags = nullptr;
  if (d.result != 1) return 0;
  const int32_t on = UI_uiapi_FindSelectedRadioObject(UI_uiapi_FindObjectByWin(d.win, 10));
  block->flag = on == 2 ? 3 : on == 3 ? 4 : 1;
  return 1;
}

// Sizes: the running total of the size command (null: the list command, no sizes).
int64_t* g_total = nullptr;

const MKQD_CRITERIA* search_criteria();

void report_drawing(const IDM_DWGREC* rec) {
  if (const MKQD_CRITERIA* c = search_criteria()) {
    int32_t date = 0;
    char text[61] = {};
    const int32_t code = IDM_idm_model_stored(rec, &date, text);
    if (code != 0) std::fprintf(g_report, "%s  %s\n", identification(rec).c_str(), text_of(reason_of(code)));
    else if (date >= c->date_from && date <= c->date_to)
      std::fprintf(g_report, "%s  %s %d%s%s\n", identification(rec).c_str(), text_of(71), date, *text ? "  " : "", text);
    return;
  }
  if (!g_total) {
    std::fprintf(g_report, "%s\n", identification(rec).c_str());
    return;
  }
  int64_t bytes = 0;
  const int32_t code = IDM_idm_model_size(rec, &bytes);
  if (code != 0) {
    std::fprintf(g_report, "%s  %s\n", identification(rec).c_str(), text_of(reason_of(code)));
    return;
  }
  *g_total += bytes;
  std::fprintf(g_report, "%s  %lld\n", identification(rec).c_str(), static_cast<long long>(bytes));
}

// Lists one user's drawings matching name (every drawing when empty) into the report.
void list_user(const IDM_DWGREC& owner, const char* name) {
  IDM_SELECTOR sel{};
  if (name && *name) {
    sel.mode = 1;
    IDM_idm_idmmodel_putModelnameS(&sel, name);
  }
  int32_t total = 0, code = 0;
  if (IDM_idm_model_listm(&owner, &sel, &total) != 1) {
    IDM_idm_idmerr_get_error(&code);
    IDM_idm_model_listc();
    if (code == 212) return;  // nothing of that name: no line
    std::fprintf(g_report, "%s  %s (%d)\n", identification(&owner).c_str(), text_of(46), code);
    return;
  }
  IDM_LIST l{};
  IDM_idm_idmmem_init(&l, 1);
  IDM_PAGE page{0, 100};
  while (IDM_idm_model_listg(&owner, &page, &l) == 1) {
  }
  IDM_idm_model_listc();
  for (int32_t i = 0; i < l.count; ++i) report_drawing(static_cast<const IDM_DWGREC*>(l.entries) + i);
  IDM_idm_idmmem_free(&l);
}

// The names one level of a pattern stands for: the given one, or every one listed.
std::vector<std::string> level_names(const IDM_DWGREC& at, const char* given, bool groups) {
  if (given && *given && given[0] != '*') return {given};
  std::vector<std::string> out;
  IDM_LIST l{};
  IDM_idm_idmmem_init(&l, 1);
  if ((groups ? IDM_idm_group_list(&at, 11, &l) : IDM_idm_user_list(&at, 11, &l)) == 1) {
    for (int32_t i = 0; i < l.count; ++i) {
      const void* e = static_cast<const IDM_DWGREC*>(l.entries) + i;
      out.push_back(groups ? IDM_idm_idmmodel_getGroup(1, e) : IDM_idm_idmmodel_getUser(1, e));
    }
  } else {
    int32_t code = 0;
    IDM_idm_idmerr_get_error(&code);
    std::fprintf(g_report, "%s  %s (%d)\n", identification(&at).c_str(), text_of(46), code);
  }
  IDM_idm_idmmem_free(&l);
  return out;
}

// "VOL:GROUP,USER" into a record; false when it names no volume, group and user.
bool parse_destination(const char* text, IDM_DWGREC* rec) {
  const std::string t = text ? text : "";
  const std::size_t colon = t.find(':'), comma = t.find(',', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || comma == std::string::npos) return false;
  const std::string vol = t.substr(0, colon), group = t.substr(colon + 1, comma - colon - 1), user = t.substr(comma + 1);
  if (vol.empty() || group.empty() || user.empty() || group.size() > 4 || user.size() > 6) return false;
  const int32_t v = IDM_idm_vvtbl_vvfind(vol.c_str());
  if (v <= 0) return false;
  *rec = IDM_DWGREC{};
  IDM_idm_idmmodel_putVol(1, rec, v);
  IDM_idm_idmmodel_putGroup(1, rec, group.c_str());
  IDM_idm_idmmodel_putUser(1, rec, user.c_str());
  return true;
}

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
  UI_uiapi_UnmapObject(g_dest->win);
  UI_uiapi_UninitWindow(g_dest->win);
  return 0;
}

// The destination dialog titled by string `title` (47 copy, 48 move, 73 files taken in).
int32_t ask_destination(char* destination, int32_t title) {
  DestinationDialog d;
  d.win = UI_uiapi_FindWinById(mkqd_resource(), 5);
  d.destination = destination;
  if (!d.win || g_dest) return 0;
  g_dest = &d;
  if (UI_HANDLE parent = mkqd_parent(); parent) UI_uiapi_WinSetParent(parent, d.win);
  UI_uiapi_InitWindow(d.win);
  UI_uiapi_VaSetValues(d.win, UI_AT_TEXT, reinterpret_cast<intptr_t>(text_of(title)), 0);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 4), UI_AT_TEXT, reinterpret_cast<intptr_t>(""), 0);
  char start[64];
  std::memcpy(start, destination, 63);
  start[63] = 0;
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(start), 0);
  for (int32_t n : {2, 3})
    UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(d.win, n), UI_EV_ACTIVATE, destination_button, nullptr);
  MKQD_mkqd1_window_center(d.win);
  UI_uiapi_MapObject(d.win);  // modal
  UI_uiapi_UninitWindow(d.win);
  g_dest = nullptr;
  return d.result;
}

// The rename dialog for one drawing: 1 with its new fixed-field name in out, 2 passed
// over, 0 cancelled (nothing renamed at all).
struct RenameDialog {
  UI_HANDLE win = 0;
  const IDM_DWGREC* rec = nullptr;
  char* out = nullptr;
  int32_t result = 0;
};
RenameDialog* g_rename = nullptr;

int32_t rename_button(UI_HANDLE object, UI_EVENT*, void*) {
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  RenameDialog& d = *g_rename;
  if (n == 2) {
    const char* typed = nullptr;
    UI_uiapi_VaGetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, &typed, 0);
    IDM_PNFIELDS fields{};
    char fixed[51];
    if (!typed || !*typed || std::strlen(typed) > 50 || IDM_idm_system_pnfields(d.rec, &fields) != 1 ||
        IDM_idm1_idmstr_filldwgname(typed, &fields, fixed) != 1) {
      UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 5), UI_AT_TEXT, reinterpret_cast<intptr_t>(text_of(57)), 0);
      return 0;  // the dialog stays
    }
    std::memcpy(d.out, fixed, sizeof fixed);
    d.result = 1;
  } else {
    d.result = n == 3 ? 2 : 0;
  }
  UI_uiapi_UnmapObject(d.win);
  UI_uiapi_UninitWindow(d.win);
  return 0;
}

int32_t ask_new_name(const IDM_DWGREC* rec, char* out) {
  RenameDialog d;
  d.win = UI_uiapi_FindWinById(mkqd_resource(), 6);
  d.rec = rec;
  d.out = out;
  if (!d.win || g_rename) return 0;
  g_rename = &d;
  if (UI_HANDLE parent = mkqd_parent(); parent) UI_uiapi_WinSetParent(parent, d.win);
  UI_uiapi_InitWindow(d.win);
  const std::string id = identification(rec);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 10), UI_AT_TEXT, reinterpret_cast<intptr_t>(id.c_str()), 0);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 5), UI_AT_TEXT, reinterpret_cast<intptr_t>(""), 0);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(""), 0);
  for (int32_t n : {2, 3, 4})
    UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(d.win, n), UI_EV_ACTIVATE, rename_button, nullptr);
  MKQD_mkqd1_window_center(d.win);
  UI_uiapi_MapObject(d.win);  // modal
  UI_uiapi_UninitWindow(d.win);
  g_rename = nullptr;
  return d.result;
}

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
  UI_uiapi_UnmapObject(d.win);
  UI_uiapi_UninitWindow(d.win);
  return 0;
}

int32_t ask_password(int32_t* mode, char* out) {
  PasswordDialog d;
  d.win = UI_uiapi_FindWinById(mkqd_resource(), 7);
  d.out = out;
  if (!d.win || g_password) return 0;
  g_password = &d;
  if (UI_HANDLE parent = mkqd_parent(); parent) UI_uiapi_WinSetParent(parent, d.win);
  UI_uiapi_InitWindow(d.win);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, *mode == 2 ? 6 : 5), UI_AT_RADIO_ON, 1, 0);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 8), UI_AT_TEXT, reinterpret_cast<intptr_t>(""), 0);
  for (int32_t n : {3, 4})
    UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(d.win, n), UI_EV_ACTIVATE, password_button, nullptr);
  MKQD_mkqd1_window_center(d.win);
  UI_uiapi_MapObject(d.win);  // modal
  UI_uiapi_UninitWindow(d.win);
  g_password = nullptr;
  if (d.result == 1) *mode = d.mode;
  return d.result;
}

}  // namespace

KQ_EXPORT int32_t MKQD_mkqd_password(MKQD_PASSWORDBLOCK* block, IDM_LIST* list, const char* output) {
  if (!block || !list) return 0;
  char password[9] = {};
  int32_t mode = block->mode == 2 ? 2 : 1;
  if (ask_password(&mode, password) != 1) return 0;
  block->mode = mode;
  int32_t ok = 0;
  if ((g_report = open_report(output)) != nullptr) {
    fixed_names(list);
    IDM_idm_model_password(list, mode == 1 ? password : nullptr, report_judge);
    FILE* f = g_report;
    g_report = nullptr;
    ok = close_report(f);
  }
  explicit_bzero(password, sizeof password);
  kq_trace("dm", "call MKQD_mkqd_password(%s, %d drawings) -> %d", mode == 1 ? "set" : "remove", list->count, ok);
  return ok;
}

KQ_EXPORT int32_t MKQD_mkqd_rename(IDM_LIST* list, const char* output) {
  if (!list || list->count < 0) return 0;
  fixed_names(list);
  const std::size_t size = list->kind == 2 ? 232 : 64;
  IDM_LIST from{}, to{};
  IDM_idm_idmmem_init(&from, 1);
  IDM_idm_idmmem_init(&to, 1);
  bool cancelled = false;
  for (int32_t i = 0; i < list->count && !cancelled; ++i) {
    const IDM_DWGREC* e = reinterpret_cast<const IDM_DWGREC*>(static_cast<const char*>(list->entries) + size * static_cast<std::size_t>(i));
    char fixed[51];
    const int32_t r = ask_new_name(e, fixed);
    if (r == 0) cancelled = true;
    if (r != 1) continue;
    IDM_DWGREC renamed = *e;
    IDM_idm_idmmodel_putModelname(1, &renamed, fixed);
    if (IDM_idm_idmmem_reallocate(&from, from.count + 1) != 1 || IDM_idm_idmmem_reallocate(&to, to.count + 1) != 1) {
      cancelled = true;
      break;
    }
    static_cast<IDM_DWGREC*>(from.entries)[from.count++] = *e;
    static_cast<IDM_DWGREC*>(to.entries)[to.count++] = renamed;
  }
  int32_t ok = 0;
  if (!cancelled && from.count > 0 && (g_report = open_report(output)) != nullptr) {
    IDM_idm_model_rename(&from, &to, report_judge);
    FILE* f = g_report;
    g_report = nullptr;
    ok = close_report(f);
  }
  IDM_idm_idmmem_free(&from);
  IDM_idm_idmmem_free(&to);
  kq_trace("dm", "call MKQD_mkqd_rename(%d drawings) -> %d", list->count, ok);
  return ok;
}

KQ_EXPORT int32_t MKQD_mkqd_copymove(MKQD_COPYBLOCK* block, char* destination, IDM_LIST* list, const char* output) {
  if (!block || !destination || !list || (block->mode != 1 && block->mode != 2)) return 0;
  if (block->ask == 1 && ask_destination(destination, block->mode == 2 ? 48 : 47) != 1) return 0;
  char text[64];
  std::memcpy(text, destination, 63);
  text[63] = 0;
  IDM_DWGREC dest;
  if (!parse_destination(text, &dest)) return 0;
  g_report = open_report(output);
  if (!g_report) return 0;
  fixed_names(list);
  IDM_idm_model_copy(list, &dest, block->mode == 2 ? 1 : 0, report_judge);
  FILE* f = g_report;
  g_report = nullptr;
  kq_trace("dm", "call MKQD_mkqd_copymove(%d, %d drawings)", block->mode, list->count);
  return close_report(f);
}

KQ_EXPORT int32_t MKQD_mkqd_flags(MKQD_FLAGSBLOCK* block, IDM_LIST* list, const char* output) {
  if (!block || !list) return 0;
  if (block->ask == 1 && ask_flag(block) != 1) return 0;
  if (block->flag != 1 && block->flag != 3 && block->flag != 4) return 0;
  g_report = open_report(output);
  if (!g_report) return 0;
  fixed_names(list);
  IDM_idm_model_updateflags(list, block->flag, 0, report_judge);
  FILE* f = g_report;
  g_report = nullptr;
  kq_trace("dm", "call MKQD_mkqd_flags(%d, %d drawings)", block->flag, list->count);
  return close_report(f);
}

KQ_EXPORT int32_t MKQD_mkqd_delete(IDM_LIST* list, const char* output) {
  if (!list) return 0;
  g_report = open_report(output);
  if (!g_report) return 0;
  fixed_names(list);
  IDM_idm_model_delete(list, report_judge);
  FILE* f = g_report;
  g_report = nullptr;
  kq_trace("dm", "call MKQD_mkqd_delete(%d drawings)", list->count);
  return close_report(f);
}

namespace {

// The drawings each pattern (form-2 targets) stands for, into the open report.
void walk_patterns(IDM_LIST* patterns) {
  const std::size_t size = patterns->kind == 2 ? 232 : 64;
  for (int32_t i = 0; i < patterns->count; ++i) {
    const char* p = static_cast<const char*>(patterns->entries) + size * static_cast<std::size_t>(i);
    IDM_DWGREC at{};
    IDM_idm_idmmodel_putVol(1, &at, IDM_idm_idmmodel_getVol(2, p));
    if (!IDM_idm_vvtbl_vvname(at.vol, 0)) continue;  // a volume not in the table
    const std::string group = IDM_idm_idmmodel_getGroup(2, p), user = IDM_idm_idmmodel_getUser(2, p);
    const std::string name = IDM_idm_idmmodel_getModelname(2, p);
    for (const std::string& g : level_names(at, group.c_str(), true)) {
      IDM_idm_idmmodel_putGroup(1, &at, g.c_str());
      IDM_idm_idmmodel_putUser(1, &at, "");
      for (const std::string& u : level_names(at, user.c_str(), false)) {
        IDM_DWGREC owner = at;
        IDM_idm_idmmodel_putUser(1, &owner, u.c_str());
        list_user(owner, name.c_str());
      }
    }
  }
}

}  // namespace

KQ_EXPORT int32_t MKQD_mkqd_list(MKQD_LISTBLOCK* block, IDM_LIST* patterns, const char* output) {
  if (!block || !patterns) return 0;
  g_report = open_report(output);
  if (!g_report) return 0;
  walk_patterns(patterns);
  FILE* f = g_report;
  g_report = nullptr;
  kq_trace("dm", "call MKQD_mkqd_list(%d patterns)", patterns->count);
  return close_report(f);
}

KQ_EXPORT int32_t MKQD_mkqd_size(MKQD_SIZEBLOCK* block, IDM_LIST* patterns, const char* output) {
  if (!block || !patterns) return 0;
  g_report = open_report(output);
  if (!g_report) return 0;
  int64_t total = 0;
  g_total = &total;
  walk_patterns(patterns);
  g_total = nullptr;
  std::fprintf(g_report, "%s %lld\n", text_of(62), static_cast<long long>(total));
  FILE* f = g_report;
  g_report = nullptr;
  kq_trace("dm", "call MKQD_mkqd_size(%d patterns)", patterns->count);
  return close_report(f);
}

KQ_EXPORT int32_t MKQD_mkqd1_output_init(const char* output) {
  if (g_report) return 0;
  g_report = open_report(output);
  return g_report ? 1 : 0;
}

KQ_EXPORT int32_t MKQD_mkqd1_output_header(int32_t n) {
  if (!g_report) return 0;
  std::fprintf(g_report, "%s\n", text_of(200 + n));
  return 1;
}

KQ_EXPORT int32_t MKQD_mkqd1_log_kq(const void* entry, int32_t code) {
  int32_t c = code;
  report_judge(const_cast<void*>(entry), 0, 0, 0, &c);
  return 1;
}

KQ_EXPORT const char* MKQD_mkqd1_reason_text(int32_t code) { return text_of(reason_of(code)); }

KQ_EXPORT int32_t MKQD_mkqd1_output_term(void) {
  if (!g_report) return 0;
  FILE* f = g_report;
  g_report = nullptr;
  return close_report(f);
}

KQ_EXPORT int32_t MKQD_mkqd_dmndwg(MKQD_IMPORTBLOCK* block, char* destination, const char* path, const char* output) {
  if (!block || !destination || !path) return 0;
  if (ask_destination(destination, 73) != 1) return 0;
  char text[64];
  std::memcpy(text, destination, 63);
  text[63] = 0;
  IDM_DWGREC dest;
  if (!parse_destination(text, &dest) || MKQD_mkqd1_output_init(output) != 1) return 0;
  MKQD_mkqd1_output_header(14);
  if (IDM_idm_dmndos_fromfile(path, &dest, MKQD_mkqd1_log_kq) != 1) std::fprintf(g_report, "%s\n", text_of(53));
  kq_trace("dm", "call MKQD_mkqd_dmndwg()");
  return MKQD_mkqd1_output_term();
}

namespace {

// Converts between the store's Shift-JIS names and UTF-8 file names; false when the
// text is not valid in its code.
bool convert(const char* to, const char* from, const std::string& in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string buf(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t left = in.size(), room = buf.size();
  char* dst = buf.data();
  const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0;
  iconv_close(cd);
  if (ok) *out = std::string(buf.data(), buf.size() - room);
  return ok;
}

// A name that may stand as one file name in a folder.
bool plain_file_name(const std::string& n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\0') == std::string::npos;
}

std::string g_os_folder;  // the folder of the files kqdsel chose, for oskq

// The choice of files (window 8).
struct FilesDialog {
  UI_HANDLE win = 0;
  int32_t result = 0;
  std::vector<int32_t> chosen;
};
FilesDialog* g_files = nullptr;

int32_t files_button(UI_HANDLE object, UI_EVENT*, void*) {
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  FilesDialog& d = *g_files;
  UI_HANDLE list = UI_uiapi_FindObjectByWin(d.win, 1);
  if (n == 4) {
    UI_uiapi_ListSelectItems(list, 0, 3, 0);
    return 0;
  }
  if (n == 2) {
    UI_LISTINFO info{};
    if (UI_uiapi_ListGetInfo(list, 0, &info) == 0) {
      for (int32_t i = 0; i < info.selected; ++i) d.chosen.push_back(info.positions[i]);
      std::free(info.positions);
      std::free(info.extra);
    }
    if (d.chosen.empty()) {
      UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 5), UI_AT_TEXT, reinterpret_cast<intptr_t>(text_of(17)), 0);
      return 0;
    }
    d.result = 1;
  }
  UI_uiapi_UnmapObject(d.win);
  UI_uiapi_UninitWindow(d.win);
  return 0;
}

}  // namespace

KQ_EXPORT int32_t MKQD_mkqd_kqos(MKQD_EXPORTBLOCK* block, const char* folder, IDM_LIST* list, const char* output) {
  if (!block || !folder || !*folder || !list) return 0;
  if ((g_report = open_report(output)) == nullptr) return 0;
  fixed_names(list);
  const std::string ext = IDMINI_idm_cfinfo_cfgext_os();
  const std::size_t size = list->kind == 2 ? 232 : 64;
  for (int32_t i = 0; i < list->count; ++i) {
    const IDM_DWGREC* e = reinterpret_cast<const IDM_DWGREC*>(static_cast<const char*>(list->entries) + size * static_cast<std::size_t>(i));
    const std::string id = identification(e);
    const std::string comma = id.size() > 17 ? id.substr(17) : "";  // "VOL :GRP ,USER  :" then the name
    std::string utf8;
    int32_t code = 0;
    if (!convert("UTF-8", "CP932", comma, &utf8) || !plain_file_name(utf8)) {
      std::fprintf(g_report, "%s  %s\n", id.c_str(), text_of(63));
      continue;
    }
    code = IDM_idm_model_tofile(e, (std::string(folder) + "/" + utf8 + "." + ext).c_str());
    int32_t c = code;
    report_judge(const_cast<IDM_DWGREC*>(e), 0, 0, 0, &c);
  }
  FILE* f = g_report;
  g_report = nullptr;
  kq_trace("dm", "call MKQD_mkqd_kqos(%d drawings)", list->count);
  return close_report(f);
}

KQ_EXPORT int32_t MKQD_mkqd_kqdsel(MKQD_FILESELBLOCK* block, const char* folder, MKQD_CRITERIA* criteria,
                                   int32_t /*zero*/, IDM_LIST* list) {
  if (!block || !folder || !criteria || !list || list->kind != 4) return 0;
  char ext_text[8];
  std::memcpy(ext_text, block->ext, sizeof ext_text);
  ext_text[7] = 0;
  const std::string suffix = std::string(".") + ext_text;
  // The plain files of the folder with the extension whose names can be drawing names.
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder)) {
    while (const dirent* de = ::readdir(d)) {
      const std::string n = de->d_name;
      if (n.size() <= suffix.size() || n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
      struct stat st {};
      if (::lstat((std::string(folder) + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      names.push_back(n.substr(0, n.size() - suffix.size()));
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  FilesDialog dlg;
  dlg.win = UI_uiapi_FindWinById(mkqd_resource(), 8);
  if (!dlg.win || g_files) return 0;
  g_files = &dlg;
  if (UI_HANDLE parent = mkqd_parent(); parent) UI_uiapi_WinSetParent(parent, dlg.win);
  UI_uiapi_InitWindow(dlg.win);
  UI_HANDLE l = UI_uiapi_FindObjectByWin(dlg.win, 1);
  UI_uiapi_ListDeleteItems(l, 0, 0, 0);
  for (const std::string& n : names) {
    const int32_t pair[2] = {0, 1};
    UI_uiapi_ListAddItems(l, n.c_str(), 1, 0, 2, pair);
  }
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(dlg.win, 10), UI_AT_TEXT, reinterpret_cast<intptr_t>(folder), 0);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(dlg.win, 5), UI_AT_TEXT,
                       reinterpret_cast<intptr_t>(names.empty() ? text_of(65) : ""), 0);
  for (int32_t n : {2, 3, 4})
    UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(dlg.win, n), UI_EV_ACTIVATE, files_button, nullptr);
  MKQD_mkqd1_window_center(dlg.win);
  UI_uiapi_MapObject(dlg.win);  // modal
  UI_uiapi_UninitWindow(dlg.win);
  g_files = nullptr;
  if (dlg.result != 1) return 0;
  list->count = 0;
  for (int32_t at : dlg.chosen) {
    if (at < 0 || at >= static_cast<int32_t>(names.size())) continue;
    std::string sjis;
    if (!convert("CP932", "UTF-8", names[static_cast<std::size_t>(at)], &sjis) || sjis.size() > 50) continue;
    if (IDM_idm_idmmem_reallocate(list, list->count + 1) != 1) return 0;
    IDM_DWGREC* e = static_cast<IDM_DWGREC*>(list->entries) + list->count++;
    std::memset(e, 0, sizeof *e);
    std::memcpy(e->name, sjis.data(), sjis.size());
  }
  g_os_folder = folder;
  kq_trace("dm", "call MKQD_mkqd_kqdsel() -> %d files", list->count);
  return list->count > 0 ? 1 : 0;
}

KQ_EXPORT int32_t MKQD_mkqd_oskq(MKQD_IMPORTBLOCK* block, char* destination, IDM_LIST* list, const char* output) {
  if (!block || !destination || !list || list->kind != 4 || g_os_folder.empty()) return 0;
  if (ask_destination(destination, 73) != 1) return 0;
  char text[64];
  std::memcpy(text, destination, 63);
  text[63] = 0;
  IDM_DWGREC dest;
  if (!parse_destination(text, &dest) || (g_report = open_report(output)) == nullptr) return 0;
  const std::string ext = IDMINI_idm_cfinfo_cfgext_os();
  for (int32_t i = 0; i < list->count; ++i) {
    const IDM_DWGREC* e = static_cast<const IDM_DWGREC*>(list->entries) + i;
    IDM_DWGREC rec = dest;
    std::memcpy(rec.name, e->name, sizeof rec.name);
    IDM_LIST one{};
    IDM_idm_idmmem_init(&one, 1);
    IDM_idm_idmmem_reallocate(&one, 1);
    static_cast<IDM_DWGREC*>(one.entries)[0] = rec;
    one.count = 1;
    fixed_names(&one);
    const IDM_DWGREC fixed = static_cast<IDM_DWGREC*>(one.entries)[0];
    IDM_idm_idmmem_free(&one);
    std::string utf8;
    int32_t code = kq_no_code;
    if (convert("UTF-8", "CP932", field_name(e), &utf8) && plain_file_name(utf8))
      code = IDM_idm_model_fromfile(&fixed, (g_os_folder + "/" + utf8 + "." + ext).c_str());
    if (code == kq_no_code) {
      std::fprintf(g_report, "%s  %s\n", identification(&fixed).c_str(), text_of(63));
      continue;
    }
    int32_t c = code;
    report_judge(const_cast<IDM_DWGREC*>(&fixed), 0, 0, 0, &c);
  }
  FILE* f = g_report;
  g_report = nullptr;
  kq_trace("dm", "call MKQD_mkqd_oskq(%d files)", list->count);
  return close_report(f);
}

KQ_EXPORT int32_t MKQD_mkqd_compress(int32_t mode, IDM_LIST* list, const char* output) {
  if (!list || (mode != 1 && mode != 2) || (g_report = open_report(output)) == nullptr) return 0;
  fixed_names(list);
  const std::size_t size = list->kind == 2 ? 232 : 64;
  for (int32_t i = 0; i < list->count; ++i) {
    const IDM_DWGREC* e = reinterpret_cast<const IDM_DWGREC*>(static_cast<const char*>(list->entries) + size * static_cast<std::size_t>(i));
    int64_t bytes = 0;
    const int32_t code = IDM_idm_model_size(e, &bytes);
    if (code == 0) std::fprintf(g_report, "%s  %lld\n", identification(e).c_str(), static_cast<long long>(bytes));
    else std::fprintf(g_report, "%s  %s\n", identification(e).c_str(), text_of(reason_of(code)));
  }
  if (mode == 2) std::fprintf(g_report, "%s %s\n", text_of(66), text_of(IDM_idm_store_compact() == 0 ? 30 : 41));
  FILE* f = g_report;
  g_report = nullptr;
  kq_trace("dm", "call MKQD_mkqd_compress(%d, %d drawings)", mode, list->count);
  return close_report(f);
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
  UI_uiapi_UnmapObject(d.win);
  UI_uiapi_UninitWindow(d.win);
  return 0;
}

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

int32_t ask_text(char* out) {
  TextDialog d;
  d.win = UI_uiapi_FindWinById(mkqd_resource(), 9);
  d.out = out;
  if (!d.win || g_text) return 0;
  g_text = &d;
  open_dialog(d.win);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 4), UI_AT_TEXT, reinterpret_cast<intptr_t>(""), 0);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(out), 0);
  run_dialog(d.win, {2, 3}, text_button);
  g_text = nullptr;
  return d.result;
}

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
  UI_uiapi_UnmapObject(d.win);
  UI_uiapi_UninitWindow(d.win);
  return 0;
}

int32_t ask_criteria(MKQD_CRITERIA* criteria) {
  CriteriaDialog d;
  d.win = UI_uiapi_FindWinById(mkqd_resource(), 10);
  d.criteria = criteria;
  if (!d.win || g_crit) return 0;
  g_crit = &d;
  open_dialog(d.win);
  const std::string from = day_text(criteria->date_from), to = day_text(criteria->date_to);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 1), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(from.c_str()), 0);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 2), UI_AT_FIELD_TEXT, reinterpret_cast<intptr_t>(to.c_str()), 0);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(d.win, 5), UI_AT_TEXT, reinterpret_cast<intptr_t>(""), 0);
  run_dialog(d.win, {3, 4}, criteria_button);
  g_crit = nullptr;
  return d.result;
}

// The search's dates (null: the list and size commands).
const MKQD_CRITERIA* g_criteria = nullptr;
const MKQD_CRITERIA* search_criteria() { return g_criteria; }

}  // namespace

KQ_EXPORT int32_t MKQD_mkqd_text(IDM_LIST* list, const char* output) {
  if (!list || list->count < 0) return 0;
  fixed_names(list);
  char text[61] = {};
  if (list->count > 0) {
    int32_t date = 0;
    IDM_idm_model_stored(static_cast<const IDM_DWGREC*>(list->entries), &date, text);
  }
  if (ask_text(text) != 1) return 0;
  g_report = open_report(output);
  if (!g_report) return 0;
  IDM_idm_model_settext(list, text, report_judge);
  FILE* f = g_report;
  g_report = nullptr;
  kq_trace("dm", "call MKQD_mkqd_text(%d drawings)", list->count);
  return close_report(f);
}

// The drawings the patterns stand for that came into the store between the criteria's
// dates (words 46 and 48, year x 1000 + day of the year, both days included), each with
// its date and text.
KQ_EXPORT int32_t MKQD_mkqd_search(IDM_LIST* patterns, MKQD_CRITERIA* criteria, const char* output) {
  if (!patterns || !criteria) return 0;
  if (ask_criteria(criteria) != 1) {
    kq_trace("dm", "call MKQD_mkqd_search() cancelled");
    return kSearchCancelled;
  }
  g_report = open_report(output);
  if (!g_report) return 0;
  g_criteria = criteria;
  walk_patterns(patterns);
  g_criteria = nullptr;
  FILE* f = g_report;
  g_report = nullptr;
  kq_trace("dm", "call MKQD_mkqd_search(%d patterns, %d..%d)", patterns->count, criteria->date_from, criteria->date_to);
  return close_report(f);
}
