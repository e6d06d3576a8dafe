/*
 * sline.h - scanline runs (slines) and row access of the tiled picture.
 *
 * An sline is an array of 16-bit signed column numbers taken in pairs {start, end}: the
 * run covers columns start to end - 1. Runs ascend; the list ends at the first pair
 * whose start is -1 (writers put -1, -1). A row of w columns needs at most w entries
 * plus the terminator; the room of an sline is fixed when it is allocated. Slines made
 * by the raster readers of two-dimensional codings carry an extra {0, 0} pair before
 * the first entry; nothing here looks before the first entry.
 *
 * The row writers paint runs or spans into a picture row (or down a column), allocating
 * tiles where a uniform slot receives the other colour; they make no undo records and
 * count nothing towards packing. The reader turns a row back into runs, a word at a time.
 */
#ifndef KQ2R01_PICTURE_SLINE_H
#define KQ2R01_PICTURE_SLINE_H

#include <cstdint>

#include "src/kq2r01/picture/tpicture.h"

typedef int16_t sline;

// Largest entry count alloc_sline accepts.
constexpr int kSlineMaxEntries = 32767;

extern "C" {
// ---- sline operations -----------------------------------------------------------
sline* alloc_sline(int entries);
void free_sline(sline* s);
void translate_sline(sline* s, int d);
void scale_sline(sline* s, int factor);
void scale_and_clip_sline(const sline* in, sline* out, double scale, double offset, int16_t limit);
void copy_sline(const sline* source, sline* destination);
void pack_sline(const sline* in, sline* out);
void or_sline(const sline* a, const sline* b, sline* out);

// ---- row and column writers and readers -------------------------------------------
int WriteColorReversalTableTPicture(TPicture* picture, int row, const sline* runs, int colour);
int WriteMirrorColorReversalTableTPicture(TPicture* picture, int column, const sline* runs,
                                          int colour);
int WriteSliceTPicture(TPicture* picture, int row, int first, int last, int colour);
void ReadTPictureColorReversalTable(TPicture* picture, int row, sline* out, int x0, int x1,
                                    sline** end);
int BitCountTPicture(TPicture* picture, int y0, int y1, int x0, int x1, int32_t* total,
                     int32_t* black, int32_t* white);
int BitCheckTPicture(TPicture* picture, int y0, int y1, int x0, int x1);
}

#endif
