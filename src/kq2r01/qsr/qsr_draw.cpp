/*
 * qsr_draw.cpp - the draw command: figures in model units converted to pixels and
 * drawn into the editing interface's rasterize buffer, merged by qsr_draw_end.
 * Model angles count counter-clockwise with y up; pixel rows grow downward, so every
 * angle is mirrored (2 pi - a) and the ends of arcs change places.
 */
#include <cmath>
#include <new>
#include <vector>

#include "src/kq2r01/qsr/qsr.h"
#include "src/kq2r01/rast/rast.h"

namespace {

double mirror(double a) {
  double m = 6.283185307179586 - a;
  qsrNormalizeAngle(&m);
  return m;
}

// Radii, ellipse axes and pen widths are converted here by the same call qsr_size uses for widths;
// out starts at 0, so a conversion that stores nothing yields a length of 0.
double len(double v) {
  double out = 0;
  qsrVector2Rasterlength(&v, &out);
  return out;
}

GeomPoint px(double x, double y) {
  const GeomPoint m{x, y};
  GeomPoint p;
  qsrVector2RasterPoint(&m, &p);
  return p;
}

// Folds every nonzero raster result into 38104, so the raster layer's own code is lost; the other
// 381xx codes come from the argument checks made before drawing.
int fail(int r) { return r == 0 ? 0 : 38104; }

// n doubles as n / 2 points, 3 to 256 of them.
int pointCount(int n) {
  // Integer division drops an odd trailing value: n = 7 gives 3 points, n = 5 gives 2 and is
  // refused, and n = 513 still passes as 256.
  const int k = n / 2;
  return k < 3 || k > 256 ? -1 : k;
}

// Reads 2 * k doubles, so k must come from pointCount. The points stay in model units because the
// range and polygon checks run before conversion. The allocation can throw, which the callers turn
// into result 5.
std::vector<GeomPoint> modelPoints(int k, const double* p) {
  std::vector<GeomPoint> v(static_cast<size_t>(k));
  for (int i = 0; i < k; ++i) v[size_t(i)] = {p[2 * i], p[2 * i + 1]};
  return v;
}

}  // namespace

extern "C" {

static int qsrdrawLine(int n, const double* p, int width, int style) {
  if (!p) return 38103;
  if (n < 4) return 38102;
  // Compared in model units, before conversion, so two distinct model points that fall on the same
  // pixel are still drawn.
  if (p[0] == p[2] && p[1] == p[3]) return 38107;
  GeomLine l{px(p[0], p[1]), px(p[2], p[3])};
  return fail(RasterRasterizeLine(&l, nullptr, &width, &style));
}

static int qsrdrawCircle(int n, const double* p, int width, int style) {
  if (!p) return 38103;
  if (n < 3) return 38102;
  const GeomPoint c = px(p[0], p[1]);
  return fail(RasterDrawCircle(&c, len(p[2]), width, style));
}

static int qsrdrawFillCircle(int n, const double* p) {
  if (!p) return 38103;
  if (n < 3) return 38102;
  const GeomPoint c = px(p[0], p[1]);
  return fail(RasterDrawFilledCircle(&c, len(p[2])));
}

// Takes centre x, centre y, radius, start angle, end angle. Mirroring reverses the sense of
// rotation, so the mirrored end becomes the start: a model arc from 0.5 to 1.5 becomes one from
// 4.783 to 5.783, still a sweep of 1.0.
static int qsrdrawArc(int n, const double* p, int width, int style) {
  if (!p) return 38103;
  if (n < 5) return 38102;
  const GeomPoint c = px(p[0], p[1]);
  GeomArc a{c.x, c.y, len(p[2]), mirror(p[4]), mirror(p[3])};
  return fail(RasterRasterizeArc(&a, nullptr, &width, &style));
}

static int qsrdrawRect(int n, const double* p, int width, int style) {
  if (!p) return 38103;
  if (n < 4) return 38102;
  const GeomPoint box[2] = {{p[0], p[1]}, {p[2], p[3]}};
  // The range check comes before the check for a flat rectangle, so a degenerate box outside the
  // raster reports 3, not 38107.
  if (qsrVPointInRaster(2, box) != 0) return 3;
  if (p[0] == p[2] || p[1] == p[3]) return 38107;
  const GeomPoint a = px(p[0], p[1]), b = px(p[2], p[3]);
  // Opposite corners may come in either order, and the y flip puts the lower model corner on the
  // larger row; sorting after conversion gives the ring a fixed order.
  const double x0 = std::fmin(a.x, b.x), y0 = std::fmin(a.y, b.y), x1 = std::fmax(a.x, b.x), y1 = std::fmax(a.y, b.y);
  const GeomPoint ring[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  return fail(RasterDrawPolyline(ring, 5, width, style));
}

static int qsrdrawEllipse(int n, const double* p, int width, int style) {
  if (!p) return 38103;
  if (n < 5) return 38102;
  const GeomPoint c = px(p[0], p[1]);
  return fail(RasterDrawEllipse(&c, len(p[2]), len(p[3]), mirror(p[4]), width, style));
}

static int qsrdrawFillEllipse(int n, const double* p) {
  if (!p) return 38103;
  if (n < 5) return 38102;
  const GeomPoint c = px(p[0], p[1]);
  return fail(RasterDrawFilledEllipse(&c, len(p[2]), len(p[3]), mirror(p[4])));
}

// Values 3 and 4 are the two axis lengths, 5 the tilt, 6 and 7 the start and end angles; the ends
// are swapped as in qsrdrawArc, while the tilt is mirrored in place.
static int qsrdrawElarc(int n, const double* p, int width, int style) {
  if (!p) return 38103;
  if (n < 7) return 38102;
  const GeomPoint c = px(p[0], p[1]);
  return fail(
      RasterDrawElarc(&c, len(p[2]), len(p[3]), mirror(p[4]), mirror(p[6]), mirror(p[5]), width, style));
}

static int qsrdrawPolyLine(int n, const double* p, int width, int style) {
  if (!p) return 38103;
  const int k = pointCount(n);
  if (k < 0) return 38102;
  std::vector<GeomPoint> pts;
  try {
    pts = modelPoints(k, p);
  } catch (const std::bad_alloc&) {
    return 5;
  }
  // One point outside the raster refuses the whole figure, before anything is drawn.
  if (qsrVPointInRaster(k, pts.data()) != 0) return 3;
  for (auto& q : pts) q = px(q.x, q.y);
  return fail(RasterDrawPolyline(pts.data(), k, width, style));
}

static int qsrdrawFillPolygon(int n, const double* p) {
  if (!p) return 38103;
  const int k = pointCount(n);
  if (k < 0) return 38102;
  std::vector<GeomPoint> pts;
  try {
    pts = modelPoints(k, p);
    // Room for the closing point is taken inside the try block, so the push_back below needs no
    // new memory and cannot throw out of a C function.
    pts.reserve(size_t(k) + 1);
  } catch (const std::bad_alloc&) {
    return 5;
  }
  if (qsrVPointInRaster(k, pts.data()) != 0) return 3;
  if (qsrchpoly(k, pts.data()) != 0) return 38105;
  for (auto& q : pts) q = px(q.x, q.y);
  // The polygon check took the k open corners, but the fill gets a closed ring: a triangle is
  // passed on as 4 points.
  pts.push_back(pts.front());
  return fail(RasterDrawPolygon(pts.data(), k + 1));
}

int qsr_draw(const char* keyword, int n, const double* points, double width, int style) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (RGetPickMode() != 0) return 38108;
  if (!qsrRaster()) return 1;
  // An unknown keyword that leaves code at 0 reaches the default case and returns 38106. The width
  // is checked first, so a bad width hides a bad keyword.
  int32_t code = 0;
  qsrGetPickmodeFromPickmodeodeString(keyword, &code);
  int w = 0;
  // Width 0 skips conversion and is passed on as 0. Other widths round to the nearest pixel: 2.6
  // gives 3, 0.3 gives 0. The negated test also refuses NaN, and the limit is applied while the
  // value is still a double, so the cast to int cannot overflow.
  if (width != 0) {
    const double pw = len(width);
    if (!(pw > 0)) return 38101;
    const double r = pw + 0.5;
    w = r > 32767 ? 32767 : int(r);
  }
  int result;
  switch (code) {
    case 14: result = qsrdrawLine(n, points, w, style); break;
    case 15: result = qsrdrawCircle(n, points, w, style); break;
    case 16: result = qsrdrawArc(n, points, w, style); break;
    case 17: result = qsrdrawRect(n, points, w, style); break;
    case 19: result = qsrdrawFillCircle(n, points); break;
    case 20: result = qsrdrawEllipse(n, points, w, style); break;
    case 21: result = qsrdrawFillEllipse(n, points); break;
    case 22: result = qsrdrawElarc(n, points, w, style); break;
    case 23: result = qsrdrawPolyLine(n, points, w, style); break;
    case 24: result = qsrdrawFillPolygon(n, points); break;
    default: return 38106;
  }
  // Set after a successful draw only; qsr_erase, qsr_move and qsr_copy return 2 while this flag is
  // clear.
  if (result == 0) qsrSetPick(1);
  return result;
}

int qsr_draw_end(void) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return 1;
  qsrpickSetMode(2);
  qsrpickSetMode(10);

  return 0;
}

}  // extern "C"
