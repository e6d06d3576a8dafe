// The model search window (68): stepping next and previous through the hits with a
// logging list of distinct hits, changed keys restarting, a pick from the log, the
// active button of mode 0, and keys remembered into the import search window (70).
#include <gtest/gtest.h>

#include "kq/kqvmi.h"
#include "tests/kqparts1/trees_fixture.h"

using namespace kqtest;

namespace {

class ModelSearch : public TreesTest {
 protected:
  void SetUp() override {
    TreesTest::SetUp();
    model();
    V = container(3005);
    A = part(10, V, 1);
    B = part(10, V, 2);
    C = part(10, V, 3);
    ASSERT_EQ(C_parts_stpartid(1, A.e.ep(), part_number("KA")), 0);
    ASSERT_EQ(C_parts_stpartid(1, B.e.ep(), part_number("KB")), 0);
    ASSERT_EQ(C_parts_stpartid(1, C.e.ep(), part_number("KA", "2")), 0);
    C_meoper_setvdp(V.ep(), 0, 0);
    set_library(2, library(1));
    PARTSCOM.b[16] = '.';
  }
  int32_t run(int32_t kind, PARTS_POP_REQUEST* req) { return C_parts_winadmin(kind, 0, 0, 0, 0, req); }
  static std::vector<std::string> log_lines() { return log_; }
  static void keep_log() {
    const auto* w = kq::pop::window(68);
    if (w != nullptr) {
      log_ = w->objects.at(12).lines;
      lit_ = w->objects.at(12).highlights;
      result_ = w->objects.at(13).label;
      enabled_17_ = w->objects.at(17).enabled;
    }
  }
  // A test attention observer keeps the window's state before it closes.
  static void observe(const kq_attention*) { keep_log(); }
  El V;
  Part A, B, C;
  static inline std::vector<std::string> log_;
  static inline std::set<int32_t> lit_;
  static inline std::string result_;
  static inline bool enabled_17_ = false;
};

TEST_F(ModelSearch, NextNextPreviousFindsTheFirstHitAgainWithoutASecondLogLine) {
  kq_attn_set_observer(observe);
  press(68, 14);  // A (by ordinal: the first part)
  press(68, 14);  // B
  press(68, 15);  // A again
  press(68, 16);
  PARTS_POP_REQUEST req{};
  EXPECT_EQ(run(0x200010, &req), 3001);
  kq_attn_set_observer(nullptr);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"KA              .    ", "KB              .    "}));
  EXPECT_EQ(lit_, (std::set<int32_t>{1}));
  EXPECT_EQ(req.w[2], A.e.p);
}

TEST_F(ModelSearch, ChangedKeysRestartAndPreviousAtTheFirstHitShows341) {
  kq_attn_set_observer(observe);
  type(68, 5, "KA");
  press(68, 14);  // A
  press(68, 14);  // C (KA.2)
  type(68, 5, "KB");
  press(68, 14);  // restarts: B
  press(68, 15);  // hit 1: 341, nothing searched
  press(68, 4);
  PARTS_POP_REQUEST req{};
  kq_trace_clear();
  EXPECT_EQ(run(0x200010, &req), 0);
  kq_attn_set_observer(nullptr);
  EXPECT_EQ(req.w[2], B.e.p);
  EXPECT_EQ(log_lines().size(), 3u);
  bool shown = false;
  for (const auto& l : traced("text")) shown = shown || l.find("8/341") != std::string::npos;
  EXPECT_TRUE(shown);
  // The key is remembered for the next window, also the import search.
  char text[257] = {};
  ASSERT_EQ(C_parts_srhfield(2, 0, text), 0);
  EXPECT_STREQ(text, "KB");
  press(70, 13);
  PARTS_POP_REQUEST imp{};
  kq_trace_clear();
  EXPECT_EQ(run(0x200002, &imp), 3001);
  bool again = false;
  for (const auto& l : traced("pop keyin")) again = again || l.find("70/4 \"KB\"") != std::string::npos;
  EXPECT_TRUE(again);
}

TEST_F(ModelSearch, APickFromTheLogThenNextStartsAgain) {
  press(68, 14);  // A
  press(68, 14);  // B
  queue(10, 68, 12, 13, 2);  // B picked from the log
  press(68, 14);  // from the first hit again: A
  press(68, 4);
  PARTS_POP_REQUEST req{};
  EXPECT_EQ(run(0x200010, &req), 0);
  EXPECT_EQ(req.w[2], A.e.p);
}

TEST_F(ModelSearch, ModeZeroHasTheActiveButtonGreyedUntilAHit) {
  // Greyed at first: a press is dropped; after a hit it ends with 3002.
  kq_attn_set_observer(observe);
  press(68, 17);
  press(68, 14);
  press(68, 17);
  PARTS_POP_REQUEST req{};
  kq_trace_clear();
  EXPECT_EQ(run(0x200001, &req), 3002);
  kq_attn_set_observer(nullptr);
  EXPECT_EQ(req.w[1], A.e.m);
  EXPECT_EQ(req.w[2], A.e.p);
  bool dropped = false;
  for (const auto& l : traced("pop event dropped")) dropped = dropped || l.find("68/17") != std::string::npos;
  EXPECT_TRUE(dropped);
}

}  // namespace
