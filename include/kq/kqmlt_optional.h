/*
 * kqmlt_optional.h - the model table's calls in their optional form, for the stand-ins
 * below it (the utilities' drawing windows, model undo and symbol break-up; the drawing
 * manager's temporary drawings), which run with or without the model table and ask
 * whether each call is there. The model table's own declarations are in kq/kqmlt.h.
 */
#ifndef KQ_KQMLT_OPTIONAL_H
#define KQ_KQMLT_OPTIONAL_H

#include "kq/kqmlt.h"

KQ_OPTIONAL int32_t C_mltmi_miopen(int32_t header_limit, int32_t data_limit);
KQ_OPTIONAL int32_t C_mltmi_miclos(int32_t model);
KQ_OPTIONAL int32_t C_mltmi_micrnt(int32_t model);
KQ_OPTIONAL int32_t C_mltmi_miactv(int32_t model);
KQ_OPTIONAL int32_t C_mltmi_mifind(int32_t key);
KQ_OPTIONAL int32_t C_mdlut_mdlsave(int32_t model, int32_t key);
KQ_OPTIONAL int32_t C_mdlut_mdlrstr(int32_t model, int32_t key);

#endif
