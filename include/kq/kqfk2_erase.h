/*
 * kqfk2_erase.h - erasing the temporary group (src/kqfk2/erase/group_erase.cpp).
 */
#ifndef KQ_KQFK2_ERASE_H
#define KQ_KQFK2_ERASE_H

#include <stdint.h>

#include "kq/export.h"

/* Mode 1 erases every element of the temporary group the erase check allows (status 0
 * when at least one passed it, 4 when none did); any other mode only empties the list
 * (status 4). The list is empty afterwards. */
KQ_EXPORT int32_t C_fksh1_ersgrp(int32_t mode, int32_t* status);

#endif
