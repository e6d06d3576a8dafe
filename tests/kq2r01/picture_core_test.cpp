// The tiled picture's structure: slot counts, copies, resizing, minimizing, tile
// bounds and packing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "src/kq2r01/picture/boolean.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tile_ops.h"
#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"

// Tile counts round up: 33 pixels need (33 + 31) / 32 = 2 tiles, 18720 rows give exactly 585 and
// 13243 columns give 414. A picture of no rows still allocates and keeps its 2 tile columns, with
// a tile count of 0.
TEST(PictureCore, CountsTilesFromTheSize) {
  struct Case { uint32_t rows, cols, tilerows, tilecols; };
  const Case cases[] = {{1, 1, 1, 1}, {33, 33, 2, 2}, {32, 64, 1, 2}, {0, 50, 0, 2},
                        {18720, 13243, 585, 414}, {32767, 32767, 1024, 1024}};
  for (const Case& c : cases) {
    TPicture* p = AllocTPicture(c.rows, c.cols);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tilerows, c.tilerows);
    EXPECT_EQ(p->tilecols, c.cols ? c.tilecols : 0u);
    EXPECT_EQ(p->tilecount, c.tilerows * c.tilecols);
    EXPECT_EQ(p->undolist, nullptr);
    EXPECT_EQ(p->xres, 0.0f);
    // The row pointers step by tilecols through one block, so walking tpSlots by index and
    // addressing by row and column reach the same slots.
    for (uint32_t r = 0; r < p->tilerows; ++r) EXPECT_EQ(p->rowtab[r], p->rowtab[0] + r * p->tilecols);
    FreeTPicture(p);
  }
}

// The masks are read back as bytes because the rule concerns memory, not the value of the word:
// pixel 0 is the top bit of the first byte on any host. Pixel 9 = 8 + 1 is therefore the second
// bit of byte 1, 0x40.
TEST(PictureCore, MasksFollowTheMemoryPixelOrder) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&TPictureBitMask[0]);
  EXPECT_EQ(b[0], 0x80);
  b = reinterpret_cast<const uint8_t*>(&TPictureBitMask[9]);
  EXPECT_EQ(b[1], 0x40);
  // Entry 32 is the empty mask, which lets a run that ends at the word's edge use the same formula
  // as the others. A run of 8 from pixel 4 covers 4 to 11: everything from 4 on, less everything
  // from 12 on.
  EXPECT_EQ(TPictureStartMask[32], 0u);
  EXPECT_EQ(TPictureStartMask[0], 0xFFFFFFFFu);
  EXPECT_EQ(TPictureRunMask(4, 8), TPictureStartMask[4] & ~TPictureStartMask[12]);
}

TEST(PictureCore, TileBoundsOfOneBlackSlot) {
  TPicture* p = AllocTPicture(100, 100);
  uint32_t x0, y0, x1, y1;
  FindTileBoundsTPicture(p, &x0, &y0, &x1, &y1);
  // An all-white picture reports zeros for all four bounds.
  EXPECT_EQ(x0 + y0 + x1 + y1, 0u);
  *tpSlot(p, 1, 2) = kTPictureBlackSlot;
  FindTileBoundsTPicture(p, &x0, &y0, &x1, &y1);
  // Slot row 1, column 2 spans x 64 to 95 and y 32 to 63: the bounds are inclusive and follow tile
  // edges, not single pixels.
  EXPECT_EQ(x0, 64u);
  EXPECT_EQ(y0, 32u);
  EXPECT_EQ(x1, 95u);
  EXPECT_EQ(y1, 63u);
  FreeTPicture(p);
}

TEST(PictureCore, PacksOnlyPastTheThreshold) {
  TPicture* p = AllocTPicture(64, 64);
  *tpSlot(p, 0, 0) = tileSlot(AllocTPictureTile(0));
  *tpSlot(p, 0, 1) = tileSlot(AllocTPictureTile(0)) | kTPictureUndoMark;
  *tpSlot(p, 1, 0) = tileSlot(AllocTPictureTile(0xFFFFFFFFu));
  // 19 is the last count at which the call leaves the slots alone; at 20 it packs and sets the
  // counter back to 0.
  p->whitepack = 19;
  PackWhiteTPicture(p);
  EXPECT_TRUE(slotIsTile(*tpSlot(p, 0, 0)));
  p->whitepack = 20;
  PackWhiteTPicture(p);
  EXPECT_EQ(p->whitepack, 0u);
  EXPECT_EQ(*tpSlot(p, 0, 0), kTPictureWhiteSlot);
  // Packing swaps the tile for the white slot value but must keep the undo mark, which tells that
  // the slot was already saved in this step.
  EXPECT_EQ(*tpSlot(p, 0, 1), kTPictureWhiteSlot | kTPictureUndoMark);
  EXPECT_TRUE(slotIsTile(*tpSlot(p, 1, 0)));
  *tpSlot(p, 0, 1) = kTPictureWhiteSlot;
  // The answer is no because of the white slots, yet the query has a side effect: it turns the
  // all-black tile into a black slot.
  EXPECT_EQ(TPictureIsAllBlack(p), 0);
  EXPECT_EQ(*tpSlot(p, 1, 0), kTPictureBlackSlot);
  EXPECT_EQ(TPictureIsAllWhite(p), 0);
  *tpSlot(p, 1, 0) = kTPictureWhiteSlot;
  EXPECT_EQ(TPictureIsAllWhite(p), 1);
  FreeTPicture(p);
}

TEST(PictureCore, CopyDropsMarksAndUndo) {
  std::mt19937 rng(3);
  PlainPicture plain = PlainPicture::random(70, 90, rng);
  TPicture* p = plain.toTPicture();
  p->xres = 400;
  p->yres = 300;
  ASSERT_TRUE(UndoProtectTPicture(p));
  ASSERT_TRUE(NotTPicture(p));  // every slot now marked
  TPicture* c = CopyTPicture(p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->undolist, nullptr);
  EXPECT_EQ(c->xres, 400.0f);
  EXPECT_EQ(c->yres, 300.0f);
  for (uint32_t i = 0; i < c->tilecount; ++i) {
    EXPECT_FALSE(slotIsMarked(tpSlots(c)[i]));
    // Tiles are duplicated, not shared, so both pictures can be freed below.
    if (slotIsTile(tpSlots(c)[i])) { EXPECT_NE(slotTile(tpSlots(c)[i]), slotTile(tpSlots(p)[i])); }
  }
  // The copy was taken after the NOT, so it must hold the inverted pixels.
  plain.invert();
  EXPECT_EQ(PlainPicture::fromTPicture(c).firstDifference(plain), "");
  FreeTPicture(p);
  FreeTPicture(c);
}

TEST(PictureCore, ResizeKeepsWholeEdgeTiles) {
  TPicture* p = AllocTPicture(64, 64);
  ASSERT_TRUE(WriteSliceTPicture(p, 5, 0, 63, 1));
  // Resizing may hand back another picture, so its result replaces p each time.
  p = ResizeTPicture(p, 40, 40);
  EXPECT_EQ(p->columns, 40u);
  // 40 columns still need 2 tile columns, so no tile is dropped and pixel 50 survives.
  EXPECT_EQ(p->tilecols, 2u);
  EXPECT_TRUE(tpPixel(p, 50, 5));  // beyond the new edge, kept in the tile
  p = ResizeTPicture(p, 100, 100);
  EXPECT_EQ(p->tilecount, 16u);
  EXPECT_TRUE(tpPixel(p, 10, 5));
  EXPECT_EQ(*tpSlot(p, 3, 3), kTPictureWhiteSlot);
  ASSERT_TRUE(UndoProtectTPicture(p));
  UndoDisableTPicture(p);
  p = ResizeTPicture(p, 50, 50);
  // Resizing with recording switched off still yields a picture with an undo list and with undoon
  // at 1.
  EXPECT_NE(p->undolist, nullptr);
  EXPECT_EQ(p->undoon, 1);
  FreeTPicture(p);
}

TEST(PictureCore, MinimizeCutsToTheBlackTiles) {
  TPicture* p = AllocTPicture(300, 300);
  // The offsets start at 9 so that the zeros below prove they were written, even for a picture
  // without black.
  uint32_t xo = 9, yo = 9;
  TPicture* m = MinimizeTPicture(p, &xo, &yo);
  EXPECT_EQ(m->rows, 32u);
  EXPECT_EQ(m->columns, 32u);
  EXPECT_EQ(xo, 0u);
  EXPECT_EQ(yo, 0u);
  // Only the result is freed: the call takes over the picture passed in.
  FreeTPicture(m);

  p = AllocTPicture(300, 300);
  ASSERT_TRUE(WriteSliceTPicture(p, 70, 100, 140, 1));
  ASSERT_TRUE(WriteSliceTPicture(p, 130, 40, 41, 1));
  m = MinimizeTPicture(p, &xo, &yo);
  // The slices touch tile columns 1 (x 40) to 4 (x 140) and tile rows 2 (y 70) to 4 (y 130). The
  // cut thus starts at 32, 64 and measures 4 * 32 = 128 by 3 * 32 = 96.
  EXPECT_EQ(xo, 32u);
  EXPECT_EQ(yo, 64u);
  EXPECT_EQ(m->columns, 128u);
  EXPECT_EQ(m->rows, 96u);
  EXPECT_TRUE(tpPixel(m, 100 - 32, 70 - 64));
  EXPECT_TRUE(tpPixel(m, 41 - 32, 130 - 64));
  ASSERT_TRUE(UndoProtectTPicture(m));
  // A recording picture comes back as the same pointer with zero offsets.
  EXPECT_EQ(MinimizeTPicture(m, &xo, &yo), m);
  EXPECT_EQ(xo + yo, 0u);
  FreeTPicture(m);
}

// Tiles taken again after scattered frees: none overlaps a live tile, and (with the
// pool, not under the address sanitizer) the freed ones come back lowest first, in the
// order they were first handed out, over several 2 MB chunks.
TEST(PictureCore, FreedTilesAreTakenAgainInTheirFirstOrder) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool pooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  // The feature query sits in its own nested condition because a preprocessor without that
  // operator could not parse it beside the defined() test.
  constexpr bool pooled = false;
#else
  constexpr bool pooled = true;
#endif
#else
  constexpr bool pooled = true;
#endif
  // A tile of 32 words takes 128 bytes, so a 2 MB chunk holds at most 16384 of them.
  constexpr int kTiles = 40000;  // more than two chunks' worth
  std::vector<uint32_t*> tiles(kTiles);
  for (int i = 0; i < kTiles; ++i) {
    tiles[i] = tpTileNew();
    ASSERT_NE(tiles[i], nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(tiles[i]) % 64, 0u);
    // Each word gets a number of its own, so a tile overwritten through another one shows up
    // later.
    for (int w = 0; w < kTileWords; ++w) tiles[i][w] = uint32_t(i) * 32 + uint32_t(w);
  }
  std::mt19937 rng(7);
  std::vector<int> freed;
  for (int i = 0; i < kTiles; ++i)
    if (rng() % 3 == 0) freed.push_back(i);
  std::vector<int> order = freed;
  // Freeing in shuffled order tells lowest-first reuse apart from plain last-freed-first reuse;
  // freed itself stays ascending for the comparison.
  std::shuffle(order.begin(), order.end(), rng);
  for (int i : order) tpTileFree(tiles[i]);
  std::vector<uint32_t*> again(freed.size());
  for (size_t k = 0; k < freed.size(); ++k) {
    again[k] = tpTileNew();
    ASSERT_NE(again[k], nullptr);
    // The pattern would spoil any live tile that a reused one overlapped, which the check of the
    // kept tiles then finds.
    std::fill(again[k], again[k] + kTileWords, 0xA5A5A5A5u);
    if (pooled) {
      ASSERT_EQ(again[k], tiles[freed[k]]) << k;
    }
  }
  std::vector<bool> isFreed(kTiles);
  for (int i : freed) isFreed[i] = true;
  for (int i = 0; i < kTiles; ++i) {
    if (isFreed[i]) continue;
    for (int w = 0; w < kTileWords; ++w) ASSERT_EQ(tiles[i][w], uint32_t(i) * 32 + uint32_t(w)) << i;
  }
  // Reused tiles are freed through again, since without the pool they may lie elsewhere and the
  // old pointers in tiles are stale.
  for (uint32_t* t : again) tpTileFree(t);
  for (int i = 0; i < kTiles; ++i)
    if (!isFreed[i]) tpTileFree(tiles[i]);
  // The failure hook still ends the supply.
  tpTileFailAfter(1);
  uint32_t* one = tpTileNew();
  EXPECT_NE(one, nullptr);
  EXPECT_EQ(tpTileNew(), nullptr);
  // The limit outlives the test unless lifted, and later allocations would then fail.
  tpTileFailAfter(-1);
  tpTileFree(one);
}
