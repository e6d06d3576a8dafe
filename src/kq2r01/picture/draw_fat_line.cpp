/*
 * draw_fat_line.cpp - lines of a given width: the outline rectangle of the segment,
 * painted as a top cap, a parallelogram and a bottom cap.
 *
 *   TraceFatLine, DrawFatLineTPicture                the line
 *   calc_bounding_box_of_line                        the outline's corners, in fixed point
 *   FillParallelogramTPicture, ClipAndFill...        rows between two parallel edges
 *   FillRhombusTPicture, ClipAndFillRhombus...       rows between two edges of a corner
 *
 * A horizontal or vertical line (or a point) is a filled rectangle exactly width pixels
 * across, starting width / 2 before the line's row or column. A sloped line is the
 * rectangle of that width round the segment: its corners are computed in fixed point
 * (2048 units per pixel) and rounded to pixels, halves away from zero. From the top
 * corner two edges run down, one along the segment (a long side) and one across it (a
 * short side); at each of the two middle corners one edge turns; both meet at the bottom
 * corner. Each piece is painted row by row between its left and right edge, each edge
 * stepped by integer digital differential analysis (x advances by dx / dy with a carried
 * error), so the row loops use no floating point. At each middle corner's row both span
 * ends restart from the values computed for that corner, so the pixels painted inside the
 * picture do not depend on how much of the line lies outside it; rows outside the
 * picture are skipped in one jump, not stepped through.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/draw_span.h"
#include "src/kq2r01/rast/raster_error.h"

namespace {

constexpr int64_t kUnit = 2048;      // fixed-point units per pixel
constexpr int64_t kHalfUnit = 1024;

// v rounded to the nearest integer, halves away from zero.
int64_t RoundAway(double v) { return static_cast<int64_t>(v < 0 ? v - 0.5 : v + 0.5); }
// Fixed point back to whole pixels, halves away from zero.
int64_t ToPixel(int64_t v) { return v >= 0 ? (v + kHalfUnit) / kUnit : (v - kHalfUnit) / kUnit; }

// One edge of a span, stepped row by row.
struct EdgeStep {
  int64_t x, dx, dy, step, rem, err;
  void Start(int64_t x0, int64_t ddx, int64_t ddy) {
    x = x0;
    dx = ddx;
    dy = ddy < 1 ? 1 : ddy;
    step = dx / dy;
    rem = dx % dy;
    err = dx < 0 ? -(dy / 2) : dy / 2;
  }
  void Next() {
    err += rem;
    x += step;
    if (dx < 0) {
      if (err <= -dy) {
        err += dy;
        x -= 1;
      }
    } else if (err >= dy) {
      err -= dy;
      x += 1;
    }
  }
  // k rows at once: the same as k calls of Next.
  void Skip(int64_t k) {
    if (k <= 0) return;
    const __int128 total = static_cast<__int128>(err) + static_cast<__int128>(k) * rem;
    x += static_cast<int64_t>(static_cast<__int128>(k) * step);
    if (dx < 0) {
      const __int128 c = -total / dy;
      x -= static_cast<int64_t>(c);
      err = static_cast<int64_t>(total + c * dy);
    } else {
      const __int128 c = total / dy;
      x += static_cast<int64_t>(c);
      err = static_cast<int64_t>(total - c * dy);
    }
  }
};

// The span-edges record is 32-bit; the tracer works on 64-bit edges.
struct Piece {
  EdgeStep left, right;
  int64_t first, last;
};

// Paints the rows of a piece. A cap (rhombus) paints a row only while its left x is not
// right of its right x. With clip, rows outside the sink's rows are skipped in one jump.
bool RunPiece(Piece& p, kq2r01::SpanSink& sink, bool rhombus, bool clip) {
  int64_t row = p.first, last = p.last;
  if (clip) {
    if (row < sink.FirstRow()) {
      const int64_t k = std::min(sink.FirstRow(), last + 1) - row;
      p.left.Skip(k);
      p.right.Skip(k);
      row += k;
    }
    last = std::min(last, sink.LastRow());
  }
  for (; row <= last; ++row) {
    if ((!rhombus || p.left.x <= p.right.x) && !sink.Span(row, p.left.x, p.right.x)) return false;
    p.left.Next();
    p.right.Next();
  }
  if (row <= p.last) {  // clipped at the sink's last row
    p.left.Skip(p.last + 1 - row);
    p.right.Skip(p.last + 1 - row);
  }
  p.first = p.last + 1;
  return true;
}

Piece FromRecord(const TPictureSpanEdges& e) {
  Piece p;
  p.left = {e.leftx, e.ldx, e.ldy < 1 ? 1 : e.ldy, e.lstep, e.lrem, e.lerr};
  p.right = {e.rightx, e.rdx, e.rdy < 1 ? 1 : e.rdy, e.rstep, e.rrem, e.rerr};
  p.first = e.firstrow;
  p.last = e.lastrow;
  return p;
}

void ToRecord(const Piece& p, TPictureSpanEdges* e) {
  e->leftx = static_cast<int32_t>(p.left.x);
  e->rightx = static_cast<int32_t>(p.right.x);
  e->lerr = static_cast<int32_t>(p.left.err);
  e->rerr = static_cast<int32_t>(p.right.err);
  e->firstrow = static_cast<int32_t>(p.first);
}

int FillRecord(TPicture* picture, TPictureSpanEdges* edges, int colour, bool rhombus, bool clip,
               const char* name) {
  tpPictureChanged(picture);
  if (kq2r01::RefuseWhileRecording(picture, name)) return 0;
  kq2r01::PictureSpanSink sink(picture, colour);
  Piece p = FromRecord(*edges);
  const bool ok = RunPiece(p, sink, rhombus, clip);
  ToRecord(p, edges);
  return ok ? 1 : 0;
}

}  // namespace

// The outline of a sloped line (y0 < y1, x0 != x1) of width w: its four corners in
// whole pixels, the span at each middle corner's row, and the edge directions.
struct FatLineOutline {
  int64_t tx, ty;               // top corner
  int64_t ux, uy, lx, ly;       // upper and lower middle corner
  int64_t bx, by;               // bottom corner
  bool upper_on_left;           // the upper middle corner is on the left chain
  int64_t udist, ldist;         // span widths at the middle corners' rows
  int64_t long_dx, long_dy;     // along the segment
  int64_t short_dx, short_dy;   // across it, pointing down
};

static void calc_bounding_box_of_line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int w, int64_t dx,
                               int64_t dy, FatLineOutline* o) {
  const double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  const int64_t ox = RoundAway(static_cast<double>(dy) * w * kHalfUnit / len);
  const int64_t oy = RoundAway(static_cast<double>(dx) * w * kHalfUnit / len);
  const int64_t X0 = x0 * kUnit, Y0 = y0 * kUnit, X1 = x1 * kUnit, Y1 = y1 * kUnit;
  const int64_t s = dx >= 1 ? 1 : -1;
  // Top, first middle corner A (across from the top at the first end), second middle
  // corner D (along from the top), bottom.
  const int64_t T[2] = {X0 + s * ox, Y0 - s * oy}, A[2] = {X0 - s * ox, Y0 + s * oy};
  const int64_t D[2] = {X1 + s * ox, Y1 - s * oy}, B[2] = {X1 - s * ox, Y1 + s * oy};
  // For dx > 0 the chain through A is the left one; for dx < 0 the right one.
  const bool a_upper = A[1] <= D[1];
  const bool a_on_left = dx > 0;
  const int64_t* U = a_upper ? A : D;
  const int64_t* L = a_upper ? D : A;
  o->tx = ToPixel(T[0]);
  o->ty = ToPixel(T[1]);
  o->ux = ToPixel(U[0]);
  o->uy = ToPixel(U[1]);
  o->lx = ToPixel(L[0]);
  o->ly = ToPixel(L[1]);
  o->bx = ToPixel(B[0]);
  o->by = ToPixel(B[1]);
  o->upper_on_left = a_upper == a_on_left;
  // The middle piece lies between the two long sides when A is the upper corner, else
  // between the two short sides; its width along a row follows from that.
  const double dist = a_upper ? w * len / std::fabs(static_cast<double>(dy))
                              : len * len / std::fabs(static_cast<double>(dx));
  o->udist = o->ldist = ToPixel(RoundAway(dist * kUnit));
  o->long_dx = dx;
  o->long_dy = dy;
  o->short_dx = dx > 0 ? -dy : dy;
  o->short_dy = dx > 0 ? dx : -dx;
}

namespace kq2r01 {

bool TraceFatLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int width, SpanSink& sink) {
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (y0 == y1 || x0 == x1) {
    // A rectangle exactly width pixels across.
    const int64_t half = width / 2;
    int64_t c0 = std::min(x0, x1), c1 = std::max(x0, x1), r0 = y0, r1 = y1;
    if (y0 == y1 && x0 != x1) {
      r0 = y0 - half;
      r1 = r0 + width - 1;
    } else {
      c0 = x0 - half;
      c1 = c0 + width - 1;
    }
    for (int64_t r = std::max(r0, sink.FirstRow()); r <= std::min(r1, sink.LastRow()); ++r)
      if (!sink.Span(r, c0, c1)) return false;
    return true;
  }
  FatLineOutline o;
  calc_bounding_box_of_line(x0, y0, x1, y1, width, x1 - x0, y1 - y0, &o);
  // The sides leaving the top corner and leaving each middle corner, per chain. The
  // chain through A starts with a short side; the chain through D with a long one.
  const bool a_left = x1 - x0 > 0;
  const int64_t ldx0 = a_left ? o.short_dx : o.long_dx, ldy0 = a_left ? o.short_dy : o.long_dy;
  const int64_t ldx1 = a_left ? o.long_dx : o.short_dx, ldy1 = a_left ? o.long_dy : o.short_dy;
  const int64_t rdx0 = a_left ? o.long_dx : o.short_dx, rdy0 = a_left ? o.long_dy : o.short_dy;
  const int64_t rdx1 = a_left ? o.short_dx : o.long_dx, rdy1 = a_left ? o.short_dy : o.long_dy;

  Piece top;
  top.left.Start(o.tx, ldx0, ldy0);
  top.right.Start(o.tx, rdx0, rdy0);
  top.first = o.ty;
  top.last = o.uy - 1;
  if (top.first <= top.last && !RunPiece(top, sink, true, true)) return false;

  // The middle: the upper corner's chain turns there.
  Piece mid;
  const int64_t ufar = o.upper_on_left ? o.ux + o.udist : o.ux - o.udist;
  if (o.upper_on_left) {
    mid.left.Start(o.ux, ldx1, ldy1);
    mid.right.Start(ufar, rdx0, rdy0);
  } else {
    mid.left.Start(ufar, ldx0, ldy0);
    mid.right.Start(o.ux, rdx1, rdy1);
  }
  mid.first = o.uy;
  mid.last = o.ly - 1;
  if (mid.first <= mid.last && !RunPiece(mid, sink, false, true)) return false;

  // The bottom cap: both chains on their second sides.
  Piece bottom;
  const bool lower_on_left = !o.upper_on_left;
  const int64_t lfar = lower_on_left ? o.lx + o.ldist : o.lx - o.ldist;
  bottom.left.Start(lower_on_left ? o.lx : lfar, ldx1, ldy1);
  bottom.right.Start(lower_on_left ? lfar : o.lx, rdx1, rdy1);
  bottom.first = o.ly;
  bottom.last = o.by;
  if (bottom.first <= bottom.last && !RunPiece(bottom, sink, true, true)) return false;
  return true;
}

}  // namespace kq2r01

extern "C" {

int FillParallelogramTPicture(TPicture* picture, TPictureSpanEdges* edges, int colour) {
  return FillRecord(picture, edges, colour, false, false, "FillParallelogramTPicture");
}

int ClipAndFillParallelogramTPicture(TPicture* picture, TPictureSpanEdges* edges, int colour) {
  return FillRecord(picture, edges, colour, false, true, "ClipAndFillParallelogramTPicture");
}

int FillRhombusTPicture(TPicture* picture, TPictureSpanEdges* edges, int colour) {
  return FillRecord(picture, edges, colour, true, false, "FillRhombusTPicture");
}

int ClipAndFillRhombusTPicture(TPicture* picture, TPictureSpanEdges* edges, int colour) {
  return FillRecord(picture, edges, colour, true, true, "ClipAndFillRhombusTPicture");
}

/* DrawFatLineTPicture: a line of the given width from (x0, y0) to (x1, y1), flat ends,
 * centred on the segment, clipped to the picture. 1 (also when the line lies wholly
 * outside), or 0 on a failed tile or under undo recording (error 3). */
int DrawFatLineTPicture(TPicture* picture, int x0, int y0, int x1, int y1, int width, int colour) {
  tpPictureChanged(picture);
  if (kq2r01::RefuseWhileRecording(picture, "DrawFatLineTPicture")) return 0;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (y0 == y1 || x0 == x1) {
    // Whole tiles of a wide rectangle become uniform slots.
    const int64_t half = width / 2;
    int64_t c0 = std::min(x0, x1), c1 = std::max(x0, x1), r0 = y0, r1 = y1;
    if (y0 == y1 && x0 != x1) {
      r0 = y0 - half;
      r1 = r0 + width - 1;
    } else {
      c0 = x0 - half;
      c1 = c0 + width - 1;
    }
    const int64_t cols = picture->columns, rows = picture->rows;
    if (c1 < 0 || r1 < 0 || c0 >= cols || r0 >= rows || c0 > c1 || r0 > r1) return 1;
    const int rc = FillRectangleTPicture(picture, static_cast<int>(std::max<int64_t>(c0, 0)),
                                         static_cast<int>(std::max<int64_t>(r0, 0)),
                                         static_cast<int>(std::min(c1, cols - 1)),
                                         static_cast<int>(std::min(r1, rows - 1)), colour);
    return rc;
  }
  FatLineOutline o;
  calc_bounding_box_of_line(x0, y0, x1, y1, width, int64_t{x1} - x0, int64_t{y1} - y0, &o);
  const int64_t minx = std::min({o.tx, o.ux, o.lx, o.bx}), maxx = std::max({o.tx, o.ux, o.lx, o.bx});
  if (maxx < 0 || minx >= static_cast<int64_t>(picture->columns) || o.by < 0 ||
      o.ty >= static_cast<int64_t>(picture->rows))
    return 1;
  kq2r01::PictureSpanSink sink(picture, colour);
  if (!kq2r01::TraceFatLine(x0, y0, x1, y1, width, sink)) return 0;
  kq2r01::CountPaint(picture, colour);
  return 1;
}

}  // extern "C"
