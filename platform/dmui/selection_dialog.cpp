// Drawing-manager dialogs: the single and the multiple drawing selection.
//
//   IDM_idm_seldwg_one, IDM_idm_seldwg_many
//
// Both dialogs walk the store's levels in one list: the volumes, the groups of a
// volume, the users of a group, the drawings of a user. Open goes into the chosen line,
// Up back to the level above. Every level is read through the manager's own listings
// (IDM_idm_group_list, IDM_idm_user_list, the drawing listing), which check the list
// right of the logged-on account in the store; a volume is offered only when its group
// list is granted. Window 2 of mkqd.res ends at the deepest level its block asks for and
// fills the record; window 3 gathers drawings (Add, All) into the caller's form-2 list.
// The dialogs open where the record points and leave the last place in it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kq/kqidm.h"
#include "kq/mkqd.h"
#include "platform/dmui/dmui_internal.h"
#include "platform/os/trace.h"


namespace {

enum { kSingle = 2, kMultiple = 3 };
enum { kList = 1, kOpen = 2, kUp = 3, kOk = 4, kCancel = 5, kReason = 6, kAdd = 7, kAll = 8, kChosenCount = 9,
       kWhere = 10, kLevelName = 11 };
enum { kVolumes = 0, kGroups = 1, kUsers = 2, kDrawings = 3 };

struct Selection {
  UI_HANDLE win = 0;
  bool multiple = false;
  int deepest = kDrawings;       // the level whose line is the choice
  int top = kVolumes;            // the highest level the person may go up to
  int level = kVolumes;
  IDM_DWGREC at{};               // the place: volume, group, user as far as the level needs
  std::vector<IDM_DWGREC> lines; // what each list line stands for
  std::vector<IDM_DWGREC> chosen;
  int32_t max_chosen = 1000;
  int32_t result = 0;
};

Selection* g_sel = nullptr;  // the dialog being shown (they are modal, one at a time)

const char* text_of(int32_t n) {
  const char* s = UI_uiapi_FindStringById(mkqd_resource(), n);
  return s ? s : "";
}

UI_HANDLE object(int32_t n) { return UI_uiapi_FindObjectByWin(g_sel->win, n); }

void set_text(int32_t n, const std::string& t) {
  UI_uiapi_VaSetValues(object(n), UI_AT_TEXT, reinterpret_cast<intptr_t>(t.c_str()), 0);
}

std::string trimmed(const char* s) {
  std::string t = s ? s : "";
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

std::string where_text(const IDM_DWGREC& r, int level) {
  std::string w;
  if (level > kVolumes) {
    const char* v = IDM_idm_vvtbl_vvname(r.vol, 0);
    w = v ? v : "?";
  }
  if (level > kGroups) w += std::string(":") + IDM_idm_idmmodel_getGroup(1, &r);
  if (level > kUsers) w += std::string(",") + IDM_idm_idmmodel_getUser(1, &r);
  return w;
}

void refuse(int32_t string_number, int32_t code = 0) {
  std::string t = text_of(string_number);
  if (code) t += " (" + std::to_string(code) + ")";
  set_text(kReason, t);
}

// Lists one level under the place; false (the list left as it was) when the manager
// refuses it.
bool list_level(int level) {
  Selection& s = *g_sel;
  std::vector<IDM_DWGREC> found;
  std::vector<std::string> texts;
  int32_t code = 0;
  if (level == kVolumes) {
    for (int32_t v = 1; v <= 255; ++v) {
      const char* name = IDM_idm_vvtbl_vvname(v, 0);
      if (!name) continue;
      IDM_DWGREC r{};
      IDM_idm_idmmodel_putVol(1, &r, v);
      IDM_LIST groups{};
      IDM_idm_idmmem_init(&groups, 1);
      const bool granted = IDM_idm_group_list(&r, 11, &groups) == 1;
      IDM_idm_idmmem_free(&groups);
      if (!granted) continue;
      found.push_back(r);
      texts.push_back(name);
    }
  } else if (level == kGroups || level == kUsers) {
    IDM_LIST l{};
    IDM_idm_idmmem_init(&l, 1);
    const int32_t ok = level == kGroups ? IDM_idm_group_list(&s.at, 11, &l) : IDM_idm_user_list(&s.at, 11, &l);
    if (ok != 1) {
      IDM_idm_idmerr_get_error(&code);
      IDM_idm_idmmem_free(&l);
      refuse(18, code);
      return false;
    }
    for (int32_t i = 0; i < l.count; ++i) {
      const IDM_DWGREC* e = static_cast<const IDM_DWGREC*>(l.entries) + i;
      IDM_DWGREC r = s.at;
      if (level == kGroups) {
        IDM_idm_idmmodel_putGroup(1, &r, IDM_idm_idmmodel_getGroup(1, e));
        IDM_idm_idmmodel_putUser(1, &r, "");
        texts.push_back(IDM_idm_idmmodel_getGroup(1, e));
      } else {
        IDM_idm_idmmodel_putUser(1, &r, IDM_idm_idmmodel_getUser(1, e));
        texts.push_back(IDM_idm_idmmodel_getUser(1, e));
      }
      IDM_idm_idmmodel_putModelname(1, &r, "");
      found.push_back(r);
    }
    IDM_idm_idmmem_free(&l);
  } else {
    IDM_SELECTOR sel{};  // every drawing of the user
    int32_t total = 0;
    IDM_DWGREC owner = s.at;
    IDM_idm_idmmodel_putModelname(1, &owner, "");
    if (IDM_idm_model_listm(&owner, &sel, &total) != 1) {
      IDM_idm_idmerr_get_error(&code);
      IDM_idm_model_listc();
      refuse(18, code);
      return false;
    }
    IDM_LIST l{};
    IDM_idm_idmmem_init(&l, 1);
    IDM_PAGE page{0, 100};
    while (IDM_idm_model_listg(&owner, &page, &l) == 1) {
    }
    IDM_idm_idmerr_get_error(&code);
    IDM_idm_model_listc();
    if (code != 164) {
      IDM_idm_idmmem_free(&l);
      refuse(18, code);
      return false;
    }
    for (int32_t i = 0; i < l.count; ++i) {
      const IDM_DWGREC* e = static_cast<const IDM_DWGREC*>(l.entries) + i;
      found.push_back(*e);
      texts.push_back(trimmed(IDM_idm_idmmodel_getModelname(1, e)));
    }
    IDM_idm_idmmem_free(&l);
  }
  s.level = level;
  s.lines = std::move(found);
  UI_HANDLE list = object(kList);
  UI_uiapi_ListDeleteItems(list, 0, 0, 0);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const int32_t pair[2] = {static_cast<int32_t>(i), 1};
    UI_uiapi_ListAddItems(list, texts[i].c_str(), 1, 0, 2, pair);
  }
  UI_uiapi_ListSelectItems(list, 0, 5, 0);
  set_text(kWhere, where_text(s.at, level));
  set_text(kLevelName, text_of(21 + level));
  UI_uiapi_VaSetValues(object(kUp), UI_AT_SENSITIVE, level > s.top ? 1 : 0, 0);
  UI_uiapi_VaSetValues(object(kOpen), UI_AT_SENSITIVE, level < s.deepest ? 1 : 0, 0);
  if (s.multiple) {
    UI_uiapi_VaSetValues(object(kAdd), UI_AT_SENSITIVE, 1, 0);  // a whole volume, group or user too
    UI_uiapi_VaSetValues(object(kAll), UI_AT_SENSITIVE, level == kDrawings ? 1 : 0, 0);
  }
  return true;
}

// The selected lines, ascending.
std::vector<int32_t> selected() {
  std::vector<int32_t> out;
  UI_LISTINFO info{};
  if (UI_uiapi_ListGetInfo(object(kList), 0, &info) == 0) {
    for (int32_t i = 0; i < info.selected; ++i)
      if (info.positions[i] >= 0 && info.positions[i] < static_cast<int32_t>(g_sel->lines.size()))
        out.push_back(info.positions[i]);
    std::free(info.positions);
    std::free(info.extra);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool open_line(int32_t line) {
  Selection& s = *g_sel;
  const IDM_DWGREC previous = s.at;
  s.at = s.lines[static_cast<std::size_t>(line)];
  if (list_level(s.level + 1)) return true;
  s.at = previous;
  return false;
}

void finish(int32_t result) {
  g_sel->result = result;
  UI_uiapi_UnmapObject(g_sel->win);
  UI_uiapi_UninitWindow(g_sel->win);
}

int32_t on_open(UI_HANDLE, UI_EVENT*, void*) {
  const std::vector<int32_t> sel = selected();
  if (sel.empty()) return refuse(17), 0;
  set_text(kReason, "");
  open_line(sel.front());
  return 0;
}

int32_t on_up(UI_HANDLE, UI_EVENT*, void*) {
  Selection& s = *g_sel;
  if (s.level <= s.top) return refuse(25), 0;
  set_text(kReason, "");
  IDM_DWGREC keep = s.at;
  if (s.level == kDrawings) IDM_idm_idmmodel_putUser(1, &s.at, "");
  if (s.level == kUsers) IDM_idm_idmmodel_putGroup(1, &s.at, "");
  if (!list_level(s.level - 1)) s.at = keep;
  return 0;
}

// Adds the given drawing lines to the chosen ones, each once; false when the limit
// would be passed (nothing added then).
bool add_lines(const std::vector<int32_t>& lines) {
  Selection& s = *g_sel;
  std::vector<IDM_DWGREC> add;
  for (int32_t i : lines) {
    const IDM_DWGREC& r = s.lines[static_cast<std::size_t>(i)];
    bool known = std::any_of(s.chosen.begin(), s.chosen.end(),
                             [&](const IDM_DWGREC& c) { return std::memcmp(&c, &r, sizeof r) == 0; });
    if (!known) add.push_back(r);
  }
  if (static_cast<int64_t>(s.chosen.size() + add.size()) > s.max_chosen) return refuse(19), false;
  s.chosen.insert(s.chosen.end(), add.begin(), add.end());
  char n[12];
  UI_uiapi_Itoa(static_cast<int32_t>(s.chosen.size()), n);
  set_text(kChosenCount, n);
  return true;
}

// Add takes the selected lines of any level: a drawing, or a whole user, group or
// volume (its record names no drawing, user or group below it: every one of them).
int32_t on_add(UI_HANDLE, UI_EVENT*, void*) {
  const std::vector<int32_t> sel = selected();
  if (sel.empty()) return refuse(17), 0;
  if (add_lines(sel)) set_text(kReason, "");
  return 0;
}

// All chooses every drawing of the level shown (each once), and the count says so.
int32_t on_all(UI_HANDLE, UI_EVENT*, void*) {
  if (g_sel->level != kDrawings) return 0;
  UI_uiapi_ListSelectItems(object(kList), 0, 3, 0);
  UI_uiapi_ObjectInval(object(kList));
  std::vector<int32_t> every(g_sel->lines.size());
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int32_t>(i);
  if (add_lines(every)) set_text(kReason, "");
  return 0;
}

int32_t on_ok(UI_HANDLE, UI_EVENT*, void*) {
  Selection& s = *g_sel;
  const std::vector<int32_t> sel = selected();
  if (s.multiple) {
    if (s.level == kDrawings && !sel.empty() && !add_lines(sel)) return 0;
    if (s.chosen.empty()) {
      if (!sel.empty() && s.level < kDrawings) return on_open(0, nullptr, nullptr);
      return refuse(17), 0;
    }
    return finish(1), 0;
  }
  if (sel.empty()) return refuse(17), 0;
  if (s.level < s.deepest) return on_open(0, nullptr, nullptr);
  s.at = s.lines[static_cast<std::size_t>(sel.front())];
  return finish(1), 0;
}

int32_t on_cancel(UI_HANDLE, UI_EVENT*, void*) { return finish(0), 0; }

// The level the dialog opens at: as deep as the record names a place, at most the
// deepest level of the choice.
int opening_level(const IDM_DWGREC& r, int deepest) {
  int level = kVolumes;
  if (IDM_idm_vvtbl_vvname(r.vol, 0)) {
    level = kGroups;
    if (IDM_idm_idmmodel_getGroup(1, &r)[0]) {
      level = kUsers;
      if (IDM_idm_idmmodel_getUser(1, &r)[0]) level = kDrawings;
    }
  }
  return std::min(level, deepest);
}

// Shows the dialog until it ends; the result of its end (1 chosen, 0 cancelled).
int32_t run(Selection& s, int32_t window, IDM_DWGREC* rec) {
  s.win = UI_uiapi_FindWinById(mkqd_resource(), window);
  if (!s.win || g_sel) return 0;
  g_sel = &s;
  if (UI_HANDLE parent = mkqd_parent(); parent) UI_uiapi_WinSetParent(parent, s.win);
  UI_uiapi_InitWindow(s.win);
  struct {
    int32_t n;
    UI_HANDLER fn;
  } const buttons[] = {{kOpen, on_open}, {kUp, on_up}, {kOk, on_ok}, {kCancel, on_cancel}, {kAdd, on_add}, {kAll, on_all}};
  for (const auto& b : buttons)
    if (UI_HANDLE o = object(b.n)) UI_uiapi_RegisterEventHandler(o, UI_EV_ACTIVATE, b.fn, nullptr);
  set_text(kReason, "");
  if (object(kChosenCount)) set_text(kChosenCount, "0");  // nothing chosen yet in this use
  // Start where the record points; a place the account may not list falls back to
  // the levels above it.
  s.at = IDM_DWGREC{};
  s.at.vol = rec->vol;
  IDM_idm_idmmodel_putGroup(1, &s.at, IDM_idm_idmmodel_getGroup(1, rec));
  IDM_idm_idmmodel_putUser(1, &s.at, IDM_idm_idmmodel_getUser(1, rec));
  int level = std::max(opening_level(s.at, s.deepest), s.top);
  while (!list_level(level) && level > kVolumes) {
    --level;
    if (level < kUsers) IDM_idm_idmmodel_putUser(1, &s.at, "");
    if (level < kGroups) IDM_idm_idmmodel_putGroup(1, &s.at, "");
  }
  MKQD_mkqd1_window_center(s.win);
  s.result = 0;
  UI_uiapi_MapObject(s.win);  // modal: returns when the dialog has gone
  UI_uiapi_UninitWindow(s.win);
  g_sel = nullptr;
  return s.result;
}

}  // namespace

KQ_EXPORT int32_t IDM_idm_seldwg_one(IDM_SELONE* block, IDM_DWGREC* rec) {
  if (!block || !rec || mkqd_resource() <= 0) return 0;
  Selection s;
  const int32_t asked[4] = {block->vol, block->group, block->user, block->drawing};
  s.deepest = -1;
  for (int i = 0; i < 4 && asked[i] == 1; ++i) s.deepest = i;
  if (s.deepest < 0) return 0;
  const int32_t r = run(s, kSingle, rec);
  if (r == 1) {
    IDM_DWGREC out{};
    out.vol = s.at.vol;
    if (s.deepest >= kGroups) IDM_idm_idmmodel_putGroup(1, &out, IDM_idm_idmmodel_getGroup(1, &s.at));
    if (s.deepest >= kUsers) IDM_idm_idmmodel_putUser(1, &out, IDM_idm_idmmodel_getUser(1, &s.at));
    if (s.deepest >= kDrawings) std::memcpy(out.name, s.at.name, sizeof out.name);
    *rec = out;
  }
  kq_trace("dm", "call IDM_idm_seldwg_one() -> %d", r);
  return r;
}

KQ_EXPORT int32_t IDM_idm_seldwg_many(IDM_SELBLOCK* block, IDM_DWGREC* rec, char* /*field_code*/, int32_t /*zero*/,
                                      IDM_LIST* list) {
  if (!block || !rec || !list || list->kind != 2 || mkqd_resource() <= 0) return 0;
  Selection s;
  s.multiple = true;
  s.deepest = kDrawings;
  // The levels the block lets the person change: above the first fixed one only.
  s.top = block->show_vol == 1 ? kVolumes : block->show_group == 1 ? kGroups : block->show_user == 1 ? kUsers : kDrawings;
  if (block->max_chosen > 0) s.max_chosen = block->max_chosen;
  if (block->several != 1) s.max_chosen = 1;
  int32_t r = run(s, kMultiple, rec);
  if (r == 1) {
    if (list->count < 0) list->count = 0;
    for (const IDM_DWGREC& c : s.chosen) {
      if (IDM_idm_idmmem_reallocate(list, list->count + 1) != 1) {
        r = 0;
        break;
      }
      char* e = static_cast<char*>(list->entries) + 232 * static_cast<std::size_t>(list->count);
      std::memset(e, 0, 232);
      std::memcpy(e, &c, sizeof c);
      ++list->count;
    }
    // The place of the last choice is where the next selection opens.
    IDM_DWGREC last = s.chosen.back();
    IDM_idm_idmmodel_putModelname(1, &last, "");
    *rec = last;
  }
  kq_trace("dm", "call IDM_idm_seldwg_many() -> %d (%d chosen)", r, r == 1 ? static_cast<int32_t>(s.chosen.size()) : 0);
  return r;
}
