// Image operations of the editing interface, judged against the plain picture of the
// test support (sizes that are not multiples of 32), ImageMagick for quarter turns,
// closed forms for rotations about a point, and memory failure at every allocation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>

#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.141592653589793;

// Reads the engine's picture into the plain form used for the comparisons; the caller still owns
// the engine picture and frees it.
PlainPicture plainOf(TPicture* p) { return PlainPicture::fromTPicture(p); }

// The arguments run left, top, rows, columns: position as x then y, but size as height then width.
PlainPicture crop(const PlainPicture& all, int x0, int y0, int rows, int columns) {
  return all.crop(x0, y0, rows, columns);
}

PlainPicture magick(const PlainPicture& in, const std::string& op) { return magickConvert(in, op); }

// The plain picture turned about (cx, cy) by q quarter turns counter-clockwise as
// displayed (y down), clipped to its frame.
PlainPicture turnAbout(const PlainPicture& in, int cx, int cy, int q) {
  PlainPicture out(in.rows(), in.columns());
  for (int y = 0; y < in.rows(); ++y)
    for (int x = 0; x < in.columns(); ++x) {
      // The result starts white, so only black pixels have to be carried over.
      if (!in.get(x, y)) continue;
      int nx = x, ny = y;
      for (int i = 0; i < q; ++i) {
        // An offset (dx, dy) from the centre becomes (dy, -dx), which is counter-clockwise when y
        // grows downwards. About (20, 18), the pixel (23, 18) goes to (20, 15), from right of the
        // centre to above it. Both new values are taken from the old pair before either is
        // replaced.
        const int tx = cx + (ny - cy), ty = cy - (nx - cx);
        nx = tx, ny = ty;
      }
      // A turn about a point keeps the frame, so pixels that land outside it are lost and nothing
      // wraps round to the other side.
      if (out.inside(nx, ny)) out.set(nx, ny, true);
    }
  return out;
}

}  // namespace

// Each table entry makes one refused call and returns whether the refusal had the expected form,
// null or 0. The loop then checks the code left in RasterErrorStatus, and the pictures shared by
// the entries are inspected once at the end.
TEST(RastImage, ArgumentErrorsChangeNothing) {
  struct Case {
    const char* what;
    std::function<bool()> call;
    int error;
  };
  TPicture* a = rastAllocImage(40, 70);
  TPicture* b = rastAllocImage(40, 70);
  ASSERT_TRUE(a && b);
  // Gives b some black, so an "or" that ran in spite of its bad consume flag would leave marks in
  // the white picture a.
  ASSERT_TRUE(WriteSliceTPicture(b, 3, 5, 20, 1));
  const GeomPoint pt{1, 1};
  // The codes follow the kind of argument: 6 for a missing point or window, 7 for a missing
  // picture, 8 for a value out of range, 9 for a size outside the limits and 10 for an unsupported
  // operation.
  const Case cases[] = {
      {"alloc 32768 rows", [] { return rastAllocImage(32768, 1) == nullptr; }, 9},
      {"alloc -1 rows", [] { return rastAllocImage(-1, 1) == nullptr; }, 9},
      {"alloc 1 x 32768", [] { return rastAllocImage(1, 32768) == nullptr; }, 9},
      {"height of null", [] { return rastGetImageHeight(nullptr) == 0; }, 7},
      {"dpi of null", [] { return rastGetImageRowDPI(nullptr) == 0.0; }, 7},
      {"adjust to null model", [&] { return rastAdjustImage(a, nullptr) == nullptr; }, 7},
      {"translate null", [] { return rastTranslateImageData(nullptr, 1, 1, 1) == nullptr; }, 7},
      {"translate unsupported", [&] { return rastTranslateImage(a, 1, 1) == 0; }, 10},
      {"mirror null object", [&] { return rastMirrorImage(a, nullptr, 0) == 0; }, 6},
      {"mirror unsupported", [&] { return rastMirrorImage(a, &pt, 7.0) == 0; }, 10},
      {"scale to half a column", [] {
         // One column scaled by 0.5 would leave half a column, which is refused. The refusal
         // leaves p with the lambda, which has to free it before returning.
         TPicture* p = rastAllocImage(10, 1);
         const bool r = rastScaleImage(p, 1.0, 0.5, 1) == nullptr;
         FreeTPicture(p);
         return r;
       }, 8},
      {"scale window without window", [&] { return rastScaleImageWindow(a, 10, 10, nullptr) == nullptr; }, 6},
      {"rotate about no point", [&] { return rastRotateImageData(a, nullptr, 1.0, 1) == nullptr; }, 6},
      {"or with consume 2", [&] { return rastOrImage(a, b, 2) == 0; }, 8},
      {"and with null source", [&] { return rastAndImage(a, nullptr, 0) == 0; }, 7},
      {"not of null", [] { return rastNotImage(nullptr) == 0; }, 7},
      {"resize beyond 32767", [&] { return rastResizeImage(a, 32768, 3) == nullptr; }, 9},
      {"undo inquire without work", [&] { return rastUndoInquireImage(a, nullptr) == 0; }, 7},
  };
  for (const Case& c : cases) {
    // The status is a global that outlives the call, so it is cleared first; otherwise a code left
    // by the previous entry could pass for this one's.
    RasterErrorStatus = 0;
    EXPECT_TRUE(c.call()) << c.what;
    EXPECT_EQ(RasterErrorStatus, c.error) << c.what;
  }
  EXPECT_TRUE(rastImageIsAllWhite(a)) << "a refused boolean must not touch the destination";
  EXPECT_EQ(a->rows, 40u);
  EXPECT_FALSE(rastImageIsAllWhite(b));
  // 32767 is the largest size accepted, even in both directions at once; the table above shows
  // 32768 refused for either one.
  TPicture* big = rastAllocImage(32767, 32767);
  EXPECT_NE(big, nullptr);
  FreeTPicture(big);
  FreeTPicture(a);
  FreeTPicture(b);
}

TEST(RastImage, TranslateRoundsHalfAwayFromZeroAndClearsBeyondTheFrame) {
  std::mt19937 rng(5);
  const PlainPicture plain = PlainPicture::random(77, 101, rng);
  struct Case {
    double dx, dy;
    int ex, ey;
  };
  // Halves go away from zero: 2.5 gives 3, -2.5 gives -3 and -0.5 gives -1, while 0.49 gives 0.
  // The last case rounds to -101, the full width of 101 columns, so nothing stays in the frame.
  const Case cases[] = {{2.5, -2.5, 3, -3}, {-0.5, 0.49, -1, 0}, {40.2, 33.7, 40, 34}, {-100.6, 0, -101, 0}};
  for (const Case& c : cases) {
    for (int copy = 0; copy <= 1; ++copy) {
      // A new picture is needed for each pass, because with copy 0 the call takes its argument
      // over and only the result is freed afterwards.
      TPicture* p = plain.toTPicture();
      TPicture* r = rastTranslateImageData(p, c.dx, c.dy, copy);
      ASSERT_NE(r, nullptr);
      PlainPicture want = plain;
      want.translate(c.ex, c.ey);
      EXPECT_EQ(plainOf(r).firstDifference(want), "") << c.dx << "," << c.dy << " copy " << copy;
      if (copy) {
        EXPECT_EQ(plainOf(p), plain) << "the copy flag keeps the argument";
        FreeTPicture(p);
      }
      FreeTPicture(r);
    }
  }
  TPicture* p = plain.toTPicture();
  TPicture* r = rastTranslateImageData(p, 102, 0, 0);
  // With copy 0 the argument itself comes back, even when a shift of 102 over 101 columns empties
  // it. Freeing r therefore releases p.
  EXPECT_EQ(r, p);
  EXPECT_TRUE(rastImageIsAllWhite(r));
  FreeTPicture(r);
}

TEST(RastImage, QuarterTurnsMatchImageMagickAndKeepTheBoundingSize) {
  std::mt19937 rng(11);
  const PlainPicture plain = PlainPicture::random(45, 83, rng);
  struct Case {
    double angle;
    const char* op;
  };
  // Counter-clockwise as displayed: a quarter turn is ImageMagick's -90.
  const Case cases[] = {{kPi / 2, "-rotate -90"}, {kPi, "-rotate 180"}, {3 * kPi / 2, "-rotate 90"},
                        {-kPi / 2, "-rotate 90"}, {5 * kPi / 2, "-rotate -90"}};
  for (const Case& c : cases) {
    // The expected picture depends only on the angle, so one conversion serves both copy passes.
    const PlainPicture want = magick(plain, c.op);
    for (int copy = 0; copy <= 1; ++copy) {
      TPicture* p = plain.toTPicture();
      // Starts off every corner, so a call that never wrote the point would fail the corner check
      // below.
      GeomPoint origin{-1, -1};
      TPicture* r = rastRotateImage(p, c.angle, &origin, copy);
      ASSERT_NE(r, nullptr) << c.op;
      EXPECT_EQ(plainOf(r).firstDifference(want), "") << c.op << " copy " << copy;
      EXPECT_EQ(PlainPicture::blackPadding(r), 0) << c.op;
      if (copy) FreeTPicture(p);
      // (0, 0) is the top-left corner; it lands on one of the corners of the result.
      EXPECT_TRUE((origin.x == 0 || origin.x == r->columns - 1) && (origin.y == 0 || origin.y == r->rows - 1));
      FreeTPicture(r);
    }
  }
  TPicture* tall = rastAllocImage(200, 100);
  // A quarter turn swaps the sides, 200 x 100 to 100 x 200, and a null origin is accepted when the
  // caller has no point to follow.
  TPicture* r = rastRotateImage(tall, kPi / 2, nullptr, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->rows, 100u);
  EXPECT_EQ(r->columns, 200u);
  FreeTPicture(r);
  TPicture* p = plain.toTPicture();
  // Even a turn by 0 must give a separate picture when copy is 1: both r and p are freed below,
  // and a shared pointer would be freed twice.
  r = rastRotateImage(p, 0, nullptr, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(plainOf(r), plain);
  FreeTPicture(r);
  FreeTPicture(p);
}

TEST(RastImage, RotationAboutAPointTurnsAboutThatPixel) {
  std::mt19937 rng(17);
  const PlainPicture plain = PlainPicture::random(70, 95, rng);
  // The first centre has fractions, which are cut and not rounded: (40.7, 30.2) means pixel (40,
  // 30). The others lie near the edges or the middle. About (90, 3) a quarter turn sends (0, 3) to
  // (90, 93), below the 70 rows.
  const GeomPoint centres[] = {{40.7, 30.2}, {5, 60}, {90, 3}, {47, 35}};
  for (const GeomPoint& c : centres) {
    for (int q = 1; q <= 3; ++q) {
      for (int copy = 0; copy <= 1; ++copy) {
        TPicture* p = plain.toTPicture();
        TPicture* r = rastRotateImageData(p, &c, q * kPi / 2, copy);
        ASSERT_NE(r, nullptr);
        // Unlike rastRotateImage, which swaps the sides on a quarter turn, this rotation keeps the
        // size of the picture for every q.
        EXPECT_EQ(r->rows, 70u);
        EXPECT_EQ(r->columns, 95u);
        const PlainPicture want = turnAbout(plain, int(c.x), int(c.y), q);
        EXPECT_EQ(plainOf(r).firstDifference(want), "") << c.x << "," << c.y << " q " << q;
        if (copy) FreeTPicture(p);
        FreeTPicture(r);
      }
    }
  }
  // A recording picture cannot be minimised: refused with error 19.
  TPicture* p = plain.toTPicture();
  ASSERT_TRUE(UndoProtectTPicture(p));
  RasterErrorStatus = 0;
  // A refusal does not consume the picture even though copy is 0, so p is still the caller's to
  // free.
  EXPECT_EQ(rastRotateImageData(p, &centres[0], kPi, 0), nullptr);
  EXPECT_EQ(RasterErrorStatus, 19);
  FreeTPicture(p);
}

TEST(RastImage, MirrorsAndBooleansMatchThePlainPicture) {
  std::mt19937 rng(23);
  const PlainPicture a = PlainPicture::random(61, 75, rng), b = PlainPicture::random(61, 75, rng);
  // Mirrors work on whole tiles: the mirrored content sits at the far side of the
  // tile-rounded frame.
  {
    TPicture* p = a.toTPicture();
    TPicture* r = rastHorizontalMirrorImage(p, 1);
    ASSERT_NE(r, p);
    EXPECT_EQ(plainOf(p), a);
    // 61 rows round up to 64, so the flipped content begins at row 3.
    EXPECT_EQ(crop(plainOf(r), 0, 64 - 61, 61, 75).firstDifference(magick(a, "-flip")), "");
    FreeTPicture(r);
    // With copy 0 the mirror works in place and returns p. Freeing r ends p as well, which is why
    // a new picture is made before the diagonal mirror.
    r = rastVerticalMirrorImage(p, 0);
    EXPECT_EQ(r, p);
    // 75 columns round up to 96, so the content begins at column 21.
    EXPECT_EQ(crop(plainOf(r), 96 - 75, 0, 61, 75).firstDifference(magick(a, "-flop")), "");
    FreeTPicture(r);
    p = a.toTPicture();
    r = rastDiagonalMirrorImage(p, 0);
    // No crop here: the transposed result is compared whole, with 75 rows and 61 columns.
    EXPECT_EQ(plainOf(r).firstDifference(magick(a, "-transpose")), "");
    FreeTPicture(r);
  }
  using Fn = int (*)(TPicture*, TPicture*, int);
  struct Case {
    const char* name;
    Fn fn;
    PlainPicture::Op op;
  };
  const Case cases[] = {{"or", rastOrImage, PlainPicture::Op::Or},
                        {"and", rastAndImage, PlainPicture::Op::And},
                        {"xor", rastXorImage, PlainPicture::Op::Xor},
                        {"andnot", rastAndNotImage, PlainPicture::Op::AndNot}};
  for (const Case& c : cases) {
    for (int consume = 0; consume <= 1; ++consume) {
      TPicture* d = a.toTPicture();
      TPicture* s = b.toTPicture();
      ASSERT_EQ(c.fn(d, s, consume), 1) << c.name;
      PlainPicture want = a;
      want.combine(b, c.op);
      EXPECT_EQ(plainOf(d).firstDifference(want), "") << c.name << " consume " << consume;
      if (consume) {
        // Consuming empties the source but does not free it; the caller releases both pictures in
        // either mode.
        EXPECT_TRUE(rastImageIsAllWhite(s)) << c.name;
      } else {
        EXPECT_EQ(plainOf(s), b) << c.name;
      }
      FreeTPicture(d);
      FreeTPicture(s);
    }
  }
}

TEST(RastImage, ScalingAWindowAndAboutAFixedPoint) {
  std::mt19937 rng(29);
  const PlainPicture plain = PlainPicture::random(50, 70, rng);
  TPicture* p = plain.toTPicture();
  // The two resolutions differ so that exchanging them, or dropping one, would show in the scaled
  // picture.
  rastSetImageDPI(p, 300, 200);
  // The far edges are exclusive: 70 - 0 columns and 50 - 0 rows match the requested size, which
  // makes the scale exactly 1:1.
  const RasterWindow whole{0, 0, 70, 50};
  TPicture* w = rastScaleImageWindow(p, 70, 50, &whole);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(plainOf(w).firstDifference(plain), "") << "a window scaled 1:1 is the image";
  EXPECT_EQ(rastGetImageRowDPI(w), 300.0);
  EXPECT_EQ(rastGetImageColumnDPI(w), 200.0);
  FreeTPicture(w);
  // Doubling about the origin repeats every pixel twice along both axes, cut to the frame.
  const GeomPoint origin{0, 0};
  TPicture* d = rastScaleImageData(p, &origin, 2.0, 2.0, 1);
  ASSERT_NE(d, nullptr);
  PlainPicture want(50, 70);
  // Pixel (69, 49) comes from (34, 24), so just the top-left 35 columns and 25 rows of the source
  // remain visible.
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 70; ++x) want.set(x, y, plain.get(x / 2, y / 2));
  EXPECT_EQ(plainOf(d).firstDifference(want), "");
  FreeTPicture(d);
  EXPECT_EQ(plainOf(p), plain);
  FreeTPicture(p);
}

TEST(RastImage, AdjustAndResize) {
  TPicture* a = rastAllocImage(10, 50);
  TPicture* model = rastAllocImage(20, 40);
  // Takes the larger value in each direction: 10 x 50 against 20 x 40 gives 20 x 50.
  TPicture* r = rastAdjustLargerImage(a, model);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->rows, 20u);
  EXPECT_EQ(r->columns, 50u);
  // A picture that already covers the model is handed back as it is, so r stays valid.
  EXPECT_EQ(rastAdjustLargerImage(r, model), r);
  // The plain adjustment takes the model's size exactly and here cuts 50 columns to 40.
  r = rastAdjustImage(r, model);
  EXPECT_EQ(r->rows, 20u);
  EXPECT_EQ(r->columns, 40u);
  // A null picture is allowed and yields a new one of the model's size, whereas a null model is
  // refused with error 7.
  TPicture* n = rastAdjustImage(nullptr, model);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->columns, 40u);
  FreeTPicture(n);
  // A resize that runs out of memory keeps the picture and says so with error 1.
  for (auto adjust : {rastAdjustImage, rastAdjustLargerImage}) {
    TPicture* small = rastAllocImage(5, 5);
    RasterErrorStatus = 0;
    // Armed only after the small picture exists, so the failure falls on the resize; -1 switches
    // it off again before anything else allocates.
    tpPictureFailAfter(0);
    TPicture* kept = adjust(small, model);
    tpPictureFailAfter(-1);
    EXPECT_EQ(kept, small);
    EXPECT_EQ(RasterErrorStatus, 1);
    FreeTPicture(kept);
  }
  RasterErrorStatus = 0;
  tpPictureFailAfter(0);
  // Here a failure returns null, not the old picture as the two adjusting calls do. Assigning the
  // result straight to r would lose the picture.
  EXPECT_EQ(rastResizeImage(r, 30, 30), nullptr);
  tpPictureFailAfter(-1);
  EXPECT_EQ(RasterErrorStatus, 1);
  EXPECT_EQ(r->rows, 20u) << "the caller keeps the old picture";
  // The 9s would survive in the sum if the call left a bound unwritten; an all-white picture
  // reports success with bounds of zero.
  uint32_t x0 = 9, y0 = 9, x1 = 9, y1 = 9;
  ASSERT_EQ(rastGetImageBounds(r, &x0, &y0, &x1, &y1), 1);
  EXPECT_EQ(x0 + y0 + x1 + y1, 0u);
  FreeTPicture(r);
  FreeTPicture(model);
}

// Every allocation of a transform failing in turn: a result is either null or right,
// and the work pictures never leak (the sanitizer run checks the leaks).
TEST(RastImage, TransformsSurviveMemoryFailureAtEachAllocation) {
  std::mt19937 rng(41);
  const PlainPicture plain = PlainPicture::random(40, 70, rng);
  const GeomPoint c{30, 20};
  const PlainPicture quarter = magick(plain, "-rotate -90"), half = turnAbout(plain, 30, 20, 2);
  for (long k = 0; k < 400; ++k) {
    TPicture* p = plain.toTPicture();
    // Tile and picture allocations are limited separately: k = 7 arms tiles with 7 and pictures
    // with 1. The limits are set once for both transforms and lifted before the results are read.
    tpTileFailAfter(k);
    tpPictureFailAfter(k % 3);
    TPicture* turned = rastRotateImage(p, kPi / 2, nullptr, 1);
    TPicture* about = rastRotateImageData(p, &c, kPi, 1);
    tpTileFailAfter(-1);
    tpPictureFailAfter(-1);
    EXPECT_EQ(plainOf(p), plain) << "copy 1 keeps the argument, k " << k;
    // Null is an accepted outcome under failure; a picture that does come back must be complete,
    // never partly turned.
    if (turned) {
      EXPECT_EQ(plainOf(turned).firstDifference(quarter), "") << k;
    }
    if (about) {
      EXPECT_EQ(plainOf(about).firstDifference(half), "") << k;
    }
    const bool done = turned && about;
    if (turned) FreeTPicture(turned);
    if (about) FreeTPicture(about);
    FreeTPicture(p);
    // Stops only when both transforms succeeded under the highest of the three picture limits, 2.
    if (done && k % 3 == 2) break;
  }
  // A failed inversion leaves the picture as it was.
  for (long k = 0; k < 20; ++k) {
    TPicture* p = plain.toTPicture();
    RasterErrorStatus = 0;
    tpTileFailAfter(k);
    const int ok = rastNotImage(p);
    tpTileFailAfter(-1);
    // The expectation stays the original unless the inversion reports success, so a half-inverted
    // picture fails the comparison.
    PlainPicture want = plain;
    if (ok) {
      want.invert();
    } else {
      EXPECT_EQ(RasterErrorStatus, 19);
    }
    EXPECT_EQ(plainOf(p).firstDifference(want), "") << k;
    FreeTPicture(p);
    if (ok) break;
  }
}

// Rotation about a shifted point: the centre's row is lowered by the rounded shift;
// with limits of 0 the shift comes before the cut, which for a centre whose content
// moves up and left is the rotation about that point.
TEST(RastImage, RotationAboutAShiftedPoint) {
  std::mt19937 rng(43);
  const PlainPicture plain = PlainPicture::random(50, 70, rng);
  const GeomPoint c{20.9, 18.7};  // (20, 18), the row lowered by round(2.5) = 3: about (20, 15)
  for (int copy = 0; copy <= 1; ++copy) {
    TPicture* p = plain.toTPicture();
    // The 99.0 has no part in the expected centre; only the row moves, from 18 to 15. A half turn
    // about (20, 15) sends (x, y) to (40 - x, 30 - y), so black can remain only in columns 0 to 40
    // and rows 0 to 30.
    TPicture* r = rastTransRotateImageData(p, 0, 0, 99.0, 2.5, &c, kPi, copy);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rows, 50u);
    EXPECT_EQ(r->columns, 70u);
    EXPECT_EQ(plainOf(r).firstDifference(turnAbout(plain, 20, 15, 2)), "") << copy;
    if (copy) FreeTPicture(p);
    FreeTPicture(r);
  }
}
