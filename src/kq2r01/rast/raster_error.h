/*
 * raster_error.h - the raster error number and the editing API result codes.
 *
 * Every layer of the raster library below the command layer reports a failure the same
 * way: it calls the error hook rastLogerr with a raster error number and its own name,
 * and the hook leaves the number in the process-wide RasterErrorStatus. A success never
 * clears it, so a caller that wants to know why an operation failed reads it right
 * after that operation. The Raster operations of the editing interface return editing
 * API result codes, folded from the layers beneath by the three folding functions.
 *
 * Single-threaded, like the whole library: the number and the callback are unguarded.
 */
#ifndef KQ2R01_RAST_RASTER_ERROR_H
#define KQ2R01_RAST_RASTER_ERROR_H

#include <cstdint>

// Raster error numbers (RasterErrorStatus).
enum RasterErrorCode : int32_t {
  kRasterErrNone = 0,
  kRasterErrMemory = 1,          // memory ran out
  kRasterErrCollinear = 2,       // three points on one line, or circle radius <= 1
  kRasterErrUndoOn = 3,          // refused: the picture records undo
  kRasterErrSourceUndoOn = 4,    // refused: the consumed source has undo on
  kRasterErrNoGC = 5,            // no GC given
  kRasterErrNoArgument = 6,      // no window, stream or second argument
  kRasterErrNoImage = 7,         // no image given
  kRasterErrRange = 8,           // argument out of range
  kRasterErrSize = 9,            // more than 32767 rows/columns, or scanline too long
  kRasterErrNotSupported = 10,   // not supported / not implemented
  kRasterErrFormat = 11,         // unknown raster format or bad header
  kRasterErrPolygon = 12,        // polygon unusable
  kRasterErrData = 13,           // undecipherable raster data
  kRasterErrClose = 15,          // closing the output stream failed
  kRasterErrStream = 17,         // stream read/write failed, unexpected end of file
  kRasterErrIoOther = 18,        // any other raster I/O error
  kRasterErrTransform = 19,      // a transform could not be completed
};

// Editing API result codes (returned by the Raster operations).
enum RasterResultCode : int32_t {
  kRasterOk = 0,
  kRasterFailed = 1,
  kRasterBadArgument = 8,
  kRasterPickFailed = 21,
  kRasterDrawFailed = 22,
  kRasterLoadFailed = 23,
  kRasterNoOverlap = 24,
  kRasterOpenFailed = 25,
  kRasterNothingUsable = 27,
  kRasterIoFailed = 33,
  kRasterFigureMemory = 35,
  kRasterPanic = 36,
  kRasterNoBitmap = 37,
  kRasterBitmapExists = 39,
  kRasterNoSlot = 40,
  kRasterSlotEmpty = 41,
};

extern "C" {
extern int32_t RasterErrorStatus;
typedef void (*RasterErrorFunction)(void);
extern RasterErrorFunction ErrorRunFunction;

void defErrorFunction(void);
// The error hook: stores code in RasterErrorStatus. name is the reporting
// operation's function name; the last one is kept for tests (RasterErrorLastName).
void rastLogerr(int32_t code, const char* name);
int32_t RGetError(void);
int32_t RasterErrorIsLogged(int32_t code);
void RSetErrorFunction(RasterErrorFunction callback);

int32_t RasterPickError(int32_t r);
int32_t RasterDrawError(int32_t r);
int32_t RasterLoadError(int32_t r);
}

namespace kq2r01 {
// The name given with the last report ("" before the first); library-internal.
const char* RasterErrorLastName();
}  // namespace kq2r01

#endif
