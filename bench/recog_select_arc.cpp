// Circle and arc selection: circle picks of radius 50, 500 and 5000 (a ring 3 pixels
// wide, indicated by its centre and radius) and a pick of the upper half of a radius-500
// circle, all drawn into the A0 sheet at 400 dpi of bench/picture_drawings.h. Prints the
// ratios the speed goals name: 10x the radius at most 10x the cost, and the arc against
// the full circle of its radius (at most 1). See bench/README.md.
#include <benchmark/benchmark.h>

#include "bench/picture_drawings.h"
#include "bench/ratios.h"
#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/recog/select_arc.h"

namespace {

constexpr int kCx = 7000, kCy = 9000;

TPicture* SheetWithCircle(int radius) {
  TPicture* p = CopyTPicture(cachedDrawing(false));
  DrawCircleTPicture(p, kCx, kCy, kCx + radius, kCy, 3, 0, 0, 0, 0, 1);
  return p;
}

void BM_SelectCircle(benchmark::State& st) {
  const int radius = int(st.range(0));
  TPicture* src = SheetWithCircle(radius);
  TPicture* work = AllocTPicture(src->rows, src->columns);
  int16_t cx, cy, r, w;
  for (auto _ : st) {
    if (!SelectCircleTPicture(src, work, kCx + 1, kCy - 1, int16_t(radius + 2), 0, 0, &cx, &cy, &r, &w))
      st.SkipWithError("circle not found");
    st.PauseTiming();
    ClearTPicture(work);
    st.ResumeTiming();
  }
  FreeTPicture(work);
  FreeTPicture(src);
}
BENCHMARK(BM_SelectCircle)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SelectArc(benchmark::State& st) {
  const int radius = 500;
  TPicture* src = SheetWithCircle(radius);
  TPicture* work = AllocTPicture(src->rows, src->columns);
  int16_t o[7];
  for (auto _ : st) {
    // The upper half: from the left end over the top to the right end.
    if (!SelectArcTPicture(src, work, kCx - radius, kCy, kCx, kCy - radius, kCx + radius, kCy, 0, 0, 0, &o[0],
                           &o[1], &o[2], &o[3], &o[4], &o[5], &o[6]))
      st.SkipWithError("arc not found");
    st.PauseTiming();
    ClearTPicture(work);
    st.ResumeTiming();
  }
  FreeTPicture(work);
  FreeTPicture(src);
}
BENCHMARK(BM_SelectArc)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"circle r 500 / r 50 (goal at most 10)", "BM_SelectCircle/500", "BM_SelectCircle/50"},
                           {"circle r 5000 / r 500 (goal at most 10)", "BM_SelectCircle/5000", "BM_SelectCircle/500"},
                           {"half arc r 500 / circle r 500 (goal at most 1)", "BM_SelectArc", "BM_SelectCircle/500"}});
}
