// What the dialogue stand-in tells a host with a screen: each message line with its
// catalogue text and inserts (a current-block message in the innermost open message
// block), cleared lines and fields, dialogs put to the host's asker; with neither set,
// the trace alone, as sessions and tests have it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/trace.h"
#include "platform/os/fail.h"

namespace {

struct Told {
  int32_t what, block, number;
  std::string text;
};
std::vector<Told> told;
void observe(const kq_msg_shown* m) { told.push_back({m->what, m->block, m->number, m->text}); }

int32_t asked_bit = 0;  // what the asker answers
std::vector<std::string> asked;
int32_t ask(int32_t block, int32_t number, int32_t set, int32_t dflt, const char* text) {
  asked.push_back(std::to_string(block) + "/" + std::to_string(number) + " set=" + std::to_string(set) +
                  " default=" + std::to_string(dflt) + " " + text);
  return asked_bit;
}

class Shown : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_dialogue_reset();
    kq_fail_clear();
    told.clear();
    asked.clear();
  }
  void TearDown() override {
    kq_msg_set_observer(nullptr);
    kq_dialog_set_asker(nullptr);
    kq_dialogue_reset();
  }
};

TEST_F(Shown, EachMessageLineIsToldWithItsTextAndTheTraceStaysAsItWas) {
  DLM_msg_pcmsg(4);  // no observer: only traced
  EXPECT_TRUE(told.empty());
  const int before = kq_trace_count();
  kq_msg_set_observer(observe);
  ASSERT_EQ(DLM_msg_setblock(11), 0);
  ASSERT_EQ(DLM_msg_setblock(7), 0);
  const int32_t ints[1] = {12};
  DLM_msg_pcmsgi(19, 1, ints);               // the innermost block's: 7/19 "Height ^^^..."
  DLM_msg_clrfld(19);
  DLM_msg_clrlin(3);
  DLM_msg_clrfldb(24, 2);
  DLM_msg_mmdisp();
  ASSERT_EQ(DLM_msg_endblock(7), 0);
  DLM_msg_pcmsgc(4000, 1, "x");              // now block 11's, a number it lacks
  ASSERT_EQ(DLM_msg_endblock(11), 0);
  ASSERT_EQ(told.size(), 6u);
  EXPECT_EQ(told[0].what, KQ_MSG_SHOWN);
  EXPECT_EQ(told[0].block, 7);
  EXPECT_EQ(told[0].text, "Height 12");
  EXPECT_EQ(told[1].what, KQ_MSG_FIELD_CLEARED);
  EXPECT_EQ(told[1].block, 7);
  EXPECT_EQ(told[1].number, 19);
  EXPECT_EQ(told[2].what, KQ_MSG_LINE_CLEARED);
  EXPECT_EQ(told[2].number, 3);
  EXPECT_EQ(told[3].block, 24);
  EXPECT_EQ(told[4].what, KQ_MSG_REFRESHED);
  EXPECT_EQ(told[5].block, 11);
  EXPECT_EQ(told[5].text, "T11.4000 [x]");
  // The trace lines are those a session sees without a screen.
  EXPECT_STREQ(kq_trace_line(before + 2), "msg current/19 [12]");
  // An insert that says nothing (an empty text) leaves the text as it stands.
  const char* empty = "";
  int32_t typed[4] = {1, 0, 0, 0};
  std::memcpy(typed + 1, &empty, sizeof empty);
  DLM_msg_pcmsgxb(7, 21, typed, 0);
  EXPECT_EQ(told.back().text, "Library");
}

TEST_F(Shown, ADialogIsAskedWhenNoAnswerIsQueuedAndOnlyOneButtonsBitIsTaken) {
  kq_dialog_set_asker(ask);
  struct Case {
    int32_t bit;     // what the asker answers
    int32_t answer;  // what the dialog returns
  };
  // 16 chosen; 0 (closed) and a value of two bits or beyond the six buttons: the default (2).
  for (const Case& c : {Case{16, 16}, Case{0, 2}, Case{3, 2}, Case{64, 2}}) {
    asked_bit = c.bit;
    EXPECT_EQ(DLM_msg_msgboxxb(7, 3002, 19, 2, 0), c.answer) << c.bit;
  }
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0], "7/3002 set=19 default=2 A system failure occurred. The command ends.");
  EXPECT_NE(kq_trace_find("dialog 7/3002 set=19 default=2 -> 5", 0), -1) << "traced as the button chosen";
  // A queued answer is taken without asking; a box made not shown asks nothing.
  kq_dialog_answer(1);
  EXPECT_EQ(DLM_msg_msgboxxb(7, 3002, 19, 2, 0), 1);
  kq_fail_next("DLM_msg_msgboxxb", 0);
  EXPECT_EQ(DLM_msg_msgboxxb(7, 3002, 19, 2, 0), 0);
  EXPECT_EQ(asked.size(), 4u);
}

TEST_F(Shown, TheShownWindowsAndTheirObjectsAreReadAsTheyStand) {
  EXPECT_EQ(kq_pop_shown_windows(nullptr, 0), 0);
  ASSERT_EQ(DLM_pop_MakeWindow(65), 0);
  EXPECT_EQ(kq_pop_shown_windows(nullptr, 0), 0) << "made, not shown";
  ASSERT_EQ(DLM_pop_DisplayWindow(65), 0);
  ASSERT_EQ(DLM_pop_MakeWindow(42), 0);
  ASSERT_EQ(DLM_pop_DisplayWindow(42), 0);
  int32_t numbers[4] = {};
  ASSERT_EQ(kq_pop_shown_windows(numbers, 1), 2);
  EXPECT_EQ(numbers[0], 42);
  const char* title = nullptr;
  std::vector<int32_t> objects(16);
  EXPECT_EQ(kq_pop_window_objects(65, objects.data(), 16, &title), 9) << "the frame and eight objects";
  EXPECT_STREQ(title, "LIBRARY-LIST");
  EXPECT_EQ(objects[0], 0);
  EXPECT_EQ(objects[8], 9);
  ASSERT_EQ(DLM_pop_LBoxAddEnd(65, 1, "STD"), 0);
  ASSERT_EQ(DLM_pop_SetEnabledFlag(65, 9, 0), 0);
  kq_pop_object_state v{};
  ASSERT_EQ(kq_pop_object_view(65, 9, &v), 0);
  EXPECT_EQ(v.kind, KQ_POP_PBT);
  EXPECT_EQ(v.x, 200);
  EXPECT_EQ(v.enabled, 0);
  EXPECT_STREQ(v.label, "Sort");
  ASSERT_EQ(kq_pop_object_view(65, 1, &v), 0);
  EXPECT_EQ(v.lines, 1);
  int32_t lit = -1;
  EXPECT_STREQ(kq_pop_list_line(65, 1, 1, 1, &lit), "STD");
  EXPECT_EQ(lit, 0);
  EXPECT_EQ(kq_pop_list_line(65, 1, 2, 1, nullptr), nullptr);
  EXPECT_EQ(kq_pop_list_line(65, 1, 1, 2, nullptr), nullptr) << "no second column";
  EXPECT_EQ(kq_pop_object_view(65, 77, &v), KQ_POP_E_OBJECT);
  EXPECT_EQ(kq_pop_object_view(66, 1, &v), KQ_POP_E_WINDOW);
  EXPECT_EQ(kq_pop_window_objects(66, nullptr, 0, nullptr), -1);
}

}  // namespace
