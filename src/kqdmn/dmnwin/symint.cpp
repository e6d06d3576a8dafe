// Front end: the symbol interface. Its library is loaded only from the front end's
// fixed plug-in folder; until the loader exists the interface is not available, and
// main-window object 49 is insensitive.
//
//   dmnwin_symint_load
#include "src/kqdmn/dmnwin/dmnwin.h"

void dmnwin_symint_load(DmnContext* ctx) {
  const bool available = false;
  if (!available)
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(ctx->main, 49), UI_AT_SENSITIVE, 0, 0);
}
