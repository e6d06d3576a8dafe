/*
 * drawing_windows.cpp - the window library's calls on the drawing windows that the
 * dialogue layer shows (kq_dwm_* there: each window shows one model, one is active).
 *
 *   DWM_mwh_QueryModelInfo(record)  fills the 86-word model-window record of the active
 *                                   window: word 0 its model, word 75 the window, the
 *                                   rest 0; 1 (record all 0) with no window open
 *   DWM_mwh_ActivePage(record)      makes the record's window (word 75) active; 1 when
 *                                   it is not open (nothing changes)
 *   DWM_mwh_SetFKFlag(flag)         1 the focus attentions come, 2 they are held while
 *                                   a program moves the focus; kept and traced
 *   DWM_mwh_ChangeActive()          the active window's model becomes the active model
 *                                   (when a window is open and its model is loaded);
 *                                   counted for kq_dwm_changes
 */
#include <cstring>

#include "kq/kqmlt_optional.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"

namespace {
int32_t g_changes = 0;
int32_t g_fkflag = 1;
}  // namespace

KQ_EXPORT int32_t DWM_mwh_QueryModelInfo(int32_t* record) {
  if (record == nullptr) return 1;
  std::memset(record, 0, KQ_MWH_WORDS * sizeof(int32_t));
  int32_t window = kq_dwm_active();
  if (window == 0) return 1;
  record[0] = kq_dwm_model(window);
  record[KQ_MWH_WINDOW] = window;
  return 0;
}

KQ_EXPORT int32_t DWM_mwh_ActivePage(kq_mwh_record record) {
  return kq_dwm_activate(record.w[KQ_MWH_WINDOW]) == 0 ? 0 : 1;
}

KQ_EXPORT int32_t DWM_mwh_SetFKFlag(int32_t flag) {
  if (flag != 1 && flag != 2) return 1;
  g_fkflag = flag;
  kq_trace("window", "focus attentions %s", flag == 1 ? "on" : "held");
  return 0;
}
KQ_EXPORT int32_t kq_dwm_fkflag(void) { return g_fkflag; }

KQ_EXPORT int32_t DWM_mwh_ChangeActive(void) {
  ++g_changes;
  kq_trace("window", "active drawing window changed");
  int32_t window = kq_dwm_active();
  int32_t model = window != 0 ? kq_dwm_model(window) : 0;
  if (model != 0 && C_mltmi_miactv != nullptr) C_mltmi_miactv(model);
  return 0;
}
KQ_EXPORT int32_t kq_dwm_changes(void) { return g_changes; }

KQ_EXPORT int32_t DWM_mwh_SetNoExpose(kq_mwh_record record) {
  kq_trace("call", "DWM_mwh_SetNoExpose(model %d, window %d)", record.w[0], record.w[75]);
  return 0;
}
