/*
 * rast_draw.cpp - drawing figures into an image with a graphics context: lines with
 * round or flat ends, polylines, polygon outlines, multi-lines, circles, arcs, filled
 * circles, filled polygons and rectangles.
 *
 * Coordinates are doubles in pixels (x the column, y the row). The effective width is
 * min(picture width, picture height, max(GC width, 1)); below 2 a figure is drawn thin
 * with truncated coordinates, else fat with rounded ones. Round caps of radius
 * round(GC width / 2 - 1) are drawn at end points inside the picture when that radius
 * is at least 2. Everything is clipped to the picture.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "src/kq2r01/picture/clip_window.h"
#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/rast_narrow.h"
#include "src/kq2r01/rast/raster_error.h"

namespace {

using kq2r01::rastRound16;
using kq2r01::rastTrunc16;

// The checks run in the order picture, figure, context, and stop at the first null, so a call with
// several nulls logs one error. True means the caller must return 0 before it reads through the
// pointers.
bool badArguments(const TPicture* p, const void* figure, const RasterGC* gc, const char* name) {
  if (!p) {
    rastLogerr(kRasterErrNoImage, name);
    return true;
  }
  if (!figure) {
    rastLogerr(kRasterErrNoArgument, name);
    return true;
  }
  if (!gc) {
    rastLogerr(kRasterErrNoGC, name);
    return true;
  }
  return false;
}

// The comparison is made in 64 bits so that the picture sides and the GC width can be mixed. In a
// picture of 100 columns and 50 rows, GC width 0 gives 1 (thin), 7 gives 7 and 80 gives 50.
int effectiveWidth(const TPicture* p, const RasterGC* gc) {
  const int64_t g = std::max<int64_t>(gc->width, 1);
  return int(std::min<int64_t>({int64_t(p->columns), int64_t(p->rows), g}));
}

// The bounds are inclusive, hence the minus 1. The clip functions take no window argument, so a
// figure must set the window before it clips; otherwise the bounds of the last picture drawn would
// still apply.
void clipToPicture(const TPicture* p) {
  rast_clip_window_set(0, 0, int32_t(p->columns) - 1, int32_t(p->rows) - 1);
}

struct IPoint {
  int32_t x, y;
};

// An x of 3.7 becomes column 3 for a thin figure and 4 for a fat one. Both ends of a segment must
// be converted with the same flag, or a joint shared by two segments could split.
IPoint convert(const GeomPoint& q, bool thin) {
  return thin ? IPoint{rastTrunc16(q.x), rastTrunc16(q.y)} : IPoint{rastRound16(q.x), rastRound16(q.y)};
}

// The round cap at (x, y): 1 when drawn or not needed, 0 when painting failed.
int DrawRoundEnds(TPicture* p, int32_t x, int32_t y, const RasterGC* gc) {
  // The radius comes from the raw GC width, not from the effective width. GC width 4 gives radius
  // 1 and no cap; 6 gives radius 2, the smallest cap drawn.
  const int r = kq2r01::rastRound16(gc->width / 2.0 - 1.0);
  if (r < 2) return 1;
  // A centre outside the picture counts as success, so the caller goes on with the rest of the
  // figure.
  if (x < 0 || y < 0 || x >= int32_t(p->columns) || y >= int32_t(p->rows)) return 1;
  return DrawFilledCircleTPicture(p, x, y, int16_t(r), gc->colour);
}

// A clipped segment: false when it misses the picture.
bool clipSegment(IPoint a, IPoint b, IPoint& ca, IPoint& cb) {
  // The clipper takes and returns flat arrays in the order x, y, x, y. When it reports a miss, ca
  // and cb are left unset, so callers must test the result before they use them.
  const int32_t in[4] = {a.x, a.y, b.x, b.y};
  int16_t out[4];
  if (!rast_clip_line(in, out)) return false;
  ca = {out[0], out[1]};
  cb = {out[2], out[3]};
  return true;
}

// The limit of 2 must match the one that chose between truncating and rounding in convert.
int drawSegment(TPicture* p, IPoint a, IPoint b, int w, int colour) {
  return w < 2 ? DrawThinLineTPicture(p, a.x, a.y, b.x, b.y, colour)
               : DrawFatLineTPicture(p, a.x, a.y, b.x, b.y, w, colour);
}

// The result is 0 only when painting failed; a line that misses the picture returns 1. Caps sit on
// the clipped ends, so a line leaving the picture is capped at the border.
int line(TPicture* p, const GeomLine* l, const RasterGC* gc, bool caps) {
  clipToPicture(p);
  const int w = effectiveWidth(p, gc);
  const IPoint a = convert(l->p0, w < 2), b = convert(l->p1, w < 2);
  // Ends that convert to the same pixel make a dot: a thin line from (3.2, 4.1) to (3.9, 4.8) has
  // both ends at (3, 4). With caps it becomes one round cap, without them nothing is painted.
  if (a.x == b.x && a.y == b.y) return caps ? DrawRoundEnds(p, a.x, a.y, gc) : 1;
  IPoint ca, cb;
  if (!clipSegment(a, b, ca, cb)) return 1;
  if (caps && !DrawRoundEnds(p, ca.x, ca.y, gc)) return 0;
  // Clipping can leave a single pixel of a longer line. The cap at ca, if one was drawn, already
  // marks it.
  if (ca.x == cb.x && ca.y == cb.y) return 1;
  if (w < 2) return DrawThinLineTPicture(p, ca.x, ca.y, cb.x, cb.y, gc->colour);
  // The end cap is tried even when the line itself failed, and both results count towards the
  // return value.
  const int ok = DrawFatLineTPicture(p, ca.x, ca.y, cb.x, cb.y, w, gc->colour);
  const int cap = caps ? DrawRoundEnds(p, cb.x, cb.y, gc) : 1;
  return ok && cap ? 1 : 0;
}

// Each visible segment draws the cap at its start and then its body, so the cap of the next
// segment rounds the joint. The end of the last visible segment has no successor and gets its cap
// after the loop.
int pline(TPicture* p, const GeomPolyline* pl, const RasterGC* gc) {
  clipToPicture(p);
  const int n = int(uint16_t(pl->count));  // only the low 16 bits of the count
  // Too few points or a null list is a success with nothing drawn. A count of 65537 was cut to 1
  // above and ends here too.
  if (n < 2 || !pl->points) return 1;
  const int w = effectiveWidth(p, gc);
  const bool thin = w < 2;
  bool visible = false;
  IPoint lastEnd{0, 0};
  for (int i = 0; i + 1 < n; ++i) {
    const IPoint a = convert(pl->points[i], thin), b = convert(pl->points[i + 1], thin);
    // Neighbouring points that convert to the same pixel have no direction to draw along, so they
    // leave a cap and the walk goes on.
    if (a.x == b.x && a.y == b.y) {
      if (!DrawRoundEnds(p, a.x, a.y, gc)) return 0;
      continue;
    }
    IPoint ca, cb;
    // A segment outside the picture is skipped rather than ending the polyline, since later
    // segments may come back inside.
    if (!clipSegment(a, b, ca, cb)) continue;
    if (!DrawRoundEnds(p, ca.x, ca.y, gc)) return 0;
    visible = true;
    // The end is recorded before the one-pixel test below, so a segment clipped to a single pixel
    // still gets its final cap.
    lastEnd = cb;
    if (ca.x == cb.x && ca.y == cb.y) continue;
    if (!drawSegment(p, ca, cb, w, gc->colour)) return 0;
  }
  if (visible && !DrawRoundEnds(p, lastEnd.x, lastEnd.y, gc)) return 0;
  const IPoint first = convert(pl->points[0], thin), last = convert(pl->points[n - 1], thin);
  // The comparison uses converted coordinates: a list whose last point falls on the pixel of the
  // first is already closed and needs no extra edge.
  if (first.x == last.x && first.y == last.y) return 1;
  // Just the value 1 asks for the closing edge; other nonzero values leave the outline open. The
  // edge draws no caps of its own.
  if (pl->closed == 1) {
    IPoint ca, cb;
    if (clipSegment(first, last, ca, cb) && !(ca.x == cb.x && ca.y == cb.y) &&
        !drawSegment(p, ca, cb, w, gc->colour))
      return 0;
  }
  return 1;
}

}  // namespace

extern "C" {

int rastDrawLine(TPicture* picture, const GeomLine* l, const RasterGC* gc) {
  if (badArguments(picture, l, gc, "rastLine")) return 0;
  return line(picture, l, gc, true);
}

int rastDrawLineOfNotRoundEnd(TPicture* picture, const GeomLine* l, const RasterGC* gc) {
  if (badArguments(picture, l, gc, "rastLine")) return 0;
  return line(picture, l, gc, false);
}

int rastDrawPline(TPicture* picture, const GeomPolyline* polyline, const RasterGC* gc) {
  if (badArguments(picture, polyline, gc, "rastDrawPline")) return 0;
  return pline(picture, polyline, gc);
}

int rastDrawPolygon(TPicture* picture, GeomPolyline* polyline, const RasterGC* gc) {
  if (badArguments(picture, polyline, gc, "rastDrawPolygon")) return 0;
  // This writes to the caller's polyline and is not undone, so a later rastDrawPline with the same
  // record also draws the closing edge.
  polyline->closed = 1;
  return pline(picture, polyline, gc);
}

int rastDrawMline(TPicture* picture, const GeomPolyline* polyline, const RasterGC* gc) {
  if (badArguments(picture, polyline, gc, "rastDrawMline")) return 0;
  const int n = int(uint16_t(polyline->count));
  if (!polyline->points) return 1;
  // Points are taken in pairs, 0-1, 2-3 and so on, with no line between pairs. An odd last point
  // is ignored: a count of 5 draws two lines.
  for (int i = 0; i + 1 < n; i += 2) {
    const GeomLine l{polyline->points[i], polyline->points[i + 1]};
    if (!line(picture, &l, gc, true)) return 0;
  }
  return 1;
}

int rastDrawCircle(TPicture* picture, const GeomCircle* c, const RasterGC* gc) {
  if (badArguments(picture, c, gc, "rastDrawCircle")) return 0;
  clipToPicture(picture);
  const int w = effectiveWidth(picture, gc);
  if (w < 2)
    return DrawThinCircleTPicture(picture, rastTrunc16(c->cx), rastTrunc16(c->cy),
                                  int16_t(rastTrunc16(c->r)), gc->colour);
  const int32_t cx = rastRound16(c->cx), cy = rastRound16(c->cy);
  // The fat circle is given by its centre and a point on it, not by a radius. The sum is rounded
  // as a whole: cx 10.4 and r 5.3 give centre 10 and point 16, a radius of 6. The four zeros stand
  // where rastDrawArc passes its end points.
  return DrawCircleTPicture(picture, cx, cy, rastRound16(c->cx + c->r), cy, w, 0, 0, 0, 0, gc->colour);
}

int rastDrawFilledCircle(TPicture* picture, const GeomCircle* c, const RasterGC* gc) {
  if (badArguments(picture, c, gc, "rastDrawFilledCircle")) return 0;
  clipToPicture(picture);
  // The GC width plays no part here; the context supplies just the colour.
  return DrawFilledCircleTPicture(picture, rastRound16(c->cx), rastRound16(c->cy),
                                  int16_t(rastRound16(c->r)), gc->colour);
}

int rastDrawArc(TPicture* picture, const GeomArc* arc, const RasterGC* gc) {
  if (badArguments(picture, arc, gc, "rastDrawArc")) return 0;
  clipToPicture(picture);
  const TPictureCenteredArc a{arc->cx, arc->cy, arc->r, arc->start, arc->end};
  int16_t x[3], y[3];
  if (!CenteredArcToThreePoints(&a, &x[0], &y[0], &x[1], &y[1], &x[2], &y[2])) return 0;
  // An arc is refused as a whole, with 0 and no error logged, when one of its three points is
  // outside the picture. Lines are clipped instead.
  for (int i = 0; i < 3; ++i)
    if (x[i] < 0 || y[i] < 0 || x[i] > int32_t(picture->columns) - 1 || y[i] > int32_t(picture->rows) - 1)
      return 0;
  const int w = effectiveWidth(picture, gc);
  if (!DrawRoundEnds(picture, x[0], y[0], gc)) return 0;
  // Point 1 serves as the point on the circle. The ends go in as point 2, then point 0, the
  // reverse of the order in which they were computed.
  if (!DrawCircleTPicture(picture, rastRound16(arc->cx), rastRound16(arc->cy), x[1], y[1], w, x[2],
                          y[2], x[0], y[0], gc->colour))
    return 0;
  return DrawRoundEnds(picture, x[2], y[2], gc);
}

int rastDrawEllipse(TPicture* picture, const GeomEllipse* e, const RasterGC* gc) {
  return badArguments(picture, e, gc, "rastDrawEllipse") ? 0 : 1;
}
int rastDrawFilledEllipse(TPicture* picture, const GeomEllipse* e, const RasterGC* gc) {
  return badArguments(picture, e, gc, "rastDrawFilledEllipse") ? 0 : 1;
}
int rastDrawEllipticalArc(TPicture* picture, const GeomElarc* e, const RasterGC* gc) {
  return badArguments(picture, e, gc, "rastDrawEllipticalArc") ? 0 : 1;
}

/* rastDrawFilledPolygon: the polygon (its point list closed by repeating the first
 * point) filled. The clip output is sized for the most the clipper can write, which
 * for edges cutting across the picture is several points per edge. */
int rastDrawFilledPolygon(TPicture* picture, const GeomPolyline* pl, const RasterGC* gc) {
  static const char kName[] = "rastDrawFilledPolygon";
  if (badArguments(picture, pl, gc, kName)) return 0;
  clipToPicture(picture);
  // A null point list counts as zero points and so ends in the polygon error below.
  const int n = pl->points ? int(uint16_t(pl->count)) : 0;
  std::vector<int32_t> points;
  std::vector<int16_t> clipped;
  try {
    // Both buffers get their full size here, so memory failure is caught in one place and does not
    // leave a C function as an exception. The later pushes and the resize stay within n + 1 pairs
    // and do not allocate again.
    points.reserve(size_t(n + 1) * 2);
    clipped.resize(size_t(RastClipPolygonRoom(n + 1)) * 2 + 2);
  } catch (const std::bad_alloc&) {
    rastLogerr(kRasterErrMemory, kName);
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    const int32_t x = rastTrunc16(pl->points[i].x), y = rastTrunc16(pl->points[i].y);
    const size_t m = points.size();
    // Repeats are dropped after truncation: (2.1, 5.0) and (2.8, 5.9) both become (2, 5) and leave
    // one point. Each point is compared with the last kept one alone, so the closing repeat of the
    // first point survives.
    if (m >= 2 && points[m - 2] == x && points[m - 1] == y) continue;
    points.push_back(x);
    points.push_back(y);
  }
  const int kept = int(points.size() / 2);
  // A triangle with its closing point has 4 pairs, the least that encloses an area. A larger
  // polygon that collapses to fewer pixels is refused here too.
  if (kept < 4) {
    rastLogerr(kRasterErrPolygon, kName);
    return 0;
  }
  points.resize(size_t(kept) * 2 + 2);  // the clipper wants room for one more pair
  const int32_t k = rast_clip_polygon(points.data(), clipped.data(), kept - 1);
  // The clipper writes x, y pairs, while the fill takes row before column.
  for (int32_t i = 0; i < k; ++i) std::swap(clipped[2 * i], clipped[2 * i + 1]);
  // A pair of -1 ends the list; the extra 2 in the size of clipped is the room for it.
  clipped[2 * k] = -1;
  clipped[2 * k + 1] = -1;
  return FillPolygonTPicture(picture, clipped.data(), 2 * k, gc->colour);
}

int rastDrawRectangle(TPicture* picture, const GeomPoint corners[4], const RasterGC* gc) {
  if (badArguments(picture, corners, gc, "rastDrawRectangle")) return 0;
  // The index wraps, giving the edges 0-1, 1-2, 2-3 and 3-0. The corners must follow each other
  // round the figure, or the outline crosses itself; the sides need not be parallel to the
  // picture.
  for (int i = 0; i < 4; ++i) {
    const GeomLine l{corners[i], corners[(i + 1) % 4]};
    if (!line(picture, &l, gc, true)) return 0;
  }
  return 1;
}

namespace {
// The far sides are inclusive: with 100 columns an xmax of 99.9 truncates to 99 and passes, while
// 100 fails.
bool extentsInside(const TPicture* p, const GeomExtents* e) {
  return rastTrunc16(e->xmin) >= 0 && rastTrunc16(e->ymin) >= 0 &&
         rastTrunc16(e->xmax) <= int32_t(p->columns) - 1 && rastTrunc16(e->ymax) <= int32_t(p->rows) - 1;
}
}  // namespace

int rastDrawExtentsRectangle(TPicture* picture, const GeomExtents* e, const RasterGC* gc) {
  static const char kName[] = "rastDrawExtentsRectangle";
  if (badArguments(picture, e, gc, kName)) return 0;
  // Extents that reach outside are refused as a whole with a range error, so a partly visible
  // rectangle draws nothing.
  if (!extentsInside(picture, e)) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  const GeomPoint c[4] = {{e->xmin, e->ymin}, {e->xmax, e->ymin}, {e->xmax, e->ymax}, {e->xmin, e->ymax}};
  return rastDrawRectangle(picture, c, gc);
}

int rastDrawFilledRectangle(TPicture* picture, const GeomExtents* e, const RasterGC* gc) {
  static const char kName[] = "rastDrawFilledRectangle";
  if (badArguments(picture, e, gc, kName)) return 0;
  if (!extentsInside(picture, e)) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  // This path sets no clip window, so the extents check above is what keeps the fill within the
  // picture.
  return FillRectangleTPicture(picture, rastTrunc16(e->xmin), rastTrunc16(e->ymin), rastTrunc16(e->xmax),
                               rastTrunc16(e->ymax), gc->colour);
}

}  // extern "C"
