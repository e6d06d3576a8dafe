/*
 * gif.h - the GIF library of raster I/O (format type 11): bilevel images as GIF files,
 * rows exchanged as slines.
 *
 * Reading takes GIF87a and GIF89a: the file's background colour is white, every other
 * colour black; the first image is placed in the logical screen, whose size is the
 * picture's. The whole image is decoded at the first row request into the state's row
 * table (one sline copy per screen row, interlaced rows put in their places), then
 * handed out row by row. Writing collects the rows and encodes the whole picture at
 * the last one, as GIF87a with a 16-grey palette (index 0 black, 15 white).
 *
 * Each state has its own row table, so several GIF files may be open at once.
 */
#ifndef KQ2R01_RIO_GIF_H
#define KQ2R01_RIO_GIF_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "src/kq2r01/rio/sline.h"

struct GifState {
  int32_t ownsfile = 0;  // 1: gif_open opened the file and gif_close closes it
  int32_t mode = 0;      // 1 reading, 2 writing
  FILE* file = nullptr;
  int32_t width = 0, height = 0;  // logical screen
  int32_t rowsdone = 0;
  std::vector<uint16_t> rowbuffer;  // the sline handed out (width + 3 entries)
  uint8_t background = 0;
  int32_t left = 0, top = 0, imagewidth = 0, imageheight = 0;
  uint8_t interlaced = 0;
  int64_t dataoffset = 0;
  bool decoded = false;
  bool headerwritten = false;
  // Row table: one sline copy per picture row (empty: no copy, reads as white).
  std::vector<std::vector<uint16_t>> table;
  std::vector<uint8_t> stored;  // 1 where the table holds a copy
};

extern "C" {
GifState* gif_open(const char* path, const char* mode);
GifState* gif_fp_open(FILE* file, const char* mode);
int32_t gif_close(GifState* gs);
int32_t gif_read_header(GifState* gs);
int32_t gif_get_scale(GifState* gs, int32_t* width, int32_t* height);
int32_t gif_set_scale(GifState* gs, int32_t width, int32_t height);
int32_t gif_write_header(GifState* gs);
int32_t gif_read_sline(GifState* gs, sline** row);
int32_t gif_write_sline(GifState* gs, const sline* row);

// Module row (gif_module.cpp).
struct RCB;
int32_t rio_open_gif(RCB* rcb);
int32_t rio_readHeader_gif(RCB* rcb);
int32_t rio_writeHeader_gif(RCB* rcb);
int32_t rio_allocSlines_gif(RCB* rcb);
int32_t rio_readSline_gif(RCB* rcb);
int32_t rio_writeSline_gif(RCB* rcb);
int32_t rio_readEOP_gif(RCB* rcb);
int32_t rio_writeEOP_gif(RCB* rcb);
int32_t rio_close_gif(RCB* rcb);
}

#endif
