// KQPARTS1 inside: the choice rules of the tree window's modes 3, 4 and 5.
#ifndef KQ_SRC_KQPARTS1_TREES_PART_CHOICE_H
#define KQ_SRC_KQPARTS1_TREES_PART_CHOICE_H

#include <cstdint>
#include <vector>

#include "src/kqparts1/pop/pop_window.h"

// Bit 16 of options also picks the highlight class of the export steps: the initial 27 gives 1,
// while 11 would give 0.
void PARTS_POP_set_nottarget(int32_t options);
int32_t PARTS_POP_nottarget();
// Sets (how 3) or takes off (8) the highlight of the part element's line.
void PARTS_POP_bright_item(int32_t window, int32_t list, int32_t how, const int32_t* element);

// Returns 1 with kSigOk even for a refused part; 0 means the line, its position or the nest
// failed, or status 3003.
int32_t PARTS_POP_export_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_assoc_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);
int32_t PARTS_POP_table_selparts(int32_t* signal, int32_t window, int32_t list, PARTS_POP_REQUEST* request);

int32_t PARTS_POP_select_parts(int32_t window, int32_t list, const int32_t* element);
// element is rewritten when the choice moves to an enclosing part. flag comes back nonzero while
// the sub-group holds a part, even after a refusal.
int32_t PARTS_POP_select_assparts(int32_t window, int32_t list, const int32_t* container, const int32_t* target_header,
                                  int32_t* element, int32_t* flag);
int32_t PARTS_POP_select_bomparts(int32_t window, int32_t list, const int32_t* element);

int32_t C_parts_winevtex_adddwpa(int32_t window, int32_t list, const int32_t* header);
// Starts above header, which is left to the caller, and stops at the first enclosing part outside
// the sub-group.
int32_t C_parts_winevtex_deluppa(int32_t window, int32_t list, const int32_t* header);
int32_t C_parts_winevtas_sellist(const int32_t* target_header, const int32_t* container, int32_t* element);
int32_t C_parts_winevtas_chkassoc(const int32_t* target_header, const int32_t* container, const int32_t* element);
int32_t C_parts_winevtas_adddwpa(int32_t window, int32_t list, const int32_t* header);
int32_t C_parts_winevtas_deldwpa(int32_t window, int32_t list, const int32_t* header);
// Looks only at direct children (level 1), taking out each chosen one, with its nest, when
// C_parts_chkshopa gives 0.
int32_t C_parts_winevtas_deldwspa(int32_t window, int32_t list, const int32_t* header);
int32_t C_parts_winevtas_deluppa(int32_t window, int32_t list, const int32_t* header);
void C_parts_winevtas_search_top(int32_t* element);
int32_t C_parts_bom_adddwpa(int32_t window, int32_t list, const int32_t* header);
int32_t C_parts_bom_deluppa(int32_t window, int32_t list, const int32_t* header);

#endif
