/*
 * kqsheet - the drawing test sheet of the tiled picture engine, for a person to look at.
 *
 *   kqsheet SHEET.pbm [SHEET.png]
 *   kqsheet --figures FIGURES.png [FIGURES.pbm]
 *
 * Paints every kind of figure (rectangles, thin and fat lines, discs, circles, rings,
 * arcs, polygons, clipped segments and polygons, white on black, figures across the
 * sheet's edges) into one 1200 x 900 picture and writes it as a raw PBM image and, when
 * a second name is given, as a 1-bit PNG. With --figures it draws the geometry's figure
 * sheet instead (circles, arcs, ellipses and elliptic arcs as polylines, with extents,
 * tangent points and intersections marked) and writes it as PNG and, when asked, PBM.
 * Exit status 0 on success, 1 on a failure (with a message on standard error), 2 on a
 * usage error.
 */
#include <png.h>

#include <cstdio>
#include <string>

#include "src/kq2r01/geom/figure_sheet.h"
#include "src/kq2r01/picture/draw_sheet.h"
#include "src/kq2r01/picture/sline.h"

namespace {

bool WriteFile(const char* path, const std::string& bytes) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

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

}  // namespace

int main(int argc, char** argv) {
  const bool figures = argc >= 2 && std::string(argv[1]) == "--figures";
  if (figures ? (argc < 3 || argc > 4) : (argc < 2 || argc > 3)) {
    std::fprintf(stderr, "usage: kqsheet SHEET.pbm [SHEET.png]\n       kqsheet --figures FIGURES.png [FIGURES.pbm]\n");
    return 2;
  }
  TPicture* sheet = figures ? kq2r01::DrawFigureSheet() : kq2r01::DrawTestSheet();
  if (!sheet) {
    std::fprintf(stderr, "kqsheet: painting the sheet failed\n");
    return 1;
  }
  const char* pbm = figures ? (argc == 4 ? argv[3] : nullptr) : argv[1];
  const char* png = figures ? argv[2] : (argc == 3 ? argv[2] : nullptr);
  int status = 0;
  if (pbm && !WriteFile(pbm, kq2r01::PictureToPbm(sheet))) {
    std::fprintf(stderr, "kqsheet: cannot write %s\n", pbm);
    status = 1;
  }
  if (png && !WritePng(png, sheet)) {
    std::fprintf(stderr, "kqsheet: cannot write %s\n", png);
    status = 1;
  }
  FreeTPicture(sheet);
  return status;
}
