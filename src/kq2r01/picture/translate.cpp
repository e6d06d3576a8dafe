/*
 * translate.cpp - moving a picture's content by whole pixels inside its own frame.
 *
 *   TranslateTPicture                                a move by (dx, dy)
 *   TranslateLeft/Right/Up/DownTPicture              a move in one direction
 *   ShiftLeft/Right/Up/DownTPicture                  a move by 1 to 31 pixels
 *   ShiftLeft/Right/Up/DownTileIntoTile              a tile shift spilling into a neighbour
 *   MinimizeTPicture                                 cutting a picture to its black tiles
 *   tpClearPadding                                   white padding in the edge tiles
 *
 * A move of n pixels is n / 32 whole tiles, done by moving slot values, and a remainder
 * below 32 done by a shift. A shift computes each slot from itself and the neighbour
 * whose pixels move into it, visiting the slots from the edge toward which the content
 * moves, so every neighbour is still unchanged when it is read. Two uniform slots of one
 * colour give that colour again without any pixel work, so the white of a sparse drawing
 * costs one slot test per tile; a uniform slot that receives pixels of the other colour
 * gets a tile.
 *
 * What moves past an edge is lost and vacated pixels are white. Pixels beyond rows and
 * columns exist inside the edge tiles (a black edge slot is black there too), so the
 * translations make that padding white before a move, and again after it, where the
 * content pushed past the edge lands. Pictures whose sizes are multiples of 32 have no
 * padding and see only slot moves and shifts.
 *
 * Every operation here refuses with error 3 while the picture records undo.
 */
#include "src/kq2r01/picture/translate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "src/kq2r01/picture/tile_ops.h"
#include "src/kq2r01/rast/raster_error.h"

namespace {

// The row words of a slot: its tile's, or the all-white or all-black tile's.
inline const uint32_t* slotWords(TPictureSlot s) {
  if (slotIsWhite(s)) return AllWhiteTile;
  if (slotIsBlack(s)) return AllBlackTile;
  return slotTile(s);
}

inline bool sameUniform(TPictureSlot a, TPictureSlot b) {
  return !slotIsTile(a) && !slotIsTile(b) && slotValue(a) == slotValue(b);
}

// The tile that will hold slot's new content: its own tile, or a new one.
inline uint32_t* tileFor(TPictureSlot& slot) {
  if (slotIsTile(slot)) return slotTile(slot);
  uint32_t* t = AllocTPictureTile(0);
  if (t) slot = tileSlot(t);
  return t;
}

bool refused(TPicture* p, const char* name) {
  if (!tpRecording(p)) return false;
  rastLogerr(kRasterErrUndoOn, name);
  return true;
}

// Tiles are fetched this many slots ahead of the shifts.
constexpr int kShiftAhead = 8;

// Horizontal shift by s (1..31) of every tile row; left when toward column 0.
int shiftHorizontal(TPicture* p, int s, bool left) {
  tpPictureChanged(p);
  const int cols = static_cast<int>(p->tilecols);
  for (uint32_t tr = 0; tr < p->tilerows; ++tr) {
    TPictureSlot* row = p->rowtab[tr];
    for (int k = 0; k < cols; ++k) {
      const int tc = left ? k : cols - 1 - k;
      const int from = left ? tc + 1 : tc - 1;  // the neighbour moving in
      const TPictureSlot other = (from >= 0 && from < cols) ? row[from] : kTPictureWhiteSlot;
      TPictureSlot& cur = row[tc];
      // The tile a few slots on is fetched while this one is shifted.
      const int ahead = left ? tc + kShiftAhead : tc - kShiftAhead;
      if (ahead >= 0 && ahead < cols && slotIsTile(row[ahead])) {
        __builtin_prefetch(slotTile(row[ahead]));
        __builtin_prefetch(slotTile(row[ahead]) + 16);
      }
      if (sameUniform(cur, other)) continue;
      const uint32_t* cw = slotWords(cur);  // still the old content when cur is a tile
      const uint32_t* ow = slotWords(other);
      uint32_t* t = tileFor(cur);
      if (!t) return 0;
      // Each word is read before its own index is written, so cw may be t itself.
      if (left) {
        for (int r = 0; r < kTileWords; ++r)
          t[r] = tpNumberToWord((tpWordToNumber(cw[r]) << s) | (tpWordToNumber(ow[r]) >> (32 - s)));
      } else {
        for (int r = 0; r < kTileWords; ++r)
          t[r] = tpNumberToWord((tpWordToNumber(cw[r]) >> s) | (tpWordToNumber(ow[r]) << (32 - s)));
      }
    }
  }
  ++p->whitepack;
  ++p->blackpack;
  return 1;
}

// Vertical shift by s (1..31) of every tile column; up when toward row 0. The tile rows
// are taken in the order that reads each neighbour before it changes (top down when up),
// a whole row of slots at a time.
int shiftVertical(TPicture* p, int s, bool up) {
  tpPictureChanged(p);
  const int rows = static_cast<int>(p->tilerows);
  const uint32_t cols = p->tilecols;
  uint32_t both[2 * kTileWords];  // the two tiles' words in picture order
  for (int k = 0; k < rows; ++k) {
    const int tr = up ? k : rows - 1 - k;
    const int from = up ? tr + 1 : tr - 1;
    TPictureSlot* row = p->rowtab[tr];
    const TPictureSlot* neighbours = from >= 0 && from < rows ? p->rowtab[from] : nullptr;
    for (uint32_t tc = 0; tc < cols; ++tc) {
      const TPictureSlot other = neighbours ? neighbours[tc] : kTPictureWhiteSlot;
      TPictureSlot& cur = row[tc];
      if (tc + kShiftAhead < cols) {
        for (TPictureSlot a : {row[tc + kShiftAhead], neighbours ? neighbours[tc + kShiftAhead] : kTPictureWhiteSlot})
          if (slotIsTile(a)) {
            __builtin_prefetch(slotTile(a));
            __builtin_prefetch(slotTile(a) + 16);
          }
      }
      if (sameUniform(cur, other)) continue;
      // Whole row words move: the tile's rows shifted by s, the neighbour's moving in.
      const uint32_t* first = up ? slotWords(cur) : slotWords(other);
      const uint32_t* second = up ? slotWords(other) : slotWords(cur);
      std::memcpy(both, first, sizeof(uint32_t) * kTileWords);
      std::memcpy(both + kTileWords, second, sizeof(uint32_t) * kTileWords);
      uint32_t* t = tileFor(cur);
      if (!t) return 0;
      std::memcpy(t, both + (up ? s : kTileWords - s), sizeof(uint32_t) * kTileWords);
    }
  }
  ++p->whitepack;
  ++p->blackpack;
  return 1;
}

// Moves every tile row's slots k places (k < tilecols); left when toward column 0.
void moveSlotsHorizontal(TPicture* p, uint32_t k, bool left) {
  tpPictureChanged(p);
  const uint32_t cols = p->tilecols;
  for (uint32_t tr = 0; tr < p->tilerows; ++tr) {
    TPictureSlot* row = p->rowtab[tr];
    TPictureSlot* lost = left ? row : row + (cols - k);
    for (uint32_t i = 0; i < k; ++i) tpSlotFreeTile(lost[i]);
    if (left) {
      std::memmove(row, row + k, (cols - k) * sizeof(TPictureSlot));
      std::fill(row + (cols - k), row + cols, kTPictureWhiteSlot);
    } else {
      std::memmove(row + k, row, (cols - k) * sizeof(TPictureSlot));
      std::fill(row, row + k, kTPictureWhiteSlot);
    }
  }
}

// Moves whole tile rows k places (k < tilerows); up when toward row 0.
void moveSlotsVertical(TPicture* p, uint32_t k, bool up) {
  tpPictureChanged(p);
  const uint32_t rows = p->tilerows, cols = p->tilecols;
  TPictureSlot* slots = tpSlots(p);
  TPictureSlot* lost = up ? slots : slots + size_t(rows - k) * cols;
  for (size_t i = 0; i < size_t(k) * cols; ++i) tpSlotFreeTile(lost[i]);
  const size_t keep = size_t(rows - k) * cols;
  if (up) {
    std::memmove(slots, slots + size_t(k) * cols, keep * sizeof(TPictureSlot));
    std::fill(slots + keep, slots + size_t(rows) * cols, kTPictureWhiteSlot);
  } else {
    std::memmove(slots + size_t(k) * cols, slots, keep * sizeof(TPictureSlot));
    std::fill(slots, slots + size_t(k) * cols, kTPictureWhiteSlot);
  }
}

// One translation in one direction: n pixels; horizontal or vertical; toward 0 or not.
int translate(TPicture* p, int n, bool horizontal, bool towardZero, const char* name) {
  tpPictureChanged(p);
  if (refused(p, name)) return 0;
  if (n <= 0) return 1;
  const uint32_t extent = horizontal ? p->columns : p->rows;
  if (static_cast<uint32_t>(n) >= extent) {
    ClearTPicture(p);
    return 1;
  }
  if (!tpClearPadding(p)) return 0;
  const uint32_t k = static_cast<uint32_t>(n) / 32;
  const int s = n % 32;
  if (k > 0) {
    if (horizontal)
      moveSlotsHorizontal(p, k, towardZero);
    else
      moveSlotsVertical(p, k, towardZero);
  }
  if (s != 0) {
    const int ok = horizontal ? shiftHorizontal(p, s, towardZero) : shiftVertical(p, s, towardZero);
    if (!ok) return 0;
  }
  return towardZero ? 1 : tpClearPadding(p);
}

}  // namespace

int tpClearPadding(TPicture* p) {
  tpPictureChanged(p);
  if (p->tilecount == 0) return 1;
  const int rowRem = static_cast<int>(p->rows % 32), colRem = static_cast<int>(p->columns % 32);
  if (rowRem != 0) {
    const uint32_t tr = p->tilerows - 1;
    for (uint32_t tc = 0; tc < p->tilecols; ++tc) {
      TPictureSlot& slot = *tpSlot(p, tr, tc);
      if (slotIsWhite(slot)) continue;
      if (slotIsBlack(slot)) {
        uint32_t* t = AllocTPictureTile(0xFFFFFFFFu);
        if (!t) return 0;
        slot = tileSlot(t) | (slot & kTPictureUndoMark);
      }
      std::memset(slotTile(slot) + rowRem, 0, size_t(kTileWords - rowRem) * 4);
    }
  }
  if (colRem != 0) {
    const uint32_t tc = p->tilecols - 1;
    const uint32_t keep = TPictureRunMask(0, colRem);
    for (uint32_t tr = 0; tr < p->tilerows; ++tr) {
      TPictureSlot& slot = *tpSlot(p, tr, tc);
      if (slotIsWhite(slot)) continue;
      if (slotIsBlack(slot)) {
        uint32_t* t = AllocTPictureTile(0xFFFFFFFFu);
        if (!t) return 0;
        slot = tileSlot(t) | (slot & kTPictureUndoMark);
      }
      uint32_t* t = slotTile(slot);
      for (int r = 0; r < kTileWords; ++r) t[r] &= keep;
    }
  }
  return 1;
}

extern "C" {

/* TranslateTPicture: moves the content dx pixels right (negative: left) and dy down
 * (negative: up), the larger magnitude first (vertical on a tie); the second move is
 * not made when the first fails. Refused with error 3 while recording undo. */
int TranslateTPicture(TPicture* picture, int dx, int dy) {
  if (refused(picture, "TranslateTPicture")) return 0;
  auto horizontal = [&] {
    return dx > 0 ? TranslateRightTPicture(picture, dx) : dx < 0 ? TranslateLeftTPicture(picture, -dx) : 1;
  };
  auto vertical = [&] {
    return dy > 0 ? TranslateDownTPicture(picture, dy) : dy < 0 ? TranslateUpTPicture(picture, -dy) : 1;
  };
  if (std::abs(dx) > std::abs(dy)) return horizontal() && vertical() ? 1 : 0;
  return vertical() && horizontal() ? 1 : 0;
}

int TranslateLeftTPicture(TPicture* picture, int n) {
  return translate(picture, n, true, true, "TranslateLeftTPicture");
}

int TranslateRightTPicture(TPicture* picture, int n) {
  return translate(picture, n, true, false, "TranslateRightTPicture");
}

int TranslateUpTPicture(TPicture* picture, int n) {
  return translate(picture, n, false, true, "TranslateUpTPicture");
}

int TranslateDownTPicture(TPicture* picture, int n) {
  return translate(picture, n, false, false, "TranslateDownTPicture");
}

/* ShiftLeftTPicture ... ShiftDownTPicture: the content moves s pixels (1 to 31) with
 * slots computed from their neighbours; both pack counters are raised. 1, or 0 when a
 * tile cannot be allocated (error 1; the picture then partly shifted). */
int ShiftLeftTPicture(TPicture* picture, int s) {
  if (refused(picture, "ShiftLeftTPicture")) return 0;
  return s <= 0 || s >= 32 ? 1 : shiftHorizontal(picture, s, true);
}

int ShiftRightTPicture(TPicture* picture, int s) {
  if (refused(picture, "ShiftRightTPicture")) return 0;
  return s <= 0 || s >= 32 ? 1 : shiftHorizontal(picture, s, false);
}

int ShiftUpTPicture(TPicture* picture, int s) {
  if (refused(picture, "ShiftUpTPicture")) return 0;
  return s <= 0 || s >= 32 ? 1 : shiftVertical(picture, s, true);
}

int ShiftDownTPicture(TPicture* picture, int s) {
  if (refused(picture, "ShiftDownTPicture")) return 0;
  return s <= 0 || s >= 32 ? 1 : shiftVertical(picture, s, false);
}

/* Shift...TileIntoTile: shifts the tile s pixels (1 to 31) and ORs the pixels that
 * leave it into the far edge of the neighbour, which lies in the direction of the move. */
void ShiftLeftTileIntoTile(uint32_t* tile, uint32_t* neighbour, int s) {
  for (int r = 0; r < kTileWords; ++r) {
    const uint32_t c = tpWordToNumber(tile[r]);
    neighbour[r] |= tpNumberToWord(c >> (32 - s));
    tile[r] = tpNumberToWord(c << s);
  }
}

void ShiftRightTileIntoTile(uint32_t* tile, uint32_t* neighbour, int s) {
  for (int r = 0; r < kTileWords; ++r) {
    const uint32_t c = tpWordToNumber(tile[r]);
    neighbour[r] |= tpNumberToWord(c << (32 - s));
    tile[r] = tpNumberToWord(c >> s);
  }
}

void ShiftUpTileIntoTile(uint32_t* tile, uint32_t* neighbour, int s) {
  for (int r = 0; r < s; ++r) neighbour[32 - s + r] |= tile[r];
  ShiftUpTile(tile, s);
}

void ShiftDownTileIntoTile(uint32_t* tile, uint32_t* neighbour, int s) {
  for (int r = 0; r < s; ++r) neighbour[r] |= tile[32 - s + r];
  ShiftDownTile(tile, s);
}

/* MinimizeTPicture: the picture cut to the tile rows and columns holding non-white
 * slots, the content moved to the origin; the offsets receive the pixel position of
 * the first such tile. An undo-protected picture is returned unchanged with offsets 0;
 * an all-white one becomes 32 x 32. The argument is consumed unless it is returned. */
TPicture* MinimizeTPicture(TPicture* picture, uint32_t* xoffset, uint32_t* yoffset) {
  tpPictureChanged(picture);
  *xoffset = 0;
  *yoffset = 0;
  if (picture->undolist) return picture;
  uint32_t x0, y0, x1, y1;
  FindTileBoundsTPicture(picture, &x0, &y0, &x1, &y1);
  if (x1 == 0 && y1 == 0) return ResizeTPicture(picture, 32, 32);
  // Whole tiles only: slot moves, no pixel work, no padding involved.
  if (x0 > 0) moveSlotsHorizontal(picture, x0 / 32, true);
  if (y0 > 0) moveSlotsVertical(picture, y0 / 32, true);
  *xoffset = x0;
  *yoffset = y0;
  return ResizeTPicture(picture, y1 - y0 + 1, x1 - x0 + 1);
}

}  // extern "C"
