// KQPARTS1 inside: the tree list filling (list pages into list objects, the line map
// of the model tree, the highlights of chosen parts, the association record).
#ifndef KQ_SRC_KQPARTS1_TREES_TREE_FILL_H
#define KQ_SRC_KQPARTS1_TREES_TREE_FILL_H

#include <cstdint>

#include "src/kqparts1/pop/pop_window.h"

// The highlight function of a mode: the line's item record (344 bytes), the request,
// the association record; non-zero highlights the line.
using PARTS_POP_HIGHLIGHT = int32_t (*)(const unsigned char* item, PARTS_POP_REQUEST* request, int32_t* assoc);

int32_t PARTS_POP_list_tree(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request,
                            PARTS_POP_HIGHLIGHT highlight);
int32_t PARTS_POP_list_tree3(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_list_tree4(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_get_lbptr(int32_t line, int32_t* position);
int32_t PARTS_POP_get_lbpos(int32_t position, int32_t* line);
void PARTS_POP_is_assoc(int32_t* copy);
void PARTS_POP_set_assocflag(int32_t value);
int32_t PARTS_POP_set_treewidth(int32_t window, int32_t list);
int32_t PARTS_POP_set_highlight(int32_t window, int32_t list, const int32_t* line, int32_t how);

int32_t PARTS_POP_list_tree_mdl(const unsigned char* item, PARTS_POP_REQUEST* request, int32_t* assoc);
int32_t PARTS_POP_list_tree_tbl(const unsigned char* item, PARTS_POP_REQUEST* request, int32_t* assoc);
int32_t PARTS_POP_list_tree_chs(const unsigned char* item, PARTS_POP_REQUEST* request, int32_t* assoc);
int32_t PARTS_POP_list_tree_ass(const unsigned char* item, PARTS_POP_REQUEST* request, int32_t* assoc);

// The number of entries of the line map (0 when none is held; tests).
int32_t PARTS_POP_map_size();
// Frees the line map and clears the association record (a fresh library, tests).
void PARTS_POP_forget_map();

#endif
