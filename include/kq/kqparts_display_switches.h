/*
 * kqparts_display_switches.h - switches of the outside parts library that the part
 * display and the part move set (platform/dm/parts_switches.cpp): contour
 * shown, all contours shown, contour drawing in progress, and the move-part switch.
 * Process state, 0 at load.
 */
#ifndef KQ_KQPARTS_DISPLAY_SWITCHES_H
#define KQ_KQPARTS_DISPLAY_SWITCHES_H

#include <cstdint>

#include "kq/export.h"

extern "C" {
KQ_EXPORT int32_t C_parts_gtcontsh(void);
KQ_EXPORT void C_parts_stcontsh(int32_t value);
KQ_EXPORT int32_t C_parts_gtelctsh(void);
KQ_EXPORT void C_parts_stelctsh(int32_t value);
KQ_EXPORT int32_t C_parts_gtcontpk(void);
KQ_EXPORT void C_parts_stcontpk(int32_t value);
KQ_EXPORT int32_t C_parts_gtmovepa(void);
KQ_EXPORT void C_parts_stmovepa(int32_t value);
}

#endif
