/*
 * translate.h - moving a picture's content by whole pixels inside its frame: whole
 * tiles by slot moves, the remainder by shifts across tile borders. See translate.cpp.
 */
#ifndef KQ2R01_PICTURE_TRANSLATE_H
#define KQ2R01_PICTURE_TRANSLATE_H

#include <cstdint>

#include "src/kq2r01/picture/boolean.h"
#include "src/kq2r01/picture/tpicture.h"

extern "C" {
int TranslateTPicture(TPicture* picture, int dx, int dy);
int TranslateLeftTPicture(TPicture* picture, int n);
int TranslateRightTPicture(TPicture* picture, int n);
int TranslateUpTPicture(TPicture* picture, int n);
int TranslateDownTPicture(TPicture* picture, int n);
int ShiftLeftTPicture(TPicture* picture, int s);
int ShiftRightTPicture(TPicture* picture, int s);
int ShiftUpTPicture(TPicture* picture, int s);
int ShiftDownTPicture(TPicture* picture, int s);
void ShiftLeftTileIntoTile(uint32_t* tile, uint32_t* neighbour, int s);
void ShiftRightTileIntoTile(uint32_t* tile, uint32_t* neighbour, int s);
void ShiftUpTileIntoTile(uint32_t* tile, uint32_t* neighbour, int s);
void ShiftDownTileIntoTile(uint32_t* tile, uint32_t* neighbour, int s);
}

// TranslateTPicture for a picture whose slots outside the box are all 0 (white and
// unmarked, as after a whole clear and box operations inside the box): only the box's
// tile rows and columns, and those the content moves into, are visited, and the slots
// come out as the whole translation's (pack counters included). The box becomes one
// outside of which the slots are 0 again (possibly empty); the picture's own box of
// non-white tiles lies inside it.
int tpTranslateTPictureIn(TPicture* picture, int dx, int dy, TPictureTileBox* box);

// Makes the pixels beyond rows and columns inside the edge tiles white (an edge black
// slot becomes a tile). 1, or 0 when a tile cannot be allocated (error 1 logged).
int tpClearPadding(TPicture* picture);

#endif
