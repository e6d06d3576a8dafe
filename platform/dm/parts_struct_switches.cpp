// Parts library stand-in: the top-part switch (1 at load; part erasure and transfer
// turn it off while they erase or re-create nested parts) and the create-reference-part
// switch (0 at load; set while the placement element of a reference part is stored).
#include <cstdint>

#include "kq/kqparts_switches.h"

namespace {
int32_t g_top_part = 1;
int32_t g_create_reference = 0;
}  // namespace

KQ_EXPORT int32_t C_parts_gttoppar(void) { return g_top_part; }
KQ_EXPORT void C_parts_sttoppar(int32_t on) { g_top_part = on; }
KQ_EXPORT int32_t C_parts_gtctrfpa(void) { return g_create_reference; }
KQ_EXPORT void C_parts_stctrfpa(int32_t value) { g_create_reference = value; }
