/*
 * scale_internal.h - the work buffers shared by the picture scaler (scale_picture.cpp)
 * and the window resampler (scale.cpp): process-wide, grown as needed (the engine is
 * single-threaded), all released together when a scaling fails.
 */
#ifndef KQ2R01_PICTURE_SCALE_INTERNAL_H
#define KQ2R01_PICTURE_SCALE_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "src/kq2r01/picture/sline.h"

namespace tpscale {

// A growable work buffer of T, zero-initialised when grown.
template <typename T>
struct Work {
  T* data = nullptr;
  size_t size = 0;
  bool ensure(size_t n) {
    if (n <= size) return true;
    T* d = static_cast<T*>(std::realloc(data, n * sizeof(T)));
    if (!d) return false;
    std::memset(d + size, 0, (n - size) * sizeof(T));
    data = d;
    size = n;
    return true;
  }
  void release() {
    std::free(data);
    data = nullptr;
    size = 0;
  }
};

extern Work<uint32_t> Image_bitmap_string;   // source-width string
extern Work<int16_t> Data_present;           // its index list
extern Work<uint32_t> Canvas_bitmap_string;  // output-width string
extern Work<sline> Image_sline;              // source or scaled runs
extern Work<sline> Canvas_sline;             // output runs when the caller gives none
extern Work<int32_t> Tile_columns;           // per source tile row, its non-white tile columns
extern Work<int32_t> Tile_row_start;         // where each tile row's columns start in it
extern Work<uint32_t> Canvas_numbers;        // output-width string of numbers
extern Work<int32_t> Written_words;          // its words made black by one row
extern Work<int32_t> Row_span;               // per output row, its first and last source row
extern Work<uint32_t> Column_words;          // one tile column of a dense band, row by row
extern Work<uint32_t> Band_numbers;          // a band's output as numbers, 32 rows per word
extern Work<uint32_t> Group_strings;         // the merged rows of the output rows of one tile row
extern Work<int16_t> Group_index;            // their index lists
// Releases every buffer above.
void releaseWork();

inline void zero(uint32_t* s, size_t words) { std::memset(s, 0, words * 4); }

}  // namespace tpscale

#endif
