/*
 * raster_area.cpp - area editing: window picks (plain and of speckles), reading and
 * placing a paste picture, erasing, moving and copying the selection, resizing the main
 * image; speckle removal and filling as one undoable window pick each.
 *
 * Erase, move, copy and paste are each one undo step of the main image; the resize is
 * not recorded. Every memory failure gathers the pixels into the main image (or toggles
 * its step back) and raises the panic after writing the image set back.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "src/kq2r01/picture/translate.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/rast_narrow.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/rast/raster_set.h"

using kq2r01::RasterFit;
using kq2r01::RasterGather;
using kq2r01::RasterSet;
using kq2r01::RasterSetGet;
using kq2r01::RasterSetPanic;
using kq2r01::RasterSetPut;

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalfPi = 4.71238898038469;

int NoHighlight = 0;

int windowEntry(const RasterWindow* window, bool redraw) {
  if (RGetPanicMode()) return kRasterPanic;
  TPicture *m, *s;
  RGetAllImage(&m, &s, nullptr, nullptr);
  if (!m || !s) return kRasterFigureMemory;
  if (!window) return kRasterOk;
  if (!RGetPickingRaster()) return kRasterOk;
  RasterWindow w = *window;
  const bool speckles = RGetPickingSpeckles() && RGetPickMode() == 1;
  return kq2r01::RasterPickStep(11, true, redraw,
                                speckles ? kq2r01::RasterSelectSpecklesWindow : kq2r01::RasterSelectWindow, &w);
}

// The preamble of erase, move and copy: the pick phase ends; false (result 0) when
// nothing was picked. Remove mode is left, the selection fitted, a pending pick all
// completed.
bool editPreamble(RasterSet& x) {
  RSetPickingRaster(0);
  if (RGetPickCount() == 0) return false;
  if (RGetPickMode() == 2) {
    std::swap(x.m, x.s);
    RSetPickMode(1);  // the images are back in place: a second edit must not exchange them
  }
  return true;
}

// A failure while M records its step: M's step is toggled back, then the panic.
int stepFailure(RasterSet& x, bool recorded) {
  if (recorded && x.m) rastUndoToggleImage(x.m);
  RasterGather(x, false, false, true);
  return RasterSetPanic(x);
}

// T1 and T2 fitted to M and cleared (inside their known boxes when the set has them;
// the boxes then say that both are white).
bool fitWork(RasterSet& x) {
  const RasterSet before = x;
  if (!RasterFit(x.t1, x.m) || !RasterFit(x.t2, x.m)) return false;
  if (x.boxes) kq2r01::RasterDropReplaced(*x.boxes, before, x);
  kq2r01::RasterClearKnown(x.t1, x.boxes);
  kq2r01::RasterClearKnown(x.t2, x.boxes);
  if (x.boxes) {
    x.boxes->set(x.t1, kq2r01::kRasterNoTiles);
    x.boxes->set(x.t2, kq2r01::kRasterNoTiles);
  }
  return true;
}

TPicture* shifted(TPicture* p, double dx, double dy) { return rastTranslateImageData(p, dx, dy, 0); }

// The shift of T1 when the set knows T1's box: only the box's tiles (and those the
// content moves into) are visited, and the box follows the content.
TPicture* shiftedKnown(RasterSet& x, double dx, double dy) {
  const TPictureTileBox* known = x.boxes ? x.boxes->find(x.t1) : nullptr;
  if (!known) return shifted(x.t1, dx, dy);
  TPictureTileBox box = *known;
  TPicture* p = rastTranslateImageDataIn(x.t1, dx, dy, &box);
  if (p) x.boxes->set(p, box);
  return p;
}

// From here on only these boxes are known (each picture null or white outside its box).
void knowOnly(RasterSet& x, std::initializer_list<std::pair<const TPicture*, TPictureTileBox>> boxes) {
  if (!x.boxes) return;
  *x.boxes = {};
  for (const auto& [p, box] : boxes) x.boxes->set(p, box);
}

// True when the pick left the image white. An image that still holds a pixel answers
// at its first one; only a white image goes on to the whole test, whose pack leaves it
// with white slots alone, as the steps for everything picked take it.
bool everythingPicked(TPicture* m) { return (!m || !tpPictureHoldsPixels(m)) && rastImageIsAllWhite(m); }

// Known after a move or copy of the selection picked in the box: T2 inside the box, T1
// inside its shifted box, S inside both (it was cleared in the first, with undo marks,
// and holds the moved selection in the second).
void knowMovedSelection(RasterSet& x, const TPictureTileBox& picked) {
  const TPictureTileBox* t1 = x.boxes ? x.boxes->find(x.t1) : nullptr;
  if (!t1) return knowOnly(x, {});
  const TPictureTileBox shifted = *t1;
  knowOnly(x, {{x.t1, shifted}, {x.t2, picked}, {x.s, kq2r01::RasterBoxUnion(picked, shifted)}});
}

int EditErase(RasterSet& x) {
  if (!fitWork(x)) return stepFailure(x, false);
  rastPackWhiteImage(x.m);
  rastUndoEnableImage(x.m);
  rastUndoDisableImage(x.s);
  if (everythingPicked(x.m)) {
    // Everything was picked: the selection picture becomes the (empty) main image and
    // its undo record holds everything erased.
    RasterRedrawBackground(x.s);
    std::swap(x.m, x.s);
    rastUndoDisableImage(x.s);
    // The selection is white outside its box: the OR and the clear work inside it.
    const TPictureTileBox picked = kq2r01::RasterNonWhiteBox(x.m, x.boxes);
    if (!rastOrImageIn(x.s, x.m, 0, &picked)) return stepFailure(x, false);
    rastUndoEnableImage(x.m);
    rastClearImageIn(x.m, &picked);
    knowOnly(x, {{x.t1, kq2r01::kRasterNoTiles}, {x.t2, kq2r01::kRasterNoTiles}});
  } else {
    const TPictureTileBox picked = kq2r01::RasterNonWhiteBox(x.s, x.boxes);
    if (!rastOrImageIn(x.m, x.s, 0, &picked)) return stepFailure(x, true);
    if (!rastUndoInquireSharedImage(x.m, x.t2)) {
      RSetColorForeground();
      return stepFailure(x, false);  // M holds every pixel: keep it so
    }
    rastUndoToggleImage(x.m);
    RasterRedrawBackground(x.t2);
    rastUndoInquireReleaseImage(x.m, x.t2);
    // The inquiry wrote T2 (cleared before) only at the slots of M's step.
    if (x.boxes) {
      const TPictureTileBox step = kq2r01::RasterStepTiles(x.m);
      rastClearImageIn(x.t2, &step);
    } else {
      rastClearImage(x.t2);
    }
    // Known afterwards: T1 and T2 white; S (not changed) as before.
    const TPictureTileBox* s = x.boxes ? x.boxes->find(x.s) : nullptr;
    if (s) knowOnly(x, {{x.t1, kq2r01::kRasterNoTiles}, {x.t2, kq2r01::kRasterNoTiles}, {x.s, *s}});
    else knowOnly(x, {{x.t1, kq2r01::kRasterNoTiles}, {x.t2, kq2r01::kRasterNoTiles}});
  }
  RSetColorForeground();
  return kRasterOk;
}

int EditMove(RasterSet& x, double dx, double dy) {
  if (!fitWork(x)) return stepFailure(x, false);
  if (everythingPicked(x.m)) {
    RSetEverythingPicked(1);
    RasterRedrawBackground(x.s);
    std::swap(x.m, x.s);
    rastUndoDisableImage(x.s);
    // T1 starts cleared and the selection is white outside its box, T1 outside the
    // shifted box: the same steps over the whole pictures would change nothing there.
    const TPictureTileBox picked = kq2r01::RasterNonWhiteBox(x.m, x.boxes);
    if (!rastOrImageIn(x.t1, x.m, 0, &picked)) return stepFailure(x, false);
    if (x.boxes) x.boxes->set(x.t1, picked);
    x.t1 = shiftedKnown(x, dx, dy);
    if (!x.t1) return stepFailure(x, false);
    RasterUndoResetLink(x.m);
    rastUndoEnableImage(x.m);
    rastClearImageIn(x.m, &picked);
    const TPictureTileBox moved = kq2r01::RasterNonWhiteBox(x.t1, x.boxes);
    if (!rastOrImageIn(x.m, x.t1, 1, &moved)) return stepFailure(x, true);
    RasterRedrawForeground(x.m);
    const TPictureTileBox* t1 = x.boxes ? x.boxes->find(x.t1) : nullptr;
    if (t1) knowOnly(x, {{x.t1, *t1}, {x.t2, kq2r01::kRasterNoTiles}});
    return kRasterOk;
  }
  RSetEverythingPicked(0);
  rastUndoDisableImage(x.s);
  const bool stepEmptied = RasterUndoResetLink(x.m) != 0;  // then M's step holds the OR below
  rastUndoEnableImage(x.m);
  // The steps below work inside the selection's box of tiles (before the shift) and the
  // shifted selection's (after it): T1 and T2 start cleared and S is white outside its
  // box, so the same steps over the whole pictures would change nothing outside.
  const TPictureTileBox picked = kq2r01::RasterNonWhiteBox(x.s, x.boxes);
  if (!rastOrImageIn(x.m, x.s, 0, &picked)) {
    RasterRedrawForeground(x.s);
    return stepFailure(x, true);
  }
  if (!rastUndoInquireSharedImage(x.m, x.t1)) {
    RasterRedrawForeground(x.s);
    return stepFailure(x, false);
  }
  RasterRedrawBackground(x.t1);
  rastUndoInquireReleaseImage(x.m, x.t1);
  // The inquiry wrote T1 (cleared before) only at the slots of M's step: those the OR
  // recorded inside the selection's box, when the step started empty.
  if (x.boxes) {
    const TPictureTileBox step = stepEmptied ? picked : kq2r01::RasterStepTiles(x.m);
    rastClearImageIn(x.t1, &step);
  } else {
    rastClearImage(x.t1);
  }
  rastUndoToggleImage(x.m);  // M without the selection, its record holding the old state
  rastPackWhiteImage(x.m);
  // From here a failure toggles M back: the image as before the move.
  if (!rastOrThenAndImageIn(x.t2, x.s, x.m, &picked)) return stepFailure(x, true);
  rastPackWhiteImage(x.t2);
  if (!rastOrImageIn(x.t1, x.s, 0, &picked)) return stepFailure(x, true);
  if (x.boxes) x.boxes->set(x.t1, picked);
  x.t1 = shiftedKnown(x, dx, dy);
  if (!x.t1) return stepFailure(x, true);
  rastUndoEnableImage(x.s);
  rastClearImageIn(x.s, &picked);  // S is white outside the box it was picked in
  const TPictureTileBox moved = kq2r01::RasterNonWhiteBox(x.t1, x.boxes);
  if (!rastOrThenMaskSourceImageIn(x.s, x.t1, x.m, &moved)) return stepFailure(x, true);
  rastPackWhiteImage(x.t1);
  if (!rastOrImageIn(x.m, x.s, 0, &moved)) return stepFailure(x, true);
  RasterRedrawForeground(x.s);
  knowMovedSelection(x, picked);
  return kRasterOk;
}

int EditCopy(RasterSet& x, double dx, double dy) {
  if (!fitWork(x)) return stepFailure(x, false);
  RasterRedrawForeground(x.s);
  RasterUndoDisableLink(x.m);
  rastUndoDisableImage(x.s);
  // Inside the selection's box and the shifted selection's, as for the move.
  const TPictureTileBox picked = kq2r01::RasterNonWhiteBox(x.s, x.boxes);
  if (!rastOrThenAndImageIn(x.t2, x.s, x.m, &picked)) return stepFailure(x, false);
  rastPackWhiteImage(x.t2);
  if (!rastOrImageIn(x.m, x.s, 0, &picked)) return stepFailure(x, false);
  rastUndoEnableImage(x.m);
  if (!rastOrImageIn(x.t1, x.s, 0, &picked)) return stepFailure(x, true);
  if (x.boxes) x.boxes->set(x.t1, picked);
  x.t1 = shiftedKnown(x, dx, dy);
  if (!x.t1) return stepFailure(x, true);
  rastUndoEnableImage(x.s);
  rastClearImageIn(x.s, &picked);  // S is white outside the box it was picked in
  const TPictureTileBox moved = kq2r01::RasterNonWhiteBox(x.t1, x.boxes);
  if (!rastOrThenMaskSourceImageIn(x.s, x.t1, x.m, &moved)) return stepFailure(x, true);
  rastPackWhiteImage(x.t1);
  if (!rastOrImageIn(x.m, x.s, 0, &moved)) return stepFailure(x, true);
  RasterRedrawForeground(x.s);
  knowMovedSelection(x, picked);
  return kRasterOk;
}

typedef int (*EditFunction)(RasterSet&, double, double);

int editEntry(EditFunction edit, const GeomPoint* from, const GeomPoint* to) {
  if (RGetPanicMode()) return kRasterPanic;
  kq2r01::RasterBoxes known = kq2r01::RasterTakeBoxes();
  RasterSet x = RasterSetGet();
  if (!editPreamble(x)) return kRasterOk;
  if (!x.m) return kRasterFigureMemory;
  const RasterSet before = x;
  if (!kq2r01::RasterFitLarger(x.s, x.m)) return stepFailure(x, false);
  kq2r01::RasterDropReplaced(known, before, x);
  known.drop(x.m);
  if (kq2r01::RasterSelectAllPending()) known.drop(x.s);
  RasterSelectAllIfNecessary(x.m, x.s);
  x.boxes = kq2r01::RasterBoxesInUse() ? &known : nullptr;
  const double dx = from && to ? to->x - from->x : 0, dy = from && to ? to->y - from->y : 0;
  const int r = edit(x, dx, dy);
  if (r == kRasterOk) {
    RasterSetPut(x);
    kq2r01::RasterKeepBoxes(known, x);
  }
  return r;
}

int eraseStep(RasterSet& x, double, double) { return EditErase(x); }

// A mirror of the engine leaves the picture at its tile-rounded size with the content
// at the far side; this gives it back at its own size.
TPicture* mirrored(TPicture* p, bool topBottom) {
  const uint32_t rows = p->rows, columns = p->columns;
  TPicture* q = topBottom ? rastVerticalMirrorImage(p, 0) : rastHorizontalMirrorImage(p, 0);
  if (!q) return nullptr;
  const int dx = int(q->columns) - int(columns), dy = int(q->rows) - int(rows);
  if ((dx || dy) && !TranslateTPicture(q, -dx, -dy)) {
    FreeTPicture(q);
    return nullptr;
  }
  TPicture* r = rastResizeImage(q, int32_t(rows), int32_t(columns));
  if (!r) {
    FreeTPicture(q);
    return nullptr;
  }
  tpClearPadding(r);
  return r;
}

// The smallest coordinates of the placed paste (CalcOldPoint / CalcNewPoint).
void placement(double m, double l, double s1, double s2, double t, int& F, int& G) {
  double f[4] = {0, m, m, 0}, g[4] = {0, 0, l, l};
  if (s1 / m != 0 && s2 / l != 0)
    for (int i = 0; i < 4; ++i) {
      const double a = f[i] * (s1 / m), b = g[i] * (s2 / l);
      f[i] = a * std::cos(t) - b * std::sin(t);
      g[i] = a * std::sin(t) + b * std::cos(t);
    }
  F = kq2r01::rastRound32(*std::min_element(f, f + 4));
  G = kq2r01::rastRound32(*std::min_element(g, g + 4));
}

bool sizeUsable(double s) { return std::isfinite(s) && std::fabs(s) >= 1.0 && std::fabs(s) <= 32767.0; }

int FilePaste(RasterSet& x, const GeomPoint* at, double angle, double s1, double s2) {
  rastClearImage(x.t1);
  rastClearImage(x.t2);
  TPicture* p = x.s;
  x.s = nullptr;
  const double h = p->rows, w = p->columns;
  double t = angle + kHalfPi, m = h, l = w, o = 0, u = 0;
  bool mirrorTop = false, mirrorLeft = false;
  if (s1 >= 0 && s2 < 0) mirrorTop = true, l = -w, u = -s2;
  else if (s1 < 0 && s2 >= 0) mirrorLeft = true, m = -h, o = -s1;
  else if (s1 < 0 && s2 < 0) t = angle - kHalfPi, m = -h, l = -w;
  auto fail = [&](TPicture* keep) {
    x.s = keep;
    RasterGather(x, false, false, false);
    return RasterSetPanic(x);
  };
  if (mirrorTop || mirrorLeft) {
    p = mirrored(p, mirrorTop);
    if (!p) return fail(nullptr);
  }
  TPicture* scaled = rastScaleImage(p, s1 / m, s2 / l, 1);
  if (!scaled) return fail(p);
  FreeTPicture(p);
  p = rastRotateImage(scaled, t, nullptr, 1);
  FreeTPicture(scaled);
  if (!p) return fail(nullptr);
  int F, G;
  placement(m, l, s1, s2, t, F, G);
  const double N = G + at->x + o, L = F + at->y - u;
  const bool rowsOver = p->rows > x.m->rows, columnsOver = p->columns > x.m->columns;
  if (x.t1) FreeTPicture(x.t1);
  x.t1 = nullptr;
  auto cut = [&](TPicture* q) {
    TPicture* r = rastResizeImage(q, int32_t(x.m->rows), int32_t(x.m->columns));
    if (!r) {
      FreeTPicture(q);
      return static_cast<TPicture*>(nullptr);
    }
    tpClearPadding(r);
    return r;
  };
  if (rowsOver && columnsOver) {
    p = shifted(p, N, L);
    x.t1 = p ? cut(p) : nullptr;
  } else if (rowsOver) {
    p = shifted(p, 0, L);
    x.t1 = p ? cut(p) : nullptr;
    if (x.t1) x.t1 = shifted(x.t1, N, 0);
  } else if (columnsOver) {
    p = shifted(p, N, 0);
    x.t1 = p ? cut(p) : nullptr;
    if (x.t1) x.t1 = shifted(x.t1, 0, L);
  } else {
    x.t1 = cut(p);
    if (x.t1) x.t1 = shifted(x.t1, N, L);
  }
  if (!x.t1) return fail(nullptr);
  x.s = rastAllocRegisterImage(x.m);
  if (!x.s || !rastUndoProtectImage(x.s)) return fail(x.s);
  rastUndoEnableImage(x.s);
  // S starts white and the placed picture is white outside its box: every step below
  // works inside that box, where the same steps over the whole pictures change anything.
  const TPictureTileBox placed = rastImageNonWhiteBox(x.t1);
  if (!rastOrImageIn(x.s, x.t1, 0, &placed) || !rastAndImageIn(x.t1, x.m, 0, &placed)) return fail(x.s);
  rastPackWhiteImage(x.t1);
  RasterRedrawForeground(x.s);
  RasterUndoResetLink(x.m);
  rastUndoEnableImage(x.m);
  if (!rastOrImageIn(x.m, x.s, 0, &placed)) {
    rastUndoToggleImage(x.m);
    return fail(x.s);
  }
  return kRasterOk;
}

// A white, undo-protected picture of the main image's size with recording off.
TPicture* emptySelection(TPicture* m) {
  TPicture* s = rastAllocRegisterImage(m);
  if (!s) return nullptr;
  if (!rastUndoProtectImage(s)) {
    FreeTPicture(s);
    return nullptr;
  }
  rastUndoDisableImage(s);
  return s;
}

int ResizeRaster(int32_t rows, int32_t columns) {
  RasterSet x = RasterSetGet();
  if (!x.m) return kRasterFigureMemory;
  // The backup: a copy of the image in the selection picture.
  TPicture* backup = emptySelection(x.m);
  if (!backup) return kRasterFailed;
  if (!rastOrImage(backup, x.m, 0)) {
    FreeTPicture(backup);
    return kRasterFailed;
  }
  if (x.s) FreeTPicture(x.s);
  x.s = backup;
  RasterSetPut(x);
  RasterUndoResetLink(x.m);
  rastUndoProtectImage(x.m);
  RasterUndoDisableLink(x.m);
  // The turns work on copies, so the image is intact until the new one exists.
  TPicture* turned = rastRotateImage(x.m, kThreeHalfPi, nullptr, 1);
  TPicture* sized = turned ? rastResizeImage(turned, rows, columns) : nullptr;
  if (turned && !sized) FreeTPicture(turned);
  TPicture* back = sized ? rastRotateImage(sized, kHalfPi, nullptr, 1) : nullptr;
  if (sized) FreeTPicture(sized);
  if (!back || !rastUndoProtectImage(back)) {
    if (back) FreeTPicture(back);
    rastClearImage(x.s);  // the image kept: the backup is not needed
    return kRasterFailed;
  }
  RasterUndoDisableLink(back);
  rastFreeLink(x.m);
  x.m = back;
  const bool ok = kq2r01::RasterRemakeBuffers(x.m, &x.s, &x.t1, &x.t2);
  RasterSetPut(x);
  if (!ok) {
    RasterPanic();
    return kRasterFailed;
  }
  return kRasterOk;
}

int SpeckleEnd() {
  RasterSet x = RasterSetGet();
  RSetPickingRaster(0);
  RSetPickingSpeckles(0);
  if (RGetPanicMode()) return kRasterPanic;
  if (RGetPickCount() && x.m && x.s) {
    if (RGetPickMode() == 2) std::swap(x.m, x.s);
    RSetPickMode(1);
    RasterSetPut(x);
    return EditEraseSpeckles();
  }
  return kRasterOk;
}

void SpeckleStart(double height, double width, int removing) {
  RSetPickingSpeckles(1);
  TPicture* m = RGetMainImage();
  const double rows = m ? m->rows : 0, columns = m ? m->columns : 0;
  RSetSpeckleHeight(std::min(height, rows));
  RSetSpeckleWidth(std::min(width, columns));
  RSetSpeckleRemoving(removing);
  RasterPickCut();
  RasterPickAdd();
}

int speckleRun(double height, double width, const RasterWindow* window, int removing) {
  if (RGetPanicMode()) return kRasterPanic;
  SpeckleStart(height, width, removing);
  const int r = RasterRasterizeWindow(window);
  SpeckleEnd();
  return RasterDrawError(r);
}

}  // namespace

extern "C" {

int RasterPickWindow(RasterWindow* window) {
  if (RGetPanicMode()) return kRasterPanic;
  NoHighlight = 0;
  return RasterPickError(windowEntry(window, true));
}

int RasterPickWindowNoHLight(RasterWindow* window) {
  if (RGetPanicMode()) return kRasterPanic;
  NoHighlight = 1;
  const int r = RasterPickError(windowEntry(window, false));
  NoHighlight = 0;
  return r;
}

int RasterRasterizeWindow(const RasterWindow* window) { return windowEntry(window, NoHighlight == 0); }

int RasterPasteReadFile(const char* path, FILE* stream, int type, double rowDpi, double columnDpi, int* rows,
                        int* columns) {
  if (RGetPanicMode()) return kRasterPanic;
  std::FILE* own = nullptr;
  if (path && *path) {
    own = std::fopen(path, "rb");
    if (!own) return kRasterOpenFailed;
  } else if (!stream) {
    return kRasterBadArgument;
  }
  RasterSet x = RasterSetGet();
  if (!x.m) {
    if (own) std::fclose(own);
    return RasterLoadError(kRasterFigureMemory);
  }
  if (x.s) FreeTPicture(x.s);
  x.s = nullptr;
  std::FILE* f = own ? own : stream;
  kq2r01::RasterErrorClear();
  TPicture* p = rowDpi != 0 && columnDpi != 0 ? rastImportScaleImage(f, type, rowDpi, columnDpi)
                                              : rastImportImage(f, type);
  if (own) std::fclose(own);
  if (!p) {
    if (kq2r01::RasterMemoryFailed()) return RasterSetPanic(x);
    x.s = emptySelection(x.m);
    if (!x.s) return RasterSetPanic(x);
    RasterSetPut(x);
    return RasterLoadError(kRasterIoFailed);
  }
  double dr, dc;
  RGetDefaultDPI(&dr, &dc);
  const double r = x.m->yres != 0 ? x.m->yres : dr, c = x.m->xres != 0 ? x.m->xres : dc;
  rastSetImageDPI(p, r, c);
  if (rows) *rows = int(p->rows);
  if (columns) *columns = int(p->columns);
  x.s = p;
  RasterSetPut(x);
  return kRasterOk;
}

/* RasterPaste: places the paste picture. Sizes of which either is below 1 pixel (or not
 * a number, or beyond 32767) are refused with 8 before anything changes: such a paste
 * cannot be scaled, and a refusal must not cost the undo history. */
int RasterPaste(const GeomPoint* at, double angle, double s1, double s2) {
  if (RGetPanicMode()) return kRasterPanic;
  if (!at || !sizeUsable(s1) || !sizeUsable(s2) || !std::isfinite(angle)) {
    rastLogerr(kRasterErrRange, "RasterPaste");
    return kRasterBadArgument;
  }
  RasterSet x = RasterSetGet();
  if (!x.m || !x.s || !x.s->rows || !x.s->columns) return RasterLoadError(kRasterFigureMemory);
  const int r = FilePaste(x, at, angle, s1, s2);
  if (r != kRasterOk) return RasterLoadError(r);
  RSetPickingRaster(0);
  RSetEverythingPicked(0);
  RasterSetPut(x);
  return kRasterOk;
}

int RasterPasteClear(void) {
  if (RGetPanicMode()) return kRasterPanic;
  RasterSet x = RasterSetGet();
  if (!x.m) return RasterLoadError(kRasterFigureMemory);
  if (x.s) FreeTPicture(x.s);
  x.s = emptySelection(x.m);
  if (!x.s) return RasterLoadError(RasterSetPanic(x));
  RasterSetPut(x);
  return kRasterOk;
}

int RasterErase(void) {
  if (RGetPanicMode()) return kRasterPanic;
  return RasterDrawError(editEntry(eraseStep, nullptr, nullptr));
}

int RasterEraseAfterCut(void) {
  if (RGetPanicMode()) return kRasterPanic;
  RasterSet x = RasterSetGet();
  if (!x.m || !x.s) return kRasterFigureMemory;
  const int r = EditErase(x);
  if (r == kRasterOk) RasterSetPut(x);
  return r;
}

int RasterMove(const GeomPoint* from, const GeomPoint* to) {
  if (RGetPanicMode()) return kRasterPanic;
  return RasterDrawError(editEntry(EditMove, from, to));
}

int RasterCopy(const GeomPoint* from, const GeomPoint* to) {
  if (RGetPanicMode()) return kRasterPanic;
  return RasterDrawError(editEntry(EditCopy, from, to));
}

/* RasterResize: the main image resized to first size rows and second size columns in
 * its edited orientation (each size above 32767 held at 32767). A size below 1 (or not
 * a number) is refused with 8 before the backup is made; a resize that runs out of
 * memory gives 1 with the image as it was. */
int RasterResize(double first, double second) {
  if (RGetPanicMode()) return kRasterPanic;
  if (!(first >= 1.0) || !(second >= 1.0)) {
    rastLogerr(kRasterErrRange, "RasterResize");
    return kRasterBadArgument;
  }
  const int32_t a = first > 32767 ? 32767 : int32_t(first);
  const int32_t b = second > 32767 ? 32767 : int32_t(second);
  return RasterDrawError(ResizeRaster(b, a));
}

// ---- speckles -----------------------------------------------------------------------

int RasterSpeckleRemoval(double height, double width, const RasterWindow* window) {
  return speckleRun(height, width, window, 1);
}

int RasterSpeckleFill(double height, double width, const RasterWindow* window) {
  return speckleRun(height, width, window, 0);
}

int EditEraseSpeckles(void) {
  RasterSet x = RasterSetGet();
  if (!x.m || !x.s) return kRasterFigureMemory;
  if (x.t1) rastClearImage(x.t1);
  if (x.t2) rastClearImage(x.t2);
  rastUndoEnableImage(x.m);
  rastUndoDisableImage(x.s);
  if (!RGetSpeckleRemoving()) {
    RasterRedrawForeground(x.s);
    if (!rastOrImage(x.m, x.s, 1)) return stepFailure(x, true);
    rastPackBlackImage(x.m);
  } else {
    RasterRedrawBackground(x.s);
    if (!rastOrImage(x.m, x.s, 1)) return stepFailure(x, true);
    rastUndoToggleImage(x.m);  // without the speckles; the record holds them
    rastPackWhiteImage(x.m);
  }
  RSetColorForeground();
  RasterSetPut(x);
  return kRasterOk;
}

}  // extern "C"
