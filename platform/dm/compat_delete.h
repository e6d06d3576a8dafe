#ifndef KQ_PLATFORM_DM_COMPAT_DELETE_H
#define KQ_PLATFORM_DM_COMPAT_DELETE_H
/*
 * compat_delete.h - the drawing utilities' element delete before a parts drawing is
 * filed in the older drawing form, and its restore afterwards.
 *
 * This system's drawings hold nothing the older form cannot file, so the delete takes
 * no element out and leaves no element-delete copy (model key 9000); the restore has
 * nothing to put back. Both keep their result contract: 0 done; the delete gives the
 * failure that kq_fail_next("C_cmpat_drmfldl", code) arms (the model is unchanged).
 */
#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

KQ_EXPORT int32_t C_cmpat_drmfldl(void);
/* mode 2: put back what the delete took out. */
KQ_EXPORT int32_t C_cmpat_drmmdlut(int32_t mode);

#ifdef __cplusplus
}
#endif
#endif
