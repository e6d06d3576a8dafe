// Boolean operations of the tiled picture engine against leptonica's pixRasterop and
// pixInvert on an A0 drawing at 400 dpi (18720 x 13243), sparse and dense. Each pair
// of benchmarks runs on the same pixels in the same run; see bench/README.md.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/picture_drawings.h"
#include "bench/ratios.h"
#include "src/kq2r01/picture/boolean.h"

namespace {

struct Pair {
  TPicture* d;
  TPicture* s;
};

Pair& drawings(bool dense) {
  static Pair sparse{nullptr, nullptr}, full{nullptr, nullptr};
  Pair& p = dense ? full : sparse;
  if (!p.d) {
    // Copies lay the tiles out in slot order, as an import of the drawing does.
    TPicture* a = dense ? makeDenseDrawing(1) : makeSparseDrawing(1);
    TPicture* b = dense ? makeDenseDrawing(2) : makeSparseDrawing(2);
    p.d = CopyTPicture(a);
    p.s = CopyTPicture(b);
    FreeTPicture(a);
    FreeTPicture(b);
  }
  return p;
}

using TileOp = int (*)(TPicture*, TPicture*, int);

void tiled(benchmark::State& state, TileOp op, bool dense) {
  Pair& p = drawings(dense);
  TPicture* d = CopyTPicture(p.d);
  for (auto _ : state) {
    if (op)
      op(d, p.s, 0);
    else
      NotTPicture(d);
    benchmark::ClobberMemory();
  }
  state.counters["tiles"] = nonWhiteShare(d);
  FreeTPicture(d);
}

// A plain memcpy moving the bytes a two-picture operation must move on the dense
// drawings: it reads both pictures' tiles and writes one picture's, three pictures'
// worth, so the copy is of one and a half pictures (read and written). Its time over
// the operation's is the share of the copy bandwidth the operation reaches.
void memcpyOfTheBytes(benchmark::State& state) {
  Pair& p = drawings(true);
  size_t tiles = 0;
  for (uint32_t i = 0; i < p.d->tilecount; ++i) tiles += slotIsTile(tpSlots(p.d)[i]);
  std::vector<uint8_t> in(tiles * kTileBytes * 3 / 2, 0x5A), out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

#ifdef KQ_HAVE_LEPTONICA
void lept(benchmark::State& state, int op, bool dense) {
  Pair& p = drawings(dense);
  PIX* d = pixFromTPicture(p.d);
  PIX* s = pixFromTPicture(p.s);
  const int w = int(kA0Columns), h = int(kA0Rows);
  for (auto _ : state) {
    if (op == -1)
      pixInvert(d, d);
    else
      pixRasterop(d, 0, 0, w, h, op, s, 0, 0);
    benchmark::ClobberMemory();
  }
  pixDestroy(&d);
  pixDestroy(&s);
}
#endif

}  // namespace

#define KQ_PAIR(NAME, TOP, LOP)                                                          \
  BENCHMARK_CAPTURE(tiled, NAME##_sparse, TOP, false)->Unit(benchmark::kMicrosecond);    \
  BENCHMARK_CAPTURE(tiled, NAME##_dense, TOP, true)->Unit(benchmark::kMicrosecond);

KQ_PAIR(or, TPictureOrTPicture, PIX_SRC | PIX_DST)
KQ_PAIR(and, TPictureAndTPicture, PIX_SRC & PIX_DST)
KQ_PAIR(xor, TPictureXorTPicture, PIX_SRC ^ PIX_DST)
KQ_PAIR(andnot, TPictureAndNotTPicture, PIX_DST & PIX_NOT(PIX_SRC))
KQ_PAIR(not, nullptr, -1)
BENCHMARK(memcpyOfTheBytes)->Unit(benchmark::kMicrosecond);

#ifdef KQ_HAVE_LEPTONICA
BENCHMARK_CAPTURE(lept, or_sparse, PIX_SRC | PIX_DST, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(lept, or_dense, PIX_SRC | PIX_DST, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(lept, and_sparse, PIX_SRC & PIX_DST, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(lept, and_dense, PIX_SRC & PIX_DST, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(lept, xor_sparse, PIX_SRC ^ PIX_DST, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(lept, xor_dense, PIX_SRC ^ PIX_DST, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(lept, andnot_sparse, PIX_DST & PIX_NOT(PIX_SRC), false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(lept, andnot_dense, PIX_DST & PIX_NOT(PIX_SRC), true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(lept, not_sparse, -1, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(lept, not_dense, -1, true)->Unit(benchmark::kMicrosecond);
#endif

int main(int argc, char** argv) {
  std::vector<benchratios::Pair> pairs;
  for (const char* op : {"or", "and", "xor", "andnot", "not"})
    for (const char* kind : {"sparse", "dense"}) {
      const std::string name = std::string(op) + "_" + kind;
      pairs.push_back({name, "lept/" + name, "tiled/" + name});
    }
  for (const char* op : {"or", "and", "xor", "andnot"}) {
    const std::string name = std::string(op) + "_dense";
    pairs.push_back({name + ": share of the copy bandwidth", "memcpyOfTheBytes", "tiled/" + name});
  }
  return benchratios::run(argc, argv, std::move(pairs));
}
