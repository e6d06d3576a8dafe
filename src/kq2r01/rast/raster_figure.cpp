/*
 * raster_figure.cpp - one entry per figure (line, circle, filled circle, arc, ellipse,
 * filled ellipse, elliptic arc, polyline, polygon). While picking is on, a line,
 * circle, arc or polygon picks what it designates; otherwise the figure is drawn, solid
 * or dashed, into the rasterize image, from where the end of the drawing run merges it
 * into the main image. Curves are drawn as polylines; dashes follow the line style, the
 * pattern carried across the vertices of a polyline.
 */
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "src/kq2r01/geom/geom.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/rast_narrow.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/rast/raster_set.h"

using kq2r01::RasterSet;
using kq2r01::RasterGather;

namespace {

// Null means "draw solid" to the callers, so style 0, an unknown id and a style without pattern
// entries all end up as solid lines. The count test also guarantees that a returned style has an
// entry 0 and that the modulo by count in the dash walk never divides by zero.
const RasterLineStyleNode* findStyle(int style) {
  if (style == 0) return nullptr;
  for (const RasterLineStyleNode* n = RGetLineStyle(); n; n = n->next)
    if (n->id == style) return n->count >= 1 ? n : nullptr;
  return nullptr;
}

// The low 15 bits of an entry are its length, so 0x8005 gives 5; whether the entry is drawn or
// skipped is read separately through kRasterDash.
double entryLength(const RasterLineStyleNode* s, int i) { return double(s->pattern[i] & 0x7FFF); }
bool entryDrawn(const RasterLineStyleNode* s, int i) { return (s->pattern[i] & kRasterDash) != 0; }

// The window's first corner becomes the origin before scaling: with the corner at (100, 50) and
// scale 2, the point (110, 60) lands on (20, 20).
GeomPoint plotPoint(GeomPoint p) {
  double w[4];
  RGetPlotWindow(w);
  const double k = RGetPlotScale();
  return {(p.x - w[0]) * k, (p.y - w[1]) * k};
}

// Drawing set-up: the target picture (the plot picture while plotting, else the
// selection picture as the rasterize image) and the GC.
TPicture* drawSetup(int width) {
  // While plotting, the width is scaled like the coordinates, and the rasterize image already set
  // stays the target.
  int w = width;
  if (RGetPlotting()) {
    w = kq2r01::rastTrunc32(width * RGetPlotScale());
  } else {
    // Outside plotting the rasterize image is pointed at the selection picture again for each
    // figure, so the picture returned below is that one.
    TPicture* s = nullptr;
    RGetAllImage(nullptr, &s, nullptr, nullptr);
    RSetRasterizeImage(s);
  }
  RSetGCColor(1);
  RSetGCLineWidth(w < 0 ? 0u : uint32_t(w));
  return RGetRasterizeImage();
}

// A painter's failure counts only when memory ran out.
int painted(int ok) { return ok || !kq2r01::RasterMemoryFailed() ? kRasterOk : kRasterFigureMemory; }

// Rounds both ends to whole pixels, halves going up even below zero (2.5 gives 3, -2.5 gives -2).
// The error state is cleared before painting because painted() asks afterwards whether memory ran
// out, and an older report would otherwise be taken for this piece's.
int flatPiece(TPicture* p, GeomPoint a, GeomPoint b) {
  const GeomLine l{{std::floor(a.x + 0.5), std::floor(a.y + 0.5)}, {std::floor(b.x + 0.5), std::floor(b.y + 0.5)}};
  kq2r01::RasterErrorClear();
  return painted(rastDrawLineOfNotRoundEnd(p, &l, RGetGC()));
}

// The walk state of a dashed polyline: the entry and what is left of it.
struct DashWalk {
  const RasterLineStyleNode* style;
  int entry;
  double rest;
};

// Walks one segment a -> b; with carry the pattern's rest carries over from the last
// segment, else each entry is taken whole (the walk of a single line).
int dashSegment(TPicture* p, GeomPoint a, GeomPoint b, DashWalk& walk, bool carry) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  // The zero tests keep a segment of length zero from dividing by zero; its direction is then (0,
  // 0) and the end test below finishes it in the first round.
  const double ux = dx != 0 ? dx / len : 0.0, uy = dy != 0 ? dy / len : 0.0;
  // rx and ry are the distances still to go along each axis; they are counted down separately and
  // decide when b is reached.
  double rx = std::fabs(dx), ry = std::fabs(dy);
  GeomPoint cur = a;
  for (;;) {
    const double step = carry ? walk.rest : entryLength(walk.style, walk.entry);
    GeomPoint next{cur.x + step * ux, cur.y + step * uy};
    rx -= std::fabs(step * ux);
    ry -= std::fabs(step * uy);
    bool done = false;
    // The segment ends once either axis is used up, except that an axis with no extent must not
    // end it while the other has distance left. For a vertical segment of length 10 with entries
    // of 4, rx is 0 throughout while ry goes 6, 2, -2; the third step ends the walk and is cut
    // back to b.
    if ((rx <= 0 || ry <= 0) && !(dx == 0 && ry > 0) && !(dy == 0 && rx > 0)) {
      next = b;
      done = true;
    }
    if (entryDrawn(walk.style, walk.entry)) {
      const int r = flatPiece(p, cur, next);
      if (r != kRasterOk) return r;
    }
    if (carry) {
      // The distance really covered is subtracted, not the step, since the last step may have been
      // cut at b. With an entry of 8 and a segment of 5, a rest of 3 goes into the next segment.
      // The small tolerance keeps a rounding residue from becoming an extra tiny piece.
      walk.rest -= std::sqrt((next.x - cur.x) * (next.x - cur.x) + (next.y - cur.y) * (next.y - cur.y));
      if (walk.rest <= 0.0001) {
        walk.entry = (walk.entry + 1) % walk.style->count;
        walk.rest = entryLength(walk.style, walk.entry);
      }
    } else {
      walk.entry = (walk.entry + 1) % walk.style->count;
    }
    cur = next;
    if (done) return kRasterOk;
  }
}

// While plotting, the transformed end points are written back into l, so the line the caller
// handed in changes.
int DrawLine(GeomLine* l, int width, int style) {
  if (RGetPlotting()) {
    l->p0 = plotPoint(l->p0);
    l->p1 = plotPoint(l->p1);
  }
  TPicture* p = drawSetup(width);
  const RasterLineStyleNode* s = findStyle(style);
  if (!s) {
    kq2r01::RasterErrorClear();
    return painted(rastDrawLine(p, l, RGetGC()));
  }
  // The rest stays unused here: without carry, each entry is taken at its full length.
  DashWalk walk{s, 0, 0};
  return dashSegment(p, l->p0, l->p1, walk, false);
}

// The polyline into the current rasterize image, solid or with the pattern carried
// across the vertices.
int DrawPLine(TPicture* p, GeomPolyline* pl, int style) {
  // Expects points already in the target's coordinates and a GC already set up; neither is done
  // here.
  const RasterLineStyleNode* s = findStyle(style);
  // The count is read as an unsigned 16-bit number, so a stored -25536 means 40000 points. Null
  // points count as none.
  const int n = pl->points ? int(uint16_t(pl->count)) : 0;
  if (!s) {
    kq2r01::RasterErrorClear();
    return painted(rastDrawPline(p, pl, RGetGC()));
  }
  // One walk state serves all segments, which is what carries a dash around a corner. With fewer
  // than two points the loop does not run and the result is success.
  DashWalk walk{s, 0, entryLength(s, 0)};
  for (int i = 0; i + 1 < n; ++i) {
    const int r = dashSegment(p, pl->points[i], pl->points[i + 1], walk, true);
    if (r != kRasterOk) return r;
  }
  return kRasterOk;
}

// A curve's polyline: points for segments + 1 vertices (transformed while plotting).
struct CurveLine {
  std::vector<GeomPoint> points;
  GeomPolyline pl{};
  bool make(int segments) {
    try {
      // Allocation failure is turned into a raster error number and a false result, so this
      // exception does not leave through the C entry points.
      points.resize(size_t(segments) + 1);
    } catch (const std::bad_alloc&) {
      rastLogerr(kRasterErrMemory, "RasterRasterize");
      return false;
    }
    // pl borrows the vector's storage, so the vector must not be resized once this pointer is
    // taken.
    pl.points = points.data();
    pl.count = segments + 1;
    return true;
  }
  // Transforms the points in place, so it may run only once per curve and only after the geometry
  // routine has filled them.
  void plot() {
    if (!RGetPlotting()) return;
    for (GeomPoint& q : points) q = plotPoint(q);
  }
};

// Common end of the outline curves: plot transform, then target and GC, then the polyline walk,
// which relies on both.
int drawCurve(CurveLine& c, int width, int style) {
  c.plot();
  TPicture* p = drawSetup(width);
  return DrawPLine(p, &c.pl, style);
}

// The segment count comes from the untransformed radius, also while plotting. make() must come
// before the conversion, which writes into the storage it provides: 64 segments need 65 points.
int DrawCircle(const GeomCircle* c, int width, int style) {
  CurveLine line;
  const int n = kq2r01::RasterCurveSegments(c->r);
  if (!line.make(n)) return kRasterFigureMemory;
  geomCircleToPolyline(c, n, &line.pl);
  return drawCurve(line, width, style);
}

// The segment count depends on the radius alone, not on the angle the arc covers.
int DrawArc(const GeomArc* a, int width, int style) {
  CurveLine line;
  const int n = kq2r01::RasterCurveSegments(a->r);
  if (!line.make(n)) return kRasterFigureMemory;
  geomArcToPolyline(a, n, &line.pl);
  return drawCurve(line, width, style);
}

// The larger of the two axes sets the segment count, so a long flat ellipse is divided as finely
// as a circle of that larger radius.
int DrawEllipse(const GeomEllipse* e, int width, int style) {
  CurveLine line;
  const int n = kq2r01::RasterCurveSegments(std::max(e->a, e->b));
  if (!line.make(n)) return kRasterFigureMemory;
  geomEllipseToPolyline(e, n, &line.pl);
  return drawCurve(line, width, style);
}

int DrawElarc(const GeomElarc* e, int width, int style) {
  CurveLine line;
  const int n = kq2r01::RasterCurveSegments(std::max(e->a, e->b));
  if (!line.make(n)) return kRasterFigureMemory;
  geomElarcToPolyline(e, n, &line.pl);
  return drawCurve(line, width, style);
}

int DrawFilledCircle(const GeomCircle* c) {
  // Works on a copy, so the caller's circle keeps its coordinates while plotting; the radius is
  // only scaled, whereas the centre is also shifted.
  GeomCircle k = *c;
  if (RGetPlotting()) {
    const GeomPoint q = plotPoint({c->cx, c->cy});
    k = {q.x, q.y, c->r * RGetPlotScale()};
  }
  TPicture* p = drawSetup(1);
  kq2r01::RasterErrorClear();
  return painted(rastDrawFilledCircle(p, &k, RGetGC()));
}

int DrawFilledEllipse(const GeomEllipse* e) {
  CurveLine line;
  const int n = kq2r01::RasterCurveSegments(std::max(e->a, e->b));
  if (!line.make(n)) return kRasterFigureMemory;
  geomEllipseToPolyline(e, n, &line.pl);
  line.plot();
  // Marked closed after the conversion has filled the polyline, since it is handed to the polygon
  // filler.
  line.pl.closed = 1;
  TPicture* p = drawSetup(1);
  kq2r01::RasterErrorClear();
  return painted(rastDrawFilledPolygon(p, &line.pl, RGetGC()));
}

// While plotting, the points are overwritten with their transformed values; callers that need the
// originals must pass a copy.
int DrawPolygon(GeomPolyline* pl) {
  const int n = pl->points ? int(uint16_t(pl->count)) : 0;
  if (RGetPlotting())
    for (int i = 0; i < n; ++i) pl->points[i] = plotPoint(pl->points[i]);
  TPicture* p = drawSetup(1);
  kq2r01::RasterErrorClear();
  return painted(rastDrawFilledPolygon(p, pl, RGetGC()));
}

// 36 in panic mode, 35 without a main or selection image, else 0.
int entryCheck() {
  // Panic is tested first and so is the code reported even when an image is absent as well.
  if (RGetPanicMode()) return kRasterPanic;
  TPicture *m, *s;
  RGetAllImage(&m, &s, nullptr, nullptr);
  return m && s ? kRasterOk : kRasterFigureMemory;
}

// Called by the entries after their picking branch, just before drawing, because the selection
// picture is the usual drawing target.
void selectionUndoOff() {
  TPicture* s = nullptr;
  RGetAllImage(nullptr, &s, nullptr, nullptr);
  rastUndoDisableImage(s);
}

// ---- figure picks -------------------------------------------------------------------

struct FigurePick {
  // The kind decides which type the untyped figure and fitted pointers are cast to, so the three
  // must agree; width may be null, fitted may not.
  int kind;  // 14 line, 16 circle, 15 arc
  const void* figure;
  void* fitted;
  int* width;
};

// Shared exit when a picture operation fails during a pick: the set is gathered first, then panic
// is set, and entryCheck turns away later calls while panic mode is on.
int figureRecovery(RasterSet& x) {
  RasterGather(x, false, false, true);
  kq2r01::RasterSetPanic(x);
  return kq2r01::kRasterPanicked;
}

// Runs as the callback of RasterPickStep. T1 receives the pixels the figure designates, T2 the
// fitted figure's pixels; together they are added to the selection S, and T1 is then taken out of
// the main image M.
int SelectFigure(RasterSet& x, void* arg) {
  FigurePick* f = static_cast<FigurePick*>(arg);
  int fittedWidth = 1;
  kq2r01::RasterErrorClear();
  int found = 0;
  switch (f->kind) {
    case 14:
      found = rastSelectLine(x.m, x.t1, static_cast<const GeomLine*>(f->figure), 0, 0, 0,
                             static_cast<GeomLine*>(f->fitted), &fittedWidth);
      break;
    case 16:
      found = rastSelectCircle(x.m, x.t1, static_cast<const GeomCircle*>(f->figure), 0, 0,
                               static_cast<GeomCircle*>(f->fitted), &fittedWidth);
      break;
    default:
      found = rastSelectArc(x.m, x.t1, static_cast<const GeomArc*>(f->figure), 0, 0, 0,
                            static_cast<GeomArc*>(f->fitted), &fittedWidth);
      break;
  }
  if (!found) {
    // A zero result can mean either nothing found or no memory. Only the second leads to recovery;
    // the first empties T1 and is an ordinary outcome that RasterPickError passes on unchanged.
    if (kq2r01::RasterMemoryFailed()) return figureRecovery(x);
    rastClearImage(x.t1);
    return kRasterNothingUsable;
  }
  // The caller's width is written only after a successful search, while the GC always gets at
  // least 1.
  if (f->width) *f->width = fittedWidth;
  RSetGCColor(1);
  RSetGCLineWidth(uint32_t(std::max(fittedWidth, 1)));
  if (!rastAndImage(x.t1, x.m, 0)) return figureRecovery(x);
  int drawn = 0;
  switch (f->kind) {
    case 14: drawn = rastDrawLineOfNotRoundEnd(x.t2, static_cast<const GeomLine*>(f->fitted), RGetGC()); break;
    case 16: drawn = rastDrawCircle(x.t2, static_cast<const GeomCircle*>(f->fitted), RGetGC()); break;
    default:
      // The fitted arc and the arc painter count angles alike (counter-clockwise as
      // displayed, y upward): the fitted arc is drawn as it stands.
      drawn = rastDrawArc(x.t2, static_cast<const GeomArc*>(f->fitted), RGetGC());
      break;
  }
  if (!drawn) return figureRecovery(x);
  // T2: every pixel of M under the fitted figure that is not selected yet.
  if (!rastOrImage(x.t2, x.t1, 0) || !rastAndImage(x.t2, x.m, 0) || !rastAndNotImage(x.t2, x.s, 0))
    return figureRecovery(x);
  // S is updated before M loses anything, so a failure here leaves the picked pixels in M. The
  // second attempt's result is not looked at, as recovery follows either way.
  if (!rastOrImage(x.s, x.t2, 0)) {
    rastOrImage(x.s, x.t2, 1);
    return figureRecovery(x);
  }
  // Only T1 is removed from M. A pixel that lies under the fitted figure but was not designated,
  // as where another line crosses, is thus in S and stays in M too.
  if (!rastAndNotImage(x.m, x.t1, 0)) return figureRecovery(x);
  return kRasterOk;
}

int pickFigure(int kind, const void* figure, void* fitted, int* width) {
  FigurePick f{kind, figure, fitted, width};
  return kq2r01::RasterPickStep(kind, kind == 14, true, SelectFigure, &f);
}

// The result shares the given points instead of copying them, and the const is cast away. Plotting
// writes into those points, so callers pass their own copy.
GeomPolyline polylineOf(const GeomPoint* points, int count, int closed) {
  GeomPolyline pl{};
  pl.points = const_cast<GeomPoint*>(points);
  pl.count = count;
  pl.closed = int16_t(closed);
  if (points && count > 0) geomGetPointListExtents(points, count, &pl.ext);
  return pl;
}

}  // namespace

extern "C" {

// A null width or style counts as 0. A null fitted is replaced by a local line, because the pick
// draws the fitted figure from that memory.
int RasterRasterizeLine(GeomLine* line, GeomLine* fitted, int* width, int* style) {
  if (const int r = entryCheck()) return r;
  if (!line) return kRasterDrawFailed;
  GeomLine dummy{};
  if (RGetPickingRaster()) return pickFigure(14, line, fitted ? fitted : &dummy, width);
  selectionUndoOff();
  return DrawLine(line, width ? *width : 0, style ? *style : 0);
}

// Works on local copies, so plotting leaves the caller's points alone. The picking switch still
// applies: a pick that finds nothing comes back from the fold as kRasterDrawFailed.
int RasterDrawLine(const GeomPoint* start, const GeomPoint* end, int width, int style) {
  if (!start || !end) return kRasterDrawFailed;
  GeomLine l{*start, *end}, fitted{};
  return RasterDrawError(RasterRasterizeLine(&l, &fitted, &width, &style));
}

// Picks only while picking is on; otherwise the same call draws a solid line of width 0. Panic
// (36) is folded to kRasterPickFailed (21).
int RasterPickLine(GeomLine* line, GeomLine* fitted) {
  int width = 0, style = 0;
  return RasterPickError(RasterRasterizeLine(line, fitted, &width, &style));
}

// Unlike the line entry, drawing leaves the caller's circle unchanged, since only the sampled
// points are transformed.
int RasterRasterizeCircle(GeomCircle* circle, GeomCircle* fitted, int* width, int* style) {
  if (const int r = entryCheck()) return r;
  if (!circle) return kRasterDrawFailed;
  GeomCircle dummy{};
  if (RGetPickingRaster()) return pickFigure(16, circle, fitted ? fitted : &dummy, width);
  selectionUndoOff();
  return DrawCircle(circle, width ? *width : 0, style ? *style : 0);
}

int RasterDrawCircle(const GeomPoint* centre, double radius, int width, int style) {
  if (!centre) return kRasterDrawFailed;
  GeomCircle c{centre->x, centre->y, radius}, fitted{};
  return RasterDrawError(RasterRasterizeCircle(&c, &fitted, &width, &style));
}

int RasterPickCircle(GeomCircle* circle, GeomCircle* fitted) {
  int width = 0, style = 0;
  return RasterPickError(RasterRasterizeCircle(circle, fitted, &width, &style));
}

int RasterRasterizeFilledCircle(GeomCircle* circle) {
  if (const int r = entryCheck()) return r;
  if (!circle) return kRasterDrawFailed;
  // A filled circle designates nothing, so while picking is on the call succeeds without touching
  // a picture.
  if (RGetPickingRaster()) return kRasterOk;
  selectionUndoOff();
  return DrawFilledCircle(circle);
}

int RasterDrawFilledCircle(const GeomPoint* centre, double radius) {
  if (!centre) return kRasterDrawFailed;
  GeomCircle c{centre->x, centre->y, radius};
  return RasterDrawError(RasterRasterizeFilledCircle(&c));
}

int RasterRasterizeArc(GeomArc* arc, GeomArc* fitted, int* width, int* style) {
  if (const int r = entryCheck()) return r;
  if (!arc) return kRasterDrawFailed;
  GeomArc dummy{};
  if (RGetPickingRaster()) return pickFigure(15, arc, fitted ? fitted : &dummy, width);
  selectionUndoOff();
  return DrawArc(arc, width ? *width : 0, style ? *style : 0);
}

int RasterDrawArc(const GeomPoint* centre, double radius, double start, double end, int width, int style) {
  if (!centre) return kRasterDrawFailed;
  GeomArc a{centre->x, centre->y, radius, start, end}, fitted{};
  return RasterDrawError(RasterRasterizeArc(&a, &fitted, &width, &style));
}

int RasterPickArc(GeomArc* arc, GeomArc* fitted) {
  int width = 0, style = 0;
  return RasterPickError(RasterRasterizeArc(arc, fitted, &width, &style));
}

int RasterRasterizeEllipse(GeomEllipse* ellipse, int* width, int* style) {
  if (const int r = entryCheck()) return r;
  if (!ellipse) return kRasterDrawFailed;
  if (RGetPickingRaster()) return kRasterOk;
  selectionUndoOff();
  return DrawEllipse(ellipse, width ? *width : 0, style ? *style : 0);
}

int RasterDrawEllipse(const GeomPoint* centre, double a, double b, double rotation, int width, int style) {
  if (!centre) return kRasterDrawFailed;
  GeomEllipse e{centre->x, centre->y, a, b, rotation};
  return RasterDrawError(RasterRasterizeEllipse(&e, &width, &style));
}

int RasterRasterizeFilledEllipse(GeomEllipse* ellipse) {
  if (const int r = entryCheck()) return r;
  if (!ellipse) return kRasterDrawFailed;
  if (RGetPickingRaster()) return kRasterOk;
  selectionUndoOff();
  return DrawFilledEllipse(ellipse);
}

int RasterDrawFilledEllipse(const GeomPoint* centre, double a, double b, double rotation) {
  if (!centre) return kRasterDrawFailed;
  GeomEllipse e{centre->x, centre->y, a, b, rotation};
  return RasterDrawError(RasterRasterizeFilledEllipse(&e));
}

int RasterRasterizeElarc(GeomElarc* elarc, int* width, int* style) {
  if (const int r = entryCheck()) return r;
  if (!elarc) return kRasterDrawFailed;
  if (RGetPickingRaster()) return kRasterOk;
  // End points and extents are refreshed in the caller's struct before drawing and stay in
  // untransformed coordinates, even while plotting. A call made while picking returns earlier and
  // leaves them as they were.
  geomGetElarcEndPoints(elarc, &elarc->sp, &elarc->ep);
  geomGetElarcExtents(elarc, &elarc->ext);
  selectionUndoOff();
  return DrawElarc(elarc, width ? *width : 0, style ? *style : 0);
}

int RasterDrawElarc(const GeomPoint* centre, double a, double b, double rotation, double start, double end,
                    int width, int style) {
  if (!centre) return kRasterDrawFailed;
  // Zeroed first because the end points and extents are not given here; the rasterize call fills
  // them in.
  GeomElarc e{};
  e.cx = centre->x, e.cy = centre->y, e.a = a, e.b = b, e.rot = rotation, e.start = start, e.end = end;
  return RasterDrawError(RasterRasterizeElarc(&e, &width, &style));
}

int RasterRasterizePolyline(GeomPolyline* polyline, int* width, int* style) {
  if (const int r = entryCheck()) return r;
  if (!polyline) return kRasterDrawFailed;
  if (RGetPickingRaster()) return kRasterOk;
  polyline->closed = 0;
  const int n = polyline->points ? int(uint16_t(polyline->count)) : 0;
  // Extents are taken before the plot transform, so afterwards they describe the original
  // coordinates while the points hold the transformed ones.
  if (n > 0) geomGetPointListExtents(polyline->points, n, &polyline->ext);
  selectionUndoOff();
  if (RGetPlotting())
    for (int i = 0; i < n; ++i) polyline->points[i] = plotPoint(polyline->points[i]);
  TPicture* p = drawSetup(width ? *width : 0);
  return DrawPLine(p, polyline, style ? *style : 0);
}

int RasterDrawPolyline(const GeomPoint* points, int count, int width, int style) {
  if (!points || count < 1) return kRasterDrawFailed;
  // The copy is needed because the plot transform overwrites the points, which the caller passed
  // as const.
  std::vector<GeomPoint> copy(points, points + count);
  GeomPolyline pl = polylineOf(copy.data(), count, 0);
  return RasterDrawError(RasterRasterizePolyline(&pl, &width, &style));
}

int RasterRasterizePolygon(GeomPolyline* polyline) {
  if (const int r = entryCheck()) return r;
  if (!polyline) return kRasterDrawFailed;
  polyline->closed = 1;
  if (RGetPickingRaster()) {
    // Speckle picking applies only when its switch is on and the pick mode is 1; in other modes
    // the polygon goes through the plain polygon selection.
    const bool speckles = RGetPickingSpeckles() && RGetPickMode() == 1;
    return kq2r01::RasterPickStep(13, false, true,
                                  speckles ? kq2r01::RasterSelectSpecklesPolygon : kq2r01::RasterSelectPolygon,
                                  polyline);
  }
  selectionUndoOff();
  return DrawPolygon(polyline);
}

int RasterDrawPolygon(const GeomPoint* points, int count) {
  if (!points || count < 1) return kRasterDrawFailed;
  std::vector<GeomPoint> copy(points, points + count);
  GeomPolyline pl = polylineOf(copy.data(), count, 1);
  return RasterDrawError(RasterRasterizePolygon(&pl));
}

int RasterPickPolyWindow(GeomPolyline* polyline) { return RasterPickError(RasterRasterizePolygon(polyline)); }

// Draws into whatever rasterize image is current, without choosing a target, transforming points,
// scaling the width or looking at the picking switch. The caller must have set the target before,
// and the result comes back unfolded, so panic is seen as 36.
int RasterDrawMultiLine(GeomPolyline* polyline, int width, int style) {
  if (const int r = entryCheck()) return r;
  if (!polyline) return kRasterDrawFailed;
  TPicture* p = RGetRasterizeImage();
  RSetGCColor(1);
  RSetGCLineWidth(width < 0 ? 0u : uint32_t(width));
  return DrawPLine(p, polyline, style);
}

}  // extern "C"
