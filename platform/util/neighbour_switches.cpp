/*
 * neighbour_switches.cpp - the small switches of neighbouring outside libraries that
 * the model table relies on: the model type of the single/double conversion library
 * (3 after start-up), the selection mask and the pushed selection counters of the
 * parametric library and the style check of the style library (the window library's
 * calls are in drawing_windows.cpp). Each keeps just the state its callers read back and
 * writes what it would show to the trace.
 */
#include "kq/kqut.h"
#include "platform/dialogue/trace.h"

namespace {
int32_t g_model_type = 3;
int32_t g_selmask = 0;
int32_t g_selcnt_depth = 0;
}  // namespace

KQ_EXPORT int32_t C_sgldbl_qrymtype(void) { return g_model_type; }
KQ_EXPORT int32_t C_sgldbl_chgmdtyp(int32_t type) {
  g_model_type = type;
  return 0;
}

KQ_EXPORT void C_pdu_selmask(int32_t a, int32_t b, int32_t c) {
  g_selmask = a;
  kq_trace("call", "C_pdu_selmask(%d,%d,%d)", a, b, c);
}
KQ_EXPORT void C_pdu_selcnt(int32_t op) {
  kq_trace("call", "C_pdu_selcnt(%d)", op);
  if (op == 1) ++g_selcnt_depth;
  if (op == 2 && g_selcnt_depth > 0) --g_selcnt_depth;
}
KQ_EXPORT int32_t kq_pdu_state(int32_t which) { return which == 0 ? g_selmask : g_selcnt_depth; }

KQ_EXPORT int32_t C_styl2_chkstyl1(void) { return 0; }

