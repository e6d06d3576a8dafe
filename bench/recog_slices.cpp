// Slice-chain pictures of recognition: random slice additions and removals on a 2000-row
// picture (10^5 and 10^6 of them, to see the cost grow with the count), and one growth
// plus one thinning of a 2000 x 2000 band beside leptonica's 3 x 3 brick dilation and
// erosion of the same pixels in the same run. The band is either a few lines (what a
// line selection slices) or 30 % filled. See bench/README.md.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#ifdef KQ_HAVE_LEPTONICA
#include <allheaders.h>
#endif

#include "bench/ratios.h"
#include "src/kq2r01/recog/ppicture.h"

namespace {

constexpr int kSide = 2000;

// Black runs per row of the band: a few thick lines crossing it, or random 30 % fill.
using Band = std::vector<std::vector<std::pair<int, int>>>;

Band MakeBand(bool filled) {
  Band band(kSide);
  std::mt19937 rng(2000);
  if (filled) {
    // Strokes of 1..8 pixels starting with probability 0.3 / 4.5 at each column.
    std::bernoulli_distribution start(0.3 / 4.5);
    for (int r = 0; r < kSide; ++r) {
      std::vector<char> row(kSide, 0);
      for (int c = 0; c < kSide; ++c)
        if (start(rng))
          for (int k = c; k < std::min(kSide, c + 1 + int(rng() % 8)); ++k) row[size_t(k)] = 1;
      for (int c = 0; c < kSide; ++c)
        if (row[size_t(c)] && (c == 0 || !row[size_t(c - 1)])) {
          int e = c;
          while (e + 1 < kSide && row[size_t(e + 1)]) ++e;
          band[size_t(r)].push_back({c, e});
        }
    }
  } else {
    // Three lines of width 4 to 7 crossing the band at shallow angles, and a crossing bar.
    for (int r = 0; r < kSide; ++r) {
      const int xs[3] = {300 + r / 5, 900 + r / 3, 1500 - r / 4};
      const int ws[3] = {4, 5, 7};
      std::vector<std::pair<int, int>> runs;
      for (int i = 0; i < 3; ++i) runs.push_back({xs[i], xs[i] + ws[i] - 1});
      std::sort(runs.begin(), runs.end());
      if (r >= 1000 && r < 1006) runs = {{0, kSide - 1}};
      band[size_t(r)] = runs;
    }
  }
  return band;
}

const Band& Bands(bool filled) {
  static const Band lines = MakeBand(false), fill = MakeBand(true);
  return filled ? fill : lines;
}

PPicture* ToPPicture(const Band& band) {
  PPicture* p = AllocPPicture(kSide, kSide);
  for (int r = 0; r < kSide; ++r)
    for (auto [f, l] : band[size_t(r)]) BlackPSlice(p, int16_t(f), int16_t(r), int16_t(l - f + 1));
  return p;
}

void SliceRandom(benchmark::State& state) {
  const long ops = state.range(0);
  std::mt19937 rng(1);
  for (auto _ : state) {
    state.PauseTiming();
    PPicture* p = AllocPPicture(kSide, kSide);
    state.ResumeTiming();
    for (long i = 0; i < ops; ++i) {
      const int16_t row = int16_t(rng() % kSide), col = int16_t(rng() % kSide), len = int16_t(1 + rng() % 30);
      if (rng() & 1)
        BlackPSlice(p, col, row, len);
      else
        WhitePSlice(p, col, row, len);
    }
    benchmark::DoNotOptimize(p->heads[0].first);
    state.PauseTiming();
    FreePPicture(p);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * ops);
}

// The same random calls on a picture already at the density they keep it at (about 70
// slices a row), so each timed call walks rows of the same length: 10x the calls should
// cost 10x.
void SliceRandomSteady(benchmark::State& state) {
  const long ops = state.range(0);
  std::mt19937 rng(2);
  PPicture* p = AllocPPicture(kSide, kSide);
  auto call = [&] {
    const int16_t row = int16_t(rng() % kSide), col = int16_t(rng() % kSide), len = int16_t(1 + rng() % 30);
    if (rng() & 1)
      BlackPSlice(p, col, row, len);
    else
      WhitePSlice(p, col, row, len);
  };
  for (long i = 0; i < 2000000; ++i) call();
  for (auto _ : state)
    for (long i = 0; i < ops; ++i) call();
  long slices = 0;
  for (int r = 0; r < kSide; ++r)
    if (p->heads[r].first != kPSliceEmpty)
      for (const PSlice* s = &p->heads[r]; s; s = s->next) ++slices;
  state.counters["slices_per_row"] = double(slices) / kSide;
  state.SetItemsProcessed(state.iterations() * ops);
  FreePPicture(p);
}

void GrowThinOurs(benchmark::State& state) {
  const bool filled = state.range(0) != 0;
  PPicture* src = ToPPicture(Bands(filled));
  PPicture* grown = AllocPPicture(kSide, kSide);
  PPicture* thinned = AllocPPicture(kSide, kSide);
  for (auto _ : state) {
    ClearPPicture(grown);
    ClearPPicture(thinned);
    ExpandPPicture(src, grown);
    ShrinkPPicture(src, thinned);
    benchmark::DoNotOptimize(grown->heads[1].first);
  }
  FreePPicture(src);
  FreePPicture(grown);
  FreePPicture(thinned);
}

#ifdef KQ_HAVE_LEPTONICA
void GrowThinLeptonica(benchmark::State& state) {
  const Band& band = Bands(state.range(0) != 0);
  PIX* pix = pixCreate(kSide, kSide, 1);
  for (int r = 0; r < kSide; ++r)
    for (auto [f, l] : band[size_t(r)]) pixRasterop(pix, f, r, l - f + 1, 1, PIX_SET, nullptr, 0, 0);
  resetMorphBoundaryCondition(ASYMMETRIC_MORPH_BC);
  for (auto _ : state) {
    PIX* dil = pixDilateBrick(nullptr, pix, 3, 3);
    PIX* ero = pixErodeBrick(nullptr, pix, 3, 3);
    benchmark::DoNotOptimize(dil);
    pixDestroy(&dil);
    pixDestroy(&ero);
  }
  pixDestroy(&pix);
}
#endif

}  // namespace

BENCHMARK(SliceRandom)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(SliceRandomSteady)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(GrowThinOurs)->ArgName("filled")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#ifdef KQ_HAVE_LEPTONICA
BENCHMARK(GrowThinLeptonica)->ArgName("filled")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"grow and thin, few lines", "GrowThinLeptonica/filled:0", "GrowThinOurs/filled:0"},
                           {"grow and thin, 30 % filled band", "GrowThinLeptonica/filled:1", "GrowThinOurs/filled:1"}},
                          {{"random slice edits, 1e5 to 1e6", "SliceRandom/100000", "SliceRandom/1000000"},
                           {"steady slice edits, 1e5 to 1e6", "SliceRandomSteady/100000", "SliceRandomSteady/1000000"}});
}
