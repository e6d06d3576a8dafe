/*
 * kqfk2.h - what KQFK2 (analysis, show, no-show and erase) exports to the host and to
 * its neighbours.
 */
#ifndef KQ_KQFK2_H
#define KQ_KQFK2_H

#include <stdint.h>

#include "kq/export.h"
#include "kq/kqfk2_erase.h"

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

#endif
