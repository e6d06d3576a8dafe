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

namespace {

using BoxFn = int (*)(TPicture*, TPicture*, int, const TPictureTileBox*);
const BoxFn kBoxOps[] = {TPictureOrTPictureIn, TPictureAndTPictureIn, TPictureXorTPictureIn, TPictureAndNotTPictureIn};

bool insideBox(const TPictureTileBox& b, int x, int y) {
  return uint32_t(y / 32) >= b.row0 && uint32_t(y / 32) <= b.row1 && uint32_t(x / 32) >= b.col0 &&
         uint32_t(x / 32) <= b.col1;
}

}  // namespace

// The operations inside a box of tiles beside the whole operations: where the whole
// operation would change nothing outside the box (its source white there; for AND its
// destination, and under consume its source too), both give the same picture slot for
// slot, undo record and consumed source included; in general the box gives the whole
// result inside and the old picture outside.
TEST(PictureBoolean, BoxOperationsMatchTheWholeOperations) {
  std::mt19937 rng(70);
  for (int trial = 0; trial < 60; ++trial) {
    for (size_t k = 0; k < 4; ++k) {
      const OpCase& op = kOps[k];
      const int rows = 1 + int(rng() % 200), cols = 1 + int(rng() % 200);
      const int srows = rng() % 2 ? rows : 1 + int(rng() % 200);
      const int scols = rng() % 2 ? cols : 1 + int(rng() % 200);
      const uint32_t tr = uint32_t(rows + 31) / 32, tc = uint32_t(cols + 31) / 32;
      TPictureTileBox box{uint32_t(rng() % tr), uint32_t(rng() % tc), 0, 0};
      box.row1 = box.row0 + uint32_t(rng() % (tr + 1));  // may reach past the grid
      box.col1 = box.col0 + uint32_t(rng() % (tc + 1));
      if (rng() % 8 == 0) box = TPictureTileBox{1, 1, 0, 0};  // empty
      const bool confined = rng() % 4 != 0, consume = rng() % 2, record = rng() % 2;
      PlainPicture pd = PlainPicture::random(rows, cols, rng);
      PlainPicture ps = PlainPicture::random(srows, scols, rng);
      if (confined) {  // white outside the box where the whole operation would act
        const bool andOp = op.op == PlainPicture::Op::And;
        for (PlainPicture* p : {&pd, &ps}) {
          if (andOp ? (p == &ps && !consume) : p == &pd) continue;  // consume empties the source
          for (int y = 0; y < p->rows(); ++y)
            for (int x = 0; x < p->columns(); ++x)
              if (!insideBox(box, x, y)) p->set(x, y, false);
        }
      }
      TPicture* whole = pd.toTPicture();
      TPicture* boxed = pd.toTPicture();
      TPicture* s1 = ps.toTPicture();
      TPicture* s2 = ps.toTPicture();
      if (record) {
        ASSERT_TRUE(UndoProtectTPicture(whole));
        ASSERT_TRUE(UndoProtectTPicture(boxed));
      }
      ASSERT_EQ(op.fn(whole, s1, consume), 1);
      ASSERT_EQ(kBoxOps[k](boxed, s2, consume, &box), 1);
      const std::string what = std::string(op.name) + " trial " + std::to_string(trial) + " consume " +
                               std::to_string(consume) + " record " + std::to_string(record);
      if (confined) {
        ASSERT_EQ(firstSlotDifference(whole, boxed), "") << what;
        ASSERT_EQ(firstSlotDifference(s1, s2), "") << what;
        if (record) {
          UndoToggleTPicture(whole);
          UndoToggleTPicture(boxed);
          ASSERT_EQ(firstSlotDifference(whole, boxed), "") << what << " undone";
          ASSERT_EQ(plainOf(boxed).firstDifference(pd), "") << what << " undone";
        }
      } else {
        PlainPicture expect = pd;
        const PlainPicture got = plainOf(whole);
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < cols; ++x)
            if (insideBox(box, x, y)) expect.set(x, y, got.get(x, y));
        ASSERT_EQ(plainOf(boxed).firstDifference(expect), "") << what;
      }
      FreeTPicture(whole);
      FreeTPicture(boxed);
      FreeTPicture(s1);
      FreeTPicture(s2);
    }
  }
}

// The clear inside a box beside the whole clear, on pictures white outside the box:
// recording ones with marked slots from an earlier change in the same step (their tiles
// freed, the others saved) and ones that do not record; the same slots and the same
// undo, which gives back the picture before the step.
TEST(PictureBoolean, TheClearInABoxMatchesTheWholeClear) {
  std::mt19937 rng(7070);
  for (int trial = 0; trial < 80; ++trial) {
    const int rows = 1 + int(rng() % 200), cols = 1 + int(rng() % 200);
    const uint32_t tr = uint32_t(rows + 31) / 32, tc = uint32_t(cols + 31) / 32;
    TPictureTileBox box{uint32_t(rng() % tr), uint32_t(rng() % tc), 0, 0};
    box.row1 = box.row0 + uint32_t(rng() % (tr + 1));
    box.col1 = box.col0 + uint32_t(rng() % (tc + 1));
    if (rng() % 8 == 0) box = TPictureTileBox{1, 1, 0, 0};
    const bool record = rng() % 2;
    PlainPicture plain = PlainPicture::random(rows, cols, rng), change = PlainPicture::random(rows, cols, rng);
    for (PlainPicture* p : {&plain, &change})
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
          if (!insideBox(box, x, y)) p->set(x, y, false);
    TPicture* whole = plain.toTPicture();
    TPicture* boxed = plain.toTPicture();
    TPicture* source = change.toTPicture();
    for (TPicture* p : {whole, boxed}) {
      if (!record) continue;
      ASSERT_TRUE(UndoProtectTPicture(p));
      ASSERT_EQ(TPictureXorTPicture(p, source, 0), 1);  // marks some slots first
    }
    ClearTPicture(whole);
    ClearTPictureIn(boxed, &box);
    const std::string what = "trial " + std::to_string(trial) + " record " + std::to_string(record);
    ASSERT_EQ(firstSlotDifference(whole, boxed), "") << what;
    ASSERT_EQ(plainOf(boxed).firstDifference(PlainPicture(rows, cols)), "") << what;
    if (record) {
      UndoToggleTPicture(whole);
      UndoToggleTPicture(boxed);
      ASSERT_EQ(firstSlotDifference(whole, boxed), "") << what << " undone";
      ASSERT_EQ(plainOf(boxed).firstDifference(plain), "") << what << " undone";
    }
    FreeTPicture(whole);
    FreeTPicture(boxed);
    FreeTPicture(source);
  }
}

TEST(PictureBoolean, TheNonWhiteBoxHoldsEveryTileThatIsNotWhite) {
  PlainPicture plain(300, 200);
  TPicture* white = plain.toTPicture();
  const TPictureTileBox none = TPictureNonWhiteBox(white);
  EXPECT_GT(none.row0, none.row1);  // every tile white: empty
  plain.set(70, 100, true);         // tile row 3, column 2
  plain.set(150, 250, true);        // tile row 7, column 4
  TPicture* two = plain.toTPicture();
  const TPictureTileBox b = TPictureNonWhiteBox(two);
  EXPECT_EQ(b.row0, 3u);
  EXPECT_EQ(b.col0, 2u);
  EXPECT_EQ(b.row1, 7u);
  EXPECT_EQ(b.col1, 4u);
  FreeTPicture(white);
  FreeTPicture(two);
}

namespace {

// A random picture with a few white rectangles cut into it, so that every pair of slot
// kinds (white, black, tile) meets in the two-step tests.
PlainPicture holedPicture(int rows, int cols, std::mt19937& rng) {
  PlainPicture p = PlainPicture::random(rows, cols, rng);
  for (int k = 0; k < 3; ++k) {
    const int x = int(rng() % uint32_t(cols)), y = int(rng() % uint32_t(rows));
    p.fillRect(x, y, x + int(rng() % 96), y + int(rng() % 96), false);
  }
  return p;
}

}  // namespace

// The two box operations in one pass beside their two steps (the plain box operations
// one after the other), as the area edits use them: destination |= a then destination
// &= b, destination |= source then source &= mask, and destination &= source then source
// &= NOT area with the area consumed (the pick's cut, the area often the destination). Recording and non-recording
// destinations and sources, pictures of different sizes, white slots of every picture
// where the one pass skips the copy or moves the source tile: the same slots, marks,
// counters and pixels in every picture, and the same picture after the undo of the
// destination (and after a redo of it).
TEST(PictureBoolean, TwoStepsInOnePassMatchTheStepsOneAfterTheOther) {
  std::mt19937 rng(7071);
  for (int trial = 0; trial < 180; ++trial) {
    const int form = trial % 3;
    const bool maskSource = form == 1, cut = form == 2;
    const int rows = 1 + int(rng() % 200), cols = 1 + int(rng() % 200);
    auto size = [&](int n) { return rng() % 3 ? n : 1 + int(rng() % 200); };
    const int rows2 = size(rows), cols2 = size(cols), rows3 = size(rows), cols3 = size(cols);
    const uint32_t tr = uint32_t(rows + 31) / 32, tc = uint32_t(cols + 31) / 32;
    TPictureTileBox box{uint32_t(rng() % tr), uint32_t(rng() % tc), 0, 0};
    box.row1 = box.row0 + uint32_t(rng() % (tr + 1));
    box.col1 = box.col0 + uint32_t(rng() % (tc + 1));
    if (rng() % 6 == 0) box = TPictureTileBox{0, 0, tr, tc};
    const bool recordDst = rng() % 2, recordSrc = form != 0 && rng() % 3 == 0;
    const bool whiteDst = rng() % 2;  // the area edits' work pictures start white
    const PlainPicture pd = whiteDst ? PlainPicture(rows, cols) : holedPicture(rows, cols, rng);
    const PlainPicture pa = holedPicture(rows2, cols2, rng);
    const PlainPicture pb = cut && rng() % 2 ? pd : holedPicture(rows3, cols3, rng);
    TPicture* d[2] = {pd.toTPicture(), pd.toTPicture()};
    TPicture* a[2] = {pa.toTPicture(), pa.toTPicture()};
    TPicture* b[2] = {pb.toTPicture(), pb.toTPicture()};
    for (int i = 0; i < 2; ++i) {
      if (recordDst) {
        ASSERT_TRUE(UndoProtectTPicture(d[i]));
      }
      if (recordSrc) {
        ASSERT_TRUE(UndoProtectTPicture(a[i]));
      }
    }
    if (cut) {
      ASSERT_EQ(TPictureAndTPictureIn(d[0], a[0], 0, &box), 1);
      ASSERT_EQ(TPictureAndNotTPictureIn(a[0], b[0], 1, &box), 1);
      ASSERT_EQ(TPictureAndThenCutIn(d[1], a[1], b[1], &box), 1);
    } else if (maskSource) {
      ASSERT_EQ(TPictureOrTPictureIn(d[0], a[0], 0, &box), 1);
      ASSERT_EQ(TPictureAndTPictureIn(a[0], b[0], 0, &box), 1);
      ASSERT_EQ(TPictureOrThenMaskSourceIn(d[1], a[1], b[1], &box), 1);
    } else {
      ASSERT_EQ(TPictureOrTPictureIn(d[0], a[0], 0, &box), 1);
      ASSERT_EQ(TPictureAndTPictureIn(d[0], b[0], 0, &box), 1);
      ASSERT_EQ(TPictureOrThenAndIn(d[1], a[1], b[1], &box), 1);
    }
    const std::string what = std::string(cut ? "cut" : maskSource ? "mask source" : "or then and") + " trial " +
                             std::to_string(trial) + " record " + std::to_string(recordDst) +
                             std::to_string(recordSrc) + " white " + std::to_string(whiteDst);
    ASSERT_EQ(firstSlotDifference(d[0], d[1]), "") << what;
    ASSERT_EQ(firstSlotDifference(a[0], a[1]), "") << what;
    ASSERT_EQ(firstSlotDifference(b[0], b[1]), "") << what;
    if (recordDst) {
      const PlainPicture after = plainOf(d[1]);
      for (int i = 0; i < 2; ++i) UndoToggleTPicture(d[i]);
      ASSERT_EQ(firstSlotDifference(d[0], d[1]), "") << what << " undone";
      ASSERT_EQ(plainOf(d[1]).firstDifference(pd), "") << what << " undone";
      for (int i = 0; i < 2; ++i) UndoToggleTPicture(d[i]);
      ASSERT_EQ(plainOf(d[1]).firstDifference(after), "") << what << " redone";
    }
    for (int i = 0; i < 2; ++i) {
      FreeTPicture(d[i]);
      FreeTPicture(a[i]);
      FreeTPicture(b[i]);
    }
  }
}

// When tiles run out, the one pass reports it, and a recording destination's undo still
// gives back the picture before the step; with enough tiles the pixels are the steps'.
// The cut of the destination's own area, failing, leaves in the destination every pixel
// cut out of the source and none that was not the source's, so that ORing it back gives
// the source again (the destination recording or not, the source recording or not).
TEST(PictureBoolean, TwoStepsInOnePassFailSafely) {
  std::mt19937 rng(7072);
  for (int budget = 0; budget < 40; budget += 3) {
    const PlainPicture pd = holedPicture(96, 128, rng), pa = holedPicture(96, 128, rng);
    const PlainPicture pb = holedPicture(96, 128, rng);
    const TPictureTileBox box{0, 0, 2, 3};
    for (int form = 0; form < 2; ++form) {
      TPicture* d = pd.toTPicture();
      TPicture* a = pa.toTPicture();
      TPicture* b = pb.toTPicture();
      ASSERT_TRUE(UndoProtectTPicture(d));
      tpTileFailAfter(budget);
      const int r = form ? TPictureOrThenMaskSourceIn(d, a, b, &box) : TPictureOrThenAndIn(d, a, b, &box);
      tpTileFailAfter(-1);
      const std::string what = "form " + std::to_string(form) + " budget " + std::to_string(budget);
      if (r == 1) {
        PlainPicture expect = pd;
        expect.combine(pa, PlainPicture::Op::Or);
        if (!form) expect.combine(pb, PlainPicture::Op::And);
        EXPECT_EQ(plainOf(d).firstDifference(expect), "") << what;
      }
      UndoToggleTPicture(d);
      EXPECT_EQ(plainOf(d).firstDifference(pd), "") << what;
      FreeTPicture(d);
      FreeTPicture(a);
      FreeTPicture(b);
    }
    for (int record = 0; record < 4; ++record) {
      // The pick cuts the area the destination holds; another area fails in the pass.
      const bool own = record != 0 || budget % 2;
      const PlainPicture& area = own ? pd : pb;
      PlainPicture start = pd;  // black all over when the area is another: every AND copies
      if (!own) start.fillRect(0, 0, 127, 95, true);
      TPicture* d = start.toTPicture();
      TPicture* a = pa.toTPicture();
      TPicture* b = area.toTPicture();
      if (record & 1) {
        ASSERT_TRUE(UndoProtectTPicture(d));
      }
      if (record & 2) {
        ASSERT_TRUE(UndoProtectTPicture(a));
      }
      tpTileFailAfter(budget);
      const int r = TPictureAndThenCutIn(d, a, b, &box);
      tpTileFailAfter(-1);
      const std::string what = "cut record " + std::to_string(record) + " budget " + std::to_string(budget);
      const PlainPicture kept = plainOf(d);
      PlainPicture outside = kept;
      outside.combine(pa, PlainPicture::Op::AndNot);
      EXPECT_EQ(outside.firstDifference(PlainPicture(96, 128)), "") << what;
      PlainPicture back = plainOf(a);
      back.combine(kept, PlainPicture::Op::Or);
      if (own) {
        EXPECT_EQ(back.firstDifference(pa), "") << what;
      }
      if (r == 1) {
        PlainPicture inside = start;
        inside.combine(pa, PlainPicture::Op::And);
        EXPECT_EQ(kept.firstDifference(inside), "") << what;
      }
      FreeTPicture(d);
      FreeTPicture(a);
      FreeTPicture(b);
    }
  }
}
