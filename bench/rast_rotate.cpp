// The quarter turns of raster load and save through the editing interface
// (rastRotateImage by pi/2 and 3 pi/2 with copy 1: turn, shift and cut to the bounding
// picture) of the A0 sheet at 400 dpi, sparse and dense, beside leptonica's
// pixRotateOrth in the same run. See bench/README.md.
#include <benchmark/benchmark.h>

#include "bench/picture_drawings.h"
#include "bench/ratios.h"
#include "src/kq2r01/rast/rast.h"

namespace {

constexpr double kLoadAngle = 1.570796326794895;
constexpr double kSaveAngle = 4.71238898038469;

TPicture* drawing(bool dense) { return cachedDrawing(dense); }

void rastTurn(benchmark::State& state, bool dense) {
  TPicture* p = drawing(dense);
  const double angle = state.range(0) == 1 ? kLoadAngle : kSaveAngle;
  for (auto _ : state) {
    TPicture* r = rastRotateImage(p, angle, nullptr, 1);
    benchmark::DoNotOptimize(r);
    FreeTPicture(r);
  }
}

#ifdef KQ_HAVE_LEPTONICA
void leptTurn(benchmark::State& state, bool dense) {
  static PIX* pix[2] = {nullptr, nullptr};
  PIX*& p = pix[dense ? 1 : 0];
  if (!p) p = pixFromTPicture(drawing(dense));
  const int quads = state.range(0) == 1 ? 3 : 1;  // counter-clockwise quarter: 3 clockwise
  for (auto _ : state) {
    PIX* r = pixRotateOrth(p, quads);
    benchmark::DoNotOptimize(r);
    pixDestroy(&r);
  }
}
#endif

}  // namespace

// Argument 1: the load turn (pi/2); 3: the save turn (3 pi/2).
BENCHMARK_CAPTURE(rastTurn, sparse, false)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rastTurn, dense, true)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
#ifdef KQ_HAVE_LEPTONICA
BENCHMARK_CAPTURE(leptTurn, sparse, false)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leptTurn, dense, true)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"load turn (pi/2), sparse", "leptTurn/sparse/1", "rastTurn/sparse/1"},
                           {"save turn (3 pi/2), sparse", "leptTurn/sparse/3", "rastTurn/sparse/3"},
                           {"load turn (pi/2), dense", "leptTurn/dense/1", "rastTurn/dense/1"},
                           {"save turn (3 pi/2), dense", "leptTurn/dense/3", "rastTurn/dense/3"}});
}
