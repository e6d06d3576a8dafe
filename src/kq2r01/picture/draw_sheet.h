/*
 * draw_sheet.h - the drawing test sheet: one picture holding every kind of figure the
 * painters make, laid out in panels, for a person to look at (see tools/kqsheet).
 */
#ifndef KQ2R01_PICTURE_DRAW_SHEET_H
#define KQ2R01_PICTURE_DRAW_SHEET_H

#include <string>

#include "src/kq2r01/picture/tpicture.h"

namespace kq2r01 {

constexpr int kSheetRows = 900;
constexpr int kSheetColumns = 1200;

// A new sheet picture with the figures painted, or null when a painter failed.
TPicture* DrawTestSheet();
// The picture as a raw PBM (P4) image: black pixels are set bits.
std::string PictureToPbm(TPicture* picture);

}  // namespace kq2r01

#endif
