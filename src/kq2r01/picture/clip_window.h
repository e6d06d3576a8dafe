/*
 * clip_window.h - clipping of lines and polygons against the raster clip window.
 *
 * The clip window is one inclusive rectangle held process-wide (16-bit columns and
 * rows, initially 0, 0, 32767, 32767). The editing interface and the recognition set
 * it to the picture (0, 0, columns - 1, rows - 1) before they clip what they draw.
 * Segments come in as 32-bit ends and go out as 16-bit ends; polygons come in as
 * 32-bit (x, y) pairs and go out as 16-bit (x, y) pairs ended by -1, -1.
 */
#ifndef KQ2R01_PICTURE_CLIP_WINDOW_H
#define KQ2R01_PICTURE_CLIP_WINDOW_H

#include <cstdint>
#include <vector>

// Outcode bits of a point against the window.
constexpr int32_t kClipLeft = 1;    // x < xmin
constexpr int32_t kClipRight = 2;   // x > xmax
constexpr int32_t kClipTop = 4;     // y < ymin
constexpr int32_t kClipBottom = 8;  // y > ymax

// Sides of the window, as returned by rast_clip_line_point.
constexpr int32_t kSideLeft = 1;
constexpr int32_t kSideTop = 2;
constexpr int32_t kSideRight = 3;
constexpr int32_t kSideBottom = 4;

// A segment as handed to the clippers: x0, y0, x1, y1.
struct RastClipSegment {
  int32_t x0, y0, x1, y1;
};

// The most (x, y) pairs rast_clip_polygon writes for a polygon of n vertices,
// the ending pair -1, -1 included. Callers size the output buffer with it.
constexpr int32_t RastClipPolygonRoom(int32_t n) { return 6 * n + 5; }

extern "C" {
int32_t rast_clip_window_set(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);
int32_t rast_clip_window_code(int32_t x, int32_t y);
// Puts point where seg (as given) meets the window boundary chosen by code (top and
// bottom first). Returns the side number.
int32_t rast_clip_line_point(const RastClipSegment* seg, int32_t code, int32_t point[2]);
// in: x0, y0, x1, y1; out: the visible part. 1, or 0 when the segment misses.
int32_t rast_clip_line(const int32_t in[4], int16_t out[4]);
// 0 inside; > 0 misses (enter and leave are the outer regions of the ends);
// -1 crosses (clipped is the visible part, enter and leave the sides moved through).
int32_t rast_clip_poly_line(const RastClipSegment* edge, RastClipSegment* clipped,
                            int32_t* enter, int32_t* leave);
// points: count (x, y) pairs with room for one more; out: room for
// RastClipPolygonRoom(count) pairs. Returns the number of points written before -1, -1.
int32_t rast_clip_polygon(int32_t* points, int16_t* out, int32_t count);
}

namespace kq2r01 {
// The current window, for the painters and for tests.
struct ClipWindow {
  int16_t xmin, ymin, xmax, ymax;
};
ClipWindow ClipWindowGet();
// rast_clip_polygon into a vector of (x, y) pairs without the ending pair.
std::vector<int16_t> ClipPolygon(const std::vector<int32_t>& points);
}  // namespace kq2r01

#endif
