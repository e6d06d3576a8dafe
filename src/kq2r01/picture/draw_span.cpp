/*
 * draw_span.cpp - painting the spans of figures into a picture.
 *
 *   PictureSpanSink::Span     one span, clipped to the picture
 *   draw_clipped_rast         a span limited to, or kept outside, two column limits
 *   RefuseWhileRecording      the painters' undo refusal (raster error 3)
 *   CountPaint                the painters' pack counters
 *
 * Tracers hand over spans in 64-bit coordinates, so a figure reaching far outside the
 * picture (or a caller's garbage) never wraps into it: rows outside the picture are
 * skipped, spans wholly left or right of it are skipped, and the rest is cut to columns
 * 0 .. columns - 1 before WriteSliceTPicture touches a tile.
 */
#include <algorithm>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/draw_span.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/rast/raster_error.h"

namespace kq2r01 {

bool PictureSpanSink::Span(int64_t row, int64_t first, int64_t last) {
  if (first > last || row < 0 || row >= static_cast<int64_t>(picture_->rows)) return true;
  const int64_t columns = picture_->columns;
  if (last < 0 || first >= columns) return true;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, columns - 1);
  return WriteSliceTPicture(picture_, static_cast<int>(row), static_cast<int>(first),
                            static_cast<int>(last), colour_) != 0;
}

bool RefuseWhileRecording(TPicture* picture, const char* name) {
  if (!tpRecording(picture)) return false;
  rastLogerr(kRasterErrUndoOn, name);
  return true;
}

void CountPaint(TPicture* picture, int colour) {
  tpPictureChanged(picture);
  if (colour != 0)
    ++picture->blackpack;
  else
    ++picture->whitepack;
}

}  // namespace kq2r01

extern "C" {

int draw_clipped_rast(TPicture* picture, int inside, int a, int b, int row, int x, int xx, int colour) {
  tpPictureChanged(picture);
  kq2r01::PictureSpanSink sink(picture, colour);
  const int lo = std::min(x, xx), hi = std::max(x, xx);
  if (inside) {
    const int s = std::max(a, lo), e = std::min(b, hi);
    if (s <= e && !sink.Span(row, s, e)) return 0;
    return 1;
  }
  if (lo < b && !sink.Span(row, lo, std::min(b, hi))) return 0;
  if (a < hi && !sink.Span(row, std::max(a, lo), hi)) return 0;
  return 1;
}

}  // extern "C"
