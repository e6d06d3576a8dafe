/*
 * neighbour_switches.cpp - the small switches of neighbouring outside libraries that
 * the model table relies on: the model type of the single/double conversion library
 * (3 after start-up), the selection mask and the pushed selection counters of the
 * parametric library and the style check of the style library (the window library's
 * calls are in drawing_windows.cpp). Each keeps just the state its callers read back and
 * writes what it would show to the trace.
 */
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/util/block_words.h"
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

// Whether the current model may stay of the given type: a model not of type 3 (parts)
// holds no part element other than a reference part (kind 30). 0, or 1 with word the
// position of the first part element it may not hold.
KQ_EXPORT int32_t C_sgldbl_chkmdchg(int32_t type, int32_t* word) {
  if (word) *word = 0;
  if (type == 3) return 0;
  int32_t end = kq::bw(MODEL, 4);
  for (int32_t p = 1; p <= end; p += 12) {
    int32_t e[2] = {kq::bw(MD, 2), p}, st = 1;
    C_mgqry_ptrchk(e, &st);
    if (st != 0 || C_mgqry_getgt(e) != 2003 || C_mgqry_getsgt(e) == 30) continue;
    if (word) *word = p;
    return 1;
  }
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

