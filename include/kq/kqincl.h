/*
 * kqincl.h - what KQINCL exports besides its shared blocks (kq/blocks.h).
 */
#ifndef KQ_KQINCL_H
#define KQ_KQINCL_H

#include "kq/blocks.h"

/* Puts the working fields of the shared blocks into their start state and empties the
 * raster work-file table. Can run again: gives the same bytes and changes nothing
 * else. */
KQ_EXPORT void C_cinit(void);

#endif
