/*
 * kqvmi_paste.h - copy services of the element store for cut and paste
 * (platform/store/store_paste.cpp).
 */
#ifndef KQ_KQVMI_PASTE_H
#define KQ_KQVMI_PASTE_H

#include <stdint.h>

#include "kq/export.h"

KQ_EXPORT int32_t C_mgcrt_cpcpels(const int32_t* e, int32_t* scratch, int32_t* out,
                                  int32_t* status);
KQ_EXPORT int32_t C_merpl_telems(const double* from, const double* to, const int32_t* e);
KQ_EXPORT int32_t C_mgrpl_fixelm(const int32_t* e, int32_t* word);
KQ_EXPORT int32_t C_mgrpl_clrwork(void);
/* The projection axis of the view holding e (platform/store/store_views.cpp; see
 * kq/kqvmi_views.h), else the context axis. */
KQ_EXPORT int32_t C_meqry_getpax(const int32_t* e, double* axis5);
KQ_EXPORT int32_t C_meqry_splchk(const int32_t* e, int32_t index, int32_t* member);
KQ_EXPORT void C_mgers_erschk(const int32_t* e, int32_t* status);
/* Raises the placement count (data word 10) of a ditto or part element (store_xfer.cpp). */
KQ_EXPORT int32_t C_merpl_addcnt(const int32_t* e, int32_t add);
/* Detail names (eight characters, blank filled): status 0, 150 not a detail; the query
 * gives 0 when the detail has a name, 1 when not. */
KQ_EXPORT void C_merpl_ptdlnm(const int32_t* detail, const char* name8, int32_t* status);
KQ_EXPORT void C_meqry_gtdlnm(int32_t one, const int32_t* detail, char* name8, int32_t* status);
/* The symbol table calls of store_xfer.cpp, for the copy of symbols between models. */
KQ_EXPORT void C_meqry_qrysym(int32_t op, int32_t* index, int32_t* x, const int32_t* page,
                              const int32_t* number, int32_t* y, int32_t* status);
KQ_EXPORT int32_t C_meqry_gtsymidx(const int32_t* element);
KQ_EXPORT int32_t C_merpl_chsymidx(const int32_t* element, int32_t index);
KQ_EXPORT int32_t C_merpl_adscnt(const int32_t* element, int32_t add);
/* The pattern number of a hatch pattern element: 0, 150 not a live element. */
KQ_EXPORT int32_t C_merpl_stptrn(int32_t number, const int32_t* pattern, int32_t* status);
/* Offset curves (platform/store/store_xfer.cpp): count the offset curve on the curve its
 * data word 10 names; set a spanned curve's offset-curve count to a. */
KQ_EXPORT int32_t C_merpl_addosp(const int32_t* curve, int32_t* status);
KQ_EXPORT int32_t C_merpl_chgoffsp(const int32_t* curve, int32_t a, int32_t b);
KQ_EXPORT int32_t C_meqry_getoffsp(const int32_t* curve);
/* The parent (spanned) curve word of an offset curve, 0 none; its change to parent. */
KQ_EXPORT int32_t C_meqry_getparsp(const int32_t* curve);
KQ_EXPORT int32_t C_merpl_chgparsp(const int32_t* curve, const int32_t* parent);
/* 0 when the element may carry extra records (the transfer writer then asks the style,
 * width and hidden-line queries); 1 not a live element. index and length are not set. */
KQ_EXPORT int32_t C_mgqry_ptrck2(const int32_t* element, int32_t* index, int32_t* length);
/* Clears the entries of the current model's symbol table whose use count is 0. */
KQ_EXPORT void C_meers_erases(int32_t op, int32_t* count);
/* The detail of the current model whose number (data word 0) is *number. */
KQ_EXPORT void C_meqry_dcheck(const int32_t* number, int32_t* detail, int32_t* status);

#endif
