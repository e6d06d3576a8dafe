// The tree-order relink of a nest list in the chained work areas, 10,000 and 100,000
// records of a random nest (each record 0 to 3 children), so that 10x the size can be
// read against 10x the cost.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/ratios.h"
#include "kq/kqparts_core.h"

namespace {

// Fills chain 0 with a level-order nest of n records.
void fill_nest(int32_t n, std::mt19937& rng) {
  int32_t h = C_parts_gethead(0);
  if (h == 0) {
    C_parts_getarea(&h);
    C_parts_sethead(0, h);
  }
  std::vector<int32_t> nchild(static_cast<std::size_t>(n), 0);
  int32_t made = 1;
  for (int32_t i = 0; i < n && made < n; ++i) {
    const int32_t k = std::min<int32_t>(static_cast<int32_t>(rng() % 4) + (i == 0 ? 1 : 0), n - made);
    nchild[static_cast<std::size_t>(i)] = k;
    made += k;
  }
  for (int32_t i = 0; i < n; ++i) {
    PartsAreaRecord* r = kq_parts_rec(h);
    r->pos = i + 1;
    r->nchild = nchild[static_cast<std::size_t>(i)];
    if (r->next == 0) {
      int32_t cur = h;
      C_parts_getarea(&cur);
    }
    h = r->next;
  }
  kq_parts_rec(h)->pos = 0;
}

void ChgOrder(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  std::mt19937 rng(7);
  for (auto _ : state) {
    state.PauseTiming();
    C_parts_clrarea(1);
    fill_nest(n, rng);
    state.ResumeTiming();
    benchmark::DoNotOptimize(C_parts_chgorder(0));
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(ChgOrder)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The growth for ten times the records (time at 10x / time at 1x; 10 is linear).
  return benchratios::run(argc, argv, {}, {{"relink, 10000 to 100000 records (goal 11)", "ChgOrder/10000", "ChgOrder/100000"}});
}
