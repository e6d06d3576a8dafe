/*
 * gif_module.cpp - format type 11: the GIF library (gif_library.cpp) adapted to an RCB.
 *
 *   rio_open_gif ... rio_close_gif   row 11 of the format table
 *
 * The GIF state lives in the RCB's GIF handle and works on the stream's FILE directly.
 * Every library failure is "undecipherable or illegal raster data" (0x8000000A); the
 * end of the rows is the end of the page. A read picture is 400 dots per inch with
 * orientation 3.
 */
#include <algorithm>

#include "src/kq2r01/rio/gif.h"
#include "src/kq2r01/rio/rio_module.h"

namespace {

void release_gif(void* p) { gif_close(static_cast<GifState*>(p)); }

GifState* gif_of(RCB* rcb) { return static_cast<GifState*>(rcb->gif.ptr); }

}  // namespace

extern "C" {

int32_t rio_open_gif(RCB* rcb) {
  if (rcb->gif.ptr != nullptr) return 0;
  GifState* gs = nullptr;
  if (rcb->reading && rcb->intype == kRioTypeGIF) {
    rio_drop_peek(rcb);  // the library reads the file from its start
    gs = gif_fp_open(rcb->instream ? rcb->instream->file : nullptr, "r");
  } else if (rcb->writing && rcb->outtype == kRioTypeGIF) {
    gs = gif_fp_open(rcb->outstream ? rcb->outstream->file : nullptr, "w");
  } else {
    return 0;
  }
  if (gs == nullptr) return rio_store_error(rcb, kRioBadData);
  rcb->gif = RioHandle{gs, release_gif};
  return 0;
}

int32_t rio_readHeader_gif(RCB* rcb) {
  GifState* gs = gif_of(rcb);
  int32_t w = 0, h = 0;
  if (gs == nullptr || gif_read_header(gs) != 0 || gif_get_scale(gs, &w, &h) != 0)
    return rio_store_error(rcb, kRioBadData);
  rcb->columns = w;
  rcb->rows = h;
  rcb->xres = rcb->yres = 400;
  rcb->orientation = 3;
  return 0;
}

int32_t rio_writeHeader_gif(RCB* rcb) {
  GifState* gs = gif_of(rcb);
  if (gs == nullptr || gif_set_scale(gs, rcb->columns, rcb->rows) != 0 || gif_write_header(gs) != 0)
    return rio_store_error(rcb, kRioBadData);
  return 0;
}

int32_t rio_allocSlines_gif(RCB* rcb) { return rio_allocate_1sline(rcb); }

int32_t rio_readSline_gif(RCB* rcb) {
  GifState* gs = gif_of(rcb);
  if (gs == nullptr || rcb->cursline == nullptr) return rio_store_error(rcb, kRioBadData);
  sline* row = nullptr;
  const int32_t r = gif_read_sline(gs, &row);
  if (r == 1) return rio_store_error(rcb, kRioEOP);
  if (r != 0) return rio_store_error(rcb, kRioBadData);
  // Copy up to the terminator, within the current sline's room.
  const int32_t cap = rio_sline_capacity(rcb);
  const int32_t have = static_cast<int32_t>(gs->rowbuffer.size());
  int32_t n = 0;
  while (n + 1 < std::min(cap, have) && sline_u(row[n]) != kSlineEnd) {
    rcb->cursline[n] = row[n];
    rcb->cursline[n + 1] = row[n + 1];
    n += 2;
  }
  if (n + 1 >= cap) n = (cap - 2) & ~1;
  rcb->cursline[n] = rcb->cursline[n + 1] = -1;
  return 0;
}

int32_t rio_writeSline_gif(RCB* rcb) {
  GifState* gs = gif_of(rcb);
  if (gs == nullptr) return rio_store_error(rcb, kRioBadData);
  const int32_t r = gif_write_sline(gs, rcb->cursline);
  if (r == 1) return rio_store_error(rcb, kRioEOP);
  return r == 0 ? 0 : rio_store_error(rcb, kRioBadData);
}

int32_t rio_readEOP_gif(RCB*) { return 0; }
int32_t rio_writeEOP_gif(RCB*) { return 0; }

int32_t rio_close_gif(RCB* rcb) {
  if (rcb->gif.ptr != nullptr) {
    gif_close(gif_of(rcb));
    rcb->gif = RioHandle{nullptr, nullptr};
  }
  return 0;
}

}  // extern "C"

const RioFormatOps rio_ops_gif = {rio_open_gif,       rio_readHeader_gif, rio_writeHeader_gif,
                                  rio_allocSlines_gif, rio_readSline_gif,  rio_writeSline_gif,
                                  rio_readEOP_gif,     rio_writeEOP_gif,   rio_close_gif};
