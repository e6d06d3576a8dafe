/*
 * show_erase_dialogue.cpp - dialogue calls of the show and erase command that only
 * show something: the menu's weak change after an area erase and the rubber band of
 * the fence's corners. Both are traced.
 */
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"

KQ_EXPORT int32_t DLM_menu_weakchg(int32_t menu, int32_t field, int32_t item) {
  kq_trace("menu", "weak change %d field %d item %d", menu, field, item);
  return 0;
}

KQ_EXPORT int32_t DLM_smart_rbstd(int32_t mode, const double* anchor) {
  if (anchor == nullptr) return 1;
  kq_trace("display", "rubber band %d from %.6g %.6g", mode, anchor[0], anchor[1]);
  return 0;
}
