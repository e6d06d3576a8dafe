/*
 * rast.h - the raster editing interface: image operations (rast*), the image slots and
 * work buffers, creation and release, options, panic mode, the graphics context and the
 * line styles, undo, the mode flags, and the painters that draw figures into images.
 *
 * Images are tiled pictures, handled by pointer (null: no image). Argument errors of
 * the rast operations are reported through the raster error number (raster_error.h) and
 * a 0 or null result; the Raster operations return editing API result codes. Doubles
 * are narrowed to integers only through rast_narrow.h.
 *
 * Static core of the raster library: nothing here is exported. Single-threaded.
 */
#ifndef KQ2R01_RAST_RAST_H
#define KQ2R01_RAST_RAST_H

#include <cstdint>
#include <cstdio>

#include "src/kq2r01/geom/geom.h"
#include "src/kq2r01/picture/boolean.h"
#include "src/kq2r01/picture/scale.h"
#include "src/kq2r01/picture/tpicture.h"

// Graphics context: colour 0 white, 1 black; line width in pixels.
struct RasterGC {
  int32_t colour;
  int32_t width;
};

// A line style record is an int16 array: id, count, then count entries (low 15 bits a
// length in pixels, top bit set for a dash, clear for a gap). The list node refers to
// the caller's entries, which must outlive the definition.
struct RasterLineStyleNode {
  RasterLineStyleNode* next;
  RasterLineStyleNode* previous;
  int16_t id;
  int16_t count;
  const int16_t* pattern;
};
constexpr int16_t kRasterDash = static_cast<int16_t>(0x8000);

// A window of doubles: x0, y0, x1, y1.
struct RasterWindow {
  double x0, y0, x1, y1;
};

// The record a host hands to RasterCreateBitmap: eight 32-bit fields, the host's
// device context and the three colours (COLORREF) in, the bitmap, its memory context
// and its size out. The outputs belong to the library until RasterDestoryBitmap.
struct RBitmap {
  uint32_t hostDc;
  uint32_t foreground;  // black pixels (colour type 1)
  uint32_t background;  // the clear (colour type 2)
  uint32_t highlight;   // colour type 3
  uint32_t bitmap;
  uint32_t bitmapDc;
  int32_t width;
  int32_t height;
};
static_assert(sizeof(RBitmap) == 32, "RBitmap is eight 32-bit fields");

typedef void (*RasterColorFunction)(int type);
typedef void (*RasterDrawFunction)(int first, int last, int row);
typedef void (*RasterFlushFunction)(void);
typedef int (*RasterNextDisplayFunction)(void);

extern "C" {
// ---- image operations ---------------------------------------------------------------
TPicture* rastAllocImage(int32_t rows, int32_t columns);
TPicture* rastAllocRegisterImage(TPicture* image);
TPicture* rastAdjustImage(TPicture* image, TPicture* model);
TPicture* rastAdjustLargerImage(TPicture* image, TPicture* model);
int rastFreeImage(TPicture* image);
int rastClearImage(TPicture* image);
int rastFreeLink(TPicture* image);
TPicture* rastCopyImage(TPicture* image);
int rastGetImageHeight(TPicture* image);
int rastGetImageWidth(TPicture* image);
double rastGetImageRowDPI(TPicture* image);
double rastGetImageColumnDPI(TPicture* image);
int rastSetImageDPI(TPicture* image, double rowDpi, double columnDpi);
int rastGetImageBounds(TPicture* image, uint32_t* x0, uint32_t* y0, uint32_t* x1, uint32_t* y1);
int rastPackWhiteImage(TPicture* image);
int rastPackBlackImage(TPicture* image);
int rastImageIsAllWhite(TPicture* image);
int rastImageIsAllBlack(TPicture* image);
TPicture* rastResizeImage(TPicture* image, int32_t rows, int32_t columns);
int rastSetDisplayInterrupt(TPictureInterruptFunction callback);

TPicture* rastTranslateImageData(TPicture* image, double dx, double dy, int copy);
// rastTranslateImageData in place (copy 0) for an image whose slots outside the box are
// all 0: the same slots, visiting only the box and where the content moves; the box
// becomes the one outside of which the moved image's slots are 0.
TPicture* rastTranslateImageDataIn(TPicture* image, double dx, double dy, TPictureTileBox* box);
int rastTranslateImage(TPicture* image, double dx, double dy);
TPicture* rastScaleImage(TPicture* image, double rowFactor, double columnFactor, int keep);
TPicture* rastScaleImageWindow(TPicture* image, int32_t columns, int32_t rows,
                               const RasterWindow* window);
TPicture* rastScaleImageData(TPicture* image, const GeomPoint* fixed, double rowFactor,
                             double columnFactor, int copy);
TPicture* rastRotateImage(TPicture* image, double angle, GeomPoint* origin, int copy);
TPicture* rastRotateImageData(TPicture* image, const GeomPoint* centre, double angle, int copy);
TPicture* rastTransRotateImageData(TPicture* image, double rowLimit, double columnLimit,
                                   double spare, double shift, const GeomPoint* centre,
                                   double angle, int copy);
int rastMirrorImage(TPicture* image, const void* object, double angle);
TPicture* rastDiagonalMirrorImage(TPicture* image, int copy);
TPicture* rastHorizontalMirrorImage(TPicture* image, int copy);
TPicture* rastVerticalMirrorImage(TPicture* image, int copy);
TPicture* GetDestinationImage(int copy, TPicture* image);

int rastOrImage(TPicture* destination, TPicture* source, int consume);
int rastAndImage(TPicture* destination, TPicture* source, int consume);
int rastXorImage(TPicture* destination, TPicture* source, int consume);
int rastAndNotImage(TPicture* destination, TPicture* source, int consume);
// The same inside a box of tiles only (see TPictureOrTPictureIn): for work whose source
// (destination, for AND) is known white outside the box, at the cost of the box.
int rastOrImageIn(TPicture* destination, TPicture* source, int consume, const TPictureTileBox* box);
int rastAndImageIn(TPicture* destination, TPicture* source, int consume, const TPictureTileBox* box);
int rastAndNotImageIn(TPicture* destination, TPicture* source, int consume, const TPictureTileBox* box);
// Two of them in one pass over the box (see TPictureOrThenAndIn): destination |= a then
// destination &= b; destination |= source then source &= mask.
int rastOrThenAndImageIn(TPicture* destination, TPicture* a, TPicture* b, const TPictureTileBox* box);
int rastOrThenMaskSourceImageIn(TPicture* destination, TPicture* source, TPicture* mask,
                                const TPictureTileBox* box);
// destination &= source then source &= NOT area, the area consumed (TPictureAndThenCutIn).
int rastAndThenCutImageIn(TPicture* destination, TPicture* source, TPicture* area, const TPictureTileBox* box);
// The box of the image's tiles that are not white (empty when none is).
TPictureTileBox rastImageNonWhiteBox(TPicture* image);
// rastClearImage inside a box of tiles only: for an image known white outside the box.
int rastClearImageIn(TPicture* image, const TPictureTileBox* box);
int rastNotImage(TPicture* image);

// ---- undo wrappers and the undo command ---------------------------------------------
int rastUndoProtectImage(TPicture* image);
int rastUndoDisableImage(TPicture* image);
int rastUndoEnableImage(TPicture* image);
int rastUndoAbandonImage(TPicture* image);
int rastUndoResetImage(TPicture* image);
int rastUndoToggleImage(TPicture* image);
int rastUndoInquireImage(TPicture* image, TPicture* work);
// The same lending whole tiles of the step to work (see UndoInquireSharedTPicture), for
// a work image that is drawn and cleared; released before it is cleared.
int rastUndoInquireSharedImage(TPicture* image, TPicture* work);
void rastUndoInquireReleaseImage(TPicture* image, TPicture* work);

int RasterUndo(void);
int RasterUndoDisableLink(TPicture* image);
int RasterUndoAbandonLink(TPicture* image);
int RasterUndoResetLink(TPicture* image);
int RasterUndoToggleLink(void);
int RGetMultiStepUndo(void);
void RSetMultiStepUndo(int flag);
int RSetUndoMemorySize(const char* text);
int RasterRemoveUndoTmporary(void);

// ---- initialisation, slots, creation ------------------------------------------------
int RasterInit(int originOption, int angleOption, const char* tmpAreaPath,
               RasterColorFunction colour, RasterDrawFunction draw, RasterFlushFunction flush);
void RasterInitialImage(void);
int RGetAllImage(TPicture** image, TPicture** selection, TPicture** tmp1, TPicture** tmp2);
void RSetAllImage(TPicture* image, TPicture* selection, TPicture* tmp1, TPicture* tmp2);
TPicture* RGetMainImage(void);
void RSetMainImage(TPicture* image);
int RGetMainImagePointer(void);
int RSetMainImagePointer(int slot);
int RasterAddMainImagePointer(int* slot);
int RasterCreate(double width, double height, const GeomPoint* insert, double rowDpi,
                 double columnDpi, int viewFlag);
int RasterDestory(void);

void RGetRasterStatus(double* width, double* height, double* rowDpi, double* columnDpi,
                      GeomPoint* insert, double bounds[4]);
void RGetDrawingSize(double* rows, double* columns);
void RGetImageExtents(double rect[4]);
int RasterMemoryCheck(void);
int RSetTmpAreaPath(const char* path);
const char* RGetTmpAreaPath(void);
void RSetOriginOption(int n);
int RGetOriginOption(void);
void RSetAngleOption(int n);
int RGetAngleOption(void);
void RSetDefaultDPI(double rowDpi, double columnDpi);
void RGetDefaultDPI(double* rowDpi, double* columnDpi);
void RSetAngle(double angle);
void RGetAngle(double* angle);
void RSetInsertPoint(const GeomPoint* point);
void RGetInsertPoint(GeomPoint* point);

int RasterPanic(void);
void RasterPanicClear(void);
int RGetPanicMode(void);

RasterGC* RasterAllocGC(void);
void RasterFreeGC(void);
RasterGC* RGetGC(void);
int RSetGCLineWidth(uint32_t width);
int RSetGCColor(int colour);
RasterGC* rastAllocGC(void);
int rastFreeGC(RasterGC* gc);
int rastSetGCLineWidth(RasterGC* gc, uint32_t width);
int rastSetGCColor(RasterGC* gc, int colour);

int RasterLineStyleDefine(const int16_t* record);
RasterLineStyleNode* RGetLineStyle(void);

void RSetColorFunction(RasterColorFunction f);
void RSetDrawFunction(RasterDrawFunction f);
void RSetFlushFunction(RasterFlushFunction f);
void RSetNextDisplayFunction(RasterNextDisplayFunction f);
RasterNextDisplayFunction RGetNextDisplayFunction(void);
RasterDrawFunction RGetDrawFunction(void);
RasterFlushFunction RGetFlushFunction(void);
void RSetColorForeground(void);
void RSetColorBackground(void);
void RSetColorHighlight(void);
int InitNextDisplayView(void);
int Dummy(void);

// ---- modes and flags ----------------------------------------------------------------
void RSetEverythingPicked(int flag);
int RGetEverythingPicked(void);
void RSetPickMode(int mode);
int RGetPickMode(void);
void RSetCutMode(int mode);
int RGetCutMode(void);
void RSetPickingRaster(int flag);
int RGetPickingRaster(void);
void RSetUnPicked(int flag);
int RGetUnPicked(void);
void RasterClearPickCount(void);
void RasterAddPickCount(void);
int RGetPickCount(void);
void RSetLastPickMode(int mode);
int RGetLastPickMode(void);
void RSetLastPickCommand(int code);
int RGetLastPickCommand(void);
void RSetUnpickBuffer(TPicture* picture);
TPicture* RGetUnpickBuffer(void);
TPicture* RGetRasterizeImage(void);
void RSetRasterizeImage(TPicture* picture);
void RSetPlotting(int flag);
int RGetPlotting(void);
void RSetPlotScale(double scale);
double RGetPlotScale(void);
void RSetPlotAngle(double angle);
double RGetPlotAngle(void);
void RSetPlotRotate(int flag);
int RGetPlotRotate(void);
void RSetPlotWindow(const double window[4]);
double* RGetPlotWindow(double window[4]);
void RSetPlotNrows(int n);
int RGetPlotNrows(void);
void RSetPlotNcols(int n);
int RGetPlotNcols(void);
void RSetPickingSpeckles(int flag);
int RGetPickingSpeckles(void);
void RSetSpeckleHeight(double height);
double RGetSpeckleHeight(void);
void RSetSpeckleWidth(double width);
double RGetSpeckleWidth(void);
void RSetSpeckleRemoving(int flag);
int RGetSpeckleRemoving(void);

// ---- run display, views, redraws and the memory bitmap ------------------------------
int rastDisplayImageAsLineDraw(TPicture* image, RasterDrawFunction draw, int32_t offsetX,
                               int32_t offsetY, int32_t columns, int32_t rows,
                               const RasterWindow* window);
int rastDisplayRotatedImageAsLineDraw(TPicture* image, RasterDrawFunction draw, int32_t offsetX,
                                      int32_t offsetY, int32_t columns, int32_t rows,
                                      const RasterWindow* window, double angle);
int rastDisplayImageAsBitmap(TPicture* image, const void* window);
void rotateExtents(const RasterWindow* window, double angle, GeomExtents* box);
void rotatePoint(GeomPoint* point, double cosine, double sine, double cx, double cy);

void ReDraw(TPicture* image);
int RasterInitDrawable(int originOption, int angleOption, const char* tmpAreaPath);
void RasterRedrawForeground(TPicture* image);
void RasterRedrawBackground(TPicture* image);
void RasterRedrawHighlight(TPicture* image);
void RasterRedrawNoColor(TPicture* image);
void RasterRedrawCurrentBuffer(void);
void RasterRedraw(void);
void RasterRedrawRasterize(void);
void RasterRedrawImage(int kind);
int RasterDisplayRedraw(const RasterWindow* window, const RasterWindow* canvas);
int RasterDisplayRasterize(const RasterWindow* window, const RasterWindow* canvas);
int RasterDisplayCurrentBuffer(const RasterWindow* window, const RasterWindow* canvas);
int RasterSetupView(const RasterWindow* window, const RasterWindow* canvas);
void RGetDrawCanvas(int32_t* offsetX, int32_t* offsetY, int32_t* rows, int32_t* columns);
void RGetDrawWindow(RasterWindow* window);
int RasterZoomSelection(void);
int RasterTolvSetupDisplayView(void);
void RSetInterruptFunction(TPictureInterruptFunction callback);
void RSetDrawMode(int mode);
int RGetDrawMode(void);
int RasterCreateBitmap(RBitmap* record, int kind, const RasterWindow* window, double width, double height);
int RasterDestoryBitmap(void);
int RasterSetBitmapClip(double x, double y, double width, double height);
int RasterResetBitmapClip(void);
void bmpColorFunction(int type);
void bmpDrawFunction(int first, int last, int row);
void bmpFlushFunction(void);

// ---- load and save ------------------------------------------------------------------
int RasterLoadFile(const char* path, FILE* stream, const GeomPoint* insert, double angle, int type,
                   double rowDpi, double columnDpi, int viewFlag);
int RasterLoadIrast(FILE* stream, const GeomPoint* insert, double angle, int type, double rowDpi,
                    double columnDpi, int viewFlag);
int RasterLoadView(FILE* stream, const GeomPoint* insert, double angle, int type, double rowDpi,
                   double columnDpi, int viewFlag, int readMode);
int RasterFileInfo(FILE* stream, int* type, int32_t* rows, int32_t* columns, double* rowDpi,
                   double* columnDpi);
int RasterSaveFile(const char* path, FILE* stream, double angle, int type);
int RasterSaveSelection(const char* path, FILE* stream, int type);
TPicture* rastImportImage(FILE* stream, int type);
TPicture* rastImportImageView(FILE* stream, int type);
TPicture* rastImportScaleImage(FILE* stream, int type, double rowDpi, double columnDpi);
TPicture* rastImportScaleImageView(FILE* stream, int type, double rowDpi, double columnDpi, int readMode);
int rastImportFileInfo(FILE* stream, int* type, int32_t* rows, int32_t* columns, double* rowDpi,
                       double* columnDpi);
int rastExportImage(FILE* stream, TPicture* image, int type);
int rastExportImageWindow(FILE* stream, TPicture* image, int type, const RasterWindow* window);

// ---- painters -----------------------------------------------------------------------
int rastDrawLine(TPicture* picture, const GeomLine* line, const RasterGC* gc);
int rastDrawLineOfNotRoundEnd(TPicture* picture, const GeomLine* line, const RasterGC* gc);
int rastDrawPline(TPicture* picture, const GeomPolyline* polyline, const RasterGC* gc);
int rastDrawPolygon(TPicture* picture, GeomPolyline* polyline, const RasterGC* gc);
int rastDrawMline(TPicture* picture, const GeomPolyline* polyline, const RasterGC* gc);
int rastDrawCircle(TPicture* picture, const GeomCircle* circle, const RasterGC* gc);
int rastDrawFilledCircle(TPicture* picture, const GeomCircle* circle, const RasterGC* gc);
int rastDrawArc(TPicture* picture, const GeomArc* arc, const RasterGC* gc);
int rastDrawEllipse(TPicture* picture, const GeomEllipse* ellipse, const RasterGC* gc);
int rastDrawFilledEllipse(TPicture* picture, const GeomEllipse* ellipse, const RasterGC* gc);
int rastDrawEllipticalArc(TPicture* picture, const GeomElarc* elarc, const RasterGC* gc);
int rastDrawFilledPolygon(TPicture* picture, const GeomPolyline* polyline, const RasterGC* gc);
int rastDrawRectangle(TPicture* picture, const GeomPoint corners[4], const RasterGC* gc);
int rastDrawExtentsRectangle(TPicture* picture, const GeomExtents* extents, const RasterGC* gc);
int rastDrawFilledRectangle(TPicture* picture, const GeomExtents* extents, const RasterGC* gc);

// ---- pick phase, rasterize buffer, figures, area editing, selections, speckles --------
int RasterPickCut(void);
int RasterPickCopy(void);
int RasterPickAdd(void);
int RasterPickRemove(void);
int RasterPickUndo(void);
int RasterPickAll(void);
int RasterPickCancel(void);
int RasterPickPrevious(void);
void RasterSelectAllIfNecessary(TPicture* main, TPicture* selection);

int RasterClearRasterize(void);
int RasterBeginRasterize(void);
int RasterEndRasterize(void);
int RasterCompleteRasterize(void);

int RasterRasterizeLine(GeomLine* line, GeomLine* fitted, int* width, int* style);
int RasterDrawLine(const GeomPoint* start, const GeomPoint* end, int width, int style);
int RasterPickLine(GeomLine* line, GeomLine* fitted);
int RasterRasterizeCircle(GeomCircle* circle, GeomCircle* fitted, int* width, int* style);
int RasterDrawCircle(const GeomPoint* centre, double radius, int width, int style);
int RasterPickCircle(GeomCircle* circle, GeomCircle* fitted);
int RasterRasterizeFilledCircle(GeomCircle* circle);
int RasterDrawFilledCircle(const GeomPoint* centre, double radius);
int RasterRasterizeArc(GeomArc* arc, GeomArc* fitted, int* width, int* style);
int RasterDrawArc(const GeomPoint* centre, double radius, double start, double end, int width, int style);
int RasterPickArc(GeomArc* arc, GeomArc* fitted);
int RasterRasterizeEllipse(GeomEllipse* ellipse, int* width, int* style);
int RasterDrawEllipse(const GeomPoint* centre, double a, double b, double rotation, int width, int style);
int RasterRasterizeFilledEllipse(GeomEllipse* ellipse);
int RasterDrawFilledEllipse(const GeomPoint* centre, double a, double b, double rotation);
int RasterRasterizeElarc(GeomElarc* elarc, int* width, int* style);
int RasterDrawElarc(const GeomPoint* centre, double a, double b, double rotation, double start, double end,
                    int width, int style);
int RasterRasterizePolyline(GeomPolyline* polyline, int* width, int* style);
int RasterDrawPolyline(const GeomPoint* points, int count, int width, int style);
int RasterRasterizePolygon(GeomPolyline* polyline);
int RasterDrawPolygon(const GeomPoint* points, int count);
int RasterPickPolyWindow(GeomPolyline* polyline);
int RasterDrawMultiLine(GeomPolyline* polyline, int width, int style);

int RasterPickWindow(RasterWindow* window);
int RasterPickWindowNoHLight(RasterWindow* window);
int RasterRasterizeWindow(const RasterWindow* window);
int RasterPasteReadFile(const char* path, FILE* stream, int type, double rowDpi, double columnDpi, int* rows,
                        int* columns);
int RasterPaste(const GeomPoint* insert, double angle, double first, double second);
int RasterPasteClear(void);
int RasterErase(void);
int RasterEraseAfterCut(void);
int RasterMove(const GeomPoint* from, const GeomPoint* to);
int RasterCopy(const GeomPoint* from, const GeomPoint* to);
int RasterResize(double first, double second);

TPicture* rastSelectObjectPoints(TPicture* picture, const GeomPolyline* points, const RasterWindow* window,
                                 int cut, const RasterGC* gc);
TPicture* rastSelectObjectLines(TPicture* picture, const GeomPolyline* points, const RasterWindow* window,
                                int cut, const RasterGC* gc);
TPicture* rastSelectObjectPolyLines(TPicture* picture, const GeomPolyline* points, const RasterWindow* window,
                                    int cut, const RasterGC* gc);
TPicture* rastSelectWindowObjects(TPicture* picture, const RasterWindow* window);
int rastSelectLine(TPicture* picture, TPicture* work, const GeomLine* line, int endMode, int close, int further,
                   GeomLine* fitted, int* width);
int rastSelectArc(TPicture* picture, TPicture* work, const GeomArc* arc, int endMode, int close, int further,
                  GeomArc* fitted, int* width);
int rastSelectCircle(TPicture* picture, TPicture* work, const GeomCircle* circle, int close, int further,
                     GeomCircle* fitted, int* width);
int rastSelectSpeckles(TPicture* picture, TPicture* work, const RasterWindow* window, const RasterGC* gc, int size);

int RasterSpeckleRemoval(double height, double width, const RasterWindow* window);
int RasterSpeckleFill(double height, double width, const RasterWindow* window);
int EditEraseSpeckles(void);
}

// The undo step protocol used by the core, shared with the undo Part.
namespace kq2r01 {
// The work buffers of the current image set remade white at the image's size:
// selection undo-protected with recording off, T1 and T2 without undo. false when
// memory runs out (the buffers that could not be made are null).
bool RasterRemakeBuffers(TPicture* image, TPicture** selection, TPicture** tmp1,
                         TPicture** tmp2);
// Forgets the fields that point at a picture of the image set (the rasterize image,
// the unpick buffer, the display's current buffer) when that picture is released or
// replaced, so no later operation reaches a freed picture.
void RasterForgetPicture(const TPicture* picture);
void RasterDisplayForgetPicture(const TPicture* picture);
}  // namespace kq2r01

#endif
