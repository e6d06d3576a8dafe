/*
 * kqmlt_optional.h - the model table's calls in their optional form, for the utilities'
 * stand-in below it (the drawing windows, the model undo, the symbol break-up), which
 * runs with or without the model table and asks whether each call is there. The model
 * table's own declarations are in kq/kqmlt.h.
 */
#ifndef KQ_KQMLT_OPTIONAL_H
#define KQ_KQMLT_OPTIONAL_H

#include "kq/kqmlt.h"

KQ_OPTIONAL int32_t C_mltmi_micrnt(int32_t model);
KQ_OPTIONAL int32_t C_mltmi_miactv(int32_t model);
KQ_OPTIONAL int32_t C_mltmi_mifind(int32_t key);
KQ_OPTIONAL int32_t C_mdlut_mdlsave(int32_t model, int32_t key);
KQ_OPTIONAL int32_t C_mdlut_mdlrstr(int32_t model, int32_t key);

#endif
