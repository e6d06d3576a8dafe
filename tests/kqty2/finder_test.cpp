// The automatic boundary finder end to end on small drawings: lone loops, the walk
// around a rectangle counter-clockwise, spurs dropped by the compaction, the accept
// flags, and the failure codes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/kqty2/abf/finder.h"
#include "tests/kqty2/finder_fixture.h"

using namespace kqtest;

namespace {

class Finder : public FinderTest {
 protected:
  void SetUp() override {
    FinderTest::SetUp();
    BOUND.w[11072] = 1;  // accept a loop around the point
    BOUND.w[11073] = 0;  // not one beside it
    IUEKQ.w[0] = 1;      // unattended: no messages, no break poll
  }
  int32_t find(double x, double y, int32_t mask = 0x1F07, uint32_t bytes = 40 * 88) {
    buf_.assign(bytes + 88, 0);
    const double p[2] = {x, y};
    const double tol = UNITS.lentol;
    int32_t r = C_abf_AutBndry(p, bytes, buf_.data(), mask);
    EXPECT_EQ(UNITS.lentol, tol);
    return r;
  }
  const abf_rslt& res(int32_t i) { return *kq::abf::result(buf_.data(), i); }
  // Entry and exit points of a line result.
  std::vector<double> line_ends(int32_t i) {
    double s[2], e[2];
    C_bnd_getlnend(res(i).geom, s, e);
    return {s[0], s[1], e[0], e[1]};
  }
  std::vector<char> buf_;
};

void expect_near(const std::vector<double>& a, const std::vector<double>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
}

TEST_F(Finder, RectangleIsWalkedCounterClockwise) {
  El bottom = make_line(0, 0, 40, 0), right = make_line(40, 0, 40, 30);
  El top = make_line(40, 30, 0, 30), left = make_line(0, 30, 0, 0);
  ASSERT_EQ(find(20, 10), 4);
  const int32_t order[4] = {left.p, bottom.p, right.p, top.p};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(res(i).elm[1], order[i]) << i;
    EXPECT_EQ(res(i).type, 2);
  }
  expect_near(line_ends(0), {0, 30, 0, 0});
  expect_near(line_ends(1), {0, 0, 40, 0});
  expect_near(line_ends(2), {40, 0, 40, 30});
  expect_near(line_ends(3), {40, 30, 0, 30});
  (void)bottom, (void)right, (void)top, (void)left;
}

TEST_F(Finder, OverLongLinesAreTrimmedAtTheirCrossings) {
  make_line(-10, 0, 50, 0);
  make_line(40, -10, 40, 40);
  make_line(50, 30, -10, 30);
  make_line(0, 40, 0, -10);
  ASSERT_EQ(find(20, 10), 4);
  expect_near(line_ends(0), {0, 30, 0, 0});
  expect_near(line_ends(1), {0, 0, 40, 0});
  expect_near(line_ends(2), {40, 0, 40, 30});
  expect_near(line_ends(3), {40, 30, 0, 30});
}

TEST_F(Finder, LoneCircleAndCodes) {
  std::vector<char> small(879);
  const double p[2] = {0, 0};
  EXPECT_EQ(C_abf_AutBndry(p, 879, small.data(), 0x1F07), -1);
  EXPECT_EQ(find(0, 0), -3) << "nothing above the point";
  El c = make_circle(0, 0, 5);
  ASSERT_EQ(find(0, 0), 1);
  EXPECT_EQ(res(0).elm[1], c.p);
  EXPECT_EQ(res(0).type, 3);
  EXPECT_EQ(find(0, 0, 0x1F07, 880), 1) << "ten work records are enough";
  // A lone line above the point: a dead end on the first step.
  make_line(-20, 10, 20, 10);
  EXPECT_EQ(find(0, 7), -3);
}

TEST_F(Finder, SpurWalkedOutAndBackIsDropped) {
  make_line(0, 0, 40, 0);
  make_line(40, 0, 40, 30);
  make_line(40, 30, 0, 30);
  make_line(0, 30, 0, 0);
  make_line(10, 0, 10, 10);  // a spur into the rectangle from the bottom
  // The bottom is met in two pieces, on either side of the spur's foot.
  const int32_t n = find(20, 20);
  ASSERT_EQ(n, 5);
  for (int i = 0; i < n; ++i) EXPECT_NE(res(i).elm[1], 49) << "the spur is not in the loop";
  expect_near(line_ends(1), {0, 0, 10, 0});
  expect_near(line_ends(2), {10, 0, 40, 0});
}

TEST_F(Finder, LoopBesideThePointNeedsTheOutsideFlag) {
  // A square above the point, and nothing around it.
  make_line(0, 10, 10, 10);
  make_line(10, 10, 10, 20);
  make_line(10, 20, 0, 20);
  make_line(0, 20, 0, 10);
  EXPECT_EQ(find(5, 0), -3);
  BOUND.w[11073] = 1;
  EXPECT_EQ(find(5, 0), 4);
}

}  // namespace

namespace {

TEST_F(Finder, StartOnACurveWithNothingBehindTheHit) {
  // Hits at a spline's very start: the move back fails, the point ahead decides.
  struct Case {
    std::vector<double> xy;
    int32_t dir;
  };
  for (const Case& c : {Case{{0, 5, 5, 6, 10, 5}, 1}, Case{{0, 5, -5, 6, -10, 5}, 0}}) {
    El sp = make_spline(c.xy);
    abf_st table[10];
    const double pos[2] = {1.0, 0.0}, pick[2] = {0, 0};
    C_abf_SvStElm(sp.ep(), pos, 5.0, &table[0]);
    std::vector<char> buf(88, 'x');
    ASSERT_EQ(C_abf_SetStElm(0, pick, buf.data(), table), 0);
    const abf_elm& w = *kq::abf::work(buf.data(), 0);
    EXPECT_EQ(w.dir, c.dir);
    EXPECT_NEAR(w.pt[0], 0, 1e-9);
    EXPECT_NEAR(w.pt[1], 5, 1e-9);
  }
}

TEST_F(Finder, ComparisonLineAfterACurveThatEndsAtTheJunction) {
  El sp = make_spline({-10, 0, -5, 2, 0, 5});
  El ln = make_line(0, 0, 0, 10);
  std::vector<char> buf(4 * 88, 0);
  abf_elm* curve = kq::abf::work(buf.data(), 1);
  curve->elm[0] = sp.m, curve->elm[1] = sp.p;
  curve->type = 15;
  curve->dir = 1;  // the reference point is taken forward from the exit
  curve->pt[0] = -10, curve->pt[1] = 0;
  curve->geom[2] = 2, curve->geom[3] = 1.0;  // exit at its end: no point beyond
  abf_elm* line = kq::abf::work(buf.data(), 2);
  line->elm[0] = ln.m, line->elm[1] = ln.p;
  line->type = 2;
  line->pt[0] = 0, line->pt[1] = 5;
  const double ends[4] = {0, 0, 0, 10};
  std::copy(ends, ends + 4, line->geom);
  abf_cmpln cl;
  C_abf_DefCmpLn(3, buf.data(), &cl);
  // The curve's entry junction stands behind: from the left, the walk turns left (down).
  EXPECT_EQ(line->dir, C_abf_ptang(0, line->pt, curve->pt, ends) > kPi ? 0 : 1);
  EXPECT_EQ(cl.a[1], 5.0);
  EXPECT_EQ(cl.b[1], line->dir == 0 ? 10.0 : 0.0);
}

}  // namespace

#include "platform/dialogue/dialogue.h"
#include "platform/os/trace.h"

namespace {

// Lines only (class 2) when the walk returns nothing but lines.
bool lines_only_in_force() {
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  bool any = false;
  while (C_bnd_nextbnd(prev, next) == 0) {
    if (C_mgqry_getgt(next) != 2) return false;
    any = true;
    prev[0] = next[0], prev[1] = next[1];
  }
  return any;
}

TEST_F(Finder, EveryReturnRestoresTheSettingOnceAndTheTolerance) {
  make_line(-20, 40, 20, 40);  // a line above everything: keeps the walk non-empty
  struct Case {
    const char* what;
    void (*drawing)();
    double x, y;
    int32_t expect;
  };
  const Case cases[] = {
      {"nothing above", [] {}, 0, 50, -3},
      {"a dead end", [] {}, 0, 30, -3},
      {"a lone circle", [] { make_circle(0, 0, 5); }, 0, 0, 1},
      {"a curve that fails with the arc", [] {
         make_words(15, 0, std::vector<int32_t>(36, 0x7ff00000));  // NaN data
         make_circle(0, 10, 3, 0, kPi);
       }, 0, 9, -100},
  };
  for (const Case& c : cases) {
    c.drawing();
    C_abf_sttrvs(1);
    const double tol = UNITS.lentol;
    std::vector<char> buf(40 * 88);
    const double p[2] = {c.x, c.y};
    EXPECT_EQ(C_abf_AutBndry(p, static_cast<uint32_t>(buf.size()), buf.data(), 0x1F07), c.expect)
        << c.what;
    EXPECT_EQ(UNITS.lentol, tol) << c.what;
    EXPECT_TRUE(lines_only_in_force()) << c.what << ": the caller's classes are back";
    EXPECT_EQ(C_mgoper_rsttrv(2), 0) << c.what << ": restored exactly once";
    C_mgoper_rsttrv(1);
  }
}

TEST_F(Finder, BreakMessagesAndUnattendedRuns) {
  make_line(0, 0, 40, 0);
  make_line(40, 0, 40, 30);
  make_line(40, 30, 0, 30);
  make_line(0, 30, 0, 0);
  kq_attention key{};
  key.kind = KQ_ATTN_FKEY;
  key.number = 1;
  kq_attn_push(&key);
  kq_trace_clear();
  EXPECT_EQ(find(20, 10), 4) << "unattended: no break poll";
  EXPECT_LT(kq_trace_find("current/33", 0), 0);
  EXPECT_LT(kq_trace_find("current/32", 0), 0);
  IUEKQ.w[0] = 0;
  EXPECT_EQ(find(20, 10), -5);
  EXPECT_GE(kq_trace_find("current/33", 0), 0);
  kq_attn_clear();
  kq_trace_clear();
  EXPECT_EQ(find(20, 10), 4);
  EXPECT_GE(kq_trace_find("current/32 [1]", 0), 0) << "progress after each step";
  IUEKQ.w[0] = 1;
}

TEST_F(Finder, TooLongALoopGivesWayToAFartherCandidate) {
  // A twelve-sided polygon around the point, and a square around it farther up.
  for (int i = 0; i < 12; ++i) {
    const double a = 2 * kPi * i / 12 + 0.1, b = 2 * kPi * (i + 1) / 12 + 0.1;
    make_line(10 * std::cos(a), 10 * std::sin(a), 10 * std::cos(b), 10 * std::sin(b));
  }
  EXPECT_EQ(find(0, 0, 0x1F07, 10 * 88), -2) << "twelve pieces do not fit ten records";
  EXPECT_EQ(find(0, 0, 0x1F07, 20 * 88), 12);
  make_line(-20, -20, 20, -20);
  make_line(20, -20, 20, 20);
  make_line(20, 20, -20, 20);
  make_line(-20, 20, -20, -20);
  EXPECT_EQ(find(0, 0, 0x1F07, 10 * 88), 4) << "the square is returned instead";
}

TEST_F(Finder, ElementsOfTwoModelsAreOneDrawing) {
  const int32_t m1 = model_;
  make_line(0, 0, 40, 0);
  make_line(40, 30, 0, 30);
  const int32_t m2 = open_model();
  make_line(40, 0, 40, 30);
  make_line(0, 30, 0, 0);
  C_mltmi_micrnt(m1);
  C_mltmi_miactv(m1);
  walk_models({m1, m2});
  ASSERT_EQ(find(20, 10), 4);
  EXPECT_EQ(res(0).elm[0], m2) << "the left side";
  EXPECT_EQ(res(1).elm[0], m1) << "the bottom";
  EXPECT_EQ(MD.active, m1);
}

}  // namespace

namespace {

TEST_F(Finder, AWalkInProgressGoesOnWhereItWas) {
  make_circle(0, 0, 5);
  make_line(-20, 10, 20, 10);
  make_line(-20, 20, 20, 20);
  auto walk = [](bool with_finder) {
    std::vector<int32_t> seen;
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0 && seen.size() < 20) {
      seen.push_back(next[1]);
      if (with_finder) {
        std::vector<char> buf(20 * 88);
        const double p[2] = {0, 0};
        C_mgoper_rstnexte(1);
        EXPECT_EQ(C_abf_AutBndry(p, static_cast<uint32_t>(buf.size()), buf.data(), 0x1F07), 1);
        C_mgoper_rstnexte(2);
      }
      prev[0] = next[0], prev[1] = next[1];
    }
    return seen;
  };
  const auto plain = walk(false);
  EXPECT_EQ(walk(true), plain);
  EXPECT_EQ(plain.size(), 3u);
}

}  // namespace

#include "kq/kqparts_switches.h"
#include "platform/os/fail.h"

namespace {

// The model-mode switch is 1 for the ray search alone and put back at once.
TEST_F(Finder, RaySearchRunsUnderTheModelModeSwitch) {
  make_circle(0, 0, 5);
  C_parts_stmodelm(3);
  const int32_t raised = kq_parts_modelm_raised();
  ASSERT_EQ(find(0, 0), 1);
  EXPECT_EQ(kq_parts_modelm_raised(), raised + 1);
  EXPECT_EQ(C_parts_gtmodelm(), 3);
  EXPECT_EQ(find(0, 100), -3) << "nothing above: the switch is put back all the same";
  EXPECT_EQ(kq_parts_modelm_raised(), raised + 2);
  EXPECT_EQ(C_parts_gtmodelm(), 3);
  C_parts_stmodelm(0);
}

// A walk that ends at a dead end has its pieces saved: a line piece with no line form
// gives -4. Every line form from the k-th on fails: the walk's steps find nothing, it
// turns back and stops, and the saving meets the failure.
TEST_F(Finder, DeadEndSavingThatFailsGivesMinusFour) {
  make_line(0, 0, 40, 0);
  make_line(40, 0, 40, 30);
  make_line(40, 30, 0, 30);
  make_line(0, 30, 0, 0);
  std::vector<int32_t> got;
  for (int32_t k = 1; k <= 8; ++k) {
    kq_fail_nth("C_geom_ptlpt", k, 0);
    for (int32_t j = 0; j < 400; ++j) kq_fail_next("C_geom_ptlpt", 0);
    got.push_back(find(20, 10));
    kq_fail_clear();
  }
  // k = 1 fails the ray (-4); k = 2 the first step, a dead end before any piece (-3);
  // from k = 3 on the walk has pieces when it stops, or closes and saves (k = 7, 8).
  EXPECT_EQ(got, (std::vector<int32_t>{-4, -3, -4, -4, -4, -4, -4, -4}));
}

}  // namespace
