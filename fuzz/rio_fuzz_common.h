// Shared part of the raster I/O fuzz targets: reads a whole page from memory bytes and
// traps when a reader hands out a line that is not sound (runs out of order, empty, or
// outside the page's columns) or that reaches past its buffer.
#ifndef FUZZ_RIO_FUZZ_COMMON_H
#define FUZZ_RIO_FUZZ_COMMON_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "src/kq2r01/rio/rio.h"
#include "src/kq2r01/rio/rio_module.h"

inline void rio_fuzz_check_line(const RCB* rcb, const sline* s) {
  const sline* limit = s + rcb->slinebytes / 2;
  SlineRuns runs(s, limit);
  int32_t a, e, prev = -1;
  while (runs.next(a, e)) {
    // Runs may touch (tiled bodies split a run at a tile border), never overlap.
    if (a < prev || e <= a || e > rcb->columns) __builtin_trap();
    prev = e;
  }
  if (runs.p + 2 > limit) __builtin_trap();  // no terminator inside the buffer
}

inline void rio_fuzz_read(const uint8_t* data, size_t size, int32_t type) {
  if (size == 0) return;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (f == nullptr) return;
  Stream* s = stream_open(f, "r");
  int32_t error = 0;
  if (RCB* rcb = rioOpenRead(s, type, &error)) {
    for (int row = 0; row < 70000; ++row) {
      const sline* line = rioReadRasterSline(rcb);
      if (line == nullptr) break;
      rio_fuzz_check_line(rcb, line);
      rioRotateSline(rcb);
    }
    rioClose(rcb);
  } else if (error == 0) {
    __builtin_trap();  // a failed open must say why
  }
  stream_close(s);
  std::fclose(f);
}

// Writes the input as lines of a file of the given type and width: the bytes are the
// 16-bit entries of the lines, split at each terminator. The writer must stay inside its
// buffers whatever it is given.
inline void rio_fuzz_write(const uint8_t* data, size_t size, int32_t type, int32_t columns) {
  FILE* f = std::tmpfile();
  if (f == nullptr) return;
  Stream* s = stream_open(f, "w");
  int32_t error = 0;
  if (RCB* rcb = rioOpenWrite(s, columns, type, &error)) {
    rio_set_rows_limit(rcb, 50);
    const int32_t capacity = rcb->slinebytes / 2;
    size_t p = 0;
    while (p + 1 < size) {
      sline* line = rio_get_cur_sline(rcb);
      int32_t n = 0;
      while (p + 1 < size && n + 2 < capacity) {
        const sline v = static_cast<sline>(data[p] << 8 | data[p + 1]);
        p += 2;
        if (v == -1) break;
        line[n++] = v;
      }
      line[n & ~1] = -1;
      line[(n & ~1) + 1] = -1;
      rioWriteRasterSline(rcb);
      rioRotateSline(rcb);
    }
    rioClose(rcb);
  }
  stream_close(s);
  std::fclose(f);
}

#endif
