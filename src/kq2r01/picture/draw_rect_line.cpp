/*
 * draw_rect_line.cpp - filled rectangles and one-pixel lines.
 *
 *   FillRectangleTPicture, FillAsNecessary     rectangles, tile by tile
 *   TraceThinLine, DrawThinLineTPicture        one-pixel lines as run slices
 *
 * A rectangle is painted per tile, not per row: the tiles it covers wholly (those not in
 * its first or last tile row or tile column) become uniform slots of the colour without
 * touching a pixel, their tiles freed; the border tiles are painted as column bands
 * (FillBlackInTile / FillWhiteInTile), a uniform slot of the other colour first becoming a
 * tile of its own. A large rectangle therefore costs its border, and a picture edge tile
 * is never painted beyond the picture's last row or column.
 *
 * A thin line is one slice per row (the run-slice form of the midpoint line): with
 * dy = y1 - y0 >= 0 and dx = x1 - x0, a flat line (|dx| > dy) puts columns
 * floor((k u + h) / m) .. floor(((k + 1) u + h) / m) - 1 in row k with m = dy + 1,
 * u = |dx| + 1, h = m / 2, and a steep one the single column floor((k u + h) / m) with
 * m = dy, u = |dx|; columns are mirrored about x0 for dx < 0. Each row is computed on its
 * own, so only the rows inside the picture are visited.
 */
#include <algorithm>
#include <cstdlib>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/draw_span.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tile_ops.h"
#include "src/kq2r01/rast/raster_error.h"

namespace {

// The fill state of the rectangle being painted.
struct FillState {
  TPictureSlot desired_tile_color;    // uniform slot value of the painting colour
  TPictureSlot opposite_tile_color;   // the other uniform value
  uint32_t opposite_fill_color;       // row word of the other colour
  void (*fill_color_function)(uint32_t*, int, int, int, int);
};
FillState g_fill;

void SetFillState(int colour) {
  if (colour != 0)
    g_fill = {kTPictureBlackSlot, kTPictureWhiteSlot, 0u, FillBlackInTile};
  else
    g_fill = {kTPictureWhiteSlot, kTPictureBlackSlot, 0xFFFFFFFFu, FillWhiteInTile};
}

}  // namespace

// Paints columns column .. column + width - 1 of rows row .. row + count - 1 of one
// tile with the current fill state. 1, or 0 when a tile cannot be allocated.
static int FillAsNecessary(TPictureSlot* slot, int column, int width, int row, int count) {
  const TPictureSlot v = slotValue(*slot);
  if (v == g_fill.desired_tile_color) return 1;
  if (v == g_fill.opposite_tile_color) {
    uint32_t* tile = AllocTPictureTile(g_fill.opposite_fill_color);
    if (!tile) return 0;
    *slot = tileSlot(tile);
  }
  g_fill.fill_color_function(slotTile(*slot), column, width, row, count);
  return 1;
}

namespace kq2r01 {

bool TraceThinLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, SpanSink& sink) {
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (y0 == y1) return sink.Span(y0, std::min(x0, x1), std::max(x0, x1));
  const int64_t dy = y1 - y0, dx = x1 - x0, adx = dx < 0 ? -dx : dx;
  const int64_t sign = dx < 0 ? -1 : 1;
  const bool flat = adx > dy;
  const int64_t m = flat ? dy + 1 : dy, u = flat ? adx + 1 : adx, h = m / 2;
  const int64_t kfirst = std::max<int64_t>(0, sink.FirstRow() - y0);
  const int64_t klast = std::min<int64_t>(dy, sink.LastRow() - y0);
  for (int64_t k = kfirst; k <= klast; ++k) {
    // k and u may both take 32 bits: the products need more than 64.
    const int64_t a = static_cast<int64_t>((static_cast<__int128>(k) * u + h) / m);
    const int64_t b = flat ? static_cast<int64_t>((static_cast<__int128>(k + 1) * u + h) / m) - 1 : a;
    const int64_t first = sign > 0 ? x0 + a : x0 - b, last = sign > 0 ? x0 + b : x0 - a;
    if (!sink.Span(y0 + k, first, last)) return false;
  }
  return true;
}

}  // namespace kq2r01

extern "C" {

/* FillRectangleTPicture: fills columns x0 .. x1 of rows y0 .. y1 (inclusive), cut to the
 * picture. 1 (also when nothing of it lies inside), or 0 when a tile cannot be allocated
 * (the rectangle partly painted) or the picture records undo (error 3). */
int FillRectangleTPicture(TPicture* picture, int x0, int y0, int x1, int y1, int colour) {
  tpPictureChanged(picture);
  if (kq2r01::RefuseWhileRecording(picture, "FillRectangleTPicture")) return 0;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min<int64_t>(x1, static_cast<int64_t>(picture->columns) - 1);
  y1 = std::min<int64_t>(y1, static_cast<int64_t>(picture->rows) - 1);
  if (x0 > x1 || y0 > y1) return 1;
  SetFillState(colour);
  const int tc0 = x0 / kTileSize, tc1 = x1 / kTileSize;
  const int tr0 = y0 / kTileSize, tr1 = y1 / kTileSize;
  for (int tr = tr0; tr <= tr1; ++tr) {
    const int r0 = tr == tr0 ? y0 % kTileSize : 0;
    const int r1 = tr == tr1 ? y1 % kTileSize : kTileSize - 1;
    const bool border_row = tr == tr0 || tr == tr1;
    for (int tc = tc0; tc <= tc1; ++tc) {
      TPictureSlot* slot = tpSlot(picture, tr, tc);
      if (!border_row && tc != tc0 && tc != tc1) {
        tpSlotFreeTile(*slot);
        *slot = g_fill.desired_tile_color;
        continue;
      }
      const int c0 = tc == tc0 ? x0 % kTileSize : 0;
      const int c1 = tc == tc1 ? x1 % kTileSize : kTileSize - 1;
      if (!FillAsNecessary(slot, c0, c1 - c0 + 1, r0, r1 - r0 + 1)) return 0;
    }
  }
  kq2r01::CountPaint(picture, colour);
  return 1;
}

/* DrawThinLineTPicture: a one-pixel line from (x0, y0) to (x1, y1), both ends included,
 * clipped to the picture. 1, or 0 on a failed tile or under undo recording (error 3). */
int DrawThinLineTPicture(TPicture* picture, int x0, int y0, int x1, int y1, int colour) {
  tpPictureChanged(picture);
  if (kq2r01::RefuseWhileRecording(picture, "DrawThinLineTPicture")) return 0;
  kq2r01::PictureSpanSink sink(picture, colour);
  return kq2r01::TraceThinLine(x0, y0, x1, y1, sink) ? 1 : 0;
}

}  // extern "C"
