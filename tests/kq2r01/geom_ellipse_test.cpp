// Ellipses and elliptic arcs, polylines and extents: the documented cases, then random
// ellipses judged by the implicit equation, dense sampling and the circle case.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "src/kq2r01/geom/geom.h"

namespace {

// Checks ellipses, elliptic arcs, their polylines and their extents, using small helpers as
// independent judges: one evaluates the ellipse's equation, one measures how well a line touches,
// one walks the curve for sampling. Two kinds of angle occur and must not be mixed. An arc's start
// and end are polar angles measured from the ellipse's own axis, while the curve is walked by the
// parameter t of (a cos t, b sin t). The two agree at multiples of pi / 2, and elsewhere only if a
// equals b. Arcs are built through MakeElarc so that their stored end points match their angles.
constexpr double kPi = kGeomPi;

// (u/a)^2 + (v/b)^2 - 1 in the ellipse's own frame.
double Implicit(const GeomEllipse& e, const GeomPoint& p) {
  const double dx = p.x - e.cx, dy = p.y - e.cy;
  const double u = dx * std::cos(e.rot) + dy * std::sin(e.rot), v = -dx * std::sin(e.rot) + dy * std::cos(e.rot);
  // The sign matters as well as the zero: negative inside, down to -1 at the centre, and positive
  // outside. The random test uses it to tell whether a line starts inside.
  return (u / e.a) * (u / e.a) + (v / e.b) * (v / e.b) - 1;
}

// The cosine between P - T and the ellipse's gradient at T: 0 when T is a tangent point
// of P.
double TangencyCosine(const GeomEllipse& e, const GeomPoint& p, const GeomPoint& t) {
  const double dx = t.x - e.cx, dy = t.y - e.cy;
  const double u = dx * std::cos(e.rot) + dy * std::sin(e.rot), v = -dx * std::sin(e.rot) + dy * std::cos(e.rot);
  // Half the gradient in the ellipse's frame. The missing factor 2 drops out when the result is
  // divided by the gradient's length.
  const double gu = u / (e.a * e.a), gv = v / (e.b * e.b);
  const double gx = gu * std::cos(e.rot) - gv * std::sin(e.rot), gy = gu * std::sin(e.rot) + gv * std::cos(e.rot);
  // Dividing by both lengths makes the result independent of the figure's size, so one tolerance
  // fits large and small ellipses. P and T must differ, and T must not be the centre, or a length
  // is 0.
  return ((p.x - t.x) * gx + (p.y - t.y) * gy) / std::hypot(gx, gy) / std::hypot(p.x - t.x, p.y - t.y);
}

// Takes the parameter and not a polar angle: on an unrotated 2 by 1 ellipse t = pi / 4 gives
// (1.414, 0.707), which is seen at 26.6 degrees.
GeomPoint AtParameter(const GeomEllipse& e, double t) {
  return {e.cx + e.a * std::cos(t) * std::cos(e.rot) - e.b * std::sin(t) * std::sin(e.rot),
          e.cy + e.a * std::cos(t) * std::sin(e.rot) + e.b * std::sin(t) * std::cos(e.rot)};
}

// Fills the arc's stored end points from its own angles by passing the arc as input and its two
// points as outputs. The check is an EXPECT because a fatal ASSERT can't be used in a function
// that returns a value.
GeomElarc MakeElarc(const GeomEllipse& e, double start, double end) {
  GeomElarc arc{e.cx, e.cy, e.a, e.b, e.rot, {}, start, end, {}, {}};
  EXPECT_EQ(geomGetElarcEndPoints(&arc, &arc.sp, &arc.ep), 1);
  return arc;
}

// With a tolerance of 0 the coordinates must be equal, which the polyline test uses for the ends
// of an arc.
void ExpectPoint(const GeomPoint& p, double x, double y, double tol = 1e-12) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
}

TEST(GeomEllipse, EquationIntersectionsAndEndPointsOfTheTwoByOne) {
  const GeomEllipse e{0, 0, 2, 1, 0};
  GeomEllipseEquation eq;
  geomGetEllipseEquation(&e, &eq);
  EXPECT_NEAR(eq.e2, 4, 1e-15);
  EXPECT_NEAR(eq.e3, 0, 1e-15);
  EXPECT_NEAR(eq.e7, 1, 1e-15);
  EXPECT_NEAR(eq.e5, -0.25, 1e-15);
  EXPECT_NEAR(std::sqrt(eq.e0 + eq.e1 - eq.e2), 1, 1e-15);

  struct Case { GeomLine line; int n; GeomPoint p1, p2; };
  // The vertical line yields the upper point first, the reverse of what the circle test expects
  // from geomIntersectLineCircle.
  const Case cases[] = {
      {{{-5, 0}, {5, 0}}, 2, {2, 0}, {-2, 0}},
      {{{0, -5}, {0, 5}}, 2, {0, 1}, {0, -1}},
      {{{-5, 1}, {5, 1}}, 1, {0, 1}, {0, 0}},
      {{{-5, 2}, {5, 2}}, 0, {0, 0}, {0, 0}},
      {{{3, 3}, {3, 3}}, 0, {0, 0}, {0, 0}},  // a line of one point meets nothing
  };
  for (const Case& c : cases) {
    GeomPoint p1{9, 9}, p2{9, 9};
    ASSERT_EQ(geomIntersectLineEllipse(&c.line, &e, &p1, &p2), c.n) << c.line.p0.y;
    // Checked even without an intersection, when the expected value is the origin; the 9s set
    // above would show an output left alone.
    ExpectPoint(p1, c.p1.x, c.p1.y);
    if (c.n == 2) ExpectPoint(p2, c.p2.x, c.p2.y);
    if (c.n < 2) ExpectPoint(p2, 0, 0);  // outputs cleared first
  }
  // Unlike the call above, this variant counts an intersection only if it lies on the segment. The
  // first segment ends at x = 1, before the curve at x = 2; the third meets it at x = -2, and that
  // point moves into the first output.
  const GeomLine inside{{0, 0}, {1, 0}}, reaching{{0, 0}, {3, 0}}, back{{-3, 0}, {0, 0}};
  GeomPoint p1, p2;
  EXPECT_EQ(geomIntersectLineEllipseIncl(&inside, &e, &p1, &p2), 0);
  EXPECT_EQ(geomIntersectLineEllipseIncl(&reaching, &e, &p1, &p2), 1);
  ExpectPoint(p1, 2, 0);
  ASSERT_EQ(geomIntersectLineEllipseIncl(&back, &e, &p1, &p2), 1);  // only the second counts
  ExpectPoint(p1, -2, 0);

  const GeomElarc quarter = MakeElarc(e, 0, kPi / 2);
  ExpectPoint(quarter.sp, 2, 0);
  ExpectPoint(quarter.ep, 0, 1);

  const GeomPoint centre{0, 0};
  GeomPoint nearest;
  EXPECT_NEAR(geomGetDistanceSQPointToEllipse(&e, &centre, &nearest), 1, 1e-15);
  ExpectPoint(nearest, 0, 1);
  // Here a is the shorter half axis, so the nearest point to the centre lies along it, turned by
  // 0.5. In the case before, b was shorter and the answer was (0, 1).
  const GeomEllipse tall{0, 0, 1, 3, 0.5};
  EXPECT_NEAR(geomGetDistanceSQPointToEllipse(&tall, &centre, &nearest), 1, 1e-15);
  ExpectPoint(nearest, std::cos(0.5), std::sin(0.5));
}

// In the first quadrant tan t = (a / b) tan alpha, so 45 degrees on this 2 by 1 ellipse becomes
// atan(2), or 63.4 degrees. The arctangent alone covers half a turn, so the other quadrants need
// an offset, and multiples of pi / 2 must map to themselves. The rotation of 0.3 has no effect, as
// alpha is measured from the ellipse's axis.
TEST(GeomEllipse, AnglesMapToParametersInTheirQuadrant) {
  const GeomEllipse e{0, 0, 2, 1, 0.3};
  struct Case { double alpha, t; };
  const Case cases[] = {
      {0, 0},
      {kPi / 4, std::atan(2.0)},
      {3 * kPi / 4, kPi - std::atan(2.0)},
      {5 * kPi / 4, kPi + std::atan(2.0)},
      {7 * kPi / 4, 2 * kPi - std::atan(2.0)},
      {kPi / 2, kPi / 2},
      {kPi, kPi},
      {3 * kPi / 2, 3 * kPi / 2},
      {-kPi / 4, 2 * kPi - std::atan(2.0)},
  };
  for (const Case& c : cases) {
    double t;
    geomTransformAngleAsEllipseToCircle(&e, c.alpha, &t);
    EXPECT_NEAR(t, c.t, 1e-12) << c.alpha;
  }
}

TEST(GeomEllipse, PolylinesAndExtentsOfTheDocumentedFigures) {
  std::vector<GeomPoint> pts(8);
  // The 7 is a leftover that the call has to overwrite: afterwards the count must be 5 and closed
  // must be 0, although the first and last vertices coincide.
  GeomPolyline pl{{}, 0, 7, pts.data()};
  const GeomCircle unit{0, 0, 1};
  ASSERT_EQ(geomCircleToPolyline(&unit, 4, &pl), 1);
  ASSERT_EQ(pl.count, 5);
  EXPECT_EQ(pl.closed, 0);
  const GeomPoint square[5] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (int i = 0; i < 5; ++i) ExpectPoint(pts[i], square[i].x, square[i].y, 1e-12);
  EXPECT_NEAR(pl.ext.xmin, -1, 1e-12);
  EXPECT_NEAR(pl.ext.xmax, 1, 1e-12);
  EXPECT_NEAR(pl.ext.ymin, -1, 1e-12);
  EXPECT_NEAR(pl.ext.ymax, 1, 1e-12);

  const GeomArc through0{0, 0, 1, 3 * kPi / 2, kPi / 2};
  ASSERT_EQ(geomArcToPolyline(&through0, 2, &pl), 1);
  ASSERT_EQ(pl.count, 3);
  ExpectPoint(pts[0], 0, -1);
  ExpectPoint(pts[1], 1, 0);
  ExpectPoint(pts[2], 0, 1);

  ASSERT_EQ(geomCircleToPolyline(&unit, 0, &pl), 1);  // count below 1: the closing point
  ASSERT_EQ(pl.count, 1);
  ExpectPoint(pts[0], 1, 0);

  struct ExtCase { GeomEllipse e; GeomExtents box; };
  // A quarter turn swaps the half extents. With both axes equal to 2 the rotation drops out and
  // the box is the centre plus and minus 2.
  const ExtCase boxes[] = {
      {{0, 0, 2, 1, 0}, {-2, -1, 2, 1}},
      {{0, 0, 2, 1, kPi / 2}, {-1, -2, 1, 2}},
      {{5, -3, 2, 2, 1.1}, {3, -5, 7, -1}},
  };
  for (const ExtCase& c : boxes) {
    GeomExtents box;
    geomGetEllipseExtents(&c.e, &box);
    EXPECT_NEAR(box.xmin, c.box.xmin, 1e-12);
    EXPECT_NEAR(box.ymin, c.box.ymin, 1e-12);
    EXPECT_NEAR(box.xmax, c.box.xmax, 1e-12);
    EXPECT_NEAR(box.ymax, c.box.ymax, 1e-12);
  }
  // Within this quarter the extremes fall on the two ends, (2, 0) and (0, 1), so the box must not
  // reach the far sides of the whole ellipse.
  const GeomElarc quarter = MakeElarc({0, 0, 2, 1, 0}, 0, kPi / 2);
  GeomExtents box;
  geomGetElarcExtents(&quarter, &box);
  EXPECT_NEAR(box.xmin, 0, 1e-12);
  EXPECT_NEAR(box.ymin, 0, 1e-12);
  EXPECT_NEAR(box.xmax, 2, 1e-12);
  EXPECT_NEAR(box.ymax, 1, 1e-12);

  // The empty box is inverted, so taking minimum and maximum with a first point replaces both of
  // its sides.
  geomInitExtents(&box);
  EXPECT_EQ(box.xmin, 1e300);
  EXPECT_EQ(box.xmax, -1e300);
  EXPECT_GT(box.xmin, box.xmax);
  // A coordinate of 1e300 counts as unset: its side of the box stays empty while the other is
  // filled.
  const GeomPoint unsetx{1e300, 5};
  geomGetPointExtents(&unsetx, &box);
  EXPECT_EQ(box.xmin, 1e300);
  EXPECT_EQ(box.xmax, -1e300);
  EXPECT_EQ(box.ymin, 5);
  EXPECT_EQ(box.ymax, 5);
}

// The elliptic arc's vertices come from parameters: on a 2:1 ellipse the polar arc
// 45..135 degrees must not reach out to polar 26.6 and 153.4 degrees and double back.
TEST(GeomEllipse, ElarcPolylineRunsAlongTheArcInOrder) {
  const GeomEllipse shapes[] = {{0, 0, 2, 1, 0}, {10, -4, 30, 7, 0.7}, {0, 0, 3, 9, 2.5}, {1, 1, 5, 5, 4}};
  // The second span passes through 0 and sweeps 1.0 - 5.5 + 6.283 = 1.783; the third covers 5.9 of
  // the full 6.283.
  const double spans[][2] = {{kPi / 4, 3 * kPi / 4}, {5.5, 1.0}, {0.2, 6.1}, {3, 3.5}};
  std::vector<GeomPoint> pts(65);
  for (const GeomEllipse& e : shapes)
    for (const auto& span : spans) {
      const GeomElarc arc = MakeElarc(e, span[0], span[1]);
      GeomPolyline pl{{}, 0, 0, pts.data()};
      ASSERT_EQ(geomElarcToPolyline(&arc, 64, &pl), 1);
      ASSERT_EQ(pl.count, 65);
      double sweep = span[1] - span[0];
      if (sweep < 0) sweep += 2 * kPi;
      // Below any folded angle, so the first vertex at 0 passes the strict comparison.
      double previous = -1;
      for (int i = 0; i < pl.count; ++i) {
        EXPECT_NEAR(Implicit(e, pts[i]), 0, 1e-9) << i;
        double rel = std::atan2(pts[i].y - e.cy, pts[i].x - e.cx) - e.rot - span[0];
        // Folds the angle into one turn counted from the arc's start. Adding 4 pi makes the value
        // positive, since fmod keeps the sign of its argument. The shift by 1e-12, taken back at
        // the end, stops a first vertex that rounds to just below 0 from wrapping to almost 2 pi.
        rel = std::fmod(std::fmod(rel, 2 * kPi) + 4 * kPi + 1e-12, 2 * kPi) - 1e-12;
        EXPECT_GT(rel, previous) << "vertex " << i << " runs back";
        EXPECT_LE(rel, sweep + 1e-9) << "vertex " << i << " beyond the end";
        previous = rel;
      }
      ExpectPoint(pts[0], arc.sp.x, arc.sp.y, 0);
      ExpectPoint(pts[64], arc.ep.x, arc.ep.y, 0);
    }
}

TEST(GeomEllipse, TangentsFromPointsOnTheExtremeDiameter) {
  // A point on the line through the x-extreme points makes the general divisor vanish.
  const GeomEllipse e{3, -2, 5, 2, 0.6};
  GeomEllipseEquation eq;
  geomGetEllipseEquation(&e, &eq);
  for (double s : {1.5, -2.0, 4.0}) {
    // Each factor s is larger than 1 in size, which puts the point outside the ellipse, and its
    // sign picks the side.
    const double x = s * std::sqrt(eq.e2);
    const GeomPoint p{e.cx + x, e.cy + eq.e3 * x};
    GeomPoint t[2];
    ASSERT_EQ(geomGetTangentEllipse(&e, &p, &t[0], &t[1]), 2) << s;
    for (const GeomPoint& tp : t) {
      EXPECT_NEAR(Implicit(e, tp), 0, 1e-9);
      EXPECT_NEAR(TangencyCosine(e, p, tp), 0, 1e-9);  // P - T perpendicular to the gradient
    }
  }
  // Half a unit from the centre is less than the shorter half axis of 2, so the point is inside
  // whatever the rotation.
  const GeomPoint inside{3.5, -2};
  GeomPoint t1, t2;
  EXPECT_EQ(geomGetTangentEllipse(&e, &inside, &t1, &t2), 0);
  const GeomPoint centre{3, -2};
  EXPECT_EQ(geomGetTangentEllipse(&e, &centre, &t1, &t2), 0);
}

TEST(GeomEllipse, RandomEllipsesAgainstClosedFormsAndSampling) {
  std::mt19937_64 rng(124);
  std::uniform_real_distribution<double> coord(-50, 50), axis(1, 40), angle(0, 2 * kPi);
  std::vector<GeomPoint> pts(33);
  for (int i = 0; i < 150; ++i) {
    const GeomEllipse e{coord(rng), coord(rng), axis(rng), axis(rng), angle(rng)};
    // Lines through a point near the ellipse, kept away from vertical.
    for (int k = 0; k < 20; ++k) {
      const double dir = angle(rng);
      if (std::fabs(std::cos(dir)) < 0.05) continue;
      // At most 25 from the centre in each coordinate, so with half axes from 1 to 40 the line may
      // start inside or outside.
      const GeomPoint a{e.cx + coord(rng) * 0.5, e.cy + coord(rng) * 0.5};
      const GeomLine line{a, {a.x + std::cos(dir), a.y + std::sin(dir)}};
      GeomPoint p[2];
      const int n = geomIntersectLineEllipse(&line, &e, &p[0], &p[1]);
      for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(Implicit(e, p[j]), 0, 1e-9);
        EXPECT_NEAR((p[j].x - a.x) * std::sin(dir) - (p[j].y - a.y) * std::cos(dir), 0, 1e-9);
      }
      // Starts within a small margin of the curve are left out, as rounding could put them on
      // either side.
      if (Implicit(e, a) < -1e-6) {
        EXPECT_EQ(n, 2);  // from inside: two
      }
      // Tangents from a point outside touch the ellipse at right angles to the gradient.
      const double rho = std::max(e.a, e.b) * (1.2 + std::fabs(std::sin(dir)));
      const GeomPoint out{e.cx + rho * std::cos(dir * 2), e.cy + rho * std::sin(dir * 2)};
      GeomPoint t[2];
      ASSERT_EQ(geomGetTangentEllipse(&e, &out, &t[0], &t[1]), 2);
      for (const GeomPoint& tp : t) {
        EXPECT_NEAR(Implicit(e, tp), 0, 1e-9);
        EXPECT_NEAR(TangencyCosine(e, out, tp), 0, 1e-9);
      }
    }
    // Polyline vertices lie on the ellipse.
    GeomPolyline pl{{}, 0, 0, pts.data()};
    geomEllipseToPolyline(&e, 32, &pl);
    for (int j = 0; j < pl.count; ++j) EXPECT_NEAR(Implicit(e, pts[j]), 0, 1e-9);
    // Extents of the ellipse and of an elliptic arc equal those of dense samples.
    const GeomElarc arc = MakeElarc(e, angle(rng), angle(rng));
    GeomExtents whole, part;
    geomGetEllipseExtents(&e, &whole);
    geomGetElarcExtents(&arc, &part);
    double t0, t1;
    // The arc holds polar angles, but AtParameter needs parameters. Sampling between the
    // untransformed angles would cover a different stretch of the curve.
    geomTransformAngleAsEllipseToCircle(&e, arc.start, &t0);
    geomTransformAngleAsEllipseToCircle(&e, arc.end, &t1);
    double sweep = t1 - t0;
    if (sweep < 0) sweep += 2 * kPi;
    // Both boxes start inverted, so the first sample sets all four sides.
    GeomExtents sw{1e300, 1e300, -1e300, -1e300}, sp = sw;
    // The nearest sample is at most half a step, 3.14e-5, from an extreme, where the curve has
    // fallen back by about 5e-10 of the half extent. With half axes up to 40 that is 2e-8, well
    // inside the tolerance of 1e-6.
    constexpr int kSamples = 100000;
    for (int j = 0; j <= kSamples; ++j) {
      const GeomPoint q = AtParameter(e, 2 * kPi * j / kSamples);
      sw = {std::min(sw.xmin, q.x), std::min(sw.ymin, q.y), std::max(sw.xmax, q.x), std::max(sw.ymax, q.y)};
      const GeomPoint r = AtParameter(e, t0 + sweep * j / kSamples);
      sp = {std::min(sp.xmin, r.x), std::min(sp.ymin, r.y), std::max(sp.xmax, r.x), std::max(sp.ymax, r.y)};
    }
    for (auto [got, want] : {std::pair{whole, sw}, std::pair{part, sp}}) {
      EXPECT_NEAR(got.xmin, want.xmin, 1e-6);
      EXPECT_NEAR(got.ymin, want.ymin, 1e-6);
      EXPECT_NEAR(got.xmax, want.xmax, 1e-6);
      EXPECT_NEAR(got.ymax, want.ymax, 1e-6);
    }
  }
}

// An ellipse with a = b answers every point question as its circle does.
TEST(GeomEllipse, CircleShapedEllipseAnswersAsTheCircle) {
  std::mt19937_64 rng(125);
  std::uniform_real_distribution<double> coord(-30, 30), rad(1, 20), angle(0, 2 * kPi);
  for (int i = 0; i < 2000; ++i) {
    const double r = rad(rng);
    const GeomEllipse e{coord(rng), coord(rng), r, r, angle(rng)};
    const GeomCircle c{e.cx, e.cy, r};
    const GeomPoint p{coord(rng), coord(rng)};
    const GeomPoint centre{c.cx, c.cy};
    GeomPoint onc;
    geomGetPointOnCircle(&centre, r, angle(rng), &onc);
    EXPECT_EQ(geomIsPointOnEllipse(&e, &onc), geomIsPointOnCircle(&c, &onc));
    EXPECT_EQ(geomIsPointOnEllipse(&e, &p), geomIsPointOnCircle(&c, &p));
    GeomPoint ne, nc;
    EXPECT_NEAR(geomGetDistanceSQPointToEllipse(&e, &p, &ne), geomGetDistanceSQPointToCircle(&c, &p, &nc), 1e-9);
    EXPECT_NEAR(ne.x, nc.x, 1e-9);
    EXPECT_NEAR(ne.y, nc.y, 1e-9);
    GeomPoint te[2], tc[2];
    const int nt = geomGetTangentCircle(&c, &p, &tc[0], &tc[1]);
    const int ne2 = geomGetTangentEllipse(&e, &p, &te[0], &te[1]);
    // Close to the circle, rounding may give the two functions different counts, so they are
    // compared only farther away.
    if (std::fabs(std::hypot(p.x - c.cx, p.y - c.cy) - r) > 1e-3) {
      ASSERT_EQ(ne2, nt);
      for (int k = 0; k < nt; ++k) {
        // The same two points, in either order.
        const bool same = std::hypot(te[k].x - tc[k].x, te[k].y - tc[k].y) < 1e-7;
        // The index 1 - k is filled because the count here is 0 or 2; a single tangent needs a
        // point on the circle, which the distance check has excluded.
        const bool swapped = std::hypot(te[k].x - tc[1 - k].x, te[k].y - tc[1 - k].y) < 1e-7;
        EXPECT_TRUE(same || swapped);
      }
    }
    const double a0 = angle(rng), a1 = angle(rng);
    const GeomArc arc{c.cx, c.cy, r, a0, a1};
    // The circle's arc measures from the x axis and the elliptic arc from its own axis, so the
    // rotation is taken off. With a rotation of 6, an angle of 1 becomes -5 and is normalised to
    // 1.283.
    GeomElarc elarc = MakeElarc(e, geomNormalizeAngle(a0 - e.rot), geomNormalizeAngle(a1 - e.rot));
    GeomPoint s, en;
    geomGetArcEndPoints(&arc, &s, &en);
    EXPECT_NEAR(elarc.sp.x, s.x, 1e-9);
    EXPECT_NEAR(elarc.sp.y, s.y, 1e-9);
    EXPECT_NEAR(elarc.ep.x, en.x, 1e-9);
    EXPECT_NEAR(elarc.ep.y, en.y, 1e-9);
  }
}

}  // namespace
