/*
 * cals.h - CALS raster files (format type 6): the header, the module row and the tile
 * reader of type 2 bodies.
 *
 * Type 1: the 2048-byte header, then one Group 4 image stored most significant bit
 * first. Type 2: the header, then a tree of BER-tagged items; pixels per line and lines
 * sit at the tag path 3, 17, 2, 0 and 3, 17, 2, 1, and every primitive item under the
 * path 3, 16 is the Group 4 image of one 512 x 512 tile, tile rows from the top, tiles
 * from the left. A line is decoded tile by tile; each tile carries its own decoder
 * (bit buffer and reference line) from one of its lines to the next.
 */
#ifndef KQ2R01_RIO_CALS_H
#define KQ2R01_RIO_CALS_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "src/kq2r01/rio/g4_codec.h"
#include "src/kq2r01/rio/rcb.h"

constexpr int kCalsTile = 512;

// One tile's bytes in the file.
struct Cals2TileData {
  int64_t start = 0;  // file offset of the tile's Group 4 data
  int64_t length = 0;
};

// The decoder of one tile column, restarted at each tile row.
struct Cals2Column {
  kqrio::G4LineDecoder dec;
  kqrio::FaxByteSource src;
  struct Cals2State* owner = nullptr;
  int64_t pos = 0;  // next unread byte of the current tile
  int64_t end = 0;
  bool needsStart = true;
  uint8_t buf[1024];
};

struct Cals2State {
  FILE* file = nullptr;
  int32_t ppl = 0;    // pixels per line
  int32_t lines = 0;
  int32_t line = 0;   // current line
  int32_t x0 = 0, x1 = 0;
  bool rightEdge = false;
  size_t rowFirst = 0;  // first tile of the current tile row
  size_t current = 0;   // current tile
  bool ended = false;   // the page has no further line
  size_t lineEntries = 0;  // sline entries of the current line so far
  std::vector<Cals2TileData> tiles;
  std::vector<std::unique_ptr<Cals2Column>> columns;
};

extern "C" {
// Header (cals_header.cpp).
int32_t rio_readHeader_cg4(RCB* rcb);
int32_t rio_writeHeader_cg4(RCB* rcb);
int32_t decode_cals_arg(RCB* rcb, int32_t record, const char* value);

// Tile reader (cals_tiles.cpp).
Cals2State* cals2_open(FILE* file);
int32_t cals2_read(Cals2State* st, uint8_t* byte);
int32_t cals2_next(Cals2State* st);
Cals2TileData* cals2_get_data(Cals2State* st);
void cals2_close(Cals2State* st);

// Module row (cals_module.cpp).
int32_t rio_open_cg4(RCB* rcb);
int32_t rio_allocSlines_cg4(RCB* rcb);
int32_t rio_readSline_cg4(RCB* rcb);
int32_t rio_writeSline_cg4(RCB* rcb);
int32_t rio_readEOP_cg4(RCB* rcb);
int32_t rio_writeEOP_cg4(RCB* rcb);
int32_t rio_close_cg4(RCB* rcb);
int32_t rio_readSline_g4_cals2(RCB* rcb);
}

// Opens the tile reader of a type 2 body on the RCB's input and checks it against the
// header's size (cals_module.cpp); 0 or a rio code (stored).
int32_t cals2_attach(RCB* rcb);

#endif
