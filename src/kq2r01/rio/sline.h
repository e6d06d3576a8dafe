/*
 * sline.h - the scanline form that raster I/O, the picture engine and recognition share.
 *
 * An sline is an array of 16-bit column numbers taken in pairs (start, end): a black run
 * from start to end - 1, pairs ascending, the line ended by the pair (-1, -1). Inside raster
 * I/O the numbers are read as unsigned 16-bit values, so a line may reach 65534 columns;
 * a pair (0xFFFF, k) with k below 0xFFFF is a segment marker, after which columns count
 * from k x 65535 (lines wider than 65534 columns). SlineRuns walks an sline with the
 * markers resolved into absolute 32-bit columns.
 *
 * Buffer size for a line of c columns (rio_sline_bytes): 2(c + 1) bytes for the c + 1
 * starts and ends that such a line can hold, 4 bytes per 65535 columns for markers, and
 * 4 bytes for the terminator.
 */
#ifndef KQ2R01_RIO_SLINE_H
#define KQ2R01_RIO_SLINE_H

#include <cstdint>

typedef int16_t sline;

constexpr uint16_t kSlineEnd = 0xFFFF;      // first entry of a terminator or marker
constexpr int32_t kSlineSegment = 65535;    // columns per marker segment

// Bytes of an sline buffer for a line of columns; -1 when columns is negative or the size
// would not fit a 32-bit count.
constexpr int64_t rio_sline_bytes(int64_t columns) {
  if (columns < 0) return -1;
  const int64_t n = 2 * (columns + 1) + 4 * (columns / 65535) + 4;
  return n > 0x7FFFFFF0 ? -1 : n;
}

inline uint16_t sline_u(sline v) { return static_cast<uint16_t>(v); }

// Walks the runs of an sline, resolving segment markers. limit, when not null, is one
// past the last entry that may be read: a line without a terminator before it ends there.
struct SlineRuns {
  const sline* p;
  const sline* limit;
  int32_t base = 0;

  explicit SlineRuns(const sline* s, const sline* lim = nullptr) : p(s), limit(lim) {}

  // Next run as absolute [start, end); false at the terminator (or the limit).
  bool next(int32_t& start, int32_t& end) {
    for (;;) {
      if (p == nullptr || (limit != nullptr && p + 2 > limit)) return false;
      const uint16_t a = sline_u(p[0]);
      const uint16_t b = sline_u(p[1]);
      p += 2;
      if (a == kSlineEnd) {
        if (b == kSlineEnd) { p -= 2; return false; }
        // A segment no 32-bit column can reach ends the line.
        if (static_cast<int64_t>(b) * kSlineSegment > 0x7FFF0000) return false;
        base = static_cast<int32_t>(b) * kSlineSegment;
        continue;
      }
      start = base + a;
      end = base + b;
      return true;
    }
  }
};

#endif
