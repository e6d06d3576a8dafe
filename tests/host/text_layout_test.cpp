// The host's one text layout (host/text_layout.h): one character position per byte or
// per two-byte unit, blanks kept in place, double-byte characters converted and the
// box covering every position at the text's height and angle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/text_layout.h"

namespace {

using kq::host::text::Layout;
using kq::host::text::Style;
using kq::host::text::lay_out;

Style style(double angle_deg = 0) {
  Style s;
  s.height = 3, s.width = 2, s.pitch = 2.5, s.angle = angle_deg * M_PI / 180, s.offset = 0;
  return s;
}

struct Case {
  const char* what;
  std::string bytes;
  int32_t code;
  int32_t positions;
  std::vector<std::string> glyphs;  // the characters in position order
  std::vector<double> starts;       // each glyph's cell start along the line
};

TEST(HostTextLayout, OneGlyphACharacterPositionBlanksKept) {
  const Case cases[] = {
      {"single-byte text, repeated blanks kept", "A  B", 0, 4, {"A", " ", " ", "B"}, {0, 2.5, 5, 7.5}},
      {"a double-byte character in single-byte text spans two positions", "X\x88\x9FY", 0, 4,
       {"X", "\xE4\xBA\x9C", "Y"}, {0, 2.5, 7.5}},
      {"text mode 10: two-byte units, one position each", std::string("\x8E\xAF\0=\x81\x40", 6), 10, 3,
       {"\xE8\xAD\x98", "=", "\xE3\x80\x80"}, {0, 2.5, 5}},
      {"empty text", "", 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    const Layout l = lay_out(style(), 10, 20, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.code);
    EXPECT_EQ(l.positions, c.positions) << c.what;
    ASSERT_EQ(l.glyphs.size(), c.glyphs.size()) << c.what;
    for (size_t i = 0; i < c.glyphs.size(); ++i) {
      EXPECT_EQ(l.glyphs[i].utf8, c.glyphs[i]) << c.what << " glyph " << i;
      EXPECT_NEAR(l.glyphs[i].x, 10 + c.starts[i], 1e-9) << c.what << " glyph " << i;
      EXPECT_NEAR(l.glyphs[i].y, 20, 1e-9) << c.what << " glyph " << i;
    }
  }
}

// Two lines of a note laid out with the same style keep their columns: the k-th
// position of a Japanese line in mode 10 starts where the k-th byte of an English line
// of the same position count does.
TEST(HostTextLayout, JapaneseAndEnglishLinesShareTheirColumns) {
  const std::string english = "ID  WT";
  const std::string japanese("\x8E\xAF\x95\xCA\0 \0 \0W\0T", 12);
  const Layout a = lay_out(style(), 0, 0, english.data(), 6, 0);
  const Layout b = lay_out(style(), 0, -4.5, japanese.data(), 12, 10);
  ASSERT_EQ(a.positions, b.positions);
  EXPECT_NEAR(a.corners[2], b.corners[2], 1e-9);  // both end at the same x
  EXPECT_NEAR(a.glyphs[4].x, b.glyphs[4].x, 1e-9);
}

// The box runs from the first position's start to the last one's end, one height up,
// turned with the text: a text at 90 degrees stands upright from its position.
TEST(HostTextLayout, TheBoxTurnsWithTheText) {
  const std::string t = "ABC";
  const Layout flat = lay_out(style(), 1, 2, t.data(), 3, 0);
  const double flat_box[8] = {1, 2, 1 + 2 * 2.5 + 2, 2, 8, 5, 1, 5};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(flat.corners[i], flat_box[i], 1e-9) << i;
  const Layout up = lay_out(style(90), 1, 2, t.data(), 3, 0);
  const double up_box[8] = {1, 2, 1, 9, -2, 9, -2, 2};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(up.corners[i], up_box[i], 1e-9) << i;
  EXPECT_NEAR(up.glyphs[2].x, 1, 1e-9);
  EXPECT_NEAR(up.glyphs[2].y, 7, 1e-9);
}

}  // namespace
