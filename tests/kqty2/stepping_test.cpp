// Junction stepping: offers must lie strictly beyond k1 tol, the nearer wins, a tie
// goes to the smaller turn, and between lines turning alike to the longer
// continuation; a polyline vertex crossed by a line gives two offers with proper back
// points.
#include <gtest/gtest.h>

#include <vector>

#include "src/kqty2/abf/stepping.h"
#include "tests/kqty2/finder_fixture.h"

using namespace kqtest;

namespace {

class Stepping : public FinderTest {
 protected:
  // The current line from (0, 0) to (100, 0), entered at its start, walked forwards.
  void walk_line() {
    El cur = make_line(0, 0, 100, 0);
    abf_elm& p = *kq::abf::work(buf_.data(), 0);
    p.elm[0] = cur.m, p.elm[1] = cur.p;
    p.type = 2;
    const double ends[4] = {0, 0, 100, 0};
    std::copy(ends, ends + 4, p.geom);
    auto f = line_form(0, 0, 100, 0);
    std::copy(f.begin(), f.end(), form_);
  }
  El marked_line(double x1, double y1, double x2, double y2) {
    El e = make_line(x1, y1, x2, y2);
    C_mgrpl_chgwork(e.ep(), 2);
    return e;
  }
  abf_elm& next() { return *kq::abf::work(buf_.data(), 1); }
  std::vector<char> buf_ = std::vector<char>(2 * 88, 0);
  double form_[5];
};

TEST_F(Stepping, OffersStrictlyBeyondTheEntryAndTheNearerWins) {
  walk_line();
  const double t = ltol();
  El at_limit = marked_line(2 * t, -5, 2 * t, 5);
  EXPECT_EQ(C_abf_LNtoLN(form_, &next()), 0) << "exactly 2 tol from the entry";
  El beyond = marked_line(3 * t, -5, 3 * t, 5);
  ASSERT_EQ(C_abf_LNtoLN(form_, &next()), 1);
  EXPECT_EQ(next().elm[1], beyond.p);
  // A farther crossing turning less does not win against the nearer one.
  C_mgrpl_chgwork(at_limit.ep(), 0);
  C_mgrpl_chgwork(beyond.ep(), 0);
  El near = marked_line(10, -5, 10, 5), far = marked_line(10 + 2 * t, -5, 10 + 2 * t + 5, 5);
  ASSERT_EQ(C_abf_LNtoLN(form_, &next()), 1);
  EXPECT_EQ(next().elm[1], near.p);
  EXPECT_DOUBLE_EQ(next().dist, 10.0);
  EXPECT_EQ(next().dir, 0) << "it leaves upwards, its second end";
  (void)far;
}

TEST_F(Stepping, TiesGoToTheSmallerTurnAndThenTheLongerContinuation) {
  // Both cross at (10, 0): the line at 135 degrees turns pi/4, the one at 45 3 pi/4.
  for (int order = 0; order < 2; ++order) {
    reset_model_state();
    model_ = open_model();
    walk_models({model_});
    walk_line();
    El a, b;
    if (order == 0) {
      a = marked_line(5, -5, 15, 5);
      b = marked_line(15, -5, 5, 5);
    } else {
      b = marked_line(15, -5, 5, 5);
      a = marked_line(5, -5, 15, 5);
    }
    ASSERT_EQ(C_abf_LNtoLN(form_, &next()), 1);
    EXPECT_EQ(next().elm[1], b.p) << "order " << order;
    EXPECT_NEAR(next().ang, kPi / 4, 1e-9);
  }
  // Two lines along one another through the junction: the longer way on wins.
  for (int order = 0; order < 2; ++order) {
    reset_model_state();
    model_ = open_model();
    walk_models({model_});
    walk_line();
    El s, l;
    if (order == 0) {
      s = marked_line(10, -5, 10, 5);
      l = marked_line(10, -5, 10, 50);
    } else {
      l = marked_line(10, -5, 10, 50);
      s = marked_line(10, -5, 10, 5);
    }
    ASSERT_EQ(C_abf_LNtoLN(form_, &next()), 1);
    EXPECT_EQ(next().elm[1], l.p) << "order " << order;
  }
}

TEST_F(Stepping, PolylineVertexGivesTwoOffersWithBackPoints) {
  El pl = make_polyline({0, 0, 10, 0, 20, 0});
  abf_elm& p = *kq::abf::work(buf_.data(), 0);
  p.elm[0] = pl.m, p.elm[1] = pl.p;
  p.type = 15;
  p.geom[0] = 1, p.geom[1] = 0.0;  // entered at its start
  El up = marked_line(10, -5, 10, 5);
  ASSERT_EQ(C_abf_SPtoLN(&p, &next()), 1);
  EXPECT_EQ(next().elm[1], up.p);
  EXPECT_NEAR(next().pt[0], 10, 1e-12);
  EXPECT_NEAR(next().dist, 10, 1e-12);
  EXPECT_EQ(next().dir, 0) << "the left turn, upwards";
  EXPECT_NEAR(next().ang, kPi / 2, 1e-9) << "measured from the point behind the vertex";
  const double exit = p.geom[2] + p.geom[3];
  EXPECT_DOUBLE_EQ(exit, 2.0) << "the exit is the vertex";
}

}  // namespace

namespace {

// The stepping takes the ray search's marks in the order of its own walk: with equal
// offers the first met stays, whether the elements lie in a view, a part or at the top,
// and in any of the models of the setting.
TEST_F(Stepping, MarkedListsKeepTheWalkOrder) {
  const int32_t m1 = model_;
  El view = make_doubles(3005, {0});
  const int32_t in_view[2] = {m1, view.p};
  const int32_t top[2] = {m1, 0};
  std::vector<El> dups;
  dups.push_back(make_line(10, -5, 10, 5));
  C_mecrt_ststoelm(in_view);
  dups.push_back(make_line(10, -5, 10, 5));
  C_mecrt_ststoelm(top);
  dups.push_back(make_line(10, -5, 10, 5));
  const int32_t m2 = open_model();
  dups.push_back(make_line(10, -5, 10, 5));
  C_mltmi_micrnt(m1);
  C_mltmi_miactv(m1);
  walk_models({m2, m1});
  walk_line();
  const double p[2] = {50, -1};  // the ray meets the current line only
  ASSERT_EQ(C_abf_Srch1st(p, kq::abf::start_table(), 0x1F07), 1);
  int32_t first[2][2];
  for (int on = 0; on < 2; ++on) {
    kq::abf::use_marked_lists(on == 1);
    ASSERT_EQ(C_abf_LNtoLN(form_, &next()), 1);
    first[on][0] = next().elm[0], first[on][1] = next().elm[1];
  }
  kq::abf::use_marked_lists(false);
  EXPECT_EQ(first[0][0], first[1][0]);
  EXPECT_EQ(first[0][1], first[1][1]);
}

}  // namespace
