// Transforms of the tiled picture engine against leptonica on an A0 drawing at 400 dpi
// (18720 x 13243), sparse and dense, in the same run: rotation by shears
// (pixRotateShear), quarter turns (pixRotateOrth), OR reduction by powers of two
// (pixReduceRankBinaryCascade with rank 1), and a whole display into a 1920 x 1080
// window (764 x 1080 keeping the sheet's shape). See bench/README.md.
#include <benchmark/benchmark.h>

#include "bench/picture_drawings.h"
#include "bench/ratios.h"
#include "src/kq2r01/picture/mirror.h"
#include "src/kq2r01/picture/rotate.h"
#include "src/kq2r01/picture/scale.h"

namespace {

constexpr double kAngle = 0.1;  // radians, about 5.7 degrees
// The window height sets the scale: 13243 * 1080 / 18720 is about 764.02, so the sheet keeps its
// shape at 764 columns.
constexpr int kDisplayRows = 1080, kDisplayColumns = 764;

// The returned sheet is cached and shared by the tiled benchmarks and by pixOf, so callers must
// neither free nor change it.
TPicture* drawing(bool dense) { return cachedDrawing(dense); }

// Each turn builds a new picture from the shared sheet. Freeing it is part of the measured time,
// as pixDestroy is in leptRotate.
void tiledRotate(benchmark::State& state, bool dense) {
  TPicture* p = drawing(dense);
  for (auto _ : state) {
    TPicture* r = RotateTPicture(p, kAngle, 1);
    benchmark::DoNotOptimize(r);
    FreeTPicture(r);
  }
}

// The turn is made in place, so it works on a private copy; turning the cached sheet would change
// the input of the other benchmarks. The turns add up from one iteration to the next, so upright
// and sideways sheets alternate.
void tiledRotate90(benchmark::State& state, bool dense) {
  TPicture* p = CopyTPicture(drawing(dense));
  for (auto _ : state) {
    Rotate90TPicture(p);
    benchmark::ClobberMemory();
  }
  FreeTPicture(p);
}

void tiledReduce(benchmark::State& state, bool dense) {
  TPicture* p = drawing(dense);
  // The argument is the divisor: 4 gives a factor of 0.25, which takes 18720 rows to 4680.
  const double f = 1.0 / double(state.range(0));
  for (auto _ : state) {
    TPicture* r = ScaleTPicture(p, f, f, 1);
    benchmark::DoNotOptimize(r);
    FreeTPicture(r);
  }
}

// Running total of the runs the display hands out. It is never reset, because it just gives the
// callback a visible effect at next to no drawing cost.
long drawnRuns = 0;
void countRun(int, int, int) { ++drawnRuns; }

// The merge switch outlives this call, so the earlier setting is kept and put back after the loop;
// otherwise later benchmarks would run with the wrong route.
void displayWith(benchmark::State& state, bool dense, bool groupsTogether) {
  TPicture* p = drawing(dense);
  const bool was = tpScaleMergeRowGroupsTogether(groupsTogether);
  for (auto _ : state) {
    // The whole sheet goes into the window, so one output row covers about 17.3 source rows (18720
    // / 1080).
    DisplayTPicture(p, countRun, 0, 0, kDisplayRows, kDisplayColumns, 0, 0, kA0Rows, kA0Columns);
    benchmark::DoNotOptimize(drawnRuns);
  }
  tpScaleMergeRowGroupsTogether(was);
}

void tiledDisplay(benchmark::State& state, bool dense) { displayWith(state, dense, true); }
// The earlier route, kept as the reference: each output row merges its source rows alone.
void tiledDisplayRowByRow(benchmark::State& state, bool dense) { displayWith(state, dense, false); }

#ifdef KQ_HAVE_LEPTONICA
// Converts each sheet once and keeps it for the whole program. Callers fetch it before their loop,
// so the conversion is not timed, and they must not destroy it.
PIX* pixOf(bool dense) {
  static PIX* sparse = nullptr;
  static PIX* full = nullptr;
  PIX*& p = dense ? full : sparse;
  if (!p) p = pixFromTPicture(drawing(dense));
  return p;
}

void leptRotate(benchmark::State& state, bool dense) {
  PIX* p = pixOf(dense);
  for (auto _ : state) {
    PIX* r = pixRotateShear(p, 0, 0, float(kAngle), L_BRING_IN_WHITE);
    pixDestroy(&r);
  }
}

void leptRotate90(benchmark::State& state, bool dense) {
  PIX* p = pixOf(dense);
  for (auto _ : state) {
    // One quarter turn into a new image; the source stays upright, so each iteration does the same
    // work.
    PIX* r = pixRotateOrth(p, 1);
    pixDestroy(&r);
  }
}

void leptReduce(benchmark::State& state, bool dense) {
  PIX* p = pixOf(dense);
  // Number of halvings: 2 gives 1, 4 gives 2, and anything else gives 3, which fits the registered
  // 8. The cascade stops at its first zero level, so 4 passes 1, 1, 0, 0.
  const int levels = state.range(0) == 2 ? 1 : state.range(0) == 4 ? 2 : 3;
  for (auto _ : state) {
    PIX* r = pixReduceRankBinaryCascade(p, 1, levels > 1 ? 1 : 0, levels > 2 ? 1 : 0, 0);
    pixDestroy(&r);
  }
}

// Leptonica's nearest route to a whole-sheet overview: OR reduction by 16, then a
// sampled scale to the window.
void leptDisplay(benchmark::State& state, bool dense) {
  PIX* p = pixOf(dense);
  for (auto _ : state) {
    // Four halvings take 18720 x 13243 to 1170 x 827, just above the window size, which leaves
    // little for the final scale.
    PIX* r = pixReduceRankBinaryCascade(p, 1, 1, 1, 1);
    PIX* s = pixScaleToSize(r, kDisplayColumns, kDisplayRows);
    pixDestroy(&r);
    pixDestroy(&s);
  }
}
#endif

}  // namespace

BENCHMARK_CAPTURE(tiledRotate, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tiledRotate, dense, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tiledRotate90, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tiledRotate90, dense, true)->Unit(benchmark::kMillisecond);
// The argument becomes part of the benchmark's name, as in tiledReduce/sparse/2, and main looks
// the results up by these names.
BENCHMARK_CAPTURE(tiledReduce, sparse, false)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tiledReduce, dense, true)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tiledDisplay, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tiledDisplay, dense, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tiledDisplayRowByRow, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tiledDisplayRowByRow, dense, true)->Unit(benchmark::kMillisecond);
#ifdef KQ_HAVE_LEPTONICA
BENCHMARK_CAPTURE(leptRotate, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leptRotate, dense, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leptRotate90, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leptRotate90, dense, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leptReduce, sparse, false)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leptReduce, dense, true)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leptDisplay, sparse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leptDisplay, dense, true)->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char** argv) {
  std::vector<benchratios::Pair> pairs;
  for (const char* kind : {"sparse", "dense"}) {
    const std::string k = kind;
    pairs.push_back({"rotate 0.1 rad, " + k, "leptRotate/" + k, "tiledRotate/" + k});
    pairs.push_back({"quarter turn, " + k, "leptRotate90/" + k, "tiledRotate90/" + k});
    // These strings must match the registered arguments.
    for (const char* f : {"2", "4", "8"})
      pairs.push_back({std::string("OR reduction ") + f + "x, " + k, "leptReduce/" + k + "/" + f,
                       "tiledReduce/" + k + "/" + f});
    pairs.push_back({"display into 1920 x 1080, " + k, "leptDisplay/" + k, "tiledDisplay/" + k});
    pairs.push_back({"display into 1920 x 1080, rows merged one by one, " + k, "leptDisplay/" + k,
                     "tiledDisplayRowByRow/" + k});
  }
  return benchratios::run(argc, argv, std::move(pairs));
}
