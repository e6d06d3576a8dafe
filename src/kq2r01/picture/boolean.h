/*
 * boolean.h - combining whole pictures slot by slot (OR, AND, XOR, AND-NOT, NOT, AND
 * with a mask tile), with consume and undo recording. See boolean.cpp.
 */
#ifndef KQ2R01_PICTURE_BOOLEAN_H
#define KQ2R01_PICTURE_BOOLEAN_H

#include <cstdint>

#include "src/kq2r01/picture/tpicture.h"

extern "C" {
int TPictureOrTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureAndTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureXorTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureAndNotTPicture(TPicture* destination, TPicture* source, int consume);
int NotTPicture(TPicture* picture);
int TPictureAndTile(TPicture* picture, const uint32_t* mask);
}

#endif
