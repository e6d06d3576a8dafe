/*
 * kqvmi_erase.h - the element store calls of part erasure (platform/store/store_erase.cpp;
 * platform/store/DESIGN.md, "Part erasure support").
 */
#ifndef KQ_KQVMI_ERASE_H
#define KQ_KQVMI_ERASE_H

#include <cstdint>

#include "kq/export.h"

extern "C" {
// Member erase: the element with everything it owns; status 0, or 150 for a bad pointer.
KQ_EXPORT void C_mgers_erasez(const int32_t* e, int32_t* status);
// An offset curve (15/2) with its members; its parent counts one offset curve less.
KQ_EXPORT void C_meers_delosp(const int32_t* e, int32_t* status);
// Deletes `length` data words from data word `offset` on (later words move down); 0,
// 150 bad pointer, 300 a range outside the block.
KQ_EXPORT int32_t C_mgers_deldat(const int32_t* e, int32_t length, int32_t offset);
// Placement count change of a part header: the count follows the part elements naming
// the header (C_meqry_getpacnt), so only the header is checked; 0 or 150.
KQ_EXPORT int32_t C_merpl_chgpacnt(const int32_t* header, int32_t add);
// Ditto count change of a detail: the count follows the dittos naming the detail
// (C_meqry_getdtcnt), so only the detail is checked; 0 or 150.
KQ_EXPORT int32_t C_merpl_chgdtcnt(const int32_t* detail, int32_t count);
// Detail check: the containers of a part header, detail, view or top container (the
// part headers and details its part elements and dittos place, at any depth, each once,
// every container after everything in it, the start last) become the cells of the
// cell table (word 0 position, 2 type, 3 sub type, 4 ditto count and 5-6 the 8-character
// name of a detail, blanks for none). Mode 1 only counts (cells untouched), mode 2
// lists part headers only (dittos of a copy inside the model keep their details), mode
// 3 part headers and details. count and depth (deepest level, the start 0) out; record,
// when given, gets both in its words 0 and 1. 0, 150 bad pointer, 300 another type or
// mode, or a container placed inside itself, 212 no memory.
KQ_EXPORT int32_t C_meqry_dtpchk(int32_t mode, int32_t is_part, const int32_t* container, int32_t* count,
                                 int32_t* record, int32_t* depth);
}

#endif
