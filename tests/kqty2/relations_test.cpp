// Closing junctions that know both walking senses: line pairs, a line and a circle,
// arcs walked either way, curves, and the choice between two crossings.
#include "tests/kqty2/copy_fixture.h"

namespace kqtest {
namespace {

using Relations = CopyTest;

TEST_F(Relations, LinePairs) {
  exact_tolerance();
  El last = make_line(0, 0, 10, 0), first = make_line(8, -5, 8, 5);
  double j[2] = {NAN, NAN};
  const double lp[2] = {2, 0}, fp[2] = {8, 3};
  // The last line walked forwards meets the first walked downwards... ahead of both picks.
  EXPECT_EQ(C_bnd_reldir(last.ep(), lp, 0, first.ep(), fp, 1, j), 0);
  EXPECT_DOUBLE_EQ(j[0], 8);
  EXPECT_DOUBLE_EQ(j[1], 0);
  // Behind either pick: refused.
  EXPECT_EQ(C_bnd_reldir(last.ep(), lp, 1, first.ep(), fp, 1, j), 1);
  EXPECT_EQ(C_bnd_reldir(last.ep(), lp, 0, first.ep(), fp, 0, j), 1);
  // Parallel lines have no junction; the same element neither.
  El parallel = make_line(0, 3, 10, 3);
  EXPECT_EQ(C_bnd_reldir(last.ep(), lp, 0, parallel.ep(), fp, 0, j), 1);
  EXPECT_EQ(C_bnd_reldir(last.ep(), lp, 0, last.ep(), lp, 0, j), 1);
  // A junction exactly at the pick is not ahead of it.
  const double at[2] = {8, 0};
  EXPECT_EQ(C_bnd_reldir(last.ep(), at, 0, first.ep(), fp, 1, j), 1);
  double line[5];
  C_mgqry_retrve(last.ep(), 5, 0, line);
  EXPECT_EQ(C_bnd_lndirection(0, at, at, line), 1);
  EXPECT_EQ(C_bnd_lndirection(1, lp, at, line), 0);
}

TEST_F(Relations, LineCrossingACircleTwiceAhead) {
  El last = make_line(-10, 0, 10, 0), circle = make_circle(0, 0, 5);
  double j[2];
  const double fp[2] = {0, 5};
  const double behind_start[2] = {-8, 0}, behind_end[2] = {8, 0};
  ASSERT_EQ(C_bnd_reldir(last.ep(), behind_start, 0, circle.ep(), fp, 0, j), 0);
  EXPECT_NEAR(j[0], -5, 1e-12);
  ASSERT_EQ(C_bnd_reldir(last.ep(), behind_end, 1, circle.ep(), fp, 0, j), 0);
  EXPECT_NEAR(j[0], 5, 1e-12);
  // Both crossings ahead of the pick: the first for direction 0, the second for 1.
  const double p1[2] = {-5, 0}, p2[2] = {5, 0}, pick[2] = {-8, 0}, far[2] = {8, 0};
  double line[5];
  C_mgqry_retrve(last.ep(), 5, 0, line);
  ASSERT_EQ(C_geom_nearpt_lnxx(0, 0, p1, p2, pick, line, j), 0);
  EXPECT_EQ(j[0], -5);
  ASSERT_EQ(C_geom_nearpt_lnxx(0, 1, p1, p2, far, line, j), 0);
  EXPECT_EQ(j[0], 5);
  EXPECT_EQ(C_geom_nearpt_lnxx(0, 0, p1, p2, far, line, j), 1);   // none ahead
  EXPECT_EQ(C_geom_nearpt_lnxx(-2, 0, p1, p2, pick, line, j), 0);  // only the second
  EXPECT_EQ(j[0], 5);
  EXPECT_EQ(C_geom_nearpt_lnxx(2, 0, p1, p2, pick, line, j), 1);
}

TEST_F(Relations, ArcsWalkedEitherWay) {
  // The last arc walked counter-clockwise (0) or clockwise (1) from its pick at the top
  // meets a vertical line crossing the circle at x = 3 (y = 4 and y = -4).
  El arc = make_circle(0, 0, 5), line = make_line(3, -10, 3, 10);
  const double pick[2] = {0, 5}, fp[2] = {3, 0};
  double j[2];
  ASSERT_EQ(C_bnd_reldir(arc.ep(), pick, 0, line.ep(), fp, 0, j), 0);
  EXPECT_NEAR(j[1], -4, 1e-9);  // counter-clockwise from the top: the left side first
  ASSERT_EQ(C_bnd_reldir(arc.ep(), pick, 1, line.ep(), fp, 0, j), 0);
  EXPECT_NEAR(j[1], 4, 1e-9);  // clockwise: the upper crossing is reached first
  // Two arcs: both circles taken whole.
  El other = make_circle(6, 0, 5, 2.0, 2.2);
  ASSERT_EQ(C_bnd_reldir(arc.ep(), pick, 1, other.ep(), fp, 0, j), 0);
  EXPECT_NEAR(j[0], 3, 1e-9);
  EXPECT_NEAR(j[1], 4, 1e-9);
  ASSERT_EQ(C_bnd_reldir(arc.ep(), pick, 0, other.ep(), fp, 0, j), 0);
  EXPECT_NEAR(j[1], -4, 1e-9);
  double c[5] = {0, 0, 5, 0, 1};
  C_bnd_betwab(0, pick, c);
  EXPECT_NEAR(c[3], kPi / 2, 1e-12);
  EXPECT_NEAR(c[4], 1 + 2 * kPi, 1e-12);
  double c2[5] = {0, 0, 5, 2, 3};
  C_bnd_betwab(1, pick, c2);
  EXPECT_NEAR(c2[3], 2 - 2 * kPi, 1e-12);
  EXPECT_NEAR(c2[4], kPi / 2, 1e-12);
}

TEST_F(Relations, CurvesAndTheTemporaryCurveOfAnArc) {
  El spline = make_spline({0, -10, 2, 0, 0, 10});
  El line = make_line(-10, 0, 10, 0);
  const double lp[2] = {-8, 0}, sp[2] = {1, 1};
  double j[2];
  ASSERT_EQ(C_bnd_reldir(line.ep(), lp, 0, spline.ep(), sp, 0, j), 0);
  EXPECT_NEAR(j[1], 0, 1e-9);
  // A curve walked from its pick meets the line.
  const double spick[2] = {0, -10};
  ASSERT_EQ(C_bnd_reldir(spline.ep(), spick, 0, line.ep(), lp, 0, j), 0);
  EXPECT_NEAR(j[1], 0, 1e-9);
  const double past[2] = {0, 10};
  EXPECT_EQ(C_bnd_reldir(spline.ep(), past, 0, line.ep(), lp, 0, j), 1);
  // Arc and curve: the temporary curve is gone afterwards, found or not, and a full
  // model stops the search with its status.
  El arc = make_circle(0, 0, 2, 0, 1);
  auto before = live_elements();
  ASSERT_EQ(C_bnd_reldir(arc.ep(), lp, 0, spline.ep(), sp, 0, j), 0);
  EXPECT_NEAR(std::hypot(j[0], j[1]), 2, 1e-6);
  EXPECT_EQ(live_elements(), before);
  El far = make_circle(100, 100, 1);
  before = live_elements();
  EXPECT_EQ(C_bnd_reldir(far.ep(), lp, 0, spline.ep(), sp, 0, j), 1);
  EXPECT_EQ(live_elements(), before);
  MODEL.w[19] = MODEL.w[5];  // no data room (data blocks are never reused)
  EXPECT_EQ(C_bnd_reldir(arc.ep(), lp, 0, spline.ep(), sp, 0, j), 100);
  MODEL.w[19] = kLimit;
  EXPECT_EQ(live_elements(), before);
  expect_store_ok(model_);
}

TEST_F(Relations, APointFirstMeetsWhatPassesThroughIt) {
  El line = make_line(0, 0, 10, 0), p = make_point(4, 0);
  const double lp[2] = {1, 0}, pp[2] = {4, 0};
  double j[2];
  ASSERT_EQ(C_bnd_reldir(line.ep(), lp, 0, p.ep(), pp, 0, j), 0);
  EXPECT_NEAR(j[0], 4, 1e-12);
}

}  // namespace
}  // namespace kqtest
