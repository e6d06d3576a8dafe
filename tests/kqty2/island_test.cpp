// The island search after an automatic boundary: the fence from the boundary's
// division points, the elements inside it, their loops and the outer loop hatched, and
// the user's temporary group, group mode and display setting given back on every way
// out.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "kq/md_slot.h"
#include "platform/os/fail.h"
#include "tests/kqty2/copy_fixture.h"

extern "C" {
// Writes x and y pairs into points and returns how many points there are, 200 at most, so a buffer
// of 400 doubles is enough.
int32_t C_bnd_GetDivPt(const int32_t* copy, double* points);
}

namespace kqtest {
namespace {

// Fixture for the automatic boundary search in a square room of four lines. The search reads its
// settings from global blocks, so the fixture saves those it restores later, sets known values,
// and offers helpers that drive one search and then compare the user's group, mode and display
// setting with what was selected before.
class IslandTest : public CopyTest {
 protected:
  void SetUp() override {
    CopyTest::SetUp();
    exact_tolerance();
    MIMG1.w[1] = 0;
    MIMG1.w[3] = 2;
    MIMG1.w[4] = 1;
    MIMG1.w[5] = model_;
    // The saved values have to be taken before the assignments below, or TearDown would put the
    // test's own settings back.
    saved_mask_ = BOUND.mask, saved_in_ = BOUND.accin, saved_out_ = BOUND.accout;
    saved_unattended_ = IUEKQ.w[0];
    BOUND.mask = 0x1F07, BOUND.accin = 1, BOUND.accout = 0;
    IUEKQ.w[0] = 1;
    // The option is an int32_t inside a byte array, at offset 340, so it is copied with memcpy
    // rather than read through a cast pointer.
    std::memcpy(&isavd_, KQPF3.b + 340, 4);
    set_isavd(1);
    std::memcpy(&gpcom_, &GPCOM, sizeof gpcom_);
    // Elements are passed as id pairs, so 1000 integers hold 500 sources or copies, matching the
    // 500 direction flags.
    sources_.assign(1000, 0);
    copies_.assign(1000, 0);
    directions_.assign(500, -1);
    // The lines run head to tail around a square of side 40. The point that serves as hatch
    // element lies at (100, 100), well outside it.
    room_ = {make_line(0, 0, 40, 0), make_line(40, 0, 40, 40), make_line(40, 40, 0, 40),
             make_line(0, 40, 0, 0)};
    pattern_ = make_point(100, 100);
  }
  void TearDown() override {
    BOUND.mask = saved_mask_, BOUND.accin = saved_in_, BOUND.accout = saved_out_;
    IUEKQ.w[0] = saved_unattended_;
    set_isavd(isavd_);
    std::memcpy(&GPCOM, &gpcom_, sizeof gpcom_);
    C_bnd_RsltIsavd(1, 0);
    // Injected failures are lifted before the base class cleans up, so that its own calls are not
    // hit by them.
    kq_inject_clear();
    CopyTest::TearDown();
  }
  static void set_isavd(int32_t v) { std::memcpy(KQPF3.b + 340, &v, 4); }
  // The automatic method around (x, y) in the mode, with the hatch element.
  int32_t automatic(int32_t mode, double x, double y, bool with_pattern = true) {
    kq_menu_light(2, 1);
    kq_attention a{};
    a.kind = 2, a.x = x, a.y = y;
    // The pick is queued before the search starts, which then takes it as the user's indication of
    // the area.
    kq_attn_push(&a);
    ctx_[0] = mode;
    const int32_t fields[2] = {2, 3};
    // The search can clear the id it is handed, as the function key 5 case shows, so it gets a
    // copy and pattern_ stays valid for the later checks.
    El hatch = pattern_;
    return C_bnd_create(ctx_, fields, sources_.data(), copies_.data(), directions_.data(),
                        with_pattern ? &hatch.m : nullptr);
  }
  static bool traced(const std::string& needle) {
    for (int32_t i = 0; i < kq_trace_count(); ++i)
      if (std::string(kq_trace_line(i)).find(needle) != std::string::npos) return true;
    return false;
  }
  // Walks the temporary group from a zero pair, handing each element found back in as the previous
  // one. The walk ends on a nonzero status or on a zero position, and only positions are
  // collected.
  static std::set<int32_t> temporary_group() {
    std::set<int32_t> out;
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_group_nxttmp(prev, e) == 0 && e[1] != 0) {
      out.insert(e[1]);
      prev[0] = e[0], prev[1] = e[1];
    }
    return out;
  }
  // The user's selection and settings, as they must be after the search.
  void select_user_elements() {
    // One boundary line and the hatch element are selected on purpose: both take part in the
    // search, so a search that failed to restore the group would be noticed.
    C_group_addtmp(room_[0].ep());
    C_group_addtmp(pattern_.ep());
    GPCOM.w[35] = 3;  // display setting
    C_group_setgrpmd(2, 0);
  }
  void expect_user_state_back() {
    EXPECT_EQ(temporary_group(), (std::set<int32_t>{room_[0].p, pattern_.p}));
    EXPECT_EQ(GPCOM.w[35], 3);
    EXPECT_EQ(C_group_grpvumod(), 2);
    EXPECT_EQ(GPCOM.w[79], 0);  // no fence element left
  }

  // The first entry passes the mode in; the tests read entries 2 and 3 after the call, where entry
  // 3 is 2 once two loops have been hatched.
  int32_t ctx_[7] = {0, 0, 0, 0, 0, 0, 1};
  std::vector<int32_t> sources_, copies_, directions_;
  std::vector<El> room_;
  El pattern_;
  int32_t saved_mask_ = 0, saved_in_ = 0, saved_out_ = 0, saved_unattended_ = 0, isavd_ = 0;
  kq_blk_GPCOM gpcom_{};
};

TEST_F(IslandTest, DivisionPointsOfCopies) {
  El c = make_circle(0, 0, 10);
  double p[400];
  ASSERT_EQ(C_bnd_GetDivPt(c.ep(), p), 13);  // 0 to 330 degrees and 360 again
  // Steps of 30 degrees make k = 12 the full turn, so the last point repeats the first at (10, 0).
  for (int k = 0; k < 13; ++k) {
    EXPECT_NEAR(p[2 * k], 10 * std::cos(k * kPi / 6), 1e-9) << k;
    EXPECT_NEAR(p[2 * k + 1], 10 * std::sin(k * kPi / 6), 1e-9) << k;
  }
  EXPECT_EQ(C_bnd_GetDivPt(room_[0].ep(), p), 2);
  El s = make_spline({0, 0, 10, 10, 20, 0, 30, 10});
  EXPECT_EQ(C_bnd_GetDivPt(s.ep(), p), 15);  // five a bay
  // A spline of many bays never gives more than the buffer holds.
  std::vector<double> xy;
  // 60 points give 59 bays, and five points for each would come to 295, so the limit of 200 takes
  // effect; big[400] is the first double after those 200 points.
  for (int i = 0; i < 60; ++i) xy.insert(xy.end(), {i * 1.0, (i % 2) * 1.0});
  El many = make_spline(xy);
  std::vector<double> big(1000, -7);
  EXPECT_EQ(C_bnd_GetDivPt(many.ep(), big.data()), 200);
  EXPECT_EQ(big[400], -7);
}

TEST_F(IslandTest, NothingInsideGivesTheUsersGroupBack) {
  select_user_elements();
  // The snapshot is taken after the selection and before the search, so it holds exactly what must
  // be left once the boundary's copies are gone.
  const auto user = live_elements();
  EXPECT_EQ(automatic(0, 20, 20), 6);
  EXPECT_EQ(ctx_[2], 4);
  // Four lines with two division points each give 8 points; with shared corners merged and the
  // first repeated it is 5. Either fence is accepted.
  EXPECT_TRUE(traced("fence closed with 8 points: 0 inside") ||
              traced("fence closed with 5 points: 0 inside"));
  EXPECT_TRUE(traced("msg 24/28"));
  expect_user_state_back();
  // The boundary's own copies are still live after the search and have to be removed before the
  // live elements can be compared.
  C_bnd_bndbrtgp(1, 0);
  EXPECT_EQ(live_elements(), (std::set<int32_t>(user)));
  expect_store_ok(model_);
}

TEST_F(IslandTest, AnIslandAndTheOuterLoopAreHatched) {
  El island = make_circle(20, 20, 5);
  select_user_elements();
  const auto user = live_elements();
  // The pick at (5, 5) lies in the room but outside the circle, which reaches only from 15 to 25
  // in each direction.
  EXPECT_EQ(automatic(0, 5, 5), 4);  // the list is emptied after hatching
  // The island is hatched as the first loop, with the circle as its single entry, and the outer
  // loop follows with the four lines.
  EXPECT_TRUE(traced("hatch loop 1 entries 1 pattern"));
  EXPECT_TRUE(traced("hatch loop 2 entries 4 pattern"));
  EXPECT_TRUE(traced("msg 5/65"));
  EXPECT_EQ(C_bnd_RsltIsavd(0, 0), 1);
  EXPECT_EQ(ctx_[3], 2);
  expect_user_state_back();
  // The next search under function key 5 discards everything and the hatch element.
  kq_attn_set_pfk(5);
  El hatch = pattern_;
  const int32_t fields[2] = {2, 3};
  ctx_[0] = 0;
  EXPECT_EQ(C_bnd_create(ctx_, fields, sources_.data(), copies_.data(), directions_.data(),
                         &hatch.m), 6);
  // The erased hatch element's id is cleared in the caller's variable, so it cannot be used again
  // by mistake.
  EXPECT_EQ(hatch.p, 0);
  EXPECT_EQ(ctx_[3], 0);
  kq_attn_set_pfk(0);
  C_bnd_bndbrtgp(1, 0);
  // Everything the user had must survive except the hatch element, which this way out removes.
  auto left = user;
  left.erase(pattern_.p);
  EXPECT_EQ(live_elements(), left);
  EXPECT_TRUE(sub_group().empty());
  EXPECT_EQ(BOUND2.count, 0);
  expect_store_ok(model_);
  (void)island;
}

TEST_F(IslandTest, OtherModesTheOptionOffOrNoPatternSearchNoIslands) {
  make_circle(20, 20, 5);
  struct Case {
    int32_t mode, option;
    bool pattern;
  };
  // The first three cases vary the mode, the fourth switches the option off and the last one gives
  // no hatch element, so each condition is missing on its own.
  for (const Case& c : {Case{1, 1, true}, Case{2, 1, true}, Case{3, 1, true}, Case{0, 0, true},
                        Case{0, 1, false}}) {
    SCOPED_TRACE(c.mode * 10 + c.option);
    // The trace keeps growing across cases, so without clearing it the check for a missing "fence"
    // line could see an earlier case.
    kq_trace_clear();
    set_isavd(c.option);
    ctx_[2] = 0;
    EXPECT_EQ(automatic(c.mode, 5, 5, c.pattern), 6);
    EXPECT_EQ(ctx_[2], 4);
    EXPECT_FALSE(traced("fence"));
    EXPECT_TRUE(traced("msg 24/28"));
    C_bnd_bndbrtgp(1, 0);
  }
}

TEST_F(IslandTest, FailuresGiveTheUsersStateBack) {
  El island = make_circle(20, 20, 5);
  struct Case {
    const char* what;
    int32_t header_room;  // -1 unlimited
    bool alloc_fails, hatch_fails;
    const char* message;
  };
  const Case cases[] = {{"the fence cannot be made", 4, false, false, nullptr},
                        {"no room to keep the selection", -1, true, false, nullptr},
                        {"the hatching fails", -1, false, true, "msg 5/66"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kq_trace_clear();
    // The previous case leaves the user's selection in the group, so it is emptied before the same
    // two elements are added again.
    C_group_cltmplst();
    select_user_elements();
    const auto user = live_elements();
    ctx_[2] = 0, ctx_[3] = 0;
    if (c.header_room >= 0) header_room(c.header_room);
    if (c.alloc_fails) kq_inject_fail("C_subcore_malloc", 0);
    if (c.hatch_fails) kq_fail_next("C_arf_makpat", 7);
    automatic(0, 5, 5);
    // The limits are lifted before the checks, because those call the library too and would
    // otherwise run into the same failure.
    unlimited();
    kq_inject_clear();
    if (c.message != nullptr) {
      EXPECT_TRUE(traced(c.message));
    }
    // Whatever the failure, the outer loop is not hatched; in the third case the search stops at
    // the first loop.
    EXPECT_FALSE(traced("hatch loop 2"));
    expect_user_state_back();
    C_bnd_bndbrtgp(1, 0);
    EXPECT_EQ(live_elements(), user);
    EXPECT_TRUE(sub_group().empty());
    EXPECT_EQ(BOUND2.count, 0);
    expect_store_ok(model_);
  }
  (void)island;
}

}  // namespace
}  // namespace kqtest
