/*
 * row_access.cpp - painting runs into picture rows and columns, reading rows back as
 * runs, and counting pixels in a rectangle.
 *
 *   WriteColorReversalTableTPicture                  runs of an sline into a row
 *   WriteSliceTPicture                               one span of a row
 *   WriteMirrorColorReversalTableTPicture            runs of an sline down a column
 *   ReadTPictureColorReversalTable                   a row back as runs
 *   BitCountTPicture, BitCheckTPicture               pixel counts in a rectangle
 *
 * Painting a run costs one masked operation per touched row word; a uniform slot of the
 * run's colour is left alone and one of the other colour gets a fresh uniform tile
 * first. The writers make no undo records and count nothing towards packing: they serve
 * new pictures, work pictures and the engine's own transforms.
 *
 * Runs are clipped to the picture's rows and columns before painting, so a caller's
 * bad coordinate can neither write outside the tile grid nor blacken the padding
 * pixels of the edge tiles.
 *
 * Reading works a word at a time: uniform slots give uniform words whole, a mixed word
 * is walked transition by transition with count-leading-zeros, which yields the same
 * runs as a byte transition table at a fraction of the steps.
 */
#include <algorithm>
#include <bit>

#include "src/kq2r01/picture/sline.h"

namespace {

// Paints columns s .. e - 1 (already clipped) of pixel row `row` black or white.
// allocate makes a uniform tile for a slot of the other colour; false on failure.
template <typename Alloc>
bool paintSpan(TPicture* p, int row, int s, int e, bool black, Alloc allocate) {
  tpPictureChanged(p);
  TPictureSlot* slots = p->rowtab[row >> 5];
  const int r = row & 31;
  const int c0 = s >> 5, c1 = (e - 1) >> 5;
  for (int c = c0; c <= c1; ++c) {
    TPictureSlot& slot = slots[c];
    if (black ? slotIsBlack(slot) : slotIsWhite(slot)) continue;
    if (!slotIsTile(slot)) {
      uint32_t* t = allocate(black ? 0u : 0xFFFFFFFFu);
      if (!t) return false;
      slot = tileSlot(t);
    }
    const int from = c == c0 ? s & 31 : 0;
    const int to = c == c1 ? ((e - 1) & 31) + 1 : 32;
    const uint32_t m = TPictureRunMask(from, to - from);
    uint32_t& w = slotTile(slot)[r];
    w = black ? (w | m) : (w & ~m);
  }
  return true;
}

uint32_t* newTileQuiet(uint32_t fill) {
  uint32_t* t = tpTileNew();
  if (t)
    for (int i = 0; i < kTileWords; ++i) t[i] = fill;
  return t;
}

// The row word of pixel row `row` in slot s.
inline uint32_t rowWord(TPictureSlot s, int row) {
  if (slotIsWhite(s)) return 0;
  if (slotIsBlack(s)) return 0xFFFFFFFFu;
  return slotTile(s)[row & 31];
}

// Clamps a rectangle to the picture; false when nothing of it lies inside.
bool clampRect(const TPicture* p, int& y0, int& y1, int& x0, int& x1) {
  if (y1 < y0 || x1 < x0 || p->columns == 0 || p->rows == 0) return false;
  if (x0 >= static_cast<int>(p->columns) || y0 >= static_cast<int>(p->rows)) return false;
  if (x1 < 0 || y1 < 0) return false;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, static_cast<int>(p->columns) - 1);
  y1 = std::min(y1, static_cast<int>(p->rows) - 1);
  return true;
}

}  // namespace

extern "C" {

/* WriteColorReversalTableTPicture: paints every run of the sline into the row, black
 * for colour 1 and white otherwise. Empty runs are skipped. 1, or 0 when a tile cannot
 * be allocated (runs before it stay painted; nothing logged). */
int WriteColorReversalTableTPicture(TPicture* picture, int row, const sline* runs, int colour) {
  if (row < 0 || row >= static_cast<int>(picture->rows)) return 1;
  const int columns = static_cast<int>(picture->columns);
  for (; runs[0] != -1; runs += 2) {
    const int s = std::max<int>(runs[0], 0), e = std::min<int>(runs[1], columns);
    if (s >= e) continue;
    if (!paintSpan(picture, row, s, e, colour == 1, newTileQuiet)) return 0;
  }
  return 1;
}

/* WriteSliceTPicture: paints columns first .. last (inclusive) of the row, black for
 * colour 1 and white otherwise. 1, or 0 when a tile cannot be allocated (error 1
 * logged under "AllocTPictureTile"). */
int WriteSliceTPicture(TPicture* picture, int row, int first, int last, int colour) {
  if (row < 0 || row >= static_cast<int>(picture->rows)) return 1;
  const int s = std::max(first, 0), e = std::min(last + 1, static_cast<int>(picture->columns));
  if (s >= e) return 1;
  return paintSpan(picture, row, s, e, colour == 1, AllocTPictureTile) ? 1 : 0;
}

/* WriteMirrorColorReversalTableTPicture: paints every run {s, e} of the sline down the
 * column: rows s .. e - 1, black for colour 1, white for colour 0, nothing for other
 * colours. 1, or 0 when a tile cannot be allocated (error 1 logged). */
int WriteMirrorColorReversalTableTPicture(TPicture* picture, int column, const sline* runs,
                                          int colour) {
  tpPictureChanged(picture);
  if (colour != 0 && colour != 1) return 1;
  if (column < 0 || column >= static_cast<int>(picture->columns)) return 1;
  const bool black = colour == 1;
  const uint32_t bit = TPictureBitMask[column & 31];
  const int rows = static_cast<int>(picture->rows);
  for (; runs[0] != -1; runs += 2) {
    int s = std::max<int>(runs[0], 0);
    const int e = std::min<int>(runs[1], rows);
    while (s < e) {
      const int pieceEnd = std::min(e, (s | 31) + 1);
      TPictureSlot& slot = *tpSlot(picture, static_cast<uint32_t>(s >> 5),
                                   static_cast<uint32_t>(column >> 5));
      if (!(black ? slotIsBlack(slot) : slotIsWhite(slot))) {
        if (!slotIsTile(slot)) {
          uint32_t* t = AllocTPictureTile(black ? 0u : 0xFFFFFFFFu);
          if (!t) return 0;
          slot = tileSlot(t);
        }
        uint32_t* t = slotTile(slot);
        for (int r = s & 31; r <= ((pieceEnd - 1) & 31); ++r) t[r] = black ? (t[r] | bit) : (t[r] & ~bit);
      }
      s = pieceEnd;
    }
  }
  return 1;
}

/* ReadTPictureColorReversalTable: writes the black runs of the row between columns x0
 * and x1 (inclusive) into out, in absolute columns, a run reaching x1 ending at x1 + 1,
 * terminated by -1, -1. With end given, *end receives the last entry written before the
 * terminator, or the terminator's second entry when no run was found. Columns outside
 * the tile grid read as white. */
void ReadTPictureColorReversalTable(TPicture* picture, int row, sline* out, int x0, int x1,
                                    sline** end) {
  int n = 0;
  const int gridColumns = static_cast<int>(picture->tilecols) * 32;
  if (row >= 0 && row < static_cast<int>(picture->tilerows) * 32 && x0 <= x1 &&
      x1 >= 0 && x0 < gridColumns) {
    const int a = std::max(x0, 0), b = std::min(x1, gridColumns - 1);
    const TPictureSlot* slots = picture->rowtab[row >> 5];
    bool inside = false;
    const int c0 = a >> 5, c1 = b >> 5;
    for (int c = c0; c <= c1; ++c) {
      uint32_t w = tpWordToNumber(rowWord(slots[c], row));
      if (c == c0) w &= 0xFFFFFFFFu >> (a & 31);
      if (c == c1 && (b & 31) != 31) w &= ~(0xFFFFFFFFu >> ((b & 31) + 1));
      const int base = c << 5;
      if (w == 0 || w == 0xFFFFFFFFu) {
        const bool black = w != 0;
        if (black != inside) {
          out[n++] = static_cast<sline>(base);
          inside = black;
        }
        continue;
      }
      int pos = 0;
      for (;;) {
        const uint32_t look = (inside ? ~w : w) & (0xFFFFFFFFu >> pos);
        if (look == 0) break;
        pos = std::countl_zero(look);
        out[n++] = static_cast<sline>(base + pos);
        inside = !inside;
      }
    }
    if (inside) out[n++] = static_cast<sline>(b + 1);
  }
  out[n] = -1;
  out[n + 1] = -1;
  if (end) *end = n > 0 ? &out[n - 1] : &out[n + 1];
}

/* BitCountTPicture: counts the pixels of rows y0..y1, columns x0..x1 (clamped to the
 * picture) into total, black and white (each may be null). Returns 1. */
int BitCountTPicture(TPicture* picture, int y0, int y1, int x0, int x1, int32_t* total,
                     int32_t* black, int32_t* white) {
  if (!total && !black && !white) return 1;
  if (total) *total = 0;
  if (black) *black = 0;
  if (white) *white = 0;
  if (!clampRect(picture, y0, y1, x0, x1)) return 1;
  int64_t count = 0;
  for (int tr = y0 >> 5; tr <= y1 >> 5; ++tr) {
    const int r0 = std::max(y0, tr << 5), r1 = std::min(y1, (tr << 5) + 31);
    const TPictureSlot* slots = picture->rowtab[tr];
    for (int tc = x0 >> 5; tc <= x1 >> 5; ++tc) {
      const int q0 = std::max(x0, tc << 5), q1 = std::min(x1, (tc << 5) + 31);
      const TPictureSlot s = slots[tc];
      if (slotIsWhite(s)) continue;
      if (slotIsBlack(s)) {
        count += static_cast<int64_t>(r1 - r0 + 1) * (q1 - q0 + 1);
        continue;
      }
      const uint32_t m = TPictureRunMask(q0 & 31, q1 - q0 + 1);
      const uint32_t* t = slotTile(s);
      for (int r = r0; r <= r1; ++r) count += std::popcount(t[r & 31] & m);
    }
  }
  const int64_t all = static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
  if (total) *total = static_cast<int32_t>(all);
  if (black) *black = static_cast<int32_t>(count);
  if (white) *white = static_cast<int32_t>(all - count);
  return 1;
}

/* BitCheckTPicture: 1 when any pixel of the rectangle (clamped) is black, else 0. */
int BitCheckTPicture(TPicture* picture, int y0, int y1, int x0, int x1) {
  if (!clampRect(picture, y0, y1, x0, x1)) return 0;
  for (int tr = y0 >> 5; tr <= y1 >> 5; ++tr) {
    const int r0 = std::max(y0, tr << 5), r1 = std::min(y1, (tr << 5) + 31);
    const TPictureSlot* slots = picture->rowtab[tr];
    for (int tc = x0 >> 5; tc <= x1 >> 5; ++tc) {
      const int q0 = std::max(x0, tc << 5), q1 = std::min(x1, (tc << 5) + 31);
      const TPictureSlot s = slots[tc];
      if (slotIsWhite(s)) continue;
      if (slotIsBlack(s)) return 1;
      const uint32_t m = TPictureRunMask(q0 & 31, q1 - q0 + 1);
      const uint32_t* t = slotTile(s);
      for (int r = r0; r <= r1; ++r)
        if (t[r & 31] & m) return 1;
    }
  }
  return 0;
}

}  // extern "C"
