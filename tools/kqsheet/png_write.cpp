/*
 * png_write.cpp - a tiled picture as a 1-bit grey PNG through the set's PNG writer.
 */
#include "tools/kqsheet/png_write.h"

#include <algorithm>

#include "platform/os/png_file.h"
#include "src/kq2r01/picture/sline.h"

namespace kqtools {

namespace {

struct Rows {
  TPicture* picture;
  sline* runs;
};

// A set bit is white, so the black runs of the row are cleared bits.
void greyRow(void* context, int32_t y, uint8_t* row) {
  const Rows& r = *static_cast<const Rows*>(context);
  const int columns = int(r.picture->columns);
  std::fill(row, row + (size_t(columns) + 7) / 8, uint8_t(0xFF));
  ReadTPictureColorReversalTable(r.picture, y, r.runs, 0, columns - 1, nullptr);
  for (const sline* s = r.runs; s[0] != -1; s += 2)
    for (int x = s[0]; x < s[1]; ++x) row[size_t(x) / 8] = uint8_t(row[size_t(x) / 8] & ~(0x80 >> (x % 8)));
}

}  // namespace

bool WritePng(const char* path, TPicture* picture) {
  Rows r{picture, alloc_sline(int(picture->columns) + 2)};
  if (!r.runs) return false;
  const int32_t written =
      kq_png_write_rows(path, KQ_PNG_GREY1, int32_t(picture->columns), int32_t(picture->rows), greyRow, &r);
  free_sline(r.runs);
  return written == KQ_PNG_OK;
}

}  // namespace kqtools
