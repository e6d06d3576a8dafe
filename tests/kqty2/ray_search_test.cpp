// The ray search: the ten nearest hits up the ray in a stable order, the marks that
// decide what the rest of the finder sees, candidates from every model of the
// traversal setting, and the mask's style and display tests.
#include <gtest/gtest.h>

#include "kq/kqparts_core.h"
#include "tests/kqty2/finder_fixture.h"

using namespace kqtest;

namespace {

class RaySearch : public FinderTest {};

El hline(double y, double x1 = -1, double x2 = 1) { return make_line(x1, y, x2, y); }

TEST_F(RaySearch, KeepsTheTenNearestHitsSortedAndStable) {
  std::vector<El> lines;
  for (int d = 1; d <= 12; ++d) lines.push_back(hline(d));
  auto c = search(0, 0);
  ASSERT_EQ(rc_, 10);
  EXPECT_EQ(distances(c), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(c[i].elm[1], lines[i].p);
  EXPECT_EQ(c[0].pos[0], 0.0);
  EXPECT_EQ(c[0].pos[1], 1.0);
  // A thirteenth hit, nearer than all, met last: it replaces the farthest (10).
  El near = hline(0.5);
  c = search(0, 0);
  ASSERT_EQ(rc_, 10);
  EXPECT_EQ(distances(c), (std::vector<double>{0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(c[0].elm[1], near.p);
  // Every walked line is marked, hit or not; an element the ray misses too.
  El aside = hline(3, 5, 6);
  search(0, 0);
  for (const auto& l : lines) EXPECT_EQ(C_mgqry_getwork(l.ep()), 2);
  EXPECT_EQ(C_mgqry_getwork(aside.ep()), 2);
}

TEST_F(RaySearch, EqualDistancesKeepTheWalkOrder) {
  // Met in the order far, equal A, near, equal B: A before B after the sort. A
  // circle crossed twice gives two entries with their own points.
  El far = hline(5), a = hline(2, -1, 0.5), n = hline(1), b = hline(2, -0.5, 1);
  El circle = make_circle(0, 8, 1);
  auto c = search(0, 0);
  ASSERT_EQ(rc_, 6);
  std::vector<int32_t> order;
  for (const auto& s : c) order.push_back(s.elm[1]);
  EXPECT_EQ(order, (std::vector<int32_t>{n.p, a.p, b.p, far.p, circle.p, circle.p}));
  EXPECT_DOUBLE_EQ(c[4].pos[1], 7.0);
  EXPECT_DOUBLE_EQ(c[5].pos[1], 9.0);
  // The table is full: a farther element is dropped, one at the farthest distance too.
  std::vector<El> more;
  for (int i = 0; i < 4; ++i) more.push_back(hline(3 + 0.1 * i));
  El tie = hline(9), beyond = hline(20);
  c = search(0, 0);
  ASSERT_EQ(rc_, 10);
  for (const auto& s : c) {
    EXPECT_NE(s.elm[1], tie.p);
    EXPECT_NE(s.elm[1], beyond.p);
  }
  EXPECT_EQ(C_mgqry_getwork(beyond.ep()), 2) << "marked even when not kept";
}

TEST_F(RaySearch, CandidatesFromEveryModelOfTheSettingAndTheActiveModelBack) {
  El l1 = hline(3);
  const int32_t m1 = model_;
  const int32_t m2 = open_model();
  El l2 = hline(1);
  El c2 = make_circle(0, 5, 0.5);
  C_mltmi_micrnt(m1);
  C_mltmi_miactv(m1);
  walk_models({m2, m1});
  auto c = search(0, 0);
  ASSERT_EQ(rc_, 4);
  EXPECT_EQ(c[0].elm[0], m2);
  EXPECT_EQ(c[0].elm[1], l2.p);
  EXPECT_EQ(c[1].elm[0], m1);
  EXPECT_EQ(c[1].elm[1], l1.p);
  EXPECT_EQ(c[2].elm[0], m2);
  EXPECT_EQ(MD.active, m1);
  EXPECT_EQ(C_mgqry_getwork(l2.ep()), 2);
  EXPECT_EQ(C_mgqry_getwork(c2.ep()), 3);
}

TEST_F(RaySearch, MaskStylesDisplayAndVisibility) {
  struct Case {
    const char* what;
    int32_t mask;
    bool marked;
  };
  El styled = hline(1);
  set_display(styled, 1);
  ASSERT_EQ(C_mgrpl_chghls(styled.ep(), 9), 0);
  for (const Case& k : {Case{"style 9 without 0x20000", 0x1F87, false},
                        Case{"style 9 with 0x20000", 0x1F87 | 0x20000, true}}) {
    auto c = search(0, 0, k.mask);
    EXPECT_EQ(rc_, k.marked ? 1 : 0) << k.what;
    EXPECT_EQ(C_mgqry_getwork(styled.ep()), k.marked ? 2 : 0) << k.what;
  }
  C_mgrpl_chghls(styled.ep(), 5);
  EXPECT_EQ((search(0, 0, 0x1F07), rc_), 0) << "style 5 needs 0x2000";
  EXPECT_EQ((search(0, 0, 0x2007), rc_), 1);
  C_mgrpl_chghls(styled.ep(), 0);
  set_display(styled, 0);
  EXPECT_EQ((search(0, 0, 0x1F87), rc_), 0) << "0x80: display word 0 is passed over";
  EXPECT_EQ(C_mgqry_getwork(styled.ep()), 0);
  EXPECT_EQ((search(0, 0, 0x1F07), rc_), 1);
  set_display(styled, 1);
  EXPECT_EQ((search(0, 0, 0x1F87), rc_), 1);
  // A line of sub type 1 is neither marked nor hit.
  C_mgrpl_chgsgt(styled.ep(), 1);
  EXPECT_EQ((search(0, 0), rc_), 0);
  EXPECT_EQ(C_mgqry_getwork(styled.ep()), 0);
  C_mgrpl_chgsgt(styled.ep(), 0);
  // Nor is a line in a part that is not shown, or one whose show bit is off.
  El hdr = make_doubles(3410, {0}, 10);
  El part = make_doubles(2003, std::vector<double>(6, 0.0), 10);
  ASSERT_EQ(C_merpl_chgpahdr(part.ep(), hdr.p), 0);
  const int32_t into[2] = {model_, hdr.p};
  C_mecrt_ststoelm(into);
  El inside = hline(2);
  const int32_t top[2] = {model_, 0};
  C_mecrt_ststoelm(top);
  EXPECT_EQ((search(0, 0), rc_), 2);
  C_mgrpl_setshob(0, part.ep());
  auto c = search(0, 0);
  ASSERT_EQ(rc_, 1);
  EXPECT_EQ(c[0].elm[1], styled.p);
  EXPECT_EQ(C_mgqry_getwork(inside.ep()), 0);
  C_mgrpl_setshob(0, styled.ep());
  EXPECT_EQ((search(0, 0), rc_), 0);
}

TEST_F(RaySearch, CurvesAndMultiLinesGiveBayPositionsAndTheToleranceComesBack) {
  El sp = make_spline({-2, 4, 0, 6, 2, 4});
  El ml = make_doubles(21, {3, -1, 2, 1, 2, 1, 3});
  El pl = make_polyline({-1, 1, 1, 1});
  const double tol = ltol();
  auto c = search(0, 0);
  EXPECT_EQ(UNITS.lentol, tol);
  ASSERT_EQ(rc_, 3);
  EXPECT_EQ(c[0].elm[1], pl.p);
  EXPECT_DOUBLE_EQ(c[0].pos[0], 1.0);
  EXPECT_DOUBLE_EQ(c[0].pos[1], 0.5);
  EXPECT_EQ(c[1].elm[1], ml.p);
  EXPECT_DOUBLE_EQ(c[1].dist, 2.0);
  EXPECT_EQ(c[2].elm[1], sp.p);
  EXPECT_NEAR(c[2].dist, 6.0, 1e-9);
  EXPECT_EQ(C_mgqry_getwork(sp.ep()), 15);
  EXPECT_EQ(C_mgqry_getwork(ml.ep()), 21);
  // A ray without a line form (a point that is not finite) gives -1.
  search(NAN, 0);
  EXPECT_EQ(rc_, -1);
  const double p[2] = {0, 0};
  EXPECT_EQ(C_abf_Srch1st(p, nullptr, 0x1F07), -1);
}

}  // namespace
