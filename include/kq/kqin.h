/*
 * kqin.h - what KQIN exports: start-up and termination, system-file lookups, product
 * paths, profile values and the symbol-sheet state.
 *
 * System-file lookups take a key, the address of a width and a value buffer and return
 * the buffer's address. The width on entry is the largest number of characters wanted
 * (0 or less: the whole value) plus 100 times n to ask for the n-th match; on return it
 * is the number of characters delivered, or -1 when the key or the file was not found
 * (the buffer is then unchanged). A value is at most 79 characters, so a buffer of 80
 * bytes always suffices.
 */
#ifndef KQ_KQIN_H
#define KQ_KQIN_H

#include <stdint.h>

#include "kq/export.h"

/* Main system file "\KTOLVA\KTOLVA3.SYS": first match, value upper-cased. */
KQ_EXPORT char* C_gtmsys(const char* key, int32_t* width, char* value);
/* Main system file: last match (n-th from the end), blanks removed, upper-cased
 * (KQSERVER keeps its case; DRWDRV is treated up to its first "/" only); a record key
 * written with a leading "#" also matches. */
KQ_EXPORT char* C_gtmsys2(const char* key, int32_t* width, char* value);
/* File-location file "\KTOLVA\KQFILE3.SYS", as C_gtmsys2. */
KQ_EXPORT char* C_gtfsys(const char* key, int32_t* width, char* value);
/* Hard-copy file "\KTOLVA\KQHC3.SYS", as C_gtmsys2. */
KQ_EXPORT char* C_gthsys(const char* key, int32_t* width, char* value);
/* Drawing-file interface file "\KTOLVA\KQDFX3.SYS" on the drive DFIFC names, read on
 * every call; keys of at most 20 characters starting in the first column. Returns null
 * when the file cannot be opened. */
KQ_EXPORT char* C_gtgsys(const char* key, int32_t* width, char* value);

/* Writes the system drive letter and a terminator into drive (2 bytes); returns 0 when
 * the product folder exists on that drive, else 1. */
KQ_EXPORT int32_t C_init4_gtsysvol(char* drive);
/* Writes "<drive>:\KTOLVA\<name>" for a volume code into out (260 bytes); returns the
 * number of characters written (0 and an empty text when the volume has no drive). */
KQ_EXPORT int32_t C_crtpath(int32_t volume, const char* name, char* out);

/* Start-up and termination. C_kqinit runs the start-up steps in their fixed order and
 * returns 0 when the system may start, -1 when it may not (the reasons are in the
 * start-up error list of the system-file library). */
KQ_EXPORT int32_t C_kqinit(void);
KQ_EXPORT int32_t C_getkqf(void);
KQ_EXPORT int32_t C_getkqh(void);
KQ_EXPORT int32_t C_cinits(void);
KQ_EXPORT int32_t C_cterms(void);
KQ_EXPORT int32_t C_kqterm(void);

/* Profile values: type 3 start-up, 4 re-read, 2 unit change, 12 rescale from the
 * profile. status = 0, or -1 when the system-file library failed. */
KQ_EXPORT void C_kqprst(int32_t type, int32_t* status);

/* Model-size limits and the version record. */
KQ_EXPORT void C_mdlint(void);
KQ_EXPORT int32_t C_kqinf(void);
KQ_EXPORT int32_t C_prodtype(void);
KQ_EXPORT int32_t C_init4_mstype(int32_t type);
KQ_EXPORT int32_t C_gtcinf(void);

/* Code tables, switches and system-file settings. */
KQ_EXPORT void C_codeset(void);
KQ_EXPORT void C_initdccl(void);
KQ_EXPORT void C_ckrcmd2(int32_t all, int32_t length, const char* list);
KQ_EXPORT void C_cmdhml(void);
KQ_EXPORT int32_t C_init4_showdup(void);
KQ_EXPORT int32_t C_aiconv(const char* text, int32_t length);

#endif
