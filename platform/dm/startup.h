/*
 * startup.h - the start-up side of the drawing-manager layer as the start-up calls
 * it: the drawing connection (KQNET), the volume table and system-file values (KQCFU),
 * and the parts library's system file and drawing-manager common values (KQPARTS2).
 *
 * The volume table itself is the drawing manager's (kq/kqidm.h: IDM_idm_vvtbl_vvname,
 * IDM_idm_vvtbl_vvfind, CFU_init_GetSvol); it is read when the host opens the manager
 * (IDMINI_idm_initial). A volume code of the system is one byte: the manager's volume
 * number.
 *
 * Every call is traced as "call NAME(ARGS)"; each can be made to fail once through
 * the failure injection (platform/os/fail.h) under its own name.
 */
#ifndef KQ_PLATFORM_DM_STARTUP_H
#define KQ_PLATFORM_DM_STARTUP_H

#include <stdint.h>

#include "kq/export.h"
#include "kq/kqidm.h"

/* Opens (op 1) or closes (op 2) the drawing connection; 0 done, 1 failed. */
KQ_EXPORT int32_t C_dwg_socket(int32_t op);
/* Builds the volume table (the manager's table is read when it is opened); 0. */
KQ_EXPORT int32_t CFU_init_MakeVVTable(void);
/* The n-th (from 0) value of key in system file `file` (1 main, 2 file locations,
 * 3 hard copy) into value (257 bytes); 0 when there is one, 1 when not. */
KQ_EXPORT int32_t CFU_init_QueryFileData2(int32_t file, const char* key, int32_t n, char* value);

/* Reads the parts system file "\KTOLVA\KQPARTS3.SYS" into the parts blocks: SYSFLAG
 * (the parts system flag word, PARTSSYS word 0) and LIBVOL (the parts-library volume,
 * PARTSLIB byte 52). 0 read, -999 no file, -111 a damaged file (a line that is not
 * KEY=VALUE, an unknown key or a value that is not a number). */
KQ_EXPORT int32_t C_parts_readsysf(void);
/* Copies drawing-manager common value item (3 volume, 4 group, 5 user, 6 drawing id,
 * 7 OS volume, 8 OS path, 9 OS file name) into buffer (513 bytes); 0, or 1 for an
 * unknown item. */
KQ_EXPORT int32_t C_parts_gtdrmcm(int32_t item, char* buffer);
/* Resets the part colour state; 0. */
KQ_EXPORT int32_t C_parts_stpartcl(int32_t mode);

/* Set-up for tests and the host: the common value item (bytes, at most 512). 0 done. */
KQ_EXPORT int32_t kq_parts_set_drmcm(int32_t item, const char* value, int32_t length);
KQ_EXPORT void kq_parts_reset_drmcm(void);

#endif
