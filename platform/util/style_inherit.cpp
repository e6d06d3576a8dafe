// Utility layer: the five style-inheritance switches the element copies of the part
// edits set around a copy (1 at load: a copy inherits every style), and the text-cache
// abort of a moved text.
#include "kq/kqut_parts.h"
#include "kq/kqvmi.h"
#include "platform/os/trace.h"

namespace {
int32_t g_inherit[5] = {1, 1, 1, 1, 1};
}

KQ_EXPORT int32_t C_styl2_gtinhert(int32_t which) { return which >= 0 && which < 5 ? g_inherit[which] : 0; }

KQ_EXPORT void C_styl2_stinhert(int32_t which, int32_t value) {
  if (which >= 0 && which < 5) g_inherit[which] = value;
}

KQ_EXPORT int32_t C_fkgp1_stcabort(const int32_t* e, int32_t type) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0 || C_mgqry_getgt(e) != type) return 1;
  kq_trace("call", "C_fkgp1_stcabort(%d, %d, %d)", e[0], e[1], type);
  return 0;
}
