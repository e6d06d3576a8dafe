/*
 * kqsy_breakup.h - break-up of dittos, part elements and symbols into plain elements
 * (platform/util/symbol_breakup.cpp).
 */
#ifndef KQ_KQSY_BREAKUP_H
#define KQ_KQSY_BREAKUP_H

#include <stdint.h>

#include "kq/export.h"

/* Breaks the element up into copies of what it shows, placed by it, beside it: 0, or 1
 * (not such an element, nothing shown, or a copy failed; the pieces made stay). */
KQ_EXPORT int32_t C_fksy1_ccvvtt(const int32_t* e);
/* The last-set list: the elements made since it was last started (by a break-up, which
 * starts it itself, or by a command that starts it and adds the copies it makes), in
 * the order made, from (0, 0); 1 and (0, 0) at the end. */
KQ_EXPORT int32_t C_mgqry_lst2nx(const int32_t* previous, int32_t* next);
/* Starts the last-set list empty for elements of the model; adds an element made. */
KQ_EXPORT void kq_lastset_start(int32_t model);
KQ_EXPORT void kq_lastset_add(const int32_t* e);
/* Symbol handling prepared again after a paste made symbol-table entries: op 3 reads
 * the active model's symbol table into SYDTA (table position, block length, entries in
 * use, first free entry); result 0, 1 when the model has no symbol table; other ops do
 * nothing (0). */
KQ_EXPORT void C_fksy1_initsy(int32_t op, int32_t* result);
/* The symbol annotations' display state prepared again: 0 (nothing is kept here). */
KQ_EXPORT int32_t C_fksy1_vtsinit(int32_t op);

#endif
