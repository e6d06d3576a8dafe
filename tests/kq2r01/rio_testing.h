// Helpers of the raster I/O tests: pages as plain lists of runs, written to and read
// from temporary files through the rio layer.
#ifndef TESTS_KQ2R01_RIO_TESTING_H
#define TESTS_KQ2R01_RIO_TESTING_H

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "src/kq2r01/rio/rio.h"
#include "src/kq2r01/rio/rio_module.h"

namespace riotest {

using Bytes = std::vector<uint8_t>;
using Line = std::vector<std::pair<int, int>>;  // runs [start, end)
using Page = std::vector<Line>;

inline FILE* file_with(const Bytes& b) {
  FILE* f = std::tmpfile();
  if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
  std::rewind(f);
  return f;
}

inline Bytes file_bytes(FILE* f) {
  Bytes b;
  std::fflush(f);
  std::rewind(f);
  int c;
  while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
  return b;
}

inline void fill_sline(sline* s, const Line& line) {
  size_t n = 0;
  for (auto [a, e] : line) {
    s[n++] = static_cast<sline>(a);
    s[n++] = static_cast<sline>(e);
  }
  s[n] = s[n + 1] = -1;
}

inline Line sline_runs(const sline* s) {
  Line out;
  SlineRuns runs(s);
  int32_t a, e;
  while (runs.next(a, e)) out.emplace_back(a, e);
  return out;
}

struct Written {
  Bytes bytes;
  int32_t open_error = 0;
  int32_t first_write_error = 0;
  int32_t error = 0;    // the RCB's first error just before close
  int32_t warning = 0;  // the RCB's first warning just before close
  int32_t close_result = 0;
  int32_t stream_close = 1;
};

// Writes page as type with the given width; setup runs after the open (rows limit etc.).
inline Written write_page(int32_t type, int32_t columns, const Page& page,
                          const std::function<void(RCB*)>& setup = {}, bool set_rows = true) {
  Written w;
  FILE* f = std::tmpfile();
  Stream* s = stream_open(f, "w");
  RCB* rcb = rioOpenWrite(s, columns, type, &w.open_error);
  if (rcb != nullptr) {
    if (set_rows) rio_set_rows_limit(rcb, static_cast<int32_t>(page.size()));
    if (setup) setup(rcb);
    for (const Line& line : page) {
      fill_sline(rio_get_cur_sline(rcb), line);
      const int32_t r = rioWriteRasterSline(rcb);
      if (r != 0 && w.first_write_error == 0) w.first_write_error = r;
      rioRotateSline(rcb);
    }
    w.error = rio_get_error(rcb);
    // End-of-page warnings show only after close; peek at them through a copy of the
    // warning taken by the close itself is not possible, so report the pre-close state.
    w.warning = rio_get_warning(rcb);
    w.close_result = rioClose(rcb);
  }
  w.stream_close = stream_close(s);
  w.bytes = file_bytes(f);
  std::fclose(f);
  return w;
}

struct Read {
  int32_t open_error = 0;
  int32_t type = 0;
  int32_t columns = 0, rows = 0;
  double xres = 0, yres = 0;
  Page lines;
  int32_t error = 0;
  int32_t warning = 0;
  int32_t close_result = 0;
  std::string company;
  Bytes extra;
};

// Reads a whole page (at most max_rows lines, stopping at the first null read).
inline Read read_page(const Bytes& bytes, int32_t type, int max_rows = 100000,
                      const std::function<void(RCB*)>& inspect = {}) {
  Read out;
  FILE* f = file_with(bytes);
  Stream* s = stream_open(f, "r");
  RCB* rcb = rioOpenRead(s, type, &out.open_error);
  if (rcb != nullptr) {
    out.type = rcb->intype;
    out.columns = rio_get_column_limit(rcb);
    out.rows = rio_get_rows_limit(rcb);
    out.xres = rio_get_xres(rcb);
    out.yres = rio_get_yres(rcb);
    out.company = rio_get_company(rcb);
    if (rcb->extradata) out.extra.assign(rcb->extradata, rcb->extradata + rcb->extradatalen);
    if (inspect) inspect(rcb);
    for (int i = 0; i < max_rows; ++i) {
      sline* line = rioReadRasterSline(rcb);
      if (line == nullptr) break;
      out.lines.push_back(sline_runs(line));
      rioRotateSline(rcb);
    }
    out.error = rio_get_error(rcb);
    out.warning = rio_get_warning(rcb);
    out.close_result = rioClose(rcb);
  }
  stream_close(s);
  std::fclose(f);
  return out;
}

inline Bytes be16(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) {
    b.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
    b.push_back(static_cast<uint8_t>(x & 0xFF));
  }
  return b;
}

inline Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline void append(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }

inline uint32_t get32(const Bytes& b, size_t off) {
  return (uint32_t(b[off]) << 24) | (uint32_t(b[off + 1]) << 16) | (uint32_t(b[off + 2]) << 8) | b[off + 3];
}

}  // namespace riotest

#endif
