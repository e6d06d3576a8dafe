/*
 * g4_module.cpp - format type 5, the native raster format with a CCITT Group 4 body:
 * the format of every raster work file.
 *
 *   rio_open_g4 ... rio_close_g4   row 5 of the format table
 *   g4_read_line, g4_write_line    the body codec steps CALS type 1 shares
 *   g4_finish_body                 end-of-facsimile-block and the whole last code word
 *   g4_debug_out                   the writer's "debug.out" line
 *
 * The header is the native header (native_header.cpp) unchanged. The writer stores the
 * body least significant bit first (header byte 54 = 1) and marks the codec (byte 53 =
 * 1); the reader bit-reverses the body when byte 54 says so. Lines are decoded into the
 * Group 4 sline layout (a {0, 0} pair in front of each buffer) and coded from the
 * current sline; the codec states carry the bit buffer and the code word from line to
 * line and keep their own reference line (the line decoded or coded before), so the
 * decoding does not depend on what a caller does with the slines it was handed.
 *
 * "debug.out": an sline entry beyond the column limit (as an unsigned 16-bit number)
 * appends "MRB" + the Shift-JIS text for "compression error" + ": colum out of domain
 * ( max colum=%ld ) -> %ld" and CR LF to debug.out in the current folder; the line is
 * then coded with its runs cut at the limit. The file is opened for appending without
 * following a symbolic link, so the diagnostic can never be steered into another file.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "src/kq2r01/rio/g4_stream.h"
#include "src/kq2r01/rio/rio_module.h"

namespace kqrio {

namespace {

// "MRB" + Shift-JIS "圧縮エラー" + the rest of the diagnostic.
constexpr char kDebugOutFormat[] =
    "MRB\x88\xb3\x8f\x6b\x83\x47\x83\x89\x81\x5b: colum out of domain ( max colum=%ld ) -> %ld\r\n";

void release_read_codec(void* p) { delete static_cast<G4ReadCodec*>(p); }
void release_write_codec(void* p) { delete static_cast<G4WriteCodec*>(p); }

bool stream_more(FaxByteSource* self) {
  auto* in = static_cast<StreamFaxSource*>(self->context);
  Stream* s = in->stream;
  s->cur = s->end;
  if (stream_read_block(s) <= 0) return false;
  if (in->reverse) stream_reverse_bit_order(s);
  self->cur = s->cur;
  self->end = s->end;
  return true;
}

bool stream_flush_sink(FaxByteSink* self) {
  auto* out = static_cast<StreamFaxSink*>(self->context);
  Stream* s = out->stream;
  s->cur = self->cur;
  stream_write_block(s);  // a short write shows in stream_close
  self->cur = s->cur;
  self->end = s->end;
  return true;
}

}  // namespace

void StreamFaxSource::begin(Stream* s, bool reverseBits) {
  stream = s;
  reverse = reverseBits;
  if (reverse) stream_reverse_bit_order(s);
  src.cur = s->cur;
  src.end = s->end;
  src.more = stream_more;
  src.context = this;
}

void StreamFaxSink::begin(Stream* s) {
  stream = s;
  sink.cur = s->cur;
  sink.end = s->end;
  sink.flush = stream_flush_sink;
  sink.context = this;
}

G4ReadCodec* g4_read_codec(RCB* rcb) {
  RnlReadState* st = rnl_read_state(rcb);
  if (st == nullptr) return nullptr;
  if (st->codec == nullptr) {
    st->codec = new (std::nothrow) G4ReadCodec;
    st->codec_release = release_read_codec;
  }
  return static_cast<G4ReadCodec*>(st->codec);
}

G4WriteCodec* g4_write_codec(RCB* rcb) {
  RnlWriteState* st = rnl_write_state(rcb);
  if (st == nullptr) return nullptr;
  if (st->codec == nullptr) {
    st->codec = new (std::nothrow) G4WriteCodec;
    st->codec_release = release_write_codec;
  }
  return static_cast<G4WriteCodec*>(st->codec);
}

void g4_debug_out(long limit, long entry) {
  const int fd = ::open("debug.out", O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return;
  char line[160];
  const int n = std::snprintf(line, sizeof line, kDebugOutFormat, limit, entry);
  if (n > 0) {
    const ssize_t w = ::write(fd, line, static_cast<size_t>(n));
    (void)w;
  }
  ::close(fd);
}

int32_t g4_read_line(RCB* rcb) {
  G4ReadCodec* c = g4_read_codec(rcb);
  if (c == nullptr) return rio_store_error(rcb, rcb->readstate ? kRioNoMemory : kRioBadRCB);
  if (rcb->cursline == nullptr) return rio_store_error(rcb, kRioBadRCB);
  if (!c->started) {
    // First line of the page: the body starts at the stream's position.
    c->in.begin(rcb->instream, rnl_read_state(rcb)->bitorder == 1);
    c->dec.bits.attach(&c->in.src);
    c->dec.bits.reset();
    c->dec.startPage();
    c->started = true;
    if (c->dec.bits.atEnd()) return rio_store_error(rcb, kRioUnexpectedEOF);
  }
  size_t n = 0;
  int32_t r;
  try {
    r = c->dec.decodeLine(rcb->columns, reinterpret_cast<uint16_t*>(rcb->cursline),
                          static_cast<size_t>(rio_sline_capacity(rcb)), &n);
  } catch (const std::bad_alloc&) {
    r = kRioNoMemory;
  }
  c->in.sync();
  return r == 0 ? 0 : rio_store_error(rcb, r);
}

int32_t g4_write_line(RCB* rcb) {
  G4WriteCodec* c = g4_write_codec(rcb);
  if (c == nullptr) return rio_store_error(rcb, rcb->writestate ? kRioNoMemory : kRioBadRCB);
  if (!c->started) {
    c->out.begin(rcb->outstream);
    c->enc.bits.attach(&c->out.sink, rnl_write_state(rcb)->bitorder == 1);
    c->enc.bits.reset();
    c->enc.startPage();
    c->started = true;
  } else {
    c->out.resume();
  }
  int32_t r = 0;
  if (rcb->cursline != nullptr) {
    const int columns = rcb->columns < 0 ? 0 : rcb->columns > 65534 ? 65534 : rcb->columns;
    try {
      c->enc.encodeLine(reinterpret_cast<const uint16_t*>(rcb->cursline),
                        static_cast<size_t>(rio_sline_capacity(rcb)), columns, g4_debug_out);
    } catch (const std::bad_alloc&) {
      r = kRioNoMemory;
    }
  }
  c->out.sync();
  return r == 0 ? 0 : rio_store_error(rcb, r);
}

int32_t g4_finish_body(RCB* rcb) {
  G4WriteCodec* c = g4_write_codec(rcb);
  if (c == nullptr) return 0;
  if (!c->started) {
    c->out.begin(rcb->outstream);
    c->enc.bits.attach(&c->out.sink, rnl_write_state(rcb)->bitorder == 1);
    c->enc.bits.reset();
    c->started = true;
  } else {
    c->out.resume();
  }
  c->enc.finish();
  c->out.sync();
  return 0;
}

}  // namespace kqrio

using namespace kqrio;

extern "C" {

int32_t rio_open_g4(RCB* rcb) {
  if (int32_t r = rio_open_rnl(rcb)) return r;
  if (rcb->writing && rcb->outtype == kRioTypeG4) {
    RnlWriteState* ws = rnl_write_state(rcb);
    ws->codecflag = 1;
    ws->bitorder = 1;
    if (g4_write_codec(rcb) == nullptr) return rio_store_error(rcb, kRioNoMemory);
  }
  if (rcb->reading && rcb->intype == kRioTypeG4 && g4_read_codec(rcb) == nullptr)
    return rio_store_error(rcb, kRioNoMemory);
  return 0;
}

int32_t rio_readHeader_g4(RCB* rcb) { return rio_readHeader_rnl(rcb); }
int32_t rio_writeHeader_g4(RCB* rcb) { return rio_writeHeader_rnl(rcb); }

int32_t rio_allocSlines_g4(RCB* rcb) {
  if (rcb->reading && (rcb->intype == kRioTypeG4 || rcb->intype == kRioTypeCALS ||
                       rcb->intype == kRioTypeTIFF))
    return rio_allocate_g4slines(rcb);
  return rio_allocate_2slines(rcb);
}

int32_t rio_readSline_g4(RCB* rcb) { return g4_read_line(rcb); }
int32_t rio_writeSline_g4(RCB* rcb) { return g4_write_line(rcb); }
int32_t rio_readEOP_g4(RCB*) { return 0; }
int32_t rio_writeEOP_g4(RCB*) { return 0; }

int32_t rio_close_g4(RCB* rcb) {
  if (rcb->writing && (rcb->outtype == kRioTypeG4 || rcb->outtype == kRioTypeCALS))
    g4_finish_body(rcb);
  return 0;
}

}  // extern "C"

const RioFormatOps rio_ops_g4 = {rio_open_g4,       rio_readHeader_g4, rio_writeHeader_g4,
                                 rio_allocSlines_g4, rio_readSline_g4,  rio_writeSline_g4,
                                 rio_readEOP_g4,     rio_writeEOP_g4,   rio_close_g4};
