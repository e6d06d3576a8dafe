/*
 * raster_select.cpp - the editing interface's doors to object recognition: argument
 * checks, figures of doubles narrowed (saturating) to the 16-bit points recognition
 * works with, figures that do not lie inside the picture refused without an error
 * number, and the recognised figure handed back as doubles.
 *
 * Error numbers set here: 1 memory, 2 circle radius 1 or less, 5 no GC, 6 no figure,
 * window, point list or out record, 7 no picture, 8 an end mode or flag out of range,
 * 10 not supported (window objects). A figure outside the picture or nothing recognised gives 0 without
 * an error number, so callers tell memory failures apart by error 1.
 */
#include <cmath>
#include <vector>

#include "src/kq2r01/picture/clip_window.h"
#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/rast_narrow.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/objects.h"
#include "src/kq2r01/recog/select_arc.h"
#include "src/kq2r01/recog/select_geometry.h"
#include "src/kq2r01/recog/select_line.h"

namespace {

using kq2r01::rastTrunc16;

bool flagsBad(int endMode, int close, int further) {
  return endMode < 0 || endMode > 2 || (close != 0 && close != 1) || (further != 0 && further != 1);
}

bool inside(const TPicture* p, int x, int y) {
  return x >= 0 && y >= 0 && x <= int(p->columns) - 1 && y <= int(p->rows) - 1;
}

typedef TPicture* (*ObjectPick)(TPicture*, int16_t, int16_t, int16_t, int16_t, int, PickPointList*, int);

TPicture* selectObjects(TPicture* picture, const GeomPolyline* points, const RasterWindow* window, int cut,
                        const RasterGC* gc, ObjectPick pick, const char* name) {
  if (!picture) {
    rastLogerr(kRasterErrNoImage, name);
    return nullptr;
  }
  if (!points || !window) {
    rastLogerr(kRasterErrNoArgument, name);
    return nullptr;
  }
  if (!gc) {
    rastLogerr(kRasterErrNoGC, name);
    return nullptr;
  }
  const int n = points->points ? int(uint16_t(points->count)) : 0;
  std::vector<PickPoint> list;
  try {
    list.resize(size_t(n) + 1);
  } catch (const std::bad_alloc&) {
    rastLogerr(kRasterErrMemory, name);
    return nullptr;
  }
  for (int i = 0; i < n; ++i)
    list[i] = {int16_t(rastTrunc16(points->points[i].x)), int16_t(rastTrunc16(points->points[i].y))};
  list[n] = {-1, -1};
  PickPointList pl{0, 0, 0, 0, uint32_t(n), 0, list.data()};
  return pick(picture, int16_t(rastTrunc16(window->x0)), int16_t(rastTrunc16(window->y0)),
              int16_t(rastTrunc16(window->x1)), int16_t(rastTrunc16(window->y1)), gc->colour, &pl, cut);
}

}  // namespace

extern "C" {

TPicture* rastSelectObjectPoints(TPicture* picture, const GeomPolyline* points, const RasterWindow* window,
                                 int cut, const RasterGC* gc) {
  return selectObjects(picture, points, window, cut, gc, PointPickObjectsTPicture, "rastSelectObjectPoints");
}

TPicture* rastSelectObjectLines(TPicture* picture, const GeomPolyline* points, const RasterWindow* window,
                                int cut, const RasterGC* gc) {
  return selectObjects(picture, points, window, cut, gc, LinePickObjectsTPicture, "rastSelectObjectLines");
}

TPicture* rastSelectObjectPolyLines(TPicture* picture, const GeomPolyline* points, const RasterWindow* window,
                                    int cut, const RasterGC* gc) {
  return selectObjects(picture, points, window, cut, gc, PlinePickObjectsTPicture, "rastSelectObjectPolyLines");
}

TPicture* rastSelectWindowObjects(TPicture* picture, const RasterWindow* window) {
  static const char kName[] = "rastSelectWindowObjects";
  if (!picture) rastLogerr(kRasterErrNoImage, kName);
  else if (!window) rastLogerr(kRasterErrNoArgument, kName);
  else rastLogerr(kRasterErrNotSupported, kName);
  return nullptr;
}

int rastSelectLine(TPicture* picture, TPicture* work, const GeomLine* line, int endMode, int close, int further,
                   GeomLine* fitted, int* width) {
  static const char kName[] = "rastSelectLine";
  if (!picture || !work) {
    rastLogerr(kRasterErrNoImage, kName);
    return 0;
  }
  if (!line || !fitted || !width) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  if (flagsBad(endMode, close, further)) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  rast_clip_window_set(0, 0, int32_t(picture->columns) - 1, int32_t(picture->rows) - 1);
  const int32_t in[4] = {rastTrunc16(line->p0.x), rastTrunc16(line->p0.y), rastTrunc16(line->p1.x),
                         rastTrunc16(line->p1.y)};
  int16_t c[4];
  if (!rast_clip_line(in, c)) return 0;
  if (c[0] == c[2] && c[1] == c[3]) return 0;
  int16_t ox1, oy1, ox2, oy2, w;
  if (!SelectLineTPicture(picture, work, c[0], c[1], c[2], c[3], int16_t(endMode), int16_t(close),
                          int16_t(further), &ox1, &oy1, &ox2, &oy2, &w))
    return 0;
  *fitted = {{double(ox1), double(oy1)}, {double(ox2), double(oy2)}};
  *width = w;
  return 1;
}

/* rastSelectArc: the arc's start, middle and end as integer points, selected; the fitted
 * arc goes through the three points found, its angles counter-clockwise with y upward
 * (rows grow downward) in [0, 2 pi). */
int rastSelectArc(TPicture* picture, TPicture* work, const GeomArc* arc, int endMode, int close, int further,
                  GeomArc* fitted, int* width) {
  static const char kName[] = "rastSelectArc";
  if (!picture || !work) {
    rastLogerr(kRasterErrNoImage, kName);
    return 0;
  }
  if (!arc || !fitted || !width) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  if (flagsBad(endMode, close, further)) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  const TPictureCenteredArc a{arc->cx, arc->cy, arc->r, arc->start, arc->end};
  int16_t x[3], y[3];
  if (!CenteredArcToThreePoints(&a, &x[0], &y[0], &x[1], &y[1], &x[2], &y[2])) return 0;
  if ((x[1] == x[0] && y[1] == y[0]) || (x[2] == x[1] && y[2] == y[1]) || (x[2] == x[0] && y[2] == y[0])) return 0;
  for (int i = 0; i < 3; ++i)
    if (!inside(picture, x[i], y[i])) return 0;
  int16_t o[7];
  if (!SelectArcTPicture(picture, work, x[0], y[0], x[1], y[1], x[2], y[2], int16_t(endMode), int16_t(close),
                         int16_t(further), &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6]))
    return 0;
  int32_t cx = 0, cy = 0;
  int16_t r = 0;
  if (!ThreePointToCenteredArc(o[0], o[1], o[2], o[3], o[4], o[5], &cx, &cy, &r)) return 0;
  const double kTwoPi = 6.283185307179586;
  double start = std::atan2(double(cy) - o[1], double(o[0]) - cx);
  double end = std::atan2(double(cy) - o[5], double(o[4]) - cx);
  if (start < 0) start += kTwoPi;
  if (end < 0) end += kTwoPi;
  *fitted = {double(cx), double(cy), double(r), start, end};
  *width = o[6];
  return 1;
}

/* rastSelectCircle: a radius of 1 or less (or not a number) is error 2; the box about
 * the centre must lie inside the picture; centre and radius are rounded half away from
 * zero for the selection. */
int rastSelectCircle(TPicture* picture, TPicture* work, const GeomCircle* circle, int close, int further,
                     GeomCircle* fitted, int* width) {
  static const char kName[] = "rastSelectCircle";
  if (!picture || !work) {
    rastLogerr(kRasterErrNoImage, kName);
    return 0;
  }
  if (!circle || !fitted || !width) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  if (flagsBad(0, close, further)) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  if (!(circle->r > 1.0)) {
    rastLogerr(kRasterErrCollinear, kName);
    return 0;
  }
  if (!inside(picture, rastTrunc16(circle->cx - circle->r), rastTrunc16(circle->cy - circle->r)) ||
      !inside(picture, rastTrunc16(circle->cx + circle->r), rastTrunc16(circle->cy + circle->r)))
    return 0;
  int16_t ocx, ocy, orad, ow;
  if (!SelectCircleTPicture(picture, work, int16_t(kq2r01::rastRound16(circle->cx)),
                            int16_t(kq2r01::rastRound16(circle->cy)), int16_t(kq2r01::rastRound16(circle->r)),
                            int16_t(close), int16_t(further), &ocx, &ocy, &orad, &ow))
    return 0;
  *fitted = {double(ocx), double(ocy), double(orad)};
  *width = ow;
  return 1;
}

int rastSelectSpeckles(TPicture* picture, TPicture* work, const RasterWindow* window, const RasterGC* gc, int size) {
  static const char kName[] = "rastSelectSpeckles";
  if (!picture || !work) {
    rastLogerr(kRasterErrNoImage, kName);
    return 0;
  }
  if (!window) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  if (!gc) {
    rastLogerr(kRasterErrNoGC, kName);
    return 0;
  }
  return SpeckleRemoveTPicture(picture, work, int16_t(rastTrunc16(window->x0)), int16_t(rastTrunc16(window->y0)),
                               int16_t(rastTrunc16(window->x1)), int16_t(rastTrunc16(window->y1)), gc->colour,
                               size) ? 1 : 0;
}

}  // extern "C"
