/*
 * polygon_fill.h - scan conversion of a polygon into spans (the edge-list module of
 * FillPolygonTPicture, declared in draw_shapes.h).
 */
#ifndef KQ2R01_PICTURE_POLYGON_FILL_H
#define KQ2R01_PICTURE_POLYGON_FILL_H

#include <cstdint>

struct TPolygonState;

extern "C" {
// vertices: (row, column) pairs ended by a pair whose column is negative, read up to
// count 16-bit values. Null when memory runs out or the polygon is unusable (fewer than
// 3 vertices, fewer than 2 sides that are not horizontal, two identical sides).
TPolygonState* polyNewPoly(const int16_t* vertices, int count);
// The next span (row, first and last column, inclusive): 1, or 0 when none is left.
int polyRun(TPolygonState* state, int* row, int* first, int* last);
// The next edge crossing of the current row (kind in: < 0 asks for a span start, else an
// end; out: -1 the edge begins here, 0 passes, 1 ends here). 1, or 0 past the last row.
int polyPnt(TPolygonState* state, int* column, int* kind);
void polyDestroyPoly(TPolygonState* state);
}

#endif
