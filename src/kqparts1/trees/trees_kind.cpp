// KQPARTS1: the handler pairs of the windows this folder builds, by window number,
// with the clean-up of a window whose display failed after its create handler made
// its rows, map or lists.
#include <algorithm>

#include "src/kqparts1/trees/model_search.h"
#include "src/kqparts1/trees/tree_windows.h"
#include "src/kqparts1/trees/trees.h"

namespace {

// The copied rows 1..n-1 of a form window.
void delete_rows(PARTS_POP_WINFO record, PARTS_POP_REQUEST*) {
  int32_t st = 0;
  PARTS_POP_delete_attribfld(&st, record.id, std::clamp(flag_columns(record.flags), 1, 21) - 1);
}

}  // namespace

PARTS_POP_KIND PARTS_POP_trees_kind(int32_t id) {
  switch (id) {
    case 66: return {PARTS_POP_create_descwin, PARTS_POP_notify_descwin, delete_rows};
    case 67: return {PARTS_POP_create_treewin, PARTS_POP_notify_treewin, PARTS_POP_cleanup_treewin};
    case 68: return {PARTS_POP_create_srchwin, PARTS_POP_notify_srchwin, delete_rows};
    case 69: return {PARTS_POP_create_treeimpwin, PARTS_POP_notify_treeimpwin, nullptr};
    case 70: return {PARTS_POP_create_srchimpwin, PARTS_POP_notify_srchimpwin, delete_rows};
    default: return {nullptr, nullptr, nullptr};
  }
}
