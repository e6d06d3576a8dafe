// The dialogue stand-in: the trace, the attention queue with its mask and the
// function-key answer when empty, dialogs with queued answers, and debug lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"
#include "platform/os/fail.h"

namespace {

class Dialogue : public ::testing::Test {
 protected:
  void SetUp() override {
    kq_dialogue_reset();
    kq_fail_clear();
  }
  static kq_attention attention(int32_t kind, int32_t number = 0) {
    kq_attention a{};
    a.kind = kind;
    a.number = number;
    return a;
  }
};

}  // namespace

TEST_F(Dialogue, TraceKeepsLinesInOrder) {
  kq_trace("call", "A(%d)", 1);
  kq_trace("msg", "7/%d [x]", 12);
  ASSERT_EQ(kq_trace_count(), 2);
  EXPECT_STREQ(kq_trace_line(0), "call A(1)");
  EXPECT_STREQ(kq_trace_line(1), "msg 7/12 [x]");
  EXPECT_EQ(kq_trace_line(2), nullptr);
  EXPECT_EQ(kq_trace_find("7/12", 0), 1);
  EXPECT_EQ(kq_trace_find("7/12", 2), -1);
  EXPECT_EQ(kq::trace::lines_with_prefix("call "), std::vector<std::string>{"call A(1)"});
}

TEST_F(Dialogue, AttentionsComeInOrderAndTheMaskSkips) {
  kq_attention pick = attention(KQ_ATTN_PICK);
  kq_attention point = attention(KQ_ATTN_POINT);
  point.x = 10.5;
  point.y = -2.0;
  kq_attention menu = attention(KQ_ATTN_MENU, 3);
  ASSERT_EQ(kq_attn_push(&pick), 0);
  kq_attn_push(&point);
  kq_attn_push(&menu);
  int32_t rec[4];
  EXPECT_EQ(DLM_attn_attn(0x02, rec), KQ_ATTN_POINT) << "the pick is not allowed and is skipped";
  double p[2];
  DLM_attn_ind(p);
  EXPECT_EQ(p[0], 10.5);
  EXPECT_EQ(p[1], -2.0);
  EXPECT_EQ(DLM_attn_attn(0x40, rec), KQ_ATTN_MENU) << "menu items always come";
  EXPECT_EQ(rec[1], 3);
  EXPECT_EQ(DLM_attn_attn(0x200000, rec), KQ_ATTN_FKEY) << "empty queue answers the function key";
  EXPECT_EQ(kq::trace::lines_with_prefix("attn "),
            (std::vector<std::string>{"attn 1 skipped (mask 0x2)", "attn 2 number=0", "attn 5 number=3",
                                      "attn 6 (queue empty)"}));
}

TEST_F(Dialogue, MaskBitsOfEachKind) {
  struct { int32_t mask, kind, allowed; } cases[] = {
      {0x01, 1, 1}, {0x02, 1, 0}, {0x08, 4, 1}, {0x40, 4, 0}, {0x48, 4, 1}, {0x40, 10, 1},
      {0x200000, 3, 1}, {0, 5, 1}, {0, 6, 1}, {0x04, 3, 1}, {0x2c0000, 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(kq_attn_allowed(c.mask, c.kind), c.allowed) << c.mask << " " << c.kind;
}

TEST_F(Dialogue, DialogsAnswerFromTheQueueElseTheDefault) {
  kq_dialog_answer(3);
  EXPECT_EQ(DLM_msg_msgboxxb(7, 2, 4, 1, 0), 4) << "button 3 is bit 4";
  EXPECT_EQ(DLM_msg_msgboxxb(7, 2, 4, 2, 0), 2) << "default button 2";
  kq_fail_next("DLM_msg_msgboxxb", 0);
  EXPECT_EQ(DLM_msg_msgboxxb(7, 2, 4, 2, 0), 0) << "a box that cannot be shown answers 0";
  EXPECT_EQ(kq::trace::lines_with_prefix("dialog "),
            (std::vector<std::string>{"dialog 7/2 set=4 default=1 -> 3", "dialog 7/2 set=4 default=2 -> 2",
                                      "dialog 7/2 not shown"}));
}

TEST_F(Dialogue, MessagesShowTheirInserts) {
  const char* text = "ABC";
  int32_t ins[8] = {1, 0, 0, 2, 5, 3, 0, 0};
  std::memcpy(&ins[1], &text, sizeof text);
  double d = 2.5;
  int32_t ins2[5] = {3, 0, 0, 0, 0};
  std::memcpy(&ins2[1], &d, 8);
  // Text, then an integer, then the end.
  ins[5] = 0;
  DLM_msg_pcmsgxb(7, 12, ins, 0);
  DLM_msg_pcmsgxb(8, 1, ins2, 0);
  DLM_msg_pcmsgxb(8, 2, nullptr, 0);
  EXPECT_STREQ(kq_trace_line(0), "msg 7/12 [ABC|5]");
  EXPECT_STREQ(kq_trace_line(1), "msg 8/1 [2.5]");
  EXPECT_STREQ(kq_trace_line(2), "msg 8/2 []");
}

TEST_F(Dialogue, DebugLinesByLevelAndMenuMarks) {
  DLM_debug_printf(128, "KQUSRID  path<%d>\nKQGRPID  path<%d>\n", -1, 2);
  kq_debug_set_levels(1);
  DLM_debug_printf(128, "hidden\n");
  DLM_mbar_atchange(57, 0, 1);
  EXPECT_EQ(kq::trace::lines(), (std::vector<std::string>{"debug 128 KQUSRID  path<-1>",
                                                           "debug 128 KQGRPID  path<2>", "menu 57 check=1"}));
}

// Each menu keeps its own lit and greyed items; a pick in another menu than the current
// one is answered -1 by every field of the current menu and by mnuslt, until the next
// attention or until that menu is made current (its item is then the lit one).
TEST_F(Dialogue, MenusAreKeptPerMenuAndAnotherMenusChoiceIsMinusOne) {
  EXPECT_EQ(DLM_menu_getid(), 0);
  DLM_menu_setid(26);
  DLM_menu_change(-1, 1, 2);           // menu 26 field 1
  DLM_menu_change(27, 1, 1);           // menu 27 field 1, named
  DLM_menu_enabled(0, 28, 1, -2);      // menu 28 field 1 greyed
  EXPECT_EQ(DLM_menu_query(1), 2);
  EXPECT_EQ(kq_menu_is_enabled(1, 1), 1) << "menu 28's grey does not reach menu 26";
  DLM_menu_setid(27);
  EXPECT_EQ(DLM_menu_getid(), 27);
  EXPECT_EQ(DLM_menu_query(1), 1);
  DLM_menu_setid(28);
  EXPECT_EQ(DLM_menu_query(1), 0);
  EXPECT_EQ(kq_menu_is_enabled(1, 3), 0);

  // A pick of a greyed item of menu 28 is dropped even while menu 26 is current.
  DLM_menu_setid(26);
  kq_attention grey = attention(KQ_ATTN_MENU, 3);
  grey.object = 1;
  grey.menu = 28;
  kq_attention other = attention(KQ_ATTN_MENU, 4);
  other.object = 2;
  other.menu = 9;
  kq_attention own = attention(KQ_ATTN_MENU, 1);
  own.object = 1;
  own.menu = 26;
  kq_attn_push(&grey);
  kq_attn_push(&other);
  kq_attn_push(&own);
  int32_t rec[4], field = 0, item = 0;
  ASSERT_EQ(DLM_attn_attn(0, rec), KQ_ATTN_MENU);
  EXPECT_EQ(rec[1], 4) << "the greyed pick never arrives";
  EXPECT_EQ(kq_attn_other_menu(), 9);
  EXPECT_EQ(DLM_menu_query(1), -1);
  EXPECT_EQ(DLM_menu_query(2), -1);
  ASSERT_EQ(DLM_attn_mnuslt(&field, &item), 0);
  EXPECT_EQ(field, -1);
  EXPECT_EQ(item, -1);
  DLM_menu_setid(26);  // not the chosen menu: still another menu's choice
  EXPECT_EQ(DLM_menu_query(1), -1);
  DLM_menu_setid(9);   // the chosen menu becomes current: its item is lit
  EXPECT_EQ(DLM_menu_query(2), 4);
  ASSERT_EQ(DLM_attn_mnuslt(&field, &item), 0);
  EXPECT_EQ(field, 2);
  EXPECT_EQ(item, 4);

  // The next attention, a pick in the current menu, forgets the other choice.
  DLM_menu_setid(26);
  EXPECT_EQ(DLM_menu_query(2), 0);
  ASSERT_EQ(DLM_attn_attn(0, rec), KQ_ATTN_MENU);
  EXPECT_EQ(kq_attn_other_menu(), 0);
  EXPECT_EQ(DLM_menu_query(1), 1);
  ASSERT_EQ(DLM_attn_mnuslt(&field, &item), 0);
  EXPECT_EQ(field, 1);
  EXPECT_EQ(item, 1);
  // The empty queue's end key also forgets it; reset returns to menu 0.
  kq_dialogue_reset();
  EXPECT_EQ(DLM_menu_getid(), 0);
  EXPECT_EQ(DLM_menu_query(1), 0);
}

namespace {

// A host's waiter as a window would be: it gives the person's attentions one per call,
// and then nothing (the person closed the window).
std::vector<kq_attention> g_given;
std::vector<int32_t> g_masks_seen;
int32_t give_next(int32_t mask) {
  g_masks_seen.push_back(mask);
  if (g_given.empty()) return 0;
  kq_attention a = g_given.front();
  g_given.erase(g_given.begin());
  kq_attn_push(&a);
  return 1;
}

}  // namespace

TEST_F(Dialogue, AWaiterIsAskedOnlyWhenTheQueueIsEmptyAndItsRefusalsAreSkipped) {
  kq_attention queued = attention(KQ_ATTN_KEYIN);
  std::strcpy(queued.text, "P1");
  kq_attn_push(&queued);
  kq_attention point = attention(KQ_ATTN_POINT);
  point.x = 3;
  kq_attention pick = attention(KQ_ATTN_PICK);
  g_given = {point, pick};
  g_masks_seen.clear();
  kq_attn_set_waiter(give_next);
  int32_t rec[4];
  EXPECT_EQ(DLM_attn_attn(0x05, rec), KQ_ATTN_KEYIN) << "typed-ahead attentions come first";
  EXPECT_TRUE(g_masks_seen.empty());
  // The point is refused by the mask and skipped; the waiter is asked again and gives the pick.
  EXPECT_EQ(DLM_attn_attn(0x01, rec), KQ_ATTN_PICK);
  EXPECT_EQ(g_masks_seen, (std::vector<int32_t>{0x01, 0x01}));
  EXPECT_GE(kq_trace_find("attn 2 skipped (mask 0x1)", 0), 0);
  // A waiter with nothing more to give ends the wait with the function key, as an empty queue does.
  EXPECT_EQ(DLM_attn_attn(0x02, rec), KQ_ATTN_FKEY);
  EXPECT_GE(kq_trace_find("attn 6 (queue empty)", 0), 0);
  kq_attn_set_waiter(nullptr);
  g_masks_seen.clear();
  EXPECT_EQ(DLM_attn_attn(0x02, rec), KQ_ATTN_FKEY);
  EXPECT_TRUE(g_masks_seen.empty()) << "without a waiter the wait asks no one";
}
