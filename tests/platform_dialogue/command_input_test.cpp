// The command blocks and the key-in readers of the dialogue stand-in: blocks close only
// innermost first and the last menu block forgets the menus' items; numbers, whole
// numbers, texts and angles read from the last key-in, with nothing read from words that
// are not finite numbers or from an attention that is not a key-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"

namespace {

class CommandInput : public ::testing::Test {
 protected:
  void SetUp() override { kq_dialogue_reset(); }
  void TearDown() override { kq_dialogue_reset(); }
  void typed(const std::string& text) {
    kq_attention a{};
    a.kind = KQ_ATTN_KEYIN;
    text.copy(a.text, KQ_ATTN_TEXT_MAX);
    kq_attn_push(&a);
    DLM_attn_attn(4, nullptr);
  }
};

TEST_F(CommandInput, BlocksCloseInnermostFirstAndTheLastMenuBlockForgetsItems) {
  EXPECT_EQ(DLM_menu_setblock(11), 0);
  EXPECT_EQ(DLM_menu_setblock(16), 0);
  DLM_menu_change(26, 1, 2);
  EXPECT_EQ(DLM_menu_endblock(11), 1);  // not the innermost: refused
  EXPECT_EQ(kq_dlg_block_depth(0), 2);
  EXPECT_EQ(DLM_menu_endblock(16), 0);
  EXPECT_EQ(kq_menu_item_enabled(26, 1, 2), 1);
  DLM_menu_setid(26);
  EXPECT_EQ(DLM_menu_query(1), 2) << "an inner block's close keeps the items";
  EXPECT_EQ(DLM_menu_endblock(11), 0);
  EXPECT_EQ(DLM_menu_query(1), 0) << "the last close forgets them";
  char text[256];
  ASSERT_EQ(kq_menu_describe(26, text, sizeof text), 0);
  EXPECT_STREQ(text, "lit 1=2 greyed");  // as the block closed
  EXPECT_EQ(DLM_msg_endblock(11), 1);  // no message block open
  EXPECT_EQ(kq_dlg_block_opens(0), 2);
  EXPECT_EQ(kq_dlg_block_closes(0), 2);
}

TEST_F(CommandInput, NumbersFromTheLastKeyIn) {
  const struct {
    const char* text;
    int32_t count;
    double first, second;
  } rows[] = {{"110,20", 2, 110, 20}, {"  3  4 ", 2, 3, 4},   {"1e3", 1, 1000, 0}, {"5, nan", 1, 5, 0},
              {"inf", 0, 0, 0},       {"-inf,2", 0, 0, 0},    {"1e400", 0, 0, 0},  {"2x", 0, 0, 0},
              {"", 0, 0, 0},          {"7,8,9", 2, 7, 8}};
  for (const auto& r : rows) {
    typed(r.text);
    int32_t count = -1;
    double v[2] = {0, 0};
    DLM_attn_keydbl(2, &count, v);
    EXPECT_EQ(count, r.count) << r.text;
    if (count >= 1) {
      EXPECT_EQ(v[0], r.first) << r.text;
    }
    if (count >= 2) {
      EXPECT_EQ(v[1], r.second) << r.text;
    }
  }
  const struct {
    const char* text;
    int32_t count, value;
  } ints[] = {{"12", 1, 12}, {"-3", 1, -3}, {"1.5", 0, 0}, {"3000000000", 0, 0}, {"nan", 0, 0}};
  for (const auto& r : ints) {
    typed(r.text);
    int32_t count = -1, v = 0;
    DLM_attn_keyint(1, &count, &v);
    EXPECT_EQ(count, r.count) << r.text;
    if (count == 1) {
      EXPECT_EQ(v, r.value) << r.text;
    }
  }
  // Not a key-in: nothing.
  kq_attention yes{};
  yes.kind = KQ_ATTN_YES;
  kq_attn_push(&yes);
  DLM_attn_attn(8, nullptr);
  int32_t count = -1;
  double v = 0;
  DLM_attn_keydbl(1, &count, &v);
  EXPECT_EQ(count, 0);
}

TEST_F(CommandInput, TextsCutOnWholeCharactersAndAngles) {
  typed("a\x82\xa0z");  // one double-byte character between two single-byte ones
  char buf[8];
  int32_t len = 0;
  DLM_attn_keychar(3, &len, buf);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(std::string(buf), "a\x82\xa0");
  DLM_attn_keychar(2, &len, buf);
  EXPECT_EQ(len, 1);
  EXPECT_EQ(std::string(buf), "a");

  typed("90");
  double rad = 0, deg = 0;
  int32_t st = -1;
  DLM_attn_keyang(&rad, &deg, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(deg, 90.0);
  EXPECT_NEAR(rad, M_PI / 2, 1e-15);
  typed("east");
  DLM_attn_keyang(&rad, &deg, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(deg, 90.0) << "an unreadable angle keeps the last";

  kq_attention pick{};
  pick.kind = KQ_ATTN_PICK;
  kq_attn_push(&pick);
  DLM_attn_attn(1, nullptr);
  DLM_attn_keychar(8, &len, buf);
  EXPECT_EQ(len, -1);
}

}  // namespace
