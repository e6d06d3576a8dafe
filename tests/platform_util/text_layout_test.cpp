// The one layout of text elements: what C_cptxt_maktxt writes (position in words 3-6,
// the code as sub type, the characters from word 16) is what brktxt, the character
// reader, the rewrite and the note frame read back, for single-byte, double-byte and
// mode-10 texts and at the word boundaries.
#include <cstring>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqut_analysis.h"
#include "kq/kqut_parts.h"
#include "kq/kqut_text.h"
#include "platform/dialogue/ssr.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class TextLayout : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    open_model();
    saved_mode_ = KANJI.w[8];
  }
  void TearDown() override {
    KANJI.w[8] = saved_mode_;
    ModelTest::TearDown();
  }
  static El make(const std::string& text, int32_t code, int32_t* status = nullptr) {
    KANJI.w[8] = code;
    const double at[2] = {12.5, -3};
    El e;
    int32_t st = -1;
    C_cptxt_maktxt(0, nullptr, at, nullptr, static_cast<int32_t>(text.size()), text.data(), e.ep(), &st);
    if (status) *status = st;
    return e;
  }
  static std::string chars(const El& e) {
    int32_t n = -1;
    EXPECT_EQ(kq_text_chars(e.ep(), nullptr, 0, &n), 0);
    std::string s(static_cast<size_t>(n), '?');
    EXPECT_EQ(kq_text_chars(e.ep(), s.data(), n, &n), 0);
    return s;
  }
  int32_t saved_mode_ = 0;
};

TEST_F(TextLayout, MadeTextsReadBackWhole) {
  const std::string mode10("\0A\0B\0C", 6);
  struct Case {
    std::string text;
    int32_t code;
    int32_t words;  // data words of the element
  } cases[] = {{"", 0, 16},           {"A", 0, 17},       {"ABCD", 0, 17},  {"ABCDE", 0, 18},
               {"\x82\xa0Z", 10, 17}, {mode10, 10, 18}, {"  X  ", 0, 18}, {std::string(512, 'W'), 0, 144}};
  for (const Case& c : cases) {
    int32_t st = -1;
    El e = make(c.text, c.code, &st);
    ASSERT_EQ(st, 0) << c.text;
    EXPECT_EQ(C_mgqry_getdleng(e.ep()), c.words) << c.text;
    EXPECT_EQ(C_mgqry_getsgt(e.ep()), c.code) << "the code is the sub type";
    std::vector<int32_t> record(16, -1);
    ASSERT_EQ(C_mgqry_retrve_l(e.ep(), 16, 0, record.data()), 0);
    double at[2];
    std::memcpy(at, &record[3], sizeof at);
    EXPECT_EQ(at[0], 12.5);
    EXPECT_EQ(at[1], -3);
    for (int32_t w : {0, 1, 2, 7, 8, 9, 10, 11, 12, 13, 14, 15}) EXPECT_EQ(record[static_cast<size_t>(w)], 0) << w;
    EXPECT_EQ(chars(e), c.text);
    // brktxt 3: at most 256 bytes, a zero byte after them, the text record.
    char text[257 + 8];
    std::memset(text, 'x', sizeof text);
    int32_t rec[16] = {}, n = -1, bst = -1;
    C_cptxt_brktxt(3, e.ep(), rec, nullptr, nullptr, &n, text, &bst);
    if (c.text.empty()) {
      EXPECT_EQ(bst, 0);
      EXPECT_EQ(n, 0);
      continue;
    }
    ASSERT_EQ(bst, 0);
    const std::string head = c.text.substr(0, 256);
    EXPECT_EQ(std::string(text, static_cast<size_t>(n)), head);
    EXPECT_EQ(text[n], '\0');
    EXPECT_EQ(rec[0], 1000);
    EXPECT_EQ(rec[1], c.code);
  }
  int32_t st = -1;
  make(std::string(513, 'W'), 0, &st);
  EXPECT_EQ(st, 300) << "longer than a text holds";
}

TEST_F(TextLayout, RewritesStayInTheirRoomAndTheFrameFollowsTheCount) {
  El e = make("ABCDEFGH", 0);
  ASSERT_EQ(kq_text_rewrite(e.ep(), "XY", 2), 0);
  EXPECT_EQ(chars(e), "XY") << "the rest of the room is zeroed";
  EXPECT_EQ(kq_text_rewrite(e.ep(), "123456789", 9), 1) << "no room";
  EXPECT_EQ(chars(e), "XY") << "nothing written";
  int32_t n = 0;
  C_cptxt_modtxt(3, e.ep(), nullptr, nullptr, nullptr, &(n = 7), const_cast<char*>("PQRSTUV"), &n);
  EXPECT_EQ(chars(e), "PQRSTUV");

  // The note frame: count x width + gaps, from the position.
  kq_blk_TXTDF saved;
  std::memcpy(&saved, &TXTDF, sizeof saved);
  const double sizes[3] = {4.0, 2.0, 1.0};  // height, character width, gap
  std::memcpy(TXTDF.b, sizes, sizeof sizes);
  double corners[8];
  ASSERT_EQ(SSR_ssr_GetNoteInfo(e.ep(), corners), 0);
  const double right = 12.5 + 7 * 2.0 + 6 * 1.0;
  EXPECT_EQ(std::vector<double>(corners, corners + 8), (std::vector<double>{12.5, -3, right, -3, right, 1, 12.5, 1}));
  std::memcpy(&TXTDF, &saved, sizeof saved);

  El point = make_point(0, 0);
  EXPECT_EQ(kq_text_chars(point.ep(), nullptr, 0, &n), 1);
  EXPECT_EQ(n, 0);
  El short_text = make_doubles(1000, {1, 2, 3});  // six words: no room for the record
  EXPECT_EQ(kq_text_chars(short_text.ep(), nullptr, 0, &n), 1);
  EXPECT_EQ(SSR_ssr_GetNoteInfo(short_text.ep(), corners), 1);
}

}  // namespace
