/*
 * raster_core.cpp - the state the editing operations share: the four main image slots
 * and the three work buffers (the image set), per-slot drawing angle and insert point,
 * the options, the display callbacks and colour selection, creation and release of the
 * edited image, panic mode, the layer's graphics context and the line style list.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/rast_narrow.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/rast/raster_set.h"

namespace {

constexpr int kSlots = 4;
constexpr size_t kTmpAreaPathMax = 255;

TPicture* MainImage[kSlots] = {nullptr, nullptr, nullptr, nullptr};
int MainPtr = 0;
TPicture* SelectionBuffer = nullptr;
TPicture* TmpBuffer1 = nullptr;
TPicture* TmpBuffer2 = nullptr;

double DrawingAngle[kSlots] = {0, 0, 0, 0};
GeomPoint InsertPoint[kSlots] = {};

int DrawingOrigin = 0;
int AngleOption = 0;
double DefaultRowDPI = 200.0;
double DefaultColDPI = 200.0;
char TmpAreaPath[kTmpAreaPathMax + 1] = "";

void defColorFunction(int) {}
void defDrawFunction(int, int, int) {}
void defFlushFunction(void) {}

RasterColorFunction ColorRunFunction = defColorFunction;
RasterDrawFunction DrawRunFunction = defDrawFunction;
RasterFlushFunction FlushRunFunction = defFlushFunction;
RasterNextDisplayFunction NextDisplayFunction = nullptr;
int EntryCounter = 0;

int PanicMode = 0;
RasterGC* rasterGc = nullptr;
RasterLineStyleNode* rasterLine = nullptr;

constexpr int16_t D(int n) { return static_cast<int16_t>(kRasterDash | n); }
// The built-in styles: id, count, entries.
const int16_t kLine1[] = {1, 2, D(50), 13};
const int16_t kLine2[] = {2, 2, D(25), 25};
const int16_t kLine3[] = {3, 4, D(400), 25, D(50), 25};
const int16_t kLine4[] = {4, 6, D(400), 25, D(50), 25, D(50), 25};
const int16_t kLine5[] = {5, 2, D(4), 25};
const int16_t kLine6[] = {6, 4, D(50), 25, D(4), 25};
const int16_t kLine7[] = {7, 6, D(50), 25, D(50), 25, D(4), 25};
const int16_t kLine8[] = {8, 6, D(50), 25, D(4), 25, D(4), 25};
const int16_t* const LineTable[] = {kLine1, kLine2, kLine3, kLine4, kLine5, kLine6, kLine7, kLine8};

bool anySlotFilled() {
  for (TPicture* p : MainImage)
    if (p) return true;
  return false;
}

void freeBuffer(TPicture*& p) {
  kq2r01::RasterForgetPicture(p);
  if (p) FreeTPicture(p);
  p = nullptr;
}

// A picture that leaves the image set (released or replaced) is forgotten by the mode
// fields unless it stays in the set under another name (the exchanges of remove mode).
void forgetLeaving(TPicture* old, TPicture* a, TPicture* b, TPicture* c, TPicture* d) {
  if (old && old != a && old != b && old != c && old != d) kq2r01::RasterForgetPicture(old);
}

// Releases the current slot's image with its undo links; with the last image also the
// work buffers and the GC.
void releaseCurrentSlot() {
  kq2r01::RasterForgetPicture(MainImage[MainPtr]);
  if (MainImage[MainPtr] && rastFreeLink(MainImage[MainPtr])) MainImage[MainPtr] = nullptr;
  if (!anySlotFilled()) {
    freeBuffer(SelectionBuffer);
    freeBuffer(TmpBuffer1);
    freeBuffer(TmpBuffer2);
    RasterFreeGC();
  }
}

// A style is usable when it has entries and they advance along the line.
bool styleAdvances(const int16_t* record) {
  const int count = record[1];
  if (count < 1) return false;
  long total = 0;
  for (int i = 0; i < count; ++i) total += record[2 + i] & 0x7FFF;
  return total > 0;
}

int LineStyleMake(const int16_t* record) {
  for (RasterLineStyleNode* n = rasterLine; n; n = n->next) {
    if (n->id != record[0]) continue;
    if (n->previous) n->previous->next = n->next;
    else rasterLine = n->next;
    if (n->next) n->next->previous = n->previous;
    delete n;
    break;  // ids are unique in the list
  }
  RasterLineStyleNode* node = new (std::nothrow) RasterLineStyleNode{nullptr, nullptr, record[0], record[1], record + 2};
  if (!node) return 1;
  if (!rasterLine) {
    rasterLine = node;
    return 0;
  }
  RasterLineStyleNode* last = rasterLine;
  while (last->next) last = last->next;
  last->next = node;
  node->previous = last;
  return 0;
}

void InitLineStyleDefine() {
  for (const int16_t* record : LineTable) LineStyleMake(record);
}

}  // namespace

namespace kq2r01 {

bool RasterRemakeBuffers(TPicture* image, TPicture** selection, TPicture** tmp1, TPicture** tmp2) {
  TPicture** all[3] = {selection, tmp1, tmp2};
  for (TPicture** b : all) {
    kq2r01::RasterForgetPicture(*b);
    if (*b) FreeTPicture(*b);
    *b = nullptr;
  }
  *selection = rastAllocRegisterImage(image);
  if (!*selection || !rastUndoProtectImage(*selection)) return false;
  rastUndoDisableImage(*selection);
  *tmp1 = rastAllocRegisterImage(image);
  if (!*tmp1) return false;
  *tmp2 = rastAllocRegisterImage(image);
  return *tmp2 != nullptr;
}

}  // namespace kq2r01

extern "C" {

// ---- initialisation -----------------------------------------------------------------

int RasterInit(int originOption, int angleOption, const char* tmpAreaPath,
               RasterColorFunction colour, RasterDrawFunction draw, RasterFlushFunction flush) {
  DrawingOrigin = originOption;
  AngleOption = angleOption;
  RSetColorFunction(colour);
  RSetDrawFunction(draw);
  RSetFlushFunction(flush);
  RSetTmpAreaPath(tmpAreaPath);
  RasterInitialImage();
  InitLineStyleDefine();
  NextDisplayFunction = InitNextDisplayView;
  return 0;
}

void RasterInitialImage(void) {
  for (int s = 0; s < kSlots; ++s) {
    MainPtr = s;
    RasterDestory();
  }
  MainPtr = 0;
}

// ---- slots --------------------------------------------------------------------------

int RGetAllImage(TPicture** image, TPicture** selection, TPicture** tmp1, TPicture** tmp2) {
  kq2r01::RasterForgetBoxes();  // the caller may change them in any way
  if (image) *image = MainImage[MainPtr];
  if (selection) *selection = SelectionBuffer;
  if (tmp1) *tmp1 = TmpBuffer1;
  if (tmp2) *tmp2 = TmpBuffer2;
  return MainImage[MainPtr] ? kRasterOk : kRasterSlotEmpty;
}

void RSetAllImage(TPicture* image, TPicture* selection, TPicture* tmp1, TPicture* tmp2) {
  kq2r01::RasterForgetBoxes();
  for (TPicture* old : {MainImage[MainPtr], SelectionBuffer, TmpBuffer1, TmpBuffer2})
    forgetLeaving(old, image, selection, tmp1, tmp2);
  MainImage[MainPtr] = image;
  SelectionBuffer = selection;
  TmpBuffer1 = tmp1;
  TmpBuffer2 = tmp2;
}

TPicture* RGetMainImage(void) { return MainImage[MainPtr]; }
void RSetMainImage(TPicture* image) {
  kq2r01::RasterForgetBoxes();
  forgetLeaving(MainImage[MainPtr], image, SelectionBuffer, TmpBuffer1, TmpBuffer2);
  MainImage[MainPtr] = image;
}
int RGetMainImagePointer(void) { return MainPtr; }

int RSetMainImagePointer(int slot) {
  if (slot < 0 || slot >= kSlots) return kRasterNoSlot;
  MainPtr = slot;
  return kRasterOk;
}

int RasterAddMainImagePointer(int* slot) {
  for (int s = 0; s < kSlots; ++s) {
    if (MainImage[s]) continue;
    MainPtr = s;
    if (slot) *slot = s;
    return kRasterOk;
  }
  return kRasterNoSlot;
}

// ---- creation and release -----------------------------------------------------------

/* RasterCreate: a white image of width x height pixels in the current slot. The size is
 * checked before the slot's former image is released, so a size beyond 32767 (error 9)
 * or below 1 leaves the slot as it was. */
int RasterCreate(double width, double height, const GeomPoint* insert, double rowDpi,
                 double columnDpi, int viewFlag) {
  if (PanicMode) return kRasterPanic;
  if (!(width >= 1.0) || !(height >= 1.0)) return kRasterFailed;
  const int32_t columns = kq2r01::rastTrunc32(width), rows = kq2r01::rastTrunc32(height);
  if (columns > 32767 || rows > 32767) {
    rastLogerr(kRasterErrSize, "RasterCreate");
    return kRasterFailed;
  }
  if (MainImage[MainPtr]) {
    kq2r01::RasterForgetPicture(MainImage[MainPtr]);
    if (!rastFreeLink(MainImage[MainPtr])) return kRasterFailed;
    MainImage[MainPtr] = nullptr;
  }
  TPicture* image = rastAllocImage(rows, columns);
  MainImage[MainPtr] = image;
  bool ok = image != nullptr;
  if (ok) {
    rastSetImageDPI(image, rowDpi, columnDpi);
    ok = rastUndoProtectImage(image) && RasterUndoDisableLink(image);
  }
  if (ok && !viewFlag)
    ok = kq2r01::RasterRemakeBuffers(image, &SelectionBuffer, &TmpBuffer1, &TmpBuffer2);
  if (ok) {
    if (insert) InsertPoint[MainPtr] = *insert;
    RSetColorForeground();
    ok = RasterAllocGC() != nullptr;
  }
  if (!ok) {
    releaseCurrentSlot();
    return kRasterFailed;
  }
  return kRasterOk;
}

int RasterDestory(void) {
  releaseCurrentSlot();
  return kRasterOk;
}

// ---- status and options -------------------------------------------------------------

void RGetRasterStatus(double* width, double* height, double* rowDpi, double* columnDpi,
                      GeomPoint* insert, double bounds[4]) {
  TPicture* image = MainImage[MainPtr];
  if (!image) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (rowDpi) *rowDpi = 0;
    if (columnDpi) *columnDpi = 0;
    if (insert) *insert = InsertPoint[MainPtr];
    return;
  }
  if (width) *width = image->columns;
  if (height) *height = image->rows;
  if (rowDpi) *rowDpi = image->yres;
  if (columnDpi) *columnDpi = image->xres;
  if (bounds) {
    uint32_t x0, y0, x1, y1;
    FindTileBoundsTPicture(image, &x0, &y0, &x1, &y1);
    bounds[0] = x0, bounds[1] = y0, bounds[2] = x1, bounds[3] = y1;
  }
}

void RGetDrawingSize(double* rows, double* columns) {
  TPicture* image = MainImage[MainPtr];
  if (!image) rastLogerr(kRasterErrNoImage, "RGetDrawingSize");
  if (rows) *rows = image ? image->rows : 0;
  if (columns) *columns = image ? image->columns : 0;
}

void RGetImageExtents(double rect[4]) {
  TPicture* image = MainImage[MainPtr];
  if (!rect) return;
  if (!image) {
    rastLogerr(kRasterErrNoImage, "RGetImageExtents");
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    return;
  }
  uint32_t x0, y0, x1, y1;
  FindTileBoundsTPicture(image, &x0, &y0, &x1, &y1);
  if (image->columns && x1 > image->columns - 1) x1 = image->columns - 1;
  if (image->rows && y1 > image->rows - 1) y1 = image->rows - 1;
  rect[0] = x0, rect[1] = y0, rect[2] = x1, rect[3] = y1;
}

int RasterMemoryCheck(void) { return PanicMode ? 1 : 0; }

/* RSetTmpAreaPath: stores the undo-file folder prefix (null: empty) and hands it to the
 * picture engine. A path longer than 255 characters is refused with 8 and the stored
 * one kept: a cut path would put undo files into another folder. */
int RSetTmpAreaPath(const char* path) {
  const char* text = path ? path : "";
  const size_t n = std::strlen(text);
  if (n > kTmpAreaPathMax) {
    rastLogerr(kRasterErrRange, "RSetTmpAreaPath");
    return kRasterBadArgument;
  }
  std::memcpy(TmpAreaPath, text, n + 1);
  UndoTmpAreaPathSet(TmpAreaPath);
  return kRasterOk;
}

const char* RGetTmpAreaPath(void) { return TmpAreaPath; }
void RSetOriginOption(int n) { DrawingOrigin = n; }
int RGetOriginOption(void) { return DrawingOrigin; }
void RSetAngleOption(int n) { AngleOption = n; }
int RGetAngleOption(void) { return AngleOption; }
void RSetDefaultDPI(double rowDpi, double columnDpi) {
  DefaultRowDPI = rowDpi;
  DefaultColDPI = columnDpi;
}
void RGetDefaultDPI(double* rowDpi, double* columnDpi) {
  if (rowDpi) *rowDpi = DefaultRowDPI;
  if (columnDpi) *columnDpi = DefaultColDPI;
}
void RSetAngle(double angle) { DrawingAngle[MainPtr] = angle; }
void RGetAngle(double* angle) {
  if (angle) *angle = DrawingAngle[MainPtr];
}
void RSetInsertPoint(const GeomPoint* point) {
  if (point) InsertPoint[MainPtr] = *point;
}
void RGetInsertPoint(GeomPoint* point) {
  if (point) *point = InsertPoint[MainPtr];
}

// ---- panic --------------------------------------------------------------------------

int RasterPanic(void) {
  TPicture *image, *selection, *tmp1, *tmp2;
  RGetAllImage(&image, &selection, &tmp1, &tmp2);
  freeBuffer(tmp1);
  freeBuffer(tmp2);
  freeBuffer(selection);
  if (image) {
    RasterUndoResetLink(image);
    RasterUndoAbandonLink(image);
  }
  RSetAllImage(image, nullptr, nullptr, nullptr);
  PanicMode = 1;
  return 1;
}

void RasterPanicClear(void) { PanicMode = 0; }
int RGetPanicMode(void) { return PanicMode; }

// ---- graphics context ---------------------------------------------------------------

RasterGC* RasterAllocGC(void) {
  if (!rasterGc) rasterGc = rastAllocGC();
  return rasterGc;
}

void RasterFreeGC(void) {
  if (rasterGc) rastFreeGC(rasterGc);
  rasterGc = nullptr;
}

RasterGC* RGetGC(void) { return rasterGc; }

int RSetGCLineWidth(uint32_t width) {
  return rastSetGCLineWidth(rasterGc, width == 0 ? 1 : width);
}

int RSetGCColor(int colour) { return rastSetGCColor(rasterGc, colour); }

RasterGC* rastAllocGC(void) {
  RasterGC* gc = static_cast<RasterGC*>(std::malloc(sizeof(RasterGC)));
  if (!gc) {
    rastLogerr(kRasterErrMemory, "rastAllocGC");
    return nullptr;
  }
  gc->colour = 1;  // defined values until the setters run
  gc->width = 1;
  return gc;
}

int rastFreeGC(RasterGC* gc) {
  if (!gc) {
    rastLogerr(kRasterErrNoGC, "rastFreeGC");
    return 0;
  }
  std::free(gc);
  return 1;
}

int rastSetGCLineWidth(RasterGC* gc, uint32_t width) {
  if (!gc) {
    rastLogerr(kRasterErrNoGC, "rastSetGCLineWidth");
    return 0;
  }
  gc->width = width > 0x7FFFFFFFu ? 0x7FFFFFFF : int32_t(width);
  return 1;
}

int rastSetGCColor(RasterGC* gc, int colour) {
  static const char kName[] = "rastSetGCColor";
  if (!gc) {
    rastLogerr(kRasterErrNoGC, kName);
    return 0;
  }
  if (colour != 0 && colour != 1) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  gc->colour = colour;
  return 1;
}

// ---- line styles --------------------------------------------------------------------

/* RasterLineStyleDefine: defines (or redefines, moving it to the end of the list) the
 * style of the record. 0; 1 when memory runs out, the record is null, or the style has
 * no entries or a total length of 0 (such a pattern could never advance along a line). */
int RasterLineStyleDefine(const int16_t* record) {
  if (!record || !styleAdvances(record)) {
    rastLogerr(kRasterErrRange, "RasterLineStyleDefine");
    return kRasterFailed;
  }
  return LineStyleMake(record);
}

RasterLineStyleNode* RGetLineStyle(void) { return rasterLine; }

// ---- display callbacks and colour selection -----------------------------------------

void RSetColorFunction(RasterColorFunction f) { ColorRunFunction = f ? f : defColorFunction; }
void RSetDrawFunction(RasterDrawFunction f) { DrawRunFunction = f ? f : defDrawFunction; }
void RSetFlushFunction(RasterFlushFunction f) { FlushRunFunction = f ? f : defFlushFunction; }
void RSetNextDisplayFunction(RasterNextDisplayFunction f) { NextDisplayFunction = f; }
RasterNextDisplayFunction RGetNextDisplayFunction(void) { return NextDisplayFunction; }
RasterDrawFunction RGetDrawFunction(void) { return DrawRunFunction; }
RasterFlushFunction RGetFlushFunction(void) { return FlushRunFunction; }
void RSetColorForeground(void) { ColorRunFunction(1); }
void RSetColorBackground(void) { ColorRunFunction(2); }
void RSetColorHighlight(void) { ColorRunFunction(3); }

int InitNextDisplayView(void) {
  EntryCounter = EntryCounter ? 0 : 1;
  return EntryCounter;
}

int Dummy(void) { return 0; }

}  // extern "C"
