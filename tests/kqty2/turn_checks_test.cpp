// Turning-angle checks: the walk stays on its element only when going on turns
// strictly less than turning onto the junction's element, and never past the end of
// its element.
#include <gtest/gtest.h>

#include <vector>

#include "src/kqty2/abf/turn_checks.h"
#include "tests/kqty2/boundary_fixture.h"

using namespace kqtest;

namespace {

class TurnChecks : public BoundaryTest {
 protected:
  void SetUp() override {
    BoundaryTest::SetUp();
    exact_tolerance();
    open_model();
  }
  abf_elm& prev() { return *kq::abf::work(buf_.data(), 0); }
  abf_elm& next() { return *kq::abf::work(buf_.data(), 1); }
  void at(double x, double y) { next().pt[0] = x, next().pt[1] = y; }
  std::vector<char> buf_ = std::vector<char>(2 * 88);
};

TEST_F(TurnChecks, LineGoesOnOnlyPastAStrictHalfTurnAndNotAtItsEnds) {
  const abf_cmpln cmp{{0, 0}, {10, 0}};
  struct Case {
    double x, ang;
    int32_t stay;
    const char* what;
  };
  for (const Case& c : {Case{5, 4.0, 1, "a junction turning right beyond pi"},
                        Case{5, kPi, 0, "exactly pi"},
                        Case{5, 1.0, 0, "a left turn"},
                        Case{10, 4.0, 0, "at B"},
                        Case{0, 4.0, 0, "at A"}}) {
    at(c.x, 0);
    next().ang = c.ang;
    EXPECT_EQ(C_abf_ChkLnAng(&cmp, &next()), c.stay) << c.what;
  }
}

TEST_F(TurnChecks, CircleComparesItsOwnTurnExceptAtAnArcEnd) {
  El full = make_circle(0, 0, 5);
  prev().elm[0] = full.m, prev().elm[1] = full.p;
  prev().type = 3;
  const double form[5] = {0, 0, 5, 0, 2 * kPi};
  std::copy(form, form + 5, prev().geom);
  at(5, 0);
  // Counter-clockwise on the circle the walk bends a little to the left of straight on.
  next().ang = kPi;
  EXPECT_EQ(C_abf_ChkCrAng(&next()), 1);
  next().ang = kPi - 0.1;
  EXPECT_EQ(C_abf_ChkCrAng(&next()), 0);
  prev().dir = 1;  // clockwise it bends to the right
  next().ang = kPi;
  EXPECT_EQ(C_abf_ChkCrAng(&next()), 0);
  next().ang = kPi + 0.1;
  EXPECT_EQ(C_abf_ChkCrAng(&next()), 1);
  // An arc that ends at the junction: the junction's element whatever the angles.
  prev().dir = 0;
  prev().geom[3] = -1.0;
  prev().geom[4] = 0.0;
  next().ang = 6.0;
  EXPECT_EQ(C_abf_ChkCrAng(&next()), 0);
}

TEST_F(TurnChecks, PolylineAgainstLinesAndItsOwnEnd) {
  El pl = make_polyline({0, 0, 10, 0, 20, 0});
  prev().elm[0] = pl.m, prev().elm[1] = pl.p;
  prev().type = 15;
  prev().dir = 0;
  prev().geom[2] = 1;  // exit position (1, 0.5)
  prev().geom[3] = 0.5;
  next().type = 2;
  struct Case {
    std::vector<double> ends;
    int32_t stay;
    const char* what;
  };
  at(5, 0);
  for (const Case& c : {Case{{5, -5, 5, 5}, 0, "a crossing line: its left turn is less"},
                        Case{{5, 0, 5, -5}, 1, "a line leaving to the right only"},
                        Case{{5, 0, 8, 0}, 0, "straight on both ways (tc = tn)"}}) {
    std::copy(c.ends.begin(), c.ends.end(), next().geom);
    EXPECT_EQ(C_abf_ChkSpAng(&next()), c.stay) << c.what;
  }
  // At the vertex the way on is the next segment's far end.
  prev().geom[3] = 1.0;
  at(10, 0);
  const double right[4] = {10, 0, 10, -5};
  std::copy(right, right + 4, next().geom);
  EXPECT_EQ(C_abf_ChkSpAng(&next()), 1);
  // The polyline ends at the junction in the walking direction.
  prev().geom[2] = 2;
  at(20, 0);
  const double on[4] = {20, 0, 20, -5};
  std::copy(on, on + 4, next().geom);
  EXPECT_EQ(C_abf_ChkSpAng(&next()), 0);
  prev().dir = 1;
  EXPECT_EQ(C_abf_ChkSpAng(&next()), 0) << "walking back, nothing lies behind its end";
}

TEST_F(TurnChecks, CurveEndingAtTheJunction) {
  El sp = make_spline({0, 0, 5, 2, 10, 0});
  prev().elm[0] = sp.m, prev().elm[1] = sp.p;
  prev().type = 15;
  prev().dir = 0;
  prev().geom[2] = 2;
  prev().geom[3] = 1.0;
  at(10, 0);
  next().type = 2;
  const double ends[4] = {10, 0, 10, -5};
  std::copy(ends, ends + 4, next().geom);
  EXPECT_EQ(C_abf_ChkSpAng(&next()), 0);
  EXPECT_EQ(C_abf_ChkSpAng(nullptr), 0);
}

}  // namespace
