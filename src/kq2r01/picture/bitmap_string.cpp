/*
 * bitmap_string.cpp - bitmap strings, scale tables, and strings in and out of rows.
 *
 *   CalcBitmapStringSize, AllocBitmapString, FreeBitmapString,
 *   FillBitmapString, CopyBitmapString, ShiftBitmapString        strings
 *   WriteBitmapString, ReadBitmapString                          runs in and out
 *   SetUpBitmapScaling, ScaleBitmapString                        width reduction
 *   ReadTPictureBitmapString, ReadAndShiftTPictureBitmapString,
 *   MergeTPictureBitmapString, MergeTPictureBitmapStringForDisplay,
 *   InsertBitmapStringTPicture                                   rows and strings
 *   AndMaskTPictureBitmapString, AndMaskTPictureLongword         masked reads
 *
 * A string's word k holds pixels 32k to 32k + 31 in tile row-word order, so a tile's
 * row word moves into a string unchanged. An index list (16-bit byte offsets of the
 * words that may be non-white, ascending, ended by -1) lets the scaler skip white.
 *
 * Width reduction goes a source byte at a time: SetUpBitmapScaling tells for each
 * source byte how many output pixels n it covers, where they go (an output byte and a
 * left shift), and the byte reduction table for n turns the 8 source pixels into n
 * output pixels, each the OR of the source pixels it covers. So a black line survives
 * any reduction (also beyond 8-fold, where a byte may fall inside a single output
 * pixel). The position arithmetic is single precision, as the stored tables of
 * the system have always been computed, so that output pixels fall where they did.
 *
 * The tables are process-wide statics: the engine is single-threaded.
 */
#include "src/kq2r01/picture/bitmap_string.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "src/kq2r01/rast/raster_error.h"

namespace {

uint8_t nr_bits_table[kScaleTableBytes];
uint8_t shift_table[kScaleTableBytes];
int16_t out_ptr_shift_table[kScaleTableBytes];

// The three tables side by side, for the scaler's inner loop.
using ScaleEntry = TpScaleEntry;
ScaleEntry scale_entries[kScaleTableBytes];
// For each source word: the common bit count n (4, 2 or 1) of its four bytes when their
// output bits follow each other, else 0. Such a word is reduced with a few shifts and
// masks instead of four table lookups (the 2-, 4- and 8-fold reductions).
uint8_t word_groups[kScaleTableBytes / 4];

// For each source word beyond an 8-fold reduction whose four bytes give one output bit
// each (ends ascending by at most one a byte): bit 7 set, bits 0-5 the distances of bytes
// 0..2 from the last byte's end, two bits each. Else 0.
uint8_t one_bit_words[kScaleTableBytes / 4];

// Beyond an 8-fold reduction every source byte gives one output bit, the OR of its
// pixels, at its end, and the ends step by 0 or 1 from byte to byte: each output pixel
// is the OR of the bytes of one run of equal ends. When the tables are all of that kind
// (from byte 0 on), a busy row is reduced a whole 64 bytes at a time: a bit per
// non-zero byte, ORed along each run by shifts of 1, 2, 4, ... bytes masked to the
// run, and the bit at the last byte of every run is the output pixel, the runs' last
// bits drawn together in order.
struct OneBitTables {
  bool usable;
  int bytes;                 // bytes that give a bit (from byte 0)
  int steps;                 // shifts needed: 2^steps >= the longest run
  uint64_t last[kScaleTableBytes / 64];      // bit j: byte j ends its run
  uint64_t same[8][kScaleTableBytes / 64];   // bit j of same[k]: byte j - 2^k in the same run
};
OneBitTables one_bit;
bool bitExtractAllowed = true;

inline uint32_t reduceWord(uint32_t x, int n) { return tpReduceWord(x, n); }

// reduceWord on two words at once, the first in the high half of x: each half's 4n
// pixels in the low bits of that half. The steps are reduceWord's with the masks
// doubled; every bit a shift carries across the middle lands on a masked-off position,
// so each half comes out as it would alone.
inline uint64_t reducePair(uint64_t x, int n) {
  switch (n) {
    case 4: {
      uint64_t t = ((x | (x << 1)) & 0xAAAAAAAAAAAAAAAAull) >> 1;
      t = (t | (t >> 1)) & 0x3333333333333333ull;
      t = (t | (t >> 2)) & 0x0F0F0F0F0F0F0F0Full;
      t = (t | (t >> 4)) & 0x00FF00FF00FF00FFull;
      return (t | (t >> 8)) & 0x0000FFFF0000FFFFull;
    }
    case 2: {
      uint64_t t = x | (x << 1);
      t = ((t | (t << 2)) & 0x8888888888888888ull) >> 3;
      t = (t | (t >> 3)) & 0x0303030303030303ull;
      t = (t | (t >> 6)) & 0x000F000F000F000Full;
      return (t | (t >> 12)) & 0x000000FF000000FFull;
    }
    default: {
      uint64_t t = x;
      t |= t << 1;
      t |= t << 2;
      t = ((t | (t << 4)) & 0x8080808080808080ull) >> 7;
      t = (t | (t >> 7)) & 0x0003000300030003ull;
      return (t | (t >> 14)) & 0x0000000F0000000Full;
    }
  }
}

// Byte reduction tables: kReduce[n][b] is byte b reduced to n bits (in the low bits).
struct ReduceTables {
  uint8_t t[9][256];
  constexpr ReduceTables() : t{} {
    for (int n = 0; n <= 8; ++n) {
      for (int b = 0; b < 256; ++b) {
        int v = 0;
        for (int p = 0; p < 8 && n > 0; ++p) {
          if (!((b >> (7 - p)) & 1)) continue;
          const int k = ((p + 1) * n + 7) / 8 - 1;  // ceil((p + 1) n / 8) - 1
          v |= 1 << (n - 1 - k);
        }
        t[n][b] = static_cast<uint8_t>(v);
      }
    }
  }
};
constexpr ReduceTables kReduce;

inline uint32_t num(uint32_t w) { return tpWordToNumber(w); }
inline uint32_t word(uint32_t n) { return tpNumberToWord(n); }

inline uint32_t rowWord(TPictureSlot s, int row) {
  if (slotIsWhite(s)) return 0;
  if (slotIsBlack(s)) return 0xFFFFFFFFu;
  return slotTile(s)[row & 31];
}

// Clears the pixels before first in out[0] and after last in the last word, for a
// string starting at the word of first.
void clearEdges(uint32_t* out, int first, int last) {
  const int nwords = last / 32 - first / 32;
  out[0] &= TPictureStartMask[first & 31];
  out[nwords] &= ~TPictureStartMask[(last & 31) + 1];
}

// Lists the non-zero words of out[0..n) in index, ended by -1.
void listNonZero(const uint32_t* out, int n, int16_t* index) {
  // Four words at a time where all four are black or all white (busy and empty
  // stretches); else every word is written at the next place and kept only when
  // non-zero, with no branch on the pixels (the list has room for n entries and the end).
  int k = 0, i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i step = _mm_setr_epi16(0, 4, 8, 12, 0, 0, 0, 0);
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    const int white = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, zero)));
    if (white == 0xF) continue;
    if (white == 0) {
      const __m128i at = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(i * 4)), step);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(index + k), at);
      k += 4;
      continue;
    }
    for (int w = i; w < i + 4; ++w) {
      index[k] = static_cast<int16_t>(w * 4);
      k += out[w] != 0;
    }
  }
#endif
  for (; i < n; ++i) {
    index[k] = static_cast<int16_t>(i * 4);
    k += out[i] != 0;
  }
  index[k] = -1;
}

// Fills one_bit from scale_entries when every byte from 0 on gives one bit at an end
// one past the last byte's or equal to it, and the runs are at most 256 bytes.
void setUpOneBitTables() {
  OneBitTables& t = one_bit;
  t.usable = false;
  if (scale_entries[0].n != 1 || scale_entries[0].end != 1) return;
  int bytes = 1, run = 1, longest = 1;
  for (; bytes < kScaleTableBytes && scale_entries[bytes].n; ++bytes) {
    const ScaleEntry e = scale_entries[bytes];
    const int step = e.end - scale_entries[bytes - 1].end;
    if (e.n != 1 || step < 0 || step > 1) return;
    run = step ? 1 : run + 1;
    longest = std::max(longest, run);
  }
  for (int j = bytes; j < kScaleTableBytes; ++j)
    if (scale_entries[j].n) return;
  int steps = 0;
  while ((1 << steps) < longest) ++steps;
  if (steps > 8) return;
  std::memset(t.last, 0, sizeof t.last);
  std::memset(t.same, 0, sizeof t.same);
  for (int j = 0; j < bytes; ++j) {
    const uint64_t bit = uint64_t(1) << (j & 63);
    if (j + 1 == bytes || scale_entries[j + 1].end != scale_entries[j].end) t.last[j >> 6] |= bit;
    for (int k = 0; k < steps; ++k) {
      const int from = j - (1 << k);
      if (from >= 0 && scale_entries[from].end == scale_entries[j].end) t.same[k][j >> 6] |= bit;
    }
  }
  t.bytes = bytes;
  t.steps = steps;
  t.usable = true;
}

// The tile columns of a row that exist, clipped to the grid; false when none.
bool tileRange(const TPicture* p, int row, int first, int last, int& c0, int& c1) {
  if (row < 0 || row >= static_cast<int>(p->tilerows) * 32 || first > last || first < 0) return false;
  c0 = first >> 5;
  c1 = std::min(last >> 5, static_cast<int>(p->tilecols) - 1);
  return c0 <= c1;
}

}  // namespace

namespace {

template <bool kList>
int scaleToNumbers(const uint32_t* source, const int16_t* index, uint32_t* out, int32_t* written) {
  // Each byte's reduced bits end at a known output pixel; they are ORed straight into
  // the two number words they can span, with no window to keep. Regular words (four
  // bytes whose bits follow each other) go in one piece, as in ScaleBitmapString.
  const uint8_t* src = reinterpret_cast<const uint8_t*>(source);
  int listed = 0;
  auto orInto = [&](int q, uint32_t v) __attribute__((always_inline)) {
    if constexpr (kList) {
      if (!v) return;
      if (!out[q]) written[listed++] = q;
    }
    out[q] |= v;
  };
  auto put = [&](uint32_t bits, int width, int end) __attribute__((always_inline)) {
    const int start = end - width;
    const uint64_t x = static_cast<uint64_t>(bits) << (64 - width - (start & 31));
    orInto(start >> 5, static_cast<uint32_t>(x >> 32));
    orInto((start >> 5) + 1, static_cast<uint32_t>(x));
  };
  for (; *index >= 0; ++index) {
    const int first = *index;
    if (first > kScaleTableBytes - 4) break;
    uint32_t w;
    std::memcpy(&w, src + first, 4);
    if (!w) continue;
    // The bit count as a constant, so that each case compiles to straight shifts.
    switch (word_groups[first >> 2]) {
      case 4:
        put(reduceWord(tpWordToNumber(w), 4) >> 16, 16, scale_entries[first + 3].end);
        continue;
      case 2:
        put(reduceWord(tpWordToNumber(w), 2) >> 24, 8, scale_entries[first + 3].end);
        continue;
      case 1:
        put(reduceWord(tpWordToNumber(w), 1) >> 28, 4, scale_entries[first + 3].end);
        continue;
      default:
        break;
    }
    for (int b = 0; b < 4; ++b) {
      const int j = first + b;
      const uint8_t byte = src[j];
      const ScaleEntry e = scale_entries[j];
      if (!byte || !e.n) continue;
      put(kReduce.t[e.n][byte], e.n, e.end);
    }
  }
  return listed;
}

}  // namespace

void tpScaleWholeBitmapStringToNumbers(const uint32_t* source, int words, uint32_t* out) {
  // Every word in turn; white words add nothing. Two neighbouring regular words of the
  // same bit count are reduced together in one 64-bit number.
  const int n = std::min(words, kScaleTableBytes / 4);
  auto put = [out](uint32_t bits, int width, int end) __attribute__((always_inline)) {
    const int start = end - width;
    const uint64_t x = static_cast<uint64_t>(bits) << (64 - width - (start & 31));
    out[start >> 5] |= static_cast<uint32_t>(x >> 32);
    out[(start >> 5) + 1] |= static_cast<uint32_t>(x);
  };
  const uint8_t* src = reinterpret_cast<const uint8_t*>(source);
  for (int c = 0; c < n;) {
    const int g = word_groups[c];
    if (g && c + 1 < n && word_groups[c + 1] == g) {
      const uint64_t x = (uint64_t(tpWordToNumber(source[c])) << 32) | tpWordToNumber(source[c + 1]);
      const int e0 = scale_entries[4 * c + 3].end, e1 = scale_entries[4 * c + 7].end;
      // The bit count as a constant, so that each case compiles to straight shifts.
      auto pair = [&](auto bits) __attribute__((always_inline)) {
        constexpr int k = decltype(bits)::value;
        const uint64_t t = reducePair(x, k);
        put(static_cast<uint32_t>(t >> 32), 4 * k, e0);
        put(static_cast<uint32_t>(t), 4 * k, e1);
      };
      if (g == 4)
        pair(std::integral_constant<int, 4>());
      else if (g == 2)
        pair(std::integral_constant<int, 2>());
      else
        pair(std::integral_constant<int, 1>());
      c += 2;
      continue;
    }
    const uint32_t w = source[c];
    if (w) {
      if (g) {
        put(reduceWord(tpWordToNumber(w), g) >> (32 - 4 * g), 4 * g, scale_entries[4 * c + 3].end);
      } else {
        for (int b = 0; b < 4; ++b) {
          const int j = 4 * c + b;
          const ScaleEntry e = scale_entries[j];
          if (!src[j] || !e.n) continue;
          put(kReduce.t[e.n][src[j]], e.n, e.end);
        }
      }
    }
    ++c;
  }
}

int tpScaleBitmapStringToNumbers(const uint32_t* source, const int16_t* index, uint32_t* out,
                                 int32_t* written) {
  return written ? scaleToNumbers<true>(source, index, out, written)
                 : scaleToNumbers<false>(source, index, out, nullptr);
}

BitmapScaleTables tpBitmapScaleTables() { return {nr_bits_table, shift_table, out_ptr_shift_table}; }

const uint8_t* tpByteReduction(int n) { return kReduce.t[std::clamp(n, 0, 8)]; }

const TpScaleEntry* tpScaleEntries() { return scale_entries; }

const uint8_t* tpScaleWordGroups() { return word_groups; }

extern "C" {

int CalcBitmapStringSize(int pixels) { return pixels <= 0 ? 0 : (pixels + 31) / 32; }

/* AllocBitmapString: a zeroed string of words; logs error 1 under "AllocBitmapString"
 * and returns null when memory runs out. */
uint32_t* AllocBitmapString(int words) {
  uint32_t* s = static_cast<uint32_t*>(std::calloc(words > 0 ? size_t(words) : 1, 4));
  if (!s) rastLogerr(kRasterErrMemory, "AllocBitmapString");
  return s;
}

void FreeBitmapString(uint32_t* string) { std::free(string); }

void FillBitmapString(uint32_t* string, int words, uint32_t value) {
  for (int i = 0; i < words; ++i) string[i] = value;
}

void CopyBitmapString(const uint32_t* source, uint32_t* destination, int words) {
  if (words > 0) std::memcpy(destination, source, size_t(words) * 4);
}

/* ShiftBitmapString: moves the whole string s pixels (0..31) toward pixel 0; pixels
 * leaving the first word are lost and the last word fills with white. */
void ShiftBitmapString(uint32_t* string, int words, int16_t s) {
  if (s <= 0 || s >= 32 || words <= 0) return;
  for (int i = 0; i < words - 1; ++i) string[i] = word((num(string[i]) << s) | (num(string[i + 1]) >> (32 - s)));
  string[words - 1] = word(num(string[words - 1]) << s);
}

/* WriteBitmapString: paints the runs of the sline into the string, set for colour 1,
 * cleared otherwise. Empty runs are skipped. */
void WriteBitmapString(uint32_t* string, const sline* runs, int colour) {
  for (; runs[0] != -1; runs += 2) {
    const int s = std::max<int>(runs[0], 0), e = runs[1];
    if (s >= e) continue;
    const int w0 = s >> 5, w1 = (e - 1) >> 5;
    for (int w = w0; w <= w1; ++w) {
      const int from = w == w0 ? s & 31 : 0;
      const int to = w == w1 ? ((e - 1) & 31) + 1 : 32;
      const uint32_t m = TPictureRunMask(from, to - from);
      string[w] = colour == 1 ? (string[w] | m) : (string[w] & ~m);
    }
  }
}

/* ReadBitmapString: the black runs from pixel first to last (inclusive), a run
 * reaching last ending at last + 1, ended by -1, -1. */
void ReadBitmapString(const uint32_t* string, sline* out, int first, int last) {
  int n = 0;
  if (first >= 0 && first <= last) {
    bool inside = false;
    const int c0 = first >> 5, c1 = last >> 5;
    for (int c = c0; c <= c1; ++c) {
      uint32_t w = num(string[c]);
      if (c == c0) w &= 0xFFFFFFFFu >> (first & 31);
      if (c == c1 && (last & 31) != 31) w &= ~(0xFFFFFFFFu >> ((last & 31) + 1));
      const int base = c << 5;
      if (w == 0 || w == 0xFFFFFFFFu) {
        if ((w != 0) != inside) {
          out[n++] = static_cast<sline>(base);
          inside = !inside;
        }
        continue;
      }
      int pos = 0;
      for (;;) {
        const uint32_t look = (inside ? ~w : w) & (0xFFFFFFFFu >> pos);
        if (look == 0) break;
        pos = std::countl_zero(look);
        out[n++] = static_cast<sline>(base + pos);
        inside = !inside;
      }
    }
    if (inside) out[n++] = static_cast<sline>(last + 1);
  }
  out[n] = -1;
  out[n + 1] = -1;
}

/* SetUpBitmapScaling: fills the scale tables for reducing source pixels s0..s1 to
 * output pixels o0..o1 (the output not wider than the source). */
void SetUpBitmapScaling(int16_t s0, int16_t s1, int16_t o0, int16_t o1) {
  std::memset(nr_bits_table, 0, sizeof nr_bits_table);
  std::memset(shift_table, 0, sizeof shift_table);
  std::memset(out_ptr_shift_table, 0, sizeof out_ptr_shift_table);
  std::memset(scale_entries, 0, sizeof scale_entries);
  std::memset(word_groups, 0, sizeof word_groups);
  std::memset(one_bit_words, 0, sizeof one_bit_words);
  one_bit.usable = false;
  const int outw = o1 - o0 + 1;
  const int inw = s1 - s0 + 1;
  if (outw <= 0 || inw <= 0) return;
  const float scale = static_cast<float>(outw) / static_cast<float>(inw);
  const float perByte = 8.0f * scale;
  if (!(perByte > 0)) return;
  float pos = s0 == 0 ? 0.0f : -static_cast<float>(s0 % 32) * scale;
  int j = 0;
  while (j < kScaleTableBytes && pos + perByte <= 0) {
    pos += perByte;
    ++j;
  }
  int t = 8, o = 0;
  while (j < kScaleTableBytes && pos < static_cast<float>(outw)) {
    const float next = pos + perByte;
    int n = static_cast<int>(next) - static_cast<int>(pos);
    int end = static_cast<int>(next);
    // Past an 8-fold reduction a byte may fall inside one output pixel without
    // reaching the next; its pixels then OR into the pixel it lies in, so that no black
    // pixel is dropped.
    if (n == 0) {
      n = 1;
      end = static_cast<int>(pos) + 1;
    }
    int d = t - end;
    if (d < 0) {
      d += 8;
      t += 8;
      o += 1;
    }
    nr_bits_table[j] = static_cast<uint8_t>(std::clamp(n, 0, 8));
    shift_table[j] = static_cast<uint8_t>(std::clamp(d, 0, 8));
    out_ptr_shift_table[j] = static_cast<int16_t>(o);
    scale_entries[j] = {nr_bits_table[j], 8 * out_ptr_shift_table[j] + 8 - shift_table[j]};
    pos = next;
    ++j;
  }
  for (int k = 0; k < kScaleTableBytes / 4; ++k) {
    const ScaleEntry* e = &scale_entries[4 * k];
    const int n = e[0].n;
    if (n != 4 && n != 2 && n != 1) continue;
    bool regular = true;
    for (int b = 1; b < 4; ++b) regular = regular && e[b].n == n && e[b].end == e[0].end + b * n;
    if (regular) word_groups[k] = static_cast<uint8_t>(n);
    bool single = true;
    for (int b = 0; b < 4; ++b) single = single && e[b].n == 1 && (b == 0 || (e[b].end - e[b - 1].end) <= 1);
    single = single && e[3].end - e[0].end <= 3;
    if (single && !regular)
      one_bit_words[k] = static_cast<uint8_t>(0x80 | (e[3].end - e[0].end) | (e[3].end - e[1].end) << 2 |
                                              (e[3].end - e[2].end) << 4);
  }
  setUpOneBitTables();
}

/* ScaleBitmapString: ORs the reduced image of every listed source word into out (zeroed
 * by the caller), through the tables of the last SetUpBitmapScaling. */
void ScaleBitmapString(const uint32_t* source, const int16_t* index, uint32_t* out) {
  // The reduced bits of each source byte end at a known output pixel, and those ends
  // ascend with the byte; so the output is gathered in a 64-bit window (pixel `base`
  // at bit 63) and written a word at a time as the window moves on. The result is
  // exactly that of ORing each byte's bits into its output bytes.
  const uint8_t* src = reinterpret_cast<const uint8_t*>(source);
  uint64_t acc = 0;
  int64_t base = -1;  // first output pixel of the window, a multiple of 32
  auto flush = [&] {
    if (base < 0) return;
    const uint32_t hi = static_cast<uint32_t>(acc >> 32), lo = static_cast<uint32_t>(acc);
    if (hi) out[base >> 5] |= tpNumberToWord(hi);
    if (lo) out[(base >> 5) + 1] |= tpNumberToWord(lo);
  };
  // Output bits for pixels start..end-1 (the last in bit 0 of bits), of a word or of a
  // byte: the window slides on by a word or starts afresh when they do not fit.
  auto placeWord = [&](int64_t start, int64_t end, uint64_t bits) __attribute__((always_inline)) {
    if (base < 0 || start < base || end > base + 64) {
      if (base >= 0 && start >= base + 32 && end <= base + 96) {
        const uint32_t hi = static_cast<uint32_t>(acc >> 32);
        if (hi) out[base >> 5] |= tpNumberToWord(hi);
        acc <<= 32;
        base += 32;
      } else {
        flush();
        acc = 0;
        base = (start >> 5) << 5;
      }
    }
    acc |= bits << (64 - (end - base));
  };
  for (; *index >= 0; ++index) {
    const int first = *index;
    if (first > kScaleTableBytes - 4) break;
    uint32_t w;
    std::memcpy(&w, src + first, 4);
    if (!w) continue;
    if (const int n = word_groups[first >> 2]) {
      // The word's 4n output bits end at the last byte's end.
      const int64_t end = scale_entries[first + 3].end;
      placeWord(end - 4 * n, end, reduceWord(tpWordToNumber(w), n) >> (32 - 4 * n));
      continue;
    }
    if (const int d = one_bit_words[first >> 2]) {
      // Beyond 8-fold: a bit for each non-white byte, at its end, all within four pixels
      // from byte 0's to the last byte's; placed as one piece, as a regular word is.
      const int64_t end = scale_entries[first + 3].end;
      const uint64_t bits = (uint64_t(src[first] != 0) << (d & 3)) | (uint64_t(src[first + 1] != 0) << ((d >> 2) & 3)) |
                            (uint64_t(src[first + 2] != 0) << ((d >> 4) & 3)) | uint64_t(src[first + 3] != 0);
      placeWord(end - 1 - (d & 3), end, bits);
      continue;
    }
    for (int b = 0; b < 4; ++b) {
      const int j = first + b;
      const uint8_t byte = src[j];
      const ScaleEntry e = scale_entries[j];
      if (!byte || !e.n) continue;
      placeWord(e.end - e.n, e.end, kReduce.t[e.n][byte]);
    }
  }
  flush();
}

/* ReadTPictureBitmapString: the row's words from tile column first / 32 to last / 32
 * into out (zeroed by the caller; white slots leave their word untouched), pixels
 * outside first..last cleared; with index, the byte offsets of the non-white slots. */
void ReadTPictureBitmapString(TPicture* picture, int row, int first, int last, int16_t* index,
                              uint32_t* out) {
  int k = 0, c0, c1;
  if (tileRange(picture, row, first, last, c0, c1)) {
    const TPictureSlot* slots = picture->rowtab[row >> 5];
    for (int c = c0; c <= c1; ++c) {
      const TPictureSlot s = slots[c];
      if (slotIsWhite(s)) continue;
      out[c - c0] = rowWord(s, row);
      if (index) index[k++] = static_cast<int16_t>((c - c0) * 4);
    }
    clearEdges(out, first, std::min(last, c1 * 32 + 31));
  }
  if (index) index[k] = -1;
}

/* ReadAndShiftTPictureBitmapString: as ReadTPictureBitmapString, but each word moves s
 * pixels toward higher pixel numbers, ORed into out and spilling into the next word
 * (out holds one word more, zeroed by the caller); no edge clearing. With index, every
 * non-zero out word is listed. s = 0 is the plain read. */
void ReadAndShiftTPictureBitmapString(TPicture* picture, int row, int first, int last,
                                      int16_t* index, uint32_t* out, int s) {
  if (s == 0) {
    ReadTPictureBitmapString(picture, row, first, last, index, out);
    return;
  }
  int c0 = 0, c1 = -1;
  if (tileRange(picture, row, first, last, c0, c1)) {
    const TPictureSlot* slots = picture->rowtab[row >> 5];
    for (int c = c0; c <= c1; ++c) {
      const TPictureSlot sl = slots[c];
      if (slotIsWhite(sl)) continue;
      const uint32_t w = num(rowWord(sl, row));
      out[c - c0] |= word(w >> s);
      out[c - c0 + 1] |= word(w << (32 - s));
    }
  }
  if (index) listNonZero(out, c1 - c0 + 2, index);
}

/* MergeTPictureBitmapString: ORs rows r0..r1 of the columns' tile columns into out
 * (zeroed by the caller), pixels outside first..last cleared; with index, the
 * non-zero words. */
void MergeTPictureBitmapString(TPicture* picture, int r0, int r1, int first, int last,
                               int16_t* index, uint32_t* out) {
  int c0 = 0, c1 = -1;
  r0 = std::max(r0, 0);
  r1 = std::min(r1, static_cast<int>(picture->tilerows) * 32 - 1);
  if (r0 <= r1 && tileRange(picture, r0, first, last, c0, c1)) {
    for (int tr = r0 >> 5; tr <= r1 >> 5; ++tr) {
      const TPictureSlot* slots = picture->rowtab[tr];
      const int a = std::max(r0, tr << 5) & 31, b = std::min(r1, (tr << 5) + 31) & 31;
      for (int c = c0; c <= c1; ++c) {
        const TPictureSlot s = slots[c];
        // The rows of the tile a few columns on are fetched while this one is merged.
        if (c + 6 <= c1 && slotIsTile(slots[c + 6])) {
          __builtin_prefetch(slotTile(slots[c + 6]) + a);
          __builtin_prefetch(slotTile(slots[c + 6]) + b);
        }
        if (slotIsWhite(s)) continue;
        uint32_t& o = out[c - c0];
        if (slotIsBlack(s)) {
          o = 0xFFFFFFFFu;
          continue;
        }
        const uint32_t* t = slotTile(s);
        uint32_t acc = 0;
        for (int r = a; r <= b; ++r) acc |= t[r];
        o |= acc;
      }
    }
    clearEdges(out, first, std::min(last, c1 * 32 + 31));
  }
  if (index) listNonZero(out, c1 - c0 + 1, index);
}

/* MergeTPictureBitmapStringForDisplay: as MergeTPictureBitmapString, but a range of more
 * than 32 rows is sampled by its first row. */
void MergeTPictureBitmapStringForDisplay(TPicture* picture, int r0, int r1, int first, int last,
                                         int16_t* index, uint32_t* out) {
  if (r1 - r0 + 1 > 32) r1 = r0;
  MergeTPictureBitmapString(picture, r0, r1, first, last, index, out);
}

/* InsertBitmapStringTPicture: stores count words as the row words of `row` in the tile
 * columns from firstTile on (words beyond the grid are dropped). A uniform slot gets a
 * uniform tile first unless the word keeps its colour. 1, or 0 when a tile cannot be
 * allocated (error 1). No undo records. */
int InsertBitmapStringTPicture(TPicture* picture, int row, int firstTile, const uint32_t* words,
                               int count) {
  if (row < 0 || row >= static_cast<int>(picture->tilerows) * 32 || firstTile < 0) return 1;
  TPictureSlot* slots = picture->rowtab[row >> 5];
  const int end = std::min(firstTile + count, static_cast<int>(picture->tilecols));
  const int r = row & 31;
  for (int c = firstTile; c < end; ++c) {
    const uint32_t w = words[c - firstTile];
    TPictureSlot& s = slots[c];
    if (!slotIsTile(s)) {
      const bool black = slotIsBlack(s);
      if (w == (black ? 0xFFFFFFFFu : 0u)) continue;
      uint32_t* t = AllocTPictureTile(black ? 0xFFFFFFFFu : 0u);
      if (!t) return 0;
      s = tileSlot(t);
    }
    slotTile(s)[r] = w;
  }
  return 1;
}

/* AndMaskTPictureBitmapString: for each mask word up to a zero word, out word |= mask
 * AND the row word; returns the position of the ending zero word. */
int AndMaskTPictureBitmapString(TPicture* picture, int row, int firstTile, const uint32_t* mask,
                                uint32_t* out) {
  int k = 0;
  const TPictureSlot* slots = (row >= 0 && row < static_cast<int>(picture->tilerows) * 32)
                                  ? picture->rowtab[row >> 5] : nullptr;
  for (; mask[k] != 0; ++k) {
    const int c = firstTile + k;
    if (!slots || c < 0 || c >= static_cast<int>(picture->tilecols)) continue;
    out[k] |= mask[k] & rowWord(slots[c], row);
  }
  return k;
}

/* AndMaskTPictureLongword: one word of the above: 0 for a white slot or a zero row word
 * (out unchanged), else ORs mask AND the row word into out and returns that value. */
uint32_t AndMaskTPictureLongword(TPicture* picture, int row, int tile, uint32_t mask, uint32_t* out) {
  if (row < 0 || row >= static_cast<int>(picture->tilerows) * 32 || tile < 0 ||
      tile >= static_cast<int>(picture->tilecols))
    return 0;
  const uint32_t w = rowWord(picture->rowtab[row >> 5][tile], row);
  if (w == 0) return 0;
  const uint32_t v = mask & w;
  *out |= v;
  return v;
}

}  // extern "C"

namespace {

// One slot's part of the merge of n groups (group j: rows a[j]..b[j] of the tile into
// word 0 of string g[j], strings outStride apart).
inline __attribute__((always_inline)) void mergeTile(TPictureSlot s, int n, const int* g, const int* a,
                                                     const int* b, uint32_t* out, size_t outStride) {
  if (slotIsWhite(s)) return;
  if (slotIsBlack(s)) {
    for (int j = 0; j < n; ++j) out[size_t(g[j]) * outStride] = 0xFFFFFFFFu;
    return;
  }
  const uint32_t* t = slotTile(s);
  for (int j = 0; j < n; ++j) {
    // Four ORs side by side rather than one chain through every row.
    uint32_t x0 = 0, x1 = 0, x2 = 0, x3 = 0;
    int r = a[j];
    for (; r + 3 <= b[j]; r += 4) {
      x0 |= t[r];
      x1 |= t[r + 1];
      x2 |= t[r + 2];
      x3 |= t[r + 3];
    }
    for (; r <= b[j]; ++r) x0 |= t[r];
    out[size_t(g[j]) * outStride] |= x0 | x1 | x2 | x3;
  }
}

// The merge of the groups of one tile row over tile columns c0..c1, in blocks of eight
// columns with 256-bit vectors: rows 8k..8k+7 of the eight tiles are loaded (a white
// slot reads as the all-white tile, a black one as the all-black tile, columns past c1
// as white), transposed so that vector r holds row 8k + r of all eight tiles, and each
// group ORs its rows' vectors; a group's vector is then eight words of its string. The
// words come out as the column-by-column merge gives them: ORing a white slot's zeros
// changes nothing, and a black slot's ones make the word black whatever it held.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void mergeTileRowWide(const TPictureSlot* slots, int c0, int c1, int n,
                                                      const int* g, const int* a, const int* b, uint32_t* out,
                                                      size_t outStride) {
  bool blockUsed[4] = {false, false, false, false};
  for (int j = 0; j < n; ++j)
    for (int k = a[j] >> 3; k <= b[j] >> 3; ++k) blockUsed[k] = true;
  __m256i acc[64];
  for (int cb = c0; cb <= c1; cb += 8) {
    const uint32_t* t[8];
    const int m = std::min(8, c1 - cb + 1);
    // A block of white slots (values 0 or the marked 1) in one test.
    TPictureSlot all = 0;
    for (int i = 0; i < m; ++i) all |= slots[cb + i];
    if ((all & ~kTPictureUndoMark) == 0) continue;
    int used = 0;
    for (int i = 0; i < 8; ++i) {
      const int c = cb + i;
      const TPictureSlot s = i < m ? slots[c] : kTPictureWhiteSlot;
      // The tiles two blocks on are fetched while these are merged.
      if (c + 16 <= c1 && slotIsTile(slots[c + 16])) {
        __builtin_prefetch(slotTile(slots[c + 16]));
        __builtin_prefetch(slotTile(slots[c + 16]) + 16);
      }
      if (slotIsWhite(s)) {
        t[i] = AllWhiteTile;
        continue;
      }
      ++used;
      t[i] = slotIsBlack(s) ? AllBlackTile : slotTile(s);
    }
    if (!used) continue;
    for (int j = 0; j < n; ++j) acc[j] = _mm256_setzero_si256();
    for (int k = 0; k < 4; ++k) {
      if (!blockUsed[k]) continue;
      const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[0] + 8 * k));
      const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[1] + 8 * k));
      const __m256i r2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[2] + 8 * k));
      const __m256i r3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[3] + 8 * k));
      const __m256i r4 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[4] + 8 * k));
      const __m256i r5 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[5] + 8 * k));
      const __m256i r6 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[6] + 8 * k));
      const __m256i r7 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[7] + 8 * k));
      const __m256i t0 = _mm256_unpacklo_epi32(r0, r1), t1 = _mm256_unpackhi_epi32(r0, r1);
      const __m256i t2 = _mm256_unpacklo_epi32(r2, r3), t3 = _mm256_unpackhi_epi32(r2, r3);
      const __m256i t4 = _mm256_unpacklo_epi32(r4, r5), t5 = _mm256_unpackhi_epi32(r4, r5);
      const __m256i t6 = _mm256_unpacklo_epi32(r6, r7), t7 = _mm256_unpackhi_epi32(r6, r7);
      const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
      const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
      const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
      const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
      __m256i row[8];
      row[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
      row[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
      row[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
      row[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
      row[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
      row[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
      row[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
      row[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
      for (int j = 0; j < n; ++j) {
        const int ra = std::max(a[j], 8 * k), rb = std::min(b[j], 8 * k + 7);
        for (int r = ra; r <= rb; ++r) acc[j] = _mm256_or_si256(acc[j], row[r - 8 * k]);
      }
    }
    const size_t at = size_t(cb - c0);
    if (cb + 7 <= c1) {
      for (int j = 0; j < n; ++j) {
        __m256i* o = reinterpret_cast<__m256i*>(out + size_t(g[j]) * outStride + at);
        _mm256_storeu_si256(o, _mm256_or_si256(_mm256_loadu_si256(o), acc[j]));
      }
    } else {
      alignas(32) uint32_t words[8];
      for (int j = 0; j < n; ++j) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(words), acc[j]);
        uint32_t* o = out + size_t(g[j]) * outStride + at;
        for (int i = 0; i <= c1 - cb; ++i) o[i] |= words[i];
      }
    }
  }
}
bool haveWideMerge() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
#else
void mergeTileRowWide(const TPictureSlot*, int, int, int, const int*, const int*, const int*, uint32_t*, size_t) {}
bool haveWideMerge() { return false; }
#endif
bool wideMerge = haveWideMerge();

}  // namespace

bool tpBitmapStringUseWideInstructions(bool allowed) {
  const bool was = wideMerge;
  wideMerge = allowed && haveWideMerge();
  return was;
}

/* tpMergeTPictureBitmapStrings: MergeTPictureBitmapString for count row groups at once,
 * group k from r0[k] to r1[k] into out + k * outStride with its index list at index + k *
 * indexStride (both as for one group; out zeroed by the caller). Each tile row is passed
 * once: a tile's words are loaded once and ORed into every group that covers them, so
 * groups that share tile rows (the output rows of a reduction by less than 32) read each
 * tile once instead of once per group. */
void tpMergeTPictureBitmapStrings(TPicture* picture, int count, const int* r0, const int* r1, int first,
                                  int last, int16_t* index, size_t indexStride, uint32_t* out,
                                  size_t outStride) {
  constexpr int kMaxGroups = 64;
  int c0 = 0, c1 = -1;
  const int maxRow = static_cast<int>(picture->tilerows) * 32 - 1;
  int lo[kMaxGroups], hi[kMaxGroups];
  int top = maxRow + 1, bottom = -1;
  count = std::min(count, kMaxGroups);
  for (int k = 0; k < count; ++k) {
    lo[k] = std::max(r0[k], 0);
    hi[k] = std::min(r1[k], maxRow);
    if (lo[k] <= hi[k]) {
      top = std::min(top, lo[k]);
      bottom = std::max(bottom, hi[k]);
    }
  }
  const bool columns = top <= bottom && tileRange(picture, top, first, last, c0, c1);
  if (columns) {
    for (int tr = top >> 5; tr <= bottom >> 5; ++tr) {
      // The groups covering this tile row, with their rows inside it.
      int g[kMaxGroups], a[kMaxGroups], b[kMaxGroups], n = 0;
      for (int k = 0; k < count; ++k) {
        const int ra = std::max(lo[k], tr << 5), rb = std::min(hi[k], (tr << 5) + 31);
        if (ra > rb) continue;
        g[n] = k;
        a[n] = ra & 31;
        b[n] = rb & 31;
        ++n;
      }
      if (!n) continue;
      const TPictureSlot* slots = picture->rowtab[tr];
      // Groups that take more than a row of a tile row whose slots mostly hold pixels
      // go eight columns at a time.
      int covered = 0;
      for (int j = 0; j < n; ++j) covered += b[j] - a[j] + 1;
      int busy = 0;
      if (wideMerge && covered >= 2)
        for (int c = c0; c <= c1; ++c) busy += (slots[c] & ~kTPictureUndoMark) != 0;
      if (busy * 2 > c1 - c0 + 1) {
        mergeTileRowWide(slots, c0, c1, n, g, a, b, out, outStride);
        continue;
      }
      for (int c = c0; c <= c1; ++c) {
        if (c + 6 <= c1 && slotIsTile(slots[c + 6])) {
          __builtin_prefetch(slotTile(slots[c + 6]));
          __builtin_prefetch(slotTile(slots[c + 6]) + 16);
        }
        mergeTile(slots[c], n, g, a, b, out + size_t(c - c0), outStride);
      }
    }
  }
  for (int k = 0; k < count; ++k) {
    uint32_t* o = out + size_t(k) * outStride;
    const bool has = columns && lo[k] <= hi[k];
    if (has) clearEdges(o, first, std::min(last, c1 * 32 + 31));
    if (index) listNonZero(o, has ? c1 - c0 + 1 : 0, index + size_t(k) * indexStride);
  }
}

namespace {

// The bits of x at the set bits of mask, packed from bit 0 up, for each chunk into the
// stream; returns the bits written. The plain form steps through the mask's bits.
int drawRunEnds(const uint64_t* y, const uint64_t* last, int chunks, uint64_t* stream) {
  int at = 0;
  for (int k = 0; k < chunks; ++k) {
    uint64_t bits = 0;
    int n = 0;
    for (uint64_t m = last[k]; m; m &= m - 1, ++n) bits |= ((y[k] >> __builtin_ctzll(m)) & 1) << n;
    const int q = at >> 6, r = at & 63;
    stream[q] |= bits << r;
    if (r && r + n > 64) stream[q + 1] |= bits >> (64 - r);
    at += n;
  }
  return at;
}

#if defined(__x86_64__)
__attribute__((target("bmi2,popcnt"))) int drawRunEndsExtract(const uint64_t* y, const uint64_t* last, int chunks,
                                                       uint64_t* stream) {
  int at = 0;
  for (int k = 0; k < chunks; ++k) {
    const uint64_t bits = _pext_u64(y[k], last[k]);
    const int n = __builtin_popcountll(last[k]);
    const int q = at >> 6, r = at & 63;
    stream[q] |= bits << r;
    if (r && r + n > 64) stream[q + 1] |= bits >> (64 - r);
    at += n;
  }
  return at;
}
// The bit extract instruction where it is fast (not where it is microcoded).
bool haveFastExtract() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") && !__builtin_cpu_is("znver1") && !__builtin_cpu_is("znver2");
}
#else
int drawRunEndsExtract(const uint64_t* y, const uint64_t* last, int chunks, uint64_t* stream) {
  return drawRunEnds(y, last, chunks, stream);
}
bool haveFastExtract() { return false; }
#endif
const bool fastExtract = haveFastExtract();

// A bit per non-zero byte of the 64 bytes at p, byte j as bit j.
inline uint64_t nonZeroBytes(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  uint64_t z = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    z |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))) << (16 * i);
  }
  return ~z;
#else
  uint64_t m = 0;
  for (int j = 0; j < 64; ++j) m |= uint64_t(p[j] != 0) << j;
  return m;
#endif
}

}  // namespace

bool tpScaleIsOneBitPerByte() { return one_bit.usable; }

bool tpScaleUseBitExtract(bool allowed) {
  const bool was = bitExtractAllowed;
  bitExtractAllowed = allowed;
  return was;
}

/* tpScaleBitmapStringOneBit: ScaleBitmapString of every word of a string of `words`
 * words when tpScaleIsOneBitPerByte, 64 bytes at a time. */
void tpScaleBitmapStringOneBit(const uint32_t* source, int words, uint32_t* out) {
  const OneBitTables& t = one_bit;
  const int bytes = std::min(t.bytes, 4 * std::max(words, 0));
  if (bytes <= 0) return;
  constexpr int kChunks = kScaleTableBytes / 64;
  const int chunks = (bytes + 63) / 64;
  const uint8_t* src = reinterpret_cast<const uint8_t*>(source);
  uint64_t y[kChunks];
  for (int k = 0; k + 1 < chunks; ++k) y[k] = nonZeroBytes(src + 64 * k);
  {
    // The last chunk through a copy, so that nothing past the string is read.
    alignas(16) uint8_t tail[64] = {};
    const int from = 64 * (chunks - 1);
    std::memcpy(tail, src + from, size_t(bytes - from));
    y[chunks - 1] = nonZeroBytes(tail);
  }
  // Each byte's bit ORed with those of the bytes before it in its run, doubling the
  // reach each step (high chunks first, so that each step reads the previous one's).
  for (int k = 0; k < t.steps; ++k) {
    const int s = 1 << k, w = s >> 6, b = s & 63;
    for (int i = chunks - 1; i >= w; --i) {
      uint64_t from = y[i - w] << b;
      if (b && i - w - 1 >= 0) from |= y[i - w - 1] >> (64 - b);
      y[i] |= from & t.same[k][i];
    }
  }
  // A string that ends inside a run ends that run at its last byte.
  uint64_t last[kChunks];
  std::memcpy(last, t.last, sizeof(uint64_t) * size_t(chunks));
  const int end = (bytes - 1) & 63;
  last[chunks - 1] = (last[chunks - 1] & (~uint64_t(0) >> (63 - end))) | uint64_t(1) << end;
  uint64_t stream[kChunks + 1] = {};
  const int pixels = (fastExtract && bitExtractAllowed) ? drawRunEndsExtract(y, last, chunks, stream)
                                                        : drawRunEnds(y, last, chunks, stream);
  // Pixel p is bit p of the stream; in a string it is bit 7 - p % 8 of byte p / 8.
  const int outBytes = (pixels + 7) / 8;
  uint8_t* o = reinterpret_cast<uint8_t*>(out);
  for (int q = 0; 8 * q < outBytes; ++q) {
    uint64_t v = stream[q];
    v = ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
    v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
    v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((v & 0x0F0F0F0F0F0F0F0Full) << 4);
    const int n = std::min(8, outBytes - 8 * q);
    if (n == 8) {
      uint64_t was;
      std::memcpy(&was, o + 8 * q, 8);
      was |= v;
      std::memcpy(o + 8 * q, &was, 8);
      continue;
    }
    for (int i = 0; i < n; ++i) o[8 * q + i] |= static_cast<uint8_t>(v >> (8 * i));
  }
}
