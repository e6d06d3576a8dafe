/*
 * parts2.h - the second parts library (KQPARTS2) and the drawing manager's window call
 * (KQDRM1), as far as the parts windows call them: batch mode, the library record of
 * a global part, and the display of a window holding a drawing area.
 */
#ifndef KQ_PLATFORM_DM_PARTS2_H
#define KQ_PLATFORM_DM_PARTS2_H

#include <stdint.h>

#include "kq/export.h"

#define KQ_PARTS2_LIBREC 784 /* bytes of a library record */

/* Non-zero while the parts library runs in batch mode (no message lines, no abort box). */
KQ_EXPORT int32_t C_parts_gtmodbat(void);
/* The library record of the global part element (model, position) into record
 * (784 bytes); 0 when the part's library is registered, 1 when not (record untouched). */
KQ_EXPORT int32_t C_parts_srlibdt(const int32_t* element, unsigned char* record);
/* Shows the parts mode line (traced "call C_parts_modmsg()"); 0. */
KQ_EXPORT int32_t C_parts_modmsg(void);
/* Displays pop-up window w with its drawing area: the pop-up layer's display, traced. */
KQ_EXPORT int32_t C_dwgut_DisplayWindow(int32_t w);

/* Control by tests and the host. */
KQ_EXPORT void kq_parts2_set_batch(int32_t on);
/* Registers the library record of a global part element; a null record forgets it. */
KQ_EXPORT int32_t kq_parts2_set_library(const int32_t* element, const unsigned char* record);
KQ_EXPORT void kq_parts2_reset(void);

#endif
