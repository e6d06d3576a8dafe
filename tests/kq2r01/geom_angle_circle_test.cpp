// Plane geometry of angles, circles, arcs and segments: the documented cases as tables,
// then random figures judged by closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "src/kq2r01/geom/geom.h"

namespace {

// Checks the plane geometry functions for angles, circles, arcs and segments in two ways. Fixed
// cases pin down the boundary rules: which ends of a range count, which of two equally near
// answers wins and in which order two intersections come back. Seeded random figures are then held
// against properties computed here with hypot, sine and cosine, independently of the functions
// under test. Angles are in radians, and an arc runs from its start towards growing angles,
// passing through 0 when the start is larger than the end.
constexpr double kPi = kGeomPi;

// Results lie between 0 and 2 pi, and both ends can occur: 2 pi stays as it is while -2 pi becomes
// 0. As an example, 13 is more than two turns (12.566) and comes back as about 0.434.
TEST(GeomAngles, NormalizeKeepsTwoPiAndFoldsTheRest) {
  struct Case { double in, out; };
  const Case cases[] = {
      {-kPi / 2, 3 * kPi / 2}, {7, 7 - 2 * kPi}, {2 * kPi, 2 * kPi}, {-2 * kPi, 0},
      {0, 0},                  {13, 13 - 4 * kPi}, {-7, 4 * kPi - 7},
  };
  for (const Case& c : cases) EXPECT_NEAR(geomNormalizeAngle(c.in), c.out, 1e-12) << c.in;
}

// A low end above the high end makes the range run through 0. The inclusive test widens its ends
// by a tolerance that the table brackets: 5e-9 past the end still counts, 2e-8 past it does not.
TEST(GeomAngles, RangeTestsInclusiveExclusiveAndArcs) {
  struct Case { const char* what; int kind; double low, high, angle; int expect; };  // kind 0 incl, 1 excl, 2 arc
  const Case cases[] = {
      {"incl through 0 holds 0", 0, 3 * kPi / 2, kPi / 2, 0, 1},
      {"incl through 0 holds 2pi", 0, 3 * kPi / 2, kPi / 2, 2 * kPi, 1},
      {"incl through 0 misses pi", 0, 3 * kPi / 2, kPi / 2, kPi, 0},
      {"incl ends count", 0, 1, 2, 2 + 5e-9, 1},
      {"incl beyond epsilon", 0, 1, 2, 2 + 2e-8, 0},
      {"excl equal ends holds the rest", 1, 1, 1, 4, 1},
      {"excl equal ends holds below", 1, 1, 1, 0.5, 1},
      {"excl equal ends misses the end", 1, 1, 1, 1, 0},
      {"excl misses its ends", 1, 1, 2, 2, 0},
      {"excl inside", 1, 1, 2, 1.5, 1},
      {"arc start = end is the full circle", 2, 1, 1, 4, 1},
      {"arc start = end holds 0", 2, 1, 1, 0, 1},
      {"arc through 0", 2, 5, 1, -0.5, 1},
      {"arc through 0 misses", 2, 5, 1, 3, 0},
      {"arc normalises the angle", 2, 0, kPi / 2, 2 * kPi + 0.5, 1},
  };
  for (const Case& c : cases) {
    int got;
    if (c.kind == 0) {
      got = geomIsAngleWithinRangeIncl(c.low, c.high, c.angle);
    } else if (c.kind == 1) {
      got = geomIsAngleWithinRangeExcl(c.low, c.high, c.angle);
    } else {
      const GeomArc arc{0, 0, 1, c.low, c.high};
      got = geomIsAngleWithinArc(&arc, c.angle);
    }
    EXPECT_EQ(got, c.expect) << c.what;
  }
}

TEST(GeomAngles, BoundArcNearestAngleAndLineAngle) {
  const GeomArc arc{0, 0, 1, 0, kPi / 2};
  // The return value tells what happened to the angle: 0 left alone, 1 replaced by the start, 2
  // replaced by the end. This angle is 1.47 away from the start going through 0, but 3.04 from the
  // end, so the start wins.
  double a = 3 * kPi / 2 + 0.1;
  EXPECT_EQ(geomBoundArc(&arc, &a), 1);
  EXPECT_EQ(a, 0);
  a = 3 * kPi / 4;
  EXPECT_EQ(geomBoundArc(&arc, &a), 2);
  EXPECT_EQ(a, kPi / 2);
  a = 0.3;
  EXPECT_EQ(geomBoundArc(&arc, &a), 0);
  EXPECT_EQ(a, 0.3);

  EXPECT_NEAR(geomGetNearestAngle(0.1, 6.0, 6.2), 0.1, 1e-15);  // 0.18 across 0 against 0.2
  EXPECT_NEAR(geomGetNearestAngle(0.1, 6.0, 6.1), 6.0, 1e-15);  // 0.28 across 0 against 0.1
  EXPECT_NEAR(geomGetNearestAngle(0.1, 6.0, -0.1), 6.0, 1e-15);  // normalised first
  EXPECT_EQ(geomGetNearestAngle(1, 3, 2), 1);  // a tie goes to the first

  const GeomPoint p{1, 1}, q{1, 0}, same{1 + 1e-9, 1};
  // Straight down is -pi / 2, which is reported as its positive equivalent 3 pi / 2.
  EXPECT_NEAR(geomGetLineAngle(&p, &q), 3 * kPi / 2, 1e-15);
  EXPECT_EQ(geomGetLineAngle(&p, &same), 0);
}

TEST(GeomCircles, TangentsIntersectionsAndNearestPoints) {
  const GeomCircle unit{0, 0, 1};
  GeomPoint t1, t2;
  const GeomPoint from2{2, 0}, from1{1, 0}, fromHalf{0.5, 0};
  // From distance d the touch points lie r * r / d along the centre line, here 1 / 2, and sqrt(1 -
  // 0.25) to either side of it. The one with positive y is expected first.
  ASSERT_EQ(geomGetTangentCircle(&unit, &from2, &t1, &t2), 2);
  EXPECT_NEAR(t1.x, 0.5, 1e-15);
  EXPECT_NEAR(t1.y, std::sqrt(0.75), 1e-15);
  EXPECT_NEAR(t2.x, 0.5, 1e-15);
  EXPECT_NEAR(t2.y, -std::sqrt(0.75), 1e-15);
  // A point on the circle is its own single tangent point, and a point inside has none.
  ASSERT_EQ(geomGetTangentCircle(&unit, &from1, &t1, &t2), 1);
  EXPECT_EQ(t1.x, 1);
  EXPECT_EQ(t1.y, 0);
  EXPECT_EQ(geomGetTangentCircle(&unit, &fromHalf, &t1, &t2), 0);

  struct LineCase { GeomLine line; int n; GeomPoint p1, p2; };
  // The order of two answers is part of the expectation: the horizontal line runs left to right
  // yet yields the right point first, and the vertical line yields the lower one first.
  const LineCase lines[] = {
      {{{1, -3}, {1, 3}}, 1, {1, 0}, {}},
      {{{-3, 0}, {3, 0}}, 2, {1, 0}, {-1, 0}},
      {{{0, -3}, {0, 3}}, 2, {0, -1}, {0, 1}},
      {{{-3, 2}, {3, 2}}, 0, {}, {}},
      {{{-3, 1}, {3, 1}}, 1, {0, 1}, {}},
  };
  for (const LineCase& c : lines) {
    // 99 matches no expected coordinate, so an output that was not written shows up.
    GeomPoint p1{99, 99}, p2{99, 99};
    ASSERT_EQ(geomIntersectLineCircle(&c.line, &unit, &p1, &p2), c.n) << c.line.p0.x << "," << c.line.p0.y;
    if (c.n >= 1) {
      EXPECT_NEAR(p1.x, c.p1.x, 1e-12);
      EXPECT_NEAR(p1.y, c.p1.y, 1e-12);
    }
    if (c.n == 2) {
      EXPECT_NEAR(p2.x, c.p2.x, 1e-12);
      EXPECT_NEAR(p2.y, c.p2.y, 1e-12);
    }
  }

  // The nearest point of the quarter arc to (-1, -1): both ends at 5, the start wins.
  const GeomArc quarter{0, 0, 1, 0, kPi / 2};
  // The corner lies at polar angle 5 pi / 4, outside the arc, so an end must be nearest: (1, 0)
  // gives 4 + 1 and (0, 1) gives 1 + 4.
  const GeomPoint corner{-1, -1};
  GeomPoint nearest;
  EXPECT_NEAR(geomGetDistanceSQPointToArc(&quarter, &corner, &nearest), 5, 1e-12);
  EXPECT_NEAR(nearest.x, 1, 1e-15);
  EXPECT_NEAR(nearest.y, 0, 1e-15);
  // At the centre: (cx + r, cy).
  const GeomCircle c{3, 4, 2};
  const GeomPoint centre{3, 4};
  EXPECT_EQ(geomGetDistanceSQPointToCircle(&c, &centre, &nearest), 4);
  EXPECT_EQ(nearest.x, 5);
  EXPECT_EQ(nearest.y, 4);
  // Seen from the centre every radius is perpendicular to the circle, so no distinct points exist
  // and the count is 0.
  EXPECT_EQ(geomGetPerpendPointOnCircle(&c, &centre, &t1, &t2), 0);
}

TEST(GeomCircles, ArcPointsMiddleAndSegments) {
  const GeomArc arc{1, 2, 2, 3 * kPi / 2, kPi / 2};  // through 0
  GeomPoint s, e, m;
  geomGetArcEndPoints(&arc, &s, &e);
  EXPECT_NEAR(s.x, 1, 1e-12);
  EXPECT_NEAR(s.y, 0, 1e-12);
  EXPECT_NEAR(e.x, 1, 1e-12);
  EXPECT_NEAR(e.y, 4, 1e-12);
  // The middle must follow the sweep through 0. Averaging 3 pi / 2 and pi / 2 would give pi, the
  // point (-1, 2), which is tested below as lying off the arc.
  geomGetArcMiddlePoint(&arc, &m);
  EXPECT_NEAR(m.x, 3, 1e-12);
  EXPECT_NEAR(m.y, 2, 1e-12);
  EXPECT_EQ(geomIsPointOnArc(&arc, &m), 1);
  const GeomPoint left{-1, 2};
  EXPECT_EQ(geomIsPointOnArc(&arc, &left), 0);

  const GeomLine seg{{0, 0}, {4, 2}};
  // One point misses the segment sideways by 0.001, the other lies on the same straight line but
  // past the end (4, 2).
  const GeomPoint mid{2, 1}, off{2, 1.001}, beyond{6, 3};
  EXPECT_EQ(geomIsPointOnLine(&seg, &mid), 1);
  EXPECT_EQ(geomIsPointOnLine(&seg, &off), 0);
  EXPECT_EQ(geomIsPointOnLine(&seg, &beyond), 0);
  GeomPoint half;
  geomGetMiddlePoint(&seg.p0, &seg.p1, &half);
  EXPECT_EQ(half.x, 2);
  EXPECT_EQ(half.y, 1);
  const GeomPoint p{0, 0}, q{2, 0}, r{1, 5};
  // The function returns one of the pointers it was given, so addresses are compared and not
  // coordinates.
  EXPECT_EQ(geomGetNearestPoint(&p, &q, &r), &p);  // equally near: p
  const GeomPoint r2{1.5, 5};
  EXPECT_EQ(geomGetNearestPoint(&p, &q, &r2), &q);
}

// Random circles, lines and points: every answer checked against its defining property.
TEST(GeomCircles, RandomFiguresSatisfyTheirClosedForms) {
  std::mt19937_64 rng(37);
  std::uniform_real_distribution<double> coord(-100, 100), radius(0.5, 60), angle(0, 2 * kPi);
  for (int i = 0; i < 20000; ++i) {
    const GeomCircle c{coord(rng), coord(rng), radius(rng)};
    // A line by a point and a direction kept away from vertical (slope form is used).
    const double dir = angle(rng);
    // Drops the whole round, tangent and arc checks included, when the line is within about 2.9
    // degrees of vertical.
    if (std::fabs(std::cos(dir)) < 0.05) continue;
    const GeomPoint a{coord(rng), coord(rng)};
    const GeomLine line{a, {a.x + 10 * std::cos(dir), a.y + 10 * std::sin(dir)}};
    GeomPoint p[2];
    const int n = geomIntersectLineCircle(&line, &c, &p[0], &p[1]);
    // The direction (cos, sin) has length 1, so its cross product with the offset from the centre
    // is the distance of the line from the centre without any division.
    const double dist = std::fabs((a.x - c.cx) * std::sin(dir) - (a.y - c.cy) * std::cos(dir));
    // Within 1e-6 of touching, rounding may decide between 0, 1 and 2 answers, so the count is
    // left unchecked there.
    if (dist < c.r - 1e-6) {
      ASSERT_EQ(n, 2);
    } else if (dist > c.r + 1e-6) {
      ASSERT_EQ(n, 0);
    }
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(std::hypot(p[k].x - c.cx, p[k].y - c.cy), c.r, 1e-9);
      EXPECT_NEAR((p[k].x - a.x) * std::sin(dir) - (p[k].y - a.y) * std::cos(dir), 0, 1e-9);
    }
    // Tangents from an outside point touch at right angles.
    const GeomPoint out{c.cx + (c.r + 1 + 50 * std::abs(std::cos(dir))) * std::cos(dir * 3),
                        c.cy + (c.r + 1 + 50 * std::abs(std::cos(dir))) * std::sin(dir * 3)};
    GeomPoint t[2];
    // The point is at least r + 1 from the centre, so two tangents must exist.
    ASSERT_EQ(geomGetTangentCircle(&c, &out, &t[0], &t[1]), 2);
    for (const GeomPoint& tp : t) {
      EXPECT_NEAR(std::hypot(tp.x - c.cx, tp.y - c.cy), c.r, 1e-9);
      // The dot product of tangent and radius is not divided by their lengths, hence a wider
      // tolerance than for the distance above.
      EXPECT_NEAR((out.x - tp.x) * (tp.x - c.cx) + (out.y - tp.y) * (tp.y - c.cy), 0, 1e-8);
    }
    // The nearest circle point lies along the centre line at |d - r|.
    GeomPoint near;
    const double dsq = geomGetDistanceSQPointToCircle(&c, &a, &near);
    const double d = std::hypot(a.x - c.cx, a.y - c.cy);
    EXPECT_NEAR(std::sqrt(dsq), std::fabs(d - c.r), 1e-9);
    // The nearest arc point is no farther than dense samples of the arc.
    const GeomArc arc{c.cx, c.cy, c.r, angle(rng), angle(rng)};
    const double arcsq = geomGetDistanceSQPointToArc(&arc, &a, &near);
    // An answer that was moved to an end of the arc still has to count as lying on it.
    EXPECT_EQ(geomIsPointOnArc(&arc, &near), 1);
    // An end below the start means the arc passes through 0: from 5 to 1 the difference is -4 and
    // the sweep 2.283.
    double sweep = arc.end - arc.start;
    if (sweep < 0) sweep += 2 * kPi;
    double best = 1e300;
    for (int k = 0; k <= 2000; ++k) {
      const double t = arc.start + sweep * k / 2000;
      best = std::min(best, std::pow(c.cx + c.r * std::cos(t) - a.x, 2) + std::pow(c.cy + c.r * std::sin(t) - a.y, 2));
    }
    EXPECT_LE(arcsq, best + 1e-9);
    // The squared distance changes per radian by at most 2 * r * D, where D, the distance from the
    // centre, is no more than sqrt(best) + r. The samples can thus miss the true minimum by at
    // most that slope times one step, and a smaller answer would be wrong.
    EXPECT_GE(arcsq, best - 2 * c.r * (sweep / 2000) * (std::sqrt(best) + c.r));
  }
}

// Circle and arc polylines: every vertex on the circle, arc vertices on the arc at equal
// steps from the start to the end, the last vertex the figure's end.
TEST(GeomCircles, PolylineVerticesLieOnTheirFigures) {
  std::mt19937_64 rng(125);
  std::uniform_real_distribution<double> coord(-500, 500), radius(0.5, 400), angle(0, 2 * kPi);
  // Room for the largest count, 200 steps, plus the closing vertex. The polylines below write into
  // this buffer.
  std::vector<GeomPoint> pts(201);
  for (int i = 0; i < 500; ++i) {
    const int count = 1 + int(rng() % 200);
    const GeomCircle c{coord(rng), coord(rng), radius(rng)};
    GeomPolyline pl{{}, 0, 0, pts.data()};
    ASSERT_EQ(geomCircleToPolyline(&c, count, &pl), 1);
    ASSERT_EQ(pl.count, count + 1);
    for (int k = 0; k < pl.count; ++k) EXPECT_NEAR(std::hypot(pts[k].x - c.cx, pts[k].y - c.cy), c.r, 1e-9);
    // Compared exactly: the last vertex has to be the point at angle 0 itself, without rounding
    // left over from a full turn.
    EXPECT_EQ(pts[count].x, c.cx + c.r);
    const GeomArc arc{c.cx, c.cy, c.r, angle(rng), angle(rng)};
    ASSERT_EQ(geomArcToPolyline(&arc, count, &pl), 1);
    double sweep = arc.end - arc.start;
    if (sweep < 0) sweep += 2 * kPi;
    for (int k = 0; k < pl.count; ++k) {
      const double t = arc.start + sweep * k / count;
      EXPECT_NEAR(pts[k].x, c.cx + c.r * std::cos(t), 1e-9);
      EXPECT_NEAR(pts[k].y, c.cy + c.r * std::sin(t), 1e-9);
    }
  }
}

}  // namespace
