/*
 * kqdm_cfgsys_optional.h - the drawing manager's configured-system question
 * (C_drm_cfgsys, kq/kqparts_mode.h) in its optional form, alone, for a caller that makes
 * its volume-table calls ordinarily (the start-up, which changes the model type only when
 * the answer is 1). kq/kqdm_optional.h includes it. The definer
 * (platform/dm/drawing_utils.cpp) never includes it.
 */
#ifndef KQ_KQDM_CFGSYS_OPTIONAL_H
#define KQ_KQDM_CFGSYS_OPTIONAL_H

#include "kq/kqparts_mode.h"

KQ_OPTIONAL int32_t C_drm_cfgsys(void);

#endif
