/*
 * select_geometry.h - the small geometry of line and arc selection: the rounded integer
 * square root, the side of a line a point lies on, the circle through three points,
 * projection onto a circle, widening an arc at its ends, moving an arc to another
 * radius, an arc's bounding box, and the cut polygons that bound the band around an
 * indicated line or arc.
 *
 * Coordinates are pixel positions, x = column to the right, y = row downwards. Angles
 * are atan2(y - cy, x - cx), so they grow clockwise on the screen. Quadrants around a
 * centre: 0 (y < cy, x < cx), 1 (y >= cy, x < cx), 2 (y < cy, x >= cx), 3 (y >= cy,
 * x >= cx). An arc from S to E is the set of angles from E's angle increasing to S's.
 *
 * Precision: the circle through three points and the arc widening work in single
 * precision (float), as the selection was tuned with; results may differ from a double
 * computation by one pixel at truncation boundaries.
 *
 * Decisions:
 *   - sqrti forms its rounding test in 64 bits, so every int32 argument (distances up to
 *     the whole 32767-pixel range, directions scaled to 32767) gets the rounded root;
 *     32-bit products overflow beyond about 4634.
 *   - ThreePointToCenteredArc decides collinearity exactly in integers, and answers 0
 *     (outputs 0, "cannot select") when the centre lies outside -32768 .. 32767 or the
 *     radius exceeds 32767: an int16 radius or centre would otherwise wrap and the band
 *     would be cut around the wrong circle. Arc selection further refuses a radius whose
 *     band (r + 30) leaves the 16-bit range.
 *   - Polygon outputs are (row, column) int16 pairs ended by (-1, -1); the buffers must
 *     hold kVectorCutPolygonPairs / kArcCutPolygonPairs pairs (the clipper's most for the
 *     corner count, plus the vertex the polygon filler writes past the end).
 *   - The cut-polygon builders set the raster clip window (to the picture, rows first for
 *     the arc) and leave it set.
 */
#ifndef KQ2R01_RECOG_SELECT_GEOMETRY_H
#define KQ2R01_RECOG_SELECT_GEOMETRY_H

#include <cstdint>

#include "src/kq2r01/picture/clip_window.h"

struct TPicture;

// Shared constants of line, circle and arc selection.
constexpr int16_t kSelectBandHalfWidth = 30;      // band reaches this far around the figure
constexpr int16_t kSelectCrossingTolerance = 7;   // how far a crossing run may lie off the figure

// Corner buffers (int32 pairs, one more than the corners for the clipper's copy).
constexpr int32_t kVectorCutCornerPairs = 5;
constexpr int32_t kArcCutCornerPairs = 10;
// Polygon outputs (int16 pairs).
constexpr int32_t kVectorCutPolygonPairs = RastClipPolygonRoom(4) + 1;
constexpr int32_t kArcCutPolygonPairs = RastClipPolygonRoom(9) + 1;

extern "C" {
int32_t sqrti(int32_t n);
int32_t point_left_of_line(int16_t ax, int16_t ay, int16_t bx, int16_t by, int16_t px,
                           int16_t py);
int32_t ThreePointToCenteredArc(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                                int16_t y3, int32_t* cx, int32_t* cy, int16_t* r);
int32_t project_point_onto_acircle(int16_t px, int16_t py, int16_t cx, int16_t cy, int16_t r,
                                   int16_t* x, int16_t* y);
int32_t modify_arc_end_points(int16_t cx, int16_t cy, int16_t sx, int16_t sy, int16_t ex,
                              int16_t ey, int16_t* sx2, int16_t* sy2, int16_t* ex2,
                              int16_t* ey2, int16_t w, int16_t r);
void modify_arc_radius(int16_t cx, int16_t cy, int16_t sx, int16_t sy, int16_t ex, int16_t ey,
                       int16_t* sx2, int16_t* sy2, int16_t* ex2, int16_t* ey2, int16_t r,
                       int16_t r2);
void min_max_arc(int16_t sx, int16_t sy, int16_t ex, int16_t ey, int16_t cx, int16_t cy,
                 int32_t* xmin, int32_t* ymin, int32_t* xmax, int32_t* ymax, int16_t radius);
// corners: kVectorCutCornerPairs int32 (x, y) pairs; polygon: kVectorCutPolygonPairs pairs.
void build_vector_cut_polygon(const TPicture* picture, int16_t x1, int16_t y1, int16_t x2,
                              int16_t y2, int16_t w, int16_t* xmin, int16_t* ymin,
                              int16_t* xmax, int16_t* ymax, int32_t* corners,
                              int16_t* polygon, int32_t* transposed);
// corners: kArcCutCornerPairs int32 pairs; polygon: kArcCutPolygonPairs pairs.
void build_arc_cut_polygon(const TPicture* picture, int16_t cx, int16_t cy, int16_t sx,
                           int16_t sy, int16_t ex, int16_t ey, int16_t* xmin, int16_t* ymin,
                           int16_t* xmax, int16_t* ymax, int16_t w, int16_t r,
                           int32_t* corners, int16_t* polygon);
}

namespace kq2r01::recog {
// The square root of |n| rounded to the nearest integer, for any 64-bit n.
int64_t SqrtRound64(int64_t n);
// Quadrant of (x, y) around (cx, cy) as numbered above.
inline int ArcQuadrant(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  return (y >= cy ? 1 : 0) | (x >= cx ? 2 : 0);
}
}  // namespace kq2r01::recog

#endif
