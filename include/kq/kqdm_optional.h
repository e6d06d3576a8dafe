/*
 * kqdm_optional.h - the drawing manager stand-in's calls (kq/kqidm.h, kq/kqparts_mode.h)
 * in their optional form, for the utilities' stand-in, which runs with or without the
 * drawing manager (the volume table names a product path's drive; the parts mode decides
 * a text's part mode). Each caller asks whether a call is there before it makes it.
 * The configured-system question's optional form is kq/kqdm_cfgsys_optional.h.
 */
#ifndef KQ_KQDM_OPTIONAL_H
#define KQ_KQDM_OPTIONAL_H

#include "kq/kqdm_cfgsys_optional.h"
#include "kq/kqidm.h"
#include "kq/kqparts_mode.h"

KQ_OPTIONAL const char* IDM_idm_vvtbl_vvname(int32_t vol, int32_t form);
KQ_OPTIONAL int32_t kq_parts2_partsm(void);

#endif
