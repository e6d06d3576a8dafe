// Shared helpers of the codec tests: pictures as slines, random drawings, memory byte
// sources and sinks for the facsimile coders, and libtiff as the outside judge.
#ifndef TESTS_KQ2R01_CODEC_SUPPORT_H
#define TESTS_KQ2R01_CODEC_SUPPORT_H

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "src/kq2r01/rio/g4_codec.h"

namespace codectest {

using Sline = std::vector<uint16_t>;  // entries without the terminator
using Picture = std::vector<Sline>;

inline std::vector<uint8_t> packRow(const Sline& s, int columns) {
  std::vector<uint8_t> row((columns + 7) / 8, 0);
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    for (int x = s[i]; x < s[i + 1]; ++x) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  return row;
}

inline Sline unpackRow(const uint8_t* row, int columns, bool setIsBlack = true) {
  Sline s;
  bool black = false;
  for (int x = 0; x < columns; ++x) {
    bool b = ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0;
    if (!setIsBlack) b = !b;
    if (b != black) {
      s.push_back(static_cast<uint16_t>(x));
      black = b;
    }
  }
  if (black) s.push_back(static_cast<uint16_t>(columns));
  return s;
}

// A random drawing: each row is a jittered copy of the one above (so every vertical
// code and pass code occurs) or, now and then, fresh runs of mixed lengths, some past
// 2560 pixels.
inline Picture randomPicture(std::mt19937& rng, int columns, int rows, double density = 0.5) {
  Picture p;
  Sline prev;
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int y = 0; y < rows; ++y) {
    Sline s;
    if (y == 0 || uni(0, 9) == 0) {
      int x = uni(0, 1) ? 0 : uni(0, std::min(columns, 40));
      while (x < columns) {
        int kind = uni(0, 9);
        int len = kind < 5 ? uni(1, 8) : kind < 8 ? uni(1, 200) : uni(64, 6000);
        int end = std::min(columns, x + len);
        if (std::uniform_real_distribution<double>(0, 1)(rng) < density) {
          s.push_back(static_cast<uint16_t>(x));
          s.push_back(static_cast<uint16_t>(end));
        }
        x = end + uni(1, kind < 5 ? 8 : 3000);
      }
    } else {
      int last = -1;
      for (size_t i = 0; i + 1 < prev.size(); i += 2) {
        int a = prev[i] + uni(-3, 3), b = prev[i + 1] + uni(-3, 3);
        if (uni(0, 30) == 0) continue;
        a = std::max(a, last + 1);
        b = std::min(b, columns);
        if (a < 0) a = 0;
        if (b <= a) continue;
        s.push_back(static_cast<uint16_t>(a));
        s.push_back(static_cast<uint16_t>(b));
        last = b;
      }
    }
    p.push_back(s);
    prev = s;
  }
  return p;
}

// Memory source over a byte vector.
struct MemSource {
  kqrio::FaxByteSource src;
  explicit MemSource(const std::vector<uint8_t>& bytes) {
    src.cur = bytes.data();
    src.end = bytes.data() + bytes.size();
  }
};

// Memory sink appending to a byte vector.
struct MemSink {
  kqrio::FaxByteSink sink;
  std::vector<uint8_t> bytes;
  uint8_t block[64];
  MemSink() {
    sink.cur = block;
    sink.end = block + sizeof block;
    sink.context = this;
    sink.flush = [](kqrio::FaxByteSink* s) {
      auto* self = static_cast<MemSink*>(s->context);
      self->bytes.insert(self->bytes.end(), self->block, s->cur);
      s->cur = self->block;
      return true;
    };
  }
  std::vector<uint8_t> take() {
    sink.flush(&sink);
    return bytes;
  }
};

inline std::vector<uint16_t> withEnd(const Sline& s) {
  std::vector<uint16_t> v(s);
  v.push_back(0xFFFF);
  v.push_back(0xFFFF);
  return v;
}

// Our Group 4 body of a picture; reverse stores each byte least significant bit first.
inline std::vector<uint8_t> ourG4(const Picture& p, int columns, bool reverse) {
  MemSink out;
  kqrio::G4LineEncoder enc;
  enc.bits.attach(&out.sink, reverse);
  enc.startPage();
  for (const Sline& s : p) {
    std::vector<uint16_t> cur = withEnd(s);
    enc.encodeLine(cur.data(), cur.size(), columns);
  }
  enc.finish();
  return out.take();
}

// Decodes rows lines of a body stored most significant bit first; rc of the first
// failure (0 when all rows decoded).
inline int32_t ourG4Decode(const std::vector<uint8_t>& body, int columns, int rows, Picture* p) {
  MemSource in(body);
  kqrio::G4LineDecoder dec;
  dec.bits.attach(&in.src);
  dec.bits.reset();
  size_t cap = 2 * (columns + 1) + 4;
  std::vector<uint16_t> a(cap, 0xFFFF);
  dec.startPage();
  for (int y = 0; y < rows; ++y) {
    size_t n = 0;
    int32_t rc = dec.decodeLine(columns, a.data(), a.size(), &n);
    if (rc != 0) return rc;
    p->push_back(Sline(a.begin(), a.begin() + static_cast<long>(n)));
  }
  return 0;
}

inline std::string tempPath(const std::string& name) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/kqcodecXXXXXX";
    const char* d = mkdtemp(tmpl);
    dir = d ? d : "/tmp";
  }
  return dir + "/" + name;
}

inline void silenceTiff() {
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
}

// libtiff decodes a raw Group 4 body of ours, wrapped as the one strip of a TIFF.
inline bool tiffDecodesBody(const std::vector<uint8_t>& body, int columns, int rows,
                            bool lsbFirst, Picture* p) {
  silenceTiff();
  std::string path = tempPath("wrap.tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(columns));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rows));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_FILLORDER, lsbFirst ? FILLORDER_LSB2MSB : FILLORDER_MSB2LSB);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rows));
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(body.data()),
                        static_cast<tmsize_t>(body.size())) < 0) {
    TIFFClose(t);
    return false;
  }
  TIFFClose(t);
  t = TIFFOpen(path.c_str(), "r");
  if (!t) return false;
  std::vector<uint8_t> row(TIFFScanlineSize(t));
  bool ok = true;
  for (int y = 0; y < rows && ok; ++y) {
    ok = TIFFReadScanline(t, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    if (ok) p->push_back(unpackRow(row.data(), columns));
  }
  TIFFClose(t);
  return ok;
}

// libtiff codes a picture as one Group 4 strip; the raw strip bytes (most significant
// bit first).
inline std::vector<uint8_t> tiffG4Strip(const Picture& p, int columns) {
  silenceTiff();
  std::string path = tempPath("lib.tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return {};
  const int rows = static_cast<int>(p.size());
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(columns));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rows));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rows));
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  for (int y = 0; y < rows; ++y) {
    std::vector<uint8_t> row = packRow(p[y], columns);
    TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0);
  }
  TIFFClose(t);
  t = TIFFOpen(path.c_str(), "r");
  if (!t) return {};
  tmsize_t size = TIFFRawStripSize(t, 0);
  std::vector<uint8_t> raw(size > 0 ? static_cast<size_t>(size) : 0);
  if (size > 0) TIFFReadRawStrip(t, 0, raw.data(), size);
  TIFFClose(t);
  return raw;
}

inline std::string runCommand(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  pclose(f);
  return out;
}

}  // namespace codectest

#endif
