/*
 * boolean.h - combining whole pictures slot by slot (OR, AND, XOR, AND-NOT, NOT, AND
 * with a mask tile), with consume and undo recording. See boolean.cpp.
 */
#ifndef KQ2R01_PICTURE_BOOLEAN_H
#define KQ2R01_PICTURE_BOOLEAN_H

#include <cstdint>

#include "src/kq2r01/picture/tpicture.h"

// A box of the tile grid: tile rows row0 .. row1 and tile columns col0 .. col1, both
// inclusive; empty when row0 > row1 or col0 > col1.
struct TPictureTileBox {
  uint32_t row0, col0, row1, col1;
};

extern "C" {
int TPictureOrTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureAndTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureXorTPicture(TPicture* destination, TPicture* source, int consume);
int TPictureAndNotTPicture(TPicture* destination, TPicture* source, int consume);
// The same over the slots inside the box only (and inside the common grid); the slots
// outside are not visited, in either picture. The results equal the whole operations'
// wherever these would change nothing outside the box (for OR, XOR and AND-NOT a
// source white there; for AND a destination white there, and under consume a source
// white there too), undo records included.
int TPictureOrTPictureIn(TPicture* destination, TPicture* source, int consume, const TPictureTileBox* box);
int TPictureAndTPictureIn(TPicture* destination, TPicture* source, int consume, const TPictureTileBox* box);
int TPictureXorTPictureIn(TPicture* destination, TPicture* source, int consume, const TPictureTileBox* box);
int TPictureAndNotTPictureIn(TPicture* destination, TPicture* source, int consume, const TPictureTileBox* box);
// Two box operations in one pass over the box, each slot taking both steps before the
// next slot: destination |= orSource then destination &= andSource; and destination |=
// source then source &= mask. The results equal the two operations one after the other
// (the three pictures distinct), undo records and pack counters included; what the
// second step would at once drop is not copied by the first (a source tile moves
// instead, for the second form). On failure (0) the slots before the failing one have
// both steps done; an AND that fails in the second form still lets every OR be done.
int TPictureOrThenAndIn(TPicture* destination, TPicture* orSource, TPicture* andSource,
                        const TPictureTileBox* box);
int TPictureOrThenMaskSourceIn(TPicture* destination, TPicture* source, TPicture* mask,
                               const TPictureTileBox* box);
// The same for destination &= source then source &= NOT area, the area consumed (the
// cut of an area out of an image, its pixels kept): a source tile that the AND would
// copy and the AND-NOT free moves instead, where neither picture records. When memory
// runs out (0), the destination holds none but the source's pixels; for a cut of the
// area the destination holds (as the pick's), ORing it back restores the source.
int TPictureAndThenCutIn(TPicture* destination, TPicture* source, TPicture* area, const TPictureTileBox* box);
// ClearTPicture over the box's slots only (inside the grid): equal to the whole clear,
// undo records included, wherever the picture is white outside the box (a picture that
// does not record keeps the undo marks of white slots outside the box, which the whole
// clear drops).
void ClearTPictureIn(TPicture* picture, const TPictureTileBox* box);
// The box of the picture's tiles that are not white; empty when every one is.
TPictureTileBox TPictureNonWhiteBox(TPicture* picture);
int NotTPicture(TPicture* picture);
int TPictureAndTile(TPicture* picture, const uint32_t* mask);
}

// TPictureNonWhiteBox looking only at the slots inside the box: the same box wherever
// the picture is white outside it, at the cost of the box's slots.
TPictureTileBox tpNonWhiteBoxIn(TPicture* picture, const TPictureTileBox* box);

#endif
