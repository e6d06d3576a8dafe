// Mirrors, quarter turns and rotation by shears, judged by ImageMagick on PBM dumps and
// by closed-form properties (black-pixel counts, RotatePoint).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "src/kq2r01/picture/mirror.h"
#include "src/kq2r01/picture/rotate.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The plain picture of rows y0.., columns x0.. of a TPicture, rows x columns big.
PlainPicture crop(TPicture* p, int x0, int y0, int rows, int columns) {
  return PlainPicture::fromTPicture(p).crop(x0, y0, rows, columns);
}

PlainPicture magick(const PlainPicture& in, const std::string& op) { return magickConvert(in, op); }

}  // namespace

// Mirrors work on whole tiles of 32 x 32 pixels, so row y goes to tilerows * 32 - 1 - y and not to
// rows - 1 - y. 100 rows occupy 4 tile rows, hence 128: row 0 lands on row 127, while row 99
// receives the empty source row 28. The padding ends up above the picture, and the row count grows
// to take it in.
TEST(PictureMirror, TopBottomMirrorAlignsToTheTileEdge) {
  TPicture* p = AllocTPicture(100, 40);
  ASSERT_TRUE(WriteSliceTPicture(p, 0, 3, 9, 1));
  ASSERT_EQ(MirrorHorizontalTPicture(p), 1);
  EXPECT_EQ(p->rows, 128u);
  EXPECT_TRUE(tpPixel(p, 3, 127));
  EXPECT_FALSE(tpPixel(p, 3, 99));
  FreeTPicture(p);
}

// With 64 rows and 32 columns both sides are whole tiles, so there is no padding to account for. A
// quarter turn sends (x, y) to (63 - y, x), which puts the origin at the right end of the first
// row.
TEST(PictureMirror, Rotate90MovesTheOrigin) {
  TPicture* p = AllocTPicture(64, 32);
  ASSERT_TRUE(WriteSliceTPicture(p, 0, 0, 0, 1));
  ASSERT_EQ(Rotate90TPicture(p), 1);
  EXPECT_EQ(p->rows, 32u);
  EXPECT_EQ(p->columns, 64u);
  EXPECT_TRUE(tpPixel(p, 63, 0));
  // A tile swap with 0 as its second argument is refused by returning 0.
  EXPECT_EQ(ComplexTileSwapTPicture(p, 0), 0);
  FreeTPicture(p);
}

// Once undo protection is on, each of these calls must fail with error 3 and leave the picture as
// it was.
TEST(PictureMirror, RefusedWhileRecording) {
  using Fn = int (*)(TPicture*);
  const Fn fns[] = {MirrorHorizontalTPicture, MirrorVerticalTPicture, MirrorDiagonalTPicture,
                    Rotate90TPicture, Rotate180TPicture, Rotate270TPicture};
  TPicture* p = AllocTPicture(50, 70);
  ASSERT_TRUE(UndoProtectTPicture(p));
  for (Fn f : fns) {
    // The status is cleared before each call, so that an error 3 left by the previous function
    // cannot pass for this one's.
    RasterErrorStatus = 0;
    EXPECT_EQ(f(p), 0);
    EXPECT_EQ(RasterErrorStatus, 3);
  }
  // A top-bottom mirror that had gone through would have rounded the 50 rows up to 64, so an
  // unchanged count shows that the header was not touched.
  EXPECT_EQ(p->rows, 50u);
  RasterErrorStatus = 0;
  EXPECT_EQ(RotateTPicture(p, 1.0, 0), nullptr);
  EXPECT_EQ(RasterErrorStatus, 3);
  FreeTPicture(p);
}

// The header-only transpose: sizes, tile counts and resolutions exchanged as the full
// transpose exchanges them, the row pointers rebuilt over the same slot array, slots
// and tiles left in place; twice gives the header back; refused while recording.
TEST(PictureMirror, PanicTransposeExchangesOnlyTheHeader) {
  std::mt19937 rng(61);
  const PlainPicture plain = PlainPicture::random(70, 150, rng);
  TPicture* p = plain.toTPicture();
  p->xres = 300;
  p->yres = 200;
  // The full transpose runs on a copy and supplies the expected header values for the header-only
  // one.
  TPicture* full = CopyTPicture(p);
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(MirrorDiagonalTPicture(full), 1);
  TPictureSlot* const slots = tpSlots(p);
  // The slots are copied by value, because the array itself stays in use and a later comparison
  // through the pointer alone would compare it with itself.
  const std::vector<TPictureSlot> before(slots, slots + p->tilecount);
  MirrorDiagonalTPicturePanic(p);
  EXPECT_EQ(p->rows, full->rows);
  EXPECT_EQ(p->columns, full->columns);
  EXPECT_EQ(p->tilerows, full->tilerows);
  EXPECT_EQ(p->tilecols, full->tilecols);
  EXPECT_EQ(p->tilecount, full->tilecount);
  EXPECT_EQ(p->xres, 200.0f);
  EXPECT_EQ(p->yres, 300.0f);
  EXPECT_EQ(p->rows, 150u);
  EXPECT_EQ(p->tilecols, 3u);
  EXPECT_EQ(tpSlots(p), slots) << "the slot array stays";
  EXPECT_EQ(std::vector<TPictureSlot>(slots, slots + p->tilecount), before) << "slots stay in place";
  // 70 x 150 pixels are 3 tile rows of 5 slots; after the exchange the same 15 slots are read as 5
  // rows of 3, so row r has to start at slot r * 3. Stale row pointers would still step by 5 and
  // run past the array at row 3.
  for (uint32_t r = 0; r < p->tilerows; ++r) EXPECT_EQ(p->rowtab[r], slots + r * p->tilecols) << r;
  MirrorDiagonalTPicturePanic(p);
  EXPECT_EQ(p->rows, 70u);
  EXPECT_EQ(p->columns, 150u);
  EXPECT_EQ(p->xres, 300.0f);
  EXPECT_EQ(PlainPicture::fromTPicture(p), plain) << "twice: the picture as it was";
  ASSERT_TRUE(UndoProtectTPicture(p));
  RasterErrorStatus = 0;
  MirrorDiagonalTPicturePanic(p);
  EXPECT_EQ(RasterErrorStatus, 3);
  EXPECT_EQ(p->rows, 70u);
  FreeTPicture(full);
  FreeTPicture(p);
}

// Every mirror and quarter turn of random pictures against ImageMagick, after cutting
// away the tile-rounding padding; mirroring twice restores the pixels.
TEST(PictureMirror, MatchImageMagick) {
  struct Case {
    const char* op;
    int (*fn)(TPicture*);
  };
  const Case cases[] = {{"-flip", MirrorHorizontalTPicture},   {"-flop", MirrorVerticalTPicture},
                        {"-transpose", MirrorDiagonalTPicture}, {"-rotate 90", Rotate90TPicture},
                        {"-rotate 180", Rotate180TPicture},     {"-rotate 270", Rotate270TPicture}};
  std::mt19937 rng(31);
  for (int trial = 0; trial < 1; ++trial) {
    const int rows = 20 + int(rng() % 90), cols = 20 + int(rng() % 90);
    PlainPicture plain = PlainPicture::random(rows, cols, rng);
    for (const Case& c : cases) {
      TPicture* p = plain.toTPicture();
      // The tile-rounded size is taken before the call, because the quarter turns and the
      // transpose exchange tilerows and tilecols.
      const int H = int(p->tilerows) * 32, W = int(p->tilecols) * 32;
      ASSERT_EQ(c.fn(p), 1) << c.op;
      const std::string op = c.op;
      int x0 = 0, y0 = 0, outRows = rows, outCols = cols;
      // The crop offset is the width of the padding that the mirror moved to the front. With 45
      // rows H is 64, row 0 goes to row 63 and row 44 to row 19, so the picture starts at 64 - 45
      // = 19.
      if (op == "-flip") y0 = H - rows;
      if (op == "-flop") x0 = W - cols;
      if (op == "-transpose") outRows = cols, outCols = rows;
      // Turning by 90 degrees maps y to column H - 1 - y, so the row padding appears on the left;
      // turning by 270 maps x to row W - 1 - x, so the column padding appears at the top. The
      // plain transpose keeps the origin and needs no offset.
      if (op == "-rotate 90") outRows = cols, outCols = rows, x0 = H - rows;
      if (op == "-rotate 180") x0 = W - cols, y0 = H - rows;
      if (op == "-rotate 270") outRows = cols, outCols = rows, y0 = W - cols;
      const PlainPicture ours = crop(p, x0, y0, outRows, outCols);
      EXPECT_EQ(ours.firstDifference(magick(plain, c.op)), "") << c.op << " " << rows << "x" << cols;
      // The crop looks only at the expected area. An equal count over the whole picture adds that
      // no black pixel strayed into the padding.
      EXPECT_EQ(PlainPicture::fromTPicture(p).blackCount(), plain.blackCount()) << c.op;
      FreeTPicture(p);
    }
    TPicture* p = plain.toTPicture();
    // The first mirror pushes the picture against the right tile edge and the second brings it
    // back to column 0, so the crop starts at 0, 0 again.
    ASSERT_EQ(MirrorVerticalTPicture(p), 1);
    ASSERT_EQ(MirrorVerticalTPicture(p), 1);
    EXPECT_EQ(crop(p, 0, 0, rows, cols), plain);
    ASSERT_EQ(MirrorDiagonalTPicture(p), 1);
    ASSERT_EQ(MirrorDiagonalTPicture(p), 1);
    EXPECT_EQ(crop(p, 0, 0, rows, cols), plain);
    FreeTPicture(p);
  }
}

TEST(PictureRotate, ShearMovesRowsByRoundedOffsets) {
  TPicture* p = AllocTPicture(4, 40);
  for (int r = 0; r < 4; ++r) ASSERT_TRUE(WriteSliceTPicture(p, r, 0, 0, 1));
  TPicture* s = PosShearTPicture(p, 0.5, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->columns, 40u + 34u);
  // Row r moves right by r * 0.5 rounded with halves going up: 0, 0.5, 1 and 1.5 give 0, 1, 1 and
  // 2.
  const int expect[4] = {0, 1, 1, 2};
  for (int r = 0; r < 4; ++r) EXPECT_TRUE(tpPixel(s, expect[r], r)) << r;
  FreeTPicture(s);
  // The negative shear runs the offsets the other way, so row 0 moves by 2 and row 3 by 0. The
  // first shear was called with 1 and left p usable; this one is called with 0, and only its
  // result is freed.
  s = NegShearTPicture(p, 0.5, 0);
  for (int r = 0; r < 4; ++r) EXPECT_TRUE(tpPixel(s, expect[3 - r], r)) << r;
  FreeTPicture(s);
}

TEST(PictureRotate, QuarterTurnsAndNoOps) {
  TPicture* p = AllocTPicture(64, 32);
  ASSERT_TRUE(WriteSliceTPicture(p, 0, 0, 0, 1));
  TPicture* r = RotateTPicture(p, kPi / 2, 0);
  ASSERT_EQ(r, p);
  EXPECT_EQ(r->rows, 32u);
  EXPECT_EQ(r->columns, 64u);
  EXPECT_TRUE(tpPixel(r, 63, 0));
  FreeTPicture(r);
  p = AllocTPicture(100, 100);
  ASSERT_TRUE(WriteSliceTPicture(p, 40, 40, 60, 1));
  // Over 100 pixels an angle of 0.001 shifts by at most 0.1 pixel, which rounds to nothing, so
  // without copy the argument itself comes back.
  EXPECT_EQ(RotateTPicture(p, 0.001, 0), p);
  EXPECT_TRUE(tpPixel(p, 50, 40));
  // With copy, a turn that moves no pixel still gives a picture of its own: the caller
  // frees both.
  for (double angle : {0.0, 0.001, -0.001, 2 * kPi - 0.001}) {
    TPicture* c = RotateTPicture(p, angle, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, p) << angle;
    EXPECT_EQ(PlainPicture::fromTPicture(c), PlainPicture::fromTPicture(p)) << angle;
    // EXPECT_NE does not stop the test, so the check keeps p from being freed twice should the
    // call return its argument.
    if (c != p) FreeTPicture(c);
  }
  int16_t x = 0, y = 0;
  ASSERT_EQ(RotatePoint(p, &x, &y, kPi), 1);
  // The half turn runs about the tile-rounded size: 100 becomes 128, and the origin goes to 127
  // and not to 99.
  EXPECT_EQ(x, 127);
  EXPECT_EQ(y, 127);
  FreeTPicture(p);
}

// Rotations of random pictures keep every black pixel, and a single pixel lands where
// RotatePoint says.
TEST(PictureRotate, KeepsBlackCountAndFollowsRotatePoint) {
  std::mt19937 rng(41);
  for (int trial = 0; trial < 24; ++trial) {
    const int rows = 10 + int(rng() % 120), cols = 10 + int(rng() % 120);
    // Angles run from -2 pi to just under 2 pi. The added 1e-6 keeps every draw off the exact
    // quarter turns, so the general rotation is exercised.
    const double angle = (double(rng() % 100000) / 100000.0) * 4 * kPi - 2 * kPi + 1e-6;
    PlainPicture plain = PlainPicture::random(rows, cols, rng, 0.3);
    TPicture* p = plain.toTPicture();
    TPicture* r = RotateTPicture(p, angle, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(PlainPicture::fromTPicture(r).blackCount(), plain.blackCount()) << angle;
    EXPECT_EQ(PlainPicture::fromTPicture(p), plain);  // copy: argument untouched
    ASSERT_NE(r, p);
    FreeTPicture(r);
    for (int k = 0; k < 3; ++k) {
      const int px = int(rng() % uint32_t(cols)), py = int(rng() % uint32_t(rows));
      TPicture* one = AllocTPicture(uint32_t(rows), uint32_t(cols));
      ASSERT_TRUE(WriteSliceTPicture(one, py, px, px, 1));
      int16_t x = int16_t(px), y = int16_t(py);
      // The point must be mapped before the picture is turned: RotatePoint needs the unturned
      // size, and the rotation without copy takes over the picture.
      ASSERT_EQ(RotatePoint(one, &x, &y, angle), 1);
      TPicture* turned = RotateTPicture(one, angle, 0);
      ASSERT_NE(turned, nullptr);
      // The bound is the tile-rounded size, as a pixel may land in the padding. The cast turns a
      // negative coordinate into a huge one, so this also catches points off the top or left.
      ASSERT_LT(uint32_t(y), turned->tilerows * 32);
      ASSERT_LT(uint32_t(x), turned->tilecols * 32);
      EXPECT_TRUE(tpPixel(turned, x, y)) << angle << " (" << px << "," << py << ") -> (" << x << "," << y << ")";
      FreeTPicture(turned);
    }
    FreeTPicture(p);
  }
}

// Drawing sizes: an A0 sheet at 400 dpi turned by 45 degrees passes through a sheared
// picture of 33620 rows, and a 20000 x 20000 picture maps corners beyond 32767. The
// points are followed in 32 bits and land exactly on the turned pixel; a mapped point
// that does not fit 16 bits is reported with error 9, not wrapped.
TEST(PictureRotate, RotatePointAtDrawingSizes) {
  struct Case { uint32_t rows, cols; int32_t x, y; bool fits16; };
  const Case cases[] = {{18720, 13243, 13242, 0, true}, {18720, 13243, 0, 18719, true},
                        {20000, 20000, 19999, 0, false}, {20000, 20000, 0, 19999, true}};
  for (const Case& c : cases) {
    TPicture* p = AllocTPicture(c.rows, c.cols);
    ASSERT_TRUE(WriteSliceTPicture(p, c.y, c.x, c.x, 1));
    int32_t x = c.x, y = c.y;
    // The 32-bit mapping serves as the reference for both kinds of case, including the one whose
    // result RotatePoint has to refuse.
    RotatePoint32(p, &x, &y, kPi / 4);
    int16_t sx = int16_t(c.x), sy = int16_t(c.y);
    RasterErrorStatus = 0;
    EXPECT_EQ(RotatePoint(p, &sx, &sy, kPi / 4), c.fits16 ? 1 : 0);
    if (c.fits16) {
      EXPECT_EQ(sx, x);
      EXPECT_EQ(sy, y);
    } else {
      EXPECT_EQ(RasterErrorStatus, 9);
      EXPECT_GT(std::max(x, y), 32767);
      // On refusal the caller's coordinate keeps its old value.
      EXPECT_EQ(sx, c.x);
    }
    TPicture* r = RotateTPicture(p, kPi / 4, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->rows, 32767u);
    EXPECT_TRUE(tpPixel(r, x, y)) << c.rows << " (" << c.x << "," << c.y << ") -> (" << x << "," << y << ")";
    int32_t total, black;
    BitCountTPicture(r, 0, int(r->rows) - 1, 0, int(r->columns) - 1, &total, &black, nullptr);
    // Exactly one black pixel in the whole result means that the shears neither lost nor doubled
    // it.
    EXPECT_EQ(black, 1);
    FreeTPicture(r);
  }
}
