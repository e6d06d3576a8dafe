/*
 * tiff_rows.h - packed bilevel rows to and from slines.
 *
 * A packed row holds one bit per pixel, the first pixel in the most significant bit of
 * the first byte, a set bit for a black pixel: the scanline form of the TIFF library,
 * and the form in which other codecs take a picture.
 *
 *   data_to_sline  packed row -> sline (word-at-a-time run finding)
 *   sline_to_data  sline -> packed row
 */
#ifndef KQ2R01_RIO_TIFF_ROWS_H
#define KQ2R01_RIO_TIFF_ROWS_H

#include <cstddef>
#include <cstdint>

namespace kqrio {

// Turns the packed row of `columns` pixels into an sline of at most cap entries
// (terminator included; 2 x (columns + 1) + 2 always suffices). Bits beyond the column
// limit in the last byte are ignored. Returns the entries before the terminator.
size_t data_to_sline(const uint8_t* data, uint16_t* sline, int columns, size_t cap);

// Sets the bits of every run of the sline (at most cap entries read) in a cleared
// packed row of `columns` pixels; runs are cut at the column limit.
void sline_to_data(const uint16_t* sline, size_t cap, uint8_t* data, int columns);

}  // namespace kqrio

#endif
