/*
 * drawing_utils.h - the drawing utilities the parts functions call: the field pattern
 * of a volume's drawing names and the current wildcard patterns.
 */
#ifndef KQ_PLATFORM_DM_DRAWING_UTILS_H
#define KQ_PLATFORM_DM_DRAWING_UTILS_H

#include <stdint.h>

#include "kq/export.h"

extern "C" {
/* The drawing-name field pattern of a volume and group (4 characters): up to 8
 * widths ended by a width 0 and two-character names. 0 done; 1 when no drawing
 * manager is open (the caller then takes its default). */
KQ_EXPORT int32_t C_flut_ptnflds(int32_t volume, const char* group, int32_t widths[9], char names[8][2]);
/* The kind-6 wildcard record of the logged-on account (256 bytes, empty at first; the
 * drawing name at byte 32, as in IDM_SELECTOR); drawing-manager form (wildrtrv) or
 * OS-file form (wildrtrv_os). 0 done, 1 an armed failure. The writers are
 * C_flut_wildrplc/_os (kq/kqparts_mode.h). */
KQ_EXPORT int32_t C_flut_wildrtrv(int32_t kind, char pattern[256]);
KQ_EXPORT int32_t C_flut_wildrtrv_os(int32_t kind, char pattern[256]);
/* The drawing name of a wildcard record (from byte 32; fields joined by commas). */
KQ_EXPORT const char* IDM_idm_idmmodel_getModelnameS(const char* pattern);
/* 1 when the drawing utilities are configured for OS files (kq_flut_set_cfgsys). */
KQ_EXPORT int32_t C_flut_cfgsys(void);
KQ_EXPORT void kq_flut_set_cfgsys(int32_t on);
/* Sets the drawing names of the account's two records (null clears). */
KQ_EXPORT void kq_flut_set_wild(const char* pattern, const char* os_pattern);
}

#endif
