/*
 * kqctpst.h - cut and paste of the group edit (KQGP2, src/kqgp2/ctpst/): the cut model,
 * the paste engine, element copy between models and the detail and ditto copy. Frames
 * are five doubles (x, y, cos, sin, scale); element pointers two int32 (model, position).
 */
#ifndef KQ_KQCTPST_H
#define KQ_KQCTPST_H

#include <stdint.h>

#include "kq/export.h"

KQ_EXPORT int32_t C_ctpst_cpput(const double* base);
KQ_EXPORT int32_t C_ctpst_getcpmdl(void);
KQ_EXPORT int32_t C_ctpst_clscpmdl(void);
KQ_EXPORT int32_t C_ctpst_cpchkelm(void);
KQ_EXPORT int32_t C_ctpst_cpconv(int32_t mode);
KQ_EXPORT int32_t C_ctpst_cpaddt(const int32_t* e);
KQ_EXPORT int32_t C_ctpst_cptelm(const double* frame);
KQ_EXPORT int32_t C_ctpst_cpersd(void);
KQ_EXPORT int32_t C_ctpst_cptrelm(int32_t mode, const double* from, const double* to,
                                  const int32_t* source, int32_t* out, int32_t* result);
KQ_EXPORT int32_t C_ctpst_cptrelm_inherit(const int32_t* source, const int32_t* copy);
KQ_EXPORT int32_t C_ctpst_cpcpelt(const int32_t* source, int32_t* buffer, int32_t* out,
                                  int32_t* result);
KQ_EXPORT int32_t C_ctpst_cpcpyatr(const int32_t* source, const int32_t* copy, int32_t* result);
KQ_EXPORT int32_t C_ctpst_cpdito(const int32_t* ditto, int32_t* count, int32_t* list);
KQ_EXPORT int32_t C_ctpst_cpparts(const int32_t* part_element, const double* from,
                                  const double* to, const int32_t* destination, int32_t* out,
                                  int32_t* result);

KQ_EXPORT int32_t C_ctpst_cpstarts(const int32_t* a, const int32_t* b, int32_t* entry,
                                   int32_t* result);

/* Highlight of the temporary group (1 off, 2 on, 12 on with symbol annotations taken
 * whole) and the toggle of the last picked element in it (group_pick.cpp). */
KQ_EXPORT int32_t C_ctpst_cpgrpbrt(int32_t mode);
KQ_EXTERN_C void C_ctpst_cpmdfy(void);

/* Detail positions the last paste made (CPST.dtlcnt of them); null when none. */
KQ_EXPORT const int32_t* kq_ctpst_dtlpos(void);

#endif
