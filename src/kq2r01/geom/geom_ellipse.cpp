/*
 * geom_ellipse.cpp - ellipses and elliptic arcs of the plane geometry.
 *
 *   Equation      geomGetEllipseEquation
 *   Mappings      geomTransformEllipseToCircle, geomTransformElarcToArc,
 *                 geomTransformPointAsEllipseToCircle, geomTransformPointAsCircleToEllipse,
 *                 geomTransformAngleAsEllipseToCircle
 *   Lines         geomIntersectLineEllipse, intersect_line_ellipse, ellipse_set_line,
 *                 geomIntersectLineEllipseIncl
 *   Points        geomIsPointOnEllipse, geomIsPointOnElarc, geomGetElarcEndPoints,
 *                 geomGetTangentEllipse, geomGetPerpendPointOnEllipse,
 *                 geomGetPerpendPointOnElarc, geomGetDistanceSQPointToEllipse,
 *                 geomGetDistanceSQPointToElarc
 *
 * An ellipse is handled in one of two ways. Its explicit equation, solved for y (or for
 * x, for steep lines), gives the extents and the intersections with straight lines: a
 * line y = m.x + k put into y = e3.x +- sqrt(e7 + e5.x^2) is a quadratic in x. For point
 * tests the ellipse is turned onto the axes and its longer axis shrunk, which maps it onto
 * the circle of radius min(a, b) about the origin; the polar angle of a point of the
 * ellipse maps to the polar angle of its image, which is also the point's parameter t
 * (tan t = tan(alpha) . a / b).
 *
 * Tangents from a point are the points where its polar line meets the ellipse. The polar
 * line is written y = -(h'.x + l') after dividing by l = d - e3.h, which vanishes for a
 * point on the diameter through the x-extreme points; there the polar line is vertical
 * and the tangent points are found from x = -w / (q.h - e3.d) instead, so such points get
 * their tangents like any other outside point.
 */
#include <cmath>

#include "src/kq2r01/geom/geom.h"
#include "src/kq2r01/geom/geom_compare.h"

using namespace kq2r01::geom;

namespace {

// The point of the ellipse's polar angle alpha (relative to rot) at distance rho.
GeomPoint RayPoint(const GeomEllipse& e, double alpha, double rho) {
  const double dir = geomNormalizeAngle(e.rot + alpha);
  return {e.cx + rho * std::cos(dir), e.cy + rho * std::sin(dir)};
}

GeomEllipse AsEllipse(const GeomElarc* elarc) { return {elarc->cx, elarc->cy, elarc->a, elarc->b, elarc->rot}; }

// The polar angle of p seen from the centre, relative to the rotation.
double RelativeAngle(const GeomEllipse& e, const GeomPoint& p) {
  const GeomPoint c{e.cx, e.cy};
  return geomNormalizeAngle(geomGetLineAngle(&c, &p) - e.rot);
}

}  // namespace

extern "C" {

void geomGetEllipseEquation(const GeomEllipse* ellipse, GeomEllipseEquation* eq) {
  double theta = ellipse->rot;
  if (Above(theta, kGeomPi)) theta -= kGeomPi;
  const double phi = Below(theta, kGeomHalfPi) ? kGeomHalfPi - theta : kGeomThreeHalfPi - theta;
  const double sn = std::sin(phi), cs = std::cos(phi);
  const double a2 = ellipse->a * ellipse->a, b2 = ellipse->b * ellipse->b;
  eq->e0 = a2;
  eq->e1 = b2;
  eq->e2 = sn * sn * (a2 - b2) + b2;
  eq->e3 = (a2 - b2) * cs * sn / eq->e2;
  const double q = ellipse->a * ellipse->b / eq->e2;
  eq->e5 = -(q * q);
  eq->e7 = -eq->e5 * eq->e2;
  const double g = 1 / (eq->e3 * eq->e3 - eq->e5);
  eq->e4 = g * eq->e3;
  eq->e6 = g * g * eq->e5;
  eq->e8 = g * eq->e7;
}

void geomTransformEllipseToCircle(const GeomEllipse* ellipse, GeomCircle* circle) {
  *circle = {0, 0, ellipse->a <= ellipse->b ? ellipse->a : ellipse->b};
}

void geomTransformElarcToArc(const GeomElarc* elarc, GeomArc* arc) {
  const GeomEllipse e = AsEllipse(elarc);
  GeomCircle circle;
  geomTransformEllipseToCircle(&e, &circle);
  *arc = {circle.cx, circle.cy, circle.r, 0, 0};
  geomTransformAngleAsEllipseToCircle(&e, elarc->start, &arc->start);
  geomTransformAngleAsEllipseToCircle(&e, elarc->end, &arc->end);
}

void geomTransformPointAsEllipseToCircle(const GeomEllipse* ellipse, const GeomPoint* p, GeomPoint* out) {
  const double dx = p->x - ellipse->cx, dy = p->y - ellipse->cy;
  const double c = std::cos(-ellipse->rot), s = std::sin(-ellipse->rot);
  double u = c * dx - s * dy, v = s * dx + c * dy;
  if (ellipse->a <= ellipse->b)
    v *= ellipse->a / ellipse->b;
  else
    u *= ellipse->b / ellipse->a;
  *out = {u, v};
}

void geomTransformPointAsCircleToEllipse(const GeomEllipse* ellipse, const GeomPoint* p, GeomPoint* out) {
  double u = p->x, v = p->y;
  if (ellipse->a <= ellipse->b)
    v = p->y * ellipse->b / ellipse->a;
  else
    u = p->x * ellipse->a / ellipse->b;
  const double c = std::cos(ellipse->rot), s = std::sin(ellipse->rot);
  *out = {u * c - v * s + ellipse->cx, u * s + v * c + ellipse->cy};
}

void geomTransformAngleAsEllipseToCircle(const GeomEllipse* ellipse, double angle, double* out) {
  const double alpha = geomNormalizeAngle(angle);
  if (Equal(alpha, kGeomHalfPi) || Equal(alpha, kGeomThreeHalfPi)) {
    *out = alpha;
    return;
  }
  if (Equal(alpha, kGeomPi)) {
    *out = kGeomPi;
    return;
  }
  double t = geomNormalizeAngle(std::atan(std::tan(alpha) * ellipse->a / ellipse->b));
  if (alpha > kGeomHalfPi && alpha < kGeomPi)
    t -= kGeomPi;
  else if (alpha > kGeomPi && alpha < kGeomThreeHalfPi)
    t += kGeomPi;
  *out = t;
}

void ellipse_set_line(double t, const GeomLineForm* form, GeomPoint* out) {
  if (form->kind == 1)
    *out = {t, form->m * t + form->k};
  else
    *out = {form->m * t + form->k, t};
}

int intersect_line_ellipse(const GeomLine* line, const GeomEllipse* ellipse, GeomLineForm* form, GeomPoint* p1,
                           GeomPoint* p2) {
  GeomEllipseEquation eq;
  geomGetEllipseEquation(ellipse, &eq);
  const double x0 = line->p0.x - ellipse->cx, y0 = line->p0.y - ellipse->cy;
  const double dx = line->p1.x - line->p0.x, dy = line->p1.y - line->p0.y;
  double p, q, r;
  if (!IsZero(dx)) {
    form->kind = 1;
    form->m = dy / dx;
    form->k = y0 - form->m * x0;
    p = eq.e3, q = eq.e5, r = eq.e7;
  } else {
    if (IsZero(dy)) return 0;
    form->kind = 0;
    form->m = dx / dy;
    form->k = x0 - form->m * y0;
    p = eq.e4, q = eq.e6, r = eq.e8;
  }
  const double a = (form->m - p) * (form->m - p) - q;
  const double b = 2 * (form->m - p) * form->k;
  const double k = form->k * form->k - r;
  const double d = b * b - 4 * a * k;
  int n;
  if (Below(d, 0)) return 0;
  if (std::fabs(d) >= kGeomEpsilon) {
    const double s = std::sqrt(d);
    ellipse_set_line((-b + s) / (2 * a), form, p1);
    ellipse_set_line((-b - s) / (2 * a), form, p2);
    n = 2;
  } else {
    ellipse_set_line(-b / (2 * a), form, p1);
    n = 1;
  }
  p1->x += ellipse->cx, p1->y += ellipse->cy;
  p2->x += ellipse->cx, p2->y += ellipse->cy;
  return n;
}

int geomIntersectLineEllipse(const GeomLine* line, const GeomEllipse* ellipse, GeomPoint* p1, GeomPoint* p2) {
  *p1 = {0, 0};
  *p2 = {0, 0};
  GeomLineForm form;
  return intersect_line_ellipse(line, ellipse, &form, p1, p2);
}

int geomIntersectLineEllipseIncl(const GeomLine* line, const GeomEllipse* ellipse, GeomPoint* p1, GeomPoint* p2) {
  const int n = geomIntersectLineEllipse(line, ellipse, p1, p2);
  const bool first = n >= 1 && geomIsPointOnLine(line, p1);
  const bool second = n >= 2 && geomIsPointOnLine(line, p2);
  if (first) return second ? 2 : 1;
  if (second) {
    *p1 = *p2;
    return 1;
  }
  return 0;
}

int geomIsPointOnEllipse(const GeomEllipse* ellipse, const GeomPoint* p) {
  GeomPoint q;
  GeomCircle circle;
  geomTransformPointAsEllipseToCircle(ellipse, p, &q);
  geomTransformEllipseToCircle(ellipse, &circle);
  return Equal(std::hypot(q.x, q.y), circle.r) ? 1 : 0;
}

int geomIsPointOnElarc(const GeomElarc* elarc, const GeomPoint* p) {
  const GeomEllipse e = AsEllipse(elarc);
  if (!geomIsPointOnEllipse(&e, p)) return 0;
  return geomIsAngleWithinRangeIncl(elarc->start, elarc->end, RelativeAngle(e, *p));
}

int geomGetElarcEndPoints(const GeomElarc* elarc, GeomPoint* start, GeomPoint* end) {
  const GeomEllipse e = AsEllipse(elarc);
  const double reach = (e.a > e.b ? e.a : e.b) + 1000;
  const double angles[2] = {elarc->start, elarc->end};
  GeomPoint* outs[2] = {start, end};
  for (int i = 0; i < 2; ++i) {
    const GeomLine ray{{e.cx, e.cy}, RayPoint(e, angles[i], reach)};
    GeomPoint q1, q2;
    if (geomIntersectLineEllipseIncl(&ray, &e, &q1, &q2) != 1) return 0;
    *outs[i] = q1;
  }
  return 1;
}

int geomGetTangentEllipse(const GeomEllipse* ellipse, const GeomPoint* p, GeomPoint* t1, GeomPoint* t2) {
  GeomEllipseEquation eq;
  geomGetEllipseEquation(ellipse, &eq);
  // The ellipse about the origin: y^2 - 2f.x.y + q.x^2 + w = 0.
  const double h = p->x - ellipse->cx, d = p->y - ellipse->cy;
  const double f = eq.e3, q = f * f - eq.e5, w = -eq.e7;
  const double l = d - f * h;
  double x1, y1, x2, y2;
  if (std::fabs(l) >= kGeomEpsilon) {
    const double hh = (q * h - f * d) / l, ll = w / l;
    const double o = (f + hh) * ll, qq = q + hh * (hh + 2 * f);
    const double disc = o * o - (w + ll * ll) * qq;
    if (disc < 0) return 0;
    const double s = std::sqrt(disc);
    x1 = (s - o) / qq;
    y1 = -ll - hh * x1;
    x2 = (-o - s) / qq;
    y2 = -ll - hh * x2;
  } else {
    // The point lies on the diameter y = f.x: its polar line is the vertical x = xv.
    const double m = q * h - f * d;
    if (std::fabs(m) < kGeomEpsilon) return 0;  // the centre
    const double xv = -w / m;
    const double disc = eq.e7 + eq.e5 * xv * xv;
    if (disc < 0) return 0;
    const double s = std::sqrt(disc);
    x1 = x2 = xv;
    y1 = f * xv + s;
    y2 = f * xv - s;
  }
  *t1 = {x1 + ellipse->cx, y1 + ellipse->cy};
  *t2 = {x2 + ellipse->cx, y2 + ellipse->cy};
  return (!Equal(t1->x, t2->x) || !Equal(t1->y, t2->y)) ? 2 : 1;
}

int geomGetPerpendPointOnEllipse(const GeomEllipse* ellipse, const GeomPoint* p, GeomPoint* p1, GeomPoint* p2) {
  const GeomPoint c{ellipse->cx, ellipse->cy};
  if (SamePoint(c, *p)) return 0;
  const GeomLine line{c, *p};
  return geomIntersectLineEllipse(&line, ellipse, p1, p2);
}

int geomGetPerpendPointOnElarc(const GeomElarc* elarc, const GeomPoint* p, GeomPoint* p1, GeomPoint* p2) {
  const GeomEllipse e = AsEllipse(elarc);
  GeomPoint q[2];
  const int n = geomGetPerpendPointOnEllipse(&e, p, &q[0], &q[1]);
  GeomPoint* out[2] = {p1, p2};
  int found = 0;
  for (int i = 0; i < n; ++i)
    if (geomIsPointOnElarc(elarc, &q[i])) *out[found++] = q[i];
  return found;
}

double geomGetDistanceSQPointToEllipse(const GeomEllipse* ellipse, const GeomPoint* p, GeomPoint* nearest) {
  const GeomPoint c{ellipse->cx, ellipse->cy};
  if (SamePoint(c, *p)) {
    if (ellipse->b > ellipse->a) {
      *nearest = {c.x + ellipse->a * std::cos(ellipse->rot), c.y + ellipse->a * std::sin(ellipse->rot)};
      return ellipse->a * ellipse->a;
    }
    *nearest = {c.x + ellipse->b * std::cos(ellipse->rot + kGeomHalfPi),
                c.y + ellipse->b * std::sin(ellipse->rot + kGeomHalfPi)};
    return ellipse->b * ellipse->b;
  }
  GeomPoint q[2];
  const int n = geomGetPerpendPointOnEllipse(ellipse, p, &q[0], &q[1]);
  if (n == 0) {
    *nearest = *p;
    return kGeomFarAway;
  }
  return NearerAlongCentreLine(q, n, *p, nearest);
}

double geomGetDistanceSQPointToElarc(const GeomElarc* elarc, const GeomPoint* p, GeomPoint* nearest) {
  GeomPoint cand[4];
  int n = geomGetPerpendPointOnElarc(elarc, p, &cand[0], &cand[1]);
  if (n < 2 && geomGetElarcEndPoints(elarc, &cand[n], &cand[n + 1])) n += 2;
  return NearestCandidate(cand, n, *p, nearest);
}

}  // extern "C"
