// Drawing-manager dialogs: the commands the front end runs on its drawing lists, and
// the report each writes.
//
//   MKQD_mkqd_flags, MKQD_mkqd_delete, MKQD_mkqd_list, MKQD_mkqd_copymove, MKQD_mkqd_rename,
//   MKQD_mkqd_password, MKQD_mkqd_size, MKQD_mkqd_text, MKQD_mkqd_search,
//   MKQD_mkqd1_output_init, _output_header, _output_term, MKQD_mkqd1_log_kq, MKQD_mkqd_dmndwg
//
// The commands between the store and files of a folder (MKQD_mkqd_kqos, _kqdsel, _oskq,
// _compress) are in file_commands.cpp, the dialogs that ask the person in
// command_dialogs.cpp.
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
#include "platform/os/trace.h"
#include "platform/dmui/dmui_internal.h"

namespace kq::dmui {

FILE* g_report = nullptr;  // the report of the running command (commands run one at a time)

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
    case 213: return 79;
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

const void* entry_at(const IDM_LIST* list, int32_t i) {
  const std::size_t size = list->kind == 2 ? 232 : 64;
  return static_cast<const char*>(list->entries) + size * static_cast<std::size_t>(i);
}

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

int32_t end_report() {
  FILE* f = g_report;
  g_report = nullptr;
  return std::fclose(f) == 0 ? 1 : 0;
}

}  // namespace kq::dmui

using namespace kq::dmui;

namespace {

constexpr int32_t kSearchCancelled = 144;  // the manager's code of a call the person cancelled

// Sizes: the running total of the size command (null: the list command, no sizes).
int64_t* g_total = nullptr;

void report_drawing(const IDM_DWGREC* rec) {
  if (const MKQD_CRITERIA* c = search_criteria()) {
    int32_t date = 0;
    char text[61] = {};
    const int32_t code = IDM_idm_model_stored(rec, &date, text);
    if (code != 0) std::fprintf(g_report, "%s  %s\n", identification(rec).c_str(), text_of(reason_of(code)));
    else if (date >= c->date_from && date <= c->date_to) {
      // The day as the criteria dialog asks it; a code that is no day (a store's damage)
      // is shown as it stands rather than dropped.
      std::string day = day_text(date);
      if (day.empty()) day = std::to_string(date);
      std::fprintf(g_report, "%s  %s %s%s%s\n", identification(rec).c_str(), text_of(71), day.c_str(), *text ? "  " : "",
                   text);
    }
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
    if (code == 212) {
      // A pattern that matches nothing gives no line; a drawing named by its name that
      // is not there (renamed or deleted since it became a target) is said, as every
      // command that works on the drawings themselves says it.
      if (name && *name && IDM_idm_system_pnnewck(name) == 1) {
        IDM_DWGREC named = owner;
        IDM_PNFIELDS fields{};
        char fixed[51];
        if (IDM_idm_system_pnfields(&owner, &fields) == 1 && IDM_idm1_idmstr_filldwgname(name, &fields, fixed) == 1)
          IDM_idm_idmmodel_putModelname(1, &named, fixed);
        else
          IDM_idm_idmmodel_putModelname(1, &named, name);
        std::fprintf(g_report, "%s  %s\n", identification(&named).c_str(), text_of(reason_of(code)));
      }
      return;
    }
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

}  // namespace

KQ_EXPORT int32_t MKQD_mkqd_password(MKQD_PASSWORDBLOCK* block, IDM_LIST* list, const char* output) {
  if (!block || !list) return 0;
  char password[9] = {};
  int32_t mode = block->mode == 2 ? 2 : 1;
  if (ask_password(&mode, password) != 1) return 0;
  block->mode = mode;
  int32_t ok = 0;
  fixed_names(list);
  // A password in place is changed or removed only with it: asked for each drawing that
  // has one (passed over: the store refuses that drawing, and the report says so).
  bool cancelled = false;
  for (int32_t i = 0; i < list->count && !cancelled; ++i)
    cancelled = ready_for_change(static_cast<const IDM_DWGREC*>(entry_at(list, i)), false) < 0;
  if (!cancelled && (g_report = open_report(output)) != nullptr) {
    IDM_idm_model_password(list, mode == 1 ? password : nullptr, report_judge);
    ok = end_report();
  }
  IDM_idm_model_givepassword(nullptr, nullptr);
  explicit_bzero(password, sizeof password);
  kq_trace("dm", "call MKQD_mkqd_password(%s, %d drawings) -> %d", mode == 1 ? "set" : "remove", list->count, ok);
  return ok;
}

// Renames each drawing of the list. What stops a drawing whatever its new name (read
// only, locked, protected, gone, its password) is looked at before its new name is
// asked: such a drawing gets its report line and no question; a drawing with a password
// asks for it first. Then the new name is asked (the dialog refuses a name the store
// would refuse); pass over skips a drawing, cancel renames nothing at all. The report
// keeps the list's order, one line a drawing asked about.
KQ_EXPORT int32_t MKQD_mkqd_rename(IDM_LIST* list, const char* output) {
  if (!list || list->count < 0) return 0;
  fixed_names(list);
  struct Planned {
    IDM_DWGREC from, to;
    int32_t code;  // 0: rename to `to`; else why not, said in the report
  };
  std::vector<Planned> plan;
  bool cancelled = false;
  for (int32_t i = 0; i < list->count && !cancelled; ++i) {
    const IDM_DWGREC* e = static_cast<const IDM_DWGREC*>(entry_at(list, i));
    Planned p{*e, *e, ready_for_change(e, true)};
    if (p.code < 0) cancelled = true;
    if (p.code == 0) {
      char fixed[51];
      const int32_t r = ask_new_name(e, fixed);
      if (r == 0) cancelled = true;
      if (r != 1) continue;
      IDM_idm_idmmodel_putModelname(1, &p.to, fixed);
    }
    if (!cancelled) plan.push_back(p);
  }
  int32_t ok = 0;
  if (!cancelled && !plan.empty() && (g_report = open_report(output)) != nullptr) {
    for (Planned& p : plan) {
      if (p.code != 0) {
        report_judge(&p.from, 0, 0, 0, &p.code);
        continue;
      }
      IDM_LIST from{1, 1, 1, 0, &p.from}, to{1, 1, 1, 0, &p.to};  // one drawing, its own transaction
      IDM_idm_model_rename(&from, &to, report_judge);
    }
    ok = end_report();
  }
  IDM_idm_model_givepassword(nullptr, nullptr);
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
  kq_trace("dm", "call MKQD_mkqd_copymove(%d, %d drawings)", block->mode, list->count);
  return end_report();
}

KQ_EXPORT int32_t MKQD_mkqd_flags(MKQD_FLAGSBLOCK* block, IDM_LIST* list, const char* output) {
  if (!block || !list) return 0;
  if (block->ask == 1 && ask_flag(block) != 1) return 0;
  if (block->flag != 1 && block->flag != 3 && block->flag != 4) return 0;
  g_report = open_report(output);
  if (!g_report) return 0;
  fixed_names(list);
  IDM_idm_model_updateflags(list, block->flag, 0, report_judge);
  kq_trace("dm", "call MKQD_mkqd_flags(%d, %d drawings)", block->flag, list->count);
  return end_report();
}

// Deletes every drawing of the list; a drawing with a password (and nothing else that
// stops its delete) asks for it first, and a cancel there deletes nothing.
KQ_EXPORT int32_t MKQD_mkqd_delete(IDM_LIST* list, const char* output) {
  if (!list) return 0;
  fixed_names(list);
  bool cancelled = false;
  for (int32_t i = 0; i < list->count && !cancelled; ++i)
    cancelled = ready_for_change(static_cast<const IDM_DWGREC*>(entry_at(list, i)), true) < 0;
  if (cancelled || (g_report = open_report(output)) == nullptr) {
    IDM_idm_model_givepassword(nullptr, nullptr);
    return 0;
  }
  IDM_idm_model_delete(list, report_judge);
  IDM_idm_model_givepassword(nullptr, nullptr);
  kq_trace("dm", "call MKQD_mkqd_delete(%d drawings)", list->count);
  return end_report();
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
  kq_trace("dm", "call MKQD_mkqd_list(%d patterns)", patterns->count);
  return end_report();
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
  kq_trace("dm", "call MKQD_mkqd_size(%d patterns)", patterns->count);
  return end_report();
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
  return end_report();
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
  kq_trace("dm", "call MKQD_mkqd_text(%d drawings)", list->count);
  return end_report();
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
  kq_trace("dm", "call MKQD_mkqd_search(%d patterns, %d..%d)", patterns->count, criteria->date_from, criteria->date_to);
  return end_report();
}
