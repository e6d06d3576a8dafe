// The temporary group list and the sub-group against plain sets: random adds and
// removals over several chunks with the counts checked after every change, walks in
// position order, one model per list, and a chain that cannot grow leaving both lists
// as they were.
#include <random>
#include <set>

#include "kq/kqgroup.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class GroupLists : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    C_group_cltmplst();
    C_group_sbclrtmp();
  }
  static std::vector<int32_t> walked(int32_t (*step)(const int32_t*, int32_t*)) {
    std::vector<int32_t> out;
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (step(prev, next) == 0) {
      out.push_back(next[1]);
      prev[0] = next[0];
      prev[1] = next[1];
    }
    EXPECT_EQ(next[1], 0);
    return out;
  }
};

TEST_F(GroupLists, AgreeWithPlainSetsOverSeveralChunks) {
  std::mt19937 rng(3);
  std::set<int32_t> tmp, sub;
  const int32_t model = 1;
  for (int step = 0; step < 3000; ++step) {
    int32_t number = std::uniform_int_distribution<int32_t>(1, 20000)(rng);
    const int32_t e[2] = {model, (number - 1) * 12 + 1};
    int op = std::uniform_int_distribution<int>(0, 5)(rng);
    switch (op) {
      case 0: case 1: ASSERT_EQ(C_group_addtmp(e), 0); tmp.insert(e[1]); break;
      case 2: EXPECT_EQ(C_group_deltmp(e), tmp.erase(e[1]) ? 0 : 1); break;
      case 3: case 4: ASSERT_EQ(C_group_sbaddtmp(e), 0); sub.insert(e[1]); break;
      case 5: EXPECT_EQ(C_group_sbdeltmp(e), sub.erase(e[1]) ? 0 : 1); break;
    }
    ASSERT_EQ(GPCOM2.w[16], static_cast<int32_t>(tmp.size())) << "tmpcnt after step " << step;
    ASSERT_EQ(GPCOM2.w[22], static_cast<int32_t>(sub.size()));
    EXPECT_EQ(C_group_sbinqtmp(e), sub.count(e[1]) ? 1 : 0);
  }
  EXPECT_EQ(walked(C_group_nxttmp), std::vector<int32_t>(tmp.begin(), tmp.end()));
  EXPECT_EQ(walked(C_group_sbnxttmp), std::vector<int32_t>(sub.begin(), sub.end()));
  // The sub-group handed out whole: the walk's pairs, and the count alone when short.
  const int32_t n = kq_group_sbelements(nullptr, 0);
  ASSERT_EQ(n, static_cast<int32_t>(sub.size()));
  std::vector<int32_t> pairs(2 * static_cast<size_t>(n) + 2, -7);
  EXPECT_EQ(kq_group_sbelements(pairs.data(), n - 1), n);
  EXPECT_EQ(pairs[2 * static_cast<size_t>(n) - 2], -7) << "written beyond the room";
  EXPECT_EQ(kq_group_sbelements(pairs.data(), n), n);
  std::vector<int32_t> positions;
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(pairs[2 * static_cast<size_t>(i)], model);
    positions.push_back(pairs[2 * static_cast<size_t>(i) + 1]);
  }
  EXPECT_EQ(positions, walked(C_group_sbnxttmp));
  EXPECT_EQ(pairs[2 * static_cast<size_t>(n)], -7);
  EXPECT_GE(C_group_chunks(), 3);
  int32_t state = 0;
  C_group_chktmp(&state);
  EXPECT_EQ(state, 1);
  C_group_cltmplst();
  C_group_chktmp(&state);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(GPCOM2.w[16], 0);
  EXPECT_TRUE(walked(C_group_nxttmp).empty());
  EXPECT_EQ(GPCOM2.w[22], static_cast<int32_t>(sub.size()));  // the sub-group stays
}

// Full words and runs that end on a word's last bit or a chunk's last element: every
// step hands out the next element once (a step starts inside the word of the one before).
TEST_F(GroupLists, DenseRunsWalkEachElementOnce) {
  const std::vector<std::pair<int32_t, int32_t>> runs = {{1, 96}, {127, 130}, {6399, 6402}, {12768, 12800}};
  std::vector<int32_t> want;
  for (auto [from, to] : runs)
    for (int32_t n = from; n <= to; ++n) {
      const int32_t e[2] = {1, (n - 1) * 12 + 1};
      ASSERT_EQ(C_group_sbaddtmp(e), 0);
      want.push_back(e[1]);
    }
  EXPECT_EQ(walked(C_group_sbnxttmp), want);
}

TEST_F(GroupLists, OneModelPerListAndBadPositionsRefused) {
  const int32_t a[2] = {1, 13}, other[2] = {2, 25}, off[2] = {1, 14}, none[2] = {1, 0};
  EXPECT_EQ(C_group_addtmp(a), 0);
  EXPECT_EQ(C_group_addtmp(a), 0);  // once only
  EXPECT_EQ(GPCOM2.w[16], 1);
  EXPECT_EQ(C_group_addtmp(other), 1);
  EXPECT_EQ(C_group_addtmp(off), 1);
  EXPECT_EQ(C_group_addtmp(none), 1);
  EXPECT_EQ(C_group_deltmp(other), 1);
  EXPECT_EQ(GPCOM2.w[16], 1);
  EXPECT_EQ(C_group_deltmp(a), 0);
  EXPECT_EQ(C_group_addtmp(other), 0);  // an empty list takes any model
  int32_t prev[2] = {0, 0}, next[2];
  ASSERT_EQ(C_group_nxttmp(prev, next), 0);
  EXPECT_EQ(next[0], 2);
  EXPECT_EQ(next[1], 25);
  C_group_setgrpmd(1, 0);
  EXPECT_EQ(C_group_grpvumod(), 1);
  C_group_setgrpmd(0, 0);
}

TEST_F(GroupLists, AChainThatCannotGrowLeavesBothListsAsTheyWere) {
  const int32_t near[2] = {1, 1}, far[2] = {1, 12 * 7000 + 1};
  ASSERT_EQ(C_group_addtmp(near), 0);
  ASSERT_EQ(C_group_sbaddtmp(near), 0);
  int32_t chunks = C_group_chunks();
  kq_inject_fail("C_subcore_malloc", 0);
  EXPECT_EQ(C_group_addtmp(far), 212);
  kq_inject_fail("C_subcore_malloc", 0);
  EXPECT_EQ(C_group_sbaddtmp(far), 212);
  EXPECT_EQ(GPCOM2.w[16], 1);
  EXPECT_EQ(GPCOM2.w[22], 1);
  EXPECT_EQ(walked(C_group_nxttmp), std::vector<int32_t>{1});
  EXPECT_EQ(walked(C_group_sbnxttmp), std::vector<int32_t>{1});
  EXPECT_EQ(C_group_chunks(), chunks);
  kq_inject_clear();
  EXPECT_EQ(C_group_addtmp(far), 0);
  EXPECT_EQ(walked(C_group_nxttmp), (std::vector<int32_t>{1, far[1]}));
  // Giving the chain back empties both lists.
  C_group_freechain();
  EXPECT_EQ(GPCOM2.w[16], 0);
  EXPECT_EQ(GPCOM2.w[22], 0);
  EXPECT_TRUE(walked(C_group_nxttmp).empty());
}

// The check tells a group of the active model (1) from one left in another model after
// the active window changed (2); with no active model any group is usable.
TEST_F(GroupLists, CheckTellsAGroupOfAnotherModel) {
  const int32_t e[2] = {1, 13};
  int32_t state = -1;
  const int32_t saved = MD.active;
  struct Case { int32_t active; bool filled; int32_t want; };
  for (const Case& c : {Case{0, false, 0}, Case{2, false, 0}, Case{0, true, 1},
                        Case{1, true, 1}, Case{2, true, 2}}) {
    C_group_cltmplst();
    if (c.filled) {
      ASSERT_EQ(C_group_addtmp(e), 0);
    }
    MD.active = c.active;
    C_group_chktmp(&state);
    EXPECT_EQ(state, c.want) << "active " << c.active << " filled " << c.filled;
  }
  MD.active = saved;
  C_group_chktmp(nullptr);  // no answer asked: nothing written, no crash
}

}  // namespace
