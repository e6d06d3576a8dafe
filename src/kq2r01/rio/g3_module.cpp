/*
 * g3_module.cpp - format type 4, the native raster format with a CCITT Group 3
 * (one-dimensional) body. Read only: an RCB with an output is refused at open with
 * "function not implemented", and so are writing a line and the end of a page.
 *
 *   rio_open_g3 ... rio_close_g3   row 4 of the format table
 *
 * The header is the native header unchanged; header byte 54 = 1 makes the reader
 * bit-reverse the body. The decoder (g3_decode.cpp) carries its bit buffer and its EOL
 * count from line to line in the read state's codec.
 */
#include <new>

#include "src/kq2r01/rio/g3_codec.h"
#include "src/kq2r01/rio/g4_stream.h"
#include "src/kq2r01/rio/rio_module.h"

namespace {

struct G3ReadCodec {
  kqrio::G3LineDecoder dec;
  kqrio::StreamFaxSource in;
  bool started = false;
};

void release_codec(void* p) { delete static_cast<G3ReadCodec*>(p); }

G3ReadCodec* read_codec(RCB* rcb) {
  RnlReadState* st = rnl_read_state(rcb);
  if (st == nullptr) return nullptr;
  if (st->codec == nullptr) {
    st->codec = new (std::nothrow) G3ReadCodec;
    st->codec_release = release_codec;
  }
  return static_cast<G3ReadCodec*>(st->codec);
}

}  // namespace

extern "C" {

static int32_t rio_open_g3(RCB* rcb) {
  if (rcb->writing) return rio_store_error(rcb, kRioNotImplemented);
  if (int32_t r = rio_open_rnl(rcb)) return r;
  if (read_codec(rcb) == nullptr) return rio_store_error(rcb, kRioNoMemory);
  return 0;
}

static int32_t rio_readHeader_g3(RCB* rcb) { return rio_readHeader_rnl(rcb); }
static int32_t rio_writeHeader_g3(RCB* rcb) { return rio_writeHeader_rnl(rcb); }
static int32_t rio_allocSlines_g3(RCB* rcb) { return rio_allocate_2slines(rcb); }

static int32_t rio_readSline_g3(RCB* rcb) {
  G3ReadCodec* c = read_codec(rcb);
  if (c == nullptr || rcb->cursline == nullptr) return rio_store_error(rcb, kRioBadRCB);
  if (!c->started) {
    c->started = true;
    c->in.begin(rcb->instream, rnl_read_state(rcb)->bitorder == 1);
    c->dec.bits.attach(&c->in.src);
    if (int32_t r = c->dec.startPage()) {
      c->in.sync();
      return rio_store_error(rcb, r);
    }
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

static int32_t rio_writeSline_g3(RCB* rcb) { return rio_store_error(rcb, kRioNotImplemented); }
static int32_t rio_readEOP_g3(RCB*) { return 0; }
static int32_t rio_writeEOP_g3(RCB* rcb) { return rio_store_error(rcb, kRioNotImplemented); }
static int32_t rio_close_g3(RCB*) { return 0; }

}  // extern "C"

const RioFormatOps rio_ops_g3 = {rio_open_g3,       rio_readHeader_g3, rio_writeHeader_g3,
                                 rio_allocSlines_g3, rio_readSline_g3,  rio_writeSline_g3,
                                 rio_readEOP_g3,     rio_writeEOP_g3,   rio_close_g3};
