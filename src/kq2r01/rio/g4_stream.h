/*
 * g4_stream.h - the facsimile codecs' bit I/O over raster I/O streams, and the codec
 * states the Group 3, Group 4 and CALS modules hang on an RCB.
 *
 * A StreamFaxSource reads the body straight out of the input stream's buffer and refills
 * it block by block; when the body stores its first bit lowest, every block (and, at
 * the start, the rest of the block the header came from) is bit-reversed in place as it
 * arrives. A StreamFaxSink writes code words straight into the output stream's buffer
 * and hands full buffers to the stream; a short block write only clears the stream's
 * write-ok flag, which stream_close reports.
 *
 * The states live in the native read and write states' codec pointer (RnlReadState,
 * RnlWriteState), which the RCB releases with them.
 */
#ifndef KQ2R01_RIO_G4_STREAM_H
#define KQ2R01_RIO_G4_STREAM_H

#include <cstdint>

#include "src/kq2r01/rio/g4_codec.h"
#include "src/kq2r01/rio/native_header.h"
#include "src/kq2r01/rio/rcb.h"
#include "src/kq2r01/rio/stream.h"

namespace kqrio {

struct StreamFaxSource {
  FaxByteSource src;
  Stream* stream = nullptr;
  bool reverse = false;

  // Starts reading the body at the stream's current position.
  void begin(Stream* s, bool reverseBits);
  // Gives the stream back the position the codec has read to.
  void sync() {
    if (stream) stream->cur = const_cast<uint8_t*>(src.cur);
  }
};

struct StreamFaxSink {
  FaxByteSink sink;
  Stream* stream = nullptr;

  void begin(Stream* s);
  // Gives the stream back the bytes written into its buffer.
  void sync() {
    if (stream) stream->cur = sink.cur;
  }
  // Picks the stream's position up again (after others wrote through the stream).
  void resume() {
    sink.cur = stream->cur;
    sink.end = stream->end;
  }
};

// Reading state of a Group 4 body (native type 5, CALS type 1).
struct G4ReadCodec {
  G4LineDecoder dec;
  StreamFaxSource in;
  bool started = false;
};

// Writing state of a Group 4 body.
struct G4WriteCodec {
  G4LineEncoder enc;
  StreamFaxSink out;
  bool started = false;
};

// The codec of the RCB's read or write state, made on first use; null when memory ran
// out or the state is missing.
G4ReadCodec* g4_read_codec(RCB* rcb);
G4WriteCodec* g4_write_codec(RCB* rcb);

// One line of a Group 4 body into the current sline (the shared step of the native and
// CALS type 1 readers).
int32_t g4_read_line(RCB* rcb);
// One line from the current sline into a Group 4 body (native and CALS writers).
int32_t g4_write_line(RCB* rcb);
// The end of a written body: end-of-facsimile-block, last code word.
int32_t g4_finish_body(RCB* rcb);

// Appends the out-of-domain line of the Group 4 writer to "debug.out".
void g4_debug_out(long limit, long entry);

}  // namespace kqrio

extern "C" {
// Row 5 of the format table (g4_module.cpp).
int32_t rio_open_g4(RCB* rcb);
int32_t rio_readHeader_g4(RCB* rcb);
int32_t rio_writeHeader_g4(RCB* rcb);
int32_t rio_allocSlines_g4(RCB* rcb);
int32_t rio_readSline_g4(RCB* rcb);
int32_t rio_writeSline_g4(RCB* rcb);
int32_t rio_readEOP_g4(RCB* rcb);
int32_t rio_writeEOP_g4(RCB* rcb);
int32_t rio_close_g4(RCB* rcb);
}

#endif
