/*
 * rtl.cpp - format type 8, HP RTL output.
 *
 *   rio_*_rtl, rio_ops_rtl    the nine operations (reading ones refused)
 *   rtl_esc_int               an escape sequence with a decimal number in it
 *   rio_rnl2rtl               one sline into run-length (method 1) row data
 *
 * Stream: ESC "%1A", ESC "*r<columns>S", ESC "*t<dpi>R", ESC "v0a0b0c1I", ESC "*b1M",
 * ESC "*r1A"; per row ESC "*b<count>W" and count bytes; at the end ESC "*rC" ESC "%0B".
 * Row data are pairs (repeat r, byte): the byte r + 1 times, 8 pixels a byte, leftmost
 * pixel in the most significant bit, 1 black. Whole white or black bytes go in pairs of
 * at most 255; white bytes after the row's last black pixel are not written.
 *
 * The row buffer holds 2 * ceil(columns / 8) + 2 bytes: every pair stands for at least
 * one distinct byte of the row. The encoder takes the runs cut to the row and in order
 * (a run that starts inside its predecessor starts at its end), which keeps that bound
 * for any sline it is given.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/kq2r01/rio/rio_module.h"

namespace {

struct RtlRowBuffer {
  uint8_t* start;
  uint8_t* pos;
  uint8_t* limit;
};

RtlRowBuffer* row_buffer(RCB* rcb) { return static_cast<RtlRowBuffer*>(rcb->outbuffer); }

struct Encoder {
  RtlRowBuffer* buf;
  bool overflow = false;

  void pair(uint32_t repeat, uint8_t byte) {
    if (buf->limit - buf->pos < 2) {
      overflow = true;
      return;
    }
    *buf->pos++ = static_cast<uint8_t>(repeat);
    *buf->pos++ = byte;
  }

  void repeat(int64_t count, uint8_t byte) {
    while (count > 0) {
      const int64_t m = count < 255 ? count : 255;
      pair(static_cast<uint32_t>(m - 1), byte);
      count -= m;
    }
  }
};

}  // namespace

extern "C" {

static int32_t rtl_esc_int(RCB* rcb, const char* templ, int32_t value) {
  const char* hash = std::strchr(templ, '#');
  char number[16];
  std::snprintf(number, sizeof number, "%d", value);
  bool ok;
  if (hash == nullptr) {
    ok = rio_put_text(rcb->outstream, templ);
  } else {
    ok = rio_put_bytes(rcb->outstream, templ, static_cast<int32_t>(hash - templ)) &&
         rio_put_text(rcb->outstream, number) && rio_put_text(rcb->outstream, hash + 1);
  }
  return ok ? 0 : rio_store_error(rcb, kRioStreamIO);
}

static int32_t rio_rnl2rtl(RCB* rcb) {
  RtlRowBuffer* buf = row_buffer(rcb);
  if (buf == nullptr || rcb->cursline == nullptr) return rio_store_error(rcb, kRioBadRCB);
  Encoder out{buf};
  const int64_t W = rcb->columns;
  SlineRuns runs(rcb->cursline, rcb->cursline + rio_sline_capacity(rcb));
  uint8_t B = 0;
  int64_t L = 7;
  int64_t prev_end = 0, last_end = -1;
  int32_t s32, e32;
  while (runs.next(s32, e32)) {
    int64_t s = s32 < prev_end ? prev_end : s32;
    int64_t e = e32 > W ? W : e32;
    if (e <= s) continue;
    if (s > L) {
      if (s <= L + 8) {
        out.pair(0, B);
        B = 0;
        L += 8;
      } else {
        const int64_t k = (s - L - 1) / 8;
        int64_t white = k + 1;
        if (B != 0) {
          out.pair(0, B);
          L += 8;
          white = k;
        }
        out.repeat(white, 0x00);
        L += 8 * white;
        B = 0;
      }
    }
    B = static_cast<uint8_t>(B | (0xFFu >> (s % 8)));
    if (e > L) {
      if (e <= L + 8) {
        out.pair(0, B);
        L += 8;
        B = 0xFF;
      } else {
        const int64_t k = (e - L - 1) / 8;
        int64_t black = k + 1;
        if (B != 0xFF) {
          out.pair(0, B);
          L += 8;
          black = k;
        }
        out.repeat(black, 0xFF);
        L += 8 * black;
        B = 0xFF;
      }
    }
    B = static_cast<uint8_t>(B & (0xFFu << (8 - e % 8)));
    prev_end = e;
    last_end = e;
  }
  if (last_end > 0 && last_end % 8 != 0) out.pair(0, B);
  return out.overflow ? rio_store_error(rcb, kRioInternal) : 0;
}

static int32_t rio_open_rtl(RCB* rcb) {
  if (rcb->reading && rcb->intype == kRioTypeRTL) return rio_store_error(rcb, kRioNotImplemented);
  if (rcb->writing && rcb->outtype == kRioTypeRTL && rcb->outbuffer == nullptr) {
    if (rcb->columns < 0) return rio_store_error(rcb, kRioBadColumns);
    const size_t bytes = 2 * ((static_cast<size_t>(rcb->columns) + 7) / 8) + 2;
    void* block = std::malloc(sizeof(RtlRowBuffer) + bytes);
    if (block == nullptr) return rio_store_error(rcb, kRioNoMemory);
    RtlRowBuffer* buf = static_cast<RtlRowBuffer*>(block);
    buf->start = buf->pos = reinterpret_cast<uint8_t*>(buf + 1);
    buf->limit = buf->start + bytes;
    rcb->outbuffer = block;
  }
  return 0;
}

static int32_t rio_readHeader_rtl(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_readSline_rtl(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_readEOP_rtl(RCB* rcb) { return rio_not_implemented(rcb); }

static int32_t rio_writeHeader_rtl(RCB* rcb) {
  const double dpi = std::round(rcb->xres);
  const int32_t res = (dpi > 0 && dpi < 2147483647.0) ? static_cast<int32_t>(dpi) : 0;
  if (!rio_put_text(rcb->outstream, "\x1b%1A")) return rio_store_error(rcb, kRioStreamIO);
  if (int32_t r = rtl_esc_int(rcb, "\x1b*r#S", rcb->columns)) return r;
  if (int32_t r = rtl_esc_int(rcb, "\x1b*t#R", res)) return r;
  if (!rio_put_text(rcb->outstream, "\x1bv0a0b0c1I") || !rio_put_text(rcb->outstream, "\x1b*b1M") ||
      !rio_put_text(rcb->outstream, "\x1b*r1A"))
    return rio_store_error(rcb, kRioStreamIO);
  return 0;
}

static int32_t rio_allocSlines_rtl(RCB* rcb) { return rio_allocate_1sline(rcb); }

static int32_t rio_writeSline_rtl(RCB* rcb) {
  RtlRowBuffer* buf = row_buffer(rcb);
  if (buf == nullptr) return rio_store_error(rcb, kRioBadRCB);
  buf->pos = buf->start;
  if (int32_t r = rio_rnl2rtl(rcb)) return r;
  const int32_t count = static_cast<int32_t>(buf->pos - buf->start);
  if (int32_t r = rtl_esc_int(rcb, "\x1b*b#W", count)) return r;
  if (!rio_put_bytes(rcb->outstream, buf->start, count)) return rio_store_error(rcb, kRioStreamIO);
  return 0;
}

static int32_t rio_writeEOP_rtl(RCB* rcb) {
  if (!rio_put_text(rcb->outstream, "\x1b*rC") || !rio_put_text(rcb->outstream, "\x1b%0B"))
    return rio_store_error(rcb, kRioStreamIO);
  return 0;
}

static int32_t rio_close_rtl(RCB* rcb) {
  std::free(rcb->outbuffer);
  rcb->outbuffer = nullptr;
  return 0;
}

}  // extern "C"

const RioFormatOps rio_ops_rtl = {rio_open_rtl,        rio_readHeader_rtl, rio_writeHeader_rtl,
                                  rio_allocSlines_rtl, rio_readSline_rtl,  rio_writeSline_rtl,
                                  rio_readEOP_rtl,     rio_writeEOP_rtl,   rio_close_rtl};
