// Drawing-manager layer: the second parts library's batch switch and library records of
// global parts, and the window display of the drawing manager.
//
// The library record of a global part (C_parts_srlibdt) is looked up among the
// registered libraries (parts_libraries.cpp). Every call is traced as "call NAME(ARGS)" and can be made to fail once
// through the failure injection under its own name.
#include "platform/dm/parts2.h"

#include "platform/dialogue/popup.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

namespace {

struct State {
  int32_t batch = 0;
};

State& st() {
  static State s;
  return s;
}

}  // namespace

KQ_EXPORT int32_t C_parts_gtmodbat(void) { return st().batch; }

KQ_EXPORT int32_t C_parts_modmsg(void) {
  kq_trace("call", "C_parts_modmsg()");
  return 0;
}

KQ_EXPORT int32_t C_dwgut_DisplayWindow(int32_t w) {
  kq_trace("call", "C_dwgut_DisplayWindow(%d)", w);
  int32_t code = 0;
  if (kq_fail_take("C_dwgut_DisplayWindow", &code)) return code != 0 ? code : 1;
  return DLM_pop_DisplayWindow(w);
}

KQ_EXPORT void kq_parts2_set_batch(int32_t on) {
  st().batch = on != 0 ? 1 : 0;
  kq_trace("call", "parts batch mode %d", st().batch);
}

KQ_EXPORT void kq_parts2_reset(void) {
  st().batch = 0;
}
