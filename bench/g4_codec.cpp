// Group 4 decoding and encoding of raster I/O side by side with libtiff's own Group 4
// codec on the same pixels: an A0 drawing at 400 dpi (13243 x 18720, sparse line work)
// and a dense A4 page at 600 dpi (4960 x 7016). Results and ratios: bench/README.md.
//
//   Decode/Ours/*         body -> slines (the form every reader of the system gets)
//   Decode/OursToRows/*   body -> slines -> packed rows (libtiff's output form), the
//                         route before the decoder wrote rows itself
//   Decode/OursRows/*     body -> packed rows straight (G4LineDecoder::decodeRow)
//   Decode/Libtiff/*      TIFFReadEncodedStrip of one strip holding the whole picture
//   Encode/Ours/*         slines -> body
//   Encode/OursFromRows/* packed rows -> slines -> body (libtiff's input form)
//   Encode/OursRows/*     packed rows -> body straight (G4LineEncoder::encodeRow)
//   Encode/Libtiff/*      TIFFWriteEncodedStrip of the whole picture as one strip (the
//                         memory file's opening, tags and closing not timed)
// Both encoders write their coded bytes into a memory buffer reserved beforehand.
// Both decoders read the same strip (the one libtiff wrote).
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratios.h"
#include "src/kq2r01/rio/g4_codec.h"
#include "src/kq2r01/rio/tiff_rows.h"

namespace {

// One bit a pixel, the leftmost pixel in the top bit, a set bit black. Rows are padded to whole
// bytes: 13243 pixels take 1656 bytes, leaving 5 spare bits. The drawing methods go through set,
// which refuses x >= w, so the spare bits stay 0. The benchmarks compare whole buffers, padding
// included, and rely on that.
struct Bitmap {
  int w = 0, h = 0, stride = 0;
  std::vector<uint8_t> bits;
  Bitmap(int width, int height) : w(width), h(height), stride((width + 7) / 8) {
    bits.assign(static_cast<size_t>(stride) * h, 0);
  }
  void set(int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    // For x = 10 this is byte 1 of the row and mask 0x80 >> 2 = 0x20.
    bits[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
  // x1 and y1 are exclusive. The clipping is done in the loop bounds, so a rectangle partly or
  // wholly outside the picture costs no steps there.
  void rect(int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) set(x, y);
  }
  void brush(int x, int y, int r) { rect(x - r, y - r, x + r + 1, y + r + 1); }
  // Stamps the brush n + 1 times, one pixel a step along the longer axis, so the stroke has no
  // gaps. When both ends are the same point n is 0; max(n, 1) then avoids a division by zero and
  // one stamp is left.
  void line(int x0, int y0, int x1, int y1, int r) {
    int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) brush(x0 + (x1 - x0) * i / std::max(n, 1), y0 + (y1 - y0) * i / std::max(n, 1), r);
  }
  void circle(int cx, int cy, int rad, int r) {
    // 6.3 is a little more than 2 pi, so neighbouring stamps lie no more than about a pixel apart
    // along the circle: radius 1500 takes about 9450 stamps for a circumference of about 9425.
    int n = static_cast<int>(6.3 * rad) + 1;
    for (int i = 0; i < n; ++i) {
      double a = 2 * M_PI * i / n;
      brush(cx + static_cast<int>(rad * std::cos(a)), cy + static_cast<int>(rad * std::sin(a)), r);
    }
  }
  const uint8_t* row(int y) const { return bits.data() + static_cast<size_t>(y) * stride; }
};

Bitmap sparseDrawing() {
  Bitmap b(13243, 18720);
  // The fixed seed gives the same picture on each run of one build. The standard fixes neither the
  // algorithm of uniform_int_distribution nor the order in which a call's arguments are evaluated,
  // so another toolchain may draw other lines; compare coded sizes only within one build. Adding
  // or moving a draw changes everything drawn after it.
  std::mt19937 rng(42);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // The frame: four bars 8 pixels thick, 200 pixels in from each edge (13243 - 200 = 13043, 18720
  // - 200 = 18520). The limits used below keep the line work inside it.
  b.rect(200, 200, 13043, 208);
  b.rect(200, 18512, 13043, 18520);
  b.rect(200, 200, 208, 18520);
  b.rect(13035, 200, 13043, 18520);
  for (int i = 0; i < 400; ++i) {
    int x = uni(300, 12000), y = uni(300, 18400), t = uni(2, 6);
    b.rect(x, y, std::min(x + uni(200, 5000), 12990), y + t);
  }
  for (int i = 0; i < 400; ++i) {
    int x = uni(300, 12900), y = uni(300, 17000), t = uni(2, 6);
    b.rect(x, y, x + t, std::min(y + uni(200, 5000), 18450));
  }
  for (int i = 0; i < 150; ++i) {
    int x = uni(300, 12900), y = uni(300, 18400);
    b.line(x, y, std::clamp(x + uni(-2000, 2000), 300, 12900), std::clamp(y + uni(-2000, 2000), 300, 18400), 1);
  }
  // Centres are at least 2000 from the left and top and radii at most 1500, so the circles are
  // never cut off by the picture's edge.
  for (int i = 0; i < 80; ++i) b.circle(uni(2000, 11000), uni(2000, 16000), uni(40, 1500), 1);
  for (int i = 0; i < 4000; ++i) {  // lettering: small strokes in boxes of 24 x 36
    int x = uni(300, 12900), y = uni(300, 18400);
    for (int k = 0; k < 3; ++k) b.line(x + uni(0, 24), y + uni(0, 36), x + uni(0, 24), y + uni(0, 36), 1);
  }
  return b;
}

// Hashes the coordinates of each 3 x 3 pixel cell, so the nine pixels of a cell share one colour
// and runs are short. No random generator is involved: the page is the same on every platform.
Bitmap densePage() {
  Bitmap b(4960, 7016);
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x) {
      // Unsigned arithmetic, meant to wrap at 32 bits; a signed type would overflow here.
      uint32_t k = static_cast<uint32_t>(x / 3) * 2654435761u ^ static_cast<uint32_t>(y / 3) * 40503u;
      k ^= k >> 13;
      k *= 0x5bd1e995u;
      k ^= k >> 15;
      // The low byte is below 110 for 110 of its 256 values, so about 43% of the cells are black.
      if ((k & 255) < 110) b.set(x, y);
    }
  return b;
}

// An in-memory file for libtiff.
struct MemFile {
  std::vector<uint8_t> data;
  size_t pos = 0;
  static tmsize_t read(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    // The inner min makes the remainder 0 when pos is at or past the end; a plain size - pos would
    // wrap to a huge count.
    size_t k = std::min(static_cast<size_t>(n), f->data.size() - std::min(f->pos, f->data.size()));
    std::memcpy(buf, f->data.data() + f->pos, k);
    f->pos += k;
    return static_cast<tmsize_t>(k);
  }
  static tmsize_t write(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    // Grows the file only when the write passes its end, since libtiff also goes back to overwrite
    // bytes already written, such as the header's directory offset. A gap left by a seek past the
    // end is filled with zeros by resize.
    if (f->pos + n > f->data.size()) f->data.resize(f->pos + n);
    std::memcpy(f->data.data() + f->pos, buf, static_cast<size_t>(n));
    f->pos += n;
    return n;
  }
  static toff_t seek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemFile*>(h);
    size_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->data.size();
    f->pos = base + off;
    return f->pos;
  }
  // Keeps data, so a file written and closed can be opened again for reading.
  static int close(thandle_t) { return 0; }
  static toff_t size(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
  // 0 tells libtiff that the file cannot be mapped, so it fetches the coded bytes through read.
  static int map(thandle_t, void**, toff_t*) { return 0; }
  static void unmap(thandle_t, void*, toff_t) {}
  // The handle given to libtiff is this object's address, so it must not move or die while the
  // TIFF is open. Opening for writing only rewinds; old bytes stay unless the caller clears data
  // first.
  TIFF* open(const char* mode) {
    pos = 0;
    return TIFFClientOpen("mem", mode, this, read, write, seek, close, size, map, unmap);
  }
};

void tiffTags(TIFF* t, int w, int h) {
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  // As many rows to a strip as the picture has makes it one strip, which is why strip 0 is the
  // whole picture everywhere here.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(h));
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
}

struct Fixture {
  Bitmap bm;
  std::vector<std::vector<uint16_t>> slines;  // terminated
  MemFile tiff;                              // the picture coded by libtiff
  std::vector<uint8_t> strip;                // its raw Group 4 strip
  explicit Fixture(Bitmap b) : bm(std::move(b)) {
    // These handlers belong to the whole process: from here on libtiff prints nothing, and
    // failures show only in return values.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    // Room for two entries a pixel and a few over: 9926 at width 4960. The decoding and encoding
    // runs size their line buffers by the same formula.
    size_t cap = 2 * (bm.w + 1) + 4;
    std::vector<uint16_t> s(cap);
    for (int y = 0; y < bm.h; ++y) {
      size_t n = kqrio::data_to_sline(bm.row(y), s.data(), bm.w, cap);
      // Two entries beyond the returned count are copied so that the terminator goes with the
      // line. The vector's size is later the capacity passed to encodeLine.
      slines.emplace_back(s.begin(), s.begin() + static_cast<long>(n) + 2);
    }
    TIFF* t = tiff.open("w");
    tiffTags(t, bm.w, bm.h);
    TIFFWriteEncodedStrip(t, 0, bm.bits.data(), static_cast<tmsize_t>(bm.bits.size()));
    // Closing writes the directory, without which the file could not be opened for reading below.
    TIFFClose(t);
    t = tiff.open("r");
    strip.resize(static_cast<size_t>(TIFFRawStripSize(t, 0)));
    TIFFReadRawStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFClose(t);
  }
};

// Both pictures are built on the first call, whichever is asked for. The benchmarks call this
// before their timed loops, so the building is not measured.
Fixture& fixture(int which) {
  static Fixture sparse(sparseDrawing());
  static Fixture dense(densePage());
  return which == 0 ? sparse : dense;
}

// The coded bytes gathered in memory, as libtiff's peer writes its strip into its memory
// file: both sides end with the whole body in a buffer that was reserved beforehand.
struct MemorySink {
  kqrio::FaxByteSink sink;
  uint8_t block[16384];
  std::vector<uint8_t>* out;
  size_t total = 0;
  explicit MemorySink(std::vector<uint8_t>* to) : out(to) {
    out->clear();
    sink.cur = block;
    sink.end = block + sizeof block;
    // The sink points back at this object and into its block, so a MemorySink must not be copied
    // or moved.
    sink.context = this;
    sink.flush = [](kqrio::FaxByteSink* s) {
      auto* self = static_cast<MemorySink*>(s->context);
      self->out->insert(self->out->end(), self->block, s->cur);
      self->total = self->out->size();
      s->cur = self->block;
      return true;
    };
  }
};

// A decoder at the start of the fixture's strip.
void startDecoder(Fixture& f, kqrio::FaxByteSource& src, kqrio::G4LineDecoder& dec) {
  // src is handed over by address and must live as long as dec. Each pass needs a fresh start
  // here, because Group 4 codes a line against the one above it, so decoding can only begin at the
  // first line.
  src.cur = f.strip.data();
  src.end = f.strip.data() + f.strip.size();
  dec.bits.attach(&src);
  dec.startPage();
}

void decodeOurs(benchmark::State& state, bool toRows) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  size_t cap = 2 * (f.bm.w + 1) + 4;
  std::vector<uint16_t> a(cap);
  std::vector<uint8_t> rows(toRows ? f.bm.bits.size() : 0);
  for (auto _ : state) {
    kqrio::FaxByteSource src;
    kqrio::G4LineDecoder dec;
    startDecoder(f, src, dec);
    // Cleared inside the timed loop, so the clearing counts as part of this route's cost.
    if (toRows) std::memset(rows.data(), 0, rows.size());
    for (int y = 0; y < f.bm.h; ++y) {
      size_t n;
      if (dec.decodeLine(f.bm.w, a.data(), cap, &n) != 0) state.SkipWithError("decode");
      if (toRows) kqrio::sline_to_data(a.data(), cap, rows.data() + static_cast<size_t>(y) * f.bm.stride, f.bm.w);
    }
    benchmark::DoNotOptimize(a.data());
  }
  // Checked once after the loop, outside the timing, on the rows the last pass left.
  if (toRows && rows != f.bm.bits) state.SkipWithError("pixels differ");
  state.counters["bytes"] = static_cast<double>(f.strip.size());
}

void BM_DecodeOursRows(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  std::vector<uint8_t> rows(f.bm.bits.size(), 0x5A);  // no clearing: the decoder writes every byte
  for (auto _ : state) {
    kqrio::FaxByteSource src;
    kqrio::G4LineDecoder dec;
    startDecoder(f, src, dec);
    for (int y = 0; y < f.bm.h; ++y)
      if (dec.decodeRow(f.bm.w, rows.data() + static_cast<size_t>(y) * f.bm.stride) != 0) state.SkipWithError("decode");
    benchmark::DoNotOptimize(rows.data());
  }
  if (rows != f.bm.bits) state.SkipWithError("pixels differ");
  state.counters["bytes"] = static_cast<double>(f.strip.size());
}

void BM_DecodeOurs(benchmark::State& state) { decodeOurs(state, false); }
void BM_DecodeOursToRows(benchmark::State& state) { decodeOurs(state, true); }

void BM_DecodeLibtiff(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  TIFF* t = f.tiff.open("r");
  std::vector<uint8_t> rows(f.bm.bits.size());
  for (auto _ : state) {
    if (TIFFReadEncodedStrip(t, 0, rows.data(), static_cast<tmsize_t>(rows.size())) < 0)
      state.SkipWithError("libtiff decode");
    benchmark::DoNotOptimize(rows.data());
  }
  if (rows != f.bm.bits) state.SkipWithError("pixels differ");
  TIFFClose(t);
}

void encodeOurs(benchmark::State& state, bool fromRows) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  size_t cap = 2 * (f.bm.w + 1) + 4;
  std::vector<uint16_t> a(cap);
  std::vector<uint8_t> body;
  // Clearing a vector keeps its capacity, so as long as the body fits in this reserve no pass pays
  // for a reallocation.
  body.reserve(f.strip.size() * 2 + 4096);
  size_t out = 0;
  for (auto _ : state) {
    MemorySink sink(&body);
    kqrio::G4LineEncoder enc;
    enc.bits.attach(&sink.sink, false);
    enc.startPage();
    for (int y = 0; y < f.bm.h; ++y) {
      if (fromRows) {
        kqrio::data_to_sline(f.bm.row(y), a.data(), f.bm.w, cap);
        enc.encodeLine(a.data(), cap, f.bm.w);
      } else {
        const auto& s = f.slines[static_cast<size_t>(y)];
        enc.encodeLine(s.data(), s.size(), f.bm.w);
      }
    }
    enc.finish();
    // finish comes first so that the encoder's last bits reach the sink; this flush then moves the
    // partly filled block into body. Without it the tail of the body, and its share of total,
    // would be missing.
    sink.sink.flush(&sink.sink);
    out = sink.total;
  }
  state.counters["bytes"] = static_cast<double>(out);
}

void BM_EncodeOursRows(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  std::vector<uint8_t> body;
  body.reserve(f.strip.size() * 2 + 4096);
  size_t out = 0;
  for (auto _ : state) {
    MemorySink sink(&body);
    kqrio::G4LineEncoder enc;
    enc.bits.attach(&sink.sink, false);
    enc.startPage();
    for (int y = 0; y < f.bm.h; ++y) enc.encodeRow(f.bm.row(y), f.bm.w);
    enc.finish();
    sink.sink.flush(&sink.sink);
    out = sink.total;
  }
  state.counters["bytes"] = static_cast<double>(out);
}

void BM_EncodeOurs(benchmark::State& state) { encodeOurs(state, false); }
void BM_EncodeOursFromRows(benchmark::State& state) { encodeOurs(state, true); }

void BM_EncodeLibtiff(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  MemFile m;
  m.data.reserve(f.strip.size() * 2 + 4096);
  for (auto _ : state) {
    // Opening the memory file, its tags and its closing (the directory written) are the
    // file's, not the codec's: only the strip's coding and writing are timed, as ours.
    state.PauseTiming();
    // Drops the previous pass's file but keeps the reserved memory, so the timed write does not
    // allocate while the strip fits.
    m.data.clear();
    TIFF* t = m.open("w");
    tiffTags(t, f.bm.w, f.bm.h);
    state.ResumeTiming();
    TIFFWriteEncodedStrip(t, 0, f.bm.bits.data(), static_cast<tmsize_t>(f.bm.bits.size()));
    state.PauseTiming();
    TIFFClose(t);
    state.ResumeTiming();
  }
  // The whole file's size, header and directory included, so it is slightly more than the strip
  // alone; the counters of our encoders hold the body only.
  state.counters["bytes"] = static_cast<double>(m.data.size());
}

// Argument 0: the A0 sparse drawing; 1: the dense page.
BENCHMARK(BM_DecodeOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOursToRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOursRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLibtiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOursFromRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOursRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLibtiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<benchratios::Pair> pairs;
  // In the order of the fixture numbers: 0 the sparse drawing, 1 the dense page.
  const char* sizes[] = {"sparse A0", "dense A4"};
  for (int k = 0; k < 2; ++k) {
    // The library appends the argument to a benchmark's name, as in BM_DecodeOurs/0, and the pairs
    // must spell the names the same way.
    const std::string a = "/" + std::to_string(k);
    const std::string w = sizes[k];
    // Libtiff's side ends in packed rows while ours ends in slines, so this pair does not compare
    // equal outputs; the two pairs below do.
    pairs.push_back({"decode to slines, " + w, "BM_DecodeLibtiff" + a, "BM_DecodeOurs" + a});
    pairs.push_back({"decode via slines to rows, " + w, "BM_DecodeLibtiff" + a, "BM_DecodeOursToRows" + a});
    pairs.push_back({"decode to packed rows, " + w, "BM_DecodeLibtiff" + a, "BM_DecodeOursRows" + a});
    pairs.push_back({"encode from slines, " + w, "BM_EncodeLibtiff" + a, "BM_EncodeOurs" + a});
    pairs.push_back({"encode from rows via slines, " + w, "BM_EncodeLibtiff" + a, "BM_EncodeOursFromRows" + a});
    pairs.push_back({"encode from packed rows, " + w, "BM_EncodeLibtiff" + a, "BM_EncodeOursRows" + a});
  }
  return benchratios::run(argc, argv, std::move(pairs));
}
