// The dialogue calls of the boundary commands: current-block messages with their
// inserts, the function key that started the command, the picked element with its
// pick point, and the break poll that leaves the break queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"

namespace {

class BoundaryDialogue : public ::testing::Test {
 protected:
  void SetUp() override { kq_dialogue_reset(); }
  void TearDown() override { kq_attn_set_pfk(0); }
};

TEST_F(BoundaryDialogue, CurrentBlockMessagesCarryTheirInserts) {
  const int32_t ints[2] = {3, -4};
  const double sum = 40.5;
  DLM_msg_pcmsg(33);
  DLM_msg_pcmsgi(32, 2, ints);
  DLM_msg_pcmsgd(24, 1, &sum);
  DLM_msg_pcmsgc(7, 1, "ABC");
  EXPECT_EQ(kq::trace::lines_with_prefix("msg current/"),
            (std::vector<std::string>{"msg current/33 []", "msg current/32 [3|-4]",
                                      "msg current/24 [40.5]", "msg current/7 [ABC]"}));
}

TEST_F(BoundaryDialogue, PickedElementAndPickPoint) {
  kq_attention pick{};
  pick.kind = KQ_ATTN_PICK;
  pick.model = 2;
  pick.element = 25;
  pick.x = 1.5;
  pick.y = -2;
  kq_attention point{};
  point.kind = KQ_ATTN_POINT;
  kq_attn_push(&pick);
  kq_attn_push(&point);
  int32_t rec[4], e[2] = {9, 9}, type[2] = {9, 9}, a = 9, b = 9;
  double p[2] = {9, 9};
  ASSERT_EQ(DLM_attn_attn(0x3, rec), KQ_ATTN_PICK);
  EXPECT_EQ(DLM_attn_select(e, type, &a, &b, p), 0);
  EXPECT_EQ(e[0], 2);
  EXPECT_EQ(e[1], 25);
  EXPECT_EQ(type[0], 0);  // no such element in any model
  EXPECT_EQ(type[1], 0);
  EXPECT_EQ(p[0], 1.5);
  EXPECT_EQ(p[1], -2);
  ASSERT_EQ(DLM_attn_attn(0x3, rec), KQ_ATTN_POINT);
  EXPECT_EQ(DLM_attn_select(e, type, &a, &b, p), 1);
  EXPECT_EQ(e[1], 0);
}

TEST_F(BoundaryDialogue, BreakPollLeavesTheBreakQueued) {
  EXPECT_EQ(DLM_attn_peek(0x100000), 0);
  kq_attention yes{}, esc{};
  yes.kind = KQ_ATTN_YES;
  esc.kind = KQ_ATTN_FKEY;
  esc.number = 1;
  kq_attn_push(&esc);
  EXPECT_EQ(DLM_attn_peek(0x8), 0);  // not asked for a break
  EXPECT_EQ(DLM_attn_peek(0x100000), 1);
  EXPECT_EQ(kq_attn_pending(), 1);
  int32_t rec[4];
  EXPECT_EQ(DLM_attn_attn(0x8, rec), KQ_ATTN_FKEY);
  kq_attn_push(&yes);
  EXPECT_EQ(DLM_attn_peek(0x100000), 0);
  kq_attn_set_pfk(7);
  EXPECT_EQ(DLM_attn_pfk(), 7);
}

}  // namespace
