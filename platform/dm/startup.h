/*
 * startup.h - the drawing-manager side of the start-up (KQIDM volume table, KQCFU
 * system volume, the drawing connection and the parts system file) as the start-up
 * calls it.
 *
 * Volume table. A volume code is one character; the table gives each code the name
 * of its drive ("C"). Every letter is a volume of the drive of the same letter until
 * the table is set otherwise (kq_dm_set_volume); a blank or any other code names no
 * drive.
 */
#ifndef KQ_PLATFORM_DM_STARTUP_H
#define KQ_PLATFORM_DM_STARTUP_H

#include <stdint.h>

#include "kq/export.h"

/* The drive name of a volume code, or null when the code names no volume. */
KQ_EXPORT const char* IDM_idm_vvtbl_vvname(int32_t code, int32_t flag);
/* The volume code whose drive name is text (case-insensitive), or 0. */
KQ_EXPORT int32_t IDM_idm_vvtbl_vvfind(const char* text);

/* Set-up for tests and the host: gives code the drive name (null: the code names no
 * volume). 0 done, 1 refused (a drive name is one letter). */
KQ_EXPORT int32_t kq_dm_set_volume(int32_t code, const char* drive);
/* Back to the default table. */
KQ_EXPORT void kq_dm_reset_volumes(void);

#endif
