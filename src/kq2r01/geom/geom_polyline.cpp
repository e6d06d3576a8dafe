/*
 * geom_polyline.cpp - curved figures as polylines, and extents.
 *
 *   Polylines     geomCircleToPolyline, geomArcToPolyline, geomEllipseToPolyline,
 *                 geomElarcToPolyline
 *   Extents       geomInitExtents, geomGetPointExtents, geomGetPointListExtents,
 *                 geomGetPolylineExtents, geomGetEllipseExtents, geomGetElarcExtents
 *
 * The figure drawing replaces every curve by a polyline of a chosen number of segments.
 * The vertices come from turning one unit vector step by step (x' = x.cos - y.sin,
 * y' = x.sin + y.cos), so a polyline costs one sine and one cosine of the step however
 * many vertices it has; the last vertex is set exactly (the first point again, or the
 * figure's end point), so rounding never leaves a polyline open. A count below 1 gives
 * the closing vertex alone.
 *
 * An elliptic arc's start and end are polar angles, not ellipse parameters: they are
 * turned into parameters (geomTransformAngleAsEllipseToCircle) before stepping, so for
 * a != b the inner vertices stay between the end points and follow the arc in order.
 *
 * Extents use the unset value 1e300: a fresh record holds xmin = ymin = 1e300 and
 * xmax = ymax = -1e300, and a coordinate of magnitude exactly 1e300 is never taken in.
 */
#include <cmath>

#include "src/kq2r01/geom/geom.h"
#include "src/kq2r01/geom/geom_compare.h"

using namespace kq2r01::geom;

namespace {

// The unit vector turned by a fixed step: one sine and cosine for the whole walk.
struct Rotor {
  double c, s, x, y;
  Rotor(double start, double step) : c(std::cos(step)), s(std::sin(step)), x(std::cos(start)), y(std::sin(start)) {}
  void Turn() {
    const double nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
  }
};

// The point of parameter (cos t, sin t) = (u, v) on the ellipse.
struct EllipseFrame {
  double cx, cy, a, b, cr, sr;
  explicit EllipseFrame(const GeomEllipse& e)
      : cx(e.cx), cy(e.cy), a(e.a), b(e.b), cr(std::cos(e.rot)), sr(std::sin(e.rot)) {}
  GeomPoint At(double u, double v) const {
    return {cx + a * u * cr - b * v * sr, cy + a * u * sr + b * v * cr};
  }
};

int32_t Segments(int32_t count) { return count < 1 ? 0 : count; }

int Finish(int32_t count, GeomPolyline* polyline) {
  polyline->count = Segments(count) + 1;
  polyline->closed = 0;
  geomGetPolylineExtents(polyline, &polyline->ext);
  return 1;
}

double Sweep(double start, double end) {
  double sweep = end - start;
  if (sweep < 0) sweep += kGeomTwoPi;
  return sweep;
}

}  // namespace

extern "C" {

int geomCircleToPolyline(const GeomCircle* circle, int32_t count, GeomPolyline* polyline) {
  const int32_t n = Segments(count);
  Rotor rot(0, n ? kGeomTwoPi / n : 0);
  for (int32_t i = 0; i < n; ++i, rot.Turn())
    polyline->points[i] = {circle->cx + circle->r * rot.x, circle->cy + circle->r * rot.y};
  polyline->points[n] = {circle->cx + circle->r, circle->cy};
  return Finish(count, polyline);
}

int geomArcToPolyline(const GeomArc* arc, int32_t count, GeomPolyline* polyline) {
  const int32_t n = Segments(count);
  Rotor rot(arc->start, n ? Sweep(arc->start, arc->end) / n : 0);
  for (int32_t i = 0; i < n; ++i, rot.Turn()) polyline->points[i] = {arc->cx + arc->r * rot.x, arc->cy + arc->r * rot.y};
  const GeomPoint c{arc->cx, arc->cy};
  geomGetPointOnCircle(&c, arc->r, arc->end, &polyline->points[n]);
  return Finish(count, polyline);
}

int geomEllipseToPolyline(const GeomEllipse* ellipse, int32_t count, GeomPolyline* polyline) {
  const int32_t n = Segments(count);
  const EllipseFrame frame(*ellipse);
  Rotor rot(0, n ? kGeomTwoPi / n : 0);
  for (int32_t i = 0; i < n; ++i, rot.Turn()) polyline->points[i] = frame.At(rot.x, rot.y);
  polyline->points[n] = n ? polyline->points[0] : frame.At(1, 0);
  return Finish(count, polyline);
}

int geomElarcToPolyline(const GeomElarc* elarc, int32_t count, GeomPolyline* polyline) {
  const int32_t n = Segments(count);
  const GeomEllipse e{elarc->cx, elarc->cy, elarc->a, elarc->b, elarc->rot};
  double t0, t1;
  geomTransformAngleAsEllipseToCircle(&e, elarc->start, &t0);
  geomTransformAngleAsEllipseToCircle(&e, elarc->end, &t1);
  const EllipseFrame frame(e);
  Rotor rot(t0, n ? Sweep(t0, t1) / n : 0);
  if (n) polyline->points[0] = elarc->sp;
  rot.Turn();
  for (int32_t i = 1; i < n; ++i, rot.Turn()) polyline->points[i] = frame.At(rot.x, rot.y);
  polyline->points[n] = elarc->ep;
  return Finish(count, polyline);
}

void geomInitExtents(GeomExtents* ext) { *ext = {kGeomUnset, kGeomUnset, -kGeomUnset, -kGeomUnset}; }

void geomGetPointExtents(const GeomPoint* p, GeomExtents* ext) {
  if (std::fabs(p->x) != kGeomUnset) {
    if (Below(p->x, ext->xmin)) ext->xmin = p->x;
    if (Above(p->x, ext->xmax)) ext->xmax = p->x;
  }
  if (std::fabs(p->y) != kGeomUnset) {
    if (Below(p->y, ext->ymin)) ext->ymin = p->y;
    if (Above(p->y, ext->ymax)) ext->ymax = p->y;
  }
}

void geomGetPointListExtents(const GeomPoint* points, int32_t count, GeomExtents* ext) {
  for (int32_t i = 0; i < count; ++i) geomGetPointExtents(&points[i], ext);
}

void geomGetPolylineExtents(const GeomPolyline* polyline, GeomExtents* ext) {
  GeomExtents box;
  geomInitExtents(&box);
  geomGetPointListExtents(polyline->points, polyline->count, &box);
  *ext = box;
}

void geomGetEllipseExtents(const GeomEllipse* ellipse, GeomExtents* ext) {
  double w = ellipse->a, h = ellipse->b;
  if (std::fabs(ellipse->rot) >= kGeomEpsilon) {
    GeomEllipseEquation eq;
    geomGetEllipseEquation(ellipse, &eq);
    w = std::sqrt(eq.e2);
    h = std::sqrt(std::fmax(0.0, eq.e0 + eq.e1 - eq.e2));
  }
  *ext = {ellipse->cx - w, ellipse->cy - h, ellipse->cx + w, ellipse->cy + h};
}

void geomGetElarcExtents(const GeomElarc* elarc, GeomExtents* ext) {
  const GeomEllipse e{elarc->cx, elarc->cy, elarc->a, elarc->b, elarc->rot};
  GeomEllipseEquation eq;
  geomGetEllipseEquation(&e, &eq);
  const double w = std::sqrt(eq.e2), h = std::sqrt(std::fmax(0.0, eq.e0 + eq.e1 - eq.e2));
  const GeomPoint extremes[4] = {{e.cx + w, e.cy + w * eq.e3},
                                 {e.cx - w, e.cy - w * eq.e3},
                                 {e.cx + h * eq.e4, e.cy + h},
                                 {e.cx - h * eq.e4, e.cy - h}};
  GeomExtents box;
  geomInitExtents(&box);
  geomGetPointExtents(&elarc->sp, &box);
  geomGetPointExtents(&elarc->ep, &box);
  const GeomPoint c{e.cx, e.cy};
  for (const GeomPoint& p : extremes) {
    const double rel = geomNormalizeAngle(geomGetLineAngle(&c, &p) - e.rot);
    if (geomIsAngleWithinRangeIncl(elarc->start, elarc->end, rel)) geomGetPointExtents(&p, &box);
  }
  *ext = box;
}

}  // extern "C"
