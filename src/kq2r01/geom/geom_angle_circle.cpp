/*
 * geom_angle_circle.cpp - angles, circles, arcs and line segments of the plane geometry.
 *
 *   Angles        geomNormalizeAngle, geomIsAngleWithinRangeIncl,
 *                 geomIsAngleWithinRangeExcl, geomIsAngleWithinArc, geomGetNearestAngle,
 *                 geomGetLineAngle, geomBoundArc
 *   Circles/arcs  geomPolarToCartesian, geomGetPointOnCircle, geomGetArcEndPoints,
 *                 geomGetArcMiddlePoint, geomIsPointOnCircle, geomIsPointOnArc,
 *                 geomGetTangentCircle, geomIntersectLineCircle,
 *                 geomGetPerpendPointOnCircle, geomGetPerpendPointOnArc,
 *                 geomGetDistanceSQPointToCircle, geomGetDistanceSQPointToArc
 *   Segments      geomGetMiddlePoint, geomGetNearestPoint, geomIsPointOnLine
 *
 * Angles are normalised into 0 .. 2pi with 2pi itself kept (an arc ending at 2pi ends
 * there, not at 0). A range whose high end is below its low end runs through 0. The
 * nearest-point searches compare squared distances and let an earlier candidate win a
 * tie, so a caller always gets the same answer for the same figure. The line-circle
 * intersection works in the slope form unless the line is vertical (|dx| < epsilon), so
 * a nearly vertical line is solved with a large slope: its points are good to about
 * epsilon times the slope.
 */
#include <cmath>

#include "src/kq2r01/geom/geom.h"
#include "src/kq2r01/geom/geom_compare.h"

using namespace kq2r01::geom;

extern "C" {

// The sign is dropped before reducing and put back by measuring down from 2pi: -pi/2 gives 3pi/2,
// 5pi gives pi. The reduction runs only above 2pi, which is what keeps 2pi itself from becoming 0.
double geomNormalizeAngle(double angle) {
  double m = std::fabs(angle);
  if (m > kGeomTwoPi) m = std::fmod(m, kGeomTwoPi);
  return angle < 0 ? kGeomTwoPi - m : m;
}

int geomIsAngleWithinRangeIncl(double low, double high, double angle) {
  // When low equals high this accepts only that one angle, so a full circle has to be dealt with
  // by the caller, as geomIsAngleWithinArc does.
  if (Equal(low, high) || Above(high, low)) return !Below(angle, low) && !Above(angle, high);
  // The range runs through 0, so only the gap between high and low is refused: with low 6 and high
  // 1, angle 3 fails while 0.5 and 6.2 pass.
  return (Below(angle, low) && Above(angle, high)) ? 0 : 1;
}

int geomIsAngleWithinRangeExcl(double low, double high, double angle) {
  // Plain comparison here: with low == high every angle passes except those within epsilon of that
  // bound.
  if (high <= low) return (Above(angle, low) || Below(angle, high)) ? 1 : 0;
  return (Above(angle, low) && Below(angle, high)) ? 1 : 0;
}

int geomIsAngleWithinArc(const GeomArc* arc, double angle) {
  const double v = geomNormalizeAngle(angle);
  // The arc is split at 0 into 0..end and start..2pi. For start == end the two parts together
  // cover the whole circle. Only the tested angle is normalised, so the arc's own angles must
  // already lie in 0..2pi.
  if (Equal(arc->start, arc->end) || Below(arc->end, arc->start))
    return (geomIsAngleWithinRangeIncl(0, arc->end, v) || geomIsAngleWithinRangeIncl(arc->start, kGeomTwoPi, v)) ? 1
                                                                                                                 : 0;
  return geomIsAngleWithinRangeIncl(arc->start, arc->end, v);
}

double geomGetNearestAngle(double angle1, double angle2, double angle) {
  const double a1 = geomNormalizeAngle(angle1), a2 = geomNormalizeAngle(angle2), v = geomNormalizeAngle(angle);
  double d1 = std::fabs(v - a1), d2 = std::fabs(v - a2);
  // A gap above pi is shorter the other way round: 0.1 and 6.2 differ by 6.1 but lie only about
  // 0.18 apart across 0.
  if (d1 > kGeomPi) d1 = kGeomTwoPi - d1;
  if (d2 > kGeomPi) d2 = kGeomTwoPi - d2;
  return Below(d2, d1) ? a2 : a1;
}

double geomGetLineAngle(const GeomPoint* p, const GeomPoint* q) {
  const double dx = q->x - p->x, dy = q->y - p->y;
  // Coincident points have no direction; 0 is returned rather than an angle made from rounding
  // noise.
  if (IsZero(dx) && IsZero(dy)) return 0;
  return geomNormalizeAngle(std::atan2(dy, dx));
}

// Returns 0 and leaves the angle alone when it is within the arc, 1 when it was moved to the
// start, 2 when moved to the end. A tie goes to the start.
int geomBoundArc(const GeomArc* arc, double* angle) {
  if (geomIsAngleWithinArc(arc, *angle)) return 0;
  // Normalised just as geomGetNearestAngle does it, so the exact == below is reliable.
  const double start = geomNormalizeAngle(arc->start);
  const double nearest = geomGetNearestAngle(arc->start, arc->end, *angle);
  // The nearest angle comes back normalised; the arc's own angle is handed out.
  if (nearest == start) {
    *angle = arc->start;
    return 1;
  }
  *angle = arc->end;
  return 2;
}

void geomPolarToCartesian(double radius, double angle, GeomPoint* out) {
  out->x = radius * std::cos(angle);
  out->y = radius * std::sin(angle);
}

void geomGetPointOnCircle(const GeomPoint* centre, double radius, double angle, GeomPoint* out) {
  out->x = centre->x + radius * std::cos(angle);
  out->y = centre->y + radius * std::sin(angle);
}

void geomGetArcEndPoints(const GeomArc* arc, GeomPoint* start, GeomPoint* end) {
  const GeomPoint c{arc->cx, arc->cy};
  geomGetPointOnCircle(&c, arc->r, arc->start, start);
  geomGetPointOnCircle(&c, arc->r, arc->end, end);
}

void geomGetArcMiddlePoint(const GeomArc* arc, GeomPoint* out) {
  // Half the sweep is added to start when the arc passes 0: from 3pi/2 to pi/2 the sweep is pi and
  // the middle is 2pi. A full circle gives the point opposite its start.
  const double mid = arc->start >= arc->end
                         ? geomNormalizeAngle(arc->start + (arc->end + kGeomTwoPi - arc->start) / 2)
                         : (arc->start + arc->end) / 2;
  const GeomPoint c{arc->cx, arc->cy};
  geomGetPointOnCircle(&c, arc->r, mid, out);
}

int geomIsPointOnCircle(const GeomCircle* circle, const GeomPoint* p) {
  return Equal(std::hypot(p->x - circle->cx, p->y - circle->cy), circle->r) ? 1 : 0;
}

int geomIsPointOnArc(const GeomArc* arc, const GeomPoint* p) {
  const GeomCircle circle{arc->cx, arc->cy, arc->r};
  if (!geomIsPointOnCircle(&circle, p)) return 0;
  const GeomPoint c{arc->cx, arc->cy};
  return geomIsAngleWithinArc(arc, geomGetLineAngle(&c, p));
}

// Returns the number of tangent points; with 1 only t1 is written, with 0 neither.
int geomGetTangentCircle(const GeomCircle* circle, const GeomPoint* p, GeomPoint* t1, GeomPoint* t2) {
  const double dx = p->x - circle->cx, dy = p->y - circle->cy;
  const double l = dx * dx + dy * dy, r2 = circle->r * circle->r;
  if (Equal(l, r2)) {
    *t1 = *p;
    return 1;
  }
  if (IsZero(l)) return 0;
  // Each tangent point is k times the vector centre-to-p plus or minus s times its perpendicular.
  // For r = 3 and p 5 to the right of the centre, k = 0.36 and s = 0.48, giving offsets (1.8, 2.4)
  // and (1.8, -2.4). Inside the circle k exceeds 1 and h turns negative, so there is no tangent.
  const double k = r2 / l, h = k - k * k;
  if (h < 0) return 0;
  const double s = std::sqrt(h);
  t1->x = circle->cx + k * dx - s * dy;
  t1->y = circle->cy + s * dx + k * dy;
  t2->x = circle->cx + k * dx + s * dy;
  t2->y = circle->cy + k * dy - s * dx;
  return 2;
}

// The line is taken as infinite. With one touching point only p1 is set.
int geomIntersectLineCircle(const GeomLine* line, const GeomCircle* circle, GeomPoint* p1, GeomPoint* p2) {
  const double x0 = line->p0.x, y0 = line->p0.y, x1 = line->p1.x, y1 = line->p1.y;
  const double cx = circle->cx, cy = circle->cy, r = circle->r;
  if (!IsZero(x1 - x0)) {
    const double m = (y1 - y0) / (x1 - x0);
    const double k = (y0 - cy) - m * (x0 - cx);
    const double a = m * m + 1, b = 2 * k * m;
    const double d = b * b - 4 * (k * k - r * r) * a;
    if (d < 0) return 0;
    if (std::fabs(d) > kGeomEpsilon) {
      const double s = std::sqrt(d);
      const double ta = (-b + s) / (2 * a), tb = (-b - s) / (2 * a);
      *p1 = {cx + ta, cy + m * ta + k};
      *p2 = {cx + tb, cy + m * tb + k};
      return 2;
    }
    const double t = -b / (2 * a);
    *p1 = {cx + t, cy + m * t + k};
    return 1;
  }
  const double u = x0 - cx, h = r * r - u * u;
  // Slightly negative h counts as touching and is caught by the zero test below, so the square
  // root never sees a negative value.
  if (Below(h, 0)) return 0;
  if (!IsZero(h)) {
    const double s = std::sqrt(h);
    *p1 = {x0, cy - s};
    *p2 = {x0, cy + s};
    return 2;
  }
  *p1 = {x0, cy};
  return 1;
}

int geomGetPerpendPointOnCircle(const GeomCircle* circle, const GeomPoint* p, GeomPoint* p1, GeomPoint* p2) {
  const GeomPoint c{circle->cx, circle->cy};
  // Without a second distinct point there is no centre line to intersect.
  if (SamePoint(c, *p)) return 0;
  const GeomLine line{c, *p};
  return geomIntersectLineCircle(&line, circle, p1, p2);
}

int geomGetPerpendPointOnArc(const GeomArc* arc, const GeomPoint* p, GeomPoint* p1, GeomPoint* p2) {
  const GeomCircle circle{arc->cx, arc->cy, arc->r};
  GeomPoint q[2];
  const int n = geomGetPerpendPointOnCircle(&circle, p, &q[0], &q[1]);
  GeomPoint* out[2] = {p1, p2};
  int found = 0;
  // Hits are packed to the front, so a single hit is in p1 even if it was the second intersection.
  for (int i = 0; i < n; ++i)
    if (geomIsPointOnArc(arc, &q[i])) *out[found++] = q[i];
  return found;
}

double geomGetDistanceSQPointToCircle(const GeomCircle* circle, const GeomPoint* p, GeomPoint* nearest) {
  GeomPoint q[2];
  const int n = geomGetPerpendPointOnCircle(circle, p, &q[0], &q[1]);
  // Happens only for p at the centre, where all points of the circle are equally near; the one at
  // angle 0 is chosen.
  if (n == 0) {
    *nearest = {circle->cx + circle->r, circle->cy};
    return DistanceSq(*nearest, *p);
  }
  return NearerAlongCentreLine(q, n, *p, nearest);
}

double geomGetDistanceSQPointToArc(const GeomArc* arc, const GeomPoint* p, GeomPoint* nearest) {
  GeomPoint cand[4];
  int n = geomGetPerpendPointOnArc(arc, p, &cand[0], &cand[1]);
  // If both centre-line points lie on the arc, one of them is the nearest. A single one may be on
  // the far side, so the ends compete: for the left half of a unit circle and p = (2, 0), the hit
  // (-1, 0) has squared distance 9, the ends 5.
  if (n < 2) {
    geomGetArcEndPoints(arc, &cand[n], &cand[n + 1]);
    n += 2;
  }
  return NearestCandidate(cand, n, *p, nearest);
}

void geomGetMiddlePoint(const GeomPoint* p, const GeomPoint* q, GeomPoint* out) {
  *out = {(p->x + q->x) / 2, (p->y + q->y) / 2};
}

// Hands back one of the two input pointers, not a copy; q wins only when strictly nearer.
const GeomPoint* geomGetNearestPoint(const GeomPoint* p, const GeomPoint* q, const GeomPoint* r) {
  return DistanceSq(*q, *r) < DistanceSq(*p, *r) ? q : p;
}

// p is on the segment when going through it adds no length. Beyond either end, or off to the side,
// the detour is longer.
int geomIsPointOnLine(const GeomLine* line, const GeomPoint* p) {
  const double length = std::sqrt(DistanceSq(line->p0, line->p1));
  const double via = std::sqrt(DistanceSq(line->p0, *p)) + std::sqrt(DistanceSq(*p, line->p1));
  return Equal(via, length) ? 1 : 0;
}

}  // extern "C"
