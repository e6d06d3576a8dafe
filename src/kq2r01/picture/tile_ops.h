/*
 * tile_ops.h - primitives on single 32 x 32 tiles (32 row words, layout in tpicture.h).
 *
 * Pixel-moving primitives convert row words to big-endian numbers (pixel 0 = bit 31),
 * shift, and convert back; the boolean ones work on the words as they are.
 */
#ifndef KQ2R01_PICTURE_TILE_OPS_H
#define KQ2R01_PICTURE_TILE_OPS_H

#include <cstdint>

#include "src/kq2r01/picture/tpicture.h"

extern "C" {
void FillTile(uint32_t* tile, uint32_t value);
void CopyTileData(const uint32_t* source, uint32_t* destination);
uint32_t* CopyTile(const uint32_t* tile);
void NotTile(uint32_t* tile);
void TileOrTile(uint32_t* tile, const uint32_t* other);
void TileXorTile(uint32_t* tile, const uint32_t* other);
void TileAndTile(uint32_t* tile, const uint32_t* other);
void TileAndNotTile(uint32_t* tile, const uint32_t* other);
int TileIsAllWhite(const uint32_t* tile);
int TileIsAllBlack(const uint32_t* tile);
void FillWhiteInTile(uint32_t* tile, int column, int width, int row, int count);
void FillBlackInTile(uint32_t* tile, int column, int width, int row, int count);
void ShiftLeftTile(uint32_t* tile, int n);
void ShiftRightTile(uint32_t* tile, int n);
void ShiftUpTile(uint32_t* tile, int n);
void ShiftDownTile(uint32_t* tile, int n);
}

#endif
