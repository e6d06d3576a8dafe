/*
 * mirror.h - mirrors and quarter turns of a picture in place, at tile level: the slot
 * directory is permuted and each tile transformed once. See mirror.cpp.
 */
#ifndef KQ2R01_PICTURE_MIRROR_H
#define KQ2R01_PICTURE_MIRROR_H

#include <cstdint>

#include "src/kq2r01/picture/tpicture.h"

typedef int (*TPictureDirectoryFunction)(TPicture*);
typedef void (*TPictureTileFunction)(const uint32_t* source, uint32_t* destination);

extern "C" {
int MirrorHorizontalTPicture(TPicture* picture);
int MirrorVerticalTPicture(TPicture* picture);
int MirrorDiagonalTPicture(TPicture* picture);
int MirrorTPicture(TPicture* picture, TPictureDirectoryFunction directory, TPictureTileFunction tile);
void MirrorDiagonalTPicturePanic(TPicture* picture);
int MirrorHorizontalDirectory(TPicture* picture);
int MirrorVerticalDirectory(TPicture* picture);
int MirrorDiagonalDirectory(TPicture* picture);
void MirrorHorizontalTile(const uint32_t* source, uint32_t* destination);
void MirrorVerticalTile(const uint32_t* source, uint32_t* destination);
void MirrorDiagonalTile(const uint32_t* source, uint32_t* destination);
int Rotate90TPicture(TPicture* picture);
int Rotate180TPicture(TPicture* picture);
int Rotate270TPicture(TPicture* picture);
int ComplexTileSwapTPicture(TPicture* picture, int orientation);
}

#endif
