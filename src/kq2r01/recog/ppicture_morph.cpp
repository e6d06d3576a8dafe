/*
 * ppicture_morph.cpp - growth, thinning and transposition of slice-chain pictures.
 *
 *   ExpandPPicture   3 x 3 dilation: every slice x, n of row r is added as x - 1, n + 2
 *                    to rows r - 1, r and r + 1
 *   ShrinkPPicture   3 x 3 erosion: the source is copied, then the white gaps between,
 *                    before and after its slices are widened by one column and whitened
 *                    in the row above, the row itself and the row below; a row next to
 *                    an empty row, or next to the picture's top or bottom edge, is
 *                    whitened whole (all four edges count as white)
 *   MirrorPPicture   transposition: source rows are visited from the last to the first,
 *                    so every target row is built from its lowest column upwards by
 *                    inserting at its head only, without a walk
 *
 * The targets are made and cleared by the caller; these functions only add to them and
 * whiten in them. Growth and thinning feed each target row its runs through a row cursor
 * (ppicture_runs.h), so a row of k slices costs O(k) rather than O(k^2); the cursors are a
 * speed aid only (without room for them the walks start at the row heads).
 */
#include <cstdlib>

#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/ppicture.h"
#include "src/kq2r01/recog/ppicture_runs.h"

using namespace kq2r01::recog;

namespace {

// One row cursor per target row, or none when there is no room for them.
class RowCursors {
 public:
  explicit RowCursors(const PPicture* target)
      : rows_(target->rows), cursors_(static_cast<PSlice**>(std::calloc(size_t(rows_ > 0 ? rows_ : 1), sizeof(PSlice*)))) {}
  ~RowCursors() { std::free(cursors_); }
  RowCursors(const RowCursors&) = delete;
  RowCursors& operator=(const RowCursors&) = delete;
  PSlice** At(int row) { return cursors_ && row >= 0 && row < rows_ ? &cursors_[row] : nullptr; }

 private:
  int rows_;
  PSlice** cursors_;
};

// Whitens columns from .. to (inclusive) of target row `row`.
bool Whiten(PPicture* target, RowCursors* cursors, int row, int from, int to) {
  return ClearRun(target, from, row, to - from + 1, cursors->At(row), "WhitePSlice") != 0;
}

bool WhitenRows(PPicture* target, RowCursors* cursors, int row0, int row1, int from, int to) {
  for (int row = row0; row <= row1; ++row)
    if (!Whiten(target, cursors, row, from, to)) return false;
  return true;
}

}  // namespace

extern "C" {

int ExpandPPicture(PPicture* source, PPicture* target) {
  RowCursors cursors(target);
  RewindPPicture(source);
  int16_t x, r, n;
  while (ReadPSlice(source, &x, &r, &n))
    for (int row = r - 1; row <= r + 1; ++row)
      if (!AddRun(target, x - 1, row, n + 2, cursors.At(row), "BlackPSlice")) return 0;
  return 1;
}

int ShrinkPPicture(PPicture* source, PPicture* target) {
  RowCursors cursors(target);
  int16_t x, r, n;
  RewindPPicture(source);
  while (ReadPSlice(source, &x, &r, &n))
    if (!AddRun(target, x, r, n, cursors.At(r), "BlackPSlice")) return 0;

  const int end = target->width - 1;
  RowCursors white(target);
  int p = 0, g = 0;
  bool any = false, top = false;
  RewindPPicture(source);
  while (ReadPSlice(source, &x, &r, &n)) {
    if (!any) top = r == 0;
    any = true;
    if (r == p) {
      if (!WhitenRows(target, &white, r - 1, r + 1, g, x)) return 0;
    } else {
      if (!Whiten(target, &white, p - 1, g, end)) return 0;
      if (r == p + 1) {
        if (!WhitenRows(target, &white, p, p + 1, g, end)) return 0;
        if (!WhitenRows(target, &white, r - 1, r + 1, 0, x)) return 0;
      } else {
        if (!Whiten(target, &white, p, 0, end) || !Whiten(target, &white, r, 0, end)) return 0;
        if (!Whiten(target, &white, r + 1, 0, x)) return 0;
      }
    }
    p = r;
    g = x + n - 1;
  }
  if (!any) return 1;
  if (!WhitenRows(target, &white, p - 1, p, g, end)) return 0;
  // The row after the last black row holds none (or is the bottom edge), and the top
  // edge is white too.
  if (!Whiten(target, &white, p, 0, end)) return 0;
  if (top && !Whiten(target, &white, 0, 0, end)) return 0;
  return 1;
}

int MirrorPPicture(PPicture* source, PPicture* target) {
  if (source->empty) {
    target->empty = 1;
    return 1;
  }
  target->empty = 0;
  for (int i = source->rows - 1; i >= 0; --i) {
    if (i >= target->width || RowIsEmpty(source->heads[i])) continue;
    for (const PSlice* s = &source->heads[i]; s; s = s->next) {
      for (int j = s->first; j <= s->last && j < target->rows; ++j) {
        PSlice* head = &target->heads[j];
        if (RowIsEmpty(*head)) {
          *head = {nullptr, int16_t(i), int16_t(i)};
        } else if (i < head->first - 1) {
          PSlice* moved = static_cast<PSlice*>(blockmem_alloc(&target->pool));
          if (!moved) return rastLogerr(kRasterErrMemory, "MirrorPPicture"), 0;
          *moved = *head;
          *head = {moved, int16_t(i), int16_t(i)};
        } else if (i == head->first - 1) {
          head->first = int16_t(i);
        } else if (!AddRun(target, i, j, 1, nullptr, "MirrorPPicture")) {
          return 0;  // the target held black of its own at or left of column i
        }
      }
    }
  }
  return 1;
}

}  // extern "C"
