/*
 * kqparts_windows.h - the window entry points of the parts windows that the parts
 * commands, the analysis library and the drafting host call. Each runs one window
 * through C_parts_winadmin and gives its administrator code (kq/kqparts1.h) or the
 * parts status code of its checks (kq::parts::Status).
 */
#ifndef KQ_KQPARTS_WINDOWS_H
#define KQ_KQPARTS_WINDOWS_H

#include <cstdint>

#include "kq/export.h"
#include "kq/kqparts_core.h"

// The attention hook of the tree and description windows: called with the attention
// record the window waited for; non-zero takes it.
using PartsAttentionHook = int32_t (*)(void* attention);

extern "C" {
// Modes 1 (active part), 8 (bill-of-materials table), 16 (export), 32 (associate):
// the model tree of start's nest; 2 another drawing's tree; 4 the global library's.
// Other modes give 0 and touch nothing.
KQ_EXPORT int32_t C_parts_dsptree(int32_t mode, const int32_t* start, int32_t* element, PartsPartId* id);
// The model tree of the saved context with its own title (24 characters), attention
// mask and hook (none with mask 0x240000); title, mask and hook restored after.
KQ_EXPORT int32_t C_parts_unitree(const char* title, int32_t mask, PartsAttentionHook hook, int32_t* element);
// The library description window of a part, with its own title, mask and hook.
KQ_EXPORT int32_t C_parts_unidescd(const char* title, const int32_t* element, int32_t mask, PartsAttentionHook hook);
// The library list (mode 1: the chosen library becomes PARTSLIB record 1, mode 4:
// record 2), the drawing-id selection of the source drawing (global values 1-4,
// 17-19), the view list (view word 1 the chosen view's position, global value 6 its
// name). The parts commands of the drafting host call them.
KQ_EXPORT int32_t C_parts_dsplibs(int32_t mode);
KQ_EXPORT int32_t C_parts_dspdwid(void);
KQ_EXPORT int32_t C_parts_dspviewl(int32_t* view);
KQ_EXPORT int32_t C_parts_dspbom(int32_t* value);
KQ_EXPORT int32_t C_parts_dspform(int32_t flag, int32_t value);
KQ_EXPORT int32_t C_parts_dsphdsty(void);
// File selection on path (at most 259 characters, NUL-ended on return).
KQ_EXPORT int32_t C_parts_dspfile(char* path);
}

#endif
