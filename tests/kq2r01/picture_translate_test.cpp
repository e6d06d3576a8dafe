// Translation and shifts of tiled pictures: slot moves, shifts across tile borders,
// and random moves against the plain picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "src/kq2r01/picture/boolean.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tile_ops.h"
#include "src/kq2r01/picture/translate.h"
#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"

// Checks picture moves at three levels: hand-built slot patterns, a pair of raw tiles, and seeded
// random pictures. A slot holds either a constant for solid white or black or a tile of 32 row
// words, so the small tests look at which form a slot takes as well as its pixels. The random
// tests apply the same move to a TPicture and to a PlainPicture, or to a second TPicture through
// the box variant, and compare the results. Recording must be off for a move to succeed.
TEST(PictureTranslate, WholeTilesMoveAsSlots) {
  TPicture* p = AllocTPicture(32, 64);
  uint32_t* t = AllocTPictureTile(0x12345678u);
  *tpSlot(p, 0, 0) = tileSlot(t);
  *tpSlot(p, 0, 1) = kTPictureBlackSlot;
  ASSERT_EQ(TranslateTPicture(p, 32, 0), 1);
  // The offset is one tile width, so the tile pointer itself changes slots; the black slot that
  // was in column 1 drops off the right edge.
  EXPECT_EQ(*tpSlot(p, 0, 0), kTPictureWhiteSlot);
  EXPECT_EQ(*tpSlot(p, 0, 1), tileSlot(t));
  ASSERT_EQ(TranslateTPicture(p, 0, 0), 1);
  EXPECT_EQ(*tpSlot(p, 0, 1), tileSlot(t));
  // 64 is the full width, so nothing stays inside.
  ASSERT_EQ(TranslateLeftTPicture(p, 64), 1);
  EXPECT_EQ(TPictureIsAllWhite(p), 1);
  FreeTPicture(p);
}

TEST(PictureTranslate, ShiftLeftOfBlackThenWhite) {
  TPicture* p = AllocTPicture(32, 64);
  *tpSlot(p, 0, 0) = kTPictureBlackSlot;
  ASSERT_EQ(ShiftLeftTPicture(p, 1), 1);
  ASSERT_TRUE(slotIsTile(*tpSlot(p, 0, 0)));
  // Column 0 is lost and the white neighbour supplies column 31, leaving a run of 31 black pixels
  // from column 0; the solid black slot therefore has to become a real tile.
  for (int r = 0; r < 32; ++r) EXPECT_EQ(slotTile(*tpSlot(p, 0, 0))[r], TPictureRunMask(0, 31));
  EXPECT_EQ(*tpSlot(p, 0, 1), kTPictureWhiteSlot);
  FreeTPicture(p);

  p = AllocTPicture(32, 96);  // black, black, white: the first stays black
  *tpSlot(p, 0, 0) = kTPictureBlackSlot;
  *tpSlot(p, 0, 1) = kTPictureBlackSlot;
  // Slot 0 takes its 3 incoming columns from black slot 1 and stays solid, while slot 1 takes 3
  // white columns from slot 2 and becomes mixed.
  ASSERT_EQ(ShiftLeftTPicture(p, 3), 1);
  EXPECT_EQ(*tpSlot(p, 0, 0), kTPictureBlackSlot);
  EXPECT_TRUE(slotIsTile(*tpSlot(p, 0, 1)));
  EXPECT_EQ(p->whitepack, 1u);
  EXPECT_EQ(p->blackpack, 1u);
  FreeTPicture(p);
}

TEST(PictureTranslate, OneTileRowShiftedDown) {
  TPicture* p = AllocTPicture(32, 96);
  *tpSlot(p, 0, 0) = kTPictureBlackSlot;
  *tpSlot(p, 0, 2) = kTPictureBlackSlot;
  // With no tile row above to supply pixels, rows 0 to 7 turn white; the white slot between the
  // two black ones must not gain a tile.
  ASSERT_EQ(ShiftDownTPicture(p, 8), 1);
  for (uint32_t c : {0u, 2u}) {
    ASSERT_TRUE(slotIsTile(*tpSlot(p, 0, c)));
    for (int r = 0; r < 32; ++r) EXPECT_EQ(slotTile(*tpSlot(p, 0, c))[r], r >= 8 ? 0xFFFFFFFFu : 0u);
  }
  EXPECT_EQ(*tpSlot(p, 0, 1), kTPictureWhiteSlot);
  FreeTPicture(p);
}

TEST(PictureTranslate, RefusedWhileRecording) {
  using Fn = int (*)(TPicture*, int);
  const Fn fns[] = {TranslateLeftTPicture, TranslateRightTPicture, TranslateUpTPicture,
                    TranslateDownTPicture, ShiftLeftTPicture, ShiftRightTPicture,
                    ShiftUpTPicture, ShiftDownTPicture};
  TPicture* p = AllocTPicture(64, 64);
  *tpSlot(p, 0, 0) = kTPictureBlackSlot;
  ASSERT_TRUE(UndoProtectTPicture(p));
  for (Fn f : fns) {
    // Cleared before each call so that the 3 below cannot be left over from the previous function.
    RasterErrorStatus = 0;
    EXPECT_EQ(f(p, 5), 0);
    EXPECT_EQ(RasterErrorStatus, 3);
  }
  // Tested apart from the table because it takes two offsets and does not fit Fn.
  EXPECT_EQ(TranslateTPicture(p, 1, 1), 0);
  EXPECT_EQ(*tpSlot(p, 0, 0), kTPictureBlackSlot);
  FreeTPicture(p);
}

TEST(PictureTranslate, TileIntoTileSpillsIntoTheNeighbour) {
  uint32_t a[32], b[32];
  FillTile(a, 0xFFFFFFFFu);
  FillTile(b, 0);
  // Columns 0 to 3 of a leave on the left and enter b as columns 28 to 31, so b acts as the left
  // neighbour.
  ShiftLeftTileIntoTile(a, b, 4);
  EXPECT_EQ(a[0], TPictureRunMask(0, 28));
  EXPECT_EQ(b[0], TPictureRunMask(28, 4));
  // Both tiles were changed in place, so they are refilled before the vertical case.
  FillTile(a, 0xFFFFFFFFu);
  FillTile(b, 0);
  // Rows 27 to 31 of a land in rows 0 to 4 of b, and rows 0 to 4 of a become white.
  ShiftDownTileIntoTile(a, b, 5);
  EXPECT_EQ(a[4], 0u);
  EXPECT_EQ(a[5], 0xFFFFFFFFu);
  EXPECT_EQ(b[4], 0xFFFFFFFFu);
  EXPECT_EQ(b[5], 0u);
}

// Random moves of random pictures whose sizes are not multiples of 32, including
// black padding from an inversion: vacated pixels must be white, lost pixels lost.
TEST(PictureTranslate, RandomMovesMatchThePlainPicture) {
  std::mt19937 rng(17);
  for (int trial = 0; trial < 150; ++trial) {
    const int rows = 1 + int(rng() % 140), cols = 1 + int(rng() % 140);
    PlainPicture plain = PlainPicture::random(rows, cols, rng);
    TPicture* p = plain.toTPicture();
    if (rng() % 3 == 0) {  // blacken the padding of the edge tiles

      // Both models are inverted so their visible pixels still agree; the plain picture has no
      // padding, so black pulled in from beyond the edge would show as a difference.
      plain.invert();
      NotTPicture(p);
    }
    // The moves build on one another, so later ones start from pixels already lost or vacated.
    for (int k = 0; k < 3; ++k) {
      // For 10x20 the range is 50 and offsets run from -25 to 24, enough to push the picture
      // wholly out on either side.
      const int range = 2 * std::max(rows, cols) + 10;
      int dx = int(rng() % uint32_t(range)) - range / 2, dy = int(rng() % uint32_t(range)) - range / 2;
      // The remainder keeps its sign, so -40 becomes -8: a move smaller than a tile.
      if (rng() % 2) dx %= 32;
      if (rng() % 2) dy %= 32;
      ASSERT_EQ(TranslateTPicture(p, dx, dy), 1);
      plain.translate(dx, dy);
      ASSERT_EQ(PlainPicture::fromTPicture(p).firstDifference(plain), "")
          << rows << "x" << cols << " by " << dx << "," << dy;
    }
    FreeTPicture(p);
  }
}

// A move in a box beside the whole move, for pictures white (slot 0) outside a box: the
// same slots, counters and padding, for moves by whole tiles and not, toward every side,
// off the picture and by nothing; the box it hands back holds every slot that is not 0,
// and the search for non-white tiles inside it finds the whole search's box.
TEST(PictureTranslate, AMoveInABoxMatchesTheWholeMove) {
  std::mt19937 rng(8181);
  for (int trial = 0; trial < 300; ++trial) {
    const int rows = 1 + int(rng() % 200), cols = 1 + int(rng() % 200);
    // Rounded up to cover a partial tile: 33 rows need 2 tile rows.
    const uint32_t tr = uint32_t(rows + 31) / 32, tc = uint32_t(cols + 31) / 32;
    TPictureTileBox box{uint32_t(rng() % tr), uint32_t(rng() % tc), 0, 0};
    // Both ends are inclusive and clamped to the last tile: with tr 4, row0 2 and a draw of 3,
    // row1 is 3. The box thus holds at least one slot.
    box.row1 = std::min(tr - 1, box.row0 + uint32_t(rng() % tr));
    box.col1 = std::min(tc - 1, box.col0 + uint32_t(rng() % tc));
    PlainPicture plain = PlainPicture::random(rows, cols, rng);
    // Whitening the pixels outside the box sets up the condition the boxed move relies on.
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x)
        if (uint32_t(y / 32) < box.row0 || uint32_t(y / 32) > box.row1 || uint32_t(x / 32) < box.col0 ||
            uint32_t(x / 32) > box.col1)
          plain.set(x, y, false);
    TPicture* whole = plain.toTPicture();
    TPicture* boxed = plain.toTPicture();
    for (TPicture* p : {whole, boxed}) {  // white tiles become 0 slots, as a clear leaves them
      // Raising the counter past the threshold makes the pack run now; an all-white tile left
      // outside the box would not be a 0 slot.
      p->whitepack = kTPicturePackThreshold + 1;
      PackWhiteTPicture(p);
    }
    const int range = 2 * std::max(rows, cols) + 10;
    int dx = int(rng() % uint32_t(range)) - range / 2, dy = int(rng() % uint32_t(range)) - range / 2;
    switch (rng() % 4) {
      case 0: dx %= 32, dy %= 32; break;            // shifts only
      // Division truncates toward zero, so 70 becomes 64 and -70 becomes -64.
      case 1: dx -= dx % 32, dy -= dy % 32; break;  // whole tiles only
      // The conditional yields a reference, so this zeroes one axis, chosen at random.
      case 2: (rng() % 2 ? dx : dy) = 0; break;
      default: break;
    }
    const std::string what = std::to_string(rows) + "x" + std::to_string(cols) + " box " +
                             std::to_string(box.row0) + "," + std::to_string(box.col0) + ".." +
                             std::to_string(box.row1) + "," + std::to_string(box.col1) + " by " +
                             std::to_string(dx) + "," + std::to_string(dy);
    ASSERT_EQ(TranslateTPicture(whole, dx, dy), 1) << what;
    // Passed in as the box before the move and overwritten with the box after it.
    TPictureTileBox after = box;
    ASSERT_EQ(tpTranslateTPictureIn(boxed, dx, dy, &after), 1) << what;
    // Stricter than comparing pixels: a solid slot and an equivalent tile would count as
    // different.
    ASSERT_EQ(firstSlotDifference(whole, boxed), "") << what;
    plain.translate(dx, dy);
    ASSERT_EQ(PlainPicture::fromTPicture(boxed).firstDifference(plain), "") << what;
    ASSERT_EQ(PlainPicture::blackPadding(boxed), 0) << what;
    for (uint32_t r = 0; r < tr; ++r)
      for (uint32_t c = 0; c < tc; ++c) {
        if (r >= after.row0 && r <= after.row1 && c >= after.col0 && c <= after.col1) continue;
        ASSERT_EQ(*tpSlot(boxed, r, c), kTPictureWhiteSlot) << what << " slot " << r << "," << c;
      }
    // The search limited to the returned box must agree with a search of the whole picture, which
    // shows that the box missed nothing.
    const TPictureTileBox found = tpNonWhiteBoxIn(boxed, &after), want = TPictureNonWhiteBox(whole);
    // A first row beyond the last marks an empty result, as when the move pushes everything out;
    // the corners are then not compared.
    const bool none = want.row0 > want.row1;
    ASSERT_EQ(found.row0 > found.row1, none) << what;
    if (!none) {
      EXPECT_EQ(found.row0, want.row0) << what;
      EXPECT_EQ(found.col0, want.col0) << what;
      EXPECT_EQ(found.row1, want.row1) << what;
      EXPECT_EQ(found.col1, want.col1) << what;
    }
    FreeTPicture(whole);
    FreeTPicture(boxed);
  }
}
