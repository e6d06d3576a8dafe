/*
 * png_write.cpp - a tiled picture as a 1-bit grey PNG through libpng.
 */
#include "tools/kqsheet/png_write.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "src/kq2r01/picture/sline.h"

namespace kqtools {

namespace {

// Writes the rows through libpng; false when libpng reports an error.
bool WritePngRows(png_structp png, png_infop info, std::FILE* f, TPicture* picture, std::string* row,
                  sline* runs) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int rows = int(picture->rows), columns = int(picture->columns);
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(columns), png_uint_32(rows), 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < rows; ++y) {
    std::fill(row->begin(), row->end(), char(0xFF));
    ReadTPictureColorReversalTable(picture, y, runs, 0, columns - 1, nullptr);
    for (const sline* r = runs; r[0] != -1; r += 2)
      for (int x = r[0]; x < r[1]; ++x) (*row)[size_t(x) / 8] = char(uint8_t((*row)[size_t(x) / 8]) & ~(0x80 >> (x % 8)));
    png_write_row(png, reinterpret_cast<png_const_bytep>(row->data()));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

// A 1-bit grey PNG: a set bit is white, so black pixels are written as cleared bits.
bool WritePng(const char* path, TPicture* picture) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::string row(size_t(picture->columns + 7) / 8, '\0');
  sline* runs = alloc_sline(int(picture->columns) + 2);
  const bool ok = png && info && runs && WritePngRows(png, info, f, picture, &row, runs);
  png_destroy_write_struct(&png, &info);
  if (runs) free_sline(runs);
  return std::fclose(f) == 0 && ok;
}

}  // namespace kqtools
