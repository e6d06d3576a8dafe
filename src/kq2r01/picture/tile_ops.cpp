/*
 * tile_ops.cpp - primitives on single tiles (see tile_ops.h).
 *
 *   FillTile, CopyTileData, CopyTile                 filling and copying
 *   NotTile, TileOrTile, TileXorTile, TileAndTile,
 *   TileAndNotTile                                   word-by-word booleans
 *   TileIsAllWhite, TileIsAllBlack                   uniform tests
 *   FillWhiteInTile, FillBlackInTile                 a column band in some rows
 *   ShiftLeftTile, ShiftRightTile, ShiftUpTile,
 *   ShiftDownTile                                    moves inside a tile, vacated white
 *
 * The loops run over all 32 words without early exits so that the compiler turns them
 * into vector code; a tile is two cache lines.
 */
#include "src/kq2r01/picture/tile_ops.h"

#include <cstring>

#include "src/kq2r01/rast/raster_error.h"

extern "C" {

void FillTile(uint32_t* tile, uint32_t value) {
  for (int i = 0; i < kTileWords; ++i) tile[i] = value;
}

void CopyTileData(const uint32_t* source, uint32_t* destination) {
  std::memcpy(destination, source, kTileBytes);
}

/* CopyTile: a new duplicate of the tile; logs error 1 under "CopyTile" and returns
 * null when memory runs out. */
uint32_t* CopyTile(const uint32_t* tile) {
  uint32_t* t = tpTileNew();
  if (!t) {
    rastLogerr(kRasterErrMemory, "CopyTile");
    return nullptr;
  }
  std::memcpy(t, tile, kTileBytes);
  return t;
}

void NotTile(uint32_t* tile) {
  for (int i = 0; i < kTileWords; ++i) tile[i] = ~tile[i];
}

void TileOrTile(uint32_t* tile, const uint32_t* other) {
  for (int i = 0; i < kTileWords; ++i) tile[i] |= other[i];
}

void TileXorTile(uint32_t* tile, const uint32_t* other) {
  for (int i = 0; i < kTileWords; ++i) tile[i] ^= other[i];
}

void TileAndTile(uint32_t* tile, const uint32_t* other) {
  for (int i = 0; i < kTileWords; ++i) tile[i] &= other[i];
}

void TileAndNotTile(uint32_t* tile, const uint32_t* other) {
  for (int i = 0; i < kTileWords; ++i) tile[i] &= ~other[i];
}

int TileIsAllWhite(const uint32_t* tile) {
  uint32_t any = 0;
  for (int i = 0; i < kTileWords; ++i) any |= tile[i];
  return any == 0 ? 1 : 0;
}

int TileIsAllBlack(const uint32_t* tile) {
  uint32_t all = 0xFFFFFFFFu;
  for (int i = 0; i < kTileWords; ++i) all &= tile[i];
  return all == 0xFFFFFFFFu ? 1 : 0;
}

/* FillWhiteInTile, FillBlackInTile: clear / set columns column .. column + width - 1
 * (inside one word) in rows row .. row + count - 1. */
void FillWhiteInTile(uint32_t* tile, int column, int width, int row, int count) {
  const uint32_t m = TPictureRunMask(column, width);
  for (int r = row; r < row + count && r < kTileWords; ++r) tile[r] &= ~m;
}

void FillBlackInTile(uint32_t* tile, int column, int width, int row, int count) {
  const uint32_t m = TPictureRunMask(column, width);
  for (int r = row; r < row + count && r < kTileWords; ++r) tile[r] |= m;
}

/* ShiftLeftTile: every row moves n pixels toward column 0 (n = 0..32), vacated white. */
void ShiftLeftTile(uint32_t* tile, int n) {
  if (n <= 0) return;
  if (n >= 32) {
    FillTile(tile, 0);
    return;
  }
  for (int i = 0; i < kTileWords; ++i) tile[i] = tpNumberToWord(tpWordToNumber(tile[i]) << n);
}

/* ShiftRightTile: every row moves n pixels toward column 31, vacated white. */
void ShiftRightTile(uint32_t* tile, int n) {
  if (n <= 0) return;
  if (n >= 32) {
    FillTile(tile, 0);
    return;
  }
  for (int i = 0; i < kTileWords; ++i) tile[i] = tpNumberToWord(tpWordToNumber(tile[i]) >> n);
}

/* ShiftUpTile: rows move n rows toward row 0 (n = 0..32), vacated rows white. */
void ShiftUpTile(uint32_t* tile, int n) {
  if (n <= 0) return;
  if (n > 32) n = 32;
  std::memmove(tile, tile + n, static_cast<size_t>(kTileWords - n) * 4);
  std::memset(tile + (kTileWords - n), 0, static_cast<size_t>(n) * 4);
}

/* ShiftDownTile: rows move n rows toward row 31, vacated rows white. */
void ShiftDownTile(uint32_t* tile, int n) {
  if (n <= 0) return;
  if (n > 32) n = 32;
  std::memmove(tile + n, tile, static_cast<size_t>(kTileWords - n) * 4);
  std::memset(tile, 0, static_cast<size_t>(n) * 4);
}

}  // extern "C"
