// Boolean operations on tiled pictures: slot cases, consume, recording, and random
// pictures against the plain picture.
#include <gtest/gtest.h>

#include <random>

#include "src/kq2r01/picture/boolean.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tile_ops.h"
#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"

namespace {

using Fn = int (*)(TPicture*, TPicture*, int);
struct OpCase {
  const char* name;
  Fn fn;
  PlainPicture::Op op;
};
const OpCase kOps[] = {{"or", TPictureOrTPicture, PlainPicture::Op::Or},
                       {"and", TPictureAndTPicture, PlainPicture::Op::And},
                       {"xor", TPictureXorTPicture, PlainPicture::Op::Xor},
                       {"andnot", TPictureAndNotTPicture, PlainPicture::Op::AndNot}};

PlainPicture plainOf(TPicture* p) { return PlainPicture::fromTPicture(p); }

}  // namespace

TEST(PictureBoolean, OrIntoBlackChangesNothingAndConsumes) {
  std::mt19937 rng(1);
  TPicture* d = AllocTPicture(64, 64);
  for (uint32_t i = 0; i < d->tilecount; ++i) tpSlots(d)[i] = kTPictureBlackSlot;
  TPicture* s = PlainPicture::random(64, 64, rng).toTPicture();
  ASSERT_EQ(TPictureOrTPicture(d, s, 1), 1);
  for (uint32_t i = 0; i < d->tilecount; ++i) {
    EXPECT_EQ(tpSlots(d)[i], kTPictureBlackSlot);
    EXPECT_EQ(tpSlots(s)[i], kTPictureWhiteSlot);
  }
  EXPECT_EQ(d->blackpack, 1u);
  FreeTPicture(d);
  FreeTPicture(s);
}

TEST(PictureBoolean, XorWithACopyLeavesWhiteTilesUnpacked) {
  TPicture* d = AllocTPicture(32, 64);
  ASSERT_TRUE(WriteSliceTPicture(d, 3, 5, 50, 1));
  TPicture* c = CopyTPicture(d);
  ASSERT_EQ(TPictureXorTPicture(d, c, 0), 1);
  EXPECT_TRUE(slotIsTile(*tpSlot(d, 0, 0)));
  EXPECT_TRUE(TileIsAllWhite(slotTile(*tpSlot(d, 0, 0))));
  EXPECT_EQ(d->whitepack, 1u);
  EXPECT_EQ(d->blackpack, 1u);
  EXPECT_EQ(TPictureIsAllWhite(d), 1);
  FreeTPicture(d);
  FreeTPicture(c);
}

TEST(PictureBoolean, CoversOnlyTheCommonGrid) {
  TPicture* d = AllocTPicture(32, 32);
  TPicture* s = AllocTPicture(64, 64);
  for (uint32_t i = 0; i < s->tilecount; ++i) tpSlots(s)[i] = kTPictureBlackSlot;
  ASSERT_EQ(TPictureOrTPicture(d, s, 1), 1);
  EXPECT_EQ(*tpSlot(d, 0, 0), kTPictureBlackSlot);
  EXPECT_EQ(*tpSlot(s, 0, 0), kTPictureWhiteSlot);
  EXPECT_EQ(*tpSlot(s, 1, 1), kTPictureBlackSlot);
  FreeTPicture(d);
  FreeTPicture(s);
}

TEST(PictureBoolean, RefusesToConsumeARecordingSource) {
  std::mt19937 rng(2);
  for (const OpCase& op : kOps) {
    PlainPicture pd = PlainPicture::random(50, 70, rng), ps = PlainPicture::random(50, 70, rng);
    TPicture* d = pd.toTPicture();
    TPicture* s = ps.toTPicture();
    ASSERT_TRUE(UndoProtectTPicture(s));
    RasterErrorStatus = 0;
    EXPECT_EQ(op.fn(d, s, 1), 0) << op.name;
    EXPECT_EQ(RasterErrorStatus, 4);
    EXPECT_EQ(plainOf(d), pd);
    EXPECT_EQ(plainOf(s), ps);
    FreeTPicture(d);
    FreeTPicture(s);
  }
}

// Every operation, with and without consume and recording, on random pictures of
// sizes that are not multiples of 32; recorded steps must toggle back exactly.
TEST(PictureBoolean, RandomPicturesMatchThePlainPicture) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 40; ++trial) {
    for (const OpCase& op : kOps) {
      const int rows = 1 + int(rng() % 130), cols = 1 + int(rng() % 130);
      const int srows = rng() % 2 ? rows : 1 + int(rng() % 130);
      const int scols = rng() % 2 ? cols : 1 + int(rng() % 130);
      PlainPicture pd = PlainPicture::random(rows, cols, rng);
      PlainPicture ps = PlainPicture::random(srows, scols, rng);
      const bool consume = rng() % 2, record = rng() % 2, twice = rng() % 3 == 0;
      TPicture* d = pd.toTPicture();
      TPicture* s = ps.toTPicture();
      if (record) { ASSERT_TRUE(UndoProtectTPicture(d)); }
      ASSERT_EQ(op.fn(d, s, consume), 1);
      // Common tile grid, so pixels of the common tile area are combined (the plain
      // model combines the common pixel area; compare inside both).
      PlainPicture expect = pd;
      PlainPicture srcPadded(rows, cols);
      for (int y = 0; y < std::min(rows, int(s->tilerows) * 32); ++y)
        for (int x = 0; x < std::min(cols, int(s->tilecols) * 32); ++x)
          srcPadded.set(x, y, x < scols && y < srows && ps.get(x, y));
      // Source pixels beyond its own size are white, so the padded source is exact.
      PlainPicture mask(rows, cols);
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) mask.set(x, y, y < int(std::min(d->tilerows, s->tilerows)) * 32 &&
                                                         x < int(std::min(d->tilecols, s->tilecols)) * 32);
      PlainPicture combined = pd;
      combined.combine(srcPadded, op.op);
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) expect.set(x, y, mask.get(x, y) ? combined.get(x, y) : pd.get(x, y));
      ASSERT_EQ(plainOf(d).firstDifference(expect), "") << op.name << " consume " << consume << " record " << record;
      if (consume) {
        for (uint32_t tr = 0; tr < std::min(d->tilerows, s->tilerows); ++tr)
          for (uint32_t tc = 0; tc < std::min(d->tilecols, s->tilecols); ++tc)
            ASSERT_EQ(*tpSlot(s, tr, tc), kTPictureWhiteSlot);
      } else {
        ASSERT_EQ(plainOf(s), ps);
      }
      if (record && twice) {  // a second operation in the same step: marked slots
        TPicture* s2 = PlainPicture::random(rows, cols, rng).toTPicture();
        PlainPicture p2 = plainOf(s2);
        ASSERT_EQ(TPictureXorTPicture(d, s2, 0), 1);
        expect.combine(p2, PlainPicture::Op::Xor);
        ASSERT_EQ(plainOf(d).firstDifference(expect), "");
        FreeTPicture(s2);
      }
      if (record) {
        UndoToggleTPicture(d);
        ASSERT_EQ(plainOf(d).firstDifference(pd), "") << op.name;
        UndoToggleTPicture(d);
        ASSERT_EQ(plainOf(d).firstDifference(expect), "") << op.name;
      }
      FreeTPicture(d);
      FreeTPicture(s);
    }
  }
}

TEST(PictureBoolean, NotUnderRecordingTogglesBack) {
  std::mt19937 rng(5);
  PlainPicture plain = PlainPicture::random(77, 45, rng);
  TPicture* p = plain.toTPicture();
  ASSERT_TRUE(UndoProtectTPicture(p));
  ASSERT_EQ(NotTPicture(p), 1);
  PlainPicture inverted = plain;
  inverted.invert();
  EXPECT_EQ(plainOf(p), inverted);
  ASSERT_EQ(NotTPicture(p), 1);  // marked slots: inverted in place
  EXPECT_EQ(plainOf(p), plain);
  ASSERT_EQ(NotTPicture(p), 1);
  UndoToggleTPicture(p);
  EXPECT_EQ(plainOf(p), plain);
  UndoResetTPicture(p);
  ASSERT_EQ(NotTPicture(p), 1);  // not marked any more: new step
  EXPECT_EQ(plainOf(p), inverted);
  FreeTPicture(p);
}

TEST(PictureBoolean, AndWithAMaskTile) {
  uint32_t mask[32];
  for (int r = 0; r < 32; ++r) mask[r] = r % 2 ? 0xFFFFFFFFu : 0;
  for (int record = 0; record < 2; ++record) {
    std::mt19937 rng(8);
    PlainPicture plain = PlainPicture::random(64, 96, rng);
    TPicture* p = plain.toTPicture();
    if (record) { ASSERT_TRUE(UndoProtectTPicture(p)); }
    ASSERT_EQ(TPictureAndTile(p, mask), 1);
    PlainPicture expect = plain;
    for (int y = 0; y < 64; y += 2) expect.span(y, 0, 95, false);
    EXPECT_EQ(plainOf(p).firstDifference(expect), "");
    if (record) {
      UndoToggleTPicture(p);
      EXPECT_EQ(plainOf(p), plain);
    }
    FreeTPicture(p);
  }
}

// Running out of tiles: NOT under recording rolls back to the pixels before the call;
// a boolean operation leaves the failing slot white and marked, its old value still in
// the undo step, so a toggle brings the original back.
TEST(PictureBoolean, MemoryFailuresLeaveSoundPictures) {
  std::mt19937 rng(19);
  for (long budget : {0L, 1L, 3L, 7L}) {
    PlainPicture plain = PlainPicture::random(96, 96, rng);
    TPicture* p = plain.toTPicture();
    ASSERT_TRUE(UndoProtectTPicture(p));
    tpTileFailAfter(budget);
    const int r = NotTPicture(p);
    tpTileFailAfter(-1);
    PlainPicture inverted = plain;
    inverted.invert();
    if (budget == 0) {
      EXPECT_EQ(r, 0);
    }
    EXPECT_EQ(plainOf(p), r ? inverted : plain) << budget;
    UndoToggleTPicture(p);
    EXPECT_EQ(plainOf(p), plain) << budget;
    FreeTPicture(p);

    PlainPicture other = PlainPicture::random(96, 96, rng);
    p = plain.toTPicture();
    TPicture* s = other.toTPicture();
    ASSERT_TRUE(UndoProtectTPicture(p));
    tpTileFailAfter(budget);
    const int x = TPictureXorTPicture(p, s, 0);
    tpTileFailAfter(-1);
    if (x == 0) {
      UndoToggleTPicture(p);
      EXPECT_EQ(plainOf(p), plain) << budget;
    }
    FreeTPicture(p);
    FreeTPicture(s);
  }
}
