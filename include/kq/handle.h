/*
 * handle.h - the process-wide handle registry for 32-bit address fields.
 *
 * The original kept addresses in 32-bit words of shared blocks and records that
 * other code reads by offset. Such a word keeps its place and holds a handle of
 * this registry instead: a small non-zero 32-bit number that stands for one
 * pointer. 0 is "none" everywhere.
 *
 *   kq_handle_put(p)      registers p and returns a new handle (0 when p is null or
 *                         the registry cannot grow)
 *   kq_handle_get(h)      the pointer of h, or null for 0, an unknown or a dropped h
 *   kq_handle_drop(h)     forgets h (a later put may reuse the number)
 *   kq_handle_bind(h, p)  binds one of the reserved handles 1 .. KQ_HANDLE_RESERVED
 *                         (fixed numbers that load-time values of blocks name)
 *
 * The registry lives in the operating-system stand-in so that every library and
 * stand-in of the process shares it. One thread, as the whole system.
 */
#ifndef KQ_HANDLE_H
#define KQ_HANDLE_H

#include <stdint.h>

#include "kq/export.h"

/* Reserved handles, bound by their owner at start-up (C_cinit for the blocks). */
#define KQ_HANDLE_RESERVED 255
#define KQ_HANDLE_DEBUG_FILE 1   /* V2V3MD_DEBUG_FILE: the text "debug.dat" */
#define KQ_HANDLE_DEBUG_OPT 2    /* V2V3MD_DEBUG_OPT: the text "a+" */
#define KQ_HANDLE_IMSG_TABLE 3   /* IMSG language tables: 3 English, 4 Japanese */
#define KQ_HANDLE_IMSG_TEXT 5    /* IMSG texts: 5 + 63 (language - 1) + (n - 1) */

KQ_EXPORT uint32_t kq_handle_put(void* p);
KQ_EXPORT void* kq_handle_get(uint32_t h);
KQ_EXPORT void kq_handle_drop(uint32_t h);
KQ_EXPORT int kq_handle_bind(uint32_t h, void* p);
/* Number of live handles above the reserved range (for leak checks in tests). */
KQ_EXPORT uint32_t kq_handle_count(void);

#endif
