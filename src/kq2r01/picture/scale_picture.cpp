/*
 * scale_picture.cpp - a whole picture scaled by two factors into a new one.
 *
 *   ScaleTPicture                                     a new picture scaled by two factors
 *   tpScaleUseWideInstructions                        the 256-bit route on or off
 *
 * Reducing ORs source pixels together, so thin black lines survive any reduction;
 * enlarging repeats pixels. A reduction in both directions visits only non-white slots;
 * a band of source tile rows whose slots mostly hold pixels is reduced 32 output rows at
 * a time (below). The work buffers are those of scale_internal.h; a failure releases
 * them. Windows and display are in scale.cpp.
 */
#include "src/kq2r01/picture/scale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "src/kq2r01/picture/bitmap_string.h"
#include "src/kq2r01/picture/scale_internal.h"
#include "src/kq2r01/rast/raster_error.h"

using namespace tpscale;

namespace {

// ---- dense bands: 32 output rows at a time --------------------------------------
//
// A band of source tile rows whose slots mostly hold pixels is reduced a tile column at
// a time for the 32 output rows of one output tile row: the column's source words are
// gathered once (the row shared by neighbouring output rows read once, not per row),
// every output row's merge is an OR over that column, and since the scale tables depend
// only on the column, the 32 merged words are shrunk by the same shifts and land at the
// same output position: straight-line code over 32 lanes, which the wide route runs
// eight at a time. The output is kept as numbers, output word q of band row r at
// [32 q + r], so a finished output word column is one tile, stored whole. Every pixel
// is the OR of exactly the source pixels the row-by-row route ORs, through the same
// table entries, so the output is the same bit for bit.

struct DenseBand {
  const TPicture* p;
  const int32_t* span;   // first and last source row of band row r at [2 r], [2 r + 1]
  int count;             // output rows in the band (1..32)
  int r0, r1;            // the source rows it reads
  int words;             // source words that the scale tables cover
  uint32_t lastColumnMask;
  uint32_t* column;      // columnWords >= r1 - r0 + 1 words
  int columnWords;
  uint32_t* numbers;     // 32 x output words (+4), zero on entry
};

// The band's source rows of tile column c into b.column (row words, memory order);
// false when they are all white.
inline __attribute__((always_inline)) bool gatherColumn(const DenseBand& b, int c) {
  bool any = false;
  const int ahead = std::min(c + 4, static_cast<int>(b.p->tilecols) - 1);
  for (int tr = b.r0 >> 5; tr <= b.r1 >> 5; ++tr) {
    const TPictureSlot s = b.p->rowtab[tr][c];
    // The tiles a few columns on are fetched while this one is worked on.
    const TPictureSlot next = b.p->rowtab[tr][ahead];
    if (slotIsTile(next)) {
      __builtin_prefetch(slotTile(next));
      __builtin_prefetch(slotTile(next) + 16);
    }
    const int ra = std::max(b.r0, tr << 5), rb = std::min(b.r1, (tr << 5) + 31);
    uint32_t* dst = b.column + (ra - b.r0);
    const size_t n = size_t(rb - ra + 1);
    if (slotIsWhite(s)) {
      std::memset(dst, 0, n * 4);
    } else if (slotIsBlack(s)) {
      std::fill(dst, dst + n, 0xFFFFFFFFu);
      any = true;
    } else if (n == 32) {
      std::memcpy(dst, slotTile(s), kTileBytes);  // a whole tile: a fixed-size copy
      any = true;
    } else {
      std::memcpy(dst, slotTile(s) + (ra & 31), n * 4);
      any = true;
    }
  }
  return any;
}

// ORs the output bits `top` (in the top bits of each lane, as numbers) into the two
// output words starting at pixel `start`.
inline __attribute__((always_inline)) void depositLanes(uint32_t* numbers, const uint32_t* top, int start) {
  uint32_t* lo = numbers + 32 * (start >> 5);
  uint32_t* hi = lo + 32;
  const int p = start & 31;
  const int back = (32 - p) & 31;
  const uint32_t carry = p ? 0xFFFFFFFFu : 0;
  for (int r = 0; r < 32; ++r) {
    lo[r] |= top[r] >> p;
    hi[r] |= (top[r] << back) & carry;
  }
}

template <int G>
inline __attribute__((always_inline)) void reduceLanes(const uint32_t* merged, uint32_t* top) {
  for (int r = 0; r < 32; ++r) top[r] = tpReduceWord(tpWordToNumber(merged[r]), G);
}

// The merge for the common row pattern: band row r ORs Span rows from r x Step (the
// column is white beyond the band's rows, up to 32 x Step + Span words).
template <int Step, int Span>
inline __attribute__((always_inline)) void mergeRegular(const uint32_t* column, uint32_t* merged) {
  if constexpr (Step == 2 && Span == 3) {
    // Row pairs as 64-bit words (first row in the low half on this little-endian
    // machine): band row r is pair r, both halves, and the first row of pair r + 1.
    static_assert(std::endian::native == std::endian::little);
    for (int r = 0; r < 32; ++r) {
      uint64_t u, v;
      std::memcpy(&u, column + 2 * r, 8);
      std::memcpy(&v, column + 2 * r + 2, 8);
      merged[r] = static_cast<uint32_t>(u | (u >> 32) | v);
    }
    return;
  }
  for (int r = 0; r < 32; ++r) {
    uint32_t acc = column[r * Step];
    for (int i = 1; i < Span; ++i) acc |= column[r * Step + i];
    merged[r] = acc;
  }
}

inline __attribute__((always_inline)) void scaleBandColumns(const DenseBand& b, int step, int span) {
  const TpScaleEntry* entries = tpScaleEntries();
  const uint8_t* groups = tpScaleWordGroups();
  const int lastColumn = static_cast<int>(b.p->tilecols) - 1;
  alignas(32) uint32_t merged[32];
  alignas(32) uint32_t top[32];
  // Rows past the band's last one read as white (gathering writes only the band's rows).
  std::memset(b.column + (b.r1 - b.r0 + 1), 0, size_t(b.columnWords - (b.r1 - b.r0 + 1)) * 4);
  for (int c = 0; c < b.words; ++c) {
    if (!gatherColumn(b, c)) continue;
    if (c == lastColumn)
      for (int i = 0; i <= b.r1 - b.r0; ++i) b.column[i] &= b.lastColumnMask;
    if (step == 2 && span == 3) {
      mergeRegular<2, 3>(b.column, merged);
    } else if (step == 4 && span == 5) {
      mergeRegular<4, 5>(b.column, merged);
    } else if (step == 8 && span == 9) {
      mergeRegular<8, 9>(b.column, merged);
    } else {
      for (int r = 0; r < 32; ++r) {
        uint32_t acc = 0;
        if (r < b.count)
          for (int i = b.span[2 * r]; i <= b.span[2 * r + 1]; ++i) acc |= b.column[i - b.r0];
        merged[r] = acc;
      }
    }
    const int g = groups[c];
    if (g) {
      if (g == 4) reduceLanes<4>(merged, top);
      else if (g == 2) reduceLanes<2>(merged, top);
      else reduceLanes<1>(merged, top);
      depositLanes(b.numbers, top, entries[4 * c + 3].end - 4 * g);
      continue;
    }
    for (int k = 0; k < 4; ++k) {
      const TpScaleEntry e = entries[4 * c + k];
      if (!e.n) continue;
      const uint8_t* table = tpByteReduction(e.n);
      for (int r = 0; r < 32; ++r)
        top[r] = uint32_t(table[(tpWordToNumber(merged[r]) >> (24 - 8 * k)) & 0xFF]) << (32 - e.n);
      depositLanes(b.numbers, top, e.end - e.n);
    }
  }
}

// Stores a band's numbers as the tiles of output tile row tr (white words stay white
// slots) and clears them; false when a tile cannot be had.
inline __attribute__((always_inline)) bool storeBand(TPicture* n, int tr, uint32_t* numbers, int outCount,
                                                     int numberWords) {
  TPictureSlot* slots = n->rowtab[tr];
  for (int q = 0; q < numberWords; ++q) {
    uint32_t* m = numbers + 32 * q;
    uint32_t any = 0;
    for (int r = 0; r < 32; ++r) any |= m[r];
    if (!any) continue;
    if (q < outCount) {
      // Every word of the tile is written, so it is taken unfilled.
      uint32_t* tile = tpTileNew();
      if (!tile) {
        rastLogerr(kRasterErrMemory, "AllocTPictureTile");
        return false;
      }
      alignas(32) uint32_t words[32];
      for (int r = 0; r < 32; ++r) words[r] = tpNumberToWord(m[r]);
      std::memcpy(tile, words, kTileBytes);
      slots[q] = tileSlot(tile);
    }
    // A fixed 128-byte copy of zeros (the compiler makes it four vector stores, where a
    // memset of the same size became a string instruction with a long start).
    std::memcpy(m, AllWhiteTile, kTileBytes);
  }
  return true;
}


// A dense band: its columns reduced, then stored. The wide route is the same code
// compiled for the 256-bit instructions.
bool reduceBandPlain(const DenseBand& b, int step, int span, TPicture* n, int tr, int outCount, int numberWords) {
  scaleBandColumns(b, step, span);
  return storeBand(n, tr, b.numbers, outCount, numberWords);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) bool reduceBandWide(const DenseBand& b, int step, int span, TPicture* n, int tr,
                                                    int outCount, int numberWords) {
  scaleBandColumns(b, step, span);
  return storeBand(n, tr, b.numbers, outCount, numberWords);
}
bool haveWide() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
#else
bool reduceBandWide(const DenseBand& b, int step, int span, TPicture* n, int tr, int outCount, int numberWords) {
  return reduceBandPlain(b, step, span, n, tr, outCount, numberWords);
}
bool haveWide() { return false; }
#endif
bool wideRoute = haveWide();

// ---- ScaleTPicture -------------------------------------------------------------

// Reduction in both directions (row and column factors below 1), the common case of
// overviews and prints. Each output row is the OR of source rows first..last (three
// overlapping rows at a halving), shrunk in width through the byte scale tables,
// exactly as merging the rows into a string and scaling it would give; but only
// non-white slots are visited: the non-white tile columns of every tile row are
// listed once, an output row whose tile rows hold none stays white untouched, the
// work strings are cleared where they were written, and only black output words are
// stored (each output row is written once into a white picture, so a white word
// changes nothing). Returns false when memory runs out.
bool reduceRows(TPicture* p, TPicture* n, double rs, int newRows, size_t srcWords,
                size_t outWords) {
  const int cols = static_cast<int>(p->columns), rows = static_cast<int>(p->rows);
  const uint32_t tilerows = p->tilerows, tilecols = p->tilecols;
  if (!Tile_columns.ensure(size_t(tilerows) * tilecols + 1) ||
      !Tile_row_start.ensure(size_t(tilerows) + 1) || !Canvas_numbers.ensure(outWords + 4) ||
      !Written_words.ensure(2 * srcWords * 4 + 8))
    return false;
  int32_t* list = Tile_columns.data;
  int32_t* start = Tile_row_start.data;
  int32_t* written = Written_words.data;
  int32_t used = 0;
  for (uint32_t tr = 0; tr < tilerows; ++tr) {
    start[tr] = used;
    const TPictureSlot* slots = p->rowtab[tr];
    for (uint32_t c = 0; c < tilecols; ++c)
      if (!slotIsWhite(slots[c])) list[used++] = static_cast<int32_t>(c);
  }
  start[tilerows] = used;
  uint32_t* src = Image_bitmap_string.data;
  int16_t* index = Data_present.data;
  uint32_t* out = Canvas_numbers.data;
  zero(src, srcWords);
  zero(out, outWords + 4);
  const uint32_t lastColumnMask = ~TPictureStartMask[((cols - 1) & 31) + 1];
  const int outCount = std::min(CalcBitmapStringSize(static_cast<int>(n->columns)),
                                static_cast<int>(n->tilecols));
  // The source rows of every output row, in the order the rows have always been
  // stepped (the position is a sum, not a product).
  if (!Row_span.ensure(2 * size_t(newRows) + 2)) return false;
  int32_t* rowSpan = Row_span.data;
  int produced = 0;
  {
    double t = 0;
    for (int k = 0; t < rows && k < newRows; ++k, t = rs + t) {
      rowSpan[2 * k] = static_cast<int>(t);
      rowSpan[2 * k + 1] = std::min(static_cast<int>(rs + t), rows - 1);
      produced = k + 1;
    }
  }
  // One output row from the rows it merges, visiting only non-white slots.
  auto reduceRow = [&](int k) -> bool {
    const int first = rowSpan[2 * k];
    const int last = rowSpan[2 * k + 1];
    const int tr0 = first >> 5, tr1 = last >> 5;
    if (start[tr0] == start[tr1 + 1]) return true;  // white source band
    // A band where most tile columns hold pixels is merged without an index: the
    // scaler takes every word and the string is cleared whole; a sparse band lists the
    // words it sets.
    const bool busy = (start[tr1 + 1] - start[tr0]) * 2 > static_cast<int32_t>(tilecols) * (tr1 - tr0 + 1);
    int listed = 0;
    for (int tr = tr0; tr <= tr1; ++tr) {
      const TPictureSlot* slots = p->rowtab[tr];
      const int a = std::max(first, tr << 5) & 31, b = std::min(last, (tr << 5) + 31) & 31;
      const int32_t* from = list + start[tr];
      const int32_t* to = list + start[tr + 1];
      // The rows a..b of every listed tile ORed together, the row count a constant for
      // the usual spans.
      auto mergeBand = [&](auto span) {
        for (const int32_t* i = from; i < to; ++i) {
          const int c = *i;
          const TPictureSlot s = slots[c];
          uint32_t acc;
          if (slotIsBlack(s)) {
            acc = 0xFFFFFFFFu;
          } else {
            const uint32_t* w = slotTile(s) + a;
            if constexpr (decltype(span)::value > 0) {
              acc = w[0];
              for (int r = 1; r < decltype(span)::value; ++r) acc |= w[r];
            } else {
              acc = w[0];
              for (int r = 1; r <= b - a; ++r) acc |= w[r];
            }
          }
          if (busy) {
            src[c] |= acc;
            continue;
          }
          if (!acc) continue;
          if (!src[c]) index[listed++] = static_cast<int16_t>(c * 4);
          src[c] |= acc;
        }
      };
      switch (b - a + 1) {
        case 1: mergeBand(std::integral_constant<int, 1>()); break;
        case 2: mergeBand(std::integral_constant<int, 2>()); break;
        case 3: mergeBand(std::integral_constant<int, 3>()); break;
        case 5: mergeBand(std::integral_constant<int, 5>()); break;
        case 9: mergeBand(std::integral_constant<int, 9>()); break;
        default: mergeBand(std::integral_constant<int, 0>()); break;
      }
    }
    if (busy) {
      src[tilecols - 1] &= lastColumnMask;
      tpScaleWholeBitmapStringToNumbers(src, static_cast<int>(tilecols), out);
      zero(src, tilecols);
    } else {
      if (!listed) return true;
      src[tilecols - 1] &= lastColumnMask;
      if (tr1 > tr0) std::sort(index, index + listed);
      index[listed] = -1;
    }
    // A row of few black words lists them as it scales; a busy row is scanned.
    const bool few = !busy && listed * 8 < outCount;
    int count = 0;
    if (!busy) {
      count = tpScaleBitmapStringToNumbers(src, index, out, few ? written : nullptr);
      for (int i = 0; i < listed; ++i) src[index[i] >> 2] = 0;
    }
    TPictureSlot* slots = n->rowtab[k >> 5];
    const int r = k & 31;
    auto store = [&](int c) {
      const uint32_t v = out[c];
      out[c] = 0;
      if (!v || c >= outCount) return true;
      TPictureSlot& s = slots[c];
      if (slotIsWhite(s)) {
        uint32_t* tile = AllocTPictureTile(0);
        if (!tile) return false;
        s = tileSlot(tile);
      }
      slotTile(s)[r] = tpNumberToWord(v);
      return true;
    };
    if (few) {
      for (int i = 0; i < count; ++i)
        if (!store(written[i])) return false;
    } else {
      for (int c = 0; c < static_cast<int>(outWords) + 4; ++c)
        if (!store(c)) return false;
    }
    return true;
  };
  const size_t numberWords = outWords + 4;
  const int scaledWords = std::min(static_cast<int>(tilecols), kScaleTableBytes / 4);
  for (int k0 = 0; k0 < produced; k0 += 32) {
    const int count = std::min(32, produced - k0);
    const int r0 = rowSpan[2 * k0], r1 = rowSpan[2 * (k0 + count - 1) + 1];
    const int trA = r0 >> 5, trB = r1 >> 5;
    // A band of tile rows whose slots mostly hold pixels goes a tile column at a time.
    if ((start[trB + 1] - start[trA]) * 2 > static_cast<int32_t>(tilecols) * (trB - trA + 1)) {
      const int columnWords = std::max(r1 - r0 + 1, 32 * 8 + 9);
      if (!Column_words.ensure(size_t(columnWords)) || !Band_numbers.ensure(32 * numberWords)) return false;
      const int32_t* bs = rowSpan + 2 * k0;
      // The usual pattern: band row r reads `width` rows from r0 + r x step (a halving,
      // quartering or eighth), else each row its own span.
      int step = count > 1 ? bs[2] - bs[0] : 0;
      const int width = bs[1] - bs[0] + 1;
      for (int r = 0; r < count && step; ++r)
        if (bs[2 * r] - r0 != r * step || bs[2 * r + 1] - bs[2 * r] + 1 != width) step = 0;
      const DenseBand band{p, bs, count, r0, r1, scaledWords, lastColumnMask, Column_words.data,
                           columnWords, Band_numbers.data};
      const int words = static_cast<int>(numberWords);
      if (!(wideRoute ? reduceBandWide(band, step, width, n, k0 >> 5, outCount, words)
                      : reduceBandPlain(band, step, width, n, k0 >> 5, outCount, words)))
        return false;
      continue;
    }
    for (int k = k0; k < k0 + count; ++k)
      if (!reduceRow(k)) return false;
  }
  return true;
}

TPicture* scalePicture(TPicture* p, double fy, double fx, int keep) {
  const double rs = 1 / fy, cs = 1 / fx;
  const double nr = std::trunc(p->rows / rs + 1), nc = std::trunc(p->columns / cs + 1);
  if (!(nr >= 1 && nc >= 1) || nr > 32767 || nc > 32767) {
    rastLogerr(kRasterErrSize, "ScaleTPicture");
    return nullptr;
  }
  TPicture* n = AllocTPicture(static_cast<uint32_t>(nr), static_cast<uint32_t>(nc));
  if (!n) {
    rastLogerr(kRasterErrMemory, "ScaleTPicture");
    return nullptr;
  }
  n->xres = p->xres;
  n->yres = p->yres;
  const int cols = static_cast<int>(p->columns), rows = static_cast<int>(p->rows);
  const size_t srcWords = size_t(CalcBitmapStringSize(cols)) + 2;
  const size_t outWords = size_t(CalcBitmapStringSize(static_cast<int>(nc))) + 2;
  bool ok = Image_bitmap_string.ensure(srcWords) && Data_present.ensure(srcWords * 2 + 2) &&
            Canvas_bitmap_string.ensure(std::max(outWords, srcWords)) &&
            Image_sline.ensure(size_t(std::max(cols, static_cast<int>(nc))) + 4);
  if (!ok) rastLogerr(kRasterErrMemory, "ScaleTPicture");
  uint32_t* src = Image_bitmap_string.data;
  int16_t* index = Data_present.data;
  uint32_t* out = Canvas_bitmap_string.data;
  sline* runs = Image_sline.data;
  if (ok && cs >= 1) SetUpBitmapScaling(0, static_cast<int16_t>(cols - 1), 0, static_cast<int16_t>(std::trunc((cols - 1) / cs)));
  const int factor = static_cast<int>(std::trunc(fx * 32768));
  const int newRows = static_cast<int>(nr);
  // Reads rows first..last of the source into the result string, scaled in width.
  auto insertRow = [&](int k, const uint32_t* s, size_t words) {
    return InsertBitmapStringTPicture(n, k, 0, s, static_cast<int>(words)) != 0;
  };
  if (ok && rs > 1 && cs > 1) {
    ok = reduceRows(p, n, rs, newRows, srcWords, outWords);
    if (!ok) rastLogerr(kRasterErrMemory, "ScaleTPicture");
  } else if (ok && rs > 1) {
    double t = 0;
    for (int k = 0; ok && t < rows && k < newRows; ++k, t = rs + t) {
      const int first = static_cast<int>(t);
      const int last = std::min(static_cast<int>(rs + t), rows - 1);
      if (cs >= 1) {
        zero(src, srcWords);
        int16_t* ix = cs != 1 ? index : nullptr;
        if (first == last)
          ReadTPictureBitmapString(p, first, 0, cols - 1, ix, src);
        else
          MergeTPictureBitmapString(p, first, last, 0, cols - 1, ix, src);
        if (cs != 1) {
          zero(out, outWords);
          ScaleBitmapString(src, index, out);
          ok = insertRow(k, out, outWords - 2);
        } else {
          ok = insertRow(k, src, srcWords - 2);
        }
      } else {
        if (first == last) {
          ReadTPictureColorReversalTable(p, first, runs, 0, cols - 1, nullptr);
        } else {
          zero(src, srcWords);
          MergeTPictureBitmapString(p, first, last, 0, cols - 1, nullptr, src);
          ReadBitmapString(src, runs, 0, cols - 1);
        }
        scale_sline(runs, factor);
        ok = WriteColorReversalTableTPicture(n, k, runs, 1) != 0;
        if (!ok) rastLogerr(kRasterErrMemory, "ScaleTPicture");
      }
    }
  } else if (ok) {
    int i = 0;
    double o = 0;
    for (int j = 0; ok && j < rows; ++j) {
      if (cs < 1) {
        ReadTPictureColorReversalTable(p, j, runs, 0, cols - 1, nullptr);
        scale_sline(runs, factor);
        zero(out, outWords);
        WriteBitmapString(out, runs, 1);
      } else if (cs > 1) {
        zero(src, srcWords);
        ReadTPictureBitmapString(p, j, 0, cols - 1, index, src);
        zero(out, outWords);
        ScaleBitmapString(src, index, out);
      } else {
        zero(out, outWords);
        ReadTPictureBitmapString(p, j, 0, cols - 1, nullptr, out);
      }
      if (rs < 1) {
        while (ok && o < 1 && i < newRows) {
          ok = insertRow(i++, out, outWords - 2);
          o = o + rs;
        }
        o = o - 1;
      } else {
        ok = insertRow(i++, out, outWords - 2);
      }
    }
  }
  if (!ok) {
    FreeTPicture(n);
    releaseWork();
    if (!keep) rastLogerr(kRasterErrTransform, "ScaleTPicture");
    return nullptr;
  }
  if (!keep) FreeTPicture(p);
  ++n->whitepack;
  ++n->blackpack;
  return n;
}

}  // namespace

bool tpScaleUseWideInstructions(bool allowed) {
  const bool was = wideRoute;
  wideRoute = allowed && haveWide();
  tpBitmapStringUseWideInstructions(allowed);
  return was;
}

extern "C" {

/* ScaleTPicture: a new picture of trunc(rows x row factor + 1) x trunc(columns x column
 * factor + 1) holding the picture scaled (OR when reducing, repetition when enlarging),
 * with the same resolutions. The source is freed unless keep. Null on failure: error 1
 * from the failing allocation, then error 19 when keep is 0; error 9 for a size beyond
 * 32767. The source is never freed on failure. */
TPicture* ScaleTPicture(TPicture* picture, double rowFactor, double columnFactor, int keep) {
  if (!(rowFactor > 0) || !(columnFactor > 0)) {
    rastLogerr(kRasterErrSize, "ScaleTPicture");
    return nullptr;
  }
  return scalePicture(picture, rowFactor, columnFactor, keep);
}

}  // extern "C"
