// Point and element tests: tolerance boundaries, arc angle ranges, points on elements,
// element ends, the line crossing with snapping, perimeters and closeness classes.
#include <gtest/gtest.h>

#include "tests/kqty2/boundary_fixture.h"

using namespace kqtest;

namespace {

// Checks the geometric predicates on bare coordinates and on model elements, mostly through tables
// of cases with their expected codes. Return senses differ between functions: 0 often means on or
// inside, yet C_bnd_chkdistp gives 1 for close points. Tests that probe a limit call
// exact_tolerance before reading ltol(), and those that make elements call open_model first. The
// perimeter and closeness tests also depend on shared state: the axis scale, the message trace and
// HCPRM.
class PointTests : public BoundaryTest {};

// The limit is strict: exactly 10 ltol apart already counts as distinct. The two functions report
// this with opposite values, 1 and 0, and swap them just below the limit.
TEST_F(PointTests, PointsExactlyToleranceTwoApart) {
  exact_tolerance();
  const double t2 = 10 * ltol();
  const double o[2] = {0, 0}, at[2] = {t2, 0}, below[2] = {t2 - ltol() / 64, 0};
  EXPECT_EQ(C_bnd_chktoler(2, o, at), 1);
  EXPECT_EQ(C_bnd_chkdistp(0, o, at), 0);
  EXPECT_EQ(C_bnd_chktoler(2, o, below), 0);
  EXPECT_EQ(C_bnd_chkdistp(0, o, below), 1);
  EXPECT_EQ(C_bnd_chktoler(15, o, at), 0);
}

// Angles are compared modulo a full turn. Direction 6.0 is also 6.0 - 2 pi = -0.28, within
// -0.5..0.5; direction 1.2 is also 7.48, within 7..8. The last two rows bracket the widening at
// the range's ends, between 4e-05 and 6e-05.
TEST_F(PointTests, ArcAngleRangesAndCircleCodes) {
  struct Case {
    const char* name;
    double a1, a2, direction;
    int32_t inside;  // C_bnd_chkcrinp for a point in that direction at distance 2
  } cases[] = {
      {"-0.5..0.5 holds 6.0", -0.5, 0.5, 6.0, 0},
      {"-0.5..0.5 not 3", -0.5, 0.5, 3.0, 1},
      {"wrapped below -pi", -7.0, -6.0, -0.5, 0},  // -6.5 + 2 pi
      {"above 2 pi", 7.0, 8.0, 1.2, 0},
      {"full circle", 0, 2 * kPi, 4.0, 0},
      {"end at start is a full turn", 1.0, 1.0 + 2 * kPi, 0.3, 0},
      {"widened by ptol", 0.0, 1.0, 1.0 + 4e-05, 0},
      {"beyond the widening", 0.0, 1.0, 1.0 + 6e-05, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double circle[5] = {1, 1, 2, c.a1, c.a2};
    const double p[2] = {1 + 2 * std::cos(c.direction), 1 + 2 * std::sin(c.direction)};
    EXPECT_EQ(C_bnd_chkcrinp(circle, p), c.inside);
    EXPECT_EQ(C_bnd_chkcronp(circle, p), c.inside);  // on the circle: 0 + the angle test
    const double off[2] = {1 + 3 * std::cos(c.direction), 1 + 3 * std::sin(c.direction)};
    // At distance 3 from the centre of a radius 2 circle the point is off it, which adds 2 to the
    // angle result.
    EXPECT_EQ(C_bnd_chkcronp(circle, off), 2 + c.inside);
  }
  const double arc[5] = {1, 1, 2, 0, 1}, centre[2] = {1, 1};
  // The centre has no direction, so it is in no angle range, and C_bnd_getpxcr below has no
  // nearest point to give.
  EXPECT_EQ(C_bnd_chkcrinp(arc, centre), 1);
  // Radius 0 gives the worst code, 3, even for a point at the centre.
  const double dot[5] = {1, 1, 0, 0, 1}, p[2] = {1, 1};
  EXPECT_EQ(C_bnd_chkcronp(dot, p), 3);
  double on[2];
  EXPECT_EQ(C_bnd_getpxcr(centre, arc, on), 1);
  const double q[2] = {4, 5};
  // The offset (3, 4) has length 5, so the unit direction (0.6, 0.8) times radius 2 gives (2.2,
  // 2.6). ASSERT stops the test before an unset point is read.
  ASSERT_EQ(C_bnd_getpxcr(q, arc, on), 0);
  EXPECT_NEAR(on[0], 1 + 2 * 0.6, 1e-12);
  EXPECT_NEAR(on[1], 1 + 2 * 0.8, 1e-12);
}

TEST_F(PointTests, PositionCodesOfPointsAgainstALine) {
  exact_tolerance();
  auto l = line_form(0, 0, 10, 0);
  // Codes 0, 1 and 2 mean between the ends, before the start and past the end; 3 is added when the
  // point is off the line. Here a distance of exactly 1/1024 still counts as on it, unlike the
  // strict 10 ltol limit.
  struct Case {
    double x, y;
    int32_t code;
  } cases[] = {{5, 0, 0}, {-1, 0, 1}, {11, 0, 2}, {5, 1, 3}, {-1, -1, 4}, {11, 1, 5},
               {0, 0, 0}, {10, 0, 0}, {5, 1.0 / 1024, 0}, {5, 1.0 / 1024 + 1.0 / 65536, 3}};
  for (const Case& c : cases) {
    const double p[2] = {c.x, c.y};
    double foot[2];
    EXPECT_EQ(C_bnd_chklnonp(l.data(), p, foot), c.code) << c.x << "," << c.y;
    // The foot is the perpendicular projection on the infinite line, not clamped to the ends: (-1,
    // -1) gives (-1, 0).
    EXPECT_DOUBLE_EQ(foot[0], c.x);
    EXPECT_NEAR(foot[1], 0, 1e-15);
  }
}

TEST_F(PointTests, PointsOnElementsOfEveryType) {
  exact_tolerance();
  open_model();
  El line = make_line(0, 0, 10, 0);
  El arc = make_circle(0, 0, 5, 0, kPi / 2);
  El ell = make_ellipse(20, 0, 5, 3, 0);
  // A point count, then the points (0, 10), (4, 10) and (4, 14).
  El multi = make_doubles(21, {3, 0, 10, 4, 10, 4, 14});
  El text = make_doubles(1000, {0, 0, 0, 0, 0}, 4);
  struct Case {
    const char* name;
    const El* e;
    double x, y;
    // The first test ignores the ends of lines and arcs. The second keeps them, with the codes of
    // C_bnd_chklnonp for a line and C_bnd_chkcronp for an arc; the other types get plain 0 or 1.
    int32_t on, on2;  // C_bnd_chkelon, C_bnd_chkelon2
  } cases[] = {
      {"line inside", &line, 5, 0, 0, 0},
      {"line beyond its end, on the infinite line", &line, 12, 0, 0, 2},
      {"line off", &line, 5, 0.5, 1, 3},
      {"arc on the circle inside the range", &arc, 0, 5, 0, 0},
      {"arc on the circle outside the range", &arc, 0, -5, 0, 1},
      {"arc centre", &arc, 0, 0, 1, 3},
      {"ellipse on", &ell, 25, 0, 0, 0},
      {"ellipse off", &ell, 26, 0, 1, 1},
      {"multi-line on", &multi, 2, 10, 0, 0},
      {"multi-line off", &multi, 2, 11, 1, 1},
      {"text", &text, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double p[2] = {c.x, c.y};
    EXPECT_EQ(C_bnd_chkelon(c.e->ep(), p), c.on);
    EXPECT_EQ(C_bnd_chkelon2(c.e->ep(), p), c.on2);
  }
  El on_pt = make_point(5, 0), off_pt = make_point(5, 3);
  EXPECT_EQ(C_bnd_chkelonp(line.ep(), on_pt.ep()), 0);
  EXPECT_EQ(C_bnd_chkelonp(line.ep(), off_pt.ep()), 1);
  EXPECT_EQ(C_bnd_chkelonp(line.ep(), arc.ep()), 1);  // not a point element
  const double p[2] = {1, 1};
  EXPECT_EQ(C_bnd_getmlxpt(line.ep(), p), 2);
  // No element stands at this position. The calls answer as for an ordinary miss, so a caller
  // cannot tell the two apart.
  const int32_t gone[2] = {line.m, line.p + 1200};
  EXPECT_EQ(C_bnd_chkelon(gone, p), 1);
  EXPECT_EQ(C_bnd_chkcnct(gone, p), -1);
}

TEST_F(PointTests, WhichEndMeetsThePoint) {
  exact_tolerance();
  open_model();
  El line = make_line(0, 0, 10, 0);
  El tiny = make_line(0, 0, 5 * ltol(), 0);  // both ends within tolerance 2 of the origin
  El poly = make_polyline({0, 0, 4, 0, 4, 4});
  // The point named end is 9 ltol off the line's end, just within the 10 ltol limit.
  const double o[2] = {0, 0}, end[2] = {10, 9 * ltol()}, mid[2] = {5, 0}, top[2] = {4, 4};
  EXPECT_EQ(C_bnd_chkcnct(line.ep(), o), 0);
  EXPECT_EQ(C_bnd_chkcnct(line.ep(), end), 1);
  EXPECT_EQ(C_bnd_chkcnct(line.ep(), mid), -1);
  EXPECT_EQ(C_bnd_chkcnct(tiny.ep(), o), 0);  // start first
  EXPECT_EQ(C_bnd_chkcnct(poly.ep(), top), 1);
  const int32_t elements[6] = {line.m, line.p, poly.m, poly.p, tiny.m, tiny.p};
  // One entry per element pair, 0 for its start and 1 for its end; the points come out two doubles
  // each, so pts[4] is the x of tiny's end.
  const int32_t ends[3] = {1, 0, 1};
  double pts[6];
  C_bnd_calpt(3, elements, ends, pts);
  EXPECT_EQ(pts[0], 10);
  EXPECT_EQ(pts[2], 0);
  EXPECT_EQ(pts[3], 0);
  EXPECT_NEAR(pts[4], 5 * ltol(), 1e-15);
}

// Mode 0 takes the lines as infinite, while mode 1 wants the crossing on the first line, give or
// take ltol. When parallel lines are accepted, the result is an end of the first line: 10 for the
// overlap with 7..20, 0 for -5..-1.
TEST_F(PointTests, LineCrossingWithSnapping) {
  exact_tolerance();
  auto a = line_form(0, 0, 10, 0);
  struct Case {
    const char* name;
    int32_t mode;
    std::vector<double> l2;
    int32_t status;
    double x, y;
  } cases[] = {
      {"crossing", 0, line_form(5, -5, 5, 5), 0, 5, 0},
      {"crossing beyond, mode 0", 0, line_form(20, -5, 20, 5), 0, 20, 0},
      {"crossing beyond, mode 1", 1, line_form(20, -5, 20, 5), 1, 0, 0},
      {"crossing at the end within ltol, mode 1", 1, line_form(10 + 1.0 / 2048, -5, 10 + 1.0 / 2048, 5), 0, 10 + 1.0 / 2048, 0},
      {"parallel distinct, mode 0", 0, line_form(0, 1, 10, 1), 1, 0, 0},
      {"overlapping collinear, mode 0", 0, line_form(7, 0, 20, 0), 0, 10, 0},
      {"collinear, start nearer", 0, line_form(-5, 0, -1, 0), 0, 0, 0},
      {"parallel, ends meet, mode 1", 1, line_form(10, 5 * ltol(), 20, 5 * ltol()), 0, 10, 0},
      {"parallel apart, mode 1", 1, line_form(30, 1, 40, 1), 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double p[2] = {0, 0};
    // Starts at a value no case expects, so a status left unwritten fails.
    int32_t st = 9;
    C_intsc_lnxlna(c.mode, a.data(), c.l2.data(), p, &st);
    EXPECT_EQ(st, c.status);
    if (st == 0) {
      EXPECT_NEAR(p[0], c.x, 1e-12);
      EXPECT_NEAR(p[1], c.y, 1e-12);
    }
  }
}

TEST_F(PointTests, PerimeterInAxisUnitsWithOneMessage) {
  open_model();
  std::vector<El> square = {make_line(0, 0, 10, 0), make_line(10, 0, 10, 10),
                            make_line(10, 10, 0, 10), make_line(0, 10, 0, 0)};
  std::vector<int32_t> ptrs;
  for (const El& e : square) ptrs.insert(ptrs.end(), {e.m, e.p});
  EXPECT_EQ(C_calbnd(0, 0, ptrs.data(), 5.0), 0.0);  // no elements: 0 whatever the start
  int32_t axis[12] = {0};
  // The five doubles fill the axis record after its two leading words; the last is the scale,
  // which turns the square's 40 into 20.
  const double ax[5] = {0, 0, 1, 0, 2.0};  // scale 2
  std::memcpy(axis + 2, ax, sizeof ax);
  C_meoper_ptrax(13, axis);
  // Cleared so that the count below sees only this call's messages.
  kq_trace_clear();
  EXPECT_DOUBLE_EQ(C_calbnd(0, 4, ptrs.data(), 0.0), 20.0);
  auto msgs = kq::trace::lines_with_prefix("msg current/24");
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_NE(msgs[0].find("[20]"), std::string::npos) << msgs[0];
  kq_trace_clear();
  EXPECT_DOUBLE_EQ(C_calbnd(1, 4, ptrs.data(), 0.0), 20.0);  // quiet
  // Arcs and curves: r (a2 - a1) and the arc length between the stored positions; a
  // wrapped curve range runs over the seam.
  El arc = make_circle(0, 0, 2, 0.5, 2.0);
  El ell = make_ellipse(0, 0, 3, 3, 0);
  set_range(ell, 4, 0.0, 1, 0.5);  // the fourth quarter and half the first, over the seam
  El pt = make_point(1, 1);
  const int32_t mixed[6] = {arc.m, arc.p, ell.m, ell.p, pt.m, pt.p};
  // The arc gives 2 * 1.5 = 3 and the curve one and a half quarters of a radius 3 circle, about
  // 7.07. Their sum is halved by the scale, but the start value 1.0 is added unscaled; the point
  // adds nothing.
  EXPECT_NEAR(C_calbnd(1, 3, mixed, 1.0), 1.0 + (2 * 1.5 + 1.5 * (2 * kPi * 3 / 4)) / 2, 1e-9);
  // A non-positive sum is returned without a message.
  kq_trace_clear();
  EXPECT_EQ(C_calbnd(0, 1, mixed + 4, 0.0), 0.0);
  EXPECT_TRUE(kq::trace::lines_with_prefix("msg").empty());
}

// Each axis is compared by itself: (10t, 10t) still gives 1 although the points are 14.1t apart.
// With the setting at 1, up to 20t gives 1, beyond that 2, and from 500t on 0.
TEST_F(PointTests, ClosenessClassOfTwoPoints) {
  exact_tolerance();
  const double t = ltol();
  struct Case {
    int32_t hcprm;
    double dx, dy;
    int32_t result;
  } cases[] = {{0, 10 * t, 10 * t, 1}, {0, 10 * t + t / 64, 0, 0}, {1, 20 * t, 20 * t, 1},
               {1, 21 * t, 0, 2},      {1, 499 * t, 499 * t, 2},  {1, 500 * t, 0, 0}};
  for (const Case& c : cases) {
    // The setting is no argument but a global word, so it must be written before the call.
    HCPRM.w[2] = c.hcprm;
    const double a[2] = {1, 1}, b[2] = {1 + c.dx, 1 - c.dy};
    int32_t r = 9;
    EXPECT_EQ(C_crspnt(a, b, &r), c.result) << c.hcprm << " " << c.dx / t;
    EXPECT_EQ(r, c.result);
  }
}

}  // namespace
