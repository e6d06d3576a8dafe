/*
 * fail.h - failure injection for the stand-in layers.
 *
 * A test or a host session arms a failure of the next call of a named function
 * ("SYS_file_open", "C_subcore_malloc", ...) with the code that call should fail with.
 * Each stand-in function asks kq_fail_take(its name, &code) at its door; when a failure
 * is armed for it, the failure is used up and the function fails with that code (its
 * own documented failure result when the code is 0). Several failures may be armed
 * for one name: they are used in order.
 */
#ifndef KQ_PLATFORM_OS_FAIL_H
#define KQ_PLATFORM_OS_FAIL_H

#include <stdint.h>

#include "kq/export.h"

/* Arms a failure of the next call of function; code is what it fails with. */
KQ_EXPORT void kq_fail_next(const char* function, int32_t code);
/* Arms a failure of the n-th call of function from now (n = 1 is the next call); the
 * calls before it pass. Failures armed for one name are served in the order armed. */
KQ_EXPORT void kq_fail_nth(const char* function, int32_t n, int32_t code);
/* 1 (and the code) when a failure of function is armed; the failure is used up. */
KQ_EXPORT int32_t kq_fail_take(const char* function, int32_t* code);
/* Kills this process (SIGKILL, nothing flushed or closed) at the door of the n-th call
 * of function from now (n = 1 the next); n 0 or function NULL disarms it. It stands for
 * a crash at that point: the stores must then hold only what was committed. */
KQ_EXPORT void kq_crash_at(const char* function, int32_t n);
/* Disarms every failure. */
KQ_EXPORT void kq_fail_clear(void);
/* Number of armed failures not yet used. */
KQ_EXPORT int32_t kq_fail_pending(void);

#endif
