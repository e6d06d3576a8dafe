// Front end: the log-on. It opens the main and target windows with an empty target
// list under its heading line. A log-on that fails or is cancelled ends the process
// with a non-zero status, so whoever started the front end can tell it from an exit.
//
//   dmnwin_logon
#include <cstdlib>
#include <cstring>

#include "kq/kqidm.h"
#include "kq/mkqd.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

UI_HANDLE list_of(DmnContext* ctx) { return UI_uiapi_FindObjectByWin(ctx->target, 4); }

}  // namespace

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
    std::exit(kDmnLogonFailedStatus);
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
