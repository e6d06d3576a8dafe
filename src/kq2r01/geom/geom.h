/*
 * geom.h - the raster library's plane geometry: the figure records and the geom
 * functions on angles, circles, arcs, line segments, ellipses and elliptic arcs, their
 * polylines and extents.
 *
 * Figures drawn into pictures and the vectors and arcs that recognition fits to pixels
 * travel as these records of doubles. Angles are radians from +x towards +y. Every
 * comparison that is not called plain uses the absolute tolerance kGeomEpsilon (1e-8):
 * equal means closer than epsilon, above/below means by epsilon or more, within a bound
 * means equal to it or on its inner side (geom_compare.h holds the helpers).
 *
 * Library-internal: nothing here is exported by the shared library. The functions keep
 * C linkage and the drafting system's own names; they are pure (no state, no errors:
 * degenerate input gives the results their comments name), so any thread may call them.
 *
 *   geom_angle_circle.cpp   angles, points on circles and arcs, tangents, line-circle
 *                           intersection, nearest points, segments
 *   geom_ellipse.cpp        ellipse equation, ellipse <-> circle mappings, line-ellipse
 *                           intersection, tangents and nearest points of ellipses
 *   geom_polyline.cpp       figures as polylines, extents
 */
#ifndef KQ2R01_GEOM_GEOM_H
#define KQ2R01_GEOM_GEOM_H

#include <cstdint>

constexpr double kGeomEpsilon = 1e-8;
constexpr double kGeomPi = 3.14159265358979323846;
constexpr double kGeomTwoPi = 2.0 * kGeomPi;
constexpr double kGeomHalfPi = 0.5 * kGeomPi;
constexpr double kGeomThreeHalfPi = 1.5 * kGeomPi;
// A coordinate of this magnitude is an unset bound and is never taken into extents.
constexpr double kGeomUnset = 1e300;
// Start of every "smallest squared distance" search.
constexpr double kGeomFarAway = 1.797693e308;

struct GeomPoint {
  double x, y;
};

// A segment from p0 to p1; for intersections also the infinite line through both.
struct GeomLine {
  GeomPoint p0, p1;
};

struct GeomCircle {
  double cx, cy, r;
};

// Runs from start in the direction of increasing angle to end, through angle 0 when
// end < start; start == end is the full circle.
struct GeomArc {
  double cx, cy, r, start, end;
};

// a is the semi-axis along the rotation direction, b the one across it.
struct GeomEllipse {
  double cx, cy, a, b, rot;
};

struct GeomExtents {
  double xmin, ymin, xmax, ymax;
};

// The five ellipse fields first, so an elliptic arc can be read as its ellipse. start
// and end are the polar angles of the end points seen from the centre, measured from
// the a axis (relative to rot); sp and ep are the end points themselves (see
// geomGetElarcEndPoints).
struct GeomElarc {
  double cx, cy, a, b, rot;
  GeomExtents ext;
  double start, end;
  GeomPoint sp, ep;
};

// count is int32 (readers that keep 16 bits take its low half); closed is 1 for a
// polygon, 0 for an open polyline; points belong to the caller.
struct GeomPolyline {
  GeomExtents ext;
  int32_t count;
  int16_t closed;
  GeomPoint* points;
};

// The ellipse moved to the origin as y = e3.x +- sqrt(e7 + e5.x^2) and
// x = e4.y +- sqrt(e8 + e6.y^2); it spans x = -sqrt(e2) .. sqrt(e2) and
// y = -sqrt(e0 + e1 - e2) .. sqrt(e0 + e1 - e2).
struct GeomEllipseEquation {
  double e0, e1, e2, e3, e4, e5, e6, e7, e8;
};

// A line as y = m.x + k (kind 1) or x = m.y + k (kind 0), relative to an ellipse centre.
struct GeomLineForm {
  int kind;
  double m, k;
};

extern "C" {

// ---- angles (geom_angle_circle.cpp) ----
double geomNormalizeAngle(double angle);
int geomIsAngleWithinRangeIncl(double low, double high, double angle);
int geomIsAngleWithinRangeExcl(double low, double high, double angle);
int geomIsAngleWithinArc(const GeomArc* arc, double angle);
double geomGetNearestAngle(double angle1, double angle2, double angle);
double geomGetLineAngle(const GeomPoint* p, const GeomPoint* q);
int geomBoundArc(const GeomArc* arc, double* angle);

// ---- points, circles and arcs ----
void geomPolarToCartesian(double radius, double angle, GeomPoint* out);
void geomGetPointOnCircle(const GeomPoint* centre, double radius, double angle, GeomPoint* out);
void geomGetArcEndPoints(const GeomArc* arc, GeomPoint* start, GeomPoint* end);
void geomGetArcMiddlePoint(const GeomArc* arc, GeomPoint* out);
int geomIsPointOnCircle(const GeomCircle* circle, const GeomPoint* p);
int geomIsPointOnArc(const GeomArc* arc, const GeomPoint* p);
int geomGetTangentCircle(const GeomCircle* circle, const GeomPoint* p, GeomPoint* t1, GeomPoint* t2);
int geomIntersectLineCircle(const GeomLine* line, const GeomCircle* circle, GeomPoint* p1, GeomPoint* p2);
int geomGetPerpendPointOnCircle(const GeomCircle* circle, const GeomPoint* p, GeomPoint* p1, GeomPoint* p2);
int geomGetPerpendPointOnArc(const GeomArc* arc, const GeomPoint* p, GeomPoint* p1, GeomPoint* p2);
double geomGetDistanceSQPointToCircle(const GeomCircle* circle, const GeomPoint* p, GeomPoint* nearest);
double geomGetDistanceSQPointToArc(const GeomArc* arc, const GeomPoint* p, GeomPoint* nearest);

// ---- line segments ----
void geomGetMiddlePoint(const GeomPoint* p, const GeomPoint* q, GeomPoint* out);
const GeomPoint* geomGetNearestPoint(const GeomPoint* p, const GeomPoint* q, const GeomPoint* r);
int geomIsPointOnLine(const GeomLine* line, const GeomPoint* p);

// ---- ellipses and elliptic arcs (geom_ellipse.cpp) ----
void geomGetEllipseEquation(const GeomEllipse* ellipse, GeomEllipseEquation* eq);
void geomTransformEllipseToCircle(const GeomEllipse* ellipse, GeomCircle* circle);
void geomTransformElarcToArc(const GeomElarc* elarc, GeomArc* arc);
void geomTransformPointAsEllipseToCircle(const GeomEllipse* ellipse, const GeomPoint* p, GeomPoint* out);
void geomTransformPointAsCircleToEllipse(const GeomEllipse* ellipse, const GeomPoint* p, GeomPoint* out);
void geomTransformAngleAsEllipseToCircle(const GeomEllipse* ellipse, double angle, double* out);
int geomIntersectLineEllipse(const GeomLine* line, const GeomEllipse* ellipse, GeomPoint* p1, GeomPoint* p2);
int intersect_line_ellipse(const GeomLine* line, const GeomEllipse* ellipse, GeomLineForm* form, GeomPoint* p1,
                           GeomPoint* p2);
void ellipse_set_line(double t, const GeomLineForm* form, GeomPoint* out);
int geomIntersectLineEllipseIncl(const GeomLine* line, const GeomEllipse* ellipse, GeomPoint* p1, GeomPoint* p2);
int geomIsPointOnEllipse(const GeomEllipse* ellipse, const GeomPoint* p);
int geomIsPointOnElarc(const GeomElarc* elarc, const GeomPoint* p);
int geomGetElarcEndPoints(const GeomElarc* elarc, GeomPoint* start, GeomPoint* end);
int geomGetTangentEllipse(const GeomEllipse* ellipse, const GeomPoint* p, GeomPoint* t1, GeomPoint* t2);
int geomGetPerpendPointOnEllipse(const GeomEllipse* ellipse, const GeomPoint* p, GeomPoint* p1, GeomPoint* p2);
int geomGetPerpendPointOnElarc(const GeomElarc* elarc, const GeomPoint* p, GeomPoint* p1, GeomPoint* p2);
double geomGetDistanceSQPointToEllipse(const GeomEllipse* ellipse, const GeomPoint* p, GeomPoint* nearest);
double geomGetDistanceSQPointToElarc(const GeomElarc* elarc, const GeomPoint* p, GeomPoint* nearest);

// ---- polylines and extents (geom_polyline.cpp) ----
// Each conversion writes max(count, 0) + 1 points into polyline->points (the caller's
// array must hold that many), sets the count to that number, closed to 0 and the
// polyline's extents; it returns 1.
int geomCircleToPolyline(const GeomCircle* circle, int32_t count, GeomPolyline* polyline);
int geomArcToPolyline(const GeomArc* arc, int32_t count, GeomPolyline* polyline);
int geomEllipseToPolyline(const GeomEllipse* ellipse, int32_t count, GeomPolyline* polyline);
int geomElarcToPolyline(const GeomElarc* elarc, int32_t count, GeomPolyline* polyline);
void geomInitExtents(GeomExtents* ext);
void geomGetPointExtents(const GeomPoint* p, GeomExtents* ext);
void geomGetPointListExtents(const GeomPoint* points, int32_t count, GeomExtents* ext);
void geomGetPolylineExtents(const GeomPolyline* polyline, GeomExtents* ext);
void geomGetEllipseExtents(const GeomEllipse* ellipse, GeomExtents* ext);
void geomGetElarcExtents(const GeomElarc* elarc, GeomExtents* ext);

}  // extern "C"

#endif
