// Runs in and out of tiled pictures, spans and pixel counts, against the plain picture.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"

namespace {

// Returns the runs of row y limited to columns x0..x1 inclusive, as pairs of a start and an
// exclusive end. A row of alternating pixels needs about one entry per column, so the buffer grows
// with the picture's width and has room for the terminator.
std::vector<std::pair<int, int>> readRuns(TPicture* p, int row, int x0, int x1) {
  sline* s = alloc_sline(int(p->columns) + 66);
  ReadTPictureColorReversalTable(p, row, s, x0, x1, nullptr);
  std::vector<std::pair<int, int>> out;
  for (int i = 0; s[i] != -1; i += 2) out.push_back({s[i], s[i + 1]});
  free_sline(s);
  return out;
}

}  // namespace

// 32767 entries are the most a run buffer may have; one more gives null and error 9.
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
  // The slice covers columns 0..100 with both ends included, while a run's end is exclusive:
  // clipped to 40..70 it reads as 40, 71.
  EXPECT_EQ(readRuns(p, 3, 40, 70), (std::vector<std::pair<int, int>>{{40, 71}}));
  EXPECT_EQ(readRuns(p, 3, 0, 100), (std::vector<std::pair<int, int>>{{0, 101}}));
  EXPECT_TRUE(readRuns(p, 4, 0, 199).empty());
  sline* s = alloc_sline(10);
  sline* end = nullptr;
  ReadTPictureColorReversalTable(p, 4, s, 0, 199, &end);
  // The end pointer is s + 1 for an empty row and for a row with one run alike, so it cannot tell
  // them apart; the first entry being -1 does. With a run it points at the last run's end, here
  // 101.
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
  // Columns 40..49 lie in the second tile, which is already uniformly black. The run 5, 5 is empty
  // and must not turn the white first slot into a real tile.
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
        // b is inclusive and may lie up to 79 columns past a, beyond the right edge, so this also
        // covers clipping.
        const int a = int(rng() % uint32_t(cols)), b = a + int(rng() % 80);
        ASSERT_TRUE(WriteSliceTPicture(p, y, a, b, colour));
        plain.span(y, a, b, colour == 1);
      } else if (rng() % 2 == 0) {
        std::vector<sline> s;
        int x = int(rng() % 20);
        while (x < cols) {
          // The length may be 0 and so may the gap to the next run, which yields empty runs and
          // runs that touch. The plain picture takes an inclusive end, hence e - 1.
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
        // The mirrored write paints down a column: the runs count rows, and column c stays fixed.
        const int c = int(rng() % uint32_t(cols));
        const int a = int(rng() % uint32_t(rows)), b = std::min(rows, a + int(rng() % 70));
        const sline s[] = {sline(a), sline(b), -1, -1};
        ASSERT_TRUE(WriteMirrorColorReversalTableTPicture(p, c, s, colour));
        for (int r = a; r < b; ++r) plain.set(c, r, colour == 1);
      }
    }
    ASSERT_EQ(PlainPicture::fromTPicture(p).firstDifference(plain), "");
    // Spans that ran past the edge must not leave black in the tile area outside the picture,
    // where the comparison above may not look.
    EXPECT_EQ(PlainPicture::blackPadding(p), 0);
    for (int k = 0; k < 50; ++k) {
      const int y = int(rng() % uint32_t(rows));
      // a is below cols, so the modulus is at least 1 and b stays within the last column.
      const int a = int(rng() % uint32_t(cols)), b = a + int(rng() % uint32_t(cols - a));
      ASSERT_EQ(readRuns(p, y, a, b), plain.runs(y, a, b)) << y << " " << a << " " << b;
      const int y1 = y + int(rng() % 40);
      int32_t total, black, white;
      ASSERT_EQ(BitCountTPicture(p, y, y1, a, b, &total, &black, &white), 1);
      // y1 may pass the last row and the count is clipped there: with 50 rows, rows 40..60 count
      // as 10.
      const int yc = std::min(y1, rows - 1);
      EXPECT_EQ(total, (b - a + 1) * (yc - y + 1));
      EXPECT_EQ(black, plain.blackCount(a, y, b, y1));
      EXPECT_EQ(white, total - black);
      EXPECT_EQ(BitCheckTPicture(p, y, y1, a, b), black > 0 ? 1 : 0);
    }
    FreeTPicture(p);
  }
}

namespace {
// Builds a run list with its closing pair of -1. The 8 zeros behind it keep a small overrun of the
// terminator inside the vector.
std::vector<sline> S(std::initializer_list<int> v) {
  std::vector<sline> out;
  for (int x : v) out.push_back(sline(x));
  out.push_back(-1);
  out.push_back(-1);
  out.resize(out.size() + 8, 0);
  return out;
}
std::vector<int> pairsOf(const sline* s) {
  std::vector<int> out;
  for (int i = 0; s[i] != -1; ++i) out.push_back(s[i]);
  return out;
}
}  // namespace

TEST(PictureRows, SlineOperations) {
  std::vector<sline> out(64);
  auto in = S({5, 5, 8, 10, 10, 12, 20, 21});
  pack_sline(in.data(), out.data());
  // The empty run 5, 5 is widened to one pixel, and 8, 10 and 10, 12 join because they touch.
  EXPECT_EQ(pairsOf(out.data()), (std::vector<int>{5, 6, 8, 12, 20, 21}));
  struct OrCase { std::vector<sline> a, b; std::vector<int> expect; };
  // Runs that meet at 10 merge, while 5 and 6 leave column 5 white and stay apart.
  const OrCase cases[] = {{S({0, 10}), S({10, 20}), {0, 20}},
                          {S({0, 5}), S({6, 9}), {0, 5, 6, 9}},
                          {S({}), S({3, 4}), {3, 4}},
                          {S({2, 30}), S({0, 3, 10, 12, 40, 41}), {0, 30, 40, 41}}};
  for (const OrCase& c : cases) {
    or_sline(c.a.data(), c.b.data(), out.data());
    EXPECT_EQ(pairsOf(out.data()), c.expect);
  }
  auto sc = S({3, 9, 100, 201});
  // The factor is in units of 1/32768, so 16384 halves and 65536 doubles. Halves are cut off: 3
  // gives 1, 9 gives 4 and 201 gives 100.
  scale_sline(sc.data(), 16384);
  EXPECT_EQ(pairsOf(sc.data()), (std::vector<int>{1, 4, 50, 100}));
  EXPECT_EQ(sc[4], -1);  // the terminator is left alone
  auto big = S({3, 9});
  scale_sline(big.data(), 65536);
  EXPECT_EQ(pairsOf(big.data()), (std::vector<int>{6, 18}));
  EXPECT_EQ(big[2], -1);
  auto tr = S({3, 9});
  translate_sline(tr.data(), -3);
  EXPECT_EQ(pairsOf(tr.data()), (std::vector<int>{0, 6}));
  auto clip = S({10, 20, 30, 90});
  // Each entry becomes 2 * x - 30, held within 0..100: 10 gives -10 and so 0, 20 gives 10, 30
  // stays 30, and 90 gives 150 and so 100.
  scale_and_clip_sline(clip.data(), out.data(), 2.0, 30.0, 100);
  EXPECT_EQ(pairsOf(out.data()), (std::vector<int>{0, 10, 30, 100}));
}

TEST(PictureRows, CountsOverUniformSlots) {
  TPicture* p = AllocTPicture(64, 64);
  *tpSlot(p, 1, 1) = kTPictureBlackSlot;
  int32_t total = -1, black = -1, white = -1;
  // The area lies wholly inside the uniform black slot, which has no pixels of its own to count,
  // so the 10 x 10 result must come from the slot's colour.
  ASSERT_EQ(BitCountTPicture(p, 40, 49, 40, 49, &total, &black, &white), 1);
  EXPECT_EQ(total, 100);
  EXPECT_EQ(black, 100);
  EXPECT_EQ(white, 0);
  // An area right of the picture is no failure: the call returns 1 and sets all three counts to 0,
  // replacing the earlier values.
  ASSERT_EQ(BitCountTPicture(p, 0, 10, 64, 70, &total, &black, &white), 1);
  EXPECT_EQ(total + black + white, 0);
  EXPECT_EQ(BitCheckTPicture(p, 0, 10, 64, 70), 0);
  EXPECT_EQ(BitCheckTPicture(p, 0, 40, 0, 40), 1);
  // Each count pointer may be null.
  EXPECT_EQ(BitCountTPicture(p, 0, 1, 0, 1, nullptr, nullptr, nullptr), 1);
  FreeTPicture(p);
}
