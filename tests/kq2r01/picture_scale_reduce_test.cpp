// Reduction of a picture in both directions: the slot-skipping path against the plain
// row-by-row route (merge the rows into a string, scale it, store every word), kept
// here as the reference. The two must give the same picture word for word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "src/kq2r01/picture/bitmap_string.h"
#include "src/kq2r01/picture/scale.h"
#include "support/plain_picture.h"

namespace {

// The row-by-row reduction: for every output row the source rows first..last are ORed
// into a string over the whole width, the string is shrunk through the scale tables and
// every output word is stored.
TPicture* referenceReduce(TPicture* p, double fy, double fx) {
  const double rs = 1 / fy, cs = 1 / fx;
  const double nr = std::trunc(p->rows / rs + 1), nc = std::trunc(p->columns / cs + 1);
  TPicture* n = AllocTPicture(uint32_t(nr), uint32_t(nc));
  n->xres = p->xres;
  n->yres = p->yres;
  const int cols = int(p->columns), rows = int(p->rows);
  const size_t srcWords = size_t(CalcBitmapStringSize(cols)) + 2;
  const size_t outWords = size_t(CalcBitmapStringSize(int(nc))) + 2;
  std::vector<uint32_t> src(srcWords), out(std::max(outWords, srcWords));
  std::vector<int16_t> index(srcWords * 2 + 2);
  SetUpBitmapScaling(0, int16_t(cols - 1), 0, int16_t(std::trunc((cols - 1) / cs)));
  double t = 0;
  for (int k = 0; t < rows && k < int(nr); ++k, t = rs + t) {
    const int first = int(t), last = std::min(int(rs + t), rows - 1);
    std::fill(src.begin(), src.end(), 0u);
    if (first == last)
      ReadTPictureBitmapString(p, first, 0, cols - 1, index.data(), src.data());
    else
      MergeTPictureBitmapString(p, first, last, 0, cols - 1, index.data(), src.data());
    std::fill(out.begin(), out.end(), 0u);
    ScaleBitmapString(src.data(), index.data(), out.data());
    EXPECT_EQ(InsertBitmapStringTPicture(n, k, 0, out.data(), int(outWords - 2)), 1);
  }
  ++n->whitepack;
  ++n->blackpack;
  return n;
}

// Same size, same slot kinds, same words (edge padding included), same counters.
void expectSamePicture(TPicture* a, TPicture* b, const char* what) {
  ASSERT_EQ(a->rows, b->rows) << what;
  ASSERT_EQ(a->columns, b->columns) << what;
  ASSERT_EQ(a->tilecount, b->tilecount) << what;
  EXPECT_EQ(a->whitepack, b->whitepack) << what;
  EXPECT_EQ(a->blackpack, b->blackpack) << what;
  for (uint32_t i = 0; i < a->tilecount; ++i) {
    const TPictureSlot sa = tpSlots(a)[i], sb = tpSlots(b)[i];
    ASSERT_EQ(slotIsTile(sa), slotIsTile(sb)) << what << " slot " << i;
    if (!slotIsTile(sa)) {
      ASSERT_EQ(sa, sb) << what << " slot " << i;
      continue;
    }
    ASSERT_EQ(std::memcmp(slotTile(sa), slotTile(sb), kTileBytes), 0) << what << " slot " << i;
  }
}

// A random picture with black slots at the edges and noise in the edge tiles' padding
// (pixels beyond the last row and column exist in storage and must not leak in).
TPicture* randomPicture(int rows, int cols, std::mt19937& rng, double density) {
  PlainPicture plain = PlainPicture::random(rows, cols, rng, density);
  TPicture* p = plain.toTPicture();
  for (uint32_t tr = 0; tr < p->tilerows; ++tr)
    for (uint32_t tc = 0; tc < p->tilecols; ++tc) {
      const bool edge = tr + 1 == p->tilerows || tc + 1 == p->tilecols;
      if (!edge) continue;
      TPictureSlot& s = *tpSlot(p, tr, tc);
      if (rng() % 5 == 0) {
        tpSlotFreeTile(s);
        s = kTPictureBlackSlot;
      } else if (slotIsTile(s)) {
        uint32_t* t = slotTile(s);
        for (int r = 0; r < 32; ++r) {
          const int y = int(tr) * 32 + r, x0 = int(tc) * 32;
          uint32_t pad = 0;
          if (y >= rows) pad = 0xFFFFFFFFu;
          else if (x0 + 32 > cols) pad = TPictureStartMask[cols - x0];
          t[r] |= pad & static_cast<uint32_t>(rng());
        }
      }
    }
  return p;
}

}  // namespace

TEST(PictureScaleReduce, MatchesTheRowByRowReduction) {
  std::mt19937 rng(21);
  // The benchmark's factors, odd and fractional ones, and different ones per direction.
  const double factors[][2] = {{0.5, 0.5},   {0.25, 0.25}, {0.125, 0.125}, {1.0 / 3, 1.0 / 3},
                               {0.2, 0.2},   {1.0 / 7, 1.0 / 7}, {0.3, 0.7}, {0.9, 0.45},
                               {1.0 / 40, 1.0 / 40}, {0.05, 0.6}, {0.6, 0.05}};
  const int sizes[][2] = {{1, 1}, {33, 65}, {95, 130}, {200, 47}, {257, 301}, {70, 1100}};
  for (const auto& f : factors)
    for (const auto& sz : sizes)
      for (double density : {0.5, 0.02}) {
        TPicture* p = randomPicture(sz[0], sz[1], rng, density);
        TPicture* want = referenceReduce(p, f[0], f[1]);
        TPicture* got = ScaleTPicture(p, f[0], f[1], 1);
        ASSERT_NE(got, nullptr);
        const std::string what = std::to_string(sz[0]) + "x" + std::to_string(sz[1]) + " by " +
                                 std::to_string(f[0]) + "," + std::to_string(f[1]);
        expectSamePicture(got, want, what.c_str());
        FreeTPicture(got);
        FreeTPicture(want);
        FreeTPicture(p);
      }
}

// Dense pictures go a tile column at a time, 32 output rows at once, on the plain and on
// the wide route: every integer factor from 2 to 16, every row and column count modulo
// 32 but 0, bands of several tile rows, wide rows where the scale positions drift.
TEST(PictureScaleReduce, DenseBandsMatchTheRowByRowReductionAtEveryFactor) {
  std::mt19937 rng(23);
  const bool wide = tpScaleUseWideInstructions(true);
  for (int k = 2; k <= 16; ++k) {
    const double f = 1.0 / k;
    for (int i = 0; i < 31; ++i) {
      const int rows = 32 * (k + 1) + 1 + (i * 7 + k) % 31;
      const int cols = (i % 10 == 0 ? 32 * 130 : 32 * (1 + i % 4)) + 1 + i;
      const double density = i % 3 == 0 ? 0.9 : 0.5;
      TPicture* p = randomPicture(rows, cols, rng, density);
      TPicture* want = referenceReduce(p, f, f);
      for (bool vector : {false, true}) {
        tpScaleUseWideInstructions(vector);
        TPicture* got = ScaleTPicture(p, f, f, 1);
        ASSERT_NE(got, nullptr);
        const std::string what = std::to_string(rows) + "x" + std::to_string(cols) + " by 1/" +
                                 std::to_string(k) + (vector ? " wide" : " plain");
        expectSamePicture(got, want, what.c_str());
        FreeTPicture(got);
      }
      FreeTPicture(want);
      FreeTPicture(p);
    }
  }
  tpScaleUseWideInstructions(wide);
}

// Running out of tiles halfway through a dense band fails the reduction, leaves the
// source as it was, and the next reduction starts clean.
TEST(PictureScaleReduce, TilesRunningOutInADenseBandFailAndLeaveNoTrace) {
  std::mt19937 rng(25);
  TPicture* p = randomPicture(300, 1000, rng, 0.5);
  TPicture* want = referenceReduce(p, 0.5, 0.5);
  for (long budget : {0L, 5L, 40L}) {
    tpTileFailAfter(budget);
    EXPECT_EQ(ScaleTPicture(p, 0.5, 0.5, 1), nullptr) << budget;
    tpTileFailAfter(-1);
    TPicture* got = ScaleTPicture(p, 0.5, 0.5, 1);
    ASSERT_NE(got, nullptr);
    expectSamePicture(got, want, "after a failure");
    FreeTPicture(got);
  }
  TPicture* again = referenceReduce(p, 0.5, 0.5);
  expectSamePicture(again, want, "the source");
  FreeTPicture(again);
  FreeTPicture(want);
  FreeTPicture(p);
}

std::vector<std::vector<int>> shownRows;
sline shownBuffer[40000];
sline* collectRow(sline* runs, int row) {
  std::vector<int> r{row};
  for (const sline* q = runs; q[0] != -1; q += 2) {
    r.push_back(q[0]);
    r.push_back(q[1]);
  }
  shownRows.push_back(r);
  return runs;
}

// Display of windows whose row groups are merged whole (32 rows or fewer) gives the
// runs of the plain window resampling, with window edges inside words and fractional
// positions.
TEST(PictureScaleReduce, DisplayMatchesTheWindowWhereGroupsAreMergedWhole) {
  std::mt19937 rng(24);
  struct Case {
    int rows, cols, outRows, outCols;
    double y0, x0, y1, x1;
  };
  const Case cases[] = {
      {700, 900, 40, 50, 0, 0, 700, 900},         // about 17 x 18 rows and columns per pixel
      {700, 900, 33, 70, 13.5, 45.25, 650.7, 880.3},
      {300, 400, 200, 260, 0, 0, 300, 400},        // one and a half
      {640, 640, 320, 320, 0, 0, 640, 640},        // halving
      {900, 1000, 300, 33, 0, 31, 900, 1000},      // 3 rows, 30 columns per pixel
      {1100, 333, 38, 100, 1, 1, 1099, 332},       // 29 rows per pixel
  };
  for (const Case& c : cases) {
    TPicture* p = randomPicture(c.rows, c.cols, rng, 0.5);
    shownRows.clear();
    ASSERT_EQ(ScaleTPictureWindow(p, shownBuffer, collectRow, nullptr, nullptr, 0, 0, 0, c.outRows, c.outCols, c.y0,
                                  c.x0, c.y1, c.x1),
              1);
    const std::vector<std::vector<int>> want = shownRows;
    ASSERT_FALSE(want.empty());
    shownRows.clear();
    ASSERT_EQ(ScaleTPictureWindowForDisplay(p, shownBuffer, collectRow, nullptr, nullptr, 0, 0, 0, c.outRows,
                                            c.outCols, c.y0, c.x0, c.y1, c.x1),
              1);
    EXPECT_EQ(shownRows, want) << c.rows << "x" << c.cols << " into " << c.outRows << "x" << c.outCols;
    FreeTPicture(p);
  }
}

// The number-order scaler writes the same pixels as the row-word scaler.
TEST(PictureScaleReduce, NumberScalerMatchesTheWordScaler) {
  std::mt19937 rng(22);
  for (int trial = 0; trial < 200; ++trial) {
    const int inw = 1 + int(rng() % 3000);
    const int outw = trial % 2 ? 1 + int(rng() % uint32_t(inw)) : (inw - 1) / (2 << (trial % 6)) + 1;
    SetUpBitmapScaling(0, int16_t(inw - 1), 0, int16_t(outw - 1));
    const int words = CalcBitmapStringSize(inw);
    std::vector<uint32_t> src(size_t(words) + 1, 0);
    std::vector<int16_t> index;
    for (int k = 0; k < words; ++k) {
      if (rng() % 3 == 0) continue;
      src[size_t(k)] = trial % 3 ? rng() & rng() : 0xFFFFFFFFu;
      index.push_back(int16_t(k * 4));
    }
    index.push_back(-1);
    std::vector<uint32_t> words1(size_t(CalcBitmapStringSize(outw)) + 4, 0), numbers(words1.size(), 0);
    ScaleBitmapString(src.data(), index.data(), words1.data());
    std::vector<uint32_t> listedNumbers(words1.size(), 0);
    std::vector<int32_t> written(words1.size() + 1, -1);
    EXPECT_EQ(tpScaleBitmapStringToNumbers(src.data(), index.data(), numbers.data(), nullptr), 0);
    const int count = tpScaleBitmapStringToNumbers(src.data(), index.data(), listedNumbers.data(), written.data());
    ASSERT_EQ(listedNumbers, numbers);
    // Scaling the whole string: the unlisted words are white, so the same pixels.
    std::vector<uint32_t> whole(words1.size(), 0);
    tpScaleWholeBitmapStringToNumbers(src.data(), words, whole.data());
    ASSERT_EQ(whole, numbers) << inw << " -> " << outw;
    // The list names every non-zero word once.
    std::vector<int32_t> nonZero, got(written.begin(), written.begin() + count);
    for (size_t i = 0; i < numbers.size(); ++i)
      if (numbers[i]) nonZero.push_back(int32_t(i));
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, nonZero);
    for (uint32_t& v : numbers) v = tpNumberToWord(v);
    ASSERT_EQ(numbers, words1) << inw << " -> " << outw;
  }
}

// Beyond 8-fold, the whole-string scaler (a bit per non-zero byte, ORed along runs of
// bytes of one output pixel) gives what the word scaler gives, with and without the
// bit-extract instruction, for widths up to the table's end and strings shorter than
// the tables reach.
TEST(PictureScaleReduce, OneBitScalerMatchesTheWordScaler) {
  std::mt19937 rng(28);
  int checked = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int inw = 1 + int(rng() % 32767);
    const double fold = trial % 4 == 0 ? 8.0 + 0.01 * (rng() % 100) : 8.0 + double(rng() % 4000) / 10.0;
    const int outw = std::max(1, int(inw / fold));
    SetUpBitmapScaling(0, int16_t(inw - 1), 0, int16_t(outw - 1));
    if (!tpScaleIsOneBitPerByte()) continue;
    ++checked;
    const int words = trial % 5 == 0 ? 1 + int(rng() % uint32_t(CalcBitmapStringSize(inw)))
                                     : CalcBitmapStringSize(inw);
    std::vector<uint32_t> src(size_t(words), 0);
    std::vector<int16_t> index;
    for (int k = 0; k < words; ++k) {
      uint32_t w = 0;
      for (int b = 0; b < 4; ++b)
        if (rng() % 8 < uint32_t(trial % 8)) w |= (1u + rng() % 255) << (8 * b);
      src[size_t(k)] = w;
      if (w || rng() % 2) index.push_back(int16_t(k * 4));
    }
    index.push_back(-1);
    const size_t outWords = size_t(CalcBitmapStringSize(outw)) + 4;
    std::vector<uint32_t> want(outWords, 0);
    ScaleBitmapString(src.data(), index.data(), want.data());
    for (bool extract : {true, false}) {
      const bool was = tpScaleUseBitExtract(extract);
      std::vector<uint32_t> got(outWords, 0);
      tpScaleBitmapStringOneBit(src.data(), words, got.data());
      tpScaleUseBitExtract(was);
      ASSERT_EQ(got, want) << inw << " -> " << outw << " words " << words << (extract ? "" : " plain");
    }
  }
  EXPECT_GT(checked, 200);
}

namespace {

// A random picture with white and black slots anywhere, not only at the edges.
TPicture* patchyPicture(int rows, int cols, std::mt19937& rng) {
  TPicture* p = randomPicture(rows, cols, rng, 0.5);
  for (uint32_t i = 0; i < p->tilecount; ++i) {
    TPictureSlot& s = tpSlots(p)[i];
    if (!slotIsTile(s) || rng() % 4) continue;
    tpSlotFreeTile(s);
    s = rng() % 2 ? kTPictureBlackSlot : kTPictureWhiteSlot;
  }
  return p;
}

std::vector<uint32_t> shownBits;
uint32_t bitsBuffer[2000];
uint32_t* collectBits() {
  shownBits.insert(shownBits.end(), bitsBuffer, bitsBuffer + 40);
  return bitsBuffer;
}

}  // namespace

// Merging several row groups in one pass gives, group by group, what merging each
// group alone gives: the words, the cleared edges and the index lists, also for groups
// that are empty, reach beyond the picture or span several tile rows.
TEST(PictureScaleReduce, RowGroupsMergedTogetherMatchOneByOne) {
  std::mt19937 rng(26);
  struct Case {
    int rows, cols, first, last;
  };
  const Case cases[] = {{100, 100, 0, 99}, {333, 1000, 45, 880}, {64, 65, 64, 64}, {97, 700, 31, 32},
                        {200, 300, 290, 1000}, {50, 300, 200, 100}};
  for (const Case& c : cases) {
    TPicture* p = patchyPicture(c.rows, c.cols, rng);
    for (int trial = 0; trial < 20; ++trial) {
      const int count = 1 + int(rng() % 40);
      std::vector<int> r0(static_cast<size_t>(count)), r1(static_cast<size_t>(count));
      for (int k = 0; k < count; ++k) {
        r0[size_t(k)] = int(rng() % uint32_t(c.rows + 40)) - 20;
        r1[size_t(k)] = r0[size_t(k)] + int(rng() % (trial % 2 ? 80 : 33)) - 2;
      }
      const size_t words = size_t(CalcBitmapStringSize(c.cols)) + 2, indexWords = words + 2;
      std::vector<uint32_t> together(words * size_t(count), 0);
      std::vector<int16_t> togetherIndex(indexWords * size_t(count), 7);
      tpMergeTPictureBitmapStrings(p, count, r0.data(), r1.data(), c.first, c.last, togetherIndex.data(), indexWords,
                                   together.data(), words);
      for (int k = 0; k < count; ++k) {
        std::vector<uint32_t> alone(words, 0);
        std::vector<int16_t> aloneIndex(indexWords, 7);
        MergeTPictureBitmapString(p, r0[size_t(k)], r1[size_t(k)], c.first, c.last, aloneIndex.data(), alone.data());
        const auto at = together.begin() + std::ptrdiff_t(words * size_t(k));
        EXPECT_TRUE(std::equal(alone.begin(), alone.end(), at)) << c.rows << "x" << c.cols << " group " << k;
        size_t n = 0;
        while (aloneIndex[n] != -1) ++n;
        const auto ix = togetherIndex.begin() + std::ptrdiff_t(indexWords * size_t(k));
        EXPECT_TRUE(std::equal(aloneIndex.begin(), aloneIndex.begin() + std::ptrdiff_t(n + 1), ix))
            << c.rows << "x" << c.cols << " group " << k;
      }
    }
    FreeTPicture(p);
  }
}

// Window resampling and the display give the same runs and bit strings with the output
// rows merged together in batches (a batch's groups spanning several tile rows, more
// than one batch per window) as with each merged alone.
TEST(PictureScaleReduce, WindowsAndDisplayMatchWithRowGroupsMergedOneByOne) {
  std::mt19937 rng(27);
  struct Case {
    int rows, cols, outRows, outCols;
    double y0, x0, y1, x1;
  };
  const Case cases[] = {
      {700, 900, 40, 50, 0, 0, 700, 900},  // about 17 x 18 rows and columns per pixel
      {700, 900, 33, 70, 13.5, 45.25, 650.7, 880.3},
      {300, 400, 200, 260, 0, 0, 300, 400},   // one and a half
      {640, 640, 320, 320, 0, 0, 640, 640},   // halving
      {1100, 333, 38, 100, 1, 1, 1099, 332},  // 29 rows per pixel
      {1100, 333, 33, 100, 0, 0, 1100, 333},  // 33 rows per pixel: sampled in the display
      {2000, 700, 20, 300, 5, 3, 2000, 700},  // 100 rows per pixel
      {500, 1200, 90, 1000, 0, 0, 500, 1200},
  };
  for (const Case& c : cases) {
    TPicture* p = patchyPicture(c.rows, c.cols, rng);
    for (bool display : {false, true}) {
      std::vector<std::vector<int>> want;
      std::vector<uint32_t> wantWords;
      for (bool together : {false, true}) {
        const bool was = tpScaleMergeRowGroupsTogether(together);
        shownRows.clear();
        shownBits.clear();
        auto window = display ? ScaleTPictureWindowForDisplay : ScaleTPictureWindow;
        ASSERT_EQ(window(p, shownBuffer, collectRow, nullptr, nullptr, 0, 0, 0, c.outRows, c.outCols, c.y0, c.x0,
                         c.y1, c.x1),
                  1);
        ASSERT_EQ(window(p, nullptr, nullptr, bitsBuffer, collectBits, 40, 0, 0, c.outRows, c.outCols, c.y0, c.x0,
                         c.y1, c.x1),
                  1);
        tpScaleMergeRowGroupsTogether(was);
        if (!together) {
          want = shownRows;
          wantWords = shownBits;
          ASSERT_FALSE(want.empty());
          continue;
        }
        EXPECT_EQ(shownRows, want) << c.rows << "x" << c.cols << " into " << c.outRows << "x" << c.outCols
                                   << (display ? " display" : " window");
        EXPECT_EQ(shownBits, wantWords) << c.rows << "x" << c.cols << " into " << c.outRows << "x" << c.outCols
                                        << (display ? " display" : " window");
      }
    }
    FreeTPicture(p);
  }
}

// The merge of several row groups eight tile columns at a time (busy tile rows) and
// tile by tile gives, group by group, what merging each group alone gives, on busy
// pictures with white, black and undo-marked slots of every kind, groups of display
// size and of a row or two, and column ranges that end inside a block of eight. Mostly
// white tile rows (every other one, `white` slots in 16 made white) take the tile-by-tile
// route over the listed slots, also past 1024 tile columns, where the list goes a block
// at a time and the busy count is taken apart.
TEST(PictureScaleReduce, BusyRowGroupsMergedTogetherMatchOneByOneOnBothRoutes) {
  std::mt19937 rng(29);
  struct Case {
    int rows, cols, first, last, span, white;
  };
  const Case cases[] = {{700, 900, 0, 899, 17, 1},      {333, 1000, 45, 880, 18, 1},   {300, 2000, 33, 1999, 2, 1},
                        {130, 260, 0, 259, 1, 1},       {640, 1500, 250, 1300, 40, 1}, {200, 3000, 0, 2999, 17, 14},
                        {200, 3000, 40, 2000, 1, 15},   {96, 33000, 5, 32990, 17, 13}, {70, 34000, 0, 33999, 2, 6}};
  for (const Case& c : cases) {
    TPicture* p = randomPicture(c.rows, c.cols, rng, 0.5);
    for (uint32_t i = 0; i < p->tilecount; ++i) {
      TPictureSlot& s = tpSlots(p)[i];
      const uint32_t pick = rng() % 16;
      const uint32_t white = (i / p->tilecols) % 2 ? 1 : uint32_t(c.white);
      if (pick <= white) {
        tpSlotFreeTile(s);
        s = pick == white ? kTPictureBlackSlot : kTPictureWhiteSlot;
      }
      if (rng() % 5 == 0) s |= kTPictureUndoMark;
    }
    for (bool wide : {true, false}) {
      const bool was = tpScaleUseWideInstructions(wide);
      for (int start = 0; start < c.rows; start += 32 * 3) {
        std::vector<int> r0, r1;
        for (int k = 0; k < 24 && start + k * (c.span - 1) < c.rows; ++k) {
          r0.push_back(start + k * std::max(1, c.span - 1));
          r1.push_back(r0.back() + c.span - 1);
        }
        const int count = int(r0.size());
        const size_t words = size_t(CalcBitmapStringSize(c.cols)) + 2, indexWords = words + 2;
        std::vector<uint32_t> together(words * size_t(count), 0);
        std::vector<int16_t> togetherIndex(indexWords * size_t(count), 7);
        tpMergeTPictureBitmapStrings(p, count, r0.data(), r1.data(), c.first, c.last, togetherIndex.data(),
                                     indexWords, together.data(), words);
        for (int k = 0; k < count; ++k) {
          std::vector<uint32_t> alone(words, 0);
          std::vector<int16_t> aloneIndex(indexWords, 7);
          MergeTPictureBitmapString(p, r0[size_t(k)], r1[size_t(k)], c.first, c.last, aloneIndex.data(),
                                    alone.data());
          const auto at = together.begin() + std::ptrdiff_t(words * size_t(k));
          ASSERT_TRUE(std::equal(alone.begin(), alone.end(), at))
              << c.rows << "x" << c.cols << " rows " << r0[size_t(k)] << (wide ? " wide" : " plain");
          size_t n = 0;
          while (aloneIndex[n] != -1) ++n;
          const auto ix = togetherIndex.begin() + std::ptrdiff_t(indexWords * size_t(k));
          ASSERT_TRUE(std::equal(aloneIndex.begin(), aloneIndex.begin() + std::ptrdiff_t(n + 1), ix))
              << c.rows << "x" << c.cols << " rows " << r0[size_t(k)] << (wide ? " wide" : " plain");
        }
      }
      tpScaleUseWideInstructions(was);
    }
    FreeTPicture(p);
  }
}
