/*
 * kqnet.h - a drawing's application data (the stand-in for the outside libraries KQNET
 * and KQDRM1 as the raster host interface calls them).
 *
 * Application data is named by four integer keys, a data name (at most 27 bytes) and a
 * data key. The long forms take all four keys and the name as given; the short forms
 * ("_c_") take keys 1 and 4 and the name as the caller converted it with C_dwio_exosnm
 * (they do not convert it again). The two forms name
 * different data. Every call returns 0 when done and non-zero on failure: 1 bad
 * argument or no such data, 2 the drawing manager's store is not connected or failed.
 */
#ifndef KQ_KQNET_H
#define KQ_KQNET_H

#include <stdint.h>

#include "kq/export.h"

/* Longest data name, without its terminator. */
#define KQ_APL_NAME_MAX 27

KQ_EXPORT int32_t C_apl_getlen(int32_t k1, int32_t k2, int32_t k3, int32_t k4, const char* name,
                               int32_t datakey, int32_t* length);
KQ_EXPORT int32_t C_apl_c_getlen(int32_t k1, int32_t k4, const char* name, int32_t datakey, int32_t* length);
/* Reads up to piece bytes at offset into buffer; got = the bytes delivered. */
KQ_EXPORT int32_t C_apl_getadt(int32_t k1, int32_t k2, int32_t k3, int32_t k4, const char* name,
                               int32_t datakey, int32_t offset, int32_t piece, void* buffer, int32_t* got);
KQ_EXPORT int32_t C_apl_c_getadt(int32_t k1, int32_t k4, const char* name, int32_t datakey, int32_t offset,
                                 int32_t piece, void* buffer, int32_t* got);
/* part 0 starts (or replaces) the data with the piece, part 1 appends it. */
KQ_EXPORT int32_t C_apl_putadt(int32_t k1, int32_t k2, int32_t k3, int32_t k4, const char* name,
                               int32_t datakey, int32_t part, const void* buffer, int32_t piece);
KQ_EXPORT int32_t C_apl_c_putadt(int32_t k1, int32_t k4, const char* name, int32_t datakey, int32_t part,
                                 const void* buffer, int32_t piece);
KQ_EXPORT int32_t C_apl_deladt(int32_t k1, int32_t k2, int32_t k3, int32_t k4, const char* name,
                               int32_t datakey);
KQ_EXPORT int32_t C_apl_c_deladt(int32_t k1, int32_t k4, const char* name, int32_t datakey);

/* The short-form data name of name: upper case, at most KQ_APL_NAME_MAX bytes, into out
 * (room for KQ_APL_NAME_MAX + 1 bytes). op must be 1. 0 done; 1 (out empty) for a null
 * or over-long name or another op. */
KQ_EXPORT int32_t C_dwio_exosnm(int32_t op, const char* name, char* out);

#endif
