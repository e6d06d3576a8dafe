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
#include <cstring>

namespace kqrio {

// Pixels byte * 8 .. byte * 8 + 63 of a packed row of nbytes bytes and `columns`
// pixels as a 64-bit number, the first pixel in the top bit; pixels beyond the row or
// the column limit are white.
inline uint64_t packedRowWord(const uint8_t* data, size_t byte, size_t nbytes, int columns) {
  uint64_t w = 0;
  const size_t take = nbytes - byte < 8 ? nbytes - byte : 8;
  if (take == 8) {
    std::memcpy(&w, data + byte, 8);
    w = __builtin_bswap64(w);
  } else {
    for (size_t k = 0; k < take; ++k) w |= static_cast<uint64_t>(data[byte + k]) << (56 - 8 * k);
  }
  const long valid = static_cast<long>(columns) - static_cast<long>(byte * 8);
  if (valid < 64) w &= ~(~uint64_t{0} >> valid);
  return w;
}

// Turns the packed row of `columns` pixels into an sline of at most cap entries
// (terminator included; 2 x (columns + 1) + 2 always suffices). Bits beyond the column
// limit in the last byte are ignored. Returns the entries before the terminator.
size_t data_to_sline(const uint8_t* data, uint16_t* sline, int columns, size_t cap);

// Sets the bits of every run of the sline (at most cap entries read) in a cleared
// packed row of `columns` pixels; runs are cut at the column limit.
void sline_to_data(const uint16_t* sline, size_t cap, uint8_t* data, int columns);

}  // namespace kqrio

#endif
