/*
 * kqfk2.h - the one export header of KQFK2: what the analysis, show, no-show and erase
 * commands export to the host and to their neighbours. Analysis: src/kqfk2/fkan1/;
 * show and erase: src/kqfk2/fksh1/.
 */
#ifndef KQ_KQFK2_H
#define KQ_KQFK2_H

#include <stdint.h>

#include "kq/export.h"

/* ---- analysis ---- */

/* The analysis command: its top menu (menu 1, field 1) runs element analysis, section
 * properties, mass properties, user variables and element pointer inspection until a
 * function key ends it. Menu and message block 16 are open and the traversal setting is
 * pushed for the length of the call; both are restored on every way out. Always 1. */
KQ_EXPORT int32_t C_fkan1_mainan(void);

/* Reads the user-variable definition file (the path in KQFILE byte 549) into the
 * variable store, showing each definition in the list window when window is not 0.
 * 0 read, 1 the file is missing or cannot be read, 2 the store refused a definition
 * (reading stopped there; the definitions before it stay). */
KQ_EXPORT int32_t C_fkan1_varfile(int32_t window);

/* An ellipse curve (type 15, sub type 1) as 11 doubles: 0-1 the centre, 2-3 not
 * written, 4-5 the point at the start of its range, 6-7 the point at its end, 8 the
 * direction (0 to 2 pi) of the start of span 1 seen from the centre, 9 that of the
 * start point, 10 that of the end point. status 0, or the non-zero status of the
 * ellipse conversion (C_splin_cvrpel), with nothing written. */
KQ_EXPORT void C_fkan1_cvelel(const int32_t* curve, double* out, int32_t* status);

/* ---- show, no-show and erase ---- */

/* The show, no-show and erase command: the host's entry; always 1. */
KQ_EXPORT int32_t C_fksh1_mainsh(void);

/* Collects (operation 2), takes off (1) or keeps only (3) one element kind in the
 * temporary group: type, sub type and, for dimensions with KQPF2 word 34 = 1, the
 * sign of the sample's first sub-data double. erasemode 1 leaves out what may not be
 * erased; mode 2 also sets the traversal state's second value to 1. status 1 for a
 * type the selection does not handle (else untouched). */
KQ_EXPORT int32_t C_fksh1_typspt(int32_t mode, int32_t operation, int32_t erasemode, const int32_t* sample,
                                 int32_t type, int32_t subtype, int32_t* status);
/* The same for symbols (2002 sub types 0 and 1) and their symbol annotations (3018/5)
 * together. */
KQ_EXPORT void C_fksh1_typspt2(int32_t mode, int32_t operation, int32_t erasemode, const int32_t* sample,
                               int32_t type, int32_t subtype, int32_t* status);

/* Mode 1 erases every element of the temporary group the erase check allows (status 0
 * when at least one passed it, 4 when none did); any other mode only empties the list
 * (status 4). The list is empty afterwards. */
KQ_EXPORT int32_t C_fksh1_ersgrp(int32_t mode, int32_t* status);

#endif
