/*
 * raster_error.cpp - the raster error hook, the raster error number and the folding of
 * layer results into editing API result codes. See raster_error.h.
 *
 *   rastLogerr, RGetError, RasterErrorIsLogged       the error number (and the last
 *                                                    reporting name)
 *   defErrorFunction, RSetErrorFunction              the stored error callback
 *   RasterPickError, RasterDrawError, RasterLoadError result folding
 */
#include "src/kq2r01/rast/raster_error.h"

#include <cstdio>

namespace {
char last_name[64];
}

const char* kq2r01::RasterErrorLastName() { return last_name; }

extern "C" {

int32_t RasterErrorStatus = 0;
RasterErrorFunction ErrorRunFunction = defErrorFunction;

void defErrorFunction(void) {}

void rastLogerr(int32_t code, const char* name) {
  RasterErrorStatus = code;
  std::snprintf(last_name, sizeof last_name, "%s", name ? name : "");
}

int32_t RGetError(void) { return RasterErrorStatus; }

int32_t RasterErrorIsLogged(int32_t code) { return RasterErrorStatus == code ? 1 : 0; }

// The callback is kept for callers that query it; the library never invokes it.
void RSetErrorFunction(RasterErrorFunction callback) {
  ErrorRunFunction = callback ? callback : defErrorFunction;
}

int32_t RasterPickError(int32_t r) {
  return (r == kRasterOk || r == kRasterFailed || r == kRasterNothingUsable) ? r : kRasterPickFailed;
}

int32_t RasterDrawError(int32_t r) {
  if (r == kRasterOk) return kRasterOk;
  if (r == kRasterFailed || r == kRasterFigureMemory) return kRasterFailed;
  return kRasterDrawFailed;
}

int32_t RasterLoadError(int32_t r) {
  return (r == kRasterOk || r == kRasterFailed || r == kRasterOpenFailed) ? r : kRasterLoadFailed;
}

}  // extern "C"
