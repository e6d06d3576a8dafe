// Parts library stand-in: the model-mode switch that commands set to 1 around work
// that must see every model element (the boundary finder's ray search, the group
// loops, the contour rebuild) and put back afterwards. The switch is process state,
// 0 at load; nothing else in the stand-ins reads it yet.
#include <cstdint>

#include "kq/export.h"

namespace {
int32_t g_model_mode = 0;
}

KQ_EXPORT int32_t C_parts_gtmodelm(void) { return g_model_mode; }

KQ_EXPORT void C_parts_stmodelm(int32_t value) { g_model_mode = value; }
