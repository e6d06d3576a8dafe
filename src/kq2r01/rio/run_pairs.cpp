/*
 * run_pairs.cpp - format type 1, run-pair files, and type 2, the plain bitmap.
 *
 *   rio_*_cr, rio_ops_cr     run pairs: the slines themselves, big-endian, no header
 *   rio_*_bit, rio_ops_bit   plain bitmap: reserved, every operation refused
 *
 * A run-pair line is its sline pairs as big-endian 16-bit numbers, ended by FF FF FF FF;
 * lines follow one another to the end of the file, which is the end of the page. The
 * file carries no size, so the limits become at most 32767 x 32767.
 *
 * Reading checks what it hands out: a line whose runs are out of order or past the
 * column limit is repaired with warning 0x8000000A; a line with more pairs than the sline
 * holds is refused with 0x8000000A; a file that ends inside a line is a truncated file
 * (0x80000008), not a clean end of page.
 */
#include "src/kq2r01/rio/rio_module.h"

namespace {

constexpr int32_t kMaxRunPairSide = 32767;

int32_t ok(RCB*) { return 0; }

// True when the runs of s (n entries, terminator excluded) are ascending, separated and
// inside columns; segment markers are resolved.
bool runs_sound(const sline* s, int32_t n, int32_t columns) {
  SlineRuns runs(s, s + n + 2);
  int32_t start, end, prev_end = -1;
  while (runs.next(start, end)) {
    if (start <= prev_end || end <= start || end > columns) return false;
    prev_end = end;
  }
  return true;
}

}  // namespace

extern "C" {

static int32_t rio_open_cr(RCB* rcb) { return ok(rcb); }

static int32_t rio_readHeader_cr(RCB* rcb) {
  if (rcb->columns > kMaxRunPairSide) rcb->columns = kMaxRunPairSide;
  if (rcb->rows > kMaxRunPairSide) rcb->rows = kMaxRunPairSide;
  return 0;
}

static int32_t rio_writeHeader_cr(RCB* rcb) { return ok(rcb); }
static int32_t rio_allocSlines_cr(RCB* rcb) { return rio_allocate_1sline(rcb); }

static int32_t rio_readSline_cr(RCB* rcb) {
  sline* s = rcb->cursline;
  if (s == nullptr) return rio_store_error(rcb, kRioBadRCB);
  const int32_t capacity = rio_sline_capacity(rcb);
  int32_t n = 0;
  bool overfull = false;
  for (;;) {
    uint8_t b[4];
    const int32_t got = stream_read(b, 4, rcb->instream);
    if (got < 4) {
      s[0] = s[1] = -1;
      return rio_store_error(rcb, (got == 0 && n == 0 && !overfull) ? kRioEOP : kRioUnexpectedEOF);
    }
    const uint16_t a = static_cast<uint16_t>((b[0] << 8) | b[1]);
    const uint16_t e = static_cast<uint16_t>((b[2] << 8) | b[3]);
    if (a == kSlineEnd && e == kSlineEnd) break;
    if (n + 4 > capacity) {
      overfull = true;  // read on to the line's end, then refuse it
      continue;
    }
    s[n++] = static_cast<sline>(a);
    s[n++] = static_cast<sline>(e);
  }
  s[n] = s[n + 1] = -1;
  if (overfull) {
    s[0] = s[1] = -1;
    return rio_store_error(rcb, kRioBadData);
  }
  if (!runs_sound(s, n, rcb->columns)) {
    rio_normalize_sline_bounded(s, capacity, rcb->columns);
    rio_store_warning(rcb, kRioBadData);
  }
  return 0;
}

static int32_t rio_writeSline_cr(RCB* rcb) {
  const sline* s = rcb->cursline;
  if (s == nullptr) return rio_store_error(rcb, kRioBadRCB);
  const int32_t capacity = rio_sline_capacity(rcb);
  for (int32_t i = 0; i + 1 < capacity; i += 2) {
    if (!rio_put_be16(rcb->outstream, sline_u(s[i])) || !rio_put_be16(rcb->outstream, sline_u(s[i + 1])))
      return rio_store_error(rcb, kRioStreamIO);
    if (sline_u(s[i]) == kSlineEnd && sline_u(s[i + 1]) == kSlineEnd) return 0;
  }
  // No terminator inside the buffer: end the line in the file all the same.
  if (!rio_put_be32(rcb->outstream, 0xFFFFFFFFu)) return rio_store_error(rcb, kRioStreamIO);
  rio_store_warning(rcb, kRioBadData);
  return 0;
}

static int32_t rio_readEOP_cr(RCB* rcb) { return ok(rcb); }
static int32_t rio_writeEOP_cr(RCB* rcb) { return ok(rcb); }
static int32_t rio_close_cr(RCB* rcb) { return ok(rcb); }

static int32_t rio_open_bit(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_readHeader_bit(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_writeHeader_bit(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_allocSlines_bit(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_readSline_bit(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_writeSline_bit(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_readEOP_bit(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_writeEOP_bit(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_close_bit(RCB* rcb) { return rio_not_implemented(rcb); }

}  // extern "C"

const RioFormatOps rio_ops_cr = {rio_open_cr,        rio_readHeader_cr, rio_writeHeader_cr,
                                 rio_allocSlines_cr, rio_readSline_cr,  rio_writeSline_cr,
                                 rio_readEOP_cr,     rio_writeEOP_cr,   rio_close_cr};
const RioFormatOps rio_ops_bit = {rio_open_bit,        rio_readHeader_bit, rio_writeHeader_bit,
                                  rio_allocSlines_bit, rio_readSline_bit,  rio_writeSline_bit,
                                  rio_readEOP_bit,     rio_writeEOP_bit,   rio_close_bit};
