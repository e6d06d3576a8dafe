// Front end: the drawing translators. Translators are plug-in libraries that are
// loaded only from the front end's fixed plug-in folder; until the loader exists no
// translator is offered, so the menu holding item 54 keeps its resource entries.
//
//   dmnwin_translator_menu_build
#include "src/kqdmn/dmnwin/dmnwin.h"

void dmnwin_translator_menu_build(DmnContext* /*ctx*/) {}
