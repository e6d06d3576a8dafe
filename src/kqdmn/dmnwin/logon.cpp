// Front end: the log-on and the target list, as far as the start-up needs them: the
// log-on sequence opens the main and target windows with an empty target list under
// its heading line.
//
//   dmnwin_logon, dmnwin_targets_count_add, dmnwin_targets_header
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kq/kqidm.h"
#include "kq/mkqd.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

UI_HANDLE list_of(DmnContext* ctx) { return UI_uiapi_FindObjectByWin(ctx->target, 4); }

}  // namespace

void dmnwin_targets_count_add(int32_t delta, DmnContext* ctx) {
  ctx->count = delta == 0 ? 0 : ctx->count + delta;
  if (ctx->count < 0) ctx->count = 0;
  char text[12];
  UI_uiapi_Itoa(ctx->count, text);
  UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(ctx->target, 308), UI_AT_TEXT, reinterpret_cast<intptr_t>(text), 0);
  for (int32_t n : {5, 6})
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(ctx->target, n), UI_AT_SENSITIVE, ctx->count != 0 ? 1 : 0, 0);
}

void dmnwin_targets_header(DmnContext* ctx) {
  char line[1025];
  std::memset(line, ' ', 1024);
  line[1024] = 0;
  const int32_t columns[4] = {4, 11, 18, 25};
  for (int i = 0; i < 4; ++i) {
    const char* s = UI_uiapi_FindStringById(ctx->resource, 69 + i);
    if (!s) continue;
    std::size_t n = std::strlen(s);
    const std::size_t room = 1024 - static_cast<std::size_t>(columns[i]);
    if (n > room) n = room;  // a heading never runs past the line
    std::memcpy(line + columns[i], s, n);
  }
  IDM_idm1_strblnks_Strip_BlanksB(line);
  const int32_t sel[2] = {0, 1};
  UI_uiapi_ListAddItems(list_of(ctx), line, 1, 0, 3, sel);
}

int32_t dmnwin_logon(UI_HANDLE /*object*/, UI_EVENT* /*event*/, void* datum) {
  DmnContext* ctx = static_cast<DmnContext*>(datum);
  int32_t geometry[4] = {0, 0, 0, 0};
  UI_uiapi_VaGetValues(ctx->main, UI_AT_GEOMETRY, geometry, 0);
  for (UI_HANDLE w = UI_uiapi_GetNextWin(0); w != 0; w = UI_uiapi_GetNextWin(w)) UI_uiapi_UnmapObject(w);
  MKQD_mkqd1_window_center(ctx->main);
  MKQD_mkqd_parwin_push(ctx->main);
  MKQD_mkqd_parwin_pop();
  MKQD_mkqd_parwin_push(-1);
  const char* title = UI_uiapi_FindStringById(ctx->resource, 9);
  if (MKQD_mkqd_logon(title ? title : "") != 1) {
    UI_uiapi_ExitEnv();
    std::exit(0);
  }
  MKQD_mkqd_parwin_pop();
  UI_uiapi_VaSetValues(ctx->main, UI_AT_GEOMETRY_SET, reinterpret_cast<intptr_t>(geometry), 0);
  if (!ctx->target_made) {
    UI_uiapi_InitWindow(ctx->target);
    ctx->target_made = true;
  }
  MKQD_mkqd_parwin_push(ctx->main);
  UI_uiapi_ListDeleteItems(list_of(ctx), 0, 0, 0);
  dmnwin_targets_count_add(0, ctx);
  dmnwin_targets_header(ctx);
  UI_uiapi_MapObject(ctx->main);
  UI_uiapi_MapObject(ctx->target);
  return 0;
}
