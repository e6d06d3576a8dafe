/*
 * raster_set.h - the working copies of the image set that every pick, drawing and area
 * editing operation reads when it starts and writes back before it returns, and the
 * steps they share. Library-internal.
 *
 * m is the picture in the current slot, s the one in SelectionBuffer, t1 and t2 the
 * work buffers. An operation that replaced a picture of the set writes the copies back
 * before a panic, so the panic frees exactly the pictures in use.
 */
#ifndef KQ2R01_RAST_RASTER_SET_H
#define KQ2R01_RAST_RASTER_SET_H

#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_error.h"

namespace kq2r01 {

struct RasterSet {
  TPicture* m = nullptr;
  TPicture* s = nullptr;
  TPicture* t1 = nullptr;
  TPicture* t2 = nullptr;
};

RasterSet RasterSetGet();
void RasterSetPut(const RasterSet& set);

// b brought to m's size (allocated when missing); false when memory ran out (b then
// holds whatever picture is left, to be written back).
bool RasterFit(TPicture*& b, TPicture* m);
bool RasterFitLarger(TPicture*& b, TPicture* m);

// Writes the set back and raises the panic; the result the operation returns (1).
int RasterSetPanic(const RasterSet& set);

// Every pixel of the listed buffers moved into m (consuming), for the recoveries that
// gather the picture before a panic. Null buffers are skipped.
void RasterGather(RasterSet& set, bool t1, bool t2, bool s);

// Internal result of a select step that has already raised the panic (the set is gone).
constexpr int kRasterPanicked = -1;

// The pick step around one select function (code: the pick's command code).
typedef int (*RasterSelectFunction)(RasterSet& set, void* figure);
int RasterPickStep(int code, bool fitBuffers, bool redraw, RasterSelectFunction select, void* figure);

// The window pick and the polygon pick used by the area editing and the figures.
int RasterSelectWindow(RasterSet& set, void* window);
int RasterSelectSpecklesWindow(RasterSet& set, void* window);
int RasterSelectPolygon(RasterSet& set, void* polyline);
int RasterSelectSpecklesPolygon(RasterSet& set, void* polyline);

// The number of polyline segments a curve of this radius (for ellipses the larger
// semi-axis) is drawn with: 48 up to 50 pixels, 64 up to 150, 96 up to 300, else 128.
int RasterCurveSegments(double radius);

// Clears the raster error number and tells after the call whether memory ran out.
inline void RasterErrorClear() { RasterErrorStatus = 0; }
inline bool RasterMemoryFailed() { return RasterErrorStatus == 1; }

}  // namespace kq2r01

#endif
