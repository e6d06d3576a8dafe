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

// Boxes known of the image set's pictures: for a picture, a box of tiles outside of
// which each of its slots is 0 (white and unmarked, as a whole clear leaves them), so
// that a clear or a search for its non-white tiles need only look inside. The window and
// polygon picks and the erase, move and copy keep them from one call to the next:
// RasterTakeBoxes at their start, RasterKeepBoxes at their end. Everything else that
// reaches the pictures (RGetAllImage, RasterSetGet, the unpick and rasterize buffers,
// a picture leaving the set, the panic) forgets them, so a box is only ever used by an
// operation that follows one of those directly.
struct RasterBoxes {
  struct Entry {
    const TPicture* picture;
    TPictureTileBox box;
  };
  Entry entries[4];
  int count = 0;
  // The known box of the picture, or null.
  const TPictureTileBox* find(const TPicture* picture) const;
  void set(const TPicture* picture, const TPictureTileBox& box);
  // Drops the picture's box (its slots changed in a way not followed).
  void drop(const TPicture* picture);
};

struct RasterSet {
  TPicture* m = nullptr;
  TPicture* s = nullptr;
  TPicture* t1 = nullptr;
  TPicture* t2 = nullptr;
  // The boxes known of these pictures, for the operations that keep them (else null).
  RasterBoxes* boxes = nullptr;
};

RasterSet RasterSetGet();
void RasterSetPut(const RasterSet& set);

// What is known now, which from now on is forgotten.
RasterBoxes RasterTakeBoxes();
// Known from now on: the boxes of the pictures that are in the set (m, s, t1, t2).
void RasterKeepBoxes(const RasterBoxes& boxes, const RasterSet& set);
void RasterForgetBoxes();
// Drops the boxes of the pictures that a fit replaced (and freed) between the two sets.
void RasterDropReplaced(RasterBoxes& boxes, const RasterSet& before, const RasterSet& after);
// The tiles of the picture's open undo step (empty without one): where an inquiry or a
// toggle of the step writes.
TPictureTileBox RasterStepTiles(TPicture* picture);
// Whether the picks and edits use boxes at all (on unless a test switches them off to
// run the whole-picture steps beside them). Off, nothing is ever known.
void RasterUseBoxes(bool on);
bool RasterBoxesInUse();
// True when the next pick or edit completes a pending pick all (RasterSelectAllIfNecessary
// then moves a whole picture into the other).
bool RasterSelectAllPending();
// The empty box and the smallest box holding two boxes.
constexpr TPictureTileBox kRasterNoTiles{1, 1, 0, 0};
TPictureTileBox RasterBoxUnion(const TPictureTileBox& a, const TPictureTileBox& b);
// The picture's box of non-white tiles and its clear, inside its known box when there
// is one (the same box and slots as the whole search and clear), else over the whole
// picture.
TPictureTileBox RasterNonWhiteBox(TPicture* picture, const RasterBoxes* boxes);
void RasterClearKnown(TPicture* picture, const RasterBoxes* boxes);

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
