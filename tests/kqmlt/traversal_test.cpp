// Traversal setting: the stack of 50, the lists of models by mode, direction and
// show-class filter.
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

// A traversal setting is a mode, a direction and a show-class filter kept in MIMG1; mitrvs writes
// it, mistrv pushes and pops it, and migtrv turns it into a list of models. The list depends on
// the active and current model and on parents, levels and show classes, so the tests set those up
// first.
class Traversal : public ModelTest {};

TEST_F(Traversal, StackHoldsFiftySettingsAndPopsThemInReverse) {
  for (int32_t k = 0; k < 50; ++k) {
    // Direction and filter differ in every round, so each pop shows which setting came back.
    C_mltmi_mitrvs(k % 4, k, 100 + k);
    ASSERT_EQ(C_mltmi_mistrv(1), 0) << k;
  }
  EXPECT_EQ(kq_pdu_state(1), 50) << "selection counters pushed with each setting";
  C_mltmi_mitrvs(3, 3, 3);
  EXPECT_EQ(C_mltmi_mistrv(1), 1);
  EXPECT_EQ(kq_pdu_state(1), 50) << "a refused push leaves the counters";
  for (int32_t k = 49; k >= 0; --k) {
    ASSERT_EQ(C_mltmi_mistrv(2), 0);
    EXPECT_EQ(MIMG1.w[2], k);
    EXPECT_EQ(MIMG1.w[3], 100 + k);
  }
  EXPECT_EQ(C_mltmi_mistrv(2), 1);
  EXPECT_EQ(kq_pdu_state(1), 0);
}

TEST_F(Traversal, SelectionMaskFollowsTheMode) {
  C_mltmi_mitrvs(1, 0, 1);
  EXPECT_EQ(kq_pdu_state(0), 1);
  C_mltmi_mitrvs(2, 0, 1);
  EXPECT_EQ(kq_pdu_state(0), 0);
}

TEST_F(Traversal, ListsByModeDirectionAndFilter) {
  // a (active) with parent p; family members at levels 5, 1, 0, 201, 5.
  int32_t p = open_model();
  int32_t a = C_mltmi_miopen(kLimit, kLimit);
  int32_t f5 = C_mltmi_miopen(kLimit, kLimit);
  int32_t f1 = C_mltmi_miopen(kLimit, kLimit);
  int32_t f0 = C_mltmi_miopen(kLimit, kLimit);
  int32_t f201 = C_mltmi_miopen(kLimit, kLimit);
  int32_t g5 = C_mltmi_miopen(kLimit, kLimit);
  for (int32_t m : {a, f5, f1, f0, f201, g5}) C_mltmi_miattr(m, 2, p);
  C_mltmi_miattr(f5, 5, 5);
  C_mltmi_miattr(f1, 5, 1);
  C_mltmi_miattr(f0, 5, 0);
  C_mltmi_miattr(f201, 5, 201);
  C_mltmi_miattr(g5, 5, 5);
  C_mltmi_miattr(g5, 3, 0);  // show class 0
  C_mltmi_miactv(a);
  // The active and current model must differ here, or modes 1 and 3 would give the same list.
  C_mltmi_micrnt(p);
  struct Case {
    int32_t mode, direction, filter;
    std::vector<int32_t> want;
  };
  // Mode 2 lists the active model, then its family by rising level; levels 0 and 201 drop out.
  // Direction 1 turns the levels round and puts the active model last, but f5 and g5, both at
  // level 5, keep their slot order. Filter 1 takes show class 1, filter 0 takes class 0 and filter
  // 2 takes both.
  const Case cases[] = {
      {1, 0, 1, {a}},
      {3, 0, 1, {p}},
      {2, 0, 1, {a, f1, f5}},
      {2, 0, 2, {a, f1, f5, g5}},
      {2, 1, 2, {f5, g5, f1, a}},
      {2, 0, 0, {g5}},
      {9, 0, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << "/" << c.direction << "/" << c.filter);
    C_mltmi_mitrvs(c.mode, c.direction, c.filter);
    std::vector<int32_t> list(1000, -1);
    int32_t n = C_mltmi_migtrv(list.data());
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.begin() + n), c.want);
  }
  // Without a parent the family is empty.
  C_mltmi_miattr(a, 2, 0);
  C_mltmi_mitrvs(2, 0, 2);
  std::vector<int32_t> list(1000);
  // The one model left is the active model itself.
  EXPECT_EQ(C_mltmi_migtrv(list.data()), 1);
}

TEST_F(Traversal, ExplicitListComesBackUnfilteredAndUnchecked) {
  open_model();
  const int32_t models[] = {7, 1, 999};
  ASSERT_EQ(C_mltmi_mitrve(3, models), 0);
  // A filter value that matches no show class used here; the explicit list must come back whole
  // all the same.
  MIMG1.w[3] = 5;
  std::vector<int32_t> list(1000);
  ASSERT_EQ(C_mltmi_migtrv(list.data()), 3);
  EXPECT_EQ(list[0], 7);
  EXPECT_EQ(list[2], 999);
  EXPECT_EQ(C_mltmi_mitrve(1001, models), 1);
  EXPECT_EQ(C_mltmi_mitrve(-1, models), 1);
}

TEST_F(Traversal, InitAndFileFunctionState) {
  int32_t a = open_model(300, 400);
  C_mltmi_miinit();
  EXPECT_EQ(MIMG1.w[1], 1);
  EXPECT_EQ(MIMG1.w[3], 1);
  EXPECT_EQ(MIMG1.w[1005], 300);
  C_mltmi_miattr(a, 2, a);
  C_mltmi_mifkfl();
  EXPECT_TRUE(kq_md_valid(a)) << "a model that is its own parent stays";
  const int32_t want[9] = {1, 1, 1, 1, 300, 400, 1, 2, 0};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(MIMG3.w[1 + k], want[k]);
  C_mltmi_miattr(a, 2, 0);
  // With the parent cleared, the same call now closes the model.
  C_mltmi_mifkfl();
  EXPECT_FALSE(kq_md_valid(a));
}

}  // namespace
