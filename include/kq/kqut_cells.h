/*
 * kqut_cells.h - the cell library stand-in (KQUT4): the cell table, the part index of
 * header-table slots, and the information records of views and details
 * (platform/util/cell_table.cpp, platform/util/part_index.cpp).
 */
#ifndef KQ_KQUT_CELLS_H
#define KQ_KQUT_CELLS_H

#include <cstdint>

#include "kq/export.h"

constexpr int32_t kCellWords = 152;  // a cell record: 608 bytes

extern "C" {
// ---- cell table: 608-byte records indexed from 0 ----
// op 1 reads record `index` (zeros and 1 past the end), op 2 writes it (the table
// grows); 0, or 1 for a bad argument.
KQ_EXPORT int32_t C_cel_edcelinf(int32_t op, int32_t index, void* record);
KQ_EXPORT int32_t C_cel_gtcelcnt(void);
KQ_EXPORT void C_cel_clcelinf(int32_t op, void* record);  // zeroes a record
KQ_EXPORT int32_t C_cel_adcelinf(const void* record);     // appends; 0, 1 no memory
KQ_EXPORT void C_cel_frcelall(void);

// ---- part index: the header-table slot of each part header, per model ----
// Registers slot for the header (model, position); 0, or 1 when it cannot be kept.
KQ_EXPORT int32_t C_cel_adpaidx(int32_t slot, const int32_t* header);
// The slot entry of the record at header position p of a model (index (p - 1) / 12):
// 0 when none. kq_cel_stpaidx writes it (0 clears).
KQ_EXPORT int32_t kq_cel_gtpaidx(int32_t model, int32_t position);
KQ_EXPORT void kq_cel_stpaidx(int32_t model, int32_t position, int32_t slot);
KQ_EXPORT void kq_cel_frpaidx(int32_t model);
// Lowers by one the entries of the headers at positions[0 .. count - 1] (0s skipped).
KQ_EXPORT void kq_cel_lowpaidx(int32_t model, const int32_t* positions, int32_t count);

// ---- information records of views (8 words) and details (16 words) ----
// Word 1 flags (1 part mode, 2 changed in part mode), word 2 the active part element
// position. Mode 1: index = the view's or detail's position in the current model. A
// record never written reads as zeros with status 1; the result is the status.
// Views, mode 0: index = the number (1..C_cel_gtavcnt) of an active view of the
// current model; word 0 its element position, word 1 the number.
KQ_EXPORT int32_t C_cel_gtavinf(int32_t mode, int32_t index, int32_t* record, int32_t* status);
KQ_EXPORT int32_t C_cel_adavinf(int32_t mode, int32_t index, const int32_t* record, int32_t* status);
KQ_EXPORT int32_t C_cel_gtdtinf(int32_t mode, int32_t index, int32_t* record, int32_t* status);
KQ_EXPORT int32_t C_cel_addtinf(int32_t mode, int32_t index, const int32_t* record, int32_t* status);
// The number of active views of the current model (its active-view records, each the
// view's element position); 0, or 1 with no current model.
KQ_EXPORT int32_t C_cel_gtavcnt(int32_t* count);
}

#endif
