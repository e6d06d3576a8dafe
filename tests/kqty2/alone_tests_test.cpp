// Single-element loops: the start element built from the nearest candidate, the
// contacts of the marked elements counted by the rules of each kind, the records
// written when it stands alone, and the self-crossing searches of curves and
// multi-lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kq/kqut.h"
#include "src/kqty2/abf/alone_tests.h"
#include "tests/kqty2/finder_fixture.h"

using namespace kqtest;

namespace {

class AloneTests : public FinderTest {
 protected:
  // Work record 0 from the nearest candidate above (x, y), then the alone test.
  int32_t alone(double x, double y) {
    p_[0] = x;
    p_[1] = y;
    auto c = search(x, y);
    if (c.empty()) return 99;
    EXPECT_EQ(C_abf_SetStElm(0, p_, buffer_.data(), kq::abf::start_table()), 0);
    start_ = *kq::abf::work(buffer_.data(), 0);
    const double tol = UNITS.lentol;
    int32_t r = C_abf_OneBndry(p_, buffer_.data(), buffer_.data());
    EXPECT_EQ(UNITS.lentol, tol) << "the tolerance is back";
    return r;
  }
  const abf_rslt& result(int32_t i) { return *kq::abf::result(buffer_.data(), i); }
  std::vector<double> geom(int32_t i, int n) {
    return std::vector<double>(result(i).geom, result(i).geom + n);
  }
  std::vector<char> buffer_ = std::vector<char>(20 * 88);
  double p_[2] = {0, 0};
  abf_elm start_{};
};

TEST_F(AloneTests, CirclesAloneTouchedAndCut) {
  El circle = make_circle(0, 0, 5);
  ASSERT_EQ(alone(0, 0), 0) << "a lone full circle";
  EXPECT_EQ(result(0).elm[1], circle.p);
  EXPECT_EQ(result(0).type, 3);
  EXPECT_EQ(result(0).dir, 0) << "counter-clockwise around a point inside";
  EXPECT_EQ(geom(0, 5), (std::vector<double>{0, 0, 5, 0, 6.283185307179586}));
  El tangent = make_line(5, -10, 5, 10);
  EXPECT_EQ(alone(0, 0), 0) << "one tangent line: one contact";
  C_mgrpl_setshob(0, tangent.ep());
  El end1 = make_line(-5, 0, -10, 0), end2 = make_line(-5, 0, -8, 4);
  EXPECT_EQ(alone(0, 0), 0) << "two lines ending at one point of the circle count once";
  El secant = make_line(-10, -2, 10, -2);
  EXPECT_EQ(alone(0, 0), 1) << "a secant: the finder walks";
  (void)secant, (void)tangent, (void)end1, (void)end2;
}

TEST_F(AloneTests, AnArcIsNoLoopAndIsNotWalked) {
  make_circle(0, 0, 5, 0, 3.141592653589793);
  // A marked multi-line with data that give an error whenever the test walks.
  make_doubles(21, {3, 10, 10, NAN, 11, 12, 12});
  EXPECT_EQ(alone(0, 0), 1);
  make_circle(0, 0, 4);
  EXPECT_EQ(alone(0, 0), -1) << "the full circle's walk meets the bad multi-line";
}

TEST_F(AloneTests, MultiLineAndPolylineVerticesOnACircle) {
  make_circle(0, 0, 5);
  El touch = make_line(-5, 0, -9, 0);  // one contact
  El ml = make_doubles(21, {3, 10, -3, 5, 0, 10, 3});
  EXPECT_EQ(alone(0, 0), 0) << "a multi-line vertex on the circle adds nothing";
  C_mgrpl_setshob(0, ml.ep());  // out of the search
  El pl = make_polyline({10, -3, 5, 0, 10, 3});
  EXPECT_EQ(alone(0, 0), 1) << "a polyline vertex on the circle adds one";
  (void)touch, (void)pl;
}

TEST_F(AloneTests, FullEllipseAndLinesEndingOnIt) {
  El ellipse = make_ellipse(0, 0, 6, 3, 0);
  ASSERT_EQ(alone(0, 0), 0);
  EXPECT_EQ(result(0).elm[1], ellipse.p);
  EXPECT_EQ(result(0).type, 15);
  EXPECT_EQ(geom(0, 4), (std::vector<double>{1.0, 0.0, 4.0, 1.0}));
  // Lines ending on the ellipse at 45 degrees on either side, coming from inside
  // (x 3) or outside (x 10).
  struct Case {
    double xa, xb;
    int32_t expect;
    const char* what;
  };
  const double ex = 6 * std::cos(kPi / 4), ey = 3 * std::sin(kPi / 4);
  for (const Case& c : {Case{10, 10, 0, "both lines come from outside: no contact"},
                        Case{3, 10, 0, "one from inside: one contact"},
                        Case{3, 3, 1, "both from inside: two contacts"}}) {
    El a = make_line(ex, ey, c.xa, ey), b = make_line(-ex, ey, -c.xb, ey);
    EXPECT_EQ(alone(0, 0), c.expect) << c.what;
    C_mgrpl_chgsgt(a.ep(), 1);
    C_mgrpl_chgsgt(b.ep(), 1);
  }
  // A partial ellipse is no loop by itself.
  set_range(ellipse, 1.0, 0.0, 3.0, 1.0);
  EXPECT_EQ(alone(0, 0), 1);
}

TEST_F(AloneTests, ClosedSplinesAloneAndCut) {
  El sp = make_spline({-4, 0, 0, 4, 4, 0, 0, -4, -4, 0});
  ASSERT_EQ(alone(0, 0), 0);
  EXPECT_EQ(result(0).elm[1], sp.p);
  EXPECT_EQ(geom(0, 4), (std::vector<double>{1.0, 0.0, 4.0, 1.0})) << "the whole curve";
  El single = make_line(3, 0, 10, 0);  // from inside across: one point
  EXPECT_EQ(alone(0, 0), 0) << "single points do not count for splines";
  El across = make_line(-10, -1, 10, -1);
  EXPECT_EQ(alone(0, 0), 1) << "two points cut it";
  (void)single, (void)across;
}

TEST_F(AloneTests, ClosedPartsOfPolylinesAndMultiLines) {
  // A square polyline closed on itself, the pick point inside.
  El pl = make_polyline({-2, -2, 2, -2, 2, 2, -2, 2, -2, -2});
  ASSERT_EQ(alone(0, 0), 0);
  EXPECT_EQ(result(0).elm[1], pl.p);
  EXPECT_EQ(geom(0, 4), (std::vector<double>{1.0, 0.0, 4.0, 1.0}));
  C_mgrpl_setshob(0, pl.ep());  // out of the search
  // A multi-line that crosses itself: the loop from the crossing around the point.
  El ml = make_doubles(21, {5, -4, -2, 2, -2, 2, 2, -2, 2, -2, -4});
  ASSERT_EQ(alone(0, 0), 0);
  EXPECT_EQ(result(0).elm[1], ml.p);
  auto r = geom(0, 4);
  EXPECT_DOUBLE_EQ(r[0], 1.0);
  EXPECT_NEAR(r[1], 1.0 / 3, 1e-12);
  EXPECT_DOUBLE_EQ(r[2], 4.0);
  EXPECT_NEAR(r[3], 2.0 / 3, 1e-12);
}

TEST_F(AloneTests, SelfCrossingsOfPolylines) {
  double pts[200], a[200], b[200];
  struct Case {
    std::vector<double> xy;
    int32_t count;
  };
  // 3 points: neighbouring segments only; 4 points: segments 1 and 3 (a bow tie).
  for (const Case& c : {Case{{0, 0, 2, 2, 2, 0}, 0}, Case{{0, 0, 2, 2, 2, 0, 0, 2}, 1}}) {
    El pl = make_polyline(c.xy);
    ASSERT_EQ(C_abf_mltxmlt(pl.ep(), nullptr, pts, a, b), c.count);
  }
  EXPECT_DOUBLE_EQ(pts[0], 1.0);
  EXPECT_DOUBLE_EQ(pts[1], 1.0);
  EXPECT_EQ(std::vector<double>(a, a + 2), (std::vector<double>{1, 0.5}));
  EXPECT_EQ(std::vector<double>(b, b + 2), (std::vector<double>{3, 0.5}));
  // A range that ends before the later position keeps nothing.
  El bow = make_polyline({0, 0, 2, 2, 2, 0, 0, 2});
  const double early[4] = {1, 0, 2, 1};
  EXPECT_EQ(C_abf_mltxmlt(bow.ep(), early, pts, a, b), 0);
  // A multi-line of more than 200 data words is not searched; nor a line.
  std::vector<double> zig = {50};
  for (int i = 0; i < 50; ++i) zig.insert(zig.end(), {double(i % 2 ? i : 0), double(i)});
  El big = make_doubles(21, zig);
  EXPECT_EQ(C_abf_mltxmlt(big.ep(), nullptr, pts, a, b), 0);
  El line = make_line(0, 0, 1, 1);
  EXPECT_EQ(C_abf_mltxmlt(line.ep(), nullptr, pts, a, b), 0);
  EXPECT_EQ(C_abf_mltxmlt(nullptr, nullptr, pts, a, b), 0);
}

TEST_F(AloneTests, CurveSelfCrossingsAndTheSplineClosing) {
  // Two curls: the curve crosses itself twice.
  El curl = make_spline({0, 0, 4, 0, 4, 3, 2, 4, 1, 2, 3, -2, 6, -2, 7, 1, 5, 1, 6, -4});
  double pts[200], a[200], b[200];
  int32_t n = C_abf_rpxrp2(curl.ep(), nullptr, pts, a, b);
  ASSERT_GE(n, 2);
  for (int32_t i = 0; i < n; ++i) EXPECT_LT(a[2 * i] + a[2 * i + 1], b[2 * i] + b[2 * i + 1]);
  // Room for fewer crossings than there are: -3, nothing written beyond the room.
  pts[2] = -7;
  EXPECT_EQ(kq::abf::rpxrp2(curl.ep(), pts, a, b, 1), -3);
  EXPECT_EQ(pts[2], -7);
  // The spline closing of a part that crosses itself, with no crossing at its closing
  // point: no records are written and the finder walks.
  abf_elm s{};
  s.elm[0] = curl.m;
  s.elm[1] = curl.p;
  s.type = 15;
  const double part[7] = {1000, 1000, 1.0, 0.0, 8.0, 0, 1.0};
  std::vector<char> out(4 * 56, 'x');
  EXPECT_EQ(kq::abf::spline_closing(s, part, out.data()), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), 'x'), 4 * 56) << "nothing written";
  // At the first crossing as closing point: two records, the part split there.
  const double at[7] = {pts[0], pts[1], 1.0, 0.0, 8.0, 0, 1.0};
  ASSERT_EQ(kq::abf::spline_closing(s, at, out.data()), 2);
  const auto* r = reinterpret_cast<const abf_rslt*>(out.data());
  EXPECT_EQ(std::vector<double>(r[0].geom, r[0].geom + 4),
            (std::vector<double>{a[0], a[1], a[2], a[3]}));
  EXPECT_EQ(std::vector<double>(r[1].geom, r[1].geom + 4),
            (std::vector<double>{b[2], b[3], b[0], b[1]}));
}

TEST_F(AloneTests, TheToleranceIsBackWhenACurveCallFails) {
  make_spline({-4, 0, 0, 4, 4, 0, 0, -4, -4, 0});
  make_spline({-6, -1, 0, 6, 6, -1});  // a curve that the spline test meets
  const double tol = UNITS.lentol;
  for (int after = 0; after < 4; ++after) {
    kq_inject_fail("C_splin_intrp", after);
    alone(0, 0);  // checks the tolerance after the call
    kq_inject_clear();
    EXPECT_EQ(UNITS.lentol, tol);
  }
}

TEST_F(AloneTests, BadStartRecords) {
  El circle = make_circle(0, 0, 5);
  abf_elm s{};
  std::vector<char> out(2 * 56, 'x');
  EXPECT_EQ(C_abf_OneBndry(p_, nullptr, out.data()), -1);
  EXPECT_EQ(C_abf_OneBndry(p_, &s, nullptr), -1);
  s.type = 2;  // a line record: no loop by itself
  EXPECT_EQ(C_abf_OneBndry(p_, &s, out.data()), 1);
  s.elm[0] = circle.m;
  s.elm[1] = circle.p;
  s.type = 3;
  const double nan_circle[5] = {0, 0, NAN, 0, 6.283185307179586};
  std::copy(nan_circle, nan_circle + 5, s.geom);
  EXPECT_EQ(C_abf_CirBndry(&s), 0) << "NaN in the circle form";
  EXPECT_EQ(C_abf_OneBndry(p_, &s, out.data()), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), 'x'), 2 * 56) << "nothing written";
  s.type = 15;  // the record names a circle as a curve
  double part[7];
  EXPECT_EQ(C_abf_ElpBndry(&s), 0);
  EXPECT_EQ(C_abf_SplBndry(p_, &s, part), 0);
  EXPECT_EQ(C_abf_MltBndry(p_, &s, part), 0);
}

}  // namespace
