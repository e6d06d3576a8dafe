// KQPARTS1 inside: what the tree, description and search windows take from the
// parts lists (the content providers, the window entry points' attention hook) and
// from the second parts library (the window-record switch, the work folder). Each
// link goes to its real call; tests may put their own in (kq_trees_links()).
#ifndef KQ_SRC_KQPARTS1_TREES_TREES_LINKS_H
#define KQ_SRC_KQPARTS1_TREES_TREES_LINKS_H

#include <cstdint>

#include "kq/kqparts_core.h"

struct KqTreesLinks {
  // The attention hook of the running window (PARTSC3 word 6 says whether one is
  // set): non-zero takes the attention.
  int32_t (*hook)(void* attention);
  // The parts work folder into folder (size bytes); 0, or non-zero when none.
  int32_t (*work_folder)(char* folder, int32_t size);
  // Pages into the PARTSC3 page (lines first..last and a look-ahead line): the model
  // tree, another drawing's work file (handle), the global library (PARTSLIB record 1).
  int32_t (*model_page)(int32_t model, int32_t first, int32_t last, int32_t* count);
  int32_t (*file_page)(int32_t handle, int32_t first, int32_t last, int32_t* count);
  int32_t (*global_page)(int32_t first, int32_t last, int32_t* count);
  // The active part element (0, 0 when none); 0.
  int32_t (*active_part)(int32_t* element);
  // The search window of a tree (mode 1 active part, 2 another drawing, 4 the global
  // library, 8 table, 16 export, 32 associate): its administrator code, the found
  // part element in element and its part id in id.
  int32_t (*search)(int32_t mode, int32_t* element, PartsPartId* id);
  // The window-record switch.
  void (*set_winrec)(int32_t on);
  int32_t (*get_winrec)();
};

KqTreesLinks& kq_trees_links();
// Puts the real calls back.
void kq_trees_links_reset();
int32_t kq_trees_call_hook(void* attention);

#endif
