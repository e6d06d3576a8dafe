/*
 * native_runs.cpp - format type 3: the native header with a body of run records.
 *
 *   rio_allocSlines_rnl, rio_readSline_rnl, rio_writeSline_rnl,
 *   rio_readEOP_rnl, rio_writeEOP_rnl, rio_close_rnl, rio_ops_rnl
 *
 * A run record is two big-endian 16-bit words: word 1 the column of the run's last
 * black pixel (bits 0-14) and the end-of-page bit (15); word 2 the run length (bits
 * 0-14, 0 in a record that only ends a line) and the end-of-line bit (15). A line is the
 * records up to the first with the end-of-line bit; a white line is one record
 * (width - 1, 0) with it. The writer holds back the last record of every line, so the
 * end of page can later be set on it.
 *
 * Reading repairs damaged lines (runs out of order, touching, past the width, or more
 * runs than a line of the page's width can hold) with warning 0x8000000A: the surplus
 * records of an over-full line are read and dropped, so nothing is ever written beyond
 * the sline buffer. A record column is 15 bits, so a type 3 page is at most 32768
 * columns wide; a writer asked for more (or for none) is refused at open rather than
 * writing records whose columns wrap.
 */
#include "src/kq2r01/rio/native_header.h"
#include "src/kq2r01/rio/rio_module.h"

namespace {

constexpr uint32_t kBit15 = 0x8000;
constexpr uint32_t kLow15 = 0x7FFF;
constexpr int32_t kMaxRunColumns = 32768;

bool put_record(RCB* rcb, uint32_t w1, uint32_t w2) {
  return rio_put_be16(rcb->outstream, w1 & 0xFFFF) && rio_put_be16(rcb->outstream, w2 & 0xFFFF);
}

void hold(RnlWriteState* ws, uint32_t w1, uint32_t w2) {
  ws->held = 1;
  ws->heldrecord[0] = static_cast<uint8_t>(w1 >> 8);
  ws->heldrecord[1] = static_cast<uint8_t>(w1);
  ws->heldrecord[2] = static_cast<uint8_t>(w2 >> 8);
  ws->heldrecord[3] = static_cast<uint8_t>(w2);
}

// Writes the held record (with the end-of-page bit when eop); true when nothing failed.
bool release_held(RCB* rcb, RnlWriteState* ws, bool eop) {
  if (!ws->held) return true;
  ws->held = 0;
  uint8_t rec[4] = {ws->heldrecord[0], ws->heldrecord[1], ws->heldrecord[2], ws->heldrecord[3]};
  if (eop) rec[0] = static_cast<uint8_t>(rec[0] | 0x80);
  return rio_put_bytes(rcb->outstream, rec, 4);
}

uint32_t run_w1(int32_t end) { return static_cast<uint32_t>(end - 1) & kLow15; }
uint32_t run_w2(int32_t start, int32_t end) { return static_cast<uint32_t>(end - start) & kLow15; }
uint32_t empty_w1(int32_t width) { return static_cast<uint32_t>(width - 1) & kLow15; }

enum Kind { kStartOfLine, kInside, kEdge, kEnd };

}  // namespace

extern "C" {

int32_t rio_allocSlines_rnl(RCB* rcb) { return rio_allocate_1sline(rcb); }

int32_t rio_readSline_rnl(RCB* rcb) {
  RnlReadState* st = rnl_read_state(rcb);
  if (st == nullptr || rcb->cursline == nullptr) return rio_store_error(rcb, kRioBadRCB);
  if (st->eopseen) return kRioEOP;
  sline* s = rcb->cursline;
  const int32_t capacity = rio_sline_capacity(rcb);
  const int32_t width = rcb->columns;
  int32_t n = 0;
  int32_t prev_last = -2;
  bool repair = false;
  for (;;) {
    uint32_t w1, w2;
    if (!rio_get_be16(rcb->instream, &w1) || !rio_get_be16(rcb->instream, &w2)) {
      s[n] = s[n + 1] = -1;
      rio_store_error(rcb, kRioStreamIO);
      if (repair) rio_store_warning(rcb, kRioBadData);
      return kRioStreamIO;
    }
    const int32_t last = static_cast<int32_t>(w1 & kLow15);
    const int32_t length = static_cast<int32_t>(w2 & kLow15);
    if (length > 0) {
      int32_t start = last - length + 1;
      if (last >= width || start < 0) {
        repair = true;
        rio_store_warning(rcb, kRioBadColumns);
      }
      if (start <= prev_last + 1) repair = true;
      prev_last = last;
      if (start < 0) start = 0;
      if (n + 4 <= capacity) {
        s[n++] = static_cast<sline>(start);
        s[n++] = static_cast<sline>(static_cast<uint16_t>(last + 1));
      } else {
        repair = true;  // more runs than a line of this width holds: dropped
      }
    }
    if (w2 & kBit15) {
      s[n] = s[n + 1] = -1;
      if (repair) {
        rio_normalize_sline_bounded(s, capacity, width);
        rio_store_warning(rcb, kRioBadData);
      }
      if (w1 & kBit15) st->eopseen = 1;
      return 0;
    }
  }
}

int32_t rio_writeSline_rnl(RCB* rcb) {
  RnlWriteState* ws = rnl_write_state(rcb);
  if (ws == nullptr || rcb->cursline == nullptr) return rio_store_error(rcb, kRioBadRCB);
  if (rcb->rowswritten >= rcb->rows) {
    rio_store_warning(rcb, kRioBadRows);
    return 0;
  }
  const int32_t width = rcb->columns;
  SlineRuns runs(rcb->cursline, rcb->cursline + rio_sline_capacity(rcb));
  Kind prev = kStartOfLine;
  int32_t prev_last = -2;
  for (;;) {
    int32_t start = 0, end = 0;
    Kind kind;
    if (!runs.next(start, end)) {
      kind = kEnd;
    } else if (start >= end) {
      rio_store_warning(rcb, kRioBadData);  // an empty pair: no record can say it
      continue;
    } else if (end == width) {
      kind = kEdge;
    } else if (end < width) {
      kind = kInside;
    } else if (start > end - 1 || start <= prev_last + 1) {
      rio_store_warning(rcb, kRioBadData);
      continue;
    } else {
      rio_store_warning(rcb, kRioBadColumns);
      if (start < width) {
        end = width;
        kind = kEdge;
      } else {
        kind = kEnd;
      }
    }
    if (prev == kEdge) {
      if (kind == kEnd) return 0;
      return rio_store_error(rcb, kRioInternal);
    }
    if (prev == kStartOfLine && !release_held(rcb, ws, false)) return rio_store_error(rcb, kRioStreamIO);
    switch (kind) {
      case kInside:
        if (!put_record(rcb, run_w1(end), run_w2(start, end))) return rio_store_error(rcb, kRioStreamIO);
        prev = kInside;
        prev_last = end - 1;
        break;
      case kEdge:
        hold(ws, run_w1(end), run_w2(start, end) | kBit15);
        prev = kEdge;
        prev_last = end - 1;
        break;
      default:
        hold(ws, empty_w1(width), kBit15);
        return 0;
    }
  }
}

int32_t rio_readEOP_rnl(RCB*) { return 0; }

int32_t rio_writeEOP_rnl(RCB* rcb) {
  RnlWriteState* ws = rnl_write_state(rcb);
  if (ws == nullptr) return rio_store_error(rcb, kRioBadRCB);
  const int32_t width = rcb->columns;
  if (rcb->rowswritten > rcb->rows) rio_store_warning(rcb, kRioBadRows);
  if (rcb->rowswritten < rcb->rows) {
    if (!release_held(rcb, ws, false)) return rio_store_error(rcb, kRioStreamIO);
    while (rcb->rowswritten < rcb->rows) {
      if (ws->held && !release_held(rcb, ws, false)) return rio_store_error(rcb, kRioStreamIO);
      hold(ws, empty_w1(width), kBit15);
      ++rcb->rowswritten;
    }
  }
  if (ws->held) {
    if (!release_held(rcb, ws, true)) return rio_store_error(rcb, kRioStreamIO);
  } else if (rcb->rowswritten == 0) {
    if (!put_record(rcb, empty_w1(width) | kBit15, kBit15)) return rio_store_error(rcb, kRioStreamIO);
    ++rcb->rowswritten;
  }
  return 0;
}

int32_t rio_close_rnl(RCB* rcb) {
  if (rcb->reading && rcb->intype == kRioTypeRNL && rcb->rowsread != rcb->rows)
    rio_store_warning(rcb, kRioBadRows);
  if (rcb->writing && rcb->outtype == kRioTypeRNL && rcb->rowswritten != rcb->rows)
    rio_store_warning(rcb, kRioBadRows);
  return 0;
}

}  // extern "C"

namespace {

// Type 3 open: the shared native open, and for a writer a width that 15-bit record
// columns can address.
int32_t open_runs(RCB* rcb) {
  if (int32_t r = rio_open_rnl(rcb)) return r;
  if (rcb->writing && rcb->outtype == kRioTypeRNL && (rcb->columns < 1 || rcb->columns > kMaxRunColumns))
    return rio_store_error(rcb, kRioBadColumns);
  return 0;
}

}  // namespace

const RioFormatOps rio_ops_rnl = {open_runs,          rio_readHeader_rnl, rio_writeHeader_rnl,
                                  rio_allocSlines_rnl, rio_readSline_rnl, rio_writeSline_rnl,
                                  rio_readEOP_rnl,    rio_writeEOP_rnl,   rio_close_rnl};
