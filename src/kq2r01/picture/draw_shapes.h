/*
 * draw_shapes.h - painting figures into a tiled picture: rectangles, thin and fat
 * lines, parallelograms and caps, discs, circles, rings and arcs, polygons.
 *
 * Colour 0 paints white, any other value black. Every painter refuses while the picture
 * records undo (raster error 3 under its own name, result 0), and paints nothing outside
 * the picture: every span is clipped to the picture's rows and columns, so coordinates
 * far outside (or a figure wholly outside) are safe. A painter that paints black adds 1
 * to the picture's black-pack counter, white to its white-pack counter (the thin line and
 * the thin circle count nothing). A tile that cannot be allocated ends the painting with
 * result 0 (raster error 1) and the figure partly painted.
 *
 * See draw_rect_line.cpp, draw_fat_line.cpp, circle_disc.cpp, circle_ring.cpp and
 * polygon_fill.cpp.
 */
#ifndef KQ2R01_PICTURE_DRAW_SHAPES_H
#define KQ2R01_PICTURE_DRAW_SHAPES_H

#include <cstdint>

#include "src/kq2r01/picture/tpicture.h"

// The span edges of a parallelogram or a cap of a fat line's outline: the span of the
// first row, the rows to paint, and each edge's direction (dy > 0), step (dx / dy),
// remainder (dx mod dy, truncating) and error term.
struct TPictureSpanEdges {
  int32_t leftx, rightx;
  int32_t firstrow, lastrow;
  int32_t ldx, ldy, lstep, lrem, lerr;
  int32_t rdx, rdy, rstep, rrem, rerr;
};

// The centred arc of CenteredArcToThreePoints: centre, radius, start and end angle
// (radians, counter-clockwise as displayed).
struct TPictureCenteredArc {
  double cx, cy, radius, start, end;
};

// The per-row extent tables of a circle of outer radius R (DrawCircleTPicture traces
// them): rows = 2R + 3 entries each, entry i for row centre row + i - R - 1; outer left
// and right x as offsets from the centre column (left > right: no pixel in the row) and,
// for a ring or an outline, inner left and right x (both null for a disc).
struct TPictureCircleTables {
  int32_t rows;
  int32_t* outer_left;
  int32_t* outer_right;
  int32_t* inner_left;
  int32_t* inner_right;
};

// The ends of an arc: the sector from the direction of the start point to that of the
// end point, round in increasing angle (clockwise as displayed).
struct TPictureArcEnds {
  int32_t sx, sy, ex, ey;
};

extern "C" {
int FillRectangleTPicture(TPicture* picture, int x0, int y0, int x1, int y1, int colour);
int DrawThinLineTPicture(TPicture* picture, int x0, int y0, int x1, int y1, int colour);
int DrawFatLineTPicture(TPicture* picture, int x0, int y0, int x1, int y1, int width, int colour);
int FillParallelogramTPicture(TPicture* picture, TPictureSpanEdges* edges, int colour);
int ClipAndFillParallelogramTPicture(TPicture* picture, TPictureSpanEdges* edges, int colour);
int FillRhombusTPicture(TPicture* picture, TPictureSpanEdges* edges, int colour);
int ClipAndFillRhombusTPicture(TPicture* picture, TPictureSpanEdges* edges, int colour);

int DrawFilledCircleTPicture(TPicture* picture, int cx, int cy, int16_t radius, int colour);
int DrawThinCircleTPicture(TPicture* picture, int cx, int cy, int16_t radius, int colour);
int DrawCircleTPicture(TPicture* picture, int cx, int cy, int px, int py, int width, int sx, int sy,
                       int ex, int ey, int colour);
// DrawCircleTPicture with a dash pattern of count lengths along the circle through
// (px, py): positive lengths drawn, negative ones gaps, repeating from the arc's start
// (the column direction for a whole circle). No pattern (or one of no length) paints
// the plain circle.
int DrawDashedCircleTPicture(TPicture* picture, int cx, int cy, int px, int py, int width, int sx, int sy,
                             int ex, int ey, const int16_t* pattern, int count, int colour);
// Paints the tables of a circle round (cx, cy), limited to the arc when one is given
// (null: the whole circle), with the dash pattern laid along the circle of the radius
// when one is given, else through clip_circle. 1, or 0 when a tile fails.
int lt_circle(TPicture* picture, const TPictureArcEnds* arc, const int16_t* pattern, int count, int cx, int cy,
              const TPictureCircleTables* tables, int radius, int colour);
// Paints the first `rows` rows of the tables, limited to the arc when one is given.
int clip_circle(TPicture* picture, const TPictureArcEnds* arc, int cx, int cy, const TPictureCircleTables* tables,
                int rows, int colour);
int CenteredArcToThreePoints(const TPictureCenteredArc* arc, int16_t* x1, int16_t* y1, int16_t* x2,
                             int16_t* y2, int16_t* x3, int16_t* y3);
// Paints the span between x and xx on the row, limited to columns a .. b (inside flag
// set) or to the parts outside a .. b (flag clear), clipped to the picture. 1, or 0.
int draw_clipped_rast(TPicture* picture, int inside, int a, int b, int row, int x, int xx, int colour);

// vertices: (row, column) pairs ended by a pair whose column is negative; count is the
// number of 16-bit values before the end mark.
int FillPolygonTPicture(TPicture* picture, int16_t* vertices, int count, int colour);
}

// Largest outer radius DrawCircleTPicture traces (its extent tables hold 2R + 3 rows);
// larger circles are refused with raster error 8.
constexpr int kDrawCircleMaxRadius = 65535;

#endif
