// Parts library stand-in: the switches the part transfer, the shared-part propagation
// and the reference-part rebuild save, set and put back (kq/kqparts_switches.h; the
// move-part switch is the display's, parts_display_switches.cpp). The
// transfer buffer's writer and reader read some of them (group transfer, transfer file,
// part copy, shared part). All 0 at load except the reference-part initialise switch.
#include <cstdint>

#include "kq/kqparts_switches.h"

namespace {
int32_t g_group_transfer = 0, g_transfer_file = 0, g_set_name = 0, g_init_symbol = 0,
        g_part_copy = 0, g_shared_part = 0, g_init_reference = 1, g_init_colour = 0, g_share_on_copy = 1;
}  // namespace

KQ_EXPORT int32_t C_parts_gtgrptrn(void) { return g_group_transfer; }
KQ_EXPORT void C_parts_stgrptrn(int32_t value) { g_group_transfer = value; }
KQ_EXPORT int32_t C_parts_gttranfl(void) { return g_transfer_file; }
KQ_EXPORT void C_parts_sttranfl(int32_t value) { g_transfer_file = value; }
KQ_EXPORT int32_t C_parts_gtsetnam(void) { return g_set_name; }
KQ_EXPORT void C_parts_stsetnam(int32_t value) { g_set_name = value; }
KQ_EXPORT int32_t C_parts_gtinitsy(void) { return g_init_symbol; }
KQ_EXPORT void C_parts_stinitsy(int32_t value) { g_init_symbol = value; }
KQ_EXPORT int32_t C_parts_gtcopypa(void) { return g_part_copy; }
KQ_EXPORT void C_parts_stcopypa(int32_t value) { g_part_copy = value; }
KQ_EXPORT int32_t C_parts_gtshrdpa(void) { return g_shared_part; }
KQ_EXPORT void C_parts_stshrdpa(int32_t value) { g_shared_part = value; }
KQ_EXPORT int32_t C_parts_gtinitrp(void) { return g_init_reference; }
KQ_EXPORT void C_parts_stinitrp(int32_t value) { g_init_reference = value; }
KQ_EXPORT int32_t C_parts_gtshared(void) { return g_share_on_copy; }
KQ_EXPORT void C_parts_stshared(int32_t value) { g_share_on_copy = value; }
KQ_EXPORT int32_t C_parts_gtinitcl(void) { return g_init_colour; }
KQ_EXPORT void C_parts_stinitcl(int32_t value) { g_init_colour = value; }
