// A window pick and a move of a quarter of the A0 sheet at 400 dpi through the editing
// interface (RasterPickCut, RasterPickAdd, RasterPickWindow, RasterMove: the pick step
// and the move as one undo step), sparse and dense, beside leptonica doing the same
// cut, clear and paste with pixRasterop in the same run. See bench/README.md.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/picture_drawings.h"
#include "bench/ratios.h"
#include "src/kq2r01/rast/rast.h"

namespace {

constexpr int kDx = 100, kDy = 50;  // the move

// The edited image set holding the sheet (made once per kind).
void loadSheet(bool dense) {
  static int loaded = -1;
  if (loaded == int(dense)) return;
  static bool started = false;
  if (!started) {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/";
    RasterInit(1, 1, dir.c_str(), nullptr, nullptr, nullptr);
    started = true;
  }
  RasterInitialImage();
  const GeomPoint at{0, 0};
  RasterCreate(kA0Columns, kA0Rows, &at, 400, 400, 0);
  TPicture* copy = CopyTPicture(cachedDrawing(dense));
  rastOrImage(RGetMainImage(), copy, 1);
  FreeTPicture(copy);
  loaded = int(dense);
}

void rastPickMove(benchmark::State& state, bool dense) {
  loadSheet(dense);
  RasterWindow quarter{0, 0, kA0Columns / 2.0 - 1, kA0Rows / 2.0 - 1};
  const GeomPoint from{0, 0}, to{kDx, kDy};
  uint64_t tiles = 0;
  for (auto _ : state) {
    const uint64_t before = tpTilesTaken();
    RasterPickCut();
    RasterPickAdd();
    RasterWindow w = quarter;
    RasterPickWindow(&w);
    RasterMove(&from, &to);
    tiles += tpTilesTaken() - before;
    state.PauseTiming();
    RasterUndo();  // the sheet as it was
    state.ResumeTiming();
  }
  // The tiles taken (new or copied) by one pick and move.
  state.counters["tiles"] = benchmark::Counter(double(tiles), benchmark::Counter::kAvgIterations);
}

#ifdef KQ_HAVE_LEPTONICA
void leptCutMove(benchmark::State& state, bool dense) {
  static PIX* pix[2] = {nullptr, nullptr};
  PIX*& original = pix[dense ? 1 : 0];
  if (!original) original = pixFromTPicture(cachedDrawing(dense));
  PIX* p = pixCopy(nullptr, original);
  const int w = int(kA0Columns / 2), h = int(kA0Rows / 2);
  for (auto _ : state) {
    BOX* box = boxCreate(0, 0, w, h);
    PIX* cut = pixClipRectangle(p, box, nullptr);               // the pick
    pixRasterop(p, 0, 0, w, h, PIX_CLR, nullptr, 0, 0);          // out of the sheet
    pixRasterop(p, kDx, kDy, w, h, PIX_PAINT, cut, 0, 0);        // in at its new place
    benchmark::DoNotOptimize(p);
    pixDestroy(&cut);
    boxDestroy(&box);
    state.PauseTiming();
    pixCopy(p, original);
    state.ResumeTiming();
  }
  pixDestroy(&p);
}
#endif

}  // namespace

BENCHMARK_CAPTURE(rastPickMove, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rastPickMove, dense, true)->Unit(benchmark::kMillisecond);
#ifdef KQ_HAVE_LEPTONICA
BENCHMARK_CAPTURE(leptCutMove, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leptCutMove, dense, true)->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"window pick + move, sparse", "leptCutMove/sparse", "rastPickMove/sparse"},
                           {"window pick + move, dense", "leptCutMove/dense", "rastPickMove/dense"}});
}
