// Front end: the drawing translators.
//
//   dmnwin_translator_menu_build, dmnwin_translator_menu_select, dmnwin_translator_export,
//   dmnwin_translator_import, dmnwin_translator_table
//
// Each translator whose library passes the plug-in checks (plugins.cpp) gets an export
// and an import item and a separator in the menu holding main item 54. A library is
// loaded when one of its items is first chosen and stays loaded once its entry point
// was found; a library without the entry point is unloaded again, so the item can be
// chosen once more and tries again. The export and import items keep their own handles.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "kq/kqdmn_plugin.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

struct Known {
  const char* name;
  int32_t export_text, import_text;
};
const Known kKnown[] = {{"dtrkqi", 29, 30}, {"vantrc", 31, 33}, {"ombrel", 77, 78}, {"igeskqi", 81, 82}};

DmnTranslators& table() {
  static DmnTranslators t;
  return t;
}

// Each target of the last walk that names a drawing no longer there under its name is
// said at the end of the translator's report, as every command on the drawings says it.
void say_missing(const char* output) {
  std::string lines;
  IDM_DWGREC record;
  for (int32_t n = 0; dmnwin_walk_missing(n, &record) == 1; ++n) {
    char id[96];
    const char* why = MKQD_mkqd1_reason_text(212);
    lines += (IDM_idm1_idmstr_msgformat(2, &record, id) == 1 ? id : "?") + std::string("  ") + (why ? why : "") + "\n";
  }
  if (lines.empty()) return;
  const int fd = ::open(output, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const ssize_t put = ::write(fd, lines.data(), lines.size());
  (void)put;  // a report that cannot take the lines shows what the translator wrote
  ::close(fd);
}

void show(DmnTranslators* t, int32_t n) {
  int32_t answer = 0;
  const char* s = UI_uiapi_FindStringById(t->resource, n);
  dmnwin_message(t->resource, 1, s ? s : "", DMN_MSG_INFO, &answer);
}

// The library of the entry with its entry point; null (string 34 shown, the library
// unloaded again) when either is not there.
void* entry_point(DmnTranslators* t, DmnTranslatorEntry& e, const char* symbol) {
  if (!e.handle) e.handle = dmnwin_plugin_load(e.file);
  void* f = e.handle ? ::dlsym(e.handle, symbol) : nullptr;
  if (!f) {
    dmnwin_plugin_unload(e.handle);
    e.handle = nullptr;
    show(t, 34);
  }
  return f;
}

void show_report(DmnContext* ctx, const char* output) {
  dmnwin_result_open(ctx, 66);
  const UI_HANDLE w = ctx->result;
  dmnwin_result_load(output);
  dmnwin_result_show(w);
}

}  // namespace

DmnTranslators* dmnwin_translator_table() { return &table(); }

void dmnwin_translator_menu_build(DmnContext* ctx) {
  DmnTranslators& t = table();
  t = DmnTranslators{};
  t.ctx = ctx;
  t.resource = ctx->resource;
  t.main = ctx->main;
  t.target = ctx->target;
  const UI_HANDLE menu = UI_uiapi_FindMenuByItem(ctx->main, 54);
  int32_t position = 0;
  for (const Known& k : kKnown) {
    if (!dmnwin_plugin_check(k.name)) continue;
    for (int32_t kind : {2, 1}) {
      UI_MENUITEM rec{};
      rec.menu = menu;
      rec.position = ++position;
      rec.text = UI_uiapi_FindStringById(ctx->resource, kind == 2 ? k.export_text : k.import_text);
      if (UI_uiapi_CreateMenuItem(&rec) != 0 || t.count >= kDmnTranslatorMax) continue;
      UI_uiapi_RegisterEventHandler(rec.item, UI_EV_ACTIVATE, dmnwin_translator_menu_select, &t);
      DmnTranslatorEntry& e = t.entries[t.count++];
      e = DmnTranslatorEntry{};
      e.kind = kind;
      e.item = rec.item;
      std::strncpy(e.file, k.name, sizeof e.file - 1);
    }
    UI_MENUITEM sep{};
    sep.menu = menu;
    sep.position = ++position;
    UI_uiapi_CreateMenuSeparator(&sep);
  }
}

int32_t dmnwin_translator_menu_select(UI_HANDLE object, UI_EVENT*, void* datum) {
  DmnTranslators* t = static_cast<DmnTranslators*>(datum);
  for (int32_t i = 0; i < t->count; ++i) {
    if (t->entries[i].item != object) continue;
    if (t->entries[i].kind == 2) dmnwin_translator_export(i, t);
    else dmnwin_translator_import(i, t);
    break;
  }
  return 0;
}

int32_t dmnwin_translator_export(int32_t n, DmnTranslators* t) {
  if (n < 0 || n >= t->count) return 0;
  DmnContext* ctx = t->ctx;
  if (dmnwin_targets_empty(ctx)) {
    show(t, 128);
    return 0;
  }
  IDM_LIST list{};
  IDM_idm_idmmem_init(&list, 2);
  if (dmnwin_collect_listed(&list, ctx) != 1) return 0;
  char output[kDmnPathMax];
  if (!dmnwin_temp_name(output, sizeof output)) {
    IDM_idm_idmmem_free(&list);
    return 0;
  }
  DmnTranslatorEntry& e = t->entries[n];
  auto f = reinterpret_cast<KQDMN_TRANSLATOR_EXPORT>(entry_point(t, e, KQDMN_EXPORT_ENTRY));
  if (!f) {
    IDM_idm_idmmem_free(&list);
    return 0;
  }
  f(t->main, &list, output);
  IDM_idm_idmmem_free(&list);
  say_missing(output);
  show_report(ctx, output);
  return 1;
}

int32_t dmnwin_translator_import(int32_t n, DmnTranslators* t) {
  if (n < 0 || n >= t->count) return 0;
  char output[kDmnPathMax];
  if (!dmnwin_temp_name(output, sizeof output)) return 0;
  DmnTranslatorEntry& e = t->entries[n];
  auto f = reinterpret_cast<KQDMN_TRANSLATOR_IMPORT>(entry_point(t, e, KQDMN_IMPORT_ENTRY));
  if (!f) return 0;
  f(t->main, output);
  show_report(t->ctx, output);
  return 1;
}
