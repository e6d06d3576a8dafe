// Runs in and out of tiled pictures, spans and pixel counts, against the plain picture.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"

namespace {

std::vector<std::pair<int, int>> readRuns(TPicture* p, int row, int x0, int x1) {
  sline* s = alloc_sline(int(p->columns) + 66);
  ReadTPictureColorReversalTable(p, row, s, x0, x1, nullptr);
  std::vector<std::pair<int, int>> out;
  for (int i = 0; s[i] != -1; i += 2) out.push_back({s[i], s[i + 1]});
  free_sline(s);
  return out;
}

}  // namespace

TEST(PictureRows, AllocSlineRefusesTooManyEntries) {
  sline* s = alloc_sline(32767);
  ASSERT_NE(s, nullptr);
  free_sline(s);
  RasterErrorStatus = 0;
  EXPECT_EQ(alloc_sline(32768), nullptr);
  EXPECT_EQ(RasterErrorStatus, 9);
}

TEST(PictureRows, ReadsClippedRuns) {
  TPicture* p = AllocTPicture(40, 200);
  ASSERT_TRUE(WriteSliceTPicture(p, 3, 0, 100, 1));
  EXPECT_EQ(readRuns(p, 3, 40, 70), (std::vector<std::pair<int, int>>{{40, 71}}));
  EXPECT_EQ(readRuns(p, 3, 0, 100), (std::vector<std::pair<int, int>>{{0, 101}}));
  EXPECT_TRUE(readRuns(p, 4, 0, 199).empty());
  sline* s = alloc_sline(10);
  sline* end = nullptr;
  ReadTPictureColorReversalTable(p, 4, s, 0, 199, &end);
  EXPECT_EQ(end, s + 1);
  ReadTPictureColorReversalTable(p, 3, s, 0, 199, &end);
  EXPECT_EQ(end, s + 1);
  EXPECT_EQ(*end, 101);
  free_sline(s);
  FreeTPicture(p);
}

TEST(PictureRows, PaintingTheSlotColourAllocatesNothing) {
  TPicture* p = AllocTPicture(64, 64);
  *tpSlot(p, 0, 1) = kTPictureBlackSlot;
  const sline black[] = {40, 50, 5, 5, -1, -1};
  ASSERT_TRUE(WriteColorReversalTableTPicture(p, 2, black, 1));
  EXPECT_EQ(*tpSlot(p, 0, 1), kTPictureBlackSlot);
  const sline white[] = {0, 20, -1, -1};
  ASSERT_TRUE(WriteColorReversalTableTPicture(p, 2, white, 0));
  EXPECT_EQ(*tpSlot(p, 0, 0), kTPictureWhiteSlot);
  FreeTPicture(p);
}

TEST(PictureRows, RandomRunsMatchThePlainPicture) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 30; ++trial) {
    const int rows = 1 + int(rng() % 150), cols = 1 + int(rng() % 300);
    TPicture* p = AllocTPicture(uint32_t(rows), uint32_t(cols));
    PlainPicture plain(rows, cols);
    for (int k = 0; k < 200; ++k) {
      const int y = int(rng() % uint32_t(rows));
      const int colour = int(rng() % 2);
      if (rng() % 3 == 0) {
        const int a = int(rng() % uint32_t(cols)), b = a + int(rng() % 80);
        ASSERT_TRUE(WriteSliceTPicture(p, y, a, b, colour));
        plain.span(y, a, b, colour == 1);
      } else if (rng() % 2 == 0) {
        std::vector<sline> s;
        int x = int(rng() % 20);
        while (x < cols) {
          const int e = std::min(cols, x + int(rng() % 40));
          s.push_back(sline(x));
          s.push_back(sline(e));
          plain.span(y, x, e - 1, colour == 1);
          x = e + int(rng() % 40);
        }
        s.push_back(-1);
        s.push_back(-1);
        ASSERT_TRUE(WriteColorReversalTableTPicture(p, y, s.data(), colour));
      } else {
        const int c = int(rng() % uint32_t(cols));
        const int a = int(rng() % uint32_t(rows)), b = std::min(rows, a + int(rng() % 70));
        const sline s[] = {sline(a), sline(b), -1, -1};
        ASSERT_TRUE(WriteMirrorColorReversalTableTPicture(p, c, s, colour));
        for (int r = a; r < b; ++r) plain.set(c, r, colour == 1);
      }
    }
    ASSERT_EQ(PlainPicture::fromTPicture(p).firstDifference(plain), "");
    EXPECT_EQ(PlainPicture::blackPadding(p), 0);
    for (int k = 0; k < 50; ++k) {
      const int y = int(rng() % uint32_t(rows));
      const int a = int(rng() % uint32_t(cols)), b = a + int(rng() % uint32_t(cols - a));
      ASSERT_EQ(readRuns(p, y, a, b), plain.runs(y, a, b)) << y << " " << a << " " << b;
      const int y1 = y + int(rng() % 40);
      int32_t total, black, white;
      ASSERT_EQ(BitCountTPicture(p, y, y1, a, b, &total, &black, &white), 1);
      const int yc = std::min(y1, rows - 1);
      EXPECT_EQ(total, (b - a + 1) * (yc - y + 1));
      EXPECT_EQ(black, plain.blackCount(a, y, b, y1));
      EXPECT_EQ(white, total - black);
      EXPECT_EQ(BitCheckTPicture(p, y, y1, a, b), black > 0 ? 1 : 0);
    }
    FreeTPicture(p);
  }
}
