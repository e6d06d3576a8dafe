// Line selection (SelectLineTPicture): one pick of a drawn line 3 pixels wide at 30
// degrees, 150 or 1500 pixels long, on a 2000 x 2000 picture, and of a 1500-pixel line
// drawn into the A0 sheet at 400 dpi of bench/picture_drawings.h. Prints the ratios the
// speed goals name: the 10x longer line against the short one (at most 10x) and the A0
// pick against the 2000 x 2000 one (at most 2x). See bench/README.md.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "bench/picture_drawings.h"
#include "bench/ratios.h"
#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/recog/select_line.h"

namespace {

struct Line {
  int x1, y1, x2, y2;
};

// A line of len pixels at 30 degrees from (x, y), and its indication 20 pixels beyond
// each end.
Line Drawn(int x, int y, int len) {
  const double c = std::cos(0.5235987756), s = std::sin(0.5235987756);
  return {x, y, int(std::lround(x + len * c)), int(std::lround(y + len * s))};
}
Line Indicated(const Line& l, int len) {
  const double ux = (l.x2 - l.x1) / double(len), uy = (l.y2 - l.y1) / double(len);
  return {int(std::lround(l.x1 - 20 * ux)), int(std::lround(l.y1 - 20 * uy)),
          int(std::lround(l.x2 + 20 * ux)), int(std::lround(l.y2 + 20 * uy))};
}

void Pick(benchmark::State& st, TPicture* src, const Line& ind) {
  TPicture* work = AllocTPicture(src->rows, src->columns);
  int16_t x1, y1, x2, y2, w;
  for (auto _ : st) {
    const int ok = SelectLineTPicture(src, work, int16_t(ind.x1), int16_t(ind.y1), int16_t(ind.x2),
                                      int16_t(ind.y2), 0, 0, 0, &x1, &y1, &x2, &y2, &w);
    if (!ok) st.SkipWithError("line not found");
    st.PauseTiming();
    ClearTPicture(work);
    st.ResumeTiming();
  }
  FreeTPicture(work);
}

void BM_SelectLine2000(benchmark::State& st) {
  const int len = int(st.range(0));
  TPicture* src = AllocTPicture(2000, 2000);
  const Line l = Drawn(200, 200, len);
  DrawFatLineTPicture(src, l.x1, l.y1, l.x2, l.y2, 3, 1);
  Pick(st, src, Indicated(l, len));
  FreeTPicture(src);
}
BENCHMARK(BM_SelectLine2000)->Arg(150)->Arg(1500)->Unit(benchmark::kMillisecond);

void BM_SelectLineA0(benchmark::State& st) {
  TPicture* src = CopyTPicture(cachedDrawing(false));
  const Line l = Drawn(5200, 5200, 1500);
  DrawFatLineTPicture(src, l.x1, l.y1, l.x2, l.y2, 3, 1);
  Pick(st, src, Indicated(l, 1500));
  FreeTPicture(src);
}
BENCHMARK(BM_SelectLineA0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"1500-px line / 150-px line (goal at most 10)", "BM_SelectLine2000/1500",
                            "BM_SelectLine2000/150"},
                           {"A0 sheet / 2000 x 2000 (goal at most 2)", "BM_SelectLineA0",
                            "BM_SelectLine2000/1500"}});
}
