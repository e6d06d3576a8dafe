// KQPARTS1: the parts windows built into the library, by window number. The
// administrator takes a window's handlers from here unless a test or a later window
// installed its own (PARTS_POP_install_handlers).
#include "src/kqparts1/lists/list_windows.h"
#include "src/kqparts1/previews/previews.h"
#include "src/kqparts1/trees/trees.h"

PARTS_POP_KIND PARTS_POP_builtin_kind(int32_t id) {
  switch (id) {
    case 65: return {PARTS_POP_create_libwin, PARTS_POP_notify_libwin, PARTS_POP_cleanup_libwin};
    case 72: return {PARTS_POP_create_viewwin, PARTS_POP_notify_viewwin, nullptr};
    case 75: return {PARTS_POP_create_sortwin, PARTS_POP_notify_sortwin, nullptr};
    case 100: return {PARTS_POP_create_bomwin, PARTS_POP_notify_bomwin, PARTS_POP_cleanup_bomwin};
    case 101: return {PARTS_POP_create_bomoutwin, PARTS_POP_notify_bomoutwin, nullptr};
    case 102: return {PARTS_POP_create_bomformwin, PARTS_POP_notify_bomformwin, nullptr};
    case 103: return {PARTS_POP_create_bominfowin, PARTS_POP_notify_bominfowin, nullptr};
    case 71:
    case 73:
    case 74:
    case 127: return PARTS_POP_builtin_handlers(id);  // previews/
    default: return PARTS_POP_trees_kind(id);
  }
}
