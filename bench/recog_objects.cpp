// Whole objects of recognition on the A0 sheet at 400 dpi (bench/picture_drawings.h),
// with and without 10^5 specks: reading every object beside leptonica's connected
// components, and speckle removal beside leptonica's selection by size plus the removal,
// on the same pixels in the same run; and a point pick of one serpentine object filling
// 8000 x 8000. See bench/README.md.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/picture_drawings.h"
#include "bench/ratios.h"
#include "src/kq2r01/picture/boolean.h"
#include "src/kq2r01/recog/objects.h"

namespace {

TPicture* Sheet(bool specks) {
  TPicture* p = makeSparseDrawing(40);
  if (specks) {
    std::mt19937 rng(41);
    for (int i = 0; i < 100000; ++i) {
      const int x = int(rng() % (kA0Columns - 2)), y = int(rng() % (kA0Rows - 2));
      WriteSliceTPicture(p, y, x, x + int(rng() % 2), 1);
    }
  }
  return p;
}

TPicture* sheets[2] = {nullptr, nullptr};
TPicture* SheetOnce(bool specks) {
  if (!sheets[specks]) sheets[specks] = Sheet(specks);
  return sheets[specks];
}

void BM_ReadObjects(benchmark::State& st) {
  TPicture* p = SheetOnce(st.range(0) != 0);
  int32_t n = 0;
  for (auto _ : st) {
    Objects* o = ReadTPictureObjects(p, 0, 0, int16_t(kA0Columns - 1), int16_t(kA0Rows - 1), 1);
    n = o ? o->count : 0;
    FreeObjects(o);
  }
  st.counters["objects"] = n;
}
BENCHMARK(BM_ReadObjects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SpeckleRemove(benchmark::State& st) {
  TPicture* p = SheetOnce(st.range(0) != 0);
  TPicture* target = AllocTPicture(kA0Rows, kA0Columns);
  for (auto _ : st) {
    ClearTPicture(target);
    SpeckleRemoveTPicture(p, target, 0, 0, int16_t(kA0Columns - 1), int16_t(kA0Rows - 1), 1, 3);
    // The removal: the speckles leave a copy of the source. The copy is made and freed
    // in the timing, as leptonica's peer makes and destroys its cleaned picture.
    TPicture* copy = CopyTPicture(p);
    TPictureAndNotTPicture(copy, target, 0);
    FreeTPicture(copy);
  }
  FreeTPicture(target);
}
BENCHMARK(BM_SpeckleRemove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef KQ_HAVE_LEPTONICA
PIX* pixes[2] = {nullptr, nullptr};
PIX* PixOnce(bool specks) {
  if (!pixes[specks]) pixes[specks] = pixFromTPicture(SheetOnce(specks));
  return pixes[specks];
}

void BM_LeptConnComp(benchmark::State& st) {
  PIX* pix = PixOnce(st.range(0) != 0);
  int n = 0;
  for (auto _ : st) {
    BOXA* boxa = pixConnComp(pix, nullptr, 8);
    n = boxaGetCount(boxa);
    boxaDestroy(&boxa);
  }
  st.counters["objects"] = n;
}
BENCHMARK(BM_LeptConnComp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LeptSelectBySize(benchmark::State& st) {
  PIX* pix = PixOnce(st.range(0) != 0);
  for (auto _ : st) {
    PIX* small = pixSelectBySize(pix, 4, 4, 8, L_SELECT_IF_BOTH, L_SELECT_IF_LTE, nullptr);
    PIX* cleaned = pixSubtract(nullptr, pix, small);
    pixDestroy(&cleaned);
    pixDestroy(&small);
  }
}
BENCHMARK(BM_LeptSelectBySize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

// One object of 8000 x 8000: full rows joined alternately at the right and left ends.
void BM_PointPickSerpentine(benchmark::State& st) {
  const int side = 8000;
  TPicture* p = AllocTPicture(side, side);
  for (int y = 0; y < side; ++y) {
    if (y % 2 == 0)
      WriteSliceTPicture(p, y, 0, side - 1, 1);
    else if (y % 4 == 1)
      WriteSliceTPicture(p, y, side - 1, side - 1, 1);
    else
      WriteSliceTPicture(p, y, 0, 0, 1);
  }
  PickPoint pts[2] = {{0, 0}, {-1, -1}};
  for (auto _ : st) {
    PickPointList list{};
    list.count = 1;
    list.points = pts;
    TPicture* r = PointPickObjectsTPicture(p, 0, 0, side - 1, side - 1, 1, &list, 0);
    st.PauseTiming();
    FreeTPicture(r);
    st.ResumeTiming();
  }
  FreeTPicture(p);
}
BENCHMARK(BM_PointPickSerpentine)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"objects of the sheet vs pixConnComp", "BM_LeptConnComp/0", "BM_ReadObjects/0"},
                           {"objects, with specks", "BM_LeptConnComp/1", "BM_ReadObjects/1"},
                           {"speckle removal vs pixSelectBySize", "BM_LeptSelectBySize/0", "BM_SpeckleRemove/0"},
                           {"speckle removal, with specks", "BM_LeptSelectBySize/1", "BM_SpeckleRemove/1"}});
}
