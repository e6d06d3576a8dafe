/*
 * qsr_pick.cpp - the command layer's picking commands and its own geometry: the
 * three-point circle and arc, line-line and circle-circle intersections, and the
 * polygon check with its ten-case edge test.
 */
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "src/kq2r01/qsr/qsr.h"
#include "src/kq2r01/rast/rast.h"

namespace {

// The picks share this record, held in raster pixels: the figure's code, its width and style, then
// up to five values (two corners or end points, or centre, radius and angles). It is replaced only
// after the raster call has succeeded, so a failed pick leaves the earlier figure in place.
// qsr_width and qsr_rvc read it straight after pickFigure returns 0 and convert it to model units.
QsrPickInfo gPickSaveInfo{};

double setting(int n) {
  // Starts at 0 because qsrgget leaves its output alone for a number it does not know. Not for
  // setting 13, which is written as an int32.
  double v = 0;
  qsrgget(n, &v);
  return v;
}

struct Seg {
  double x0, y0, x1, y1;
};

// The line y = m x + c of a segment; -1 for a vertical one.
int qsrchpLineGet(const Seg& s, double* m, double* c) {
  // The test is exact, and m and c stay unset for a vertical segment, so the caller must give them
  // starting values.
  if (s.x0 == s.x1) return -1;
  *m = (s.y1 - s.y0) / (s.x1 - s.x0);
  *c = s.y0 - *m * s.x0;
  return 0;
}

bool within(double a0, double a1, double v) { return (a1 - v) * (a0 - v) <= 0.01; }

}  // namespace

extern "C" {

// Works relative to p0, solving for the point equally far from all three. For (0,0), (2,0), (0,2):
// A = B = 4, d = -8, so ux = uy = 1 and the radius is the square root of 2.
int _geom3PointsToCircle(const GeomPoint* p0, const GeomPoint* p1, const GeomPoint* p2, GeomCircle* circle) {
  const double ax = p1->x - p0->x, ay = p1->y - p0->y, bx = p2->x - p0->x, by = p2->y - p0->y;
  const double A = ax * ax + ay * ay, B = bx * bx + by * by;
  const double d = 2 * (ay * bx - ax * by);
  // d is four times the triangle's area, signed, so points in a line or coinciding end here, with
  // circle not written.
  if (std::fabs(d) < 1e-8) return 0;
  const double ux = (B * ay - A * by) / d, uy = (A * bx - ax * B) / d;
  circle->cx = p0->x + ux;
  circle->cy = p0->y + uy;
  circle->r = std::sqrt(ux * ux + uy * uy);
  return 1;
}

int _geom3PointsToArc(const GeomPoint* start, const GeomPoint* between, const GeomPoint* end, GeomArc* arc) {
  GeomCircle c;
  if (!_geom3PointsToCircle(start, between, end, &c)) return 0;
  const GeomPoint centre{c.cx, c.cy};
  double s = geomGetLineAngle(&centre, start), e = geomGetLineAngle(&centre, end);
  const double m = geomGetLineAngle(&centre, between);
  // Two ends leave two possible arcs. If the between point is not inside the sweep from s to e,
  // the ends are swapped to take the other one, so the arc's start may be the caller's end point.
  if (!geomIsAngleWithinRangeExcl(s, e, m)) {
    const double t = s;
    s = e;
    e = t;
  }
  *arc = {c.cx, c.cy, c.r, s, e};
  return 1;
}

// Treats both as endless lines: the point may lie outside the given end points. Parallel and
// coincident lines both return 0.
int _geomIntersectLineLine(const GeomLine* a, const GeomLine* b, GeomPoint* point) {
  auto slope = [](const GeomLine* l, double* m, double* c) {
    if (std::fabs(l->p1.x - l->p0.x) < 1e-8) {
      *m = 1.7976931348623157e308;
      *c = 0;
      // The slope and offset of a vertical line are only placeholders; the branches below use this
      // flag to keep them out of the arithmetic.
      return true;
    }
    *m = (l->p1.y - l->p0.y) / (l->p1.x - l->p0.x);
    *c = l->p0.y - *m * l->p0.x;
    return false;
  };
  double ma, ca, mb, cb;
  const bool va = slope(a, &ma, &ca), vb = slope(b, &mb, &cb);
  if (va && vb) return 0;
  if (!va && !vb && std::fabs(ma - mb) < 1e-8) return 0;
  // The vertical line supplies x, and the other line's equation gives y at that x.
  if (va) *point = {a->p0.x, a->p0.x * mb + cb};
  else if (vb) *point = {b->p0.x, b->p0.x * ma + ca};
  else {
    const double x = (cb - ca) / (ma - mb);
    *point = {x, x * ma + ca};
  }
  return 1;
}

int _geomIntersectCircleCircle(const GeomCircle* a, const GeomCircle* b, GeomPoint points[2]) {
  const double dx = b->cx - a->cx, dy = b->cy - a->cy;
  if (std::sqrt(dx * dx + dy * dy) < 1e-8) return 0;
  const double D = dx * dx + dy * dy;
  // aa is how far along the centre line the chord crosses it, as a fraction of the centre
  // distance, and h is half the chord in the same unit. With both radii 5 and centres (0,0) and
  // (6,0): D = 36, aa = 0.5, h = 2/3, giving (3,4) and (3,-4).
  const double aa = ((a->r * a->r - b->r * b->r) / D + 1) / 2;
  const double h2 = a->r * a->r / D - aa * aa;
  // Negative when the circles are too far apart or one lies inside the other.
  if (h2 < 0) return 0;
  const double h = std::sqrt(h2);
  points[0] = {a->cx + aa * dx - h * dy, a->cy + h * dx + aa * dy};
  // Touching circles give a single point, and points[1] is left unwritten.
  if (std::fabs(h2) < 1e-8) return 1;
  points[1] = {a->cx + aa * dx + h * dy, a->cy + aa * dy - h * dx};
  return 2;
}

int qsrchpIntersec(const double segA[4], const double segB[4]) {
  Seg A{segA[0], segA[1], segA[2], segA[3]}, B{segB[0], segB[1], segB[2], segB[3]};
  // Ordering the ends by x lets the later tests use x0 as the lower bound. The y values may still
  // run either way.
  if (A.x0 > A.x1) A = {A.x1, A.y1, A.x0, A.y0};
  if (B.x0 > B.x1) B = {B.x1, B.y1, B.x0, B.y0};
  // A segment without length never counts as meeting another.
  if ((A.x0 == A.x1 && A.y0 == A.y1) || (B.x0 == B.x1 && B.y0 == B.y1)) return 0;
  double ma = 0, ca = 0, mb = 0, cb = 0;
  const bool va = qsrchpLineGet(A, &ma, &ca) != 0, vb = qsrchpLineGet(B, &mb, &cb) != 0;
  const bool ha = !va && A.y0 == A.y1, hb = !vb && B.y0 == B.y1;
  bool meet = false;
  if (va) {
    if (vb) meet = A.x0 == B.x0;
    else if (hb) meet = B.x0 <= A.x0 && A.x0 <= B.x1;
    else {
      // Takes the sloped line's height at the vertical one's x; that height must fall within both
      // segments.
      const double y = cb + mb * A.x0;
      meet = within(A.y0, A.y1, y) && within(B.y0, B.y1, y);
    }
  } else if (ha) {
    if (vb) meet = (B.y0 <= A.y0 && A.y0 <= B.y1) || (B.y1 <= A.y0 && A.y0 <= B.y0);
    else if (hb) meet = A.y0 == B.y0;
    else {
      const double x = (A.y0 - cb) / mb;
      meet = within(A.x0, A.x1, x) && within(B.x0, B.x1, x);
    }
  } else {
    if (vb) {
      const double y = ca + ma * B.x0;
      meet = within(A.y0, A.y1, y) && within(B.y0, B.y1, y);
    } else if (hb) {
      const double x = (B.y0 - ca) / ma;
      meet = within(A.x0, A.x1, x) && within(B.x0, B.x1, x);
    } else if (ma == mb) {
      meet = ca == cb && ((B.x0 <= A.x0 && A.x0 <= B.x1) || (B.x0 <= A.x1 && A.x1 <= B.x1));
    } else {
      // Equates the two lines. (0,0)-(4,4) and (0,4)-(4,0) have slopes 1 and -1 and offsets 0 and
      // 4, so x = 4 / 2 = 2, which lies within both.
      const double x = (cb - ca) / (ma - mb);
      meet = within(A.x0, A.x1, x) && within(B.x0, B.x1, x);
    }
  }
  return meet ? -1 : 0;
}

int qsrchpoly(int n, const GeomPoint* p) {
  if (n < 3 || !p) return -1;
  // A triangle has no two edges without a common corner, so the loops below do nothing for it and
  // only coinciding corners are checked.
  if (n == 3 && ((p[0].x == p[1].x && p[0].y == p[1].y) || (p[1].x == p[2].x && p[1].y == p[2].y) ||
                 (p[0].x == p[2].x && p[0].y == p[2].y)))
    return -1;
  auto seg = [&](int i, int j, double s[4]) {
    s[0] = p[i].x;
    s[1] = p[i].y;
    s[2] = p[j].x;
    s[3] = p[j].y;
  };
  double a[4], b[4];
  // Edges sharing a corner would always meet there, so j starts two edges on. With n = 5 this
  // compares edge 0 with 2 and 3, and edge 1 with 3.
  for (int i = 0; i <= n - 4; ++i)
    for (int j = i + 2; j <= n - 2; ++j) {
      seg(i, i + 1, a);
      seg(j, j + 1, b);
      if (qsrchpIntersec(a, b)) return -1;
    }
  // The closing edge is compared apart, leaving out its neighbours, the first and last edges.
  seg(0, n - 1, a);
  for (int j = 1; j <= n - 3; ++j) {
    seg(j, j + 1, b);
    if (qsrchpIntersec(a, b)) return -1;
  }
  return 0;
}

const QsrPickInfo* qsrpickGetPickInfo(void) { return &gPickSaveInfo; }

int qsrpickUndo(void) { return RasterPickUndo() != 0 ? 35141 : 0; }

int qsrpickAll(void) {
  RasterWindow w{0, 0, setting(1), setting(2)};
  if (RasterPickWindow(&w) != 0) return 35121;
  // The window is read back after the call, which received a writable pointer to it.
  gPickSaveInfo = {13, 0, 0, {w.x0, w.y0, w.x1, w.y1, 0}};
  return 0;
}

int qsrpickLine(int n, const GeomPoint* pts) {
  if (!pts || n < 2) return 35102;
  if (pts[0].x == pts[1].x && pts[0].y == pts[1].y) return 35122;
  GeomLine l, fitted{};
  qsrVector2RasterPoint(&pts[0], &l.p0);
  qsrVector2RasterPoint(&pts[1], &l.p1);
  int width = 0, style = 0;
  if (RasterRasterizeLine(&l, &fitted, &width, &style) != 0) return 35122;
  gPickSaveInfo = {14, width, style, {fitted.p0.x, fitted.p0.y, fitted.p1.x, fitted.p1.y, 0}};
  return 0;
}

int qsrpickCircle(int n, const GeomPoint* pts) {
  if (!pts || n < 3) return 35102;
  GeomPoint q[3];
  // The points are converted before the circle is built, so it passes through the three pixels
  // even where the x and y scales differ.
  for (int i = 0; i < 3; ++i) qsrVector2RasterPoint(&pts[i], &q[i]);
  GeomCircle c, fitted{};
  if (!_geom3PointsToCircle(&q[0], &q[1], &q[2], &c)) return 35123;
  int width = 0, style = 0;
  if (RasterRasterizeCircle(&c, &fitted, &width, &style) != 0) return 35123;
  gPickSaveInfo = {15, width, style, {fitted.cx, fitted.cy, fitted.r, 0, 0}};
  return 0;
}

int qsrpickArc(int n, const GeomPoint* pts) {
  if (!pts || n < 3) return 35102;
  // The points come as start, end and a point between.
  GeomArc model;
  // Built in model units, unlike the circle, so that the angles are taken with y upward.
  if (!_geom3PointsToArc(&pts[0], &pts[2], &pts[1], &model)) return 35124;
  const GeomPoint centre{model.cx, model.cy};
  GeomPoint pc;
  qsrVector2RasterPoint(&centre, &pc);
  double r = 0;
  // The radius is scaled by the x settings alone.
  qsrVector2Rasterlength(&model.r, &r);
  // The editing interface's arc pick takes its angles counter-clockwise with y upward,
  // which in the flipped pixel frame are the model angles themselves; mirroring them as
  // the painters need (rows downward) would make it look for the mirrored arc.
  GeomArc a{pc.x, pc.y, r, model.start, model.end}, fitted{};
  int width = 0, style = 0;
  if (RasterRasterizeArc(&a, &fitted, &width, &style) != 0) return 35124;
  gPickSaveInfo = {16, width, style, {fitted.cx, fitted.cy, fitted.r, fitted.start, fitted.end}};
  return 0;
}

int qsrpickRect(int n, const GeomPoint* pts) {
  if (!pts || n < 2) return 35102;
  // For two points this refuses only corners that both lie beyond the same side, so a rectangle
  // reaching past the raster goes on to be clipped.
  if (qsrVPointInRaster(2, pts) != 0) return 3;
  if (pts[0].x == pts[1].x || pts[0].y == pts[1].y) return 35125;
  GeomPoint a, b;
  qsrVector2RasterPoint(&pts[0], &a);
  qsrVector2RasterPoint(&pts[1], &b);
  // The conversion turns y over, so the corners must be sorted again afterwards.
  RasterWindow w{std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
  if (w.x0 < 0) w.x0 = 0;
  if (w.y0 < 0) w.y0 = 0;
  if (w.x1 > setting(1)) w.x1 = setting(1);
  if (w.y1 > setting(2)) w.y1 = setting(2);
  if (RasterPickWindow(&w) != 0) return 35121;
  gPickSaveInfo = {17, 0, 0, {w.x0, w.y0, w.x1, w.y1, 0}};
  return 0;
}

int qsrpickPoly(int n, const GeomPoint* pts) {
  if (n < 3 || n > 256) return 35128;
  if (!pts) return 35102;
  if (qsrVPointInRaster(n, pts) != 0) return 3;
  if (qsrchpoly(n, pts) != 0) return 35127;
  std::vector<GeomPoint> buf;
  // Running out of memory is turned into a result code here instead of an exception leaving a C
  // function.
  try {
    buf.resize(size_t(n) + 1);
  } catch (const std::bad_alloc&) {
    return 35126;
  }
  for (int i = 0; i < n; ++i) qsrVector2RasterPoint(&pts[i], &buf[i]);
  // The first corner is repeated at the end, hence the extra element and the count of n + 1.
  buf[n] = buf[0];
  GeomPolyline pl{};
  pl.points = buf.data();
  pl.count = n + 1;
  pl.closed = 1;
  geomGetPolylineExtents(&pl, &pl.ext);
  // pl borrows buf's storage, which is gone after this return. The saved pick record is not
  // updated for a polygon.
  return RasterPickPolyWindow(&pl) != 0 ? 35126 : 0;
}

// Any code but 14 and 15 is taken as an arc, so callers must limit the range first. The points
// must hold two entries for a line and three otherwise; their number is not checked.
static int pickFigure(int code, const GeomPoint* points) {
  if (code == 14) return qsrpickLine(2, points);
  if (code == 15) return qsrpickCircle(3, points);
  return qsrpickArc(3, points);
}

static double toModel(double pixels) {
  double v = 0;
  qsrRaster2Vectorlength(&pixels, &v);
  return v;
}

int qsr_width(const char* keyword, const GeomPoint* points, double* width) {
  if (qsrCheckEditViewID() != 0) return 4;
  // Once the view check has passed, every return goes through qsr_end, which cancels the pick if
  // the pick flag is set.
  auto ended = [](int r) {
    qsr_end();
    return r;
  };
  if (!width) return ended(35202);
  *width = 0.0;
  if (!qsrRaster()) return ended(1);
  int32_t code = 0;
  qsrGetPickmodeFromPickmodeodeString(keyword, &code);
  // An unknown keyword comes back as code 0 and is caught by this range.
  if (code < 14 || code > 16) return ended(35201);
  qsrpickSetMode(11);
  // The error follows the figure: code 15, a circle, gives 35222.
  if (pickFigure(int(code), points) != 0) return ended(35221 + int(code) - 14);
  // Must come before the return, as qsr_end cancels only a pick marked here. The measurement thus
  // leaves no selection behind.
  qsrSetPick(1);
  *width = toModel(gPickSaveInfo.width);
  return ended(0);
}

// figure needs room for four values for a line, three for a circle and five for an arc.
int qsr_rvc(const char* keyword, const char* erase, const GeomPoint* points, double* figure, double* width) {
  if (qsrCheckEditViewID() != 0) return 4;
  auto ended = [](int r) {
    qsr_end();
    return r;
  };
  if (!erase) return ended(35305);
  if (!points) return ended(35304);
  if (!figure) return ended(35303);
  if (!width) return ended(35304);
  *width = 0.0;
  if (!qsrRaster()) return ended(1);
  const int on = qsrGetOnOffString(erase);
  if (on < 0) return ended(35302);
  int32_t code = 0;
  qsrGetPickmodeFromPickmodeodeString(keyword, &code);
  if (code < 14 || code > 16) return ended(35301);
  // Erasing needs the figure cut out of the image; otherwise a copy is enough.
  if (on == 1) {
    qsrpickSetMode(3);
    qsrpickSetMode(7);
  } else {
    qsrpickSetMode(11);
  }
  if (pickFigure(int(code), points) != 0) return ended(35321 + int(code) - 14);
  qsrSetPick(1);
  const QsrPickInfo& f = gPickSaveInfo;
  *width = toModel(f.width);
  if (code == 14) {
    GeomPoint a{f.v[0], f.v[1]}, b{f.v[2], f.v[3]};
    // Input and output may be the same point, since the conversion copies its input first.
    qsrRaster2VectorPoint(&a, &a);
    qsrRaster2VectorPoint(&b, &b);
    figure[0] = a.x;
    figure[1] = a.y;
    figure[2] = b.x;
    figure[3] = b.y;
  } else {
    GeomPoint c{f.v[0], f.v[1]};
    qsrRaster2VectorPoint(&c, &c);
    figure[0] = c.x;
    figure[1] = c.y;
    figure[2] = toModel(f.v[2]);
    if (code == 16) {  // fitted with y upward: the model angles as they are
      figure[3] = f.v[3];
      figure[4] = f.v[4];
    }
  }
  // Erasing has to precede qsr_end, whose cancel would end the pick.
  if (on == 1) {
    if (RasterErase() != 0) return ended(35331);
    RasterPasteClear();
  }
  return ended(0);
}

int qsr_pic(const char* keyword, int n, const GeomPoint* points) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return 1;
  // Passes the stored add or remove mode on to the raster layer before each command. Codes 3 and 4
  // below only store a mode, which takes effect here on the next call.
  qsrpickSetMode(qsrPickMode() == 1 ? 4 : 3);
  int32_t code = 0;
  qsrGetPickmodeFromPickmodeodeString(keyword, &code);
  int r;
  switch (code) {
    case 3: qsrSetPickMode(0); return 0;
    case 4: qsrSetPickMode(1); return 0;
    case 5: return qsrpickUndo();
    case 13: r = qsrpickAll(); break;
    case 14: r = qsrpickLine(n, points); break;
    case 15: r = qsrpickCircle(n, points); break;
    case 16: r = qsrpickArc(n, points); break;
    case 17: r = qsrpickRect(n, points); break;
    case 18: r = qsrpickPoly(n, points); break;
    default: return 35101;
  }
  // The pick stays open on return, since qsr_end is not called, so later calls can add to it or
  // remove from it.
  if (r == 0) qsrSetPick(1);
  return r;
}

}  // extern "C"
