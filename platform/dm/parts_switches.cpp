// Parts library stand-in: the model-mode switch that commands set to 1 around work
// that must see every model element (the boundary finder's ray search, the group
// loops, the contour rebuild) and put back afterwards. The switch is process state,
// 0 at load; nothing else in the stand-ins reads it yet. The number of times it was set
// to 1 is kept for tests (kq_parts_modelm_raised), which cannot see the switch while the
// work that sets it runs.
#include <cstdint>

#include "kq/export.h"
#include "kq/kqparts_switches.h"

namespace {
int32_t g_model_mode = 0;
int32_t g_raised = 0;
}

KQ_EXPORT int32_t C_parts_gtmodelm(void) { return g_model_mode; }

KQ_EXPORT void C_parts_stmodelm(int32_t value) {
  if (value == 1) ++g_raised;
  g_model_mode = value;
}

KQ_EXPORT int32_t kq_parts_modelm_raised(void) { return g_raised; }
