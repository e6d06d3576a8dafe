/*
 * gdi.h - the graphics device stand-in: memory device contexts, bitmaps, pens, brushes
 * and palettes under the Windows graphics names the raster display's memory-bitmap
 * backend calls.
 *
 * Handles are 32-bit ids from one table of typed objects (0 = none), so records that
 * keep a handle in a 32-bit field keep their layout. The kind sits in the top byte of
 * the id; a handle of the wrong kind, a released one or an unknown one is refused.
 * Bitmaps hold 32-bit COLORREF pixels (0x00BBGGRR) and start in GDISTUB_SENTINEL, a
 * colour no caller draws with, so an area nobody painted shows.
 *
 * Drawing follows the device rules the callers rely on: LineTo paints from the current
 * position up to but not including its end point, FillRect paints left..right-1 and
 * top..bottom-1, and both are clipped to the bitmap selected into the context. A
 * horizontal LineTo is a row fill.
 *
 * Misuse is counted, not fatal: deleting an object that is still selected into a
 * context or a stock object, deleting the screen context, or passing a handle of the
 * wrong kind. Creation and release go to the trace (source "gdi"). Each creating call
 * can be made to fail once through the failure injection (fail.h) under its own name;
 * it then returns 0. Single-threaded.
 */
#ifndef KQ_PLATFORM_OS_GDI_H
#define KQ_PLATFORM_OS_GDI_H

#include <stdint.h>

#include "kq/export.h"

typedef uint32_t HGDIOBJ;
typedef uint32_t HDC;
typedef uint32_t HBITMAP;
typedef uint32_t HPEN;
typedef uint32_t HBRUSH;
typedef uint32_t HPALETTE;
typedef uint32_t HWND;
typedef uint32_t COLORREF;
typedef int32_t BOOL;

typedef struct {
  int32_t left, top, right, bottom;
} RECT;
typedef struct {
  int32_t x, y;
} POINT;

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif
#define RGB(r, g, b) \
  ((COLORREF)(((uint32_t)(uint8_t)(r)) | (((uint32_t)(uint8_t)(g)) << 8) | (((uint32_t)(uint8_t)(b)) << 16)))
#define GetRValue(c) ((uint8_t)((c) & 0xFF))
#define GetGValue(c) ((uint8_t)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((uint8_t)(((c) >> 16) & 0xFF))

/* Object kinds, as GetCurrentObject takes them. */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_BITMAP 7
#define PS_SOLID 0

/* The colour every new bitmap starts in. */
#define GDISTUB_SENTINEL ((COLORREF)0x00A07F3Cu)

/* The screen context (window 0 only; any other window gives 0). It always exists and
 * holds the default palette; ReleaseDC gives 1 for it. */
KQ_EXPORT HDC GetDC(HWND window);
KQ_EXPORT int32_t ReleaseDC(HWND window, HDC dc);

/* A memory context compatible with dc (a context, or 0 for the screen): it holds the
 * stock 1 x 1 bitmap, the stock black pen, the stock white brush and the default
 * palette, with the current position at (0, 0). 0 on failure. */
KQ_EXPORT HDC CreateCompatibleDC(HDC dc);
/* A bitmap of width x height pixels compatible with dc; 0 when dc is not a context,
 * a size is below 1 or the pixels cannot be had (more than 2^28). */
KQ_EXPORT HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height);
/* A pen of the colour; width 0 and 1 are one pixel. Styles other than PS_SOLID are
 * drawn solid. */
KQ_EXPORT HPEN CreatePen(int32_t style, int32_t width, COLORREF colour);
KQ_EXPORT HBRUSH CreateSolidBrush(COLORREF colour);
/* Selects a bitmap, pen or brush into dc; returns the object of that kind it replaced,
 * 0 when refused (a bitmap already selected into another context, a bad handle). */
KQ_EXPORT HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
KQ_EXPORT HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
KQ_EXPORT HGDIOBJ GetCurrentObject(HDC dc, uint32_t kind);
KQ_EXPORT BOOL MoveToEx(HDC dc, int32_t x, int32_t y, POINT* previous);
/* Paints from the current position to (x, y), the end excluded, with the pen's colour;
 * the end becomes the current position. */
KQ_EXPORT BOOL LineTo(HDC dc, int32_t x, int32_t y);
/* Fills the rectangle, right and bottom edges excluded, with the brush's colour. */
KQ_EXPORT int32_t FillRect(HDC dc, const RECT* rect, HBRUSH brush);
/* Completes the drawing of every bitmap. The stand-in, like the device, may hold back
 * part of a drawing (a fill of whole rows down to the bottom) until the pixels are
 * needed: a later drawing into those rows, a read through the hooks below, or this
 * call. TRUE. */
KQ_EXPORT BOOL GdiFlush(void);
/* Releases a pen, brush, bitmap or palette; FALSE (and a misuse) for a stock object or
 * one still selected into a context. */
KQ_EXPORT BOOL DeleteObject(HGDIOBJ object);
/* Releases a memory context; what is selected into it is not released. */
KQ_EXPORT BOOL DeleteDC(HDC dc);

/* ---- hooks for tests and tools (not device calls) ---- */

/* The pixels of a bitmap, row by row from the top, and its size; null for a handle
 * that is not a live bitmap. */
KQ_EXPORT const uint32_t* gdistub_pixels(HBITMAP bitmap, int32_t* width, int32_t* height);
/* Writes the bitmap as an 8-bit RGB PNG; 1 when written, 0 otherwise. */
KQ_EXPORT int32_t gdistub_write_png(HBITMAP bitmap, const char* path);
/* Writes a white area of width x height pixels (each 1 to 32767) with the bitmap shown
 * in it as the hosts show a requested area: the bitmap's top-left pixel at (x, height -
 * y - bitmap height), the parts outside the area cut off; no bitmap (or a handle that is
 * not a live bitmap) leaves the area white. 8-bit RGB PNG; 1 when written, 0 otherwise. */
KQ_EXPORT int32_t gdistub_write_area_png(HBITMAP bitmap, int32_t width, int32_t height, int32_t x, int32_t y,
                                         const char* path);
/* Objects made and not yet released (stock objects and the screen do not count). */
KQ_EXPORT int32_t gdistub_live_objects(void);
/* Misuses since the start (or the last reset). */
KQ_EXPORT int32_t gdistub_misuse_count(void);
KQ_EXPORT void gdistub_reset_misuse(void);
/* The kind (OBJ_*) of a live handle, 0 for none. */
KQ_EXPORT uint32_t gdistub_kind(HGDIOBJ object);
/* Whether creation and release are written to the trace (on at start); returns the
 * previous setting. */
KQ_EXPORT int32_t gdistub_trace(int32_t on);

#endif
