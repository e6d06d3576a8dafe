/*
 * kqvmi_temporary.h - the temporary work elements of the analysis commands
 * (platform/store/store_temporary.cpp; platform/store/DESIGN.md, "Walks").
 */
#ifndef KQ_KQVMI_TEMPORARY_H
#define KQ_KQVMI_TEMPORARY_H

#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif
/* A copy of source in the store target keeping its boundary work bit, in no list; status
 * 0, 150 for a source that is not live, 100 model full (nothing made). */
KQ_EXPORT int32_t C_mgcrt_cpyelt2(const int32_t* source, int32_t* word, int32_t* out, int32_t* status);
/* C_mgers_tmpers, the erasure of the temporary work elements, is declared in kq/kqvmi.h. */
#ifdef __cplusplus
}
#endif

#endif
