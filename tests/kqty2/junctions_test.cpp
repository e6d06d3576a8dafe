// Junction points of element pairs: the type-pair rules with the direction of the
// first element, closed-form line and circle crossings, arcs, chain directions.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kqty2/boundary_fixture.h"

using namespace kqtest;

namespace {

// Fixture that gives each test an open model for the elements it makes.
class Junctions : public BoundaryTest {
 protected:
  void SetUp() override {
    BoundaryTest::SetUp();
    open_model();
  }
};

// Compares both coordinates to 1e-9; the label names the table row in the message when a loop runs
// many cases.
void expect_point(const double* p, double x, double y, const char* what = "") {
  EXPECT_NEAR(p[0], x, 1e-9) << what;
  EXPECT_NEAR(p[1], y, 1e-9) << what;
}

// The flag tells how the first line is walked: 0 from its start to its end, 1 the other way. Where
// the lines overlap inside it, the junction is the end of the overlap reached last: for a second
// line from x = 1 to 3 that is 3 with flag 0 and 1 with flag 1, whichever way the second line is
// stored.
TEST_F(Junctions, LinePairsKnowTheDirectionOfTheFirstLine) {
  El l1 = make_line(0, 0, 4, 0);
  const double pick[2] = {2, 0};
  double j[2];
  EXPECT_EQ(C_bnd_getrelpt(l1.ep(), l1.ep(), 0, pick, j), 1) << "the same element twice";
  struct Case {
    const char* what;
    double l2[4];
    int32_t flag, result;
    double x, y;
  } cases[] = {
      {"crossing", {2, -1, 2, 1}, 0, 0, 2, 0},
      {"not reaching: the lines through them", {6, 1, 6, 2}, 0, 0, 6, 0},
      {"overlap, leaving at the end", {3, 0, 8, 0}, 0, 0, 3, 0},
      {"inside, leaving at the end", {1, 0, 3, 0}, 0, 0, 3, 0},
      {"inside, leaving at the start", {1, 0, 3, 0}, 1, 0, 1, 0},
      {"inside, line 2 reversed", {3, 0, 1, 0}, 1, 0, 1, 0},
      {"identical", {0, 0, 4, 0}, 0, 1, 0, 0},
      {"parallel", {0, 1, 4, 1}, 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    El l2 = make_line(c.l2[0], c.l2[1], c.l2[2], c.l2[3]);
    // Reset for each row, so a junction left over from the row before cannot pass for a new one.
    j[0] = j[1] = -99;
    EXPECT_EQ(C_bnd_getrelpt(l1.ep(), l2.ep(), c.flag, pick, j), c.result) << c.what;
    if (c.result == 0) expect_point(j, c.x, c.y, c.what);
  }
  // A point behind the end at which the line is entered is refused.
  El behind = make_point(-1, 0.0005), ahead = make_point(1, 0.0005);
  EXPECT_EQ(C_bnd_getrelpt(l1.ep(), behind.ep(), 0, pick, j), 1);
  // Walked from its end at (4, 0), the line has x = -1 ahead of it, beyond its start, so the same
  // point is now accepted.
  EXPECT_EQ(C_bnd_getrelpt(l1.ep(), behind.ep(), 1, pick, j), 0);
  ASSERT_EQ(C_bnd_getrelpt(l1.ep(), ahead.ep(), 0, pick, j), 0);
  // The point lies 0.0005 off the line, yet the junction is (1, 0): its foot on the line, not the
  // point itself.
  expect_point(j, 1, 0);
}

TEST_F(Junctions, LineWithCircleTakesTheCrossingAhead) {
  El line = make_line(0, 0, 10, 0);
  El circle = make_circle(0, 0, 3);
  const double pick_behind[2] = {-3, 0.1}, pick_ahead[2] = {3, 0.1};
  double j[2];
  // Entered at its start, the crossing at (-3, 0) lies behind: (3, 0) whatever the pick.
  ASSERT_EQ(C_bnd_getrelpt(line.ep(), circle.ep(), 0, pick_behind, j), 0);
  expect_point(j, 3, 0);
  // Entered at its end, both lie ahead of the entry: the one nearer the pick.
  ASSERT_EQ(C_bnd_getrelpt(line.ep(), circle.ep(), 1, pick_behind, j), 0);
  expect_point(j, -3, 0);
  ASSERT_EQ(C_bnd_getrelpt(line.ep(), circle.ep(), 1, pick_ahead, j), 0);
  expect_point(j, 3, 0);
  El far = make_circle(0, 20, 3);
  // The circle's lowest point is at y = 17, so the line along y = 0 has no crossing to offer and
  // the result is 1.
  EXPECT_EQ(C_bnd_getrelpt(line.ep(), far.ep(), 0, pick_ahead, j), 1);
}

TEST_F(Junctions, CurvePairsThroughTheIntersectionNearThePick) {
  El spline = make_spline({0, 0, 5, 5, 10, 0});
  El line = make_line(-1, 1, 11, 1);
  El circle = make_circle(5, 5, 1);
  const double near_left[2] = {0.5, 1}, near_right[2] = {9.5, 1};
  double j[2];
  exact_tolerance();
  const double before = UNITS.lentol;
  for (const El* other : {&line, &circle}) {
    for (const double* pick : {near_left, near_right}) {
      ASSERT_EQ(C_bnd_getrelpt(spline.ep(), other->ep(), 0, pick, j), 0);
      EXPECT_EQ(UNITS.lentol, before);
      // Compares pointers: the junction must lie in the left half exactly when the left pick was
      // the one used.
      EXPECT_EQ(j[0] < 5, pick == near_left);
      double bay = 0;
      int32_t b = 0;
      // Asking for the bay of the junction confirms that it lies on the spline itself and not
      // merely near the pick.
      EXPECT_EQ(C_bnd_getptbay(spline.ep(), j, &b, &bay), 0) << "on the curve";
    }
  }
  // With the line first and the curve second, the pick near the right end still decides between
  // the two crossings.
  ASSERT_EQ(C_bnd_getrelpt(line.ep(), spline.ep(), 0, near_right, j), 0);
  EXPECT_GT(j[0], 5);
  // The tolerance is back on the failing paths too.
  El stale = make_line(0, 0, 1, 1);
  C_mgers_erasee(stale.ep(), nullptr);
  EXPECT_NE(C_bnd_getpoint(spline.ep(), stale.ep(), near_left, near_left, j), 0);
  EXPECT_EQ(UNITS.lentol, before);
  El far = make_line(-1, 50, 11, 50);
  EXPECT_NE(C_bnd_getpoint(spline.ep(), far.ep(), near_left, near_left, j), 0);
  EXPECT_EQ(UNITS.lentol, before);
}

TEST_F(Junctions, LineAndCircleInClosedForm) {
  exact_tolerance();
  const double r = 10, t = ltol();
  const double circle[5] = {0, 0, r, 0, 6.283185307179586};
  struct Case {
    double h;
    int32_t result;
  } cases[] = {{r - 0.05 * t * r, 1}, {r + 0.05 * t * r, 1}, {r - 0.2 * t * r, 2},
               {r + 0.2 * t * r, 0}, {0, 2}};
  for (const auto& c : cases) {
    auto line = line_form(-20, c.h, 20, c.h);
    double p1[2] = {-99, -99}, p2[2] = {-99, -99};
    ASSERT_EQ(C_bnd_getlxcr(line.data(), circle, p1, p2), c.result) << c.h;
    if (c.result == 1) expect_point(p1, 0, c.h);
    if (c.result == 2) {
      // Half the chord by Pythagoras. The two crossings must lie at equal distances either side of
      // x = 0, in whichever order they come.
      double h = std::sqrt(r * r - c.h * c.h);
      EXPECT_NEAR(std::fabs(p1[0]), h, 1e-9);
      EXPECT_NEAR(p1[0], -p2[0], 1e-9);
      EXPECT_NEAR(p1[1], c.h, 1e-9);
    }
  }
  // Two circles of equal radius: circle 2 is the first circle of the construction.
  const double c1[5] = {0, 0, 5, 0, 6.283185307179586}, c2[5] = {6, 0, 5, 0, 6.283185307179586};
  double p1[2], p2[2];
  // Centres 6 apart with radius 5 put the crossings at x = 3 and a height of sqrt(25 - 9) = 4.
  // Swapping the circles swaps the two points, so callers that care about the order must keep the
  // arguments in order.
  ASSERT_EQ(C_bnd_getcxcr(c1, c2, p1, p2), 0);
  expect_point(p1, 3, -4);
  expect_point(p2, 3, 4);
  ASSERT_EQ(C_bnd_getcxcr(c2, c1, p1, p2), 0);
  expect_point(p1, 3, 4);
  // Here the result is a code, not a count: 0 is two points, 1 touching, 2 apart and 3 concentric.
  // Centres only half a tolerance from each other already count as concentric.
  const double touching[5] = {10, 0, 5, 0, 1}, apart[5] = {11, 0, 5, 0, 1},
               concentric[5] = {0.5 * t, 0, 2, 0, 1};
  ASSERT_EQ(C_bnd_getcxcr(c1, touching, p1, p2), 1);
  expect_point(p1, 5, 0);
  EXPECT_EQ(C_bnd_getcxcr(c1, apart, p1, p2), 2);
  EXPECT_EQ(C_bnd_getcxcr(c1, concentric, p1, p2), 3);
}

TEST_F(Junctions, ArcsAndConcentricArcs) {
  const double pi = kPi;
  struct Case {
    const char* what;
    double a1[5], a2[5];
    int32_t result;
    double x, y;
  } cases[] = {
      {"concentric, sharing an end", {0, 0, 5, 0, pi / 2}, {0, 0, 5, pi / 2, pi}, 1, 0, 5},
      {"concentric, sharing the other end", {0, 0, 5, pi / 2, pi}, {0, 0, 5, 0, pi / 2}, 1, 0, 5},
      {"concentric, apart", {0, 0, 5, 0, pi / 2}, {0, 0, 5, pi, 1.5 * pi}, 3, 0, 0},
      {"concentric, inside", {0, 0, 5, 0, pi / 2}, {0, 0, 5, 0.2, 0.4}, 0, 0, 0},
      {"crossing once in both ranges", {0, 0, 5, 0, pi}, {6, 0, 5, pi / 2, pi}, 1, 3, 4},
      {"crossings outside the ranges", {0, 0, 5, 0, 0.5}, {6, 0, 5, pi / 2, pi}, 0, 0, 0},
      {"both crossings", {0, 0, 5, -pi, pi}, {6, 0, 5, 0, 2 * pi}, 2, 0, 0},
  };
  // Full circles centred at (0, 0) and (6, 0) with radius 5 cross at (3, 4) and (3, -4). The
  // angles choose among them: (3, 4) is at about 127 degrees on the second circle and so inside
  // pi/2 to pi, while (3, -4) is at about 233 degrees and drops out. An arc ending at 0.5 radians
  // misses both.
  for (auto c : cases) {
    double p1[2], p2[2];
    EXPECT_EQ(C_bnd_getcxcr2(c.a1, c.a2, p1, p2), c.result) << c.what;
    if (c.result == 1) expect_point(p1, c.x, c.y, c.what);
  }
}

TEST_F(Junctions, ChainDirectionsAndEnds) {
  auto a = line_form(0, 0, 1, 0), b = line_form(1, 1, 1, 0), c = line_form(1, 1, 0, 1);
  double g[15];
  std::copy(a.begin(), a.end(), g);
  std::copy(b.begin(), b.end(), g + 5);
  std::copy(c.begin(), c.end(), g + 10);
  double running[2] = {0, 0};
  int32_t flags[3] = {-1, -1, -1};
  // The walk starts at the running point and moves it to the far end of each piece. The second
  // line is stored from (1, 1) to (1, 0) but entered at (1, 0), so its flag is 1, and the chain
  // finishes at (0, 1).
  ASSERT_EQ(C_bnd_getdirs(3, running, 2, g, flags), 0);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[2], 0);
  expect_point(running, 0, 1);
  // A gap stops the chain with the earlier flags written.
  auto far = line_form(5, 5, 6, 6);
  // The second line now starts at (5, 5) while the walk has reached (1, 0), so neither of its ends
  // fits.
  std::copy(far.begin(), far.end(), g + 5);
  running[0] = running[1] = 0;
  flags[1] = flags[2] = -1;
  EXPECT_EQ(C_bnd_getdirs(3, running, 2, g, flags), 1);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[2], -1);
  // Arcs, the second stored against the walk.
  double arcs[10] = {0, 0, 1, 0, kPi / 2, 0, 2, 1, kPi, 1.5 * kPi};
  running[0] = 1, running[1] = 0;
  ASSERT_EQ(C_bnd_getdirs(2, running, 3, arcs, flags), 0);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 1);
  EXPECT_NEAR(running[0], -1, 1e-9);
  EXPECT_NEAR(running[1], 2, 1e-9);

  El p = make_point(3, 4), l = make_line(1, 2, 5, 6);
  double q[2];
  // A point has no second end, so asking for its end gives the point itself; for a line, 0 selects
  // the start and 1 the end.
  C_bnd_getendp(p.ep(), 1, q);
  expect_point(q, 3, 4);
  C_bnd_getendp(l.ep(), 0, q);
  expect_point(q, 1, 2);
  C_bnd_getendp(l.ep(), 1, q);
  expect_point(q, 5, 6);
}

}  // namespace
