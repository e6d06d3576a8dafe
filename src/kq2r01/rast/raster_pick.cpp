/*
 * raster_pick.cpp - the pick phase: opening it in cut or copy mode, add and remove
 * mode, the pick step every figure and window pick runs in, undo and redo of the last
 * pick, the lazy pick all, cancel and pick previous; the rasterize buffer of drawing
 * runs; the window and polygon picks.
 *
 * Picking moves pixels: out of the main image M into the selection S (in remove mode
 * the two are exchanged in the image set, so the same moves give pixels back). After a
 * pick T1 holds the pixels taken out of M and T2 those added to S.
 *
 * Memory failures gather every pixel into the picture in the current slot before the
 * panic, and the panic frees what the set holds at that moment (written back first).
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/rast_narrow.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/rast/raster_set.h"

namespace kq2r01 {

RasterSet RasterSetGet() {
  RasterSet x;
  RGetAllImage(&x.m, &x.s, &x.t1, &x.t2);  // forgets the known boxes
  return x;
}

namespace {
RasterBoxes g_known;  // what the last window or polygon pick, erase, move or copy left
bool g_use_boxes = true;
}

void RasterUseBoxes(bool on) {
  g_use_boxes = on;
  g_known.count = 0;
}

bool RasterBoxesInUse() { return g_use_boxes; }

const TPictureTileBox* RasterBoxes::find(const TPicture* picture) const {
  for (int i = 0; i < count; ++i)
    if (entries[i].picture == picture) return &entries[i].box;
  return nullptr;
}

void RasterBoxes::set(const TPicture* picture, const TPictureTileBox& box) {
  drop(picture);
  if (picture && count < 4) entries[count++] = {picture, box};
}

void RasterBoxes::drop(const TPicture* picture) {
  for (int i = 0; i < count; ++i)
    if (entries[i].picture == picture) entries[i--] = entries[--count];
}

RasterBoxes RasterTakeBoxes() {
  const RasterBoxes known = g_known;
  g_known.count = 0;
  return known;
}

void RasterKeepBoxes(const RasterBoxes& boxes, const RasterSet& x) {
  g_known.count = 0;
  if (!g_use_boxes) return;
  for (int i = 0; i < boxes.count; ++i) {
    const TPicture* p = boxes.entries[i].picture;
    if (p && (p == x.m || p == x.s || p == x.t1 || p == x.t2)) g_known.set(p, boxes.entries[i].box);
  }
}

void RasterForgetBoxes() { g_known.count = 0; }

void RasterDropReplaced(RasterBoxes& boxes, const RasterSet& before, const RasterSet& after) {
  // A replaced picture is freed; its address may come back as any new one.
  if (before.m != after.m) boxes.drop(before.m);
  if (before.s != after.s) boxes.drop(before.s);
  if (before.t1 != after.t1) boxes.drop(before.t1);
  if (before.t2 != after.t2) boxes.drop(before.t2);
}

TPictureTileBox RasterStepTiles(TPicture* picture) {
  if (!picture || !picture->undolist || picture->undocount <= 0) return kRasterNoTiles;
  const TPictureSlot* slots = tpSlots(picture);
  size_t first = SIZE_MAX, last = 0;
  uint32_t c0 = UINT32_MAX, c1 = 0;
  for (int32_t i = 0; i < picture->undocount; ++i) {
    if (!picture->undolist[i].slot) continue;
    const size_t index = size_t(picture->undolist[i].slot - slots);
    const uint32_t tc = uint32_t(index % picture->tilecols);
    first = std::min(first, index), last = std::max(last, index);
    c0 = std::min(c0, tc), c1 = std::max(c1, tc);
  }
  if (first == SIZE_MAX) return kRasterNoTiles;
  return {uint32_t(first / picture->tilecols), c0, uint32_t(last / picture->tilecols), c1};
}

bool RasterSelectAllPending() { return RGetLastPickCommand() == 33 && RGetUnPicked() == 0; }

TPictureTileBox RasterBoxUnion(const TPictureTileBox& a, const TPictureTileBox& b) {
  const bool aEmpty = a.row0 > a.row1 || a.col0 > a.col1, bEmpty = b.row0 > b.row1 || b.col0 > b.col1;
  if (aEmpty) return b;
  if (bEmpty) return a;
  return {std::min(a.row0, b.row0), std::min(a.col0, b.col0), std::max(a.row1, b.row1), std::max(a.col1, b.col1)};
}

TPictureTileBox RasterNonWhiteBox(TPicture* picture, const RasterBoxes* boxes) {
  const TPictureTileBox* known = boxes && picture ? boxes->find(picture) : nullptr;
  return known ? tpNonWhiteBoxIn(picture, known) : rastImageNonWhiteBox(picture);
}

void RasterClearKnown(TPicture* picture, const RasterBoxes* boxes) {
  const TPictureTileBox* known = boxes && picture ? boxes->find(picture) : nullptr;
  if (known) rastClearImageIn(picture, known);
  else rastClearImage(picture);
}

void RasterSetPut(const RasterSet& x) { RSetAllImage(x.m, x.s, x.t1, x.t2); }

bool RasterFit(TPicture*& b, TPicture* m) {
  if (!m) return false;
  TPicture* n = rastAdjustImage(b, m);
  if (!n) return false;
  b = n;
  return n->rows == m->rows && n->columns == m->columns;
}

bool RasterFitLarger(TPicture*& b, TPicture* m) {
  if (!m) return false;
  TPicture* n = rastAdjustLargerImage(b, m);
  if (!n) return false;
  b = n;
  return n->rows >= m->rows && n->columns >= m->columns;
}

int RasterSetPanic(const RasterSet& x) {
  RasterSetPut(x);
  RasterPanic();
  return kRasterFailed;
}

void RasterGather(RasterSet& x, bool t1, bool t2, bool s) {
  if (!x.m) return;
  // Consuming ORs into a picture that does not record move tiles: they need no memory.
  rastUndoDisableImage(x.m);
  if (t1 && x.t1) rastOrImage(x.m, x.t1, 1);
  if (t2 && x.t2) rastOrImage(x.m, x.t2, 1);
  if (s && x.s) {
    rastUndoDisableImage(x.s);
    rastOrImage(x.m, x.s, 1);
  }
}

int RasterCurveSegments(double radius) {
  if (radius <= 50) return 48;
  if (radius <= 150) return 64;
  if (radius <= 300) return 96;
  return 128;
}

namespace {

bool sameSize(const TPicture* a, const TPicture* b) {
  return a && b && a->rows == b->rows && a->columns == b->columns;
}

}  // namespace

/* The pick step: the frame of every figure and window pick. */
int RasterPickStep(int code, bool fitBuffers, bool redraw, RasterSelectFunction select, void* figure) {
  if (RGetPanicMode()) return kRasterPanic;
  RasterBoxes known = RasterTakeBoxes();
  RasterSet x = RasterSetGet();
  if (!x.m || !x.s) return kRasterFigureMemory;
  rastUndoDisableImage(x.s);  // marks go: the slots known to be 0 stay 0
  RasterUndoDisableLink(x.m);
  known.drop(x.m);
  if (fitBuffers || !sameSize(x.t1, x.m) || !sameSize(x.t2, x.m)) {
    const RasterSet before = x;
    if (!RasterFit(x.s, x.m) || !RasterFit(x.t1, x.m) || !RasterFit(x.t2, x.m)) {
      RasterGather(x, false, false, true);
      return RasterSetPanic(x);
    }
    RasterDropReplaced(known, before, x);
  }
  RasterBoxes now;  // what holds from here on, for the picks that keep it
  RasterClearKnown(x.t1, &known);
  RasterClearKnown(x.t2, &known);
  now.set(x.t1, kRasterNoTiles);
  now.set(x.t2, kRasterNoTiles);
  if (RGetPickCount() == 0) {
    RasterClearKnown(x.s, &known);
    now.set(x.s, kRasterNoTiles);
  } else if (const TPictureTileBox* b = known.find(x.s)) {
    now.set(x.s, *b);
  }
  if (RasterSelectAllPending()) now.drop(x.s);
  RasterSelectAllIfNecessary(x.m, x.s);
  // Only the window and polygon picks say where they wrote.
  if (g_use_boxes && (select == RasterSelectWindow || select == RasterSelectPolygon)) x.boxes = &now;
  const int result = select(x, figure);
  if (result == kRasterPanicked) return kRasterFailed;
  TPicture* unpick = (RGetCutMode() == 1 && RGetPickMode() == 1) || (RGetCutMode() == 0 && RGetPickMode() == 2)
                         ? x.t1 : x.t2;
  if (RGetPickingSpeckles()) unpick = x.t1;
  RSetUnpickBuffer(unpick);
  if (redraw) RasterRedrawNoColor(unpick);
  RSetEverythingPicked(0);
  RasterAddPickCount();
  RSetUnPicked(0);
  RSetLastPickCommand(code);
  RSetLastPickMode(RGetPickMode());
  RasterSetPut(x);
  if (x.boxes) RasterKeepBoxes(*x.boxes, x);
  return result;
}

namespace {

bool speckleFilling() { return RGetPickingSpeckles() && !RGetSpeckleRemoving(); }

// Recovery of the window and polygon picks: before the cut S holds all that was moved;
// from the cut on, T1 holds the pixels cut out of M as well.
int pickRecovery(RasterSet& x, bool cutStarted) {
  RasterGather(x, cutStarted, cutStarted, true);
  RasterSetPanic(x);
  return kRasterPanicked;
}

// Steps 2-4 of the window and polygon picks, T1 holding the filled area (T2 cleared).
// Every step takes place inside the area's box of tiles: T1 and T2 are white outside
// it, so the same steps over the whole pictures would change nothing there.
int cutArea(RasterSet& x, const TPictureTileBox& area) {
  const TPictureTileBox box = x.boxes ? tpNonWhiteBoxIn(x.t1, &area) : rastImageNonWhiteBox(x.t1);
  if (!rastOrImageIn(x.t2, x.t1, 0, &box)) return pickRecovery(x, false);     // T2 = the area
  // T1 = the pixels inside, then cut out of M (T2 consumed). On failure T1 holds exactly
  // what was cut so far and T2 the rest of the area: T1 goes back, T2 does not.
  if (!rastAndThenCutImageIn(x.t1, x.m, x.t2, &box)) {
    RasterGather(x, true, false, true);
    RasterSetPanic(x);
    return kRasterPanicked;
  }
  if (!rastOrImageIn(x.t2, x.t1, 0, &box)) return pickRecovery(x, true);
  if (x.boxes) {
    // T1 and T2 started cleared: now they hold pixels inside the box only, and so does S
    // beyond what it held.
    x.boxes->set(x.t1, box);
    x.boxes->set(x.t2, box);
    if (const TPictureTileBox* s = x.boxes->find(x.s)) x.boxes->set(x.s, RasterBoxUnion(*s, box));
  }
  if (speckleFilling()) return kRasterOk;
  if (!rastAndNotImageIn(x.t2, x.s, 0, &box)) return pickRecovery(x, true);
  rastPackWhiteImage(x.t2);
  if (!rastOrImageIn(x.s, x.t2, 0, &box)) return pickRecovery(x, true);
  return kRasterOk;
}

// The tiles a figure filled into a cleared T1 can lie in: those of its extents, a pixel
// wider on every side, inside the picture.
TPictureTileBox areaTiles(const TPicture* p, double x0, double y0, double x1, double y1) {
  auto tile = [](double v, uint32_t count) {
    const double t = std::floor(v / 32.0);
    return t <= 0 ? 0u : t >= double(count - 1) ? count - 1 : uint32_t(t);
  };
  if (!(x0 <= x1 && y0 <= y1)) return TPictureTileBox{0, 0, p->tilerows - 1, p->tilecols - 1};
  return {tile(y0 - 1, p->tilerows), tile(x0 - 1, p->tilecols), tile(y1 + 1, p->tilerows),
          tile(x1 + 1, p->tilecols)};
}

// Clamps the window to the picture; false when it does not overlap the picture at all
// (such a window picks nothing rather than the border it would be clamped to).
bool clampWindow(const TPicture* m, RasterWindow* w) {
  if (!(std::isfinite(w->x0) && std::isfinite(w->y0) && std::isfinite(w->x1) && std::isfinite(w->y1)))
    return false;
  const double cmax = double(m->columns) - 1, rmax = double(m->rows) - 1;
  if (std::max(w->x0, w->x1) < 0 || std::min(w->x0, w->x1) > cmax || std::max(w->y0, w->y1) < 0 ||
      std::min(w->y0, w->y1) > rmax)
    return false;
  w->x0 = std::clamp(w->x0, 0.0, cmax);
  w->x1 = std::clamp(w->x1, 0.0, cmax);
  w->y0 = std::clamp(w->y0, 0.0, rmax);
  w->y1 = std::clamp(w->y1, 0.0, rmax);
  return true;
}

int speckleSize() {
  return rastTrunc32(std::max(RGetSpeckleWidth(), RGetSpeckleHeight()));
}

// After the speckles of the area are in T1: T2 |= T1, then filling or removal.
int takeSpeckles(RasterSet& x) {
  const bool removing = RGetSpeckleRemoving() != 0;
  auto recover = [&]() {
    if (removing) RasterGather(x, true, true, true);
    RasterSetPanic(x);
    return kRasterPanicked;
  };
  if (!rastOrImage(x.t2, x.t1, 0)) return recover();
  if (!removing) {
    if (!rastOrImage(x.s, x.t2, 0)) {
      rastOrImage(x.s, x.t2, 1);
      return recover();
    }
    return kRasterOk;
  }
  if (!rastAndNotImage(x.m, x.t1, 0)) return recover();
  rastPackWhiteImage(x.m);
  if (!rastOrImage(x.s, x.t2, 0)) return recover();
  return kRasterOk;
}

}  // namespace

int RasterSelectWindow(RasterSet& x, void* figure) {
  RasterWindow* w = static_cast<RasterWindow*>(figure);
  if (!clampWindow(x.m, w)) return kRasterOk;
  RSetGCColor(1);
  const GeomExtents e{std::min(w->x0, w->x1), std::min(w->y0, w->y1), std::max(w->x0, w->x1),
                      std::max(w->y0, w->y1)};
  RasterErrorClear();
  if (!rastDrawFilledRectangle(x.t1, &e, RGetGC())) {
    if (RasterMemoryFailed()) return pickRecovery(x, false);
    rastClearImage(x.t1);
    return kRasterOk;
  }
  return cutArea(x, areaTiles(x.t1, e.xmin, e.ymin, e.xmax, e.ymax));
}

int RasterSelectSpecklesWindow(RasterSet& x, void* figure) {
  RasterWindow* w = static_cast<RasterWindow*>(figure);
  if (!clampWindow(x.m, w)) return kRasterOk;
  RSetGCColor(RGetSpeckleRemoving() ? 1 : 0);
  RasterErrorClear();
  if (!rastSelectSpeckles(x.m, x.t1, w, RGetGC(), speckleSize())) {
    if (!RasterMemoryFailed()) return kRasterNothingUsable;
    if (RGetSpeckleRemoving()) RasterGather(x, false, false, true);
    RasterSetPanic(x);
    return kRasterPanicked;
  }
  return takeSpeckles(x);
}

namespace {

// The tiles of a polygon's points (the whole picture when it has none).
TPictureTileBox polygonTiles(const TPicture* p, const GeomPolyline* pl) {
  const int n = pl->points ? int(uint16_t(pl->count)) : 0;
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    x0 = std::min(x0, pl->points[i].x), x1 = std::max(x1, pl->points[i].x);
    y0 = std::min(y0, pl->points[i].y), y1 = std::max(y1, pl->points[i].y);
  }
  return areaTiles(p, x0, y0, x1, y1);
}

}  // namespace

int RasterSelectPolygon(RasterSet& x, void* figure) {
  const GeomPolyline* pl = static_cast<const GeomPolyline*>(figure);
  RSetGCColor(1);
  RasterErrorClear();
  if (!rastDrawFilledPolygon(x.t1, pl, RGetGC())) {
    if (RasterMemoryFailed()) return pickRecovery(x, false);
    rastClearImage(x.t1);
    return kRasterOk;
  }
  rastPackBlackImage(x.t1);
  return cutArea(x, polygonTiles(x.t1, pl));
}

int RasterSelectSpecklesPolygon(RasterSet& x, void* figure) {
  const GeomPolyline* pl = static_cast<const GeomPolyline*>(figure);
  const int n = pl->points ? int(uint16_t(pl->count)) : 0;
  double x0 = 2147483647.0, y0 = 2147483647.0, x1 = 0.0, y1 = 0.0;
  for (int i = 0; i < n; ++i) {
    x0 = std::min(x0, pl->points[i].x), x1 = std::max(x1, pl->points[i].x);
    y0 = std::min(y0, pl->points[i].y), y1 = std::max(y1, pl->points[i].y);
  }
  const double cmax = double(x.m->columns) - 1, rmax = double(x.m->rows) - 1;
  RasterWindow box{std::clamp(x0, 0.0, cmax), std::clamp(y0, 0.0, rmax), std::clamp(x1, 0.0, cmax),
                   std::clamp(y1, 0.0, rmax)};
  RSetGCColor(RGetSpeckleRemoving() ? 1 : 0);
  const bool removing = RGetSpeckleRemoving() != 0;
  auto recover = [&]() {
    if (removing) RasterGather(x, false, false, true);
    RasterSetPanic(x);
    return kRasterPanicked;
  };
  RasterErrorClear();
  if (!rastSelectSpeckles(x.m, x.t1, &box, RGetGC(), speckleSize()))
    return RasterMemoryFailed() ? recover() : kRasterNothingUsable;
  RSetGCColor(1);
  RasterErrorClear();
  if (!rastDrawFilledPolygon(x.t2, pl, RGetGC())) {
    if (RasterMemoryFailed()) return recover();
    rastClearImage(x.t1);
    rastClearImage(x.t2);
    return kRasterOk;
  }
  rastPackBlackImage(x.t2);
  if (!rastAndImage(x.t1, x.t2, 1)) return recover();  // the speckles inside the polygon
  return takeSpeckles(x);
}

}  // namespace kq2r01

using kq2r01::RasterSet;
using kq2r01::RasterSetGet;
using kq2r01::RasterSetPut;
using kq2r01::RasterSetPanic;
using kq2r01::RasterGather;

namespace {

void resetPhase(int cut) {
  RasterClearPickCount();
  RSetPickMode(0);
  RSetLastPickMode(0);
  RSetLastPickCommand(0);
  RSetUnPicked(0);
  RSetCutMode(cut);
}

bool isFigurePick(int code) { return code == 11 || (code >= 13 && code <= 16); }

// PickAll: nothing moves yet; the pending pick all completes at the next operation.
bool PickAll(RasterSet& x) {
  rastUndoDisableImage(x.s);
  RasterUndoDisableLink(x.m);
  if (!kq2r01::RasterFit(x.s, x.m) || !kq2r01::RasterFit(x.t1, x.m) || !kq2r01::RasterFit(x.t2, x.m))
    return false;
  rastClearImage(x.t1);
  rastClearImage(x.t2);
  if (RGetPickCount() != 0) RasterSelectAllIfNecessary(x.m, x.s);
  else rastClearImage(x.s);
  RasterRedrawNoColor(x.m);
  return true;
}

// PickUnpick: undo (UnPicked 0) or redo (1) of the last pick.
int PickUnpick(RasterSet& x) {
  const int code = RGetLastPickCommand();
  const int unpicked = RGetUnPicked();
  const int lastMode = RGetLastPickMode();
  auto fail = [&]() {
    RasterGather(x, true, false, true);
    return RasterSetPanic(x);
  };
  if (isFigurePick(code)) {
    if (!x.t1 || !x.t2) return kRasterFigureMemory;
    const bool filling = RGetPickingSpeckles() && !RGetSpeckleRemoving();
    if (!filling) {
      if (unpicked == 0) {
        if (!rastAndNotImage(x.s, x.t2, 0) || !rastOrImage(x.m, x.t1, 0)) return fail();
      } else {
        if (!rastAndNotImage(x.m, x.t1, 0) || !rastOrImage(x.s, x.t2, 0)) return fail();
      }
    } else if (RGetPickMode() == 1) {
      if (!(unpicked == 0 ? rastAndNotImage(x.s, x.t1, 0) : rastOrImage(x.s, x.t1, 0))) return fail();
    } else {
      if (!(unpicked == 0 ? rastOrImage(x.m, x.t1, 0) : rastAndNotImage(x.m, x.t1, 0))) return fail();
    }
    TPicture* unpick = RGetUnpickBuffer();
    if (unpick) {
      const bool plain = (lastMode == 2 && unpicked == 1) || (lastMode == 1 && unpicked == 0);
      if (!plain) RasterRedrawHighlight(unpick);
      else if (filling) RasterRedrawBackground(unpick);
      else RasterRedrawForeground(unpick);
    }
    if (lastMode == 1) RSetColorHighlight();
    else RSetColorForeground();
    RSetUnPicked(!unpicked);
    RasterSetPut(x);
    return kRasterOk;
  }
  if (code == 33) {
    RSetUnPicked(!unpicked);
    RasterSetPut(x);
    RasterRedraw();
    return kRasterOk;
  }
  if (code == 35) {
    if (RGetEverythingPicked()) {
      std::swap(x.m, x.s);
      if (unpicked == 1) RasterRedrawHighlight(x.s);
      else RasterRedrawForeground(x.m);
    } else {
      rastUndoToggleImage(x.m);
      if (unpicked == 1) {
        rastUndoToggleImage(x.s);
        RasterRedrawHighlight(RGetCutMode() == 1 ? x.t1 : x.s);
      } else {
        RasterRedrawForeground(x.s);
        rastUndoToggleImage(x.s);
      }
    }
    if (lastMode == 1) RSetColorHighlight();
    else RSetColorForeground();
    RSetUnPicked(!unpicked);
    RasterSetPut(x);
    return kRasterOk;
  }
  RasterSetPut(x);
  return 31;
}

int PickCancel(RasterSet& x) {
  if (RGetPickMode() == 2) std::swap(x.m, x.s);
  if (RGetPickCount() == 0 || !x.m || !x.s) {
    RasterSetPut(x);
    return kRasterOk;
  }
  RasterUndoDisableLink(x.m);
  rastUndoDisableImage(x.s);
  if (!kq2r01::RasterFit(x.t1, x.m) || !kq2r01::RasterFit(x.t2, x.m)) {
    RasterGather(x, false, false, true);
    return RasterSetPanic(x);
  }
  rastClearImage(x.t1);
  rastClearImage(x.t2);
  if (RGetPickingSpeckles()) {
    if (RGetSpeckleRemoving()) {
      RasterRedrawForeground(x.s);
      rastOrImage(x.m, x.s, 1);
    } else {
      RasterRedrawBackground(x.s);
      rastClearImage(x.s);
    }
    RasterSetPut(x);
    return kRasterOk;
  }
  RasterSelectAllIfNecessary(x.m, x.s);
  RasterRedrawForeground(x.s);
  // T2 = what the selection shares with the main image; the selection goes back, and
  // S and T1 stay for a later pick previous.
  if (!rastOrImage(x.t2, x.s, 0) || !rastAndImage(x.t2, x.m, 0) || !rastOrImage(x.m, x.s, 0) ||
      !rastOrImage(x.t1, x.t2, 0)) {
    RasterGather(x, false, false, true);
    return RasterSetPanic(x);
  }
  RasterSetPut(x);
  return kRasterOk;
}

int PickPrevious(RasterSet& x) {
  if (RGetEverythingPicked()) {
    std::swap(x.m, x.s);
    RasterRedrawHighlight(x.s);
    RasterSetPut(x);
    return kRasterOk;
  }
  if (!kq2r01::RasterFit(x.t1, x.m) || !kq2r01::RasterFit(x.t2, x.m)) return RasterSetPanic(x);
  rastClearImage(x.t2);
  rastUndoResetImage(x.s);
  RasterUndoResetLink(x.m);
  rastUndoEnableImage(x.s);
  rastUndoEnableImage(x.m);
  auto fail = [&]() {
    rastUndoToggleImage(x.m);  // M back as it was
    return RasterSetPanic(x);
  };
  if (!rastAndNotImage(x.m, x.s, 0)) return fail();
  if (!rastOrImage(x.m, x.t1, 1)) return fail();
  rastPackWhiteImage(x.m);
  if (RGetCutMode() == 1) {
    rastClearImage(x.t1);
    if (!rastUndoInquireImage(x.m, x.t1)) return fail();
    RasterRedrawHighlight(x.t1);
  } else {
    RasterRedrawHighlight(x.s);
  }
  rastClearImage(x.s);
  rastUndoToggleImage(x.s);
  RasterSetPut(x);
  return kRasterOk;
}

}  // namespace

extern "C" {

int RasterPickCut(void) {
  if (RGetPanicMode()) return kRasterPanic;
  resetPhase(1);
  return kRasterOk;
}

int RasterPickCopy(void) {
  if (RGetPanicMode()) return kRasterPanic;
  resetPhase(0);
  return kRasterOk;
}

int RasterPickAdd(void) {
  if (RGetPanicMode()) return kRasterPanic;
  kq2r01::RasterBoxes known = kq2r01::RasterTakeBoxes();  // the pictures' slots stay
  RasterSet x = RasterSetGet();
  if (!x.m) return kRasterFigureMemory;
  const RasterSet before = x;
  if (RGetPickingRaster() != 1 && !kq2r01::RasterFit(x.s, x.m)) return RasterSetPanic(x);
  kq2r01::RasterDropReplaced(known, before, x);

  RSetColorHighlight();
  if (RGetPickingRaster() && RGetPickMode() == 2) std::swap(x.m, x.s);
  RSetPickMode(1);
  RSetPickingRaster(1);
  RasterSetPut(x);
  kq2r01::RasterKeepBoxes(known, x);
  return kRasterOk;
}

int RasterPickRemove(void) {
  if (RGetPanicMode()) return kRasterPanic;
  if (RGetPickCount() == 0) return 32;
  if (RGetPickingSpeckles() && !RGetSpeckleRemoving()) RSetColorBackground();
  else RSetColorForeground();
  RasterSet x = RasterSetGet();
  if (RGetPickMode() == 1) std::swap(x.m, x.s);
  RSetPickMode(2);
  RasterSetPut(x);
  return kRasterOk;
}

int RasterPickUndo(void) {
  if (RGetPanicMode()) return kRasterPanic;
  if (!RGetPickingRaster() || RGetPickCount() == 0) return kRasterOk;
  RasterSet x = RasterSetGet();
  if (!x.m || !x.s) return kRasterFigureMemory;
  return PickUnpick(x);
}

int RasterPickAll(void) {
  if (RGetPanicMode()) return kRasterPanic;
  if (!RGetPickingRaster()) return kRasterOk;
  RasterSet x = RasterSetGet();
  if (!x.m) return kRasterFigureMemory;
  if (!PickAll(x)) return RasterSetPanic(x);
  RSetEverythingPicked(0);
  RasterAddPickCount();
  RSetUnPicked(0);
  RSetLastPickCommand(33);
  RSetLastPickMode(RGetPickMode());
  RasterSetPut(x);
  return kRasterOk;
}

int RasterPickCancel(void) {
  RSetColorForeground();
  if (RGetPanicMode()) return kRasterPanic;
  if (!RGetPickingRaster()) return kRasterOk;
  RasterSet x = RasterSetGet();
  const int r = PickCancel(x);
  if (r == kRasterOk) {
    RSetPickingRaster(0);
    RSetPickingSpeckles(0);
    RSetPickMode(0);
  }
  return r;
}

int RasterPickPrevious(void) {
  if (RGetPanicMode()) return kRasterPanic;
  if (RGetPickCount() != 0) return 30;
  RasterSet x = RasterSetGet();
  if (!x.m || !x.s) return kRasterFigureMemory;
  const int r = PickPrevious(x);
  if (r == kRasterOk) {
    RasterAddPickCount();
    RSetUnPicked(0);
    RSetLastPickCommand(35);
    RSetLastPickMode(RGetPickMode());
  }
  return r;
}

void RasterSelectAllIfNecessary(TPicture* main, TPicture* selection) {
  if (!main || !selection) return;
  RasterUndoDisableLink(main);
  rastUndoDisableImage(selection);
  if (!kq2r01::RasterSelectAllPending()) return;
  const int last = RGetLastPickMode(), mode = RGetPickMode();
  if ((last == 1 && mode == 1) || (last != 1 && mode != 1)) rastOrImage(selection, main, 1);
  else rastOrImage(main, selection, 1);
}

// ---- the rasterize buffer -----------------------------------------------------------

int RasterClearRasterize(void) {
  if (RGetPanicMode()) return kRasterPanic;
  RasterSet x = RasterSetGet();
  if (x.t1) rastClearImage(x.t1);
  if (x.t2) rastClearImage(x.t2);
  if (x.s) {
    rastUndoResetImage(x.s);
    rastClearImage(x.s);
    rastUndoResetImage(x.s);
  }
  return kRasterOk;
}

int RasterBeginRasterize(void) {
  if (RasterClearRasterize() != kRasterOk) return kRasterPanic;
  RSetPlotScale(1.0);
  RasterSet x = RasterSetGet();
  if (x.m) RasterUndoResetLink(x.m);
  if (x.s) rastUndoDisableImage(x.s);
  RSetRasterizeImage(x.s);
  return kRasterOk;
}

/* RasterEndRasterize: merges the run into the main image as one undo step. Each step of
 * the merge is tested: when memory runs out half way, the main image's step is toggled
 * back (the image as before the run), the panic is raised and the result is 1. */
int RasterEndRasterize(void) {
  if (RGetPanicMode()) return kRasterPanic;
  RasterSet x = RasterSetGet();
  TPicture* r = RGetRasterizeImage();
  if (!x.m || !r) return kRasterOk;
  rastUndoEnableImage(x.m);
  bool ok;
  if (RGetDrawMode() == 0) {
    ok = rastOrImage(x.m, r, 0);
  } else {
    ok = rastXorImage(r, x.m, 0) && rastAndImage(x.m, r, 0);
  }
  if (!ok) {
    rastUndoToggleImage(x.m);
    return RasterSetPanic(x);
  }
  return kRasterOk;
}

int RasterCompleteRasterize(void) {
  rastClearImage(RGetRasterizeImage());
  return kRasterOk;
}

}  // extern "C"
