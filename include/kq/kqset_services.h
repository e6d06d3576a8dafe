/*
 * kqset_services.h - the outside calls the named-set commands (KQGP2 fkgp3) make beside
 * the core store interface of kqvmi.h: set names, the erase-protect bit, set-start
 * marks (store, platform/store/store_sets.cpp), and the group list, highlight and
 * setting calls of the utility libraries (platform/util/set_services.cpp).
 * Element pointers are two int32 (model, position).
 */
#ifndef KQ_KQSET_SERVICES_H
#define KQ_KQSET_SERVICES_H

#include <stdint.h>

#include "kq/export.h"
#include "kq/kqgp1.h"
#include "kq/kqut.h"

/* ---- store ---- */
/* 20-byte blank-padded name of a named set: 0, 150 not a named set, 100 no room. */
KQ_EXPORT int32_t C_merpl_putnam(const int32_t* set, const char* name20);
/* The name (blanks when none); 0 or 150. */
KQ_EXPORT int32_t C_meqry_getnam(const int32_t* set, char* name20);
/* The lowest-positioned named set of the current model with exactly this name: 0, or 1
 * and (0, 0). */
KQ_EXPORT int32_t C_meqry_namset(const char* name20, int32_t* set);
/* Asked before e leaves set; changes nothing; status 0 when e is a member, else 150. */
KQ_EXPORT int32_t C_meqry_seters(const int32_t* e, const int32_t* set, int32_t* status);
/* Drops the set's own records (its name); 0, 150, 2 erase protected (nothing changes). */
KQ_EXPORT int32_t C_meers_delsdt(const int32_t* set, int32_t what, int32_t flag);
/* 1 when the element carries the erase-protect bit. */
KQ_EXPORT int32_t C_mgqry_getersb(const int32_t* e);
/* Erases the set-start marks that MRKDT names and clears MRKDT. */
KQ_EXPORT int32_t C_meers_delmrk(void);
/* Traversal state: the classes in force, a word kept for the caller and the flag
 * "current view or detail only" (kept; the store's walks cover the current model). */
KQ_EXPORT int32_t C_mgoper_gettrv(int32_t* state, int32_t* a, int32_t* b);
KQ_EXPORT int32_t C_mgoper_settrv(const int32_t* state, int32_t a, int32_t b);

/* The current view or detail: flag 1 detail, 0 view or top level; ptr the container. */
KQ_EXPORT int32_t C_meqry_getvdt(int32_t* flag, int32_t* ptr);
/* Next / previous live element of a type in position order of the current model (prev
 * position 0 starts); 1 and (0, 0) at the end. Only indexed types (named sets ...). */
KQ_EXPORT int32_t C_mgqry_nxtelm(int32_t gt, const int32_t* prev, int32_t* next);
KQ_EXPORT int32_t C_mgqry_bnxtelm(int32_t gt, const int32_t* prev, int32_t* next);
/* C_meqry_setchk (kqvmi.h) mode 4: the highest set number in use in the current model. */

/* ---- utility libraries ---- */
/* The group calls of the group command are in kq/kqgp1.h. */
KQ_EXPORT void C_group_shogrp(void);
/* Every highlight of the current model off (mode 1). */
KQ_EXPORT void C_disp_allbrt(int32_t mode);
/* The window clear, C_disp_clrwdw, is the utilities' (kq/kqut.h). */
/* Maximum number of named sets of a model (a setting; 32767 unless set). */
KQ_EXPORT int32_t C_sgldbl_qrysetmx(void);
KQ_EXPORT void kq_sgldbl_set_setmx(int32_t maximum);
/* 1 when the element lies in the model part of the drawing (inside no part), else 0. */
KQ_EXPORT int32_t C_parts_modelm(const int32_t* e);

#endif
