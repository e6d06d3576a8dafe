/*
 * kqvmi_bnd.h - store calls that boundary tracing walks with, beside the core
 * interface of kqvmi.h.
 */
#ifndef KQ_KQVMI_BND_H
#define KQ_KQVMI_BND_H

#include <stdint.h>

#include "kq/export.h"

/* The walk over all elements of the models of the traversal setting (mode 4), from
 * previous (0, 0); 0 and the next element, or 1 and (0, 0) at the end. */
KQ_EXPORT int32_t C_mgqry_nextall2(int32_t mode, const int32_t* previous, int32_t* next);

#endif
