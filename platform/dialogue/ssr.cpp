// Dialogue stand-in: the display defaults of the redisplay library. Nothing is drawn;
// the values are traced.
#include "platform/dialogue/ssr.h"

#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/trace.h"

KQ_EXPORT int32_t SSR_scnt_ShowPoint(int32_t on) {
  kq_trace("call", "SSR_scnt_ShowPoint(%d)", on);
  return 0;
}

KQ_EXPORT int32_t SSR_scnt_NoteSize(const double* size) {
  kq_trace("call", "SSR_scnt_NoteSize(%g)", size != nullptr ? *size : 0.0);
  return 0;
}

KQ_EXPORT int32_t SSR_scnt_ToleranceWeight(int32_t weight) {
  kq_trace("call", "SSR_scnt_ToleranceWeight(%d)", weight);
  return 0;
}

// ---- redisplay of one element (the frame of a text, which reads the store, is in the
// utility layer: platform/util/boundary_helpers.cpp) ----

KQ_EXPORT int32_t SSR_ssr_ssr(int32_t kind, int32_t mode, const int32_t* element, int32_t* out) {
  int32_t m = element != nullptr ? element[0] : 0, p = element != nullptr ? element[1] : 0;
  kq_trace("call", "SSR_ssr_ssr(%d, %d, %d, %d)", kind, mode, m, p);
  kq_display_changed(KQ_DISPLAY_REDISPLAY);
  if (out != nullptr) *out = 0;
  kq::pop::record_redisplay(kind, mode, element);
  // kind 1, mode 0: the whole drawing window redisplayed (no element)
  return ((kind == 5 && (mode == 0 || mode == 1)) || (kind == 1 && mode == 0)) ? 0 : 1;
}

// The drawing window cleared; traced as "call SSR_ssr_ClearWindow()".
KQ_EXPORT int32_t SSR_ssr_ClearWindow(void) {
  kq_trace("call", "SSR_ssr_ClearWindow()");
  kq_display_changed(KQ_DISPLAY_CLEAR);
  return 0;
}

// ---- the host's observer of what the drawing window shows ----

namespace {
void (*g_display_observer)(int32_t what) = nullptr;
}  // namespace

KQ_EXPORT void kq_display_set_observer(void (*observer)(int32_t what)) { g_display_observer = observer; }

KQ_EXPORT void kq_display_changed(int32_t what) {
  if (g_display_observer != nullptr) g_display_observer(what);
}
