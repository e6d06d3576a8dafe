/*
 * kqfk2_erase.h - the group erase of KQFK2, declared in its export header kq/kqfk2.h.
 */
#ifndef KQ_KQFK2_ERASE_H
#define KQ_KQFK2_ERASE_H

#include "kq/kqfk2.h"

#endif
