// The whole A0 drawing at 400 dpi (18720 x 13243, bench/picture_drawings.h) shown in a
// 1920 x 1080 memory bitmap through the editing interface (RasterCreateBitmap: device
// objects and the clear, the view set-up, the display's runs into the graphics device
// stand-in, and the release), sparse and dense, beside leptonica's OR reduction
// cascade plus pixScaleToSize and beside a plain memcpy of the picture's tiles (and of
// a whole sheet's worth of tiles) and beside one pass over the bitmap's own bytes in
// place, in the same run. The clear, the set-up and the runs are also measured apart, and
// the whole path for a picture changed since its last display (the display reads it
// again) beside the same picture shown again (the display draws what it kept). See
// bench/README.md.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/picture_drawings.h"
#include "bench/ratios.h"
#include "platform/os/gdi.h"
#include "platform/os/trace.h"
#include "src/kq2r01/picture/scale.h"
#include "src/kq2r01/rast/rast.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kShownColumns = 764;  // the sheet's shape in 1080 rows

// The drawing in the current slot (no work buffers: the display needs none).
TPicture* show(bool dense) {
  static bool started = false;
  if (!started) {
    RasterInitDrawable(1, 1, "/tmp/");
    gdistub_trace(0);
    started = true;
  }
  TPicture* p = cachedDrawing(dense);
  RSetAllImage(p, nullptr, nullptr, nullptr);
  return p;
}

void leave() { RSetAllImage(nullptr, nullptr, nullptr, nullptr); }

const RasterWindow kWholeSheet{0, 0, double(kA0Columns), double(kA0Rows)};

RBitmap record() { return RBitmap{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0}; }

// The whole path: create (objects, clear, set-up, runs) and release.
void rastBitmap(benchmark::State& state, bool dense) {
  show(dense);
  for (auto _ : state) {
    RBitmap r = record();
    if (RasterCreateBitmap(&r, 1, &kWholeSheet, kWidth, kHeight) != 0) state.SkipWithError("bitmap refused");
    benchmark::DoNotOptimize(r.bitmap);
    RasterDestoryBitmap();
  }
  leave();
}

// The whole path for a picture changed since its last display (its change stamp moved,
// as any edit moves it): the display reads the picture again and keeps what it drew.
void rastBitmapChanged(benchmark::State& state, bool dense) {
  TPicture* p = show(dense);
  for (auto _ : state) {
    tpPictureChanged(p);
    RBitmap r = record();
    if (RasterCreateBitmap(&r, 1, &kWholeSheet, kWidth, kHeight) != 0) state.SkipWithError("bitmap refused");
    benchmark::DoNotOptimize(r.bitmap);
    RasterDestoryBitmap();
  }
  leave();
}

// The device part alone: context, bitmap, pen, the clear with a brush, the release.
void bitmapClear(benchmark::State& state) {
  for (auto _ : state) {
    const HDC dc = CreateCompatibleDC(GetDC(0));
    const HBITMAP bm = CreateCompatibleBitmap(dc, kWidth, kHeight);
    const HGDIOBJ old = SelectObject(dc, bm);
    const HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    benchmark::DoNotOptimize(gdistub_pixels(bm, nullptr, nullptr));
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
}

void viewSetUp(benchmark::State& state) {
  show(false);
  const RasterWindow canvas{0, 0, double(kWidth), double(kHeight)};
  for (auto _ : state) benchmark::DoNotOptimize(RasterSetupView(&kWholeSheet, &canvas));
  leave();
}

// The runs alone: the display of the set-up view into a bitmap that exists.
void bitmapRuns(benchmark::State& state, bool dense) {
  TPicture* p = show(dense);
  RBitmap r = record();
  RasterCreateBitmap(&r, 1, &kWholeSheet, kWidth, kHeight);
  for (auto _ : state) {
    ReDraw(p);
    benchmark::ClobberMemory();
  }
  RasterDestoryBitmap();
  leave();
}

// The display's runs alone, into a function that only counts them: the kept sheet drawn
// again (keep) or the picture read each time (read).
long countedRuns = 0;
void countRun(int, int, int) { ++countedRuns; }
void displayRuns(benchmark::State& state, bool dense, bool keep) {
  TPicture* p = cachedDrawing(dense);
  const bool was = tpDisplayKeepDrawnSheets(keep);
  for (auto _ : state) {
    countedRuns = 0;
    DisplayTPicture(p, countRun, 0, 0, kHeight, kShownColumns, 0, 0, kA0Rows, kA0Columns);
    benchmark::ClobberMemory();
  }
  tpDisplayKeepDrawnSheets(was);
  state.counters["runs"] = double(countedRuns);
}

// Every tile of the picture copied once (uniform slots cost nothing to show).
void tileMemcpy(benchmark::State& state, bool dense) {
  TPicture* p = cachedDrawing(dense);
  std::vector<uint32_t*> tiles;
  for (uint32_t i = 0; i < p->tilecount; ++i)
    if (slotIsTile(tpSlots(p)[i])) tiles.push_back(slotTile(tpSlots(p)[i]));
  std::vector<uint8_t> out(tiles.size() * kTileBytes);
  for (auto _ : state) {
    uint8_t* o = out.data();
    for (const uint32_t* t : tiles) {
      std::memcpy(o, t, kTileBytes);
      o += kTileBytes;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["tiles"] = double(tiles.size());
}

// The whole sheet's worth of tiles (every slot as a tile, 31 MB): the cost of reading
// the picture once.
void sheetMemcpy(benchmark::State& state) {
  TPicture* p = cachedDrawing(false);
  std::vector<uint8_t> in(size_t(p->tilecount) * kTileBytes, 0x5A), out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// One pass over the bitmap's bytes in place (1920 x 1080 pixels of four bytes, each
// read and written back): the floor of any path that writes the whole bitmap once. In
// place, so the peer pays no write-allocate traffic for a second buffer.
void bitmapInPlace(benchmark::State& state) {
  std::vector<uint32_t> px(size_t(kWidth) * kHeight, 0x00FFFFFFu);
  for (auto _ : state) {
    // 16 bytes a step (vector registers), so the loop runs at the memory's speed.
    typedef uint32_t Four __attribute__((vector_size(16)));
    const Four flip = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    uint8_t* p = reinterpret_cast<uint8_t*>(px.data());
    for (size_t i = 0, n = px.size() * sizeof(uint32_t); i < n; i += sizeof(Four)) {
      Four v;
      std::memcpy(&v, p + i, sizeof v);
      v ^= flip;
      std::memcpy(p + i, &v, sizeof v);
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
}

#ifdef KQ_HAVE_LEPTONICA
// Leptonica's nearest route to a whole-sheet overview: OR reduction by 16, then a
// sampled scale to the shown size.
void leptDisplay(benchmark::State& state, bool dense) {
  static PIX* pix[2] = {nullptr, nullptr};
  PIX*& p = pix[dense ? 1 : 0];
  if (!p) p = pixFromTPicture(cachedDrawing(dense));
  for (auto _ : state) {
    PIX* r = pixReduceRankBinaryCascade(p, 1, 1, 1, 1);
    PIX* s = pixScaleToSize(r, kShownColumns, kHeight);
    benchmark::DoNotOptimize(s);
    pixDestroy(&r);
    pixDestroy(&s);
  }
}
#endif

}  // namespace

BENCHMARK_CAPTURE(rastBitmap, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rastBitmap, dense, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rastBitmapChanged, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rastBitmapChanged, dense, true)->Unit(benchmark::kMillisecond);
BENCHMARK(bitmapClear)->Unit(benchmark::kMillisecond);
BENCHMARK(viewSetUp)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(bitmapRuns, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bitmapRuns, dense, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(displayRuns, sparse_kept, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(displayRuns, dense_kept, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(displayRuns, sparse_read, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(displayRuns, dense_read, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tileMemcpy, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tileMemcpy, dense, true)->Unit(benchmark::kMillisecond);
BENCHMARK(sheetMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(bitmapInPlace)->Unit(benchmark::kMillisecond);
#ifdef KQ_HAVE_LEPTONICA
BENCHMARK_CAPTURE(leptDisplay, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leptDisplay, dense, true)->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char** argv) {
  std::vector<benchratios::Pair> pairs;
  for (const char* kind : {"sparse", "dense"}) {
    const std::string k = kind;
    pairs.push_back({"bitmap 1920 x 1080 vs leptonica, " + k, "leptDisplay/" + k, "rastBitmap/" + k});
    pairs.push_back({"bitmap 1920 x 1080 vs tile memcpy, " + k, "tileMemcpy/" + k, "rastBitmap/" + k});
    pairs.push_back({"bitmap 1920 x 1080 vs whole-sheet memcpy, " + k, "sheetMemcpy", "rastBitmap/" + k});
    pairs.push_back({"bitmap 1920 x 1080 vs bitmap pass in place, " + k, "bitmapInPlace", "rastBitmap/" + k});
    pairs.push_back({"bitmap after a change vs leptonica, " + k, "leptDisplay/" + k, "rastBitmapChanged/" + k});
    pairs.push_back({"bitmap after a change vs bitmap pass in place, " + k, "bitmapInPlace", "rastBitmapChanged/" + k});
  }
  return benchratios::run(argc, argv, std::move(pairs));
}
