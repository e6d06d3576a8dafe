// Copying bitmap strings and the masked reads of a picture row (a string of mask words,
// or one word), judged against the row words of a plain picture: tiles, black slots
// (the mask itself) and white slots (nothing), mask words beyond the picture, and the
// returned positions and values.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "src/kq2r01/picture/bitmap_string.h"
#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/tile_ops.h"
#include "support/plain_picture.h"

namespace {

// The memory word of row y, tile column c of the plain picture (white beyond it).
uint32_t rowWordOf(const PlainPicture& p, int y, int c) {
  uint32_t n = 0;
  for (int i = 0; i < 32; ++i) {
    const int x = 32 * c + i;
    if (p.inside(x, y) && p.get(x, y)) n |= 1u << (31 - i);
  }
  return tpNumberToWord(n);
}

// A picture of 5 tile columns: random tiles, a black slot at tile column 1 and a white
// slot at tile column 3 in the first tile row.
PlainPicture testPicture(std::mt19937& rng) {
  PlainPicture p = PlainPicture::random(70, 150, rng);
  p.fillRect(32, 0, 63, 31, true);
  p.fillRect(96, 0, 127, 31, false);
  return p;
}

TEST(PictureBitmapMask, CopyBitmapStringCopiesExactlyItsWords) {
  std::vector<uint32_t> a = {1, 2, 3, 0xFFFFFFFFu, 5}, b(6, 0xABCDu);
  CopyBitmapString(a.data(), b.data(), 4);
  EXPECT_EQ(b, (std::vector<uint32_t>{1, 2, 3, 0xFFFFFFFFu, 0xABCDu, 0xABCDu}));
}

TEST(PictureBitmapMask, StringOfMasksAgainstThePlainRow) {
  std::mt19937 rng(21);
  const PlainPicture plain = testPicture(rng);
  TPicture* p = plain.toTPicture();
  ASSERT_EQ(FillRectangleTPicture(p, 32, 0, 63, 31, 1), 1);  // tile column 1 as a black slot
  ASSERT_TRUE(slotIsBlack(*tpSlot(p, 0, 1)));
  ASSERT_TRUE(slotIsWhite(*tpSlot(p, 0, 3)) || TileIsAllWhite(slotTile(*tpSlot(p, 0, 3))));
  struct Case {
    const char* what;
    int row, first;
    std::vector<uint32_t> mask;  // without the ending zero word
  };
  const Case cases[] = {
      {"whole row, all ones", 5, 0, {~0u, ~0u, ~0u, ~0u, ~0u}},
      {"partial masks from tile 1", 17, 1, {0x0F0F0F0Fu, 0x80000001u, 0xFFFF0000u}},
      {"second tile row", 40, 0, {~0u, 0x12345678u, ~0u, ~0u, ~0u}},
      {"masks beyond the last tile", 3, 3, {~0u, ~0u, ~0u, ~0u}},
      {"a row below the picture's tiles", 96, 0, {~0u, ~0u}},
      {"no mask words", 1, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> mask = c.mask;
    mask.push_back(0);
    std::vector<uint32_t> out(mask.size());
    for (uint32_t& w : out) w = static_cast<uint32_t>(rng()) & 0x01010101u;
    const std::vector<uint32_t> before = out;
    EXPECT_EQ(AndMaskTPictureBitmapString(p, c.row, c.first, mask.data(), out.data()), int(c.mask.size()))
        << c.what;
    for (size_t k = 0; k < c.mask.size(); ++k)
      EXPECT_EQ(out[k], before[k] | (mask[k] & rowWordOf(plain, c.row, c.first + int(k)))) << c.what << " word " << k;
    EXPECT_EQ(out.back(), before.back()) << c.what << ": nothing at the ending zero word";
  }
  FreeTPicture(p);
}

TEST(PictureBitmapMask, OneWordAgainstThePlainRow) {
  std::mt19937 rng(23);
  const PlainPicture plain = testPicture(rng);
  TPicture* p = plain.toTPicture();
  ASSERT_EQ(FillRectangleTPicture(p, 32, 0, 63, 31, 1), 1);
  for (int row : {0, 9, 31, 33, 69}) {
    for (int tile : {0, 1, 2, 3, 4}) {
      for (uint32_t mask : {~0u, 0x00FF00FFu, 0x80000000u}) {
        uint32_t out = 0x10000000u;
        const uint32_t word = rowWordOf(plain, row, tile);
        const uint32_t got = AndMaskTPictureLongword(p, row, tile, mask, &out);
        if (word == 0) {
          EXPECT_EQ(got, 0u) << row << " " << tile;
          EXPECT_EQ(out, 0x10000000u) << "a white word leaves out unchanged";
        } else {
          EXPECT_EQ(got, mask & word) << row << " " << tile;
          EXPECT_EQ(out, 0x10000000u | (mask & word)) << row << " " << tile;
        }
      }
    }
  }
  uint32_t out = 7;
  EXPECT_EQ(AndMaskTPictureLongword(p, 0, 5, ~0u, &out), 0u) << "a tile column beyond the picture";
  EXPECT_EQ(AndMaskTPictureLongword(p, -1, 0, ~0u, &out), 0u);
  EXPECT_EQ(out, 7u);
  FreeTPicture(p);
}

}  // namespace
