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

/* The symbol library's and the detail library's calls of a symbol copy, which no library
 * of the set defines yet: in their optional form (kq/export.h), each caller asking
 * whether a call is there (an absent one: no symbol page, no symbol library). The symbol
 * page service; the check of a symbol name; the page query; a symbol read from the
 * library; the symbol start of a copy; the create-symbol switch. */
KQ_OPTIONAL int32_t C_fkdt1_spgsno(int32_t op, int32_t k, int32_t* x);
KQ_OPTIONAL void C_fksy2_symchk(int32_t op, const char* name, const int32_t* page, const int32_t* number,
                                int32_t* result);
KQ_OPTIONAL void C_fksy1_qryspg(int32_t op, const int32_t* page, const int32_t* number, const char* name,
                                int32_t* celbase, int32_t* status);
KQ_OPTIONAL void C_fksy1_getsy2(int32_t op, int32_t vol, int32_t grp, int32_t usr, const char* name,
                                int32_t* model, int32_t* status);
KQ_OPTIONAL void C_fksy1_starts(const int32_t* page, const int32_t* number, int32_t* symbol,
                                int32_t* index, int32_t* status);
KQ_OPTIONAL void C_fksy1_stcrtsym(int32_t on);
KQ_EXPORT void kq_lastset_add(const int32_t* e);
/* Symbol handling prepared again after a paste made symbol-table entries: op 3 reads
 * the active model's symbol table into SYDTA (table position, block length, entries in
 * use, first free entry); result 0, 1 when the model has no symbol table; other ops do
 * nothing (0). */
KQ_EXPORT void C_fksy1_initsy(int32_t op, int32_t* result);
/* The symbol annotations' display state prepared again: 0 (nothing is kept here). */
KQ_EXPORT int32_t C_fksy1_vtsinit(int32_t op);

#endif
