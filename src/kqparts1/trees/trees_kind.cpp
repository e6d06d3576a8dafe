// KQPARTS1: the handler pairs of the windows this folder builds, by window number.
#include "src/kqparts1/trees/model_search.h"
#include "src/kqparts1/trees/trees.h"

PARTS_POP_KIND PARTS_POP_trees_kind(int32_t id) {
  switch (id) {
    case 66: return {PARTS_POP_create_descwin, PARTS_POP_notify_descwin, nullptr};
    case 68: return {PARTS_POP_create_srchwin, PARTS_POP_notify_srchwin, nullptr};
    case 70: return {PARTS_POP_create_srchimpwin, PARTS_POP_notify_srchimpwin, nullptr};
    default: return {nullptr, nullptr, nullptr};
  }
}
