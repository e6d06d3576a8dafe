/*
 * ppicture.h - slice-chain pictures: a bilevel picture held as one sorted chain of black
 * slices per row, with a reading cursor, growth and thinning by one pixel, transposition
 * and joining of slice chains.
 *
 * Recognition keeps small, changing sets of black pixels in these: a grown object, the
 * band along a picked line, the pixels left after a selection. Rows hold few slices
 * (a band crosses a row in a handful of runs); pictures have up to 32767 rows and
 * columns.
 *
 * Layout and invariants (PPictureCheck verifies them):
 *   - heads[r] is the first slice of row r, held in the picture's own allocation; an
 *     empty row has head first == kPSliceEmpty (-32767) and next null. Every other slice
 *     comes from the picture's pool.
 *   - The slices of a row ascend, with at least one white column between two slices
 *     (touching or overlapping runs are always joined), and lie in 0 .. width - 1.
 *   - empty is 1 while the picture has received no black since it was made or cleared
 *     (and after a transposition of an empty source); ReadPSlice then answers null at
 *     once, so a picture flagged empty must hold no black (asserted in debug builds:
 *     clear a transposition target before use).
 *   - The cursor (crow, cslice) is part of the picture: reading modifies it.
 *
 * Arguments are 16-bit as the callers hold them; ends (column + length - 1) are formed
 * in int and clipped, so a run reaching beyond the row is cut, never wrapped. Rows and
 * columns outside the picture are ignored without error. A slice or picture the heap
 * refuses is reported with rastLogerr(1, name) under "AllocPPicture", "BlackPSlice",
 * "WhitePSlice" or "MirrorPPicture" (growth and thinning report through the slice
 * operation that failed) and gives null or 0; what changed before stays changed.
 *
 * Decisions on open points:
 *   - MergePChain with a chain of several slices is a plain union of the chain and the
 *     row, as for a chain of one slice; black of the row inside the chain's span stays.
 *   - ShrinkPPicture treats all four edges of the picture as white (a black pixel on row
 *     0 or on the last row, or on the first or last column, is thinned away), which is a
 *     3 x 3 erosion with a white border.
 *   - ReadPSlice returns null under the empty flag (see above).
 */
#ifndef KQ2R01_RECOG_PPICTURE_H
#define KQ2R01_RECOG_PPICTURE_H

#include <cstdint>

#include "src/kq2r01/recog/blockmem.h"

constexpr int16_t kPSliceEmpty = -32767;  // head first column of an empty row (0x8001)

struct PSlice {
  PSlice* next;    // next slice of the row, null at the end
  int16_t first;   // first black column
  int16_t last;    // last black column (inclusive)
};

struct PPicture {
  int16_t rows;
  int16_t width;
  int16_t crow;      // cursor row, -1 before the first row
  int16_t empty;     // 1 while no black was received since made or cleared
  PSlice* cslice;    // next slice to read in the cursor row; null: move to the next row
  blockmem pool;     // items of sizeof(PSlice)
  PSlice* heads;     // rows row heads, in the same allocation, right after the record
};

extern "C" {
// Bytes one picture of rows rows occupies: the record and its row heads.
int32_t PPictureSize(int16_t rows);
// A new empty picture (rows and width 0 .. 32767), or null: memory failure (error 1)
// or a negative size (error 8).
PPicture* AllocPPicture(int16_t rows, int16_t width);
PPicture* ClearPPicture(PPicture* picture);
void FreePPicture(PPicture* picture);
void RewindPPicture(PPicture* picture);
// The next read starts at row (a negative row rewinds).
void WindPPicture(PPicture* picture, int16_t row);
// The next slice in row order with its first column, row and length; null when none is
// left or the empty flag is set.
PSlice* ReadPSlice(PPicture* picture, int16_t* column, int16_t* row, int16_t* length);
// Adds / removes the run column .. column + length - 1 on row: 1, or 0 on memory failure
// (the row then unchanged).
int BlackPSlice(PPicture* picture, int16_t column, int16_t row, int16_t length);
int WhitePSlice(PPicture* picture, int16_t column, int16_t row, int16_t length);
// Joins the ascending chain first .. last (slices of this picture's pool) into row.
int MergePChain(PPicture* picture, int16_t row, PSlice* first, PSlice* last);
// Into target (made and cleared by the caller, at least the source's size; for the
// transposition at least as many rows as the source has columns and as many columns as
// it has rows): the source grown by one pixel in all eight directions, thinned by one
// pixel, transposed. 1, or 0 with the target partly written.
int ExpandPPicture(PPicture* source, PPicture* target);
int ShrinkPPicture(PPicture* source, PPicture* target);
int MirrorPPicture(PPicture* source, PPicture* target);
}

namespace kq2r01::recog {
// Checks the invariants above; empty string when they hold, else what is wrong.
const char* PPictureCheck(const PPicture* picture);
}  // namespace kq2r01::recog

#endif
