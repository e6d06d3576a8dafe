// KQPARTS1: the links of the tree, description and search windows to the parts
// lists (providers, entry points) and the second parts library, and the test seam
// over them.
#include <cstdio>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqparts_lists.h"
#include "platform/dm/parts_libraries.h"
#include "src/kqparts1/lists/entry_points.h"
#include "src/kqparts1/trees/trees_links.h"

namespace {

int32_t hook(void* attention) {
  PartsAttentionHook h = kq_parts_attention_hook();
  return h != nullptr ? h(attention) : 0;
}
// The parts work folder (operation 2), then as a path of the product's drives (0).
int32_t folder_of_parts(char* folder, int32_t size) {
  if (C_parts_gtflpath(2, folder, size) != 0) return 1;
  return C_parts_gtflpath(0, folder, size) != 0 || folder[0] == '\0' ? 1 : 0;
}
int32_t global_page(int32_t first, int32_t last, int32_t* count) {
  PartsLibrary lib;
  std::memcpy(&lib, PARTSLIB.b + 56, sizeof lib);
  return C_parts_getgltre(PARTSLIB.w[13] & 0xFF, lib, first, last, count);
}
int32_t active_part(int32_t* element) { return C_parts_gtactpa(element); }

KqTreesLinks real() {
  return KqTreesLinks{hook,          folder_of_parts, C_parts_getmdtre, C_parts_getaptre,  global_page,
                      active_part,   C_parts_dspsrch, C_parts_stwinrec, C_parts_gtwinrec};
}

}  // namespace

KqTreesLinks& kq_trees_links() {
  static KqTreesLinks links = real();
  return links;
}

void kq_trees_links_reset() {
  kq_trees_links() = real();
  C_parts_stwinrec(0);
}

int32_t kq_trees_call_hook(void* attention) { return kq_trees_links().hook(attention); }
