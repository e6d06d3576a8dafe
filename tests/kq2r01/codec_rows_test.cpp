// Packed bilevel rows to and from slines against a pixel-by-pixel model: widths around
// the byte and word edges, bits set beyond the column limit, runs cut at the limit.
#include <gtest/gtest.h>

#include <random>

#include "codec_support.h"
#include "src/kq2r01/rio/tiff_rows.h"

namespace {

TEST(CodecRows, PackedRowsAndSlinesAgreeWithThePixels) {
  std::mt19937 rng(73);
  for (int w : {1, 2, 7, 8, 9, 63, 64, 65, 127, 128, 129, 1000, 65534}) {
    for (int k = 0; k < 20; ++k) {
      std::vector<uint8_t> row((w + 7) / 8 + 8, 0);
      const int density = k % 5;
      for (int x = 0; x < w; ++x)
        if (std::uniform_int_distribution<int>(0, 4)(rng) < density) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      std::vector<uint8_t> bytes(row.begin(), row.begin() + (w + 7) / 8);
      if (w % 8) bytes.back() |= static_cast<uint8_t>(0xFF >> (w % 8));  // beyond the limit
      const codectest::Sline expect = codectest::unpackRow(row.data(), w);
      std::vector<uint16_t> s(2 * (w + 1) + 4, 0x1234);
      const size_t n = kqrio::data_to_sline(bytes.data(), s.data(), w, s.size());
      ASSERT_EQ(codectest::Sline(s.begin(), s.begin() + static_cast<long>(n)), expect) << w;
      ASSERT_EQ(s[n], 0xFFFF);
      ASSERT_EQ(s[n + 1], 0xFFFF);
      // Back to packed bits, with a guard byte behind the row that must stay untouched.
      std::vector<uint8_t> back((w + 7) / 8 + 1, 0);
      back.back() = 0x5A;
      std::vector<uint16_t> wide(s.begin(), s.begin() + static_cast<long>(n));
      wide.insert(wide.end(), {static_cast<uint16_t>(w - 1 < 0 ? 0 : w), 60000, 0xFFFF, 0xFFFF});
      kqrio::sline_to_data(wide.data(), wide.size(), back.data(), w);
      ASSERT_EQ(back.back(), 0x5A) << w;
      back.pop_back();
      ASSERT_EQ(codectest::unpackRow(back.data(), w), expect) << w;
    }
  }
}

TEST(CodecRows, TooSmallASlineGivesAnEmptyLine) {
  const uint8_t row[2] = {0xAA, 0xAA};  // eight runs in 16 columns
  uint16_t s[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(kqrio::data_to_sline(row, s, 16, 6), 0u);
  EXPECT_EQ(s[0], 0xFFFF);
  EXPECT_EQ(s[1], 0xFFFF);
}

}  // namespace
