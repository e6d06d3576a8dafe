// The relation of two elements: distances and nearest points against GEOS on random
// segments and multi-lines, circles against the closed form, the meeting angle against
// atan2 of the directions from both sides, and the temporary line, point and mark the
// relation draws (class 8, gone at the next attention and at the end of the pick loop).
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqut.h"
#include "tests/kqfk2/analysis_fixture.h"

using namespace kqtest;

namespace {

constexpr double kPi = 3.141592653589793;
// Unturned view at scale 1, so the rows show model distances and coordinates directly.
const double kIdentity[5] = {0, 0, 1, 0, 1};

// The first value is the number of points, then x and y of each: four coordinates give a count of
// 2.
El make_multiline(const std::vector<double>& xy) {
  std::vector<double> d{static_cast<double>(xy.size() / 2)};
  d.insert(d.end(), xy.begin(), xy.end());
  return make_doubles(21, d);
}

// The start is clamped to the list's length, so a count taken before the list shrank gives an
// empty result instead of an iterator past the end.
std::vector<int> messages_since(size_t before) {
  const std::vector<int> all = messages();
  return std::vector<int>(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
}

// The elements of traversal class 8 in the current model.
std::vector<El> class8() {
  std::vector<El> out;
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(8, 0, 0, 0, 0, 0, 0, 0, 0);
  // A zero pair starts the walk; each element found is then handed back as the previous one. The
  // loop ends on a non-zero answer or a zero element pointer.
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
    out.push_back(El{next[0], next[1]});
    prev[0] = next[0];
    prev[1] = next[1];
  }
  C_mgoper_rsttrv(2);
  return out;
}

// Each test has its own GEOS context. Temporaries of the relation are erased before the base class
// tears down.
class RelationTest : public ResultRowsTest {
 protected:
  GEOSContextHandle_t g = nullptr;
  void SetUp() override {
    ResultRowsTest::SetUp();
    g = GEOS_init_r();
  }
  void TearDown() override {
    erase_relation_elements();
    GEOS_finish_r(g);
    ResultRowsTest::TearDown();
  }
  // The line string takes over the coordinate sequence, so the caller destroys only the returned
  // geometry.
  GEOSGeometry* linestring(const std::vector<double>& xy) {
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, static_cast<unsigned>(xy.size() / 2), 2);
    for (size_t k = 0; k < xy.size() / 2; ++k) GEOSCoordSeq_setXY_r(g, cs, static_cast<unsigned>(k), xy[2 * k], xy[2 * k + 1]);
    return GEOSGeom_createLineString_r(g, cs);
  }
  // The relation's answer beside GEOS's distance and nearest points.
  void expect_as_geos(const El& e1, const El& e2, const std::vector<double>& xy1, const std::vector<double>& xy2) {
    const double picks[2] = {0, 0};
    double d = -1, q1[2], q2[2];
    int32_t st = -1;
    C_geom_reldis(e1.ep(), e2.ep(), picks, picks, &d, q1, q2, &st);
    GEOSGeometry *a = linestring(xy1), *b = linestring(xy2);
    double gd = -1;
    ASSERT_EQ(GEOSDistance_r(g, a, b, &gd), 1);
    GEOSCoordSequence* near = GEOSNearestPoints_r(g, a, b);
    double gx1, gy1, gx2, gy2;
    GEOSCoordSeq_getXY_r(g, near, 0, &gx1, &gy1);
    GEOSCoordSeq_getXY_r(g, near, 1, &gx2, &gy2);
    // An absolute part for small gaps plus a relative part for large ones: a gap of 50 allows
    // about 5e-8.
    const double tol = 1e-9 * (1 + gd);
    // Status 1 reports a meeting. At distance 0 either status is accepted, since pieces that only
    // touch or run into each other may be reported as apart with coinciding points.
    if (gd == 0) {
      ASSERT_TRUE(st == 0 || st == 1);
    } else {
      EXPECT_EQ(st, 0);
    }
    EXPECT_NEAR(d, gd, tol);
    // The second point is compared only for status 0; for a meeting the first point alone is
    // examined below.
    if (st == 0) {
      EXPECT_NEAR(std::hypot(q1[0] - q2[0], q1[1] - q2[1]), d, tol);
    }
    if (gd > 0) {
      // nearest points of random pieces apart are unique (no ties)
      EXPECT_NEAR(q1[0], gx1, 1e-7);
      EXPECT_NEAR(q1[1], gy1, 1e-7);
      EXPECT_NEAR(q2[0], gx2, 1e-7);
      EXPECT_NEAR(q2[1], gy2, 1e-7);
    } else {
      // pieces crossing more than once: the point taken lies on both
      GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, 1, 2);
      GEOSCoordSeq_setXY_r(g, cs, 0, q1[0], q1[1]);
      GEOSGeometry* p = GEOSGeom_createPoint_r(g, cs);
      // Both start at 1, so a distance call that fails cannot pass the checks below.
      double d1 = 1, d2 = 1;
      GEOSDistance_r(g, p, a, &d1);
      GEOSDistance_r(g, p, b, &d2);
      EXPECT_LT(d1, 1e-9);
      EXPECT_LT(d2, 1e-9);
      GEOSGeom_destroy_r(g, p);
    }
    GEOSCoordSeq_destroy_r(g, near);
    GEOSGeom_destroy_r(g, a);
    GEOSGeom_destroy_r(g, b);
  }
};

TEST_F(RelationTest, RandomSegmentsAndMultiLinesAgreeWithGeos) {
  // A fixed seed repeats the same shapes in each run, so a round number from a failure can be
  // reproduced.
  std::mt19937 rng(127);
  std::uniform_real_distribution<double> u(-50, 50);
  int meetings = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Rounds 0 to 199 pair two plain lines; the last 100 use a multi-line as the first element.
    const bool multi = round >= 200;
    // A multi-line gets 2 to 10 points.
    const int n1 = multi ? 2 + static_cast<int>(rng() % 9) : 2, n2 = multi ? 2 + static_cast<int>(rng() % 9) : 2;
    std::vector<double> a, b;
    for (int k = 0; k < 2 * n1; ++k) a.push_back(u(rng));
    for (int k = 0; k < 2 * n2; ++k) b.push_back(u(rng));
    El e1 = multi ? make_multiline(a) : make_line(a[0], a[1], a[2], a[3]);
    // In odd rounds from 200 on, the second element is a multi-line too; in even ones it is a
    // plain line through its first two points.
    El e2 = multi && round % 2 ? make_multiline(b) : make_line(b[0], b[1], b[2], b[3]);
    // Drops the coordinates that a plain line did not use, so GEOS measures the same shape: with 7
    // points drawn, 4 of the 14 numbers remain.
    if (!(multi && round % 2)) b.resize(4);
    expect_as_geos(e1, e2, a, b);
    double d, q1[2], q2[2];
    int32_t st = -1;
    // Asked again to count the meetings, this time with the first vertex of each element as its
    // pick.
    C_geom_reldis(e1.ep(), e2.ep(), a.data(), b.data(), &d, q1, q2, &st);
    meetings += st == 1;
  }
  // Guards the test itself: without enough crossing pairs the branch for meetings would hardly be
  // exercised.
  EXPECT_GT(meetings, 30);  // crossing pairs are among them
  // long random walks, apart or tangled
  std::uniform_real_distribution<double> step(-3, 3);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // The second walk starts up to 38 further right as the rounds go on, giving both tangled and
    // separate pairs.
    std::vector<double> a{u(rng), u(rng)}, b{u(rng) + 2 * round, u(rng)};
    for (int k = 0; k < 300; ++k) {
      // The new point is fully computed before the insert changes the vector, so both indices
      // refer to the same last point: size - 2 is its x and size - 1 its y.
      a.insert(a.end(), {a[a.size() - 2] + step(rng), a[a.size() - 1] + step(rng)});
      b.insert(b.end(), {b[b.size() - 2] + step(rng), b[b.size() - 1] + step(rng)});
    }
    expect_as_geos(make_multiline(a), make_multiline(b), a, b);
  }
}

TEST_F(RelationTest, CirclesArcsAndPointsAgainstTheClosedForm) {
  std::mt19937 rng(128);
  std::uniform_real_distribution<double> u(-20, 20), r(0.5, 10);
  const double pick[2] = {0, 0};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const double x1 = u(rng), y1 = u(rng), r1 = r(rng), x2 = u(rng), y2 = u(rng), r2 = r(rng);
    const double c = std::hypot(x2 - x1, y2 - y1);
    double d = -1, q1[2], q2[2];
    int32_t st = -1;
    El a = make_circle(x1, y1, r1), b = make_circle(x2, y2, r2);
    C_geom_reldis(a.ep(), b.ep(), pick, pick, &d, q1, q2, &st);
    ASSERT_EQ(st, 0) << "circles never meet";
    // Three positions: apart, one inside the other, and crossing. With radii 5 and 3, centres 10
    // apart give 2, centres 1 apart give 1, and centres 4 apart give 0.
    const double want = c > r1 + r2 ? c - r1 - r2 : c < std::fabs(r1 - r2) ? std::fabs(r1 - r2) - c : 0.0;
    EXPECT_NEAR(d, want, 1e-9);
    // Each nearest point must lie on its own circle, also when the circles cross and the distance
    // is 0.
    EXPECT_NEAR(std::hypot(q1[0] - x1, q1[1] - y1), r1, 1e-9);
    EXPECT_NEAR(std::hypot(q2[0] - x2, q2[1] - y2), r2, 1e-9);
    EXPECT_NEAR(std::hypot(q1[0] - q2[0], q1[1] - q2[1]), d, 1e-9);
    // a point: |distance to the centre - r|
    El p = make_point(x2, y2);
    C_geom_reldis(p.ep(), a.ep(), pick, pick, &d, q1, q2, &st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(d, std::fabs(c - r1), 1e-9);
    // a whole line: |distance of the centre from the line - r| where it does not cross
    const double th = u(rng);
    const double dx = std::cos(th), dy = std::sin(th);
    // The line passes through (x2, y2) and reaches 100 to each side. Centres are less than 57
    // apart, so the foot of the perpendicular stays on the segment and the endless-line formula
    // below holds.
    El l = make_line(x2 - 100 * dx, y2 - 100 * dy, x2 + 100 * dx, y2 + 100 * dy);
    // The cross product with a unit direction is the perpendicular distance of the circle's centre
    // from the line.
    const double h = std::fabs((x1 - x2) * dy - (y1 - y2) * dx);
    C_geom_reldis(l.ep(), a.ep(), pick, pick, &d, q1, q2, &st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(d, h > r1 ? h - r1 : 0.0, 1e-9);
  }
  // the upper half circle of radius 5 and a point below its centre: nearest an end
  El arc = make_circle(0, 0, 5, 0, kPi);
  El p = make_point(0, -3);
  double d, q1[2], q2[2];
  int32_t st = -1;
  C_geom_reldis(arc.ep(), p.ep(), pick, pick, &d, q1, q2, &st);
  EXPECT_EQ(st, 0);
  // From (0, -3) to an end at (5, 0) or (-5, 0), about 5.83. A full circle would give 2 at (0,
  // -5), so this shows that the arc's limits are respected.
  EXPECT_NEAR(d, std::hypot(5, 3), 1e-12);
}

TEST_F(RelationTest, WhatCannotBeAnswered) {
  El l = make_line(0, 0, 1, 0);
  El t = make_doubles(1000, std::vector<double>(8, 0.0));
  El bad = make_doubles(2, {0, 1, NAN, 0, 1});
  El no_points = make_doubles(21, {0});
  // The count claims 10000 points where two are stored. Status 0 is expected, so the count must
  // not be followed past the stored data.
  El claims = make_doubles(21, {10000, 0, 1, 1, 2});  // two points held
  const double pick[2] = {0, 0};
  double d = 7, q1[2] = {7, 7}, q2[2];
  // Status 2 is an element type the relation does not handle; status 3 is a handled type with
  // unusable data, here a NaN coordinate or no points.
  struct Case {
    const El* e;
    int32_t status;
  } cases[] = {{&t, 2}, {&bad, 3}, {&no_points, 3}, {&claims, 0}};
  for (const Case& c : cases) {
    int32_t st = -1;
    C_geom_reldis(l.ep(), c.e->ep(), pick, pick, &d, q1, q2, &st);
    EXPECT_EQ(st, c.status);
  }
  // the messages of the relation
  for (auto [e, msg] : {std::pair{&t, 48}, std::pair{&bad, 47}}) {
    // Messages pile up over the test, so only those after this count are compared.
    const size_t before = messages().size();
    EXPECT_EQ(C_fkan1_anrel(l.ep(), e->ep(), pick, pick, kIdentity), 0);
    EXPECT_EQ(messages_since(before), std::vector<int>{msg});
    EXPECT_TRUE(values().empty());
  }
}

TEST_F(RelationTest, ParallelLinesShowHalfTheirDistanceAtScaleTwoWithAConnectingLine) {
  El a = make_line(0, 0, 10, 0), b = make_line(0, 10, 10, 10);
  const double pa[2] = {5, 0}, pb[2] = {5, 10};
  // The last value is the view's scale of 2, which halves the model distance of 10 in the rows.
  const double axis[5] = {0, 0, 1, 0, 2};
  EXPECT_EQ(C_fkan1_anrel(a.ep(), b.ep(), pa, pb, axis), 0);
  ASSERT_EQ(values().size(), 3u);
  EXPECT_EQ(values()[0], "5.00000");
  EXPECT_EQ(values()[1], "0.00000");
  // The sign depends on which element the difference is taken from, so only the size is checked.
  EXPECT_EQ(std::abs(std::stod(values()[2])), 5.0);
  const std::vector<El> made = class8();
  // Exactly one temporary: the connecting line, with the line type, highlight and style checked
  // next.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(C_mgqry_getgt(made[0].ep()), 2);
  EXPECT_EQ(C_mgqry_gethls(made[0].ep()), 3);
  EXPECT_EQ(C_mgqry_getbrtb(made[0].ep()), 1);
  const std::vector<double> ends = line_ends(made[0]);
  // The connecting line is drawn in model units, so it is 10 long although the row shows 5.
  EXPECT_NEAR(std::hypot(ends[2] - ends[0], ends[3] - ends[1]), 10.0, 1e-12);
  erase_relation_elements();
  EXPECT_TRUE(class8().empty());
  expect_store_ok(m);
  // collinear lines end to end: apart with coinciding nearest points, no line, 0
  El c = make_line(10, 0, 20, 0);
  // Old rows have to go before the second relation is shown in the same window.
  C_fkan1_elmpop_clear(0);
  EXPECT_EQ(C_fkan1_anrel(a.ep(), c.ep(), pa, pb, axis), 0);
  // Both nearest points are (10, 0), so a connecting line would have no length and none is made.
  EXPECT_TRUE(class8().empty());
}

// Two lines through the origin at 0 and 30 degrees; each pick on the side given.
struct MeetCase {
  double pick1_deg, pick2_deg;  // direction of each pick from the meeting point
  // Expected rows: the angle in decimal degrees, the same angle in degrees, minutes and seconds,
  // and its supplement to 180.
  const char *a, *a_dms, *s;
};

TEST_F(RelationTest, CrossingLinesShowTheAngleOnThePickedSides) {
  const double k = kPi / 180;
  El a = make_line(-10, 0, 10, 0), b = make_line(-10 * std::cos(30 * k), -10 * std::sin(30 * k),
                                                    10 * std::cos(30 * k), 10 * std::sin(30 * k));
  // Moving one pick to the opposite side of the origin swaps angle and supplement: directions 180
  // and 30 are 150 apart, while 180 and 210 are 30 apart again.
  const MeetCase cases[] = {
      {0, 30, "30.00000", "30d 0m 0s", "150.00000"},
      {180, 30, "150.00000", "150d 0m 0s", "30.00000"},
      {0, 210, "150.00000", "150d 0m 0s", "30.00000"},
      {180, 210, "30.00000", "30d 0m 0s", "150.00000"},
  };
  for (const MeetCase& c : cases) {
    // Both directions in one trace number: 180 and 30 give 30180.
    SCOPED_TRACE(c.pick1_deg + 1000 * c.pick2_deg);
    C_fkan1_elmpop_clear(0);
    const double p1[2] = {4 * std::cos(c.pick1_deg * k), 4 * std::sin(c.pick1_deg * k)};
    const double p2[2] = {4 * std::cos(c.pick2_deg * k), 4 * std::sin(c.pick2_deg * k)};
    EXPECT_EQ(C_fkan1_anrel(a.ep(), b.ep(), p1, p2, kIdentity), 0);
    // A meeting fills six rows, starting with the meeting point's x and y; lines that stay apart
    // fill three.
    ASSERT_EQ(values().size(), 6u);
    EXPECT_EQ(values()[0], "0.00000");
    EXPECT_EQ(values()[1], "0.00000");
    EXPECT_EQ(values()[2], c.a);
    EXPECT_EQ(values()[3], c.a_dms);
    EXPECT_EQ(values()[4], c.s);
    erase_relation_elements();
  }
}

TEST_F(RelationTest, RandomMeetingAnglesAgainstTheDirectionsToThePicks) {
  std::mt19937 rng(129);
  std::uniform_real_distribution<double> u(-20, 20), ang(0, 2 * kPi), len(1, 10);
  const double axis[5] = {0, 0, 1, 0, 1};
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    const double mx = u(rng), my = u(rng), t1 = ang(rng), t2 = ang(rng);
    // The difference of two directions can exceed a half turn, so the next line folds it: 350 and
    // 20 degrees differ by 330, which becomes 30.
    const double want_raw = std::fabs(t1 - t2) * 180 / kPi;
    const double want = want_raw > 180 ? 360 - want_raw : want_raw;
    // Close to parallel, a tiny error in direction moves the meeting point far, beyond what the
    // 1e-5 checks allow.
    if (want < 1 || want > 179) continue;  // nearly parallel lines
    // The lines reach 30 to both sides of the meeting point and the picks at most 10, so each pick
    // lies on its line and tells which side was meant.
    El a = make_line(mx - 30 * std::cos(t1), my - 30 * std::sin(t1), mx + 30 * std::cos(t1), my + 30 * std::sin(t1));
    El b = make_line(mx - 30 * std::cos(t2), my - 30 * std::sin(t2), mx + 30 * std::cos(t2), my + 30 * std::sin(t2));
    const double l1 = len(rng), l2 = len(rng);
    const double p1[2] = {mx + l1 * std::cos(t1), my + l1 * std::sin(t1)};
    const double p2[2] = {mx + l2 * std::cos(t2), my + l2 * std::sin(t2)};
    // from both sides: the pair in either order gives the same angle
    for (bool swapped : {false, true}) {
      C_fkan1_elmpop_clear(0);
      // The picks are swapped together with the elements, because each pick belongs to the element
      // at the same place.
      const int32_t r = swapped ? C_fkan1_anrel(b.ep(), a.ep(), p2, p1, axis) : C_fkan1_anrel(a.ep(), b.ep(), p1, p2, axis);
      EXPECT_EQ(r, 0);
      ASSERT_EQ(values().size(), 6u);
      EXPECT_NEAR(std::stod(values()[0]), mx, 1e-5);
      EXPECT_NEAR(std::stod(values()[1]), my, 1e-5);
      EXPECT_NEAR(std::stod(values()[2]), want, 1e-5);
      EXPECT_NEAR(std::stod(values()[4]), 180 - want, 1e-5);
      erase_relation_elements();
    }
    C_fkan1_elmpop_clear(0);
    // the other side of b: the supplement
    const double p2o[2] = {mx - l2 * std::cos(t2), my - l2 * std::sin(t2)};
    // Only the second pick moves to the far side of the meeting point; the elements and the first
    // pick stay as they were.
    EXPECT_EQ(C_fkan1_anrel(a.ep(), b.ep(), p1, p2o, axis), 0);
    EXPECT_NEAR(std::stod(values()[2]), 180 - want, 1e-5);
    erase_relation_elements();
  }
}

TEST_F(RelationTest, TheMeetingPointIsAPlainPointAndTheMarkHasTheWindowSize) {
  UNITS.mm_per_inch = 25.4;
  const double window_scale = 3;
  // The scale is a double at byte 16 of the window block; the mark's third value below must come
  // out equal to it.
  std::memcpy(WNDW.b + 16, &window_scale, sizeof window_scale);
  El a = make_line(0, 0, 10, 0), b = make_line(0, 5, 10, 5), c = make_line(5, -5, 5, 5);
  const double p[2] = {2, 0}, q[2] = {2, 5}, r[2] = {5, 3};
  // This relation draws a connecting line with its own attributes. Running it first shows that the
  // next relation's point does not inherit them, as the zero highlight checked below confirms.
  EXPECT_EQ(C_fkan1_anrel(a.ep(), b.ep(), p, q, kIdentity), 0);  // a connecting line first
  erase_relation_elements();
  EXPECT_EQ(C_fkan1_anrel(a.ep(), c.ep(), p, r, kIdentity), 0);
  std::vector<El> made = class8();
  // The meeting point is made first and the mark second; the checks below depend on this order.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(C_mgqry_getgt(made[0].ep()), 1);
  EXPECT_EQ(C_mgqry_getsgt(made[0].ep()), 0);
  EXPECT_EQ(C_mgqry_gethls(made[0].ep()), 0);
  EXPECT_EQ(C_mgqry_getgt(made[1].ep()), 2002);
  EXPECT_EQ(C_mgqry_getsgt(made[1].ep()), 5);
  double mark[5];
  ASSERT_EQ(C_mgqry_retrve(made[1].ep(), 5, 0, mark), 0);
  EXPECT_DOUBLE_EQ(mark[0], 5);
  EXPECT_DOUBLE_EQ(mark[1], 0);
  EXPECT_DOUBLE_EQ(mark[2], 3);
  // The mark's last value is a full turn in radians.
  EXPECT_DOUBLE_EQ(mark[4], 2 * kPi);
}

TEST_F(RelationTest, AMultiLineMeetsWithTheSegmentNearItsPick) {
  // a zigzag: its second segment (from (10, 0) up to (10, 10)) crosses the line y = 5
  El ml = make_multiline({0, 0, 10, 0, 10, 10, 20, 10});
  El l = make_line(0, 5, 20, 0);  // falls through (10, 2.5)
  // Each pick lies on its element: (10, 8) on the second segment, and (2, 4.5) on the line, which
  // drops 1 for each 4 in x.
  const double pick_ml[2] = {10, 8}, pick_l[2] = {2, 4.5};
  int32_t seg = 0, st = -1;
  double line[5];
  C_meqry_mlmkln(1, ml.ep(), pick_ml, &seg, line, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(seg, 2);
  // A plain line has no segments to choose from, which is answered with status 1.
  C_meqry_mlmkln(1, l.ep(), pick_ml, &seg, line, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(C_fkan1_anrel(ml.ep(), l.ep(), pick_ml, pick_l, kIdentity), 0);
  ASSERT_EQ(values().size(), 6u);
  EXPECT_EQ(values()[0], "10.00000");
  EXPECT_EQ(values()[1], "2.50000");
  // up the segment against back along the line towards (0, 5)
  const double want = std::atan2(2.0, -8.0) * 180 / kPi - 90;
  EXPECT_NEAR(std::stod(values()[2]), want, 1e-5);
}

TEST_F(RelationTest, AFullModelAtEachNewElementShowsNoRowsAndTakesTheHighlightOff) {
  El a = make_line(0, 0, 10, 0), b = make_line(0, 10, 10, 10), c = make_line(5, -5, 5, 5);
  const double p[2] = {2, 0}, q[2] = {2, 10}, r[2] = {5, 3};
  // The crossing pair runs twice. It fails once at its first creation and once at its second,
  // where the point already made stays in the model until the erase.
  struct Case {
    const El* other;
    const double* pick;
    int32_t after;  // creations that succeed before the full model
    size_t left;    // temporaries made before it
  } cases[] = {{&b, q, 0, 0}, {&c, r, 0, 0}, {&c, r, 1, 1}};
  for (const Case& k : cases) {
    const size_t before = messages().size();
    C_fkan1_elmpop_clear(0);
    // Highlights both elements as picked ones would be, so that the later checks can see it taken
    // off.
    C_disp_compbr(2, a.ep());
    C_disp_compbr(2, k.other->ep());
    // Lets the given number of creations succeed and makes the next one fail, as a full model
    // would.
    kq_inject_fail("C_mgcrt_stoelt", k.after);
    // The message about the full model waits for an attention; the queued yes key answers it and
    // becomes the return value.
    push(attn(KQ_ATTN_YES));
    EXPECT_EQ(C_fkan1_anrel(a.ep(), k.other->ep(), p, k.pick, kIdentity), KQ_ATTN_YES);
    kq_inject_clear();
    EXPECT_EQ(messages_since(before), std::vector<int>{8});
    EXPECT_TRUE(values().empty());
    EXPECT_EQ(C_mgqry_getbrtb(a.ep()), 0);
    EXPECT_EQ(C_mgqry_getbrtb(k.other->ep()), 0);
    // Temporaries made before the failure are not undone by the relation itself.
    EXPECT_EQ(class8().size(), k.left);
    erase_relation_elements();
    EXPECT_TRUE(class8().empty());
  }
  expect_store_ok(m);
}

TEST_F(RelationTest, ThePickLoopErasesTheRelationAtTheNextAttentionAndAtItsEnd) {
  // Removes the result window first, so the pick loop starts without one.
  C_fkan1_elmpop_del();
  El a = make_line(0, 0, 10, 0), b = make_line(0, 10, 10, 10);
  std::vector<size_t> seen;
  menu(1, 1, 4);
  pick(a);
  pick(b);
  popup_event(136, 8, 0);  // the relation button
  pick(a);                 // the next attention
  popup_event(136, 8, 0);
  end_key();
  DLM_menu_setid(4);
  // The observer has no captures, so it reaches the local vector through a static pointer.
  static std::vector<size_t>* g_seen = nullptr;
  g_seen = &seen;
  kq_attn_set_observer([](const kq_attention*) { g_seen->push_back(class8().size()); });
  EXPECT_EQ(C_fkan1_anlyss(), KQ_ATTN_FKEY);
  // Must be removed before the test ends, because the static pointer would then refer to a vector
  // that is gone.
  kq_attn_set_observer(nullptr);
  // as each attention arrives: the menu, two picks and the button see nothing; the pick
  // after the relation still sees its line, the second button none; the end key sees
  // the second relation's line
  EXPECT_EQ(seen, (std::vector<size_t>{0, 0, 0, 0, 1, 0, 1}));
  EXPECT_TRUE(class8().empty());
  // Both presses of the relation button must reach the relation, although its line was erased in
  // between.
  EXPECT_EQ(kq_fkan1_last_relation().calls, 2);
  expect_store_ok(m);
}

}  // namespace
