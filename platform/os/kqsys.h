/*
 * kqsys.h - the system-file library stand-in (KQSYS): the start-up error list and the
 * reading of the main, file-location and hard-copy system files into the shared
 * blocks.
 *
 * Start-up error list: entries of a kind (0 = warning, 1 = error), a start-up error
 * number and a text; C_chkset_Error_Check is negative when an entry of kind 1 is
 * listed (the system must not start), else 0. Every entry is traced as
 * "kqsys error <number> kind <kind> <text>".
 *
 * C_chkset_InitSysFileMain(sel) reads one system file into its blocks:
 *   1  "\KTOLVA\KTOLVA3.SYS" into the profile (KQPRF, KQPF2): TXTHGT, TXTWTH, TXTPCH,
 *      TXTLPC, DIMHGT, PRFUNIT, SHTUNIT (millimetres), over the profile defaults (the
 *      profile as the first reading found it); MDLSIZE, the model size in kilowords
 *      (V2V3MD byte 24032)
 *   2  "\KTOLVA\KQFILE3.SYS" into KQFILE by the key of each field; a volume is a
 *      volume number of the drawing manager (1 to 254) or one character
 *   3  "\KTOLVA\KQHC3.SYS" into KQHC: HCNAME, HCDIR, HCDIR2, PLTCNFG, OFIBAT, PLTDEV,
 *      PLTDEV2, PLTPORT, PLTPORT2, PLTPORT3
 * and returns 0, or 1 when the file cannot be opened (the blocks are then unchanged).
 * A value that does not fit its field (too long, not a number, not one volume code)
 * and a line longer than 255 characters are refused: the field keeps its value and a
 * warning (kind 0, number 0) names the key and the reason.
 */
#ifndef KQ_PLATFORM_OS_KQSYS_H
#define KQ_PLATFORM_OS_KQSYS_H

#include <stdint.h>

#include "kq/export.h"

KQ_EXPORT void C_chkset_Error_Clear(void);
KQ_EXPORT void C_chkset_Error_Put(int32_t kind, int32_t number, const char* text);
KQ_EXPORT int32_t C_chkset_Error_Check(void);
KQ_EXPORT void C_chkset_InitSysFileRead(void);
KQ_EXPORT int32_t C_chkset_InitSysFileMain(int32_t sel);
/* Profile conversion after the main file was read (the start-up's profile step), the
 * reverse conversion, and a new reading of the main system file; 0 done. */
KQ_EXPORT int32_t C_chkset_Convert(void);
KQ_EXPORT int32_t C_chkset_ReConvert(void);
KQ_EXPORT int32_t C_chkset_ReReadSysFile(void);

/* The listed entries, for tests and the host. */
KQ_EXPORT int32_t kq_sys_error_count(void);
/* Entry i (0-based): kind and number; the text is copied into text (room for 128). 0
 * done, 1 no such entry. */
KQ_EXPORT int32_t kq_sys_error(int32_t i, int32_t* kind, int32_t* number, char* text);

#endif
