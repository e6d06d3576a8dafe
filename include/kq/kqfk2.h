/*
 * kqfk2.h - the one export header of KQFK2 (element analysis, show, no-show and
 * erase). Show and erase: src/kqfk2/fksh1/.
 */
#ifndef KQ_KQFK2_H
#define KQ_KQFK2_H

#include <stdint.h>

#include "kq/export.h"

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
