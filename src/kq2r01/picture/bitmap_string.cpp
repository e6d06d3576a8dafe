/*
 * bitmap_string.cpp - bitmap strings, and strings in and out of picture rows.
 *
 *   CalcBitmapStringSize, AllocBitmapString, FreeBitmapString,
 *   FillBitmapString, CopyBitmapString, ShiftBitmapString        strings
 *   WriteBitmapString, ReadBitmapString                          runs in and out
 *   ReadTPictureBitmapString, ReadAndShiftTPictureBitmapString,
 *   MergeTPictureBitmapString, MergeTPictureBitmapStringForDisplay,
 *   tpMergeTPictureBitmapStrings,
 *   InsertBitmapStringTPicture                                   rows and strings
 *   AndMaskTPictureBitmapString, AndMaskTPictureLongword         masked reads
 *
 * A string's word k holds pixels 32k to 32k + 31 in tile row-word order, so a tile's
 * row word moves into a string unchanged. An index list (16-bit byte offsets of the
 * words that may be non-white, ascending, ended by -1) lets the scaler skip white.
 * The width reduction through the scale tables is in bitmap_scale.cpp.
 */
#include "src/kq2r01/picture/bitmap_string.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "src/kq2r01/rast/raster_error.h"

namespace {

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

// The tile columns of a row that exist, clipped to the grid; false when none.
bool tileRange(const TPicture* p, int row, int first, int last, int& c0, int& c1) {
  if (row < 0 || row >= static_cast<int>(p->tilerows) * 32 || first > last || first < 0) return false;
  c0 = first >> 5;
  c1 = std::min(last >> 5, static_cast<int>(p->tilecols) - 1);
  return c0 <= c1;
}

}  // namespace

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
  tpPictureChanged(picture);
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
  tpPictureChanged(picture);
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
  tpPictureChanged(picture);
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

// A slot holds pixels (a tile or black) when its value beyond the undo mark is not the
// white slot's 0.
inline bool holdsPixels(TPictureSlot s) { return (s & ~kTPictureUndoMark) != 0; }

// True when more than half the slots c0..c1 hold pixels; white runs are passed four
// slots at a time, and the count stops as soon as the answer is known.
bool busyTileRow(const TPictureSlot* slots, int c0, int c1) {
  const int width = c1 - c0 + 1;
  int busy = 0, c = c0;
  for (; c <= c1; ++c) {
    if (c + 3 <= c1 && !holdsPixels(slots[c] | slots[c + 1] | slots[c + 2] | slots[c + 3])) {
      c += 3;
      continue;
    }
    busy += holdsPixels(slots[c]);
    if (busy * 2 > width) return true;
    if ((busy + (c1 - c)) * 2 <= width) return false;
  }
  return false;
}

// The columns c0..c1 (at most 1024) whose slots hold pixels, in order, into listed;
// returns how many.
int listNonWhiteSlots(const TPictureSlot* slots, int c0, int c1, int* listed) {
  int m = 0;
  for (int c = c0; c <= c1; ++c) {
    if (c + 3 <= c1 && !holdsPixels(slots[c] | slots[c + 1] | slots[c + 2] | slots[c + 3])) {
      c += 3;
      continue;
    }
    if (holdsPixels(slots[c])) listed[m++] = c;
  }
  return m;
}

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
      if (wideMerge && covered >= 2 && busyTileRow(slots, c0, c1)) {
        mergeTileRowWide(slots, c0, c1, n, g, a, b, out, outStride);
        continue;
      }
      // Tile by tile over the slots that hold pixels: white slots add nothing, and a
      // sparse sheet's tile rows are mostly white, so they are passed four at a time and
      // only the others are listed (a block of columns at a time) and merged.
      constexpr int kListed = 1024;
      int listed[kListed];
      for (int cs = c0; cs <= c1; cs += kListed) {
        const int m = listNonWhiteSlots(slots, cs, std::min(c1, cs + kListed - 1), listed);
        for (int i = 0; i < m; ++i) {
          if (i + 4 < m && slotIsTile(slots[listed[i + 4]])) {
            __builtin_prefetch(slotTile(slots[listed[i + 4]]));
            __builtin_prefetch(slotTile(slots[listed[i + 4]]) + 16);
          }
          mergeTile(slots[listed[i]], n, g, a, b, out + size_t(listed[i] - c0), outStride);
        }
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
