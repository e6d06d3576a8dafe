/*
 * qsr.h - the raster command layer: four views over the editing interface's slots (0 the
 * edit view, 1-3 read-only reference views), per-view settings tying a raster to its
 * place in the model, model <-> pixel conversion, keyword tables, command start and end,
 * and the file commands (load, create, save, clear, file information, file undo).
 *
 * Results: 0 done; 1 no raster in the view; 2 nothing picked; 3 figure outside the
 * raster; 4 the edit view is not current; 5 out of memory; 6 a bitmap is out; -1 passed
 * on; otherwise command number x 100 + detail (01-09 a bad argument, 11 up a failed step).
 *
 * Settings (qsrgset/qsrgget): 1 columns, 2 rows, 3/4 lower-left corner (model units),
 * 5/6 upper-right corner, 7/8 x and y scale, 9/10 column and row resolution (dpi),
 * 11 the shared rate (inches per model unit), 13 the file type (1 native G4, 2 TIFF).
 * Pixel points: x the column from the left, y the row from the top; model y grows up.
 *
 * Limits: every pixel count of a file or raster is at most 32767 in each direction
 * (rows of runs are 16-bit); a created raster has at least 8 pixels each way.
 *
 * Work files: the temporary and the undo file ("qsrtmpf.", "qsrundf.") live in a private
 * folder (mode 0700, made exclusively) under the work folder the host names; the files
 * are created exclusively and never through a link. The host's folder, with its
 * separator, is at most 246 characters.
 *
 * Nothing here is exported; the host entries, the raster work tool and tests use it.
 */
#ifndef KQ2R01_QSR_QSR_H
#define KQ2R01_QSR_QSR_H

#include <cstdint>

#include "src/kq2r01/geom/geom.h"

extern "C" {

// ---- settings, views, conversions --------------------------------------------------
void qsrgset(int n, double value);
void qsrgget(int n, void* out);
void qsrgundoget(int n, void* out);
void qsrClearGlobal(void);
void qsrSaveUndoGlobal(void);
void qsrInitVRrate(double x);

int qsrCheckEditViewID(void);
int qsrLockCount(void);
int qsrLockViewID(int view);
int qsrUnlockViewID(void);
int qsrSetViewID(int view);
int qsrViewID(void);
void qsrSetRaster(int flag);
int qsrRaster(void);
void qsrSetPick(int flag);
int qsrPick(void);
void qsrSetPickMode(int mode);
int qsrPickMode(void);
void qsrSetDraw(int flag);
int qsrDraw(void);

void qsrVector2Rasterlength(const double* in, double* out);
void qsrRaster2Vectorlength(const double* in, double* out);
// Vertical lengths: the y scale and the row resolution.
void qsrVector2RasterlengthY(const double* in, double* out);
void qsrRaster2VectorlengthY(const double* in, double* out);
void qsrVector2RasterPoint(const GeomPoint* in, GeomPoint* out);
void qsrRaster2VectorPoint(const GeomPoint* in, GeomPoint* out);
void qsrVector2RasterDisp(const double rect[4], double out[4]);
void qsrRaster2VectorDisp(const double rect[4], double out[4]);
GeomPoint* qsrRasterCenterPoint(GeomPoint* out);
void qsrNormalizeAngle(double* a);
void qsrNormalizeAnglePAI(double* a);
int qsrVPointInRaster(int n, const GeomPoint* points);

// ---- keywords ------------------------------------------------------------------------
int qsrGetPickmodeFromPickmodeodeString(const char* text, int32_t* code);
int qsrGetRasterBitmapFlag(const char* text);
int qsrGetViewReadFlag(const char* text);
int qsrGetOnOffString(const char* text);

// ---- pick state and command start and end --------------------------------------------
int qsrpickSetMode(int step);
void qsrpickinit(int command);
void qsrdrawinit(int command);
int qsr_initial(int command);
int qsr_end(void);
int qsr_com_end(void);
int qsrSaveCommand(void);

// ---- bitmaps and reference views ---------------------------------------------------
struct RBitmap;
int qsr_to_bitmap(RBitmap* bitmap, const char* part, const GeomPoint* centre, const double size[2], double angle,
                  const int32_t bitmapSize[2], int32_t originOut[2], int32_t sizeOut[2]);
int qsr_all_bitmap(RBitmap* bitmap, const int32_t bitmapSize[2], int32_t sizeOut[2]);
int qsr_bitmap_free(void);
int qsrLoadView(const char* path, double dpi, int readFlag);
int qsr_view_open(const char* path, const GeomPoint* corner, double scale, const int32_t fit[2],
                  const char* readKeyword, int32_t* viewOut);
int qsr_view_close(int view);
int qsr_view_all_close(void);
int qsr_view_bitmap(int view, RBitmap* bitmap, const char* part, const GeomPoint* centre, const double size[2],
                    double angle, const int32_t bitmapSize[2], int32_t originOut[2], int32_t sizeOut[2]);
int qsr_view_all_bitmap(int view, RBitmap* bitmap, const int32_t bitmapSize[2], int32_t sizeOut[2]);
int qsr_view_bitmap_free(int view);

// ---- files ---------------------------------------------------------------------------
int qsrRIOtoQSR(int type);
int qsrQSRtoRIO(int type);
int qsr_get_file_type(int32_t* type);
int qsr_set_file_type(int type);
int qsr_file_info(const char* path, double size[2], int32_t pixels[2], double dpi[2], int32_t* type);
int qsr_rast_info(const char* path, double size[2], int32_t pixels[2], double dpi[2]);
int qsr_info(double size[2], int32_t pixels[2], double dpi[2], int32_t* type);
int qsr_max_info(GeomPoint* lowerLeft, GeomPoint* upperRight, double* scale, double* dpi);
int qsr_rast_point(const GeomPoint* model, GeomPoint* pixel);
int qsr_display_scale(double scale);
int qsr_rast_env(double x, const char* folder);
int qsrSetWorkFile(const char* folder);
// The names copied out need room for 300 bytes.
int qsrGetTmpFile(char* out);
int qsrGetUndoFile(char* out);
int qsrGetWorkDir(char* out);
void qsrTmpfileRemove(void);
void qsrUndofileRemove(void);
int qsrMoveFile(const char* from, const char* to);
int qsrInitRasterDB(void);
int qsrLoadFile(const char* path);
int qsrloadset(const GeomPoint* corner, double xScale, double yScale);
int qsr_create(const GeomPoint* corner, const double size[2], double scale);
int qsr_load_f(const char* path, const GeomPoint* corner, double scale);
int qsr_save_f(const char* path);
int qsr_clear(void);
int qsr_undo(void);
int qsr_undo_mode(const char* text);
void qsrSetRectUndo(int flag);
int qsrRectUndo(void);
int qsrSaveUndoFile(void);
int qsrUndoByFile(void);
int qsr_trans_undo(void);
// ---- picking and the layer's geometry --------------------------------------------------
// The last successful figure pick: kind 13 all, 14 line, 15 circle, 16 arc, 17 window;
// the fitted width and style; then the window, line, circle or arc in pixels.
struct QsrPickInfo {
  int32_t kind, width, style;
  double v[5];
};
int _geom3PointsToCircle(const GeomPoint* p0, const GeomPoint* p1, const GeomPoint* p2, GeomCircle* circle);
int _geom3PointsToArc(const GeomPoint* start, const GeomPoint* between, const GeomPoint* end, GeomArc* arc);
int _geomIntersectLineLine(const GeomLine* a, const GeomLine* b, GeomPoint* point);
int _geomIntersectCircleCircle(const GeomCircle* a, const GeomCircle* b, GeomPoint points[2]);
int qsrchpIntersec(const double segA[4], const double segB[4]);
int qsrchpoly(int n, const GeomPoint* points);
const QsrPickInfo* qsrpickGetPickInfo(void);
int qsrpickUndo(void);
int qsrpickAll(void);
int qsrpickLine(int n, const GeomPoint* points);
int qsrpickCircle(int n, const GeomPoint* points);
// points: start, end, then a point on the arc between them.
int qsrpickArc(int n, const GeomPoint* points);
int qsrpickRect(int n, const GeomPoint* points);
int qsrpickPoly(int n, const GeomPoint* points);
int qsr_pic(const char* keyword, int n, const GeomPoint* points);
// The fitted width (model units) of a LINE (2 points), CIRCLE or ARC (3 points); the
// raster is left as it was.
int qsr_width(const char* keyword, const GeomPoint* points, double* width);
// Recognises a LINE, CIRCLE or ARC: figure out as x0 y0 x1 y1, cx cy r, or cx cy r start
// end (model units and angles); erase "ON" removes the recognised pixels.
int qsr_rvc(const char* keyword, const char* erase, const GeomPoint* points, double* figure, double* width);

// ---- drawing (command 381) -------------------------------------------------------------
// points: n doubles in model units; width in model units (0 the thinnest line).
int qsr_draw(const char* keyword, int n, const double* points, double width, int style);
int qsr_draw_end(void);

// ---- whole-raster commands ------------------------------------------------------------
int qsr_erase(void);
// d in model units; the pixels move by (dx, -dy) (rows grow downward).
int qsr_move(const double d[2]);
int qsr_copy(const double d[2]);
int qsr_allmove(const double d[2]);
int qsr_size(const GeomPoint* corner1, const GeomPoint* corner2);
int qsr_trans(const double d[2]);
// degrees: a multiple of 90 (any sign); the turn is counter-clockwise about centre.
int qsr_rot_90(double degrees, const GeomPoint* centre);
// The displacement a translation undo applies next (model units).
void qsrSetTransUndo(double dx, double dy);
}

namespace kq2r01::qsr {
constexpr int kMaxPixels = 32767;
constexpr int kMinCreatePixels = 8;
constexpr double kLoadAngle = 1.570796326794895;
constexpr double kSaveAngle = 4.71238898038469;
constexpr double kPixelsPerMm = 15.748031;
constexpr int kMaxWorkDir = 246;
}  // namespace kq2r01::qsr

#endif
