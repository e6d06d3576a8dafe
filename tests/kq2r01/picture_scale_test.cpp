// Bitmap strings, scale tables, picture scaling, window resampling and display.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "src/kq2r01/picture/bitmap_string.h"
#include "src/kq2r01/picture/scale.h"
#include "src/kq2r01/picture/sline.h"
#include "support/plain_picture.h"

namespace {

// Takes the bytes in memory order, so the expected words hold whatever the host's byte order. Byte
// a covers pixels 0 to 7 with its high bit leftmost: 0x08 in byte d is pixel 24 + 4 = 28.
uint32_t bytesWord(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t v[4] = {a, b, c, d};
  uint32_t w;
  std::memcpy(&w, v, 4);
  return w;
}

// Walks (first, last) pairs until -1 stands where a run would start, so an empty row gives an
// empty vector.
std::vector<std::pair<int, int>> runsOf(const sline* s) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; s[i] != -1; i += 2) out.push_back({s[i], s[i + 1]});
  return out;
}

// Collects what a window or display hands out, row by row.
struct Collector {
  // Runs of one row, at the same position as its number in rowNumbers; both callbacks push to the
  // two vectors together.
  std::vector<std::vector<std::pair<int, int>>> rows;
  std::vector<int> rowNumbers;
};
// The callbacks take no context argument, so they find their target here. A test must point it at
// a live Collector before any window or display call.
Collector* collector = nullptr;
sline* collectRuns(sline* runs, int row) {
  collector->rows.push_back(runsOf(runs));
  collector->rowNumbers.push_back(row);
  return runs;
}
// Called once per run, not per row, so a change of row number opens a new entry. A row without
// runs leaves no entry, unlike in collectRuns.
void collectDraw(int first, int last, int row) {
  if (collector->rowNumbers.empty() || collector->rowNumbers.back() != row) {
    collector->rows.emplace_back();
    collector->rowNumbers.push_back(row);
  }
  collector->rows.back().push_back({first, last});
}
int interruptAtOnce() { return 1; }

}  // namespace

TEST(PictureBitmapString, SizesAndShift) {
  EXPECT_EQ(CalcBitmapStringSize(32), 1);
  EXPECT_EQ(CalcBitmapStringSize(33), 2);
  // The black pixels 24 to 39 straddle the word boundary; moved 8 to the left they are 16 to 31,
  // which empties the second word.
  uint32_t s[2] = {bytesWord(0, 0, 0, 0xFF), bytesWord(0xFF, 0, 0, 0)};
  ShiftBitmapString(s, 2, 8);
  EXPECT_EQ(s[0], bytesWord(0, 0, 0xFF, 0xFF));
  EXPECT_EQ(s[1], 0u);
}

TEST(PictureBitmapString, HalvingTableOrsPixelPairs) {
  const uint8_t* t = tpByteReduction(4);
  for (int b = 0; b < 256; ++b) {
    int expect = 0;
    // Bits 7-2k and 6-2k of the source byte form pair k, and its result is bit 8 >> k of a
    // four-bit value. For b = 0x10 only pair 1 is set, giving 4.
    for (int k = 0; k < 4; ++k)
      if ((b >> (6 - 2 * k)) & 3) expect |= 8 >> k;
    ASSERT_EQ(t[b], expect) << b;
  }
  SetUpBitmapScaling(0, 63, 0, 31);
  const BitmapScaleTables tables = tpBitmapScaleTables();
  for (int j = 0; j < 8; ++j) EXPECT_EQ(tables.nr_bits[j], 4);
  // Source pixels 0 and 1 share output pixel 0, pixel 15 goes to 7 and pixel 56 to 28. The index
  // holds the byte offsets of the words to scale, closed by -1.
  uint32_t src[2] = {bytesWord(0xC0, 0x01, 0, 0), bytesWord(0, 0, 0, 0x80)};
  const int16_t index[] = {0, 4, -1};
  uint32_t out[2] = {0, 0};
  ScaleBitmapString(src, index, out);
  EXPECT_EQ(out[0], bytesWord(0x81, 0x00, 0x00, 0x08));  // pixels 0, 7 and 28
}

TEST(PictureBitmapString, RowTransfersMatchThePlainPicture) {
  std::mt19937 rng(6);
  PlainPicture plain = PlainPicture::random(64, 150, rng);
  TPicture* p = plain.toTPicture();
  sline* runs = alloc_sline(400);
  for (int y = 0; y < 64; ++y) {
    // a is at most 149, so the divisor is at least 1 and b stays within the 150 columns.
    const int a = int(rng() % 150), b = a + int(rng() % uint32_t(150 - a));
    std::vector<uint32_t> s(8, 0);
    std::vector<int16_t> index(20);
    ReadTPictureBitmapString(p, y, a, b, index.data(), s.data());
    // The string starts with the picture word that holds column a, so a sits at bit a % 32. After
    // the shift it is pixel 0, which is why the expected runs are moved back by a.
    ShiftBitmapString(s.data(), 8, int16_t(a % 32));
    ReadBitmapString(s.data(), runs, 0, b - a);
    auto expect = plain.runs(y, a, b);
    for (auto& r : expect) r = {r.first - a, r.second - a};
    ASSERT_EQ(runsOf(runs), expect) << y;
    // Merging rows y..y+5 ORs them.
    std::fill(s.begin(), s.end(), 0);
    MergeTPictureBitmapString(p, y, std::min(63, y + 5), 0, 149, nullptr, s.data());
    PlainPicture merged(1, 150);
    for (int r = y; r <= std::min(63, y + 5); ++r)
      for (int x = 0; x < 150; ++x)
        if (plain.get(x, r)) merged.set(x, 0, true);
    ReadBitmapString(s.data(), runs, 0, 149);
    ASSERT_EQ(runsOf(runs), merged.runs(0, 0, 149));
  }
  // Inserting a zero word into a white slot allocates nothing.
  TPicture* w = AllocTPicture(32, 64);
  const uint32_t zeroWords[2] = {0, 0};
  ASSERT_EQ(InsertBitmapStringTPicture(w, 3, 0, zeroWords, 2), 1);
  EXPECT_EQ(*tpSlot(w, 0, 0), kTPictureWhiteSlot);
  free_sline(runs);
  FreeTPicture(p);
  FreeTPicture(w);
}

TEST(PictureBitmapString, DisplayMergeSamplesTheFirstRow) {
  TPicture* p = AllocTPicture(64, 32);
  // The two runs lie in different tile rows of one 41-row group, so only a merge of the whole
  // group picks up columns 10 to 12.
  ASSERT_TRUE(WriteSliceTPicture(p, 0, 0, 3, 1));
  ASSERT_TRUE(WriteSliceTPicture(p, 40, 10, 12, 1));
  uint32_t a = 0, b = 0;
  int16_t index[4];
  MergeTPictureBitmapStringForDisplay(p, 0, 40, 0, 31, index, &a);
  MergeTPictureBitmapString(p, 0, 40, 0, 31, index, &b);
  EXPECT_EQ(a, TPictureRunMask(0, 4));
  EXPECT_EQ(b, TPictureRunMask(0, 4) | TPictureRunMask(10, 3));
  FreeTPicture(p);
}

TEST(PictureScale, UnitFactorsAddARowAndAColumn) {
  std::mt19937 rng(2);
  PlainPicture plain = PlainPicture::random(50, 70, rng);
  TPicture* p = plain.toTPicture();
  TPicture* s = ScaleTPicture(p, 1, 1, 1);
  ASSERT_NE(s, nullptr);
  // The size is the scaled size plus one, cut to an integer: 50 * 1 + 1 = 51. Only the 50 x 70
  // source area is compared below.
  EXPECT_EQ(s->rows, 51u);
  EXPECT_EQ(s->columns, 71u);
  PlainPicture got = PlainPicture::fromTPicture(s);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 70; ++x) ASSERT_EQ(got.get(x, y), plain.get(x, y));
  FreeTPicture(s);
  FreeTPicture(p);
}

// Halving both ways: output pixel (c, r) is the OR of source rows 2r..2r+2 and columns
// 2c, 2c+1, exactly.
TEST(PictureScale, HalvingOrsTheSourcePixels) {
  std::mt19937 rng(3);
  PlainPicture plain = PlainPicture::random(96, 160, rng, 0.05);
  TPicture* p = plain.toTPicture();
  TPicture* s = ScaleTPicture(p, 0.5, 0.5, 1);
  ASSERT_NE(s, nullptr);
  PlainPicture got = PlainPicture::fromTPicture(s);
  for (int r = 0; r < 48; ++r)
    for (int c = 0; c < 80; ++c) {
      bool any = false;
      // Neighbouring groups share a row: output row 1 takes source rows 2 to 4, and row 4 also
      // opens output row 2. For r = 47 the third row would be 96, so the range is cut at 95.
      for (int y = 2 * r; y <= std::min(95, 2 * r + 2); ++y) any = any || plain.get(2 * c, y) || plain.get(2 * c + 1, y);
      ASSERT_EQ(got.get(c, r), any) << c << "," << r;
    }
  FreeTPicture(s);
  FreeTPicture(p);
}

// Any reduction keeps every black source pixel black in (or next to, by the rounding
// of the scale tables) its output pixel; enlargement repeats pixels.
TEST(PictureScale, ReductionKeepsEveryBlackPixel) {
  std::mt19937 rng(4);
  for (int trial = 0; trial < 20; ++trial) {
    const int rows = 20 + int(rng() % 200), cols = 20 + int(rng() % 200);
    // Both factors lie between 0.05 and about 0.96, so every trial is a true reduction.
    const double fy = 0.05 + (rng() % 1000) / 1100.0, fx = 0.05 + (rng() % 1000) / 1100.0;
    PlainPicture plain = PlainPicture::random(rows, cols, rng, 0.02);
    TPicture* p = plain.toTPicture();
    TPicture* s = ScaleTPicture(p, fy, fx, 1);
    ASSERT_NE(s, nullptr);
    PlainPicture got = PlainPicture::fromTPicture(s);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        if (!plain.get(x, y)) continue;
        const int oy = int(y * fy), ox = int(x * fx);
        ASSERT_GT(got.blackCount(ox - 1, oy - 1, ox + 1, oy + 1), 0)
            << "pixel " << x << "," << y << " factors " << fy << "," << fx;
      }
    // An upper bound is needed too, since a wholly black result would pass the check above.
    EXPECT_LE(got.blackCount(), plain.blackCount() * 4 + 4);
    FreeTPicture(s);
    FreeTPicture(p);
  }
  PlainPicture one(10, 10);
  one.set(3, 4, true);
  TPicture* p = one.toTPicture();
  TPicture* s = ScaleTPicture(p, 2, 2, 0);
  ASSERT_NE(s, nullptr);
  // Pixel (3,4) becomes columns 6 to 7 of rows 8 to 9; the total count then shows that nothing
  // else turned black.
  EXPECT_EQ(PlainPicture::fromTPicture(s).blackCount(6, 8, 7, 9), 4);
  EXPECT_EQ(PlainPicture::fromTPicture(s).blackCount(), 4);
  FreeTPicture(s);
}

TEST(PictureScale, WindowColumnsAndOffsets) {
  TPicture* p = AllocTPicture(4, 200);
  for (int r = 0; r < 4; ++r) ASSERT_TRUE(WriteSliceTPicture(p, r, 0, 199, 1));
  sline* runs = alloc_sline(400);
  Collector c;
  collector = &c;
  ASSERT_EQ(ScaleTPictureWindow(p, runs, collectRuns, nullptr, nullptr, 0, 10, 0, 4, 100, 0, 0, 4, 100), 1);
  ASSERT_EQ(c.rows.size(), 4u);
  // Window runs end one past the last pixel: 100 black output columns read {0, 100}, and a single
  // pixel at column 99 reads {99, 100}.
  EXPECT_EQ(c.rows[0], (std::vector<std::pair<int, int>>{{0, 100}}));
  EXPECT_EQ(c.rowNumbers[0], 10);
  // The last source column is 99 for x1 = 100, and 100 for x1 = 100.5.
  TPicture* edge = AllocTPicture(4, 200);
  ASSERT_TRUE(WriteSliceTPicture(edge, 0, 100, 100, 1));
  // Assigning empties the collector in place, so the global pointer still refers to it.
  c = {};
  ASSERT_EQ(ScaleTPictureWindow(edge, runs, collectRuns, nullptr, nullptr, 0, 0, 0, 4, 100, 0, 0, 4, 100), 1);
  // A row without black is still handed out, with an empty run list, so rows[0] exists here.
  EXPECT_TRUE(c.rows[0].empty());
  c = {};
  ASSERT_EQ(ScaleTPictureWindow(edge, runs, collectRuns, nullptr, nullptr, 0, 0, 0, 4, 100, 0, 0, 4, 100.5), 1);
  EXPECT_EQ(c.rows[0], (std::vector<std::pair<int, int>>{{99, 100}}));
  FreeTPicture(edge);
  // Column 40 lands on output column 0 with colf 2, and on column 5 with offset 5.
  TPicture* q = AllocTPicture(4, 200);
  ASSERT_TRUE(WriteSliceTPicture(q, 0, 40, 41, 1));
  c = {};
  ASSERT_EQ(ScaleTPictureWindow(q, runs, collectRuns, nullptr, nullptr, 0, 0, 5, 2, 50, 0, 40, 4, 140), 1);
  EXPECT_EQ(c.rows[0], (std::vector<std::pair<int, int>>{{5, 6}}));
  c = {};
  ASSERT_EQ(ScaleTPictureWindow(q, runs, collectRuns, nullptr, nullptr, 0, 0, 0, 4, 50, 0, 40, 4, 140), 1);
  EXPECT_EQ(c.rows[0], (std::vector<std::pair<int, int>>{{0, 1}}));
  collector = nullptr;
  free_sline(runs);
  FreeTPicture(p);
  FreeTPicture(q);
}

TEST(PictureScale, DisplaySamplesAndStopsOnInterrupt) {
  TPicture* p = AllocTPicture(640, 64);
  // These are the rows that sampling reads, 0, 64 and so on up to 576, each black over the full
  // width, so all ten output rows get an entry.
  for (int r = 0; r < 640; r += 64) ASSERT_TRUE(WriteSliceTPicture(p, r, 0, 63, 1));
  ASSERT_TRUE(WriteSliceTPicture(p, 1, 0, 63, 1));  // inside a group, not its first row
  for (int r = 0; r < 640; r += 64) ASSERT_TRUE(WriteSliceTPicture(p, r + 10, 0, 1, 1));
  Collector c;
  collector = &c;
  // 640 rows into 10: 64 rows per output row, sampled by the group's first row.
  ASSERT_EQ(DisplayTPicture(p, collectDraw, 100, 7, 10, 32, 0, 0, 640, 64), 1);
  ASSERT_EQ(c.rows.size(), 10u);
  // Display runs include their last pixel, unlike the window's: 32 columns from offset 7 end at
  // 38.
  EXPECT_EQ(c.rows[0], (std::vector<std::pair<int, int>>{{7, 38}}));
  EXPECT_EQ(c.rowNumbers[0], 100);
  c = {};
  ScaleTPictureSetDisplayInterrupt(interruptAtOnce);
  // An interrupted display still returns 1; the stop shows only in the single row that was drawn.
  ASSERT_EQ(DisplayTPicture(p, collectDraw, 0, 0, 10, 32, 0, 0, 640, 64), 1);
  EXPECT_EQ(c.rows.size(), 1u);
  c = {};
  ASSERT_EQ(DisplayTPicture(p, collectDraw, 0, 0, 640, 64, 0, 0, 640, 64), 1);  // one source row
  EXPECT_EQ(c.rows.size(), 1u);
  // The interrupt handler outlives this test, so leaving it set would cut short later displays in
  // the same process.
  ScaleTPictureSetDisplayInterrupt(nullptr);
  // The Collector is a local of this test, and the pointer must not outlast it.
  collector = nullptr;
  FreeTPicture(p);
}
