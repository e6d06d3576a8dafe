/*
 * g4_decode.cpp - the Group 4 (T.6) line decoder of raster I/O, and the sline-to-
 * changing-elements helper both Group 4 coders share.
 *
 *   faxSlineLength, faxChangingElements   slines as clean changing-element lists
 *   G4LineDecoder::decodeLine             the next coding line against the one before
 *
 * Method. Per mode code one lookup in the 8-bit mode table; per run code one lookup in
 * the 12-bit white or 13-bit black run table (one lookup decodes any code, make-ups
 * loop). The reference line is a list of changing elements with sentinels equal to the
 * column limit, so finding b1 and b2 is a short forward scan: a0 only grows, the
 * candidate steps two elements at a time (elements alternate in colour), and after a
 * vertical code it moves to the neighbouring element (back one for a left code, whose
 * a1 may lie in front of the element before b1). Runs are written straight into the
 * output sline as changing elements: a change to black opens a pair, a change to white
 * closes it; a run of zero length is dropped and runs that meet are joined, so the line
 * written is the true list of changing elements and serves as the next reference. The
 * decoder keeps that list itself; the bit buffer is held in locals while a line is
 * decoded.
 *
 * Positions: a0 starts at -1 (the imaginary white element in front of column 0); the
 * first run of a horizontal code counts from column 0 then. A line is complete when a0
 * reaches the column limit exactly; passing it is undecipherable data. A vertical-left
 * code whose b1 is 0 (nothing to step back from) takes the column limit as b1.
 *
 * A stretch of V0 codes (ones in the bit buffer, where the line repeats the one above)
 * is taken in one step: the reference elements it lands on are copied in a block.
 *
 * An A0 drawing at 400 dpi (13243 x 18720, line work) decodes to packed rows in about
 * 21 ms, about twice as fast as libtiff's codec; a dense page is also about twice as
 * fast (bench/README.md).
 */
#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "src/kq2r01/rio/g4_codec.h"
#include "src/kq2r01/rio/g4_tables.h"

namespace kqrio {

size_t faxSlineLength(const uint16_t* line, size_t cap) {
  size_t n = 0;
  while (n + 1 < cap && line[n] != kSlineEnd) n += 2;
  return n;
}

size_t faxChangingElements(const uint16_t* line, size_t cap, int columns,
                           std::vector<int32_t>& out, void (*onWide)(long, long)) {
  const size_t len = line ? faxSlineLength(line, cap) : 0;
  if (out.size() < len + 4) out.resize(len + 4);
  int32_t* e = out.data();
  size_t n = 0;
  const uint32_t limit = static_cast<uint32_t>(columns);
  for (size_t i = 0; i < len; i += 2) {
    uint32_t s = line[i];
    uint32_t t = line[i + 1];
    if (onWide) {
      if (s > limit) onWide(static_cast<long>(limit), static_cast<long>(s));
      if (t > limit) onWide(static_cast<long>(limit), static_cast<long>(t));
    }
    s = std::min(s, limit);
    t = std::min(t, limit);
    if (t <= s) continue;
    if (n > 0 && static_cast<int32_t>(s) <= e[n - 1]) {
      // Touches or overlaps the run before: one run.
      if (static_cast<int32_t>(t) > e[n - 1]) e[n - 1] = static_cast<int32_t>(t);
      continue;
    }
    e[n++] = static_cast<int32_t>(s);
    e[n++] = static_cast<int32_t>(t);
  }
  e[n] = e[n + 1] = e[n + 2] = columns;
  return n;
}

int32_t G4LineDecoder::decodeElements(int columns, size_t* count) {
  *count = 0;
  if (columns < 1 || columns > 65534) return kFaxBadData;
  const size_t need = static_cast<size_t>(columns) + 8;
  if (ref_.size() < need) {
    ref_.resize(need);
    cur_.resize(need);
  }
  if (columns != columns_) {  // a reference line of another width is no reference
    refCount_ = 0;
    columns_ = columns;
  }
  int32_t* const r = ref_.data() + 1;
  // The first reference element at the column limit: the line's last element when a
  // black run reached the limit, else the sentinel behind the list.
  ptrdiff_t refEnd = static_cast<ptrdiff_t>(refCount_);
  while (refEnd > 0 && r[refEnd - 1] >= columns) --refEnd;
  r[-1] = -2;  // below every a0: lets the b1 scan step back in front of element 0
  r[refCount_] = r[refCount_ + 1] = r[refCount_ + 2] = columns;
  // Changing elements of the coding line go to e[0..n); e[-1] is a sentinel that no
  // position equals. They are strictly ascending inside [0, columns], so at most
  // columns + 1 of them: the array always has room.
  int32_t* const e = cur_.data() + 1;
  e[-1] = -2;
  size_t n = 0;

  // The bit buffer lives in locals for the line (stores to the line would otherwise make
  // the compiler reload it after each one).
  FaxByteSource* const src = bits.source();
  uint64_t acc = bits.acc;
  int nbits = bits.nbits;
  // Inlined wherever it is used: a call would take the address of the locals and keep
  // them in memory through the whole line.
  auto fill = [&]() __attribute__((always_inline)) {
    if (nbits >= 56) return;
    if (src->end - src->cur >= 8) {
      src->cur += FaxBitReader::fillWord(src->cur, acc, nbits);
      return;
    }
    bits.acc = acc;
    bits.nbits = nbits;
    bits.fillSlow();
    acc = bits.acc;
    nbits = bits.nbits;
  };
  auto change = [&](int p) __attribute__((always_inline)) {
    // e[-1] is the sentinel when n is 0; index signed so the address is not wrapped.
    if (e[static_cast<ptrdiff_t>(n) - 1] == p) --n;  // an empty run, or a run meeting the one before
    else e[n++] = p;
  };
  // One run of the given colour: make-up codes, then a terminating code.
  auto run = [&](bool black, int* len) __attribute__((always_inline)) -> int32_t {
    const FaxRunEntry* table = black ? g4BlackRuns.data() : g4WhiteRuns.data();
    const int window = black ? kBlackWindow : kWhiteWindow;
    int total = 0;
    for (;;) {
      if (nbits < kBlackWindow) fill();
      const FaxRunEntry c = table[acc >> (64 - window)];
      if (c.kind >= kRunInvalid) return nbits < window ? kFaxUnexpectedEof : kFaxBadData;
      if (c.len > nbits) return kFaxUnexpectedEof;
      acc <<= c.len;
      nbits -= c.len;
      total += c.run;
      if (c.kind == kRunTermin) break;
      if (total > columns) return kFaxBadData;
    }
    *len = total;
    return kFaxOk;
  };

  int a0 = -1;
  int colour = 0;  // 0 white, 1 black: the colour of the pixels from a0 on
  // r[j] is the b1 candidate: elements at even places turn black, at odd places white,
  // so j's parity always equals the current colour and the scan steps by two.
  ptrdiff_t j = 0;
  int32_t rc = kFaxOk;
  for (;;) {
    // b1: first element right of a0 of the colour opposite to the current one; b2 the
    // element after it.
    while (r[j] <= a0) j += 2;
    const int b1 = r[j];
    const int b2 = r[j + 1];

    // One fill serves a mode code and, mostly, both runs of a horizontal code.
    if (nbits < 32) fill();
    if (static_cast<int64_t>(acc) < 0) {
      // The code 1, vertical 0, the commonest by far: no table, no dispatch. (Past
      // the end of the input the buffer reads zero bits, so a 1 is a real bit.) A run
      // of them (a stretch of the line that repeats the reference, most of a line
      // drawing) is taken in one step: each V0 puts a1 on b1, and since the reference
      // elements ascend strictly, the next b1 is the element after it; the run stops
      // at the column limit.
      const int ones = std::countl_one(acc);  // at most nbits: the bits below are zero
      // Elements from b1 up to the first at the column limit (r[refEnd] and the
      // sentinels after it are the limit).
      const ptrdiff_t reach = j <= refEnd ? refEnd - j + 1 : 1;
      const int taken = static_cast<int>(std::min<ptrdiff_t>(ones, reach));
      // The first may meet the last element written; the others follow it strictly.
      change(b1);
      std::memcpy(e + n, r + j + 1, static_cast<size_t>(taken - 1) * sizeof(int32_t));
      n += static_cast<size_t>(taken - 1);
      j += taken;
      const int p = r[j - 1];
      acc = taken >= 64 ? 0 : acc << taken;
      nbits -= taken;
      a0 = p;
      colour ^= taken & 1;
      if (a0 >= columns) {
        if (a0 > columns) rc = kFaxBadData;
        break;
      }
      continue;
    }
    const G4ModeEntry m = g4ModeTable[acc >> 56];
    if (m.len > nbits) {
      rc = kFaxUnexpectedEof;
      break;
    }
    const int floor0 = a0 < 0 ? 0 : a0;
    int a1;
    switch (m.mode) {
      case kG4V0:
        a1 = b1;
        goto vertical;
      case kG4VR1:
      case kG4VR2:
      case kG4VR3:
        if (b1 >= columns) {
          rc = kFaxBadData;
          break;
        }
        a1 = b1 + (m.mode - kG4V0);
        if (a1 > columns) {
          rc = kFaxBadData;
          break;
        }
        goto vertical;
      case kG4VL1:
      case kG4VL2:
      case kG4VL3:
        a1 = (b1 == 0 ? columns : b1) - (m.mode - kG4VL1 + 1);
        if (a1 < floor0) {
          rc = kFaxBadData;
          break;
        }
      vertical:
        acc <<= m.len;
        nbits -= m.len;
        change(a1);
        // The colour flips: the candidate moves to the neighbouring element, back
        // for a left code (a1 may lie in front of the element before b1).
        j += m.mode >= kG4VL1 ? -1 : 1;
        a0 = a1;
        colour ^= 1;
        break;
      case kG4Pass:
        acc <<= m.len;
        nbits -= m.len;
        a0 = b2;
        j += 2;
        break;
      case kG4Horizontal: {
        acc <<= m.len;
        nbits -= m.len;
        int run1 = 0, run2 = 0;
        rc = run(colour != 0, &run1);
        if (rc == kFaxOk) rc = run(colour == 0, &run2);
        if (rc != kFaxOk) break;
        const int p1 = floor0 + run1;
        const int p2 = p1 + run2;
        if (p2 > columns) {
          rc = kFaxBadData;
          break;
        }
        change(p1);
        change(p2);
        a0 = p2;
        break;
      }
      case kG4Extension:
        if (nbits < 10) {
          rc = kFaxUnexpectedEof;
          break;
        }
        rc = ((acc >> 54) & 7) == 7 ? kFaxExtension : kFaxBadData;
        break;
      default:  // seven zero bits: EOL or the end-of-facsimile-block
        rc = kFaxEndOfPage;
        break;
    }
    if (rc != kFaxOk) break;
    if (a0 >= columns) {
      if (a0 > columns) rc = kFaxBadData;
      break;
    }
  }
  bits.acc = acc;
  bits.nbits = nbits;
  if (rc != kFaxOk) return rc;
  // A black run that reaches the column limit closes there.
  if (n & 1) change(columns);
  *count = n;
  return kFaxOk;
}

void G4LineDecoder::acceptLine(size_t n) {
  // This line is the reference of the next one.
  std::swap(ref_, cur_);
  refCount_ = n;
}

int32_t G4LineDecoder::decodeLine(int columns, uint16_t* out, size_t outCap, size_t* count) {
  *count = 0;
  if (outCap >= 2) out[0] = out[1] = kSlineEnd;
  if (outCap < 2) return kFaxBadData;
  size_t n = 0;
  const int32_t rc = decodeElements(columns, &n);
  if (rc != kFaxOk) return rc;
  if (n + 2 > outCap) return kFaxBadData;
  const int32_t* const e = cur_.data() + 1;
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(e[i]);
  out[n] = out[n + 1] = kSlineEnd;
  *count = n;
  acceptLine(n);
  return kFaxOk;
}

namespace {

// Stores the big-endian 64-bit word v (first pixel in the top bit) at word index k of a
// packed row of nbytes bytes, writing only bytes inside the row.
inline void storeRowWord(uint8_t* row, size_t k, size_t nbytes, uint64_t v) {
  const size_t off = k * 8;
  if (off + 8 <= nbytes) {
    v = __builtin_bswap64(v);
    std::memcpy(row + off, &v, 8);
    return;
  }
  for (size_t b = 0; off + b < nbytes; ++b) row[off + b] = static_cast<uint8_t>(v >> (56 - 8 * b));
}

}  // namespace

namespace {

// A row of few runs: white stretches as whole zero words, runs as whole black words
// with masks at their ends.
void writeRuns(const int32_t* e, size_t n, int columns, uint8_t* row) {
  const size_t nbytes = (static_cast<size_t>(columns) + 7) / 8;
  const size_t nwords = (nbytes + 7) / 8;
  constexpr uint64_t kAll = ~uint64_t{0};
  size_t k = 0;      // the word being built
  uint64_t cur = 0;  // its pixels so far
  for (size_t i = 0; i + 1 < n; i += 2) {
    const size_t s = static_cast<size_t>(e[i]);
    const size_t t = static_cast<size_t>(e[i + 1]);  // s < t <= columns
    const size_t ws = s >> 6;
    const size_t we = (t - 1) >> 6;
    if (ws > k) {
      // White words between the last run and this one, written whole.
      storeRowWord(row, k, nbytes, cur);
      ++k;
      // ws < nwords: whole words; short gaps stored in line, long ones cleared at once.
      if (ws - k <= 8) {
        for (size_t g = k; g < ws; ++g) std::memset(row + g * 8, 0, 8);
      } else {
        std::memset(row + k * 8, 0, (ws - k) * 8);
      }
      k = ws;
      cur = 0;
    }
    const uint64_t head = kAll >> (s & 63);
    const uint64_t tail = kAll << (63 - ((t - 1) & 63));
    if (we == ws) {
      cur |= head & tail;
      continue;
    }
    storeRowWord(row, k, nbytes, cur | head);
    for (++k; k < we; ++k) storeRowWord(row, k, nbytes, kAll);
    cur = tail;
  }
  storeRowWord(row, k, nbytes, cur);
  ++k;
  if (k < nwords) {
    const size_t off = k * 8;
    std::memset(row + off, 0, nbytes - off);
  }
}

// A row of many short runs: each changing element flips one bit of a scratch row and a
// prefix XOR along the row turns the flips into pixels, with no branch per run. The
// scratch row is left zero again. The prefix XOR of a word (every bit the XOR of itself
// and the bits before it, the first pixel in the top bit) is a carry-less multiply by
// all ones where the processor has one, else six shift steps; the same pixels.
inline void scatterFlips(const int32_t* e, size_t n, size_t nwords, uint64_t* flips) {
  for (size_t i = 0; i < n; ++i) {
    const uint32_t x = static_cast<uint32_t>(e[i]);
    flips[x >> 6] ^= (uint64_t{1} << 63) >> (x & 63);
  }
  flips[nwords] = 0;  // an element at the column limit closes the last run only
}

// Stores the prefix XOR w of word k, continued from the colour the word before ended
// in (carry, all ones for black).
inline void storeFlipWord(uint8_t* row, size_t k, size_t nbytes, uint64_t w, uint64_t& carry) {
  w ^= carry;
  carry = 0 - (w & 1);
  storeRowWord(row, k, nbytes, w);
}

void writeFlipsPlain(const int32_t* e, size_t n, int columns, uint8_t* row, uint64_t* flips) {
  const size_t nbytes = (static_cast<size_t>(columns) + 7) / 8;
  const size_t nwords = (nbytes + 7) / 8;
  scatterFlips(e, n, nwords, flips);
  uint64_t carry = 0;
  for (size_t k = 0; k < nwords; ++k) {
    uint64_t w = flips[k];
    flips[k] = 0;
    w ^= w >> 1;
    w ^= w >> 2;
    w ^= w >> 4;
    w ^= w >> 8;
    w ^= w >> 16;
    w ^= w >> 32;
    storeFlipWord(row, k, nbytes, w, carry);
  }
}

#if defined(__x86_64__)
__attribute__((target("pclmul,sse4.1"))) void writeFlipsMultiply(const int32_t* e, size_t n, int columns,
                                                                 uint8_t* row, uint64_t* flips) {
  const size_t nbytes = (static_cast<size_t>(columns) + 7) / 8;
  const size_t nwords = (nbytes + 7) / 8;
  scatterFlips(e, n, nwords, flips);
  uint64_t carry = 0;
  const __m128i ones = _mm_set1_epi64x(-1);
  for (size_t k = 0; k < nwords; ++k) {
    const uint64_t w = flips[k];
    flips[k] = 0;
    // Bits 63..126 of w times 2^64 - 1 are the XORs of each bit and all above it.
    const __m128i p = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(w)), ones, 0);
    const uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(p));
    const uint64_t hi = static_cast<uint64_t>(_mm_extract_epi64(p, 1));
    storeFlipWord(row, k, nbytes, (hi << 1) | (lo >> 63), carry);
  }
}
bool canMultiply() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}
#else
void writeFlipsMultiply(const int32_t* e, size_t n, int columns, uint8_t* row, uint64_t* flips) {
  writeFlipsPlain(e, n, columns, row, flips);
}
bool canMultiply() { return false; }
#endif
bool haveMultiply = canMultiply();

void writeFlips(const int32_t* e, size_t n, int columns, uint8_t* row, uint64_t* flips) {
  if (haveMultiply) writeFlipsMultiply(e, n, columns, row, flips);
  else writeFlipsPlain(e, n, columns, row, flips);
}

}  // namespace

bool faxRowsUseMultiply(bool allowed) {
  const bool was = haveMultiply;
  haveMultiply = allowed && canMultiply();
  return was;
}

void faxElementsToRow(const int32_t* e, size_t n, int columns, uint8_t* row, uint64_t* flips) {
  const size_t nwords = (static_cast<size_t>(columns) + 63) / 64;
  if (n > nwords) writeFlips(e, n, columns, row, flips);
  else writeRuns(e, n, columns, row);
}

int32_t G4LineDecoder::decodeRow(int columns, uint8_t* row) {
  size_t n = 0;
  const int32_t rc = decodeElements(columns, &n);
  if (rc != kFaxOk) return rc;
  const size_t flipWords = static_cast<size_t>(columns) / 64 + 2;
  if (flips_.size() < flipWords) flips_.resize(flipWords, 0);
  faxElementsToRow(cur_.data() + 1, n, columns, row, flips_.data());
  acceptLine(n);
  return kFaxOk;
}

}  // namespace kqrio
