/*
 * g4_encode.cpp - the Group 4 (T.6) line encoder of raster I/O.
 *
 *   G4LineEncoder::encodeLine      one sline against the line coded before it
 *   G4LineEncoder::finish          end-of-facsimile-block and the last code word
 *
 * Method: the coding line becomes a clean changing-element list with sentinels at the
 * column limit, and is kept as the reference of the next line; a0 starts at -1 (imaginary white element) and the
 * three cases of T.6 are taken in order: pass when b2 < a1, vertical when |a1 - b1| <= 3,
 * else horizontal with the runs a0a1 (from column 0 at the start) and a1a2. A run is
 * make-up 2560 for every full 2560 pixels, then the make-up code of the largest
 * multiple of 64 left, then a terminating code. The code word carries over between
 * lines (FaxBitWriter), so lines are not byte-aligned.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include "src/kq2r01/rio/g4_codec.h"
#include "src/kq2r01/rio/g4_tables.h"
#include "src/kq2r01/rio/tiff_rows.h"

namespace kqrio {

inline void G4LineEncoder::encodeRun(int run, bool black) {
  const FaxCode* makeup = black ? kBlackMakeup : kWhiteMakeup;
  const FaxCode* termin = black ? kBlackTermin : kWhiteTermin;
  while (run >= 2560) {
    bits.put(makeup[40].code, makeup[40].len);
    run -= 2560;
  }
  if (run >= 64) {
    const FaxCode c = makeup[run >> 6];
    bits.put(c.code, c.len);
    run &= 63;
  }
  bits.put(termin[run].code, termin[run].len);
}

void G4LineEncoder::encodeElements(const int32_t* c, const int32_t* r, int columns) {
  int a0 = -1;
  int colour = 0;
  size_t i = 0;
  size_t j = 0;
  while (a0 < columns) {
    while (c[i] <= a0) ++i;
    const int a1 = c[i];
    if (j > 0) --j;
    while (r[j] <= a0) ++j;
    if (static_cast<int>(j & 1) != colour) ++j;
    const int b1 = r[j];
    const int b2 = r[j + 1];
    if (b2 < a1) {
      bits.put(kCodePass.code, kCodePass.len);
      a0 = b2;
      continue;
    }
    const int d = a1 - b1;
    if (d >= -3 && d <= 3) {
      const FaxCode v = d >= 0 ? kCodeVR[d] : kCodeVL[-d];
      bits.put(v.code, v.len);
      a0 = a1;
      colour ^= 1;
      continue;
    }
    const int a2 = c[i + 1];
    bits.put(kCodeHorizontal.code, kCodeHorizontal.len);
    encodeRun(a1 - (a0 < 0 ? 0 : a0), colour != 0);
    encodeRun(a2 - a1, colour == 0);
    a0 = a2;
  }
}

namespace {

// Eight bytes of a packed row as loaded on this processor (byte k in bits 8k..8k+7,
// each byte's first pixel in its top bit) turned into a word whose bit i is pixel i:
// the bits of each byte reversed. The changes of such a word come out lowest first,
// each taken off with one and-with-minus-one, so finding one does not wait for the last.
static_assert(std::endian::native == std::endian::little, "rows are loaded as little-endian words");
inline uint64_t pixelsLowFirst(uint64_t w) {
  w = ((w >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((w & 0x0F0F0F0F0F0F0F0Full) << 4);
  w = ((w >> 2) & 0x3333333333333333ull) | ((w & 0x3333333333333333ull) << 2);
  return ((w >> 1) & 0x5555555555555555ull) | ((w & 0x5555555555555555ull) << 1);
}

}  // namespace

size_t faxRowElements(const uint8_t* row, int columns, std::vector<int32_t>& out) {
  const size_t width = columns > 0 ? static_cast<size_t>(columns) : 0;
  if (out.size() < width + 4) out.resize(width + 4);
  int32_t* const e = out.data();
  size_t n = 0;
  const size_t nbytes = (width + 7) / 8;
  const size_t full = width / 64;  // words wholly inside the row
  uint64_t flip = 0;               // all ones while inside a black run
  // The changes of the word v (bit i: pixel base + i, only the low `valid` bits are the
  // row's); t marks the pixels that differ from the colour before them.
  auto changes = [&](uint64_t v, int base, int valid) {
    uint64_t t = v ^ ((v << 1) | (flip & 1));
    flip = (v >> 63) ? ~uint64_t{0} : 0;
    if (valid < 64) t &= (uint64_t{1} << valid) - 1;
    while (t != 0) {
      e[n++] = base + __builtin_ctzll(t);
      t &= t - 1;
    }
  };
  auto raw = [row](size_t word) {
    uint64_t w;
    std::memcpy(&w, row + word * 8, 8);
    return w;
  };
  size_t k = 0;
  while (k < full) {
    // Words of the colour of the run in progress (all white or all black) hold no change
    // and are passed over four at a time; flip is all zeros or all ones, so the order of
    // the bits does not matter for the comparison.
    while (k + 4 <= full && ((raw(k) ^ flip) | (raw(k + 1) ^ flip) | (raw(k + 2) ^ flip) | (raw(k + 3) ^ flip)) == 0)
      k += 4;
    while (k < full && raw(k) == flip) ++k;
    if (k == full) break;
    changes(pixelsLowFirst(raw(k)), static_cast<int>(k * 64), 64);
    ++k;
  }
  if (full * 8 < nbytes) {
    uint64_t w = 0;
    std::memcpy(&w, row + full * 8, nbytes - full * 8);
    changes(pixelsLowFirst(w), static_cast<int>(full * 64), static_cast<int>(width - full * 64));
  }
  if (n & 1) e[n++] = columns;  // a black run to the column limit closes there
  e[n] = e[n + 1] = e[n + 2] = columns;
  return n;
}

void G4LineEncoder::encodeRow(const uint8_t* row, int columns) {
  codeCurrent(faxRowElements(row, columns, cur_), columns);
}

void G4LineEncoder::encodeLine(const uint16_t* line, size_t cap, int columns,
                               void (*onWide)(long, long)) {
  codeCurrent(faxChangingElements(line, cap, columns, cur_, onWide), columns);
}

void G4LineEncoder::codeCurrent(size_t n, int columns) {
  if (ref_.size() < refCount_ + 4) ref_.resize(refCount_ + 4);
  ref_[refCount_] = ref_[refCount_ + 1] = ref_[refCount_ + 2] = columns;
  encodeElements(cur_.data(), ref_.data(), columns);
  // This line is the reference of the next one.
  std::swap(cur_, ref_);
  refCount_ = n;
}

void G4LineEncoder::finish() {
  bits.put(kCodeEol.code, kCodeEol.len);
  bits.put(kCodeEol.code, kCodeEol.len);
  bits.finish();
}

}  // namespace kqrio
