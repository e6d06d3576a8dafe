/*
 * import_export.h - raster files into pictures and pictures into raster files, through
 * the raster streams and control blocks. See import_export.cpp.
 */
#ifndef KQ2R01_PICTURE_IMPORT_EXPORT_H
#define KQ2R01_PICTURE_IMPORT_EXPORT_H

#include <cstdint>
#include <cstdio>

#include "src/kq2r01/picture/tpicture.h"

extern "C" {
/* C linkage rules out overloading, so the plain, view, scaled and rotated imports each need a name
   of their own. */
TPicture* ImportTPicture(FILE* file, int type);
TPicture* ImportViewTPicture(FILE* file, int type);
/* The vertical resolution comes before the horizontal one; both are doubles, so swapped arguments
   still compile. */
TPicture* ImportScaleTPicture(FILE* file, int type, int flag, double ydpi, double xdpi, int, int);
TPicture* ImportScaleViewTPicture(FILE* file, int type, int flag, double ydpi, double xdpi, int, int,
                                  int mode);
TPicture* ImportRotateTPicture(FILE* file, int type, double angle);
int ImportFileInfo(FILE* file, int* type, int32_t* rows, int32_t* columns, double* ydpi, double* xdpi);
int ExportTPicture(FILE* file, TPicture* picture, int type);
/* The window is given row before column, unlike the (x, y) order of RotatePoint; all four are
   ints, so the compiler catches no mix-up. */
int ExportTPictureWindow(FILE* file, TPicture* picture, int type, int r0, int c0, int r1, int c1);
int DumpTPicture(TPicture* picture, const char* path);
void logRioError(int32_t error, const char* name);
}

#endif
