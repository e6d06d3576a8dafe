// The finder's intersection routines: line forms, multi-lines against lines, circles,
// curves and each other, and curves against curves; GEOS judges random multi-lines.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kq/kqut.h"
#include "src/kqty2/abf/intersections.h"
#include "tests/kqty2/boundary_fixture.h"

using namespace kqtest;

namespace {

// Fixture that opens a fresh model before each test, once the base fixture is set up. The elements
// a test makes go into that model, and its number is kept so that a test can form an id pair by
// hand or check that a second model differs from the first.
class FinderIntersections : public BoundaryTest {
 protected:
  void SetUp() override {
    BoundaryTest::SetUp();
    model_ = open_model();
  }
  int32_t model_ = 0;
};

// Builds the same vertices either as a type 15 polyline or as a type 21 element, so that one set
// of expectations can run over both. For type 21 the vertex count comes first: {0, 0, 1, 1, 2, 0}
// is stored as {3, 0, 0, 1, 1, 2, 0}.
El make_chain(int32_t type, const std::vector<double>& xy) {
  if (type == 15) return make_polyline(xy);
  // The count is of vertices, so the number of doubles is halved; xy must therefore hold complete
  // pairs.
  std::vector<double> d = {static_cast<double>(xy.size() / 2)};
  d.insert(d.end(), xy.begin(), xy.end());
  return make_doubles(21, d);
}

TEST_F(FinderIntersections, LineFormsGiveTheSixResults) {
  // With eps at 0.005, the vertical line at x = 1.004 still meets a line ending at x = 1, and the
  // point is reported at 1.004 rather than pulled back to the end; the one at 1.006 is rejected.
  const double eps = 100 * UNITS.d24;  // 0.005 at the start-up tolerances
  // The expected x and y count only when the result is 0; in the other rows they are fillers.
  struct Case {
    const char* what;
    double l1[4], l2[4];
    int32_t result;
    double x, y;
  } cases[] = {
      {"crossing", {0, 0, 2, 0}, {1, -1, 1, 1}, 0, 1, 0},
      {"touching end to end", {0, 0, 1, 0}, {1, 0, 2, 0}, 0, 1, 0},
      {"touching, line 2 reversed", {0, 0, 1, 0}, {2, 0, 1, 0}, 0, 1, 0},
      {"touching, reversed, off the origin", {0, 1, 1, 1}, {2, 1, 1, 1}, 0, 1, 1},
      {"same extent off the origin", {0, 1, 1, 1}, {1, 1, 0, 1}, 3, 0, 0},
      {"reversed lines on opposite sides", {0, 1, 1, 1}, {1, -1, 0, -1}, 1, 0, 0},
      {"touching before the start", {1, 0, 2, 0}, {0, 0, 1, 0}, 0, 1, 0},
      {"same extent", {0, 0, 1, 0}, {1, 0, 0, 0}, 3, 0, 0},
      {"line 2 inside line 1", {0, 0, 4, 0}, {1, 0, 2, 0}, 4, 0, 0},
      {"line 1 inside line 2", {1, 0, 2, 0}, {0, 0, 4, 0}, 5, 0, 0},
      {"partial overlap", {0, 0, 2, 0}, {1, 0, 3, 0}, 2, 0, 0},
      {"parallel apart", {0, 0, 2, 0}, {0, 1, 2, 1}, 1, 0, 0},
      {"crossing within eps beyond an end", {0, 0, 1, 0}, {1 + 0.8 * eps, -1, 1 + 0.8 * eps, 1},
       0, 1 + 0.8 * eps, 0},
      {"crossing beyond eps", {0, 0, 1, 0}, {1 + 1.2 * eps, -1, 1 + 1.2 * eps, 1}, 1, 0, 0},
      {"crossing beyond line 2's start", {0, 0, 2, 0}, {1, 0.5, 1, 2}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    auto a = line_form(c.l1[0], c.l1[1], c.l1[2], c.l1[3]);
    auto b = line_form(c.l2[0], c.l2[1], c.l2[2], c.l2[3]);
    // The -99 marks the output as untouched, so a write made along with a nonzero result shows up.
    double p[2] = {-99, -99};
    EXPECT_EQ(C_abf_lnxln(a.data(), b.data(), p), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_NEAR(p[0], c.x, 1e-9) << c.what;
      EXPECT_NEAR(p[1], c.y, 1e-9) << c.what;
    } else {
      EXPECT_EQ(p[0], -99) << c.what << ": nothing written";
    }
  }
  const double nan_line[5] = {NAN, 1, 0, 0, 1};
  auto ok = line_form(0, 0, 1, 0);
  // The null output pointer makes this stricter than the table: a line form holding NaN has to
  // give 1 without storing a point.
  EXPECT_EQ(C_abf_lnxln(nan_line, ok.data(), nullptr), 1);
}

TEST_F(FinderIntersections, SegmentLimitAndVerticesOncePerSegment) {
  for (int32_t type : {21, 15}) {
    std::vector<double> zig;
    // Vertices alternate between y = 0 and y = 1, so the line y = 0.5 cuts each segment at its
    // middle and the number of crossings equals the number of segments.
    for (int i = 0; i <= 99; ++i) zig.insert(zig.end(), {double(i), double(i % 2)});
    El ml = make_chain(type, zig);  // 99 segments
    auto line = line_form(-1, 0.5, 200, 0.5);
    std::vector<double> pts(2 * 100), pos(2 * 100);
    EXPECT_EQ(C_abf_mlxln(ml.ep(), nullptr, line.data(), pts.data(), pos.data()), 99) << type;
    EXPECT_DOUBLE_EQ(pts[2 * 98], 98.5);
    // Positions come in pairs of segment number, counted from 1, and fraction along it. The last
    // of the 99 crossings has index 98 and lies at x = 98.5, halfway along segment 99.
    EXPECT_DOUBLE_EQ(pos[2 * 98], 99);
    EXPECT_DOUBLE_EQ(pos[2 * 98 + 1], 0.5);
    // One more vertex gives 100 segments, which is past the limit: the call answers -3 instead of
    // a count.
    zig.insert(zig.end(), {100, 0});
    El ml100 = make_chain(type, zig);  // 100 segments
    EXPECT_EQ(C_abf_mlxln(ml100.ep(), nullptr, line.data(), pts.data(), pos.data()), -3) << type;

    // A line through the vertex shared by segments 1 and 2 meets both.
    El tent = make_chain(type, {0, 0, 1, 1, 2, 0});
    auto vertical = line_form(1, -5, 1, 5);
    ASSERT_EQ(C_abf_mlxln(tent.ep(), nullptr, vertical.data(), pts.data(), pos.data()), 2);
    EXPECT_DOUBLE_EQ(pts[1], 1.0);
    EXPECT_DOUBLE_EQ(pts[3], 1.0);
    // The one vertex is reported as the end of segment 1 (fraction 1.0) and again as the start of
    // segment 2 (fraction 0.0). A caller that wants distinct points has to merge such pairs
    // itself.
    EXPECT_DOUBLE_EQ(pos[0], 1);
    EXPECT_DOUBLE_EQ(pos[1], 1.0);
    EXPECT_DOUBLE_EQ(pos[2], 2);
    EXPECT_DOUBLE_EQ(pos[3], 0.0);

    // A range inside one segment trims it at parameters of the untrimmed segment.
    El flat = make_chain(type, {0, 0, 10, 0, 10, 10});
    // A range is start segment, start fraction, end segment, end fraction. On the first segment,
    // 10 long, this one keeps x from 2 to 4, so x = 3 is found and x = 5 is not.
    const double inside[4] = {1, 0.2, 1, 0.4};
    auto at3 = line_form(3, -1, 3, 1), at5 = line_form(5, -1, 5, 1);
    EXPECT_EQ(C_abf_mlxln(flat.ep(), inside, at3.data(), pts.data(), pos.data()), 1);
    // 0.3 is measured along the whole segment; measured along the trimmed piece the same point
    // would be 0.5.
    EXPECT_DOUBLE_EQ(pos[1], 0.3);
    EXPECT_EQ(C_abf_mlxln(flat.ep(), inside, at5.data(), pts.data(), pos.data()), 0);
    // A range whose start lies after its end selects nothing on an open multi-line; it is not read
    // as wrapping round.
    const double backwards[4] = {2, 0.5, 1, 0.5};
    EXPECT_EQ(C_abf_mlxln(flat.ep(), backwards, at5.data(), pts.data(), pos.data()), 0);
  }
}

TEST_F(FinderIntersections, PointListsAreNeverWrittenPastTheirRoom) {
  // Every crossing falls on a vertex of the second multi-line, so each is found once
  // for each of its two segments: about 200 points for a list of 100.
  std::vector<double> zig, half;
  // The second chain runs straight along y = 0.5 with its vertices at x = -0.5, 0.5 and so on to
  // 98.5, exactly where the zigzag crosses it. Its 98 inner vertices on the zigzag belong to two
  // segments each and the last one to a single segment, which gives 197 finds.
  for (int i = 0; i <= 99; ++i) {
    zig.insert(zig.end(), {double(i), double(i % 2)});
    half.insert(half.end(), {i - 0.5, 0.5});
  }
  El a = make_chain(21, zig), b = make_chain(21, half);
  const double sentinel = 12345.0;
  // Each list has space for 110 points while the routine may use 100, so the ten spare points
  // catch an overrun without the test itself writing out of bounds.
  std::vector<double> pts(2 * 110, sentinel), p1(2 * 110, sentinel), p2(2 * 110, sentinel);
  EXPECT_EQ(C_abf_mlxml(a.ep(), nullptr, b.ep(), nullptr, pts.data(), p1.data(), p2.data()), -3);
  // The result -3 does not mean an empty list: the first 100 points are filled in before the
  // search gives up.
  for (int i = 0; i < 200; ++i) ASSERT_NE(pts[i], sentinel) << i;
  for (int i = 200; i < 220; ++i) {
    EXPECT_EQ(pts[i], sentinel) << i;
    EXPECT_EQ(p1[i], sentinel) << i;
    EXPECT_EQ(p2[i], sentinel) << i;
  }
  // The same with a room of 10, as the self-crossing searches give.
  std::fill(pts.begin(), pts.end(), sentinel);
  // The inner routine takes the room as its last argument, counted in points. Ten points fill
  // indices 0 to 19, which makes pts[20] the first double that must stay untouched.
  EXPECT_EQ(kq::abf::mlxml(a.ep(), nullptr, b.ep(), nullptr, pts.data(), p1.data(), p2.data(),
                           10),
            -3);
  EXPECT_EQ(pts[20], sentinel);
  // A circle crossing every segment of a zigzag twice.
  std::vector<double> saw;
  for (int i = 0; i <= 99; ++i) saw.insert(saw.end(), {double(i), i % 2 ? 3.0 : -3.0});
  El s = make_chain(15, saw);
  std::fill(pts.begin(), pts.end(), sentinel);
  // The top of this circle is at (50, 0.5) and it has sunk only to about y = -0.75 at x = 0, so it
  // stays between the saw's -3 and 3 and cuts each of the 99 segments.
  const double big[5] = {50, -1000, 1000.5, 0, 6.283185307179586};  // near y = 0.5
  // The last two values are the start and end angles. From 1.5 to 1.6 radians the arc covers only
  // x from about 20.8 to 120.8, so the segments further left are missed and the count falls below
  // 99.
  const double small[5] = {50, -1000, 1000.5, 1.5, 1.6};
  int32_t n = C_abf_mlxcr(s.ep(), nullptr, big, pts.data(), p1.data());
  EXPECT_EQ(n, 99);
  // 99 points take up 198 doubles, so this is the first one after the list.
  EXPECT_EQ(pts[198], sentinel);
  EXPECT_LT(C_abf_mlxcr(s.ep(), nullptr, small, pts.data(), p1.data()), 99);
}

// An element is named by its model and its position together. A test for "the same element" that
// compared positions alone would take these two diagonals for one and answer 0 instead of their
// crossing at (5, 5).
TEST_F(FinderIntersections, MultiLinesOfTwoModelsWithTheSamePositionIntersect) {
  El a = make_chain(21, {0, 0, 10, 10});
  int32_t second = open_model();
  ASSERT_NE(second, model_);
  El b = make_chain(21, {0, 10, 10, 0});
  ASSERT_EQ(a.p, b.p) << "the fixture relies on equal positions";
  double pts[200], p1[200], p2[200];
  ASSERT_EQ(C_abf_mlxml(a.ep(), nullptr, b.ep(), nullptr, pts, p1, p2), 1);
  EXPECT_DOUBLE_EQ(pts[0], 5);
  EXPECT_DOUBLE_EQ(p1[1], 0.5);
  EXPECT_DOUBLE_EQ(p2[1], 0.5);
  // A multi-line against itself is answered with 0 at once in terms of results: its overlap with
  // itself is not reported as points.
  EXPECT_EQ(C_abf_mlxml(a.ep(), nullptr, a.ep(), nullptr, pts, p1, p2), 0);
}

TEST_F(FinderIntersections, BadInputGivesTheResultAndWritesNothing) {
  El line = make_line(0, 0, 1, 1);
  El spline = make_spline({0, 0, 1, 1, 2, 0});
  // The NaN is the x of the second vertex, behind a valid count and a valid first vertex, so
  // looking at the head of the data alone does not reveal it.
  El nan_chain = make_doubles(21, {3, 0, 0, NAN, 1, 2, 0});
  const int32_t no_element[2] = {model_, 999999};
  auto l = line_form(-1, 0.5, 5, 0.5);
  const double circle[5] = {0, 0, 1, 0, 6.283185307179586};
  // The list in the loop below needs one type for all its entries, const int32_t*, and that is
  // what ep() gives through a const reference.
  const El& cl = line;
  const El& cs = spline;
  const El& cn = nan_chain;
  for (const int32_t* e : {cl.ep(), cs.ep(), cn.ep(), static_cast<const int32_t*>(no_element)}) {
    double pts[200] = {77}, p1[200] = {77}, p2[200] = {77};
    EXPECT_EQ(C_abf_mlxln(e, nullptr, l.data(), pts, p1), -1);
    EXPECT_EQ(C_abf_mlxcr(e, nullptr, circle, pts, p1), -1);
    // The partner is swapped for the line when the NaN chain itself is under test, because an
    // element paired with itself gives 0 and the expected -1 would not be seen.
    EXPECT_EQ(C_abf_mlxml(e, nullptr, nan_chain.ep() == e ? line.ep() : nan_chain.ep(), nullptr,
                          pts, p1, p2),
              -1);
    EXPECT_EQ(C_abf_mlxsp(e, nullptr, spline.ep(), nullptr, pts, p1, p2), -1);
    EXPECT_EQ(pts[0], 77);
    EXPECT_EQ(p1[0], 77);
  }
  // A segment of zero length is passed over; the point is found on the next one.
  El stub = make_chain(21, {0, 0, 0, 0, 5, 0});
  auto through = line_form(0, -1, 0, 1);
  double pts[200], p1[200];
  EXPECT_EQ(C_abf_mlxln(stub.ep(), nullptr, through.data(), pts, p1), 1);
  // The zero-length segment still counts in the numbering, so the start of the next one is
  // reported on segment 2.
  EXPECT_DOUBLE_EQ(p1[0], 2);
  // Curves: not a curve.
  pts[0] = 200.0;
  EXPECT_EQ(C_abf_spxsp2(line.ep(), nullptr, spline.ep(), nullptr, pts, p1, p1), -1);
}

TEST_F(FinderIntersections, MultiLineWithCurveAddsTheEndMatches) {
  El spline = make_spline({0, 0, 2, 2, 4, 0});
  // A segment that ends at the curve's start: the end test finds it, and the outside
  // call finds it too, so it is there twice.
  El ml = make_chain(21, {-5, 0, 0, 0});
  double pts[200], pm[200], pc[200];
  // One or two finds are both accepted, and the checks read the last entry, at index n - 1, which
  // holds the end match in either case.
  int32_t n = C_abf_mlxsp(ml.ep(), nullptr, spline.ep(), nullptr, pts, pm, pc);
  ASSERT_GE(n, 1);
  EXPECT_LE(n, 2);
  EXPECT_NEAR(pts[2 * (n - 1)], 0, 1e-9);
  EXPECT_DOUBLE_EQ(pc[2 * (n - 1)], 1);
  EXPECT_DOUBLE_EQ(pc[2 * (n - 1) + 1], 0.0);
  EXPECT_DOUBLE_EQ(pm[2 * (n - 1) + 1], 1.0);
  // With a range given, its start is the curve's start for the end test, and the
  // stored range is put back.
  double stored[4];
  // The first four doubles of the spline hold its stored range; they are saved here to be written
  // back and compared later.
  C_mgqry_retrve(spline.ep(), 4, 0, stored);
  int32_t spans = 0, sb, eb;
  double st_, et, form;
  C_splin_spinfo(spline.ep(), &spans, &sb, &st_, &eb, &et, &form);
  // This range covers just the last bay, from its start to its end.
  const double second_half[4] = {double(spans), 0.0, double(spans), 1.0};
  double s2[2], e2[2], a[2], b[2];
  int32_t status = 1;
  // To learn where the last bay starts, the range is written into the spline for a moment, the end
  // points are asked for, and the stored range is put back. It has to be back before the
  // intersection call, or the final comparison would start from the wrong state.
  C_mgrpl_replce(spline.ep(), 4, 0, second_half);
  C_mgqry_endpts(spline.ep(), s2, e2, a, b, &status);
  C_mgrpl_replce(spline.ep(), 4, 0, stored);
  // A vertical segment, 3 long, that comes down exactly onto the start of the range and so
  // triggers the end test there.
  El to_mid = make_chain(21, {s2[0], s2[1] + 3, s2[0], s2[1]});
  n = C_abf_mlxsp(to_mid.ep(), nullptr, spline.ep(), second_half, pts, pm, pc);
  ASSERT_GE(n, 1);
  EXPECT_DOUBLE_EQ(pc[2 * (n - 1)], double(spans));
  EXPECT_DOUBLE_EQ(pc[2 * (n - 1) + 1], 0.0);
  double after[4];
  C_mgqry_retrve(spline.ep(), 4, 0, after);
  // Compared as exact doubles: the range must come back bit for bit in value, not merely close.
  EXPECT_EQ(std::vector<double>(after, after + 4), std::vector<double>(stored, stored + 4));
}

TEST_F(FinderIntersections, CurvesWithCurves) {
  double pts[400], p1[400], p2[400];
  El a = make_spline({0, 0, 1, 1, 2, 0});
  // The call reads the room of the list from pts[0], counted in doubles, and then stores the first
  // point over it. It therefore has to be set again before each call; 200.0 is room for 100
  // points.
  pts[0] = 200.0;
  EXPECT_EQ(C_abf_spxsp2(a.ep(), nullptr, a.ep(), nullptr, pts, p1, p2), 0);

  // Sharing one end: that end with the stored end positions.
  El b = make_spline({2, 0, 3, 1, 4, 0});
  int32_t spans = 0, sb, eb;
  double st_, et, form;
  C_splin_spinfo(a.ep(), &spans, &sb, &st_, &eb, &et, &form);
  pts[0] = 200.0;
  ASSERT_EQ(C_abf_spxsp2(a.ep(), nullptr, b.ep(), nullptr, pts, p1, p2), 1);
  EXPECT_NEAR(pts[0], 2, 1e-9);
  EXPECT_NEAR(pts[1], 0, 1e-9);
  // The shared point (2, 0) is the end of the first spline and the start of the second, so the
  // positions are the end bay and parameter that C_splin_spinfo gives and bay 1 at 0.0.
  EXPECT_DOUBLE_EQ(p1[0], eb);
  EXPECT_DOUBLE_EQ(p1[1], et);
  EXPECT_DOUBLE_EQ(p2[0], 1);
  EXPECT_DOUBLE_EQ(p2[1], 0.0);

  // Sharing both ends without crossing: the curve library meets them at both ends,
  // each snapped to the ends with the range positions.
  El mirror = make_spline({0, 0, 1, -1, 2, 0});
  pts[0] = 200.0;
  ASSERT_EQ(C_abf_spxsp2(a.ep(), nullptr, mirror.ep(), nullptr, pts, p1, p2), 2);
  // The order of the two ends is left open: each point may be either end, and its parameter is
  // then checked against the end it turned out to be.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(pts[2 * i + 1], 0.0);
    EXPECT_TRUE(pts[2 * i] == 0.0 || pts[2 * i] == 2.0);
    EXPECT_EQ(p1[2 * i + 1], pts[2 * i] == 0.0 ? 0.0 : et);
  }

  // An ellipse and a straight spline crossing it in bays 1 and 4, under ranges.
  El ell = make_ellipse(0, 0, 10, 5, 0);
  // At x = 5 the ellipse with half axes 10 and 5 has y = ±5 x sqrt(0.75), about ±4.33, which is 60
  // degrees in bay 1 and 300 degrees in bay 4.
  El cut = make_spline({5, -10, 5, 0, 5, 10});
  // Unlike a multi-line, a closed curve takes a range that starts after its end as running over
  // the seam. {4, 0, 1, 1} covers bay 4 and then bay 1 and keeps both hits, while {3, 0.5, 1, 0.0}
  // stops at the start of bay 1 and keeps only the one in bay 4.
  struct Case {
    const char* what;
    bool given;
    double range[4];
    int32_t kept;
  } cases[] = {
      {"whole", false, {0, 0, 0, 0}, 2},
      {"ascending bays 1-2", true, {1, 0, 2, 0}, 1},
      {"wrapped over the seam", true, {4, 0, 1, 1}, 2},
      {"wrapped, both hits outside", true, {4, 0.99, 1, 0.01}, 0},
      {"wrapped, bay 4 only", true, {3, 0.5, 1, 0.0}, 1},
  };
  for (const auto& c : cases) {
    pts[0] = 200.0;
    int32_t n = C_abf_spxsp2(ell.ep(), c.given ? c.range : nullptr, cut.ep(), nullptr, pts, p1,
                             p2);
    EXPECT_EQ(n, c.kept) << c.what;
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_NEAR(pts[2 * i], 5, 1e-6) << c.what;
      EXPECT_NEAR(std::fabs(pts[2 * i + 1]), 5 * std::sqrt(0.75), 1e-6) << c.what;
    }
  }
  // The capacity word bounds the list: room for one point.
  pts[0] = 2.0;
  // With room for two doubles, pts[2] is where a second point would land, though the ellipse and
  // the spline do cross twice.
  pts[2] = 777;
  EXPECT_EQ(C_abf_spxsp2(ell.ep(), nullptr, cut.ep(), nullptr, pts, p1, p2), 1);
  EXPECT_EQ(pts[2], 777);
}

TEST_F(FinderIntersections, TheToleranceIsPutBackAfterCurveCalls) {
  El ell = make_ellipse(0, 0, 10, 5, 0);
  El cut = make_spline({5, -10, 5, 0, 5, 10});
  exact_tolerance();
  // The tolerance is global state, so a call that changed it and left early would alter later
  // geometry; hence the exact comparison after a success, an injected failure and an erased
  // element.
  const double before = UNITS.lentol;
  double pts[400] = {200.0}, p1[400], p2[400];
  C_abf_spxsp2(ell.ep(), nullptr, cut.ep(), nullptr, pts, p1, p2);
  EXPECT_EQ(UNITS.lentol, before);
  // The curve call failing: no points, the tolerance back.
  kq_inject_fail("C_splin_intrp", 0);
  pts[0] = 200.0;
  EXPECT_EQ(C_abf_spxsp2(ell.ep(), nullptr, cut.ep(), nullptr, pts, p1, p2), 0);
  EXPECT_EQ(UNITS.lentol, before);
  kq_inject_clear();
  // The copy keeps the id pair of the spline that is erased next. What the call returns for it is
  // left open; only the tolerance is checked.
  El stale = cut;
  C_mgers_erasee(stale.ep(), nullptr);
  pts[0] = 200.0;
  C_abf_spxsp2(ell.ep(), nullptr, stale.ep(), nullptr, pts, p1, p2);
  EXPECT_EQ(UNITS.lentol, before);
}

// Random multi-lines against random segments, judged by GEOS.
TEST_F(FinderIntersections, MultiLineCrossingsMatchGeos) {
  GEOSContextHandle_t g = GEOS_init_r();
  // The fixed seed makes each run see the same 200 rounds, so a failing round number can be
  // reproduced.
  std::mt19937 rng(27);
  std::uniform_real_distribution<double> u(-10, 10);
  std::uniform_int_distribution<int> count(2, 12);
  int compared = 0;
  for (int round = 0; round < 200; ++round) {
    int n = count(rng);
    std::vector<double> xy(2 * n);
    for (double& v : xy) v = u(rng);
    double seg[4] = {u(rng), u(rng), u(rng), u(rng)};
    auto line = line_form(seg[0], seg[1], seg[2], seg[3]);
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, n, 2);
    for (int i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(g, cs, i, xy[2 * i], xy[2 * i + 1]);
    // The line string takes ownership of its coordinate sequence, so only the geometries are
    // destroyed below.
    GEOSGeometry* path = GEOSGeom_createLineString_r(g, cs);
    GEOSCoordSequence* ss = GEOSCoordSeq_create_r(g, 2, 2);
    GEOSCoordSeq_setXY_r(g, ss, 0, seg[0], seg[1]);
    GEOSCoordSeq_setXY_r(g, ss, 1, seg[2], seg[3]);
    GEOSGeometry* s = GEOSGeom_createLineString_r(g, ss);
    GEOSGeometry* x = GEOSIntersection_r(g, path, s);
    std::vector<std::pair<double, double>> want;
    for (int i = 0; i < GEOSGetNumGeometries_r(g, x); ++i) {
      const GEOSGeometry* p = GEOSGetGeometryN_r(g, x, i);
      // Only isolated points are comparable; a piece of overlap would come back as a line and is
      // passed over.
      if (GEOSGeomTypeId_r(g, p) != GEOS_POINT) continue;
      double px, py;
      GEOSGeomGetX_r(g, p, &px);
      GEOSGeomGetY_r(g, p, &py);
      want.emplace_back(px, py);
    }
    // The parts read in the loop belong to this collection, so their coordinates had to be copied
    // out before it goes.
    GEOSGeom_destroy_r(g, x);
    GEOSGeom_destroy_r(g, s);
    GEOSGeom_destroy_r(g, path);
    // Crossings within the finder's slack of a vertex or an end are judged elsewhere.
    auto near_end = [&](double px, double py) {
      // GEOS gives one point at a shared vertex where the finder gives one for each segment, and
      // the finder also accepts crossings slightly beyond an end. The margin of 0.02 is wider than
      // that slack, so rounds in which the two counts may rightly differ are dropped.
      for (int i = 0; i < n; ++i)
        if (std::hypot(px - xy[2 * i], py - xy[2 * i + 1]) < 0.02) return true;
      return std::hypot(px - seg[0], py - seg[1]) < 0.02 ||
             std::hypot(px - seg[2], py - seg[3]) < 0.02;
    };
    bool skip = false;
    for (auto& w : want) skip |= near_end(w.first, w.second);
    for (int32_t type : {21, 15}) {
      El ml = make_chain(type, xy);
      double pts[200], pos[200];
      int32_t got = C_abf_mlxln(ml.ep(), nullptr, line.data(), pts, pos);
      // The finder's own points are tested too, since it may accept one near an end that GEOS does
      // not have. Once set, the flag also holds for the other element type in the same round.
      for (int32_t i = 0; i < got; ++i) skip |= near_end(pts[2 * i], pts[2 * i + 1]);
      if (skip) continue;
      ASSERT_EQ(got, static_cast<int32_t>(want.size())) << "round " << round;
      std::vector<std::pair<double, double>> have;
      for (int32_t i = 0; i < got; ++i) {
        have.emplace_back(pts[2 * i], pts[2 * i + 1]);
        // The position names the segment and the fraction along it.
        int k = static_cast<int>(pos[2 * i]);
        double t = pos[2 * i + 1];
        // Segment k runs from vertex k - 1 to vertex k, counted from 0: for k = 1 the x values are
        // xy[0] and xy[2]. Rebuilding x from the fraction ties the position to the reported point.
        EXPECT_NEAR(xy[2 * k - 2] + (xy[2 * k] - xy[2 * k - 2]) * t, pts[2 * i], 1e-7);
      }
      // The two libraries need not list the crossings in the same order, so both lists are sorted
      // by x and then y before they are compared in pairs.
      std::sort(have.begin(), have.end());
      std::sort(want.begin(), want.end());
      for (size_t i = 0; i < have.size(); ++i) {
        EXPECT_NEAR(have[i].first, want[i].first, 1e-7);
        EXPECT_NEAR(have[i].second, want[i].second, 1e-7);
      }
      compared += got;
    }
  }
  // Guards against an empty success: if nearly every round were skipped or had no crossing, the
  // comparisons above would prove nothing.
  EXPECT_GT(compared, 50);
  GEOS_finish_r(g);
}

}  // namespace
