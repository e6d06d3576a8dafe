// Dialogue stand-in: the display defaults of the redisplay library. Nothing is drawn;
// the values are traced.
#include "platform/dialogue/ssr.h"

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
