// Finder geometry primitives: turning angles, equality tests, arc and ellipse tests,
// bay positions, bay ends (bounded by the span count), lengths, moves along curves
// and the traversal classes of a search mask.
#include <gtest/gtest.h>

#include "tests/kqty2/boundary_fixture.h"

using namespace kqtest;

namespace {

// Checks the finder's geometric building blocks one at a time, against values worked out by hand
// or rebuilt from simpler primitives. Positions on an element are pairs of a bay number counted
// from 1 and a fraction from 0 to 1 within that bay. The point lookup C_abf_baytopt supplies
// points for the curve turning test, and C_abf_ptang supplies its expected angles. Tests that need
// elements open a model before making them, and the tolerance from ltol() sets the size of many of
// the small offsets.
class FinderGeometry : public BoundaryTest {};

TEST_F(FinderGeometry, TurningAngleAtAVertex) {
  const double v[2] = {0, 0}, a[2] = {-1, 0};
  struct Case {
    double bx, by;
    int32_t flag;
    // Flag 0 measures clockwise from a to b and flag 1 counter-clockwise. With a pointing left, b
    // = (0, -1) gives 3π/2 under flag 0 and π/2 under flag 1. Coinciding directions give 0 under
    // flag 0 but a full turn under flag 1.
    double angle;
  } cases[] = {{-2, 0, 0, 0.0},     {-2, 0, 1, 2 * kPi}, {1, 0, 0, kPi}, {1, 0, 1, kPi},
               {0, 1, 0, kPi / 2}, {0, -1, 0, 3 * kPi / 2}, {0, -1, 1, kPi / 2}};
  for (const Case& c : cases) {
    const double b[2] = {c.bx, c.by};
    EXPECT_NEAR(C_abf_ptang(c.flag, v, a, b), c.angle, 1e-15) << c.bx << "," << c.by << " " << c.flag;
  }
}

TEST_F(FinderGeometry, TurningOntoLinesAndCircles) {
  const double ends[4] = {0, 0, 10, 0};
  // 9 is neither direction, so the first check also fails if the call leaves dir unwritten.
  int32_t dir = 9;
  // At the first end only the direction into the line is offered.
  const double x0[2] = {0, 0}, back[2] = {-1, -1};
  double t = C_abf_lnang(ends, x0, back, &dir);
  EXPECT_EQ(dir, 0);
  // The angle is the clockwise one from the back point to the far end, here 5π/4, so it is not
  // reduced to the smaller turn.
  EXPECT_NEAR(t, C_abf_ptang(0, x0, back, ends + 2), 1e-15);
  const double x1[2] = {10, 0};
  C_abf_lnang(ends, x1, back, &dir);
  EXPECT_EQ(dir, 1);
  // In the middle with both directions turning equally: direction 0.
  const double xm[2] = {5, 0}, above[2] = {5, 1};
  t = C_abf_lnang(ends, xm, above, &dir);
  EXPECT_EQ(dir, 0);
  EXPECT_NEAR(t, kPi / 2, 1e-12);
  // A circle in the middle of an arc, both directions equal: direction 1.
  const double arc[5] = {0, 0, 5, 0, kPi}, xc[2] = {0, 5}, outside[2] = {0, 6};
  // The arc holds centre, radius, start and end angle, so it runs from (5, 0) over (0, 5) to (-5,
  // 0). Direction 0 follows it counter-clockwise and 1 clockwise.
  C_abf_crang(arc, xc, outside, &dir);
  EXPECT_EQ(dir, 1);
  // At the arc's start only counter-clockwise.
  const double xs[2] = {5, 0}, below[2] = {5, -1};
  C_abf_crang(arc, xs, below, &dir);
  EXPECT_EQ(dir, 0);
  const double xe[2] = {-5, 0};
  C_abf_crang(arc, xe, below, &dir);
  EXPECT_EQ(dir, 1);
}

TEST_F(FinderGeometry, TurningOntoACurveProbesTheNeighbouringBay) {
  open_model();
  El e = make_spline({0, 0, 3, 4, 7, 2, 10, 6});
  const double p[2] = {3.0, 0.0};  // the start of bay 3, inside the range
  double x[2], probe[2], ahead[2];
  C_abf_baytopt(e.ep(), 3, 0.0, x);
  // Bay 3 at 0 is the same point as bay 2 at 1, so the step backwards has to be taken in bay 2,
  // just short of its end.
  C_abf_baytopt(e.ep(), 2, 1.0 - ltol(), probe);
  C_abf_baytopt(e.ep(), 3, ltol(), ahead);
  // The back point is placed so that the backward probe turns less.
  const double a[2] = {x[0] + (probe[0] - x[0]) * 1e3 + 1e-3, x[1] + (probe[1] - x[1]) * 1e3};
  int32_t dir = 9;
  double t = C_abf_spang(e.ep(), x, p, a, &dir);
  double want_back = C_abf_ptang(0, x, a, probe), want_ahead = C_abf_ptang(0, x, a, ahead);
  // The expected direction is worked out from the two probes, and a tie goes backwards. The angles
  // are compared exactly, so the probes here must use the same offset and the same bays as the
  // call under test.
  if (want_back <= want_ahead) {
    EXPECT_EQ(dir, 1);
    EXPECT_EQ(t, want_back);
  } else {
    EXPECT_EQ(dir, 0);
    EXPECT_EQ(t, want_ahead);
  }
  // At the range's start only forwards, at its end only backwards.
  const double s[2] = {1.0, 0.0}, end[2] = {3.0, 1.0};
  C_abf_baytopt(e.ep(), 1, 0.0, x);
  C_abf_spang(e.ep(), x, s, a, &dir);
  EXPECT_EQ(dir, 0);
  // Four points give three bays, so bay 3 at 1.0 is the end of the curve.
  C_abf_baytopt(e.ep(), 3, 1.0, x);
  C_abf_spang(e.ep(), x, end, a, &dir);
  EXPECT_EQ(dir, 1);
}

TEST_F(FinderGeometry, EqualityOfAnglesPointsAndPositions) {
  // Angles are equal when they differ by a full turn; the next cases place the tolerance between
  // 4e-05 and 6e-05, and a NaN equals nothing.
  EXPECT_EQ(C_abf_angsame(0.0, 2 * kPi), 1);
  EXPECT_EQ(C_abf_angsame(-kPi, kPi), 1);
  EXPECT_EQ(C_abf_angsame(0.1, 0.1 + 4e-05), 1);
  EXPECT_EQ(C_abf_angsame(0.1, 0.1 + 6e-05), 0);
  EXPECT_EQ(C_abf_angsame(0.0, std::nan("")), 0);
  const double t = ltol();
  const double full[5] = {0, 0, 1, 0, 2 * kPi - 0.5 * t}, part[5] = {0, 0, 1, 0, 2 * kPi - 2 * t};
  EXPECT_EQ(C_abf_ckcir(full), 1);
  EXPECT_EQ(C_abf_ckcir(part), 0);
  // The span decides whether an arc is closed, not where it starts: -π to π is as full as 0 to 2π.
  const double wrap[5] = {0, 0, 1, -kPi, kPi};
  EXPECT_EQ(C_abf_ckcir(wrap), 1);
  const double p[2] = {1, 1}, q[2] = {1 + 4.9 * t, 1 - 4.9 * t}, r[2] = {1 + 5.1 * t, 1};
  // The third argument multiplies the tolerance, and each axis is tested alone. The point q is 4.9
  // tolerances off in both x and y, about 6.9 in a straight line, and still counts as the same at
  // a factor of 5.
  EXPECT_EQ(C_abf_ptsame(p, q, 5.0), 1);
  EXPECT_EQ(C_abf_ptsame(p, r, 5.0), 0);
  const double a1[2] = {3.0, 0.5}, a2[2] = {3.0, 0.5004}, b1[2] = {2.0, 0.9}, b2[2] = {3.0, 0.1};
  EXPECT_EQ(C_abf_baycmp2(a1, a2), 0);
  // The result is 0 for equal, 1 when the first position comes earlier and 2 when it comes later.
  // The bay outranks the fraction, so bay 2 at 0.9 is before bay 3 at 0.1.
  EXPECT_EQ(C_abf_baycmp2(b1, b2), 1);
  EXPECT_EQ(C_abf_baycmp2(b2, b1), 2);
  EXPECT_EQ(C_abf_baycmp(3, 0.4, 3, 0.5), 1);
  EXPECT_EQ(C_abf_baycmp(3, 0.5, 3, 0.4), 2);
  const int32_t e1[2] = {1, 13}, e2[2] = {2, 13}, e3[2] = {1, 13};
  EXPECT_EQ(C_abf_elmsame(e1, e2), 0);  // same position, other model
  EXPECT_EQ(C_abf_elmsame(e1, e3), 1);
  double g[2] = {-0.5, 7.0};
  // The pair is changed in place, and the second angle stays above the first. Here 7.0 less a turn
  // is about 0.717, below the first angle of about 5.783, so the expected value has the turn added
  // again.
  C_abf_fmlang(g);
  EXPECT_NEAR(g[0], 2 * kPi - 0.5, 1e-15);
  EXPECT_NEAR(g[1], 7.0 - 2 * kPi + 2 * kPi, 1e-15);
  const double range[4] = {1.0, 0.0, 4.0, 1.0}, other[4] = {1.0, 0.0, 4.0, 0.999};
  // Only a range over all four quarters counts as a whole ellipse; ending 0.001 of a bay early is
  // enough to make it open.
  EXPECT_EQ(C_abf_ckelp(range), 1);
  EXPECT_EQ(C_abf_ckelp(other), 0);
}

TEST_F(FinderGeometry, BayEndsAreBoundedBySpansAndPoints) {
  open_model();
  El spline = make_spline({0, 0, 3, 4, 7, 2});  // 2 spans
  El poly = make_polyline({0, 0, 4, 0, 4, 4});  // 3 points
  // The leading 3 is the number of points, and the x, y pairs follow it.
  El multi = make_doubles(21, {3, 0, 0, 2, 0, 2, 2});
  El line = make_line(0, 0, 1, 0);
  struct Case {
    const char* name;
    const El* e;
    // Result 0 means the ends were delivered, -2 a bay number outside the element and -1 an
    // element without bays. The coordinates are compared only for 0.
    int32_t k, result;
    double x0, y0, x1, y1;
  } cases[] = {
      {"span 2", &spline, 2, 0, 3, 4, 7, 2},
      // The length would allow k up to (56 - 8) / 4 - 1 = 11; only 2 spans exist.
      {"span 3", &spline, 3, -2, 0, 0, 0, 0},
      {"span 11", &spline, 11, -2, 0, 0, 0, 0},
      {"span 0", &spline, 0, -2, 0, 0, 0, 0},
      {"polyline 2", &poly, 2, 0, 4, 0, 4, 4},
      {"polyline 3", &poly, 3, -2, 0, 0, 0, 0},
      {"multi 1", &multi, 1, 0, 0, 0, 2, 0},
      {"multi 3", &multi, 3, -2, 0, 0, 0, 0},
      {"line", &line, 1, -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double out[4] = {0, 0, 0, 0};
    ASSERT_EQ(C_abf_bayends(c.e->ep(), c.k, out), c.result);
    if (c.result == 0) {
      EXPECT_EQ(out[0], c.x0);
      EXPECT_EQ(out[1], c.y0);
      EXPECT_EQ(out[2], c.x1);
      EXPECT_EQ(out[3], c.y1);
    }
  }
  // Points at bay positions, clamped outside the element.
  double p[2];
  // Bay 2 runs from (2, 0) to (2, 2), so a quarter of the way along is y = 0.5.
  EXPECT_EQ(C_abf_baytopt(multi.ep(), 2, 0.25, p), 0);
  EXPECT_DOUBLE_EQ(p[1], 0.5);
  EXPECT_EQ(C_abf_baytopt(spline.ep(), 9, 3.0, p), 0);
  EXPECT_DOUBLE_EQ(p[0], 7);
  EXPECT_DOUBLE_EQ(p[1], 2);
}

TEST_F(FinderGeometry, LengthsAlongPolylinesMultiLinesAndCurves) {
  open_model();
  El poly = make_polyline({0, 0, 4, 0, 4, 3, 0, 3});
  El multi = make_doubles(21, {3, 0, 0, 2, 0, 2, 2});
  std::vector<double> many = {1, 0, 100, 1};
  // 101 points make 100 segments. The case below expects -2 although it asks for the first segment
  // alone, so the refusal does not depend on the length of the stretch.
  for (int i = 0; i <= 100; ++i) many.insert(many.end(), {static_cast<double>(i), 0.0});
  El long_poly = make_doubles(15, many, 3);
  El line = make_line(0, 0, 1, 0);
  struct Case {
    const char* name;
    const El* e;
    // The lengths of the polyline's segments are 4, 3 and 4. From the middle of segment 1 to a
    // quarter of segment 3 is therefore 2 + 3 + 1 = 6.
    double ab, at, bb, bt, length;
  } cases[] = {
      {"same segment", &poly, 2, 0.2, 2, 0.7, 0.5 * 3},
      {"across segments", &poly, 1, 0.5, 3, 0.25, 2 + 3 + 1},
      {"whole", &poly, 1, 0, 3, 1, 11},
      {"multi-line", &multi, 1, 0.5, 2, 0.5, 2},
      {"100 segments", &long_poly, 1, 0, 2, 0, -2.0},
      {"a line", &line, 1, 0, 1, 1, -1.0},
  };
  for (const Case& c : cases) {
    const double a[2] = {c.ab, c.at}, b[2] = {c.bb, c.bt};
    EXPECT_NEAR(C_abf_mlleng(c.e->ep(), a, b), c.length, 1e-12) << c.name;
  }
  El circle = make_ellipse(0, 0, 2, 2, 0);
  // Each bay of the ellipse is a quarter, so the middles of bays 1 and 3 lie half the
  // circumference apart, which is 2π for radius 2.
  EXPECT_NEAR(C_abf_spleng(circle.ep(), 3, 0.5, 1, 0.5), 2 * kPi * 2 / 2, 1e-10);  // either order
}

TEST_F(FinderGeometry, MovesAlongCurvesContinueOverTheEllipseSeam) {
  open_model();
  El ell = make_ellipse(0, 0, 5, 3, 0);
  El spline = make_spline({0, 0, 3, 4, 7, 2});
  const double step = 10 * ltol();
  double out[2];
  // On the ellipse, bay 1 at 0 and bay 4 at 1 are the same point, (5, 0). A move off either end
  // therefore carries on at the other.
  const double start[2] = {1.0, 0.0}, end[2] = {4.0, 1.0}, mid[2] = {2.0, 0.5};
  // Backwards from the start of the ellipse: from its seam, into the fourth quarter.
  ASSERT_EQ(C_abf_spalong(-1, ell.ep(), step, start, out), 0);
  EXPECT_NEAR(out[0], 5, 1e-4);
  EXPECT_LT(out[1], 0);
  // The step is so short that the chord and the arc agree within the margin, which lets a straight
  // distance check the length moved.
  EXPECT_NEAR(std::hypot(out[0] - 5, out[1]), step, 1e-7);
  ASSERT_EQ(C_abf_spalong(1, ell.ep(), step, end, out), 0);
  EXPECT_GT(out[1], 0);
  ASSERT_EQ(C_abf_spalong(1, ell.ep(), step, mid, out), 0);
  // A plain curve does not wrap.
  EXPECT_EQ(C_abf_spalong(-1, spline.ep(), step, start, out), -1);
  const double send[2] = {2.0, 1.0};
  // Three points give two bays, so this is the far end of the curve, and the move is refused as it
  // was at the start.
  EXPECT_EQ(C_abf_spalong(1, spline.ep(), step, send, out), -1);
}

TEST_F(FinderGeometry, InsideAnEllipse) {
  open_model();
  El ell = make_ellipse(10, 10, 5, 3, 0.4);
  const double in[2] = {11, 10}, out[2] = {20, 10}, far_out[2] = {-100, -30};
  // Both inside tests return 0 for inside and 1 for outside, so the result cannot be read as a
  // yes. The ellipse version gives -1 for an element of another kind.
  EXPECT_EQ(C_abf_elincpt(ell.ep(), in), 0);
  EXPECT_EQ(C_abf_elincpt(ell.ep(), out), 1);
  EXPECT_EQ(C_abf_elincpt(ell.ep(), far_out), 1);
  El line = make_line(0, 0, 1, 0);
  EXPECT_EQ(C_abf_elincpt(line.ep(), in), -1);
  const double c[5] = {0, 0, 2, 0, 1}, p[2] = {2.5, 0}, q[2] = {1, 1};
  // The centre is (0, 0) and the radius 2: 2.5 lies beyond it, while (1, 1) is about 1.41 away and
  // so inside.
  EXPECT_EQ(C_abf_crincpt(c, p), 1);
  EXPECT_EQ(C_abf_crincpt(c, q), 0);
}

TEST_F(FinderGeometry, SearchMaskChoosesTheWalkedClasses) {
  open_model();
  El line = make_line(0, 0, 1, 0);
  El circle = make_circle(0, 0, 1);
  El curve = make_spline({0, 0, 1, 1, 2, 0});
  El text = make_doubles(1000, {0, 0, 0, 0, 0}, 4);
  (void)line, (void)circle, (void)curve, (void)text;
  auto walked = [&]() {
    std::vector<int32_t> types;
    const int32_t none[2] = {0, 0};
    // Restarts the walk from a zero element, so that each call of the lambda lists the model from
    // its beginning under the classes chosen just before.
    C_meqry_stnexte(none);
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
      types.push_back(C_mgqry_getgt(next));
      prev[0] = next[0];
      prev[1] = next[1];
    }
    return types;
  };
  // Bit 1 admits type 2, bit 2 type 3 and bit 4 type 15. The bit 0x100 changes nothing here, and
  // the element of type 1000 is not walked under any of these masks.
  struct Case {
    int32_t mask;
    std::vector<int32_t> types;
  } cases[] = {{1, {2}}, {2, {3}}, {3, {2, 3}}, {4, {15}}, {5, {2, 15}}, {6, {3, 15}},
               {7, {2, 3, 15}}, {0x107, {2, 3, 15}}};
  for (const Case& c : cases) {
    C_abf_sttrvs(c.mask);
    EXPECT_EQ(walked(), c.types) << c.mask;
  }
  C_abf_sttrvs(2);
  // A mask without any of the three low bits leaves the earlier choice standing, so the walk still
  // finds just the circle.
  C_abf_sttrvs(8);  // no kinds: the classes stay
  EXPECT_EQ(walked(), std::vector<int32_t>{3});
  C_mgoper_rstrvs();
}

}  // namespace
