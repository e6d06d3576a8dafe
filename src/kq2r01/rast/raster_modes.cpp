/*
 * raster_modes.cpp - the mode flags and settings the editing operations steer one
 * another with: pick state, rasterize image, plot settings, speckle settings. Plain
 * accessors; every field starts at 0 (null) when the library loads. The two picture
 * fields (and the display's current buffer) are forgotten when the image set releases
 * or replaces their picture.
 */
#include <cstring>

#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_set.h"

namespace {

int EverythingPicked = 0;
int PickMode = 0;
int CutMode = 0;
int PickingRaster = 0;
int UnPicked = 0;
int RasterPickCount = 0;
int LastUsedPickMode = 0;
int LastPickCommand = 0;
TPicture* UnpickBuffer = nullptr;
TPicture* RasterizeImage = nullptr;

int Plotting = 0;
double PlotScale = 0.0;
double PlotAngle = 0.0;
int PlotRotate = 0;
double PlotWindow[4] = {0, 0, 0, 0};
int PlotNrows = 0;
int PlotNcols = 0;

int PickingSpeckles = 0;
double SpeckleHeight = 0.0;
double SpeckleWidth = 0.0;
int SpeckleRemoving = 0;

}  // namespace

extern "C" {

void RSetEverythingPicked(int flag) { EverythingPicked = flag; }
int RGetEverythingPicked(void) { return EverythingPicked; }
void RSetPickMode(int mode) { PickMode = mode; }
int RGetPickMode(void) { return PickMode; }
void RSetCutMode(int mode) { CutMode = mode; }
int RGetCutMode(void) { return CutMode; }
void RSetPickingRaster(int flag) { PickingRaster = flag; }
int RGetPickingRaster(void) { return PickingRaster; }
void RSetUnPicked(int flag) { UnPicked = flag; }
int RGetUnPicked(void) { return UnPicked; }
void RasterClearPickCount(void) { RasterPickCount = 0; }
void RasterAddPickCount(void) { ++RasterPickCount; }
int RGetPickCount(void) { return RasterPickCount; }
void RSetLastPickMode(int mode) { LastUsedPickMode = mode; }
int RGetLastPickMode(void) { return LastUsedPickMode; }
void RSetLastPickCommand(int code) { LastPickCommand = code; }
int RGetLastPickCommand(void) { return LastPickCommand; }
void RSetUnpickBuffer(TPicture* picture) { UnpickBuffer = picture; }
// Whoever takes these buffers may change them: the boxes known of the set are forgotten.
TPicture* RGetUnpickBuffer(void) {
  kq2r01::RasterForgetBoxes();
  return UnpickBuffer;
}
TPicture* RGetRasterizeImage(void) {
  kq2r01::RasterForgetBoxes();
  return RasterizeImage;
}
void RSetRasterizeImage(TPicture* picture) { RasterizeImage = picture; }

void RSetPlotting(int flag) { Plotting = flag; }
int RGetPlotting(void) { return Plotting; }
void RSetPlotScale(double scale) { PlotScale = scale; }
double RGetPlotScale(void) { return PlotScale; }
void RSetPlotAngle(double angle) { PlotAngle = angle; }
double RGetPlotAngle(void) { return PlotAngle; }
void RSetPlotRotate(int flag) { PlotRotate = flag; }
int RGetPlotRotate(void) { return PlotRotate; }
void RSetPlotWindow(const double window[4]) {
  if (window) std::memcpy(PlotWindow, window, sizeof PlotWindow);
}
double* RGetPlotWindow(double window[4]) {
  if (window) std::memcpy(window, PlotWindow, sizeof PlotWindow);
  return window;
}
void RSetPlotNrows(int n) { PlotNrows = n; }
int RGetPlotNrows(void) { return PlotNrows; }
void RSetPlotNcols(int n) { PlotNcols = n; }
int RGetPlotNcols(void) { return PlotNcols; }

void RSetPickingSpeckles(int flag) { PickingSpeckles = flag; }
int RGetPickingSpeckles(void) { return PickingSpeckles; }
void RSetSpeckleHeight(double height) { SpeckleHeight = height; }
double RGetSpeckleHeight(void) { return SpeckleHeight; }
void RSetSpeckleWidth(double width) { SpeckleWidth = width; }
double RGetSpeckleWidth(void) { return SpeckleWidth; }
void RSetSpeckleRemoving(int flag) { SpeckleRemoving = flag; }
int RGetSpeckleRemoving(void) { return SpeckleRemoving; }

}  // extern "C"

namespace kq2r01 {

void RasterForgetPicture(const TPicture* picture) {
  if (!picture) return;
  RasterForgetBoxes();
  if (RasterizeImage == picture) RasterizeImage = nullptr;
  if (UnpickBuffer == picture) UnpickBuffer = nullptr;
  RasterDisplayForgetPicture(picture);
}

}  // namespace kq2r01
