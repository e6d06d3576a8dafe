// Parts library stand-in: the contour states of the part display (one contour shown,
// all contours shown, contour drawing in progress) and the move-part switch set while
// a part is moved. Process state, 0 at load.
#include "kq/kqparts_display_switches.h"

namespace {
int32_t g_contour_shown = 0, g_all_contours = 0, g_contour_drawing = 0, g_move_part = 0;
}

KQ_EXPORT int32_t C_parts_gtcontsh(void) { return g_contour_shown; }
KQ_EXPORT void C_parts_stcontsh(int32_t value) { g_contour_shown = value; }
KQ_EXPORT int32_t C_parts_gtelctsh(void) { return g_all_contours; }
KQ_EXPORT void C_parts_stelctsh(int32_t value) { g_all_contours = value; }
KQ_EXPORT int32_t C_parts_gtcontpk(void) { return g_contour_drawing; }
KQ_EXPORT void C_parts_stcontpk(int32_t value) { g_contour_drawing = value; }
KQ_EXPORT int32_t C_parts_gtmovepa(void) { return g_move_part; }
KQ_EXPORT void C_parts_stmovepa(int32_t value) { g_move_part = value; }
