/*
 * scale.h - scaling a picture, resampling a window of it row by row, and drawing it
 * on a display through a run callback. See scale.cpp.
 */
#ifndef KQ2R01_PICTURE_SCALE_H
#define KQ2R01_PICTURE_SCALE_H

#include <cstdint>

#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tpicture.h"

typedef sline* (*TPictureSlineCallback)(sline* runs, int row);
typedef uint32_t* (*TPictureBitStringCallback)(void);
typedef int (*TPictureInterruptFunction)(void);
typedef void (*TPictureDrawFunction)(int first, int last, int row);

extern "C" {
TPicture* ScaleTPicture(TPicture* picture, double rowFactor, double columnFactor, int keep);
int ScaleTPictureWindow(TPicture* picture, sline* runs, TPictureSlineCallback slineCallback,
                        uint32_t* bits, TPictureBitStringCallback bitsCallback, int bitsWords,
                        int rowOffset, int columnOffset, int outRows, int outColumns, double y0,
                        double x0, double y1, double x1);
int ScaleTPictureWindowForDisplay(TPicture* picture, sline* runs,
                                  TPictureSlineCallback slineCallback, uint32_t* bits,
                                  TPictureBitStringCallback bitsCallback, int bitsWords,
                                  int rowOffset, int columnOffset, int outRows, int outColumns,
                                  double y0, double x0, double y1, double x1);
int ScaleTPictureSetDisplayInterrupt(TPictureInterruptFunction interrupt);
int DisplayTPicture(TPicture* picture, TPictureDrawFunction draw, int rowOffset, int columnOffset,
                    int outRows, int outColumns, double y0, double x0, double y1, double x1);
sline* display_runs(sline* runs, int row);
}

// Whether reductions may use the processor's 256-bit vector instructions (on by
// default where the processor has them; the plain route gives the same output). Returns
// the previous setting; the setting is refused (false kept) where they are missing.
bool tpScaleUseWideInstructions(bool allowed);

// Whether window resampling merges the output rows that start in one tile row together
// (on by default; off merges them one by one, the same output). Returns the previous
// setting; for tests.
bool tpScaleMergeRowGroupsTogether(bool allowed);

// Whether DisplayTPicture keeps what its last displays drew and draws it again for a
// display of the same picture (address and change stamp), window, grid and offsets (on
// by default; off displays every time from the picture, the same calls). Either way
// every kept sheet is dropped. Returns the previous setting.
bool tpDisplayKeepDrawnSheets(bool allowed);
// Drops every kept sheet, so that the next display reads its picture again.
void tpDisplayForgetDrawnSheets();

#endif
