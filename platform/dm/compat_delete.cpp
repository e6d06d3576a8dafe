// The element delete before a parts drawing is filed, and its restore (compat_delete.h).
#include "platform/dm/compat_delete.h"

#include "platform/os/fail.h"

KQ_EXPORT int32_t C_cmpat_drmfldl(void) {
  int32_t code = 0;
  if (kq_fail_take("C_cmpat_drmfldl", &code)) return code != 0 ? code : 1;
  return 0;
}

KQ_EXPORT int32_t C_cmpat_drmmdlut(int32_t mode) { return mode == 2 ? 0 : 1; }
