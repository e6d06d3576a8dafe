/*
 * cals_module.cpp - format type 6, CALS raster files: type 1 read and write, type 2
 * read.
 *
 *   rio_open_cg4 ... rio_close_cg4   row 6 of the format table
 *   rio_readSline_g4_cals2           one tile's part of a type 2 line
 *   cals2_attach                     the tile reader of a type 2 body, checked
 *
 * Type 1 bodies are Group 4 most significant bit first: the native Group 4 reader and
 * writer steps (g4_module.cpp) with bit order 0. The open cuts the column limit to
 * 65534, so a header asking for wider lines is refused as too many columns.
 *
 * Type 2: the tile reader (cals_tiles.cpp) must find exactly the size the header's
 * rpelcnt gives, so no line can be wider or longer than the sline buffers made for that
 * size. A line is decoded tile by tile from the left: each tile column has a decoder of
 * its own, restarted (against a white line) at the first line of each tile row, with
 * its bytes read from its tile's place in the file. A tile's runs are delivered in
 * the line's columns; a run crossing a tile border comes as two pairs meeting there.
 */
#include <new>

#include "src/kq2r01/rio/cals.h"
#include "src/kq2r01/rio/g4_stream.h"
#include "src/kq2r01/rio/rio_module.h"

namespace {

void release_cals2(void* p) { cals2_close(static_cast<Cals2State*>(p)); }

Cals2State* cals2_of(RCB* rcb) { return static_cast<Cals2State*>(rcb->cals2.ptr); }

bool column_more(kqrio::FaxByteSource* self) {
  auto* col = static_cast<Cals2Column*>(self->context);
  if (col->pos >= col->end) return false;
  const int64_t want = col->end - col->pos < static_cast<int64_t>(sizeof col->buf)
                           ? col->end - col->pos
                           : static_cast<int64_t>(sizeof col->buf);
  if (fseeko(col->owner->file, static_cast<off_t>(col->pos), SEEK_SET) != 0) return false;
  const size_t got = std::fread(col->buf, 1, static_cast<size_t>(want), col->owner->file);
  if (got == 0) return false;
  col->pos += static_cast<int64_t>(got);
  self->cur = col->buf;
  self->end = col->buf + got;
  return true;
}

}  // namespace

int32_t cals2_attach(RCB* rcb) {
  Cals2State* st = cals2_open(rcb->instream ? rcb->instream->file : nullptr);
  if (st == nullptr) return rio_store_error(rcb, kRioBadHeader);
  rcb->cals2 = RioHandle{st, release_cals2};
  if (st->ppl != rcb->columns || st->lines != rcb->rows) return rio_store_error(rcb, kRioBadHeader);
  const size_t across = static_cast<size_t>((st->ppl + kCalsTile - 1) / kCalsTile);
  try {
    st->columns.resize(across);
  } catch (const std::bad_alloc&) {
    return rio_store_error(rcb, kRioNoMemory);
  }
  for (auto& c : st->columns) {
    c.reset(new (std::nothrow) Cals2Column);
    if (!c) return rio_store_error(rcb, kRioNoMemory);
    c->owner = st;
    c->src.more = column_more;
    c->src.context = c.get();
    c->dec.bits.attach(&c->src);
  }
  return 0;
}

extern "C" {

int32_t rio_open_cg4(RCB* rcb) {
  if (int32_t r = rio_open_rnl(rcb)) return r;
  if (rcb->writing && rcb->outtype == kRioTypeCALS) {
    RnlWriteState* ws = rnl_write_state(rcb);
    ws->codecflag = 0;
    ws->bitorder = 0;  // CALS bodies: most significant bit first
    if (kqrio::g4_write_codec(rcb) == nullptr) return rio_store_error(rcb, kRioNoMemory);
  }
  if (rcb->reading && rcb->intype == kRioTypeCALS) {
    rnl_read_state(rcb)->bitorder = 0;
    if (kqrio::g4_read_codec(rcb) == nullptr) return rio_store_error(rcb, kRioNoMemory);
  }
  return 0;
}

int32_t rio_allocSlines_cg4(RCB* rcb) { return rio_allocSlines_g4(rcb); }

int32_t rio_readSline_g4_cals2(RCB* rcb) {
  Cals2State* st = cals2_of(rcb);
  Cals2TileData* tile = cals2_get_data(st);
  if (tile == nullptr || rcb->cursline == nullptr) return rio_store_error(rcb, kRioBadRCB);
  Cals2Column* col = st->columns[static_cast<size_t>(st->x0 / kCalsTile)].get();
  if (st->line % kCalsTile == 0) {
    // First line of the tile row: the tile's decoder starts on its first byte.
    col->pos = tile->start;
    col->end = tile->start + tile->length;
    col->src.cur = col->src.end = col->buf;
    col->dec.bits.reset();
    col->dec.startPage();
    if (col->dec.bits.atEnd()) return rio_store_error(rcb, kRioUnexpectedEOF);
  }
  uint16_t* line = reinterpret_cast<uint16_t*>(rcb->cursline);
  const size_t cap = static_cast<size_t>(rio_sline_capacity(rcb));
  size_t& have = st->lineEntries;
  if (st->x0 == 0) have = 0;
  if (have + 2 > cap) return rio_store_error(rcb, kRioBadData);
  size_t n = 0;
  int32_t r;
  try {
    r = col->dec.decodeLine(st->x1 - st->x0, line + have, cap - have, &n);
  } catch (const std::bad_alloc&) {
    r = kRioNoMemory;
  }
  if (r != 0) return rio_store_error(rcb, r);
  for (size_t i = 0; i < n; ++i) line[have + i] = static_cast<uint16_t>(line[have + i] + st->x0);
  have += n;
  return 0;
}

int32_t rio_readSline_cg4(RCB* rcb) {
  if (rcb->rtype != 2) return kqrio::g4_read_line(rcb);
  Cals2State* st = cals2_of(rcb);
  if (st == nullptr) return rio_store_error(rcb, kRioBadRCB);
  if (st->ended) return rio_store_error(rcb, kRioEOP);
  for (;;) {
    if (int32_t r = rio_readSline_g4_cals2(rcb)) return r;
    const bool edge = st->rightEdge;
    const int32_t next = cals2_next(st);
    if (edge) return 0;  // after the page's last line the next read ends the page
    if (next != 0) return rio_store_error(rcb, kRioBadData);
  }
}

int32_t rio_writeSline_cg4(RCB* rcb) { return kqrio::g4_write_line(rcb); }
int32_t rio_readEOP_cg4(RCB*) { return 0; }
int32_t rio_writeEOP_cg4(RCB*) { return 0; }

int32_t rio_close_cg4(RCB* rcb) {
  if (rcb->reading && rcb->intype == kRioTypeCALS && rcb->cals2.ptr != nullptr) {
    rcb->cals2.release(rcb->cals2.ptr);
    rcb->cals2 = RioHandle{nullptr, nullptr};
  }
  return rio_close_g4(rcb);
}

}  // extern "C"

const RioFormatOps rio_ops_cg4 = {rio_open_cg4,       rio_readHeader_cg4, rio_writeHeader_cg4,
                                  rio_allocSlines_cg4, rio_readSline_cg4,  rio_writeSline_cg4,
                                  rio_readEOP_cg4,     rio_writeEOP_cg4,   rio_close_cg4};
