/*
 * clip_window.cpp - the raster clip window and the clipping of lines and polygons.
 *
 *   rast_clip_window_set, rast_clip_window_code    the window and outcodes
 *   rast_clip_line_point, rast_clip_line           segments (outcode method)
 *   rast_clip_poly_line, rast_clip_polygon         polygons (edge walk with corners)
 *
 * The window is process-wide state: four 16-bit bounds and its corners stored twice
 * in a row (top-left, top-right, bottom-right, bottom-left, then again), so that a
 * walk round the window can run past the fourth corner.
 *
 * Segments are clipped by the outcode method: an end outside is moved onto the
 * boundary line its outcode names (top and bottom first), the crossing computed from
 * the segment as given and rounded half away from zero, until both ends are inside
 * or both lie beyond one boundary. Products are formed in 128 bits, so any 32-bit
 * segment clips exactly.
 *
 * Polygons are clipped by walking their edges. An edge inside is kept; an edge that
 * crosses the window gives its visible part; an edge that misses adds to a winding sum
 * the number of outer regions (eight round the window: left, top-left, top, top-right,
 * right, bottom-right, bottom, bottom-left) it passes, clockwise positive as displayed.
 * When the polygon comes back in, the window corners between the side it left by and
 * the side it enters by are put in, going round in the direction of the sum. The
 * parts of crossing edges that run outside count towards the sum too, so a vertex that
 * sits beyond a corner between an edge that leaves and one that comes back keeps that
 * corner. A miss between opposite regions is settled by which side of the edge the
 * window lies on. A polygon that misses the window but winds round it becomes the four
 * corners, whichever way it winds.
 */
#include "src/kq2r01/picture/clip_window.h"

#include <cstdlib>

namespace {

struct WindowState {
  int16_t xmin = 0, ymin = 0, xmax = 32767, ymax = 32767;
  int16_t corner[8][2] = {{0, 0}, {32767, 0}, {32767, 32767}, {0, 32767},
                          {0, 0}, {32767, 0}, {32767, 32767}, {0, 32767}};
};
WindowState g_window;

// Outer region of an outcode: 1 left, 2 top-left, 3 top, 4 top-right, 5 right,
// 6 bottom-right, 7 bottom, 8 bottom-left; 0 inside (3 and 7 cannot occur).
constexpr int32_t kRegionOfCode[11] = {0, 1, 5, 0, 3, 2, 4, 0, 7, 8, 6};

// The outer region that lies beyond a side of the window.
constexpr int32_t RegionOfSide(int32_t side) { return 2 * side - 1; }

// num / den rounded to the nearest integer, halves away from zero (den != 0). Products
// of two 33-bit differences need more than 64 bits.
int64_t RoundDiv(__int128 num, __int128 den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const __int128 mag = (2 * (num < 0 ? -num : num) + den) / (2 * den);
  return static_cast<int64_t>(num < 0 ? -mag : mag);
}

// A region difference brought into -3 .. 4.
int32_t WrapRegionDelta(int32_t d) {
  while (d > 4) d -= 8;
  while (d < -3) d += 8;
  return d;
}

// Clockwise (+4) or counter-clockwise (-4), as displayed with rows growing downward,
// for an edge between opposite outer regions: clockwise when the window centre lies
// to the right of the edge's direction.
int32_t HalfTurn(const RastClipSegment& e) {
  const __int128 dx = static_cast<__int128>(e.x1) - e.x0;
  const __int128 dy = static_cast<__int128>(e.y1) - e.y0;
  const __int128 cx2 = static_cast<__int128>(g_window.xmin) + g_window.xmax - 2 * static_cast<__int128>(e.x0);
  const __int128 cy2 = static_cast<__int128>(g_window.ymin) + g_window.ymax - 2 * static_cast<__int128>(e.y0);
  return dx * cy2 - dy * cx2 > 0 ? 4 : -4;
}

// Moves at most this many times per end; a segment grazing a corner within rounding
// could otherwise bounce between the two boundary lines.
constexpr int kMaxMovesPerEnd = 4;

// The outcode method over both ends. Returns 1 with the moved segment and the sides
// of the last move of each end (0 when that end did not move), or 0 on a miss.
int32_t ClipSegment(const RastClipSegment& seg, RastClipSegment* out, int32_t* side0, int32_t* side1) {
  int32_t p0[2] = {seg.x0, seg.y0};
  int32_t p1[2] = {seg.x1, seg.y1};
  int32_t c0 = rast_clip_window_code(p0[0], p0[1]);
  int32_t c1 = rast_clip_window_code(p1[0], p1[1]);
  *side0 = *side1 = 0;
  int moves0 = 0, moves1 = 0;
  for (;;) {
    if (c0 == 0 && c1 == 0) {
      *out = RastClipSegment{p0[0], p0[1], p1[0], p1[1]};
      return 1;
    }
    if ((c0 & c1) != 0) return 0;
    if (c0 != 0) {
      if (++moves0 > kMaxMovesPerEnd) return 0;
      *side0 = rast_clip_line_point(&seg, c0, p0);
      c0 = rast_clip_window_code(p0[0], p0[1]);
    } else {
      if (++moves1 > kMaxMovesPerEnd) return 0;
      *side1 = rast_clip_line_point(&seg, c1, p1);
      c1 = rast_clip_window_code(p1[0], p1[1]);
    }
  }
}

// Puts the window corners passed going round from the side the polygon left by (s),
// w regions in all (clockwise positive). w is twice the number of sides passed, plus
// whole turns; a polygon that winds round the window more than once keeps one turn.
template <typename Put>
void PutCorners(int32_t s, int32_t w, Put put) {
  int32_t n = (w < 0 ? -w : w) / 2;
  while (n > 4) n -= 4;
  for (int32_t i = 0; i < n; ++i) {
    // Clockwise from side s the next corner is corner s - 1 (corner 0 is top-left);
    // counter-clockwise it is corner s - 2.
    const int32_t k = w > 0 ? (s - 1 + i) % 4 : (s + 6 - i) % 4;
    put(g_window.corner[k][0], g_window.corner[k][1]);
  }
}

}  // namespace

extern "C" {

int32_t rast_clip_window_set(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
  WindowState& w = g_window;
  w.xmin = static_cast<int16_t>(xmin);
  w.ymin = static_cast<int16_t>(ymin);
  w.xmax = static_cast<int16_t>(xmax);
  w.ymax = static_cast<int16_t>(ymax);
  const int16_t c[4][2] = {{w.xmin, w.ymin}, {w.xmax, w.ymin}, {w.xmax, w.ymax}, {w.xmin, w.ymax}};
  for (int i = 0; i < 8; ++i) {
    w.corner[i][0] = c[i % 4][0];
    w.corner[i][1] = c[i % 4][1];
  }
  return 4;
}

int32_t rast_clip_window_code(int32_t x, int32_t y) {
  int32_t code = 0;
  if (y > g_window.ymax)
    code = kClipBottom;
  else if (y < g_window.ymin)
    code = kClipTop;
  if (x > g_window.xmax)
    code |= kClipRight;
  else if (x < g_window.xmin)
    code |= kClipLeft;
  return code;
}

int32_t rast_clip_line_point(const RastClipSegment* seg, int32_t code, int32_t point[2]) {
  const int64_t x0 = seg->x0, y0 = seg->y0, dx = int64_t{seg->x1} - x0, dy = int64_t{seg->y1} - y0;
  if (code & (kClipTop | kClipBottom)) {
    const int64_t y = (code & kClipTop) ? g_window.ymin : g_window.ymax;
    point[0] = static_cast<int32_t>(x0 + RoundDiv(static_cast<__int128>(dx) * (y - y0), dy));
    point[1] = static_cast<int32_t>(y);
    return (code & kClipTop) ? kSideTop : kSideBottom;
  }
  const int64_t x = (code & kClipLeft) ? g_window.xmin : g_window.xmax;
  point[0] = static_cast<int32_t>(x);
  point[1] = static_cast<int32_t>(y0 + RoundDiv(static_cast<__int128>(dy) * (x - x0), dx));
  return (code & kClipLeft) ? kSideLeft : kSideRight;
}

int32_t rast_clip_line(const int32_t in[4], int16_t out[4]) {
  const RastClipSegment seg{in[0], in[1], in[2], in[3]};
  RastClipSegment c;
  int32_t s0, s1;
  if (!ClipSegment(seg, &c, &s0, &s1)) return 0;
  out[0] = static_cast<int16_t>(c.x0);
  out[1] = static_cast<int16_t>(c.y0);
  out[2] = static_cast<int16_t>(c.x1);
  out[3] = static_cast<int16_t>(c.y1);
  return 1;
}

int32_t rast_clip_poly_line(const RastClipSegment* edge, RastClipSegment* clipped, int32_t* enter,
                            int32_t* leave) {
  const int32_t c0 = rast_clip_window_code(edge->x0, edge->y0);
  const int32_t c1 = rast_clip_window_code(edge->x1, edge->y1);
  if (c0 == 0 && c1 == 0) {
    *clipped = *edge;
    *enter = *leave = 0;
    return 0;
  }
  if ((c0 & c1) == 0 && ClipSegment(*edge, clipped, enter, leave)) return -1;
  *enter = kRegionOfCode[c0];
  *leave = kRegionOfCode[c1];
  return c0 != 0 ? c0 : c1;
}

int32_t rast_clip_polygon(int32_t* points, int16_t* out, int32_t count) {
  if (count < 0) count = 0;
  points[2 * count] = points[0];
  points[2 * count + 1] = points[1];
  const std::vector<int32_t> closed(points, points + 2 * count);
  const std::vector<int16_t> result = kq2r01::ClipPolygon(closed);
  for (size_t i = 0; i < result.size(); ++i) out[i] = result[i];
  out[result.size()] = -1;
  out[result.size() + 1] = -1;
  return static_cast<int32_t>(result.size() / 2);
}

}  // extern "C"

namespace kq2r01 {

ClipWindow ClipWindowGet() { return {g_window.xmin, g_window.ymin, g_window.xmax, g_window.ymax}; }

std::vector<int16_t> ClipPolygon(const std::vector<int32_t>& points) {
  std::vector<int16_t> out;
  const size_t n = points.size() / 2;
  if (n == 0) return out;
  auto put = [&out](int32_t x, int32_t y) {
    out.push_back(static_cast<int16_t>(x));
    out.push_back(static_cast<int16_t>(y));
  };
  auto vertex = [&points, n](size_t i, int k) { return points[2 * (i % n) + k]; };
  int32_t s = 0;  // side the polygon last left the window by
  int32_t w = 0;  // regions passed outside since then, clockwise positive
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && out.empty()) break;
    for (size_t i = 0; i < n; ++i) {
      const RastClipSegment edge{vertex(i, 0), vertex(i, 1), vertex(i + 1, 0), vertex(i + 1, 1)};
      RastClipSegment c;
      int32_t enter, leave;
      const int32_t r = rast_clip_poly_line(&edge, &c, &enter, &leave);
      if (r == 0) {
        if (pass == 1) return out;
        put(edge.x0, edge.y0);
      } else if (r < 0) {
        if (enter > 0) {
          const int32_t from = kRegionOfCode[rast_clip_window_code(edge.x0, edge.y0)];
          w += WrapRegionDelta(RegionOfSide(enter) - from);
        }
        if (s > 0 && enter > 0) PutCorners(s, w, put);
        if (pass == 1) return out;
        put(c.x0, c.y0);
        if (leave > 0) put(c.x1, c.y1);
        s = leave;
        w = 0;
        if (leave > 0) {
          const int32_t to = kRegionOfCode[rast_clip_window_code(edge.x1, edge.y1)];
          w = WrapRegionDelta(to - RegionOfSide(leave));
        }
      } else {
        int32_t d = WrapRegionDelta(leave - enter);
        if (d == 4) d = HalfTurn(edge);
        w += d;
      }
    }
  }
  if (out.empty() && (w >= 8 || w <= -8)) {
    for (int k = 0; k < 4; ++k) put(g_window.corner[k][0], g_window.corner[k][1]);
  }
  return out;
}

}  // namespace kq2r01
