/*
 * bitmap_scale.cpp - width reduction of bitmap strings through the byte scale tables.
 *
 *   SetUpBitmapScaling, ScaleBitmapString                        the tables, one string
 *   tpScaleBitmapStringToNumbers, tpScaleWholeBitmapStringToNumbers
 *                                                                into strings of numbers
 *   tpScaleBitmapStringOneBit                                    beyond 8-fold, 64 bytes
 *                                                                at a time
 *
 * Width reduction goes a source byte at a time: SetUpBitmapScaling tells for each
 * source byte how many output pixels n it covers, where they go (an output byte and a
 * left shift), and the byte reduction table for n turns the 8 source pixels into n
 * output pixels, each the OR of the source pixels it covers. So a black line survives
 * any reduction (also beyond 8-fold, where a byte may fall inside a single output
 * pixel). The position arithmetic is single precision, as the stored tables of
 * the system have always been computed, so that output pixels fall where they did.
 *
 * The tables are process-wide statics: the engine is single-threaded. The strings
 * themselves and their transfers to and from picture rows are in bitmap_string.cpp.
 */
#include "src/kq2r01/picture/bitmap_string.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

}  // extern "C"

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
