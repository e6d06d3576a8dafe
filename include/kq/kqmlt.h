/*
 * kqmlt.h - what KQMLT exports of the model table, the traversal setting, the
 * per-model records, model save and restore, and the direct-store rules.
 *
 * Model numbers run from 1 (0 = none); a number is valid when it is 1 to the slot
 * limit (MD word 0) and its slot is in use. Results are the system's: 0 done, 1 an
 * invalid model or argument, unless a function says otherwise.
 */
#ifndef KQ_KQMLT_H
#define KQ_KQMLT_H

#include <cstdint>

#include "kq/export.h"
#include "kq/init1.h"
#include "kq/kqraster.h"

// ---- model table ----
KQ_EXPORT int32_t C_mltmi_miopen(int32_t header_limit, int32_t data_limit);
KQ_EXPORT int32_t C_mltmi_miclos(int32_t model);
KQ_EXPORT int32_t C_mltmi_micrnt(int32_t model);
KQ_EXPORT int32_t C_mltmi_miactv(int32_t model);
KQ_EXPORT int32_t C_mltmi_micsav(int32_t op, int32_t model);
KQ_EXPORT int32_t C_mltmi_midsav(int32_t op, int32_t model);
KQ_EXPORT int32_t C_mltmi_micopy(int32_t model);
KQ_EXPORT int32_t C_mltmi_miexp(int32_t model, int32_t area, int32_t words);
KQ_EXPORT int32_t C_mltmi_miget(int32_t model, int32_t area, int32_t index, int32_t count,
                                int32_t* buffer);
KQ_EXPORT int32_t C_mltmi_miput(int32_t model, int32_t area, int32_t index, int32_t count,
                                const int32_t* buffer);
KQ_EXPORT int32_t C_mltmi_miinf2(int32_t model, int32_t item, const int32_t* values);
KQ_EXPORT int32_t C_mltmi_miqin2(int32_t model, int32_t item, int32_t* values);
KQ_EXPORT int32_t C_mltmi_mifind(int32_t key);
KQ_EXPORT int32_t C_mltmi_miattr(int32_t model, int32_t attribute, int32_t value);
KQ_EXPORT int32_t C_mltmi_miqatr(int32_t model, int32_t attribute);
// Shared inside KQMLT only (model restore): exchanges two open slots.
int32_t C_mltmi_miswap(int32_t a, int32_t b);

// ---- traversal setting ----
KQ_EXPORT int32_t C_mltmi_miinit(void);
KQ_EXPORT int32_t C_mltmi_mitrvs(int32_t mode, int32_t direction, int32_t filter);
KQ_EXPORT int32_t C_mltmi_mitrve(int32_t count, const int32_t* list);
KQ_EXPORT int32_t C_mltmi_mistrv(int32_t op);
KQ_EXPORT int32_t C_mltmi_migtrv(int32_t* list);
KQ_EXPORT int32_t C_mltmi_mifkfl(void);

// ---- per-model records ----
KQ_EXPORT int32_t C_mltmi_mistim(int32_t model, const int32_t* six);
KQ_EXPORT int32_t C_mltmi_miqtim(int32_t model, int32_t* six);
KQ_EXPORT int32_t C_mltmi_mispwd(int32_t model, const char* text);
KQ_EXPORT int32_t C_mltmi_miqpwd(int32_t model, char* nine);
KQ_EXPORT int32_t C_mltmi_missec(int32_t model, char cls);
KQ_EXPORT int32_t C_mltmi_miqsec(int32_t model, char* cls);
KQ_EXPORT void* C_mltmi_pviadd(int32_t model, int32_t second, int32_t first, int32_t third);
KQ_EXPORT void* C_mltmi_pviget(int32_t model, int32_t* second, int32_t* first, int32_t* third);
KQ_EXPORT int32_t C_mltmi_pvidel(int32_t model);
KQ_EXPORT int32_t C_mltmi_pvsauto(int32_t model, int32_t flag, const double* four);
KQ_EXPORT int32_t C_mltmi_pvgauto(int32_t model, int32_t* flag, double* four);
KQ_EXPORT int32_t C_mltmi_dwsiz(int32_t op, int32_t model, int32_t* a, int32_t* b, int32_t* c);
KQ_EXPORT int32_t C_mltmi_drmsec(int32_t op, int32_t model, char* cls, char* eight);
KQ_EXPORT int32_t C_mltmi_drmatr(int32_t op, int32_t model, char* b40, char* b4, char* b2,
                                 char* b10);
KQ_EXPORT int32_t C_mltmi_drmlog(int32_t op, int32_t model, int32_t entry, char* b8, char* b4,
                                 char* b8b, char* c3);
KQ_EXPORT int32_t C_mltmi_drmplt(int32_t op, int32_t model, char* b8, char* b1, double* eleven,
                                 char* b40);
KQ_EXPORT int32_t C_mltmi_drmtxt(int32_t op, int32_t model, char* b100);

// ---- save, restore, copy, active window ----
KQ_EXPORT int32_t C_mdlut_mdlsave(int32_t model, int32_t key);
KQ_EXPORT int32_t C_mdlut_mdlrstr(int32_t model, int32_t key);
KQ_EXPORT int32_t C_mdlut_mdlcopy(int32_t model, int32_t* copy);
KQ_EXPORT int32_t C_mdlut_mdlopn(void);
KQ_EXPORT int32_t C_mdlut_ChgActive(int32_t flags);

// ---- neighbours KQMLT calls ----
// The symbol table's start (C_init1_intsym, kq/init1.h) and the raster copy and close of a
// model (C_raster_rstrcpy, C_raster_rstrclos, kq/kqraster.h), declared by their libraries.

// Drawing files: a model's areas as a versioned byte image (format in
// platform/dm/DESIGN.md). kq_dwg_encode gives a malloc'd image of the model (the caller
// frees it): 0, 1 for a model that is not open, 212 without memory. kq_dwg_decode
// checks the image, reads it into a new model and keeps it only when the part index
// is rebuilt and the store's checker passes: 0 and the model, 300 for an image that
// is refused (nothing stays open), 200 when no model can be opened, 212 without memory.
KQ_EXPORT int32_t kq_dwg_encode(int32_t model, unsigned char** bytes, int32_t* length);
KQ_EXPORT int32_t kq_dwg_decode(const unsigned char* bytes, int32_t length, int32_t* model);

#endif
