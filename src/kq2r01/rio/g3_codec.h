/*
 * g3_codec.h - the CCITT Group 3 one-dimensional (modified Huffman, T.4) line decoder of
 * raster I/O: the body of native format type 4, which is read only.
 *
 * A page starts with an EOL (any number of fill zeros, then a 1); each line is a white
 * run, then black and white runs alternately, each a sum of make-up codes and one
 * terminating code, and ends with an EOL. Two EOL codes in a row (the start of the
 * return-to-control) end the page.
 *
 * Results: 0 with the line; 0x80000000 end of page; 0x80000008 input ended; 0x8000000A
 * a code that is no run code of its colour; 0x8000000C a line longer than the column
 * limit. Lines are written in clean form: runs of zero length are dropped and runs that
 * meet are joined, so a line never holds more runs than its width allows.
 */
#ifndef KQ2R01_RIO_G3_CODEC_H
#define KQ2R01_RIO_G3_CODEC_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/kq2r01/rio/g4_bits.h"

namespace kqrio {

class G3LineDecoder {
 public:
  FaxBitReader bits;

  // First line of a page: skips the leading EOL up to and including its first 1 bit.
  int32_t startPage();
  // Decodes the next line of `columns` pixels into out (capacity outCap entries,
  // terminator included); *count gets the entries before the terminator.
  int32_t decodeLine(int columns, uint16_t* out, size_t outCap, size_t* count);

 private:
  // Next code of the colour's table: run (>= 0, with *makeup), or -1 for an EOL.
  int32_t nextCode(bool black, int* run, bool* makeup);
  int eolCount_ = 0;
  std::vector<int32_t> e_;
};

}  // namespace kqrio

#endif
