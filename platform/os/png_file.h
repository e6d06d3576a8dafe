/*
 * png_file.h - the one PNG file writer of the set: an 8-bit RGB or a 1-bit grey
 * picture written through libpng, for the graphics stand-in's bitmaps and the work
 * tools and host actions that show pictures to a person.
 *
 * Rows go from the top. An 8-bit RGB row holds 3 bytes a pixel (red, green, blue); a
 * 1-bit grey row holds 8 pixels a byte, the first pixel in the most significant bit,
 * a set bit white. libpng reports its own faults on standard error ("libpng error:
 * ..."). When the write fails after the file was opened, a partly written regular
 * file is removed; anything else at the path (a device, a link) is left alone.
 */
#ifndef KQ_PLATFORM_OS_PNG_FILE_H
#define KQ_PLATFORM_OS_PNG_FILE_H

#include <stdint.h>

#include "kq/export.h"

/* The kinds of picture. */
#define KQ_PNG_RGB8 1
#define KQ_PNG_GREY1 2

/* Results. */
#define KQ_PNG_OK 0
#define KQ_PNG_E_OPEN 1  /* the file cannot be opened for writing; errno tells why */
#define KQ_PNG_E_WRITE 2 /* libpng or the file failed while writing */
#define KQ_PNG_E_ARG 3   /* no path or pixels, an unknown kind or a size under one pixel; no file made */

/* Fills row y (from the top) of the picture, bytes_per_row bytes. */
typedef void (*kq_png_row_fn)(void* context, int32_t y, uint8_t* row);

/* Writes a picture of width x height pixels whose rows the function fills one by one. */
KQ_EXPORT int32_t kq_png_write_rows(const char* path, int32_t kind, int32_t width, int32_t height,
                                    kq_png_row_fn fill, void* context);
/* Writes a picture held in one buffer, its rows one after the other (3 x width bytes
 * a row for RGB, (width + 7) / 8 for grey). */
KQ_EXPORT int32_t kq_png_write(const char* path, int32_t kind, int32_t width, int32_t height,
                               const uint8_t* pixels);

#endif
