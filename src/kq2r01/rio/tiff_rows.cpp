/*
 * tiff_rows.cpp - packed bilevel rows to and from slines (see tiff_rows.h).
 *
 * Run finding takes the row 64 pixels at a time as a big-endian word: an all-white word
 * (outside a run) or an all-black word (inside one) is skipped whole, otherwise each
 * change of colour is found with a count of leading zeros. Filling works on the same
 * 64-pixel words: a run inside one word is one masked OR, a longer one ORs its two end
 * words and sets the words between with memset; nothing outside the row is touched.
 */
#include "src/kq2r01/rio/tiff_rows.h"

#include <algorithm>
#include <cstring>

namespace kqrio {

size_t data_to_sline(const uint8_t* data, uint16_t* sline, int columns, size_t cap) {
  size_t n = 0;
  if (cap < 2) return 0;
  const size_t room = cap - 2;
  const size_t nbytes = columns > 0 ? (static_cast<size_t>(columns) + 7) / 8 : 0;
  bool black = false;
  for (size_t byte = 0; byte < nbytes; byte += 8) {
    const uint64_t w = packedRowWord(data, byte, nbytes, columns);
    const int base = static_cast<int>(byte * 8);
    const int valid = std::min(64, columns - base);
    if (w == (black ? ~uint64_t{0} : 0)) continue;
    int pos = 0;
    for (;;) {
      uint64_t t = black ? ~w : w;
      if (pos > 0) t &= ~uint64_t{0} >> pos;
      if (t == 0) break;
      const int p = __builtin_clzll(t);
      if (p >= valid) break;
      if (n >= room) {
        sline[0] = sline[1] = 0xFFFF;
        return 0;
      }
      sline[n++] = static_cast<uint16_t>(base + p);
      black = !black;
      pos = p;
    }
  }
  if (black) {
    if (n >= room) {
      sline[0] = sline[1] = 0xFFFF;
      return 0;
    }
    sline[n++] = static_cast<uint16_t>(columns);
  }
  sline[n] = sline[n + 1] = 0xFFFF;
  return n;
}

namespace {

// ORs the big-endian 64-bit mask m (first pixel in the top bit) into the word at byte
// offset off of a row of nbytes bytes, touching only bytes inside the row.
inline void orWord(uint8_t* data, size_t off, size_t nbytes, uint64_t m) {
  if (off + 8 <= nbytes) {
    uint64_t w;
    std::memcpy(&w, data + off, 8);
    w |= __builtin_bswap64(m);
    std::memcpy(data + off, &w, 8);
    return;
  }
  for (size_t k = 0; k < 8 && off + k < nbytes; ++k) data[off + k] |= static_cast<uint8_t>(m >> (56 - 8 * k));
}

}  // namespace

void sline_to_data(const uint16_t* sline, size_t cap, uint8_t* data, int columns) {
  const uint32_t limit = columns > 0 ? static_cast<uint32_t>(columns) : 0;
  const size_t nbytes = (static_cast<size_t>(limit) + 7) / 8;
  for (size_t i = 0; i + 1 < cap && sline[i] != 0xFFFF; i += 2) {
    const uint32_t s = sline[i];
    const uint32_t e = std::min<uint32_t>(sline[i + 1], limit);
    if (e <= s) continue;
    const uint32_t ws = s >> 6, we = (e - 1) >> 6;
    const uint64_t head = ~uint64_t{0} >> (s & 63);
    const uint64_t tail = ~uint64_t{0} << (63 - ((e - 1) & 63));
    if (ws == we) {
      orWord(data, size_t{ws} * 8, nbytes, head & tail);
      continue;
    }
    orWord(data, size_t{ws} * 8, nbytes, head);
    if (we > ws + 1) std::memset(data + size_t{ws + 1} * 8, 0xFF, size_t{we - ws - 1} * 8);
    orWord(data, size_t{we} * 8, nbytes, tail);
  }
}

}  // namespace kqrio
