/*
 * kqsy_breakup.h - break-up of dittos, part elements and symbols into plain elements
 * (platform/util/symbol_breakup.cpp).
 */
#ifndef KQ_KQSY_BREAKUP_H
#define KQ_KQSY_BREAKUP_H

#include <stdint.h>

#include "kq/export.h"

/* Breaks the element up into copies of what it shows, placed by it, beside it: 0, or 1
 * (not such an element, nothing shown, or a copy failed; the pieces made stay). */
KQ_EXPORT int32_t C_fksy1_ccvvtt(const int32_t* e);
/* The pieces of the last break-up, in the order made, from (0, 0); 1 and (0, 0) at the end. */
KQ_EXPORT int32_t C_mgqry_lst2nx(const int32_t* previous, int32_t* next);

#endif
