/*
 * kqparts1_transfer.h - the part transfer between models as the paste uses it
 * (src/kqparts1/transfer/part_transfer.cpp), and the hollow local part test.
 */
#ifndef KQ_KQPARTS1_TRANSFER_H
#define KQ_KQPARTS1_TRANSFER_H

#include <stdint.h>

#include "kq/export.h"

/* Copies the part placed by the header `source` (type 3410 of any open model), with the
 * parts nested in it, into `destination` (a container, or (model, 0) for the top level
 * of a model): new part headers at the top level of the destination model and a new
 * part element under the destination, returned in out. 0; 11 the nest below the
 * destination would exceed 100 levels; 100 the destination model is full; 212 no
 * memory; 300 a source that is not a part header, a bad destination or a mode that is
 * not 2. Nothing stays in the destination when the transfer fails. */
KQ_EXPORT int32_t C_parts_transfer(int32_t mode, int32_t detail_mode, const int32_t* source,
                                   const int32_t* destination, int32_t* out);

/* C_parts_cknrefpa (a local part element whose hollow flag is set) is declared with
 * the part predicates in kq/kqparts_struct.h. */
#include "kq/kqparts_struct.h"

#endif
