/*
 * rio_module.h - the format table and what a format module builds on.
 *
 * Every format type is one row of rio_jmptab: nine operations, each taking the RCB and
 * answering 0 or a rio code. The core calls open, readHeader and allocSlines when a file
 * is opened for reading; open and allocSlines when opened for writing; writeHeader before
 * the first written line; readSline and writeSline per line; writeEOP and close when the
 * RCB is closed. readEOP is part of every row; the core never calls it.
 *
 * Adding a format module: define its row `const RioFormatOps rio_ops_<suffix>` in the
 * module's own file (with the nine rio_<operation>_<suffix> functions), dropping its
 * placeholder row from format_pending.cpp if it had one. The table itself
 * (format_table.cpp) names every row, so nothing else changes. An operation a module
 * does not offer answers rio_not_implemented ("function not implemented").
 *
 * A module that keeps a writing state makes it an RnlWriteState (native_header.h), with
 * any encoder fields of its own behind its codec pointer: rio_set_reverse_bit_order
 * sets that state's bit-order value for every format. Modules without a writing state
 * leave writestate null.
 *
 * Helpers below keep the modules' bookkeeping uniform: first error and first warning,
 * big-endian integers byte by byte through the stream, the peek bytes left by
 * recognition, and the two sline layouts.
 */
#ifndef KQ2R01_RIO_RIO_MODULE_H
#define KQ2R01_RIO_RIO_MODULE_H

#include <cstddef>
#include <cstdint>

#include "src/kq2r01/rio/rcb.h"

typedef int32_t (*RioOperation)(RCB* rcb);

struct RioFormatOps {
  RioOperation open;
  RioOperation readHeader;
  RioOperation writeHeader;
  RioOperation allocSlines;
  RioOperation readSline;
  RioOperation writeSline;
  RioOperation readEOP;
  RioOperation writeEOP;
  RioOperation close;
};

// Rows 1..12 (row 0 is null).
extern const RioFormatOps* const rio_jmptab[kRioTypeCount];

extern const RioFormatOps rio_ops_cr;    // 1  run_pairs.cpp
extern const RioFormatOps rio_ops_bit;   // 2  run_pairs.cpp
extern const RioFormatOps rio_ops_rnl;   // 3  native_runs.cpp
extern const RioFormatOps rio_ops_g3;    // 4
extern const RioFormatOps rio_ops_g4;    // 5
extern const RioFormatOps rio_ops_cg4;   // 6
extern const RioFormatOps rio_ops_rlc;   // 7  rlc.cpp
extern const RioFormatOps rio_ops_rtl;   // 8  rtl.cpp
extern const RioFormatOps rio_ops_ps;    // 9  postscript.cpp
extern const RioFormatOps rio_ops_tiff;  // 10
extern const RioFormatOps rio_ops_gif;   // 11
extern const RioFormatOps rio_ops_jpeg;  // 12 jpeg.cpp

// The row of a type, or null outside 1..12.
const RioFormatOps* rio_format_ops(int32_t type);

// Stores code as the RCB's first error (when none is stored and code is not 0);
// returns code.
int32_t rio_store_error(RCB* rcb, int32_t code);
// Stores code as the RCB's first warning; returns code.
int32_t rio_store_warning(RCB* rcb, int32_t code);
// An operation of a placeholder row: stores and answers kRioNotImplemented.
int32_t rio_not_implemented(RCB* rcb);

// Input bytes: first what recognition left in the peek buffer, then the input stream.
// Returns the bytes delivered; the peek buffer is freed once used up.
int32_t rio_read_input(RCB* rcb, void* destination, int32_t size);
// Frees the peek buffer.
void rio_drop_peek(RCB* rcb);

// Big-endian integers through a stream; false on a short read or write.
bool rio_get_u8(Stream* s, uint32_t* v);
bool rio_get_be16(Stream* s, uint32_t* v);
bool rio_get_be32(Stream* s, uint32_t* v);
bool rio_put_u8(Stream* s, uint32_t v);
bool rio_put_be16(Stream* s, uint32_t v);
bool rio_put_be32(Stream* s, uint32_t v);
bool rio_put_bytes(Stream* s, const void* bytes, int32_t n);
bool rio_put_text(Stream* s, const char* text);

// Sline buffers. rio_allocate_g4slines gives the Group 4 reader's layout: two buffers of
// slinebytes + 4 bytes, each with a {0, 0} pair just before cursline[0] / prevsline[0];
// plain buffers present are freed first; g4slines = 1, nslines = 2. rio_free_slines
// releases whichever layout is present and zeroes nslines and g4slines.
int32_t rio_allocate_g4slines(RCB* rcb);
void rio_free_slines(RCB* rcb);
// Entries (16-bit numbers) one sline buffer of the RCB holds.
inline int32_t rio_sline_capacity(const RCB* rcb) { return rcb->slinebytes / 2; }
// Repairs s like rio_normalize_sline, reading at most capacity entries (the line ends
// there when no terminator comes first) and writing within them.
void rio_normalize_sline_bounded(sline* s, int32_t capacity, int32_t columns);

// Test hook: process-wide header ids back to unset.
void rio_reset_header_ids();

#endif
