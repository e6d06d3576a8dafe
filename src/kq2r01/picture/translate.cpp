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

#include "src/kq2r01/picture/boolean.h"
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

// The tile rows and columns (inclusive) a move visits: the whole grid, or for a move in
// a box the part outside of which every slot is 0 (white, unmarked). Slots outside it
// would only be visited as white next to white, which changes nothing, so a move that
// keeps to it gives the same slots; it is widened or moved along with the content.
struct Live {
  int r0, c0, r1, c1;
  bool empty() const { return r0 > r1 || c0 > c1; }
};

Live wholeGrid(const TPicture* p) { return {0, 0, int(p->tilerows) - 1, int(p->tilecols) - 1}; }

// Horizontal shift by s (1..31) of every tile row of the live range; left when toward
// column 0. The range widens by the column the content spills into.
int shiftHorizontal(TPicture* p, int s, bool left, Live& live) {
  tpPictureChanged(p);
  const int cols = static_cast<int>(p->tilecols);
  if (live.empty()) live = {1, 1, 0, 0};  // nothing to visit; the counters still count
  else if (left) live.c0 = std::max(live.c0 - 1, 0);
  else live.c1 = std::min(live.c1 + 1, cols - 1);
  for (int tr = live.r0; tr <= live.r1; ++tr) {
    TPictureSlot* row = p->rowtab[tr];
    for (int k = live.c0; k <= live.c1; ++k) {
      const int tc = left ? k : live.c1 - (k - live.c0);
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

// Vertical shift by s (1..31) of every tile column of the live range; up when toward
// row 0. The tile rows are taken in the order that reads each neighbour before it
// changes (top down when up), a whole row of slots at a time. The range widens by the
// row the content spills into.
int shiftVertical(TPicture* p, int s, bool up, Live& live) {
  tpPictureChanged(p);
  const int rows = static_cast<int>(p->tilerows);
  if (live.empty()) live = {1, 1, 0, 0};  // nothing to visit; the counters still count
  else if (up) live.r0 = std::max(live.r0 - 1, 0);
  else live.r1 = std::min(live.r1 + 1, rows - 1);
  const int cols = live.c1 + 1;
  uint32_t both[2 * kTileWords];  // the two tiles' words in picture order
  for (int k = live.r0; k <= live.r1; ++k) {
    const int tr = up ? k : live.r1 - (k - live.r0);
    const int from = up ? tr + 1 : tr - 1;
    TPictureSlot* row = p->rowtab[tr];
    const TPictureSlot* neighbours = from >= 0 && from < rows ? p->rowtab[from] : nullptr;
    for (int tc = live.c0; tc < cols; ++tc) {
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

// Moves the slots of every tile row of the live range k places (k < tilecols); left
// when toward column 0. The range moves with them (empty when all of it is lost).
void moveSlotsHorizontal(TPicture* p, uint32_t k, bool left, Live& live) {
  tpPictureChanged(p);
  const uint32_t cols = p->tilecols;
  for (int tr = live.r0; tr <= live.r1; ++tr) {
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
  const int n = int(k), last = int(cols) - 1;
  if (left) live.c0 = std::max(live.c0 - n, 0), live.c1 -= n;
  else live.c0 += n, live.c1 = std::min(live.c1 + n, last);
}

// Moves the tile rows of the live range k places (k < tilerows); up when toward row 0.
// Rows outside the range hold only 0 slots, so only the range's rows are moved, freed
// and whitened. The range moves with them (empty when all of it is lost).
void moveSlotsVertical(TPicture* p, uint32_t k, bool up, Live& live) {
  tpPictureChanged(p);
  const int rows = int(p->tilerows), n = int(k);
  const size_t cols = p->tilecols;
  auto row = [&](int tr) { return p->rowtab[tr]; };
  auto whiten = [&](int from, int to) {
    if (from <= to) std::fill(row(from), row(to) + cols, kTPictureWhiteSlot);
  };
  if (up) {
    // Rows 0 .. k - 1 are lost; rows k .. go up by k; what is left at the range's foot
    // becomes white.
    for (int tr = live.r0; tr <= std::min(live.r1, n - 1); ++tr)
      for (size_t c = 0; c < cols; ++c) tpSlotFreeTile(row(tr)[c]);
    const int first = std::max(live.r0, n);
    if (first <= live.r1) std::memmove(row(first - n), row(first), size_t(live.r1 - first + 1) * cols * sizeof(TPictureSlot));
    whiten(std::max(live.r0, live.r1 - n + 1), live.r1);
    live.r0 = first - n, live.r1 -= n;
  } else {
    for (int tr = std::max(live.r0, rows - n); tr <= live.r1; ++tr)
      for (size_t c = 0; c < cols; ++c) tpSlotFreeTile(row(tr)[c]);
    const int last = std::min(live.r1, rows - 1 - n);
    if (live.r0 <= last) std::memmove(row(live.r0 + n), row(live.r0), size_t(last - live.r0 + 1) * cols * sizeof(TPictureSlot));
    whiten(live.r0, std::min(live.r1, live.r0 + n - 1));
    live.r0 += n, live.r1 = last + n;
  }
}

// One translation in one direction: n pixels; horizontal or vertical; toward 0 or not;
// over the live range (the whole grid, or the box of a move in a box).
int translate(TPicture* p, int n, bool horizontal, bool towardZero, const char* name, Live& live) {
  tpPictureChanged(p);
  if (refused(p, name)) return 0;
  if (n <= 0) return 1;
  const uint32_t extent = horizontal ? p->columns : p->rows;
  if (static_cast<uint32_t>(n) >= extent) {
    if (!live.empty()) {
      const TPictureTileBox box{uint32_t(live.r0), uint32_t(live.c0), uint32_t(live.r1), uint32_t(live.c1)};
      ClearTPictureIn(p, &box);
    }
    live = {1, 1, 0, 0};
    return 1;
  }
  if (!tpClearPadding(p)) return 0;
  const uint32_t k = static_cast<uint32_t>(n) / 32;
  const int s = n % 32;
  if (k > 0) {
    if (horizontal)
      moveSlotsHorizontal(p, k, towardZero, live);
    else
      moveSlotsVertical(p, k, towardZero, live);
  }
  if (s != 0) {
    const int ok = horizontal ? shiftHorizontal(p, s, towardZero, live) : shiftVertical(p, s, towardZero, live);
    if (!ok) return 0;
  }
  return towardZero ? 1 : tpClearPadding(p);
}

int translate(TPicture* p, int n, bool horizontal, bool towardZero, const char* name) {
  Live live = wholeGrid(p);
  return translate(p, n, horizontal, towardZero, name, live);
}

// The larger magnitude first (vertical on a tie); the second move is not made when the
// first fails.
int translateBoth(TPicture* p, int dx, int dy, Live& live) {
  auto horizontal = [&] {
    return dx > 0 ? translate(p, dx, true, false, "TranslateRightTPicture", live)
           : dx < 0 ? translate(p, -dx, true, true, "TranslateLeftTPicture", live) : 1;
  };
  auto vertical = [&] {
    return dy > 0 ? translate(p, dy, false, false, "TranslateDownTPicture", live)
           : dy < 0 ? translate(p, -dy, false, true, "TranslateUpTPicture", live) : 1;
  };
  if (std::abs(dx) > std::abs(dy)) return horizontal() && vertical() ? 1 : 0;
  return vertical() && horizontal() ? 1 : 0;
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
  Live live = wholeGrid(picture);
  return translateBoth(picture, dx, dy, live);
}

}  // extern "C"

int tpTranslateTPictureIn(TPicture* picture, int dx, int dy, TPictureTileBox* box) {
  if (refused(picture, "TranslateTPicture")) return 0;
  const TPictureTileBox grid{0, 0, picture->tilerows - 1, picture->tilecols - 1};
  Live live{int(box->row0), int(box->col0), int(std::min(box->row1, grid.row1)), int(std::min(box->col1, grid.col1))};
  const int ok = translateBoth(picture, dx, dy, live);
  *box = live.empty() ? TPictureTileBox{1, 1, 0, 0}
                      : TPictureTileBox{uint32_t(live.r0), uint32_t(live.c0), uint32_t(live.r1), uint32_t(live.c1)};
  return ok;
}

extern "C" {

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
  Live whole = wholeGrid(picture);
  return s <= 0 || s >= 32 ? 1 : shiftHorizontal(picture, s, true, whole);
}

int ShiftRightTPicture(TPicture* picture, int s) {
  if (refused(picture, "ShiftRightTPicture")) return 0;
  Live whole = wholeGrid(picture);
  return s <= 0 || s >= 32 ? 1 : shiftHorizontal(picture, s, false, whole);
}

int ShiftUpTPicture(TPicture* picture, int s) {
  if (refused(picture, "ShiftUpTPicture")) return 0;
  Live whole = wholeGrid(picture);
  return s <= 0 || s >= 32 ? 1 : shiftVertical(picture, s, true, whole);
}

int ShiftDownTPicture(TPicture* picture, int s) {
  if (refused(picture, "ShiftDownTPicture")) return 0;
  Live whole = wholeGrid(picture);
  return s <= 0 || s >= 32 ? 1 : shiftVertical(picture, s, false, whole);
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
  Live whole = wholeGrid(picture);
  if (x0 > 0) moveSlotsHorizontal(picture, x0 / 32, true, whole);
  whole = wholeGrid(picture);
  if (y0 > 0) moveSlotsVertical(picture, y0 / 32, true, whole);
  *xoffset = x0;
  *yoffset = y0;
  return ResizeTPicture(picture, y1 - y0 + 1, x1 - x0 + 1);
}

}  // extern "C"
