/*
 * mirror.cpp - mirrors and quarter turns of a picture, in place at tile level.
 *
 *   MirrorHorizontalTPicture, MirrorVerticalTPicture,
 *   MirrorDiagonalTPicture, MirrorTPicture            mirrors (top-bottom, left-right,
 *                                                     transpose) and their driver
 *   Mirror{Horizontal,Vertical,Diagonal}Directory     slot permutations
 *   Mirror{Horizontal,Vertical,Diagonal}Tile          tile transforms
 *   MirrorDiagonalTPicturePanic                       header-only transpose
 *   Rotate90TPicture, Rotate180TPicture,
 *   Rotate270TPicture, ComplexTileSwapTPicture        quarter turns and orientations
 *
 * A mirror permutes the slots and transforms each tile once, through a local buffer, so
 * it allocates no tile; uniform slots need no work at all. A top-bottom mirror reverses
 * the tile rows, so the content ends aligned to the far end of the last tile row and
 * the picture's rows become the tile-rounded height H; a left-right mirror likewise
 * makes the columns the tile-rounded width W. A transpose exchanges rows and columns,
 * tile counts and resolutions; it needs a new slot array (the record keeps room for
 * max(tile rows, tiles per row) row pointers, so it stays where it is).
 *
 * Quarter turns compose mirrors: 90 = top-bottom then transpose, (x, y) -> (H-1-y, x);
 * 180 = top-bottom then left-right; 270 = transpose then top-bottom, (x, y) ->
 * (y, W-1-x).
 *
 * Every operation here refuses with error 3 while the picture records undo.
 */
#include "src/kq2r01/picture/mirror.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "src/kq2r01/rast/raster_error.h"

namespace {

struct ByteReverse {
  uint8_t t[256];
  constexpr ByteReverse() : t{} {
    for (int b = 0; b < 256; ++b) {
      int r = 0;
      for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= 0x80 >> i;
      t[b] = static_cast<uint8_t>(r);
    }
  }
};
constexpr ByteReverse kReverse;

bool refused(TPicture* p, const char* name) {
  if (!tpRecording(p)) return false;
  rastLogerr(kRasterErrUndoOn, name);
  return true;
}

// Transposes a 32 x 32 bit matrix held as numbers (row i, column j = bit 31 - j).
void transpose32(uint32_t a[32]) {
  uint32_t m = 0x0000FFFFu;
  for (int j = 16; j != 0; j >>= 1, m ^= m << j) {
    for (int k = 0; k < 32; k = (k + j + 1) & ~j) {
      const uint32_t t = (a[k] ^ (a[k + j] >> j)) & m;
      a[k] ^= t;
      a[k + j] ^= t << j;
    }
  }
}

void swapHeader(TPicture* p) {
  std::swap(p->rows, p->columns);
  std::swap(p->tilerows, p->tilecols);
  std::swap(p->xres, p->yres);
  TPictureSlot* slots = p->rowtab[0];
  for (uint32_t i = 0; i < p->tilerows; ++i) p->rowtab[i] = slots + size_t(i) * p->tilecols;
}

}  // namespace

extern "C" {

void MirrorHorizontalTile(const uint32_t* source, uint32_t* destination) {
  for (int r = 0; r < kTileWords; ++r) destination[r] = source[kTileWords - 1 - r];
}

void MirrorVerticalTile(const uint32_t* source, uint32_t* destination) {
  for (int r = 0; r < kTileWords; ++r) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(&source[r]);
    uint8_t d[4] = {kReverse.t[s[3]], kReverse.t[s[2]], kReverse.t[s[1]], kReverse.t[s[0]]};
    std::memcpy(&destination[r], d, 4);
  }
}

void MirrorDiagonalTile(const uint32_t* source, uint32_t* destination) {
  uint32_t a[32];
  for (int r = 0; r < 32; ++r) a[r] = tpWordToNumber(source[r]);
  transpose32(a);
  for (int r = 0; r < 32; ++r) destination[r] = tpNumberToWord(a[r]);
}

/* MirrorHorizontalDirectory: tile row i exchanged with tile row (tile rows - 1 - i). */
int MirrorHorizontalDirectory(TPicture* picture) {
  tpPictureChanged(picture);
  if (refused(picture, "MirrorHorizontalDirectory")) return 0;
  const uint32_t n = picture->tilerows, c = picture->tilecols;
  for (uint32_t i = 0; i < n / 2; ++i) std::swap_ranges(picture->rowtab[i], picture->rowtab[i] + c, picture->rowtab[n - 1 - i]);
  return 1;
}

/* MirrorVerticalDirectory: in each tile row, slot j exchanged with (tiles per row - 1 - j). */
int MirrorVerticalDirectory(TPicture* picture) {
  tpPictureChanged(picture);
  if (refused(picture, "MirrorVerticalDirectory")) return 0;
  for (uint32_t i = 0; i < picture->tilerows; ++i) std::reverse(picture->rowtab[i], picture->rowtab[i] + picture->tilecols);
  return 1;
}

/* MirrorDiagonalDirectory: slot (i, j) moved to (j, i) in a new slot array; rows and
 * columns, tile counts and resolutions exchanged. 0 when memory runs out (unchanged). */
int MirrorDiagonalDirectory(TPicture* picture) {
  tpPictureChanged(picture);
  if (refused(picture, "MirrorDiagonalDirectory")) return 0;
  const uint32_t tr = picture->tilerows, tc = picture->tilecols;
  TPictureSlot* slots = static_cast<TPictureSlot*>(std::calloc(picture->tilecount ? picture->tilecount : 1, sizeof(TPictureSlot)));
  if (!slots) return 0;
  for (uint32_t i = 0; i < tr; ++i)
    for (uint32_t j = 0; j < tc; ++j) slots[size_t(j) * tr + i] = picture->rowtab[i][j];
  std::free(picture->rowtab[0]);
  picture->rowtab[0] = slots;
  swapHeader(picture);
  return 1;
}

/* MirrorTPicture: runs the directory function, then transforms every tile's content. */
int MirrorTPicture(TPicture* picture, TPictureDirectoryFunction directory, TPictureTileFunction tile) {
  tpPictureChanged(picture);
  if (refused(picture, "MirrorTPicture")) return 0;
  if (!directory(picture)) return 0;
  uint32_t buffer[kTileWords];
  TPictureSlot* slots = tpSlots(picture);
  for (uint32_t i = 0; i < picture->tilecount; ++i) {
    if (!slotIsTile(slots[i])) continue;
    uint32_t* t = slotTile(slots[i]);
    tile(t, buffer);
    std::memcpy(t, buffer, kTileBytes);
  }
  if (directory == MirrorHorizontalDirectory) picture->rows = picture->tilerows * 32;
  if (directory == MirrorVerticalDirectory) picture->columns = picture->tilecols * 32;
  ++picture->whitepack;
  ++picture->blackpack;
  return 1;
}

/* MirrorHorizontalTPicture: top-bottom mirror; rows become the tile-rounded height. */
int MirrorHorizontalTPicture(TPicture* picture) {
  if (refused(picture, "MirrorHorizontalTPicture")) return 0;
  return MirrorTPicture(picture, MirrorHorizontalDirectory, MirrorHorizontalTile);
}

/* MirrorVerticalTPicture: left-right mirror; columns become the tile-rounded width. */
int MirrorVerticalTPicture(TPicture* picture) {
  if (refused(picture, "MirrorVerticalTPicture")) return 0;
  return MirrorTPicture(picture, MirrorVerticalDirectory, MirrorVerticalTile);
}

/* MirrorDiagonalTPicture: transpose, (x, y) -> (y, x). 1, or 0 when memory runs out. */
int MirrorDiagonalTPicture(TPicture* picture) {
  if (refused(picture, "MirrorDiagonalTPicture")) return 0;
  return MirrorTPicture(picture, MirrorDiagonalDirectory, MirrorDiagonalTile);
}

/* MirrorDiagonalTPicturePanic: exchanges only the header's sizes, tile counts and
 * resolutions and rebuilds the row pointers; slots and tiles stay where they are. */
void MirrorDiagonalTPicturePanic(TPicture* picture) {
  tpPictureChanged(picture);
  if (refused(picture, "MirrorDiagonaTPicturePanic")) return;
  swapHeader(picture);
}

/* Rotate90TPicture: (x, y) -> (H - 1 - y, x). A transpose that runs out of memory is
 * undone (mirror back, rows restored) and logs error 19. */
int Rotate90TPicture(TPicture* picture) {
  tpPictureChanged(picture);
  if (refused(picture, "Rotate90TPicture")) return 0;
  const uint32_t rows = picture->rows;
  if (!MirrorHorizontalTPicture(picture)) return 0;
  if (!MirrorDiagonalTPicture(picture)) {
    MirrorHorizontalTPicture(picture);
    picture->rows = rows;
    rastLogerr(kRasterErrTransform, "Rotate90TPicture");
    return 0;
  }
  return 1;
}

/* Rotate180TPicture: top-bottom then left-right mirror. */
int Rotate180TPicture(TPicture* picture) {
  tpPictureChanged(picture);
  if (refused(picture, "Rotate180TPicture")) return 0;
  return MirrorHorizontalTPicture(picture) && MirrorVerticalTPicture(picture) ? 1 : 0;
}

/* Rotate270TPicture: (x, y) -> (y, W - 1 - x); a failed transpose logs error 19. */
int Rotate270TPicture(TPicture* picture) {
  tpPictureChanged(picture);
  if (refused(picture, "Rotate270TPicture")) return 0;
  if (!MirrorDiagonalTPicture(picture)) {
    rastLogerr(kRasterErrTransform, "Rotate270TPicture");
    return 0;
  }
  return MirrorHorizontalTPicture(picture);
}

/* ComplexTileSwapTPicture: applies orientation flags: bit 0 transpose, then bit 1
 * left-right mirror, then bit 2 top-bottom mirror. 0, or -1 when one fails. */
int ComplexTileSwapTPicture(TPicture* picture, int orientation) {
  tpPictureChanged(picture);
  if ((orientation & 1) && !MirrorDiagonalTPicture(picture)) return -1;
  if ((orientation & 2) && !MirrorVerticalTPicture(picture)) return -1;
  if ((orientation & 4) && !MirrorHorizontalTPicture(picture)) return -1;
  return 0;
}

}  // extern "C"
