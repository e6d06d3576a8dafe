/*
 * figure_sheet.cpp - the figure sheet (figure_sheet.h).
 *
 * 1200 x 900 pixels in twelve framed panels of 300 x 300, four across and three down:
 *
 *   row 1   a circle with tangents from a point and a crossing line; arcs, one through
 *           angle 0; an arc with the nearest arc points of eight points; an ellipse
 *   row 2   ellipses turned by 30, 60, 90 and 135 degrees
 *   row 3   elliptic arcs: 45 .. 135 degrees on a 2:1 ellipse, one through angle 0, a
 *           turned one of 200 degrees, and a circle-shaped one
 *
 * Every curve is drawn through its polyline; boxes are the figures' extents; crosses mark
 * tangent points, intersections, end points and nearest points. Angles run from +x
 * towards +y, which on the sheet (rows counted downward) is clockwise.
 */
#include "src/kq2r01/geom/figure_sheet.h"

#include <cmath>

#include "src/kq2r01/picture/draw_shapes.h"

namespace kq2r01 {
namespace {

constexpr int kPanel = 300;
constexpr double kDeg = kGeomPi / 180;

struct FigureSheet {
  TPicture* p;
  FigureSheetRecord* record;
  bool ok = true;

  void Line(GeomPoint a, GeomPoint b) {
    ok = ok && DrawThinLineTPicture(p, int(std::lround(a.x)), int(std::lround(a.y)), int(std::lround(b.x)),
                                    int(std::lround(b.y)), 1) != 0;
  }
  void Cross(GeomPoint c) {
    Line({c.x - 4, c.y - 4}, {c.x + 4, c.y + 4});
    Line({c.x - 4, c.y + 4}, {c.x + 4, c.y - 4});
    if (record) record->marks.push_back(c);
  }
  void Box(const GeomExtents& e) {
    Line({e.xmin, e.ymin}, {e.xmax, e.ymin});
    Line({e.xmax, e.ymin}, {e.xmax, e.ymax});
    Line({e.xmax, e.ymax}, {e.xmin, e.ymax});
    Line({e.xmin, e.ymax}, {e.xmin, e.ymin});
  }
  void Polyline(const GeomPolyline& pl) {
    for (int i = 0; i + 1 < pl.count; ++i) Line(pl.points[i], pl.points[i + 1]);
    if (record) record->vertices.insert(record->vertices.end(), pl.points, pl.points + pl.count);
  }
  void Frame(int px, int py) {
    Box({double(px), double(py), double(px + kPanel - 1), double(py + kPanel - 1)});
  }
};

// A polyline with its own point array.
struct Poly {
  std::vector<GeomPoint> pts;
  GeomPolyline pl;
  explicit Poly(int count) : pts(size_t(count) + 1), pl{{}, 0, 0, pts.data()} {}
};

void TangentsAndCrossings(FigureSheet* s, int n, const GeomPoint* tangents, GeomPoint from, int crossings,
                          const GeomPoint* hits, const GeomLine& line) {
  s->Cross(from);
  for (int i = 0; i < n; ++i) {
    s->Line(from, tangents[i]);
    s->Cross(tangents[i]);
  }
  s->Line(line.p0, line.p1);
  for (int i = 0; i < crossings; ++i) s->Cross(hits[i]);
}

void CirclePanel(FigureSheet* s, double ox, double oy) {
  const GeomCircle c{ox + 150, oy + 150, 100};
  Poly poly(48);
  geomCircleToPolyline(&c, 48, &poly.pl);
  s->Polyline(poly.pl);
  s->Box(poly.pl.ext);
  const GeomPoint from{ox + 280, oy + 40};
  GeomPoint t[2], hit[2];
  const int n = geomGetTangentCircle(&c, &from, &t[0], &t[1]);
  const GeomLine line{{ox + 15, oy + 250}, {ox + 285, oy + 130}};
  const int k = geomIntersectLineCircle(&line, &c, &hit[0], &hit[1]);
  TangentsAndCrossings(s, n, t, from, k, hit, line);
}

void ArcsPanel(FigureSheet* s, double ox, double oy) {
  const GeomArc arcs[] = {{ox + 150, oy + 150, 120, 0, 270 * kDeg},
                          {ox + 150, oy + 150, 85, 315 * kDeg, 60 * kDeg},
                          {ox + 150, oy + 150, 50, 60 * kDeg, 180 * kDeg}};
  for (const GeomArc& a : arcs) {
    Poly poly(40);
    geomArcToPolyline(&a, 40, &poly.pl);
    s->Polyline(poly.pl);
    s->Box(poly.pl.ext);
    GeomPoint start, end;
    geomGetArcEndPoints(&a, &start, &end);
    s->Cross(start);
  }
}

void NearestPanel(FigureSheet* s, double ox, double oy) {
  const GeomArc arc{ox + 150, oy + 150, 90, 200 * kDeg, 100 * kDeg};
  Poly poly(48);
  geomArcToPolyline(&arc, 48, &poly.pl);
  s->Polyline(poly.pl);
  for (int i = 0; i < 8; ++i) {
    const double a = (22.5 + 45 * i) * kDeg;
    const GeomPoint p{ox + 150 + 135 * std::cos(a), oy + 150 + 135 * std::sin(a)};
    GeomPoint nearest;
    geomGetDistanceSQPointToArc(&arc, &p, &nearest);
    s->Line(p, nearest);
    s->Cross(nearest);
  }
}

void EllipsePanel(FigureSheet* s, double ox, double oy, double rot) {
  const GeomEllipse e{ox + 150, oy + 150, 115, 50, rot};
  Poly poly(64);
  geomEllipseToPolyline(&e, 64, &poly.pl);
  s->Polyline(poly.pl);
  GeomExtents box;
  geomGetEllipseExtents(&e, &box);
  s->Box(box);
  const GeomPoint from{ox + 275, oy + 25};
  GeomPoint t[2], hit[2];
  const int n = geomGetTangentEllipse(&e, &from, &t[0], &t[1]);
  const GeomLine line{{ox + 15, oy + 235}, {ox + 285, oy + 175}};
  const int k = geomIntersectLineEllipse(&line, &e, &hit[0], &hit[1]);
  TangentsAndCrossings(s, n, t, from, k, hit, line);
}

void ElarcPanel(FigureSheet* s, double ox, double oy, double a, double b, double rot, double start, double end) {
  GeomElarc arc{ox + 150, oy + 150, a, b, rot, {}, start, end, {}, {}};
  if (!geomGetElarcEndPoints(&arc, &arc.sp, &arc.ep)) return;
  geomGetElarcExtents(&arc, &arc.ext);
  Poly poly(48);
  geomElarcToPolyline(&arc, 48, &poly.pl);
  s->Polyline(poly.pl);
  s->Box(arc.ext);
  s->Cross(arc.sp);
  s->Cross(arc.ep);
  // The whole ellipse faintly: every fourth segment of its polyline.
  const GeomEllipse e{arc.cx, arc.cy, a, b, rot};
  Poly whole(96);
  geomEllipseToPolyline(&e, 96, &whole.pl);
  for (int i = 0; i < 96; i += 4) s->Line(whole.pts[size_t(i)], whole.pts[size_t(i) + 1]);
}

}  // namespace

TPicture* DrawFigureSheet(FigureSheetRecord* record) {
  TPicture* p = AllocTPicture(kFigureSheetRows, kFigureSheetColumns);
  if (!p) return nullptr;
  FigureSheet s{p, record};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) s.Frame(col * kPanel, row * kPanel);
  CirclePanel(&s, 0, 0);
  ArcsPanel(&s, 300, 0);
  NearestPanel(&s, 600, 0);
  EllipsePanel(&s, 900, 0, 0);
  const double rotations[] = {30, 60, 90, 135};
  for (int i = 0; i < 4; ++i) EllipsePanel(&s, 300.0 * i, 300, rotations[i] * kDeg);
  ElarcPanel(&s, 0, 600, 120, 60, 0, 45 * kDeg, 135 * kDeg);
  ElarcPanel(&s, 300, 600, 115, 50, 30 * kDeg, 300 * kDeg, 70 * kDeg);
  ElarcPanel(&s, 600, 600, 115, 45, 100 * kDeg, 20 * kDeg, 220 * kDeg);
  ElarcPanel(&s, 900, 600, 90, 90, 150 * kDeg, 60 * kDeg, 290 * kDeg);
  if (!s.ok) {
    FreeTPicture(p);
    return nullptr;
  }
  return p;
}

}  // namespace kq2r01
