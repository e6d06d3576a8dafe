// Drawing-manager layer: the second parts library's batch switch and library records of
// global parts, and the window display of the drawing manager.
//
// The library record of a global part (C_parts_srlibdt) is looked up among the
// registered libraries (parts_libraries.cpp). Every call is traced as "call NAME(ARGS)" and can be made to fail once
// through the failure injection under its own name.
#include "platform/dm/parts2.h"
#include "platform/dm/hidden_styles_optional.h"

#include <array>
#include <cstring>
#include <map>
#include <utility>

#include "kq/blocks.h"
#include "kq/md_slot.h"
#include "kq/kqut_optional.h"
#include "platform/dialogue/popup.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

// The model table lives in the drafting set; the drawing manager's own programs run
// without it (no model is open there): the model slots' check in its optional form
// (kq/kqut_optional.h).

// The hidden-line styles live apart (hidden_styles.cpp) so that a program giving its own
// style calls links without them (the reset's optional form is in
// platform/dm/hidden_styles_optional.h).

namespace {


struct State {
  int32_t batch = 0;
  int32_t import_part = 0;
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

KQ_EXPORT int32_t C_dwgut_allocate_dwg(int32_t size, int32_t w, int32_t o, int32_t zero, int32_t kind, int32_t model) {
  kq_trace("call", "C_dwgut_allocate_dwg(%d, %d, %d, %d, %d, %d)", size, w, o, zero, kind, model);
  int32_t code = 0;
  if (kq_fail_take("C_dwgut_allocate_dwg", &code)) return code != 0 ? code : 1;
  // Only a model open in the model table can be shown in an area.
  if (kq_md_valid == nullptr || kq_md_valid(model) != 1) return 1;
  return kq_pop_area_bind(w, o, model) == 0 ? 0 : 1;
}

KQ_EXPORT int32_t C_dwgut_FreeDrawArea(int32_t w, int32_t o) {
  kq_trace("call", "C_dwgut_FreeDrawArea(%d, %d)", w, o);
  if (kq_pop_area_model(w, o) < 0) return 1;
  kq_pop_area_bind(w, o, 0);
  return DLM_pop_FreeDrawArea(w, o);
}

KQ_EXPORT int32_t C_parts_gtimppa(void) { return st().import_part; }

KQ_EXPORT void kq_parts2_set_import_part(int32_t on) { st().import_part = on != 0 ? 1 : 0; }

KQ_EXPORT void kq_parts2_set_batch(int32_t on) {
  st().batch = on != 0 ? 1 : 0;
  kq_trace("call", "parts batch mode %d", st().batch);
}

KQ_EXPORT void kq_parts2_reset(void) {
  st().batch = 0;
  st().import_part = 0;
  if (kq_parts2_reset_styles != nullptr) kq_parts2_reset_styles();
}
