/*
 * raster_display.cpp - images turned into runs for a display: the plain and the rotated
 * run display, ReDraw (the one path to the draw callback), the per-slot view and its
 * set-up, the redraws by pick state, and the memory-bitmap backend drawing into a
 * memory device context of the graphics device layer.
 *
 * Windows are [x0, x1) x [y0, y1) in image pixels: x0 and y0 the first column and row,
 * x1 and y1 one past the last, as the engine's window scaling takes them. The whole
 * image is the window (0, 0, columns, rows), and drawn into a canvas of columns x rows
 * it gives exactly the image.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/os/gdi.h"
#include "src/kq2r01/picture/scale.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/rast_narrow.h"
#include "src/kq2r01/rast/raster_error.h"

namespace {

constexpr int kSlots = 4;

int32_t CanvasOffsetX[kSlots] = {};
int32_t CanvasOffsetY[kSlots] = {};
int32_t CanvasNcols[kSlots] = {};
int32_t CanvasNrows[kSlots] = {};
RasterWindow ViewWindow[kSlots] = {};

TPicture* RedrawBuffer = nullptr;
int32_t DrawMode = 0;

// The memory bitmap (one at a time).
int32_t BitmapSw = 0;
HBITMAP bitmap = 0;
HDC bitmap_hdc = 0;
int32_t bitmap_width = 0, bitmap_height = 0;
HGDIOBJ old_hbitmap = 0, old_hpen = 0;
HPALETTE old_hpal = 0;
COLORREF foreground = 0, background = 0, highlight = 0;
int32_t pen_color_type = 0;
int32_t BitmapClipSw = 0;
int32_t BitmapClipLeft = 0, BitmapClipTop = 0, BitmapClipRight = 0, BitmapClipBottom = 0;

bool finite(const RasterWindow& w) {
  return std::isfinite(w.x0) && std::isfinite(w.y0) && std::isfinite(w.x1) && std::isfinite(w.y1);
}

void RedrawMultipleView() {
  RasterNextDisplayFunction next = RGetNextDisplayFunction();
  while (next && next() == 1) RasterRedrawCurrentBuffer();
}

void redrawColoured(TPicture* image, void (*colour)(void)) {
  if (colour) colour();
  RedrawBuffer = image;
  RedrawMultipleView();
}

void _FreeBitmap() {
  SelectObject(bitmap_hdc, old_hbitmap);
  SelectPalette(bitmap_hdc, old_hpal, FALSE);
  const HGDIOBJ last_pen = SelectObject(bitmap_hdc, old_hpen);
  DeleteObject(bitmap);
  DeleteObject(last_pen);
  DeleteDC(bitmap_hdc);
  bitmap = 0;
  bitmap_hdc = 0;
  bitmap_width = bitmap_height = 0;
  old_hbitmap = old_hpen = 0;
  old_hpal = 0;
  pen_color_type = 0;
  BitmapSw = 0;
}

void _ClearBitmap() {
  RECT r{0, 0, bitmap_width, bitmap_height};
  if (BitmapClipSw) r = {BitmapClipLeft, BitmapClipTop, BitmapClipRight + 1, BitmapClipBottom + 1};
  const HBRUSH brush = CreateSolidBrush(background);
  if (!brush) return;
  FillRect(bitmap_hdc, &r, brush);
  DeleteObject(brush);
}

void clearRecord(RBitmap* record) {
  record->bitmap = 0;
  record->bitmapDc = 0;
  record->width = 0;
  record->height = 0;
}

}  // namespace

namespace kq2r01 {

void RasterDisplayForgetPicture(const TPicture* picture) {
  if (picture && RedrawBuffer == picture) RedrawBuffer = nullptr;
}

}  // namespace kq2r01

extern "C" {

// ---- run display --------------------------------------------------------------------

int rastDisplayImageAsLineDraw(TPicture* image, RasterDrawFunction draw, int32_t offsetX,
                               int32_t offsetY, int32_t columns, int32_t rows,
                               const RasterWindow* window) {
  static const char kName[] = "rastDisplayImageAsLineDraw";
  if (!image) {
    rastLogerr(kRasterErrNoImage, kName);
    return 0;
  }
  if (!window) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  using kq2r01::rastTrunc32;
  if (!finite(*window) || rastTrunc32(window->y0) < 0 || rastTrunc32(window->x0) < 0 ||
      rastTrunc32(window->y1) > int32_t(image->rows) || rastTrunc32(window->x1) > int32_t(image->columns)) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  if (!DisplayTPicture(image, draw, offsetY, offsetX, rows, columns, window->y0, window->x0, window->y1,
                       window->x1)) {
    rastLogerr(kRasterErrMemory, kName);
    return 0;
  }
  return 1;
}

void rotatePoint(GeomPoint* p, double c, double s, double cx, double cy) {
  const double x = p->x - cx, y = p->y - cy;
  p->x = cx + x * c - y * s;
  p->y = cy + x * s + y * c;
}

void rotateExtents(const RasterWindow* w, double angle, GeomExtents* box) {
  const double cx = (w->x0 + w->x1) / 2, cy = (w->y0 + w->y1) / 2;
  const double c = std::cos(angle), s = std::sin(angle);
  GeomPoint corners[4] = {{w->x0, w->y0}, {w->x1, w->y0}, {w->x1, w->y1}, {w->x0, w->y1}};
  box->xmin = box->ymin = HUGE_VAL;
  box->xmax = box->ymax = -HUGE_VAL;
  for (GeomPoint& p : corners) {
    rotatePoint(&p, c, s, cx, cy);
    box->xmin = std::min(box->xmin, p.x), box->xmax = std::max(box->xmax, p.x);
    box->ymin = std::min(box->ymin, p.y), box->ymax = std::max(box->ymax, p.y);
  }
}

/* rastDisplayRotatedImageAsLineDraw: the window turned by angle about its centre. Only
 * the pixels of the image inside the window's turned bounding box are copied into a
 * work image, which is reduced first when the output is at most half the window, grown
 * and shifted when the window reaches beyond the image, turned and displayed. */
int rastDisplayRotatedImageAsLineDraw(TPicture* image, RasterDrawFunction draw, int32_t offsetX,
                                      int32_t offsetY, int32_t columns, int32_t rows,
                                      const RasterWindow* window, double angle) {
  static const char kName[] = "rastDisplayRotatedImageAsLineDraw";
  using kq2r01::rastTrunc32;
  if (!image) {
    rastLogerr(kRasterErrNoImage, kName);
    return 0;
  }
  if (!window) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  const RasterWindow W = *window;
  if (!finite(W) || !std::isfinite(angle) || !(W.x1 > W.x0) || !(W.y1 > W.y0)) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  const double imageRows = image->rows, imageColumns = image->columns;
  // 1. how far the window reaches beyond the image (negative: before its start)
  double dy = 0, dx = 0;
  if (rastTrunc32(W.y0) < 0) dy = W.y0;
  else if (W.y1 - imageRows > 0) dy = W.y1 - imageRows;
  if (rastTrunc32(W.x0) < 0) dx = W.x0;
  else if (W.x1 - imageColumns > 0) dx = W.x1 - imageColumns;
  // 2.
  if (angle == 0 && dx == 0 && dy == 0)
    return rastDisplayImageAsLineDraw(image, draw, offsetX, offsetY, columns, rows, &W);
  if (columns <= 0 || rows <= 0) return 1;
  // 3. the pixels that can show: the window's turned bounding box, cut to the image
  GeomExtents B;
  rotateExtents(&W, angle, &B);
  B.xmin = std::max(std::floor(B.xmin), 0.0);
  B.ymin = std::max(std::floor(B.ymin), 0.0);
  B.xmax = std::min(std::ceil(B.xmax), imageColumns - 1);
  B.ymax = std::min(std::ceil(B.ymax), imageRows - 1);
  // 4. work image M: the image's pixels inside B
  TPicture* M = rastAllocRegisterImage(image);
  RasterGC* gc = M ? rastAllocGC() : nullptr;
  bool ok = gc != nullptr;
  if (ok && B.xmax >= B.xmin && B.ymax >= B.ymin)
    ok = rastDrawFilledRectangle(M, &B, gc) && rastAndImage(M, image, 0);
  // 5. reduce first when the output is at most half the window
  double s = std::min(columns / (W.x1 - W.x0), rows / (W.y1 - W.y0));
  if (ok && s <= 0.5) {
    TPicture* reduced = rastScaleImage(M, s, s, 0);
    if (reduced) M = reduced;
    else M = nullptr, ok = false;  // consumed
    dx *= s;
    dy *= s;
  } else {
    s = 1;
  }
  // 6.
  const RasterWindow S{W.x0 * s, W.y0 * s, W.x1 * s, W.y1 * s};
  GeomPoint c{(S.x0 + S.x1) / 2, (S.y0 + S.y1) / 2};
  // 7. room for the part of the window beyond the image
  if (ok && (dx != 0 || dy != 0)) {
    const double newRows = std::max(std::ceil(S.y1), double(M->rows)) - std::min(std::floor(S.y0), 0.0);
    const double newColumns = std::max(std::ceil(S.x1), double(M->columns)) - std::min(std::floor(S.x0), 0.0);
    if (newRows != M->rows || newColumns != M->columns) {
      TPicture* grown = rastResizeImage(M, rastTrunc32(newRows), rastTrunc32(newColumns));
      if (grown) M = grown;
      else ok = false;
    }
    dx = dx > 0 ? 0 : std::floor(S.x0 < 0 ? S.x0 : 0);
    dy = dy > 0 ? 0 : std::floor(S.y0 < 0 ? S.y0 : 0);
    if (ok && (dx < 0 || dy < 0)) {
      ok = rastTranslateImageData(M, -dx, -dy, 0) != nullptr;
      c.x -= dx;
      c.y -= dy;
    }
  }
  // 8.
  if (ok && angle != 0) {
    TPicture* turned = rastRotateImageData(M, &c, angle, 0);
    if (turned) M = turned;
    else M = nullptr, ok = false;  // consumed
  }
  // 9.
  if (ok) {
    const double mr = M->rows, mc = M->columns;
    ok = DisplayTPicture(M, draw, offsetY, offsetX, rows, columns, std::max(0.0, S.y0 - dy),
                         std::max(0.0, S.x0 - dx), std::min(mr, S.y1 - dy), std::min(mc, S.x1 - dx)) != 0;
  }
  // 10.
  if (gc) rastFreeGC(gc);
  if (M) FreeTPicture(M);
  if (!ok) {
    rastLogerr(kRasterErrMemory, kName);
    return 0;
  }
  return 1;
}

int rastDisplayImageAsBitmap(TPicture* image, const void* window) {
  static const char kName[] = "rastDisplayImageAsBitmap";
  if (!image) {
    rastLogerr(kRasterErrNoImage, kName);
    return 0;
  }
  if (!window) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  rastLogerr(kRasterErrNotSupported, kName);
  return 1;
}

// ---- ReDraw and the redraws ---------------------------------------------------------

void ReDraw(TPicture* image) {
  const int slot = RGetMainImagePointer();
  if (!image || CanvasNrows[slot] <= 0 || CanvasNcols[slot] <= 0) return;
  RasterDrawFunction draw = RGetDrawFunction();
  double angle = 0;
  RGetAngle(&angle);
  switch (RGetAngleOption()) {
    case 0:
      rastDisplayImageAsLineDraw(image, draw, CanvasOffsetX[slot], CanvasOffsetY[slot], CanvasNcols[slot],
                                 CanvasNrows[slot], &ViewWindow[slot]);
      break;
    case 1:
      rastDisplayRotatedImageAsLineDraw(image, draw, CanvasOffsetX[slot], CanvasOffsetY[slot],
                                        CanvasNcols[slot], CanvasNrows[slot], &ViewWindow[slot], angle);
      break;
    default:
      break;
  }
  RGetFlushFunction()();
}

void RasterRedrawForeground(TPicture* image) { redrawColoured(image, RSetColorForeground); }
void RasterRedrawBackground(TPicture* image) { redrawColoured(image, RSetColorBackground); }
void RasterRedrawHighlight(TPicture* image) { redrawColoured(image, RSetColorHighlight); }
void RasterRedrawNoColor(TPicture* image) { redrawColoured(image, nullptr); }

void RasterRedrawCurrentBuffer(void) {
  if (RedrawBuffer) ReDraw(RedrawBuffer);
}

/* RasterRedraw: the edited image and the selection, coloured by the pick state. */
void RasterRedraw(void) {
  TPicture *image, *selection;
  RGetAllImage(&image, &selection, nullptr, nullptr);
  const int pickMode = RGetPickMode();
  if (!RGetPickingRaster() || RGetPickCount() == 0) {
    RasterRedrawForeground(image);
    if (pickMode == 1) RSetColorHighlight();
  } else if (RGetLastPickCommand() == 33 && !RGetUnPicked()) {
    RasterRedrawNoColor(image);
    RasterRedrawNoColor(selection);
  } else if (RGetCutMode() || pickMode == 1) {
    if (pickMode == 1) {
      RasterRedrawForeground(image);
      RasterRedrawHighlight(selection);
    } else {
      RasterRedrawHighlight(image);
      RasterRedrawForeground(selection);
    }
  } else {
    RasterRedrawForeground(selection);
    RasterRedrawHighlight(image);
    RSetColorForeground();
  }
}

void RasterRedrawRasterize(void) {
  RSetColorForeground();
  if (DrawMode) ReDraw(RGetMainImage());
  else ReDraw(RGetRasterizeImage());
}

void RasterRedrawImage(int kind) {
  TPicture *image, *selection, *tmp1, *tmp2;
  RGetAllImage(&image, &selection, &tmp1, &tmp2);
  switch (kind) {
    case 1: ReDraw(image); break;
    case 2: ReDraw(selection); break;
    case 3: ReDraw(tmp1); break;
    case 4: ReDraw(tmp2); break;
    default: break;
  }
}

int RasterDisplayRedraw(const RasterWindow* window, const RasterWindow* canvas) {
  if (RasterSetupView(window, canvas) != kRasterOk) return kRasterNoOverlap;
  RasterRedraw();
  return kRasterOk;
}

int RasterDisplayRasterize(const RasterWindow* window, const RasterWindow* canvas) {
  if (RasterSetupView(window, canvas) != kRasterOk) return kRasterNoOverlap;
  RasterRedrawRasterize();
  return kRasterOk;
}

int RasterDisplayCurrentBuffer(const RasterWindow* window, const RasterWindow* canvas) {
  if (RasterSetupView(window, canvas) != kRasterOk) return kRasterNoOverlap;
  RasterRedrawCurrentBuffer();
  return kRasterOk;
}

void RSetDrawMode(int mode) { DrawMode = mode; }
int RGetDrawMode(void) { return DrawMode; }

// ---- the view -----------------------------------------------------------------------

/* RasterSetupView: stores the window and the canvas for the current slot, the canvas
 * shrunk along one axis when the two scales differ by 0.1 % or more. 24 when there is
 * no image, the window misses it or is empty (after the clip). */
int RasterSetupView(const RasterWindow* window, const RasterWindow* canvas) {
  TPicture* image = RGetMainImage();
  if (!image || !window || !canvas || !finite(*window) || !finite(*canvas)) return kRasterNoOverlap;
  const double ex1 = image->columns, ey1 = image->rows;
  RasterWindow W = *window, C = *canvas;
  if (!(W.x0 < ex1 && W.y0 < ey1 && W.x1 > 0 && W.y1 > 0)) return kRasterNoOverlap;
  double angle = 0;
  RGetAngle(&angle);
  if (!(RGetAngleOption() == 1 && angle != 0)) {
    W.x0 = std::max(W.x0, 0.0);
    W.y0 = std::max(W.y0, 0.0);
    W.x1 = std::min(W.x1, ex1);
    W.y1 = std::min(W.y1, ey1);
  }
  if (!(W.x1 > W.x0) || !(W.y1 > W.y0)) return kRasterNoOverlap;
  const double sx = (C.x1 - C.x0) / (W.x1 - W.x0), sy = (C.y1 - C.y0) / (W.y1 - W.y0);
  if (!(std::fabs((sx - sy) / sy) < 0.001)) {
    if (sy < sx) {
      C.x1 = C.x0 + (W.x1 - W.x0) * sy;
    } else {
      const double height = (W.y1 - W.y0) * sx;
      const int origin = RGetOriginOption();
      if (origin == 1) C.y1 = C.y0 + height;
      else if (origin == 0) C.y0 += (C.y1 - C.y0) - height;
    }
  }
  using kq2r01::rastTrunc32;
  const int slot = RGetMainImagePointer();
  CanvasNcols[slot] = rastTrunc32(C.x1 - C.x0);
  CanvasNrows[slot] = rastTrunc32(C.y1 - C.y0);
  CanvasOffsetX[slot] = rastTrunc32(C.x0);
  CanvasOffsetY[slot] = rastTrunc32(C.y0);
  ViewWindow[slot] = W;
  return kRasterOk;
}

void RGetDrawCanvas(int32_t* offsetX, int32_t* offsetY, int32_t* rows, int32_t* columns) {
  const int slot = RGetMainImagePointer();
  if (offsetX) *offsetX = CanvasOffsetX[slot];
  if (offsetY) *offsetY = CanvasOffsetY[slot];
  if (rows) *rows = CanvasNrows[slot];
  if (columns) *columns = CanvasNcols[slot];
}

void RGetDrawWindow(RasterWindow* window) {
  if (window) *window = ViewWindow[RGetMainImagePointer()];
}

int RasterZoomSelection(void) { return kRasterOk; }

int RasterTolvSetupDisplayView(void) {
  RasterNextDisplayFunction next = RGetNextDisplayFunction();
  return next ? next() : 0;
}

void RSetInterruptFunction(TPictureInterruptFunction callback) { rastSetDisplayInterrupt(callback); }

// ---- the memory bitmap --------------------------------------------------------------

void bmpColorFunction(int type) {
  if (!BitmapSw || type == pen_color_type || type < 1 || type > 3) return;
  const COLORREF colour = type == 1 ? foreground : type == 2 ? background : highlight;
  const HPEN pen = CreatePen(PS_SOLID, 0, colour);
  if (!pen) return;
  DeleteObject(SelectObject(bitmap_hdc, pen));
  pen_color_type = type;
}

void bmpDrawFunction(int first, int last, int row) {
  if (!BitmapSw) return;
  if (BitmapClipSw) {
    if (row < BitmapClipTop || row > BitmapClipBottom || last < BitmapClipLeft || first > BitmapClipRight) return;
    first = std::max(first, BitmapClipLeft);
    last = std::min(last, BitmapClipRight);
  }
  MoveToEx(bitmap_hdc, first, row, nullptr);
  LineTo(bitmap_hdc, last + 1, row);
}

// The end of a redraw: the bitmap is complete when it is handed out (the stand-in sets
// the cleared rows no run reached only now).
void bmpFlushFunction(void) {
  if (BitmapSw) GdiFlush();
}

int RasterInitDrawable(int originOption, int angleOption, const char* tmpAreaPath) {
  RasterInit(originOption, angleOption, tmpAreaPath, bmpColorFunction, bmpDrawFunction, bmpFlushFunction);
  RSetNextDisplayFunction(Dummy);
  return kRasterOk;
}

/* RasterCreateBitmap: a bitmap of width x height showing the window, of the kind 1 (the
 * edited image), 2 (the selection) or 3 (both: the image in the foreground colour, the
 * selection over it in the highlight colour). On every failure (a work image of the
 * redraw that cannot be made included) the record's bitmap, context, width and height
 * are 0 and nothing of the bitmap is left. */
int RasterCreateBitmap(RBitmap* record, int kind, const RasterWindow* window, double width, double height) {
  if (!record) return kRasterBadArgument;
  if (RGetPanicMode()) {
    if (!BitmapSw) clearRecord(record);
    return kRasterPanic;
  }
  if (BitmapSw) return kRasterBitmapExists;
  clearRecord(record);
  using kq2r01::rastTrunc32;
  const int32_t w = rastTrunc32(width), h = rastTrunc32(height);
  const RasterWindow canvas{0, 0, width, height};
  foreground = record->foreground;
  background = record->background;
  highlight = record->highlight;
  const HDC dc = CreateCompatibleDC(record->hostDc);
  if (!dc) return kRasterFailed;
  const HBITMAP bm = w > 0 && h > 0 ? CreateCompatibleBitmap(record->hostDc ? record->hostDc : dc, w, h) : 0;
  if (!bm) {
    DeleteDC(dc);
    return kRasterFailed;
  }
  const HPEN pen = CreatePen(PS_SOLID, 0, foreground);
  if (!pen) {
    DeleteObject(bm);
    DeleteDC(dc);
    return kRasterFailed;
  }
  bitmap = bm;
  bitmap_hdc = dc;
  bitmap_width = w;
  bitmap_height = h;
  old_hbitmap = SelectObject(dc, bm);
  const HPALETTE hostPalette = GetCurrentObject(record->hostDc ? record->hostDc : GetDC(0), OBJ_PAL);
  old_hpal = hostPalette ? SelectPalette(dc, hostPalette, FALSE) : GetCurrentObject(dc, OBJ_PAL);
  old_hpen = SelectObject(dc, pen);
  pen_color_type = 1;
  BitmapSw = 1;
  _ClearBitmap();
  if (RasterSetupView(window, &canvas) != kRasterOk) {
    _FreeBitmap();
    return kRasterNoOverlap;
  }
  record->bitmap = bm;
  record->bitmapDc = dc;
  record->width = w;
  record->height = h;
  // The redraw reports a work image it could not make only through the error hook: a
  // bitmap left half drawn for want of memory is released, not handed out.
  const int32_t before = RasterErrorStatus;
  RasterErrorStatus = kRasterErrNone;
  RSetColorForeground();
  if (kind == 3) {
    RasterRedrawImage(1);
    RSetColorHighlight();
    RasterRedrawImage(2);
    RSetColorForeground();
  } else {
    RasterRedrawImage(kind);
  }
  if (RasterErrorStatus == kRasterErrMemory) {
    _FreeBitmap();
    clearRecord(record);
    return kRasterFailed;
  }
  RasterErrorStatus = before;
  return kRasterOk;
}

/* RasterDestoryBitmap: releases the bitmap, also in panic mode (a bitmap that was out
 * when memory ran out must still be given back). 37 when there is none (36 in panic
 * mode). */
int RasterDestoryBitmap(void) {
  if (!BitmapSw) return RGetPanicMode() ? kRasterPanic : kRasterNoBitmap;
  _FreeBitmap();
  return kRasterOk;
}

int RasterSetBitmapClip(double x, double y, double width, double height) {
  using kq2r01::rastTrunc32;
  BitmapClipLeft = rastTrunc32(x);
  BitmapClipTop = rastTrunc32(y);
  auto edge = [](int32_t from, double size) {
    return int32_t(std::clamp(int64_t(from) + rastTrunc32(size) - 1, int64_t(INT32_MIN), int64_t(INT32_MAX)));
  };
  BitmapClipRight = edge(BitmapClipLeft, width);
  BitmapClipBottom = edge(BitmapClipTop, height);
  BitmapClipSw = 1;
  return kRasterOk;
}

int RasterResetBitmapClip(void) {
  BitmapClipSw = 0;
  return kRasterOk;
}

}  // extern "C"
