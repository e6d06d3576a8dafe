// The PNG file writer: one libpng sequence (write structure, error jump, header, rows,
// end) for every picture the set writes. See png_file.h.
#include "platform/os/png_file.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

size_t rowBytes(int32_t kind, int32_t width) {
  if (width < 1) return 0;
  if (kind == KQ_PNG_RGB8) return size_t(width) * 3;
  if (kind == KQ_PNG_GREY1) return (size_t(width) + 7) / 8;
  return 0;
}

// The header and the rows; false when libpng reports an error (it jumps back here, so
// nothing in this frame needs undoing).
bool writeRows(png_structp png, png_infop info, std::FILE* f, int32_t kind, int32_t width, int32_t height,
               kq_png_row_fn fill, void* context, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), kind == KQ_PNG_RGB8 ? 8 : 1,
               kind == KQ_PNG_RGB8 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    fill(context, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

struct Buffer {
  const uint8_t* pixels;
  size_t bytes;
};

void copyRow(void* context, int32_t y, uint8_t* row) {
  const Buffer* b = static_cast<const Buffer*>(context);
  std::memcpy(row, b->pixels + size_t(y) * b->bytes, b->bytes);
}

}  // namespace

KQ_EXPORT int32_t kq_png_write_rows(const char* path, int32_t kind, int32_t width, int32_t height,
                                    kq_png_row_fn fill, void* context) {
  const size_t bytes = rowBytes(kind, width);
  if (!path || !fill || bytes == 0 || height < 1) return KQ_PNG_E_ARG;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return KQ_PNG_E_OPEN;  // nothing after the failed open touches errno
  std::vector<png_byte> row(bytes);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info && writeRows(png, info, f, kind, width, height, fill, context, row.data());
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (std::fclose(f) != 0) ok = false;
  if (ok) return KQ_PNG_OK;
  // A partial picture is not left behind; a device or a link at the path is not ours to remove.
  struct stat st;
  if (::lstat(path, &st) == 0 && S_ISREG(st.st_mode)) std::remove(path);
  return KQ_PNG_E_WRITE;
}

KQ_EXPORT int32_t kq_png_write(const char* path, int32_t kind, int32_t width, int32_t height,
                               const uint8_t* pixels) {
  if (!pixels) return KQ_PNG_E_ARG;
  Buffer b{pixels, rowBytes(kind, width)};
  return kq_png_write_rows(path, kind, width, height, copyRow, &b);
}
