/*
 * pbm.cpp - netpbm bitmaps to and from runs (see pbm.h). 1 is black in both forms.
 * Sizes from the file are checked against the raster limits before any row is sized.
 */
#include "tools/kqraster/pbm.h"

#include <cctype>
#include <cstdint>

#include "src/kq2r01/rio/tiff_rows.h"

namespace kqraster {

namespace {

constexpr long kMaxSide = 65534;

// Next header number, skipping white space and comments; -1 when there is none.
long header_number(FILE* f) {
  int c = std::fgetc(f);
  for (;;) {
    while (c != EOF && std::isspace(c)) c = std::fgetc(f);
    if (c != '#') break;
    while (c != EOF && c != '\n') c = std::fgetc(f);
  }
  if (c == EOF || !std::isdigit(c)) return -1;
  long v = 0;
  while (c != EOF && std::isdigit(c)) {
    v = v * 10 + (c - '0');
    if (v > 1000000) return -1;
    c = std::fgetc(f);
  }
  return v;  // the single white-space byte after the number is consumed
}

// Black runs of a plain row, one byte per pixel (0 or 1).
Runs runs_of(const std::vector<unsigned char>& px) {
  Runs runs;
  const int n = static_cast<int>(px.size());
  for (int x = 0; x < n;) {
    if (!px[static_cast<size_t>(x)]) { ++x; continue; }
    int e = x;
    while (e < n && px[static_cast<size_t>(e)]) ++e;
    runs.emplace_back(x, e);
    x = e;
  }
  return runs;
}

// Black runs of a packed row (the raw form), found 64 pixels at a time.
Runs runs_of_packed(const unsigned char* row, int columns, std::vector<uint16_t>& sline) {
  const size_t n = kqrio::data_to_sline(row, sline.data(), columns, sline.size());
  Runs runs;
  runs.reserve(n / 2);
  for (size_t i = 0; i + 1 < n; i += 2) runs.emplace_back(sline[i], sline[i + 1]);
  return runs;
}

}  // namespace

bool read_pbm(FILE* f, RunImage& image, std::string& error) {
  const int m1 = std::fgetc(f), m2 = std::fgetc(f);
  if (m1 != 'P' || (m2 != '1' && m2 != '4')) return error = "not a PBM file (P1 or P4)", false;
  const long w = header_number(f), h = header_number(f);
  if (w < 1 || h < 0 || w > kMaxSide || h > kMaxSide) return error = "PBM size out of range", false;
  image.columns = static_cast<int>(w);
  image.rows.clear();
  image.rows.reserve(static_cast<size_t>(h));
  if (m2 == '4') {
    // Raw rows are read whole: the reader costs a copy, not a call per pixel.
    const size_t stride = (static_cast<size_t>(w) + 7) / 8;
    std::vector<unsigned char> row(stride);
    std::vector<uint16_t> sline(2 * (static_cast<size_t>(w) + 1) + 2);
    for (long y = 0; y < h; ++y) {
      if (std::fread(row.data(), 1, stride, f) != stride) return error = "PBM file ends early", false;
      image.rows.push_back(runs_of_packed(row.data(), static_cast<int>(w), sline));
    }
    return true;
  }
  std::vector<unsigned char> px(static_cast<size_t>(w));
  for (long y = 0; y < h; ++y) {
    for (long x = 0; x < w; ++x) {
      int c = std::fgetc(f);
      while (c != EOF && c != '0' && c != '1') c = std::fgetc(f);
      if (c == EOF) return error = "PBM file ends early", false;
      px[static_cast<size_t>(x)] = c == '1';
    }
    image.rows.push_back(runs_of(px));
  }
  return true;
}

bool write_pbm(FILE* f, const RunImage& image) {
  std::fprintf(f, "P4\n%d %zu\n", image.columns, image.rows.size());
  std::vector<unsigned char> row(static_cast<size_t>((image.columns + 7) / 8));
  for (const Runs& runs : image.rows) {
    std::fill(row.begin(), row.end(), 0);
    for (auto [a, e] : runs)
      for (int x = a; x < e && x < image.columns; ++x)
        if (x >= 0) row[static_cast<size_t>(x / 8)] = static_cast<unsigned char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
    if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) return false;
  }
  return std::fflush(f) == 0;
}

}  // namespace kqraster
