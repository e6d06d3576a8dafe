/*
 * rio.h - raster file input and output: everything a caller of the rio layer uses.
 *
 * Streams (stream.h), the RCB with its open, read, write and close orders and header
 * fields (rcb.h), codes and format types (rio_codes.h), and the sline form (sline.h).
 * Format modules build on rio_module.h in addition.
 */
#ifndef KQ2R01_RIO_RIO_H
#define KQ2R01_RIO_RIO_H

#include "src/kq2r01/rio/rcb.h"
#include "src/kq2r01/rio/rio_codes.h"
#include "src/kq2r01/rio/sline.h"
#include "src/kq2r01/rio/stream.h"

#endif
