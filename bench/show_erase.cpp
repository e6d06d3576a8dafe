// Show and erase over large models: the type selection (every line of the model into
// the temporary group), show-all, the reversal of the display and the model pack, over
// models of 100,000 and 1,000,000 elements, and the group erase of 10,000 and 100,000
// elements, beside a plain pass over the header area array (reading every record's
// type word and status word in place, no store call), what any model-wide walk costs at
// least. Ratios are plain pass / ours (above 1 ours faster); growths are the time at
// ten times the elements over the time at the size (10: linear).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_show.h"
#include "kq/md_slot.h"
#include "platform/os/trace.h"
#include "src/kqfk2/fksh1/fksh1.h"

namespace {

constexpr int32_t kBig = 1 << 28;

int32_t make(int32_t gt, std::vector<double> d) {
  const int32_t t[8] = {gt, 0, 1, 0, 0, 0, 0, 0};
  int32_t out[2] = {0, 0}, st = 0, scratch = 0;
  C_mgcrt_stoelm(t, static_cast<int32_t>(d.size()), d.data(), &scratch, out, &st);
  return out[1];
}

struct Model {
  int32_t m = 0, size = 0;
  std::vector<int32_t> lines;
};

Model& model(int32_t elements) {
  static Model cur;
  if (cur.m != 0 && cur.size == elements) return cur;
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
  cur = Model{};
  cur.m = C_mltmi_miopen(kBig, kBig);
  cur.size = elements;
  C_mltmi_micrnt(cur.m);
  C_mltmi_miactv(cur.m);
  MD.w[3] = cur.m;
  for (int32_t i = 0; i < elements; ++i) {
    if (i % 2 == 0) cur.lines.push_back(make(2, {0, 1, double(i), 0, 10}));
    else make(1, {double(i), 0});
  }
  return cur;
}

void BM_HeaderPass(benchmark::State& state) {
  Model& md = model(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    // A record is 12 words: the type in the high half of word 0, the show bit bit 0 of
    // the status word 4.
    const int32_t* h = kq_md_area(md.m, 0);
    int64_t shown = 0;
    const int32_t end = MODEL.w[4];
    for (int32_t p = 1; p + 11 <= end; p += 12) shown += (h[p - 1] >> 16) + (h[p + 3] & 1);
    benchmark::DoNotOptimize(shown);
  }
}

void BM_TypeSelection(benchmark::State& state) {
  Model& md = model(static_cast<int32_t>(state.range(0)));
  const int32_t sample[2] = {md.m, md.lines[0]};
  for (auto _ : state) {
    int32_t st = 0;
    C_group_cltmplst();
    C_fksh1_typspt(1, 2, 1, sample, 2, 0, &st);
    state.PauseTiming();
    kq::fksh1::unhighlight_group();
    C_group_cltmplst();
    kq_trace_clear();
    state.ResumeTiming();
  }
}

void BM_ShowAll(benchmark::State& state) {
  model(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    kq::fksh1::shoall();
    state.PauseTiming();
    kq_trace_clear();
    state.ResumeTiming();
  }
}

void BM_Reversal(benchmark::State& state) {
  model(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    kq::fksh1::shoflp();
    state.PauseTiming();
    kq_trace_clear();
    state.ResumeTiming();
  }
}

void BM_Pack(benchmark::State& state) {
  Model& md = model(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // every tenth line gets a longer block: its old one stays as a hole
    for (size_t i = 0; i < md.lines.size(); i += 10) {
      const int32_t e[2] = {md.m, md.lines[i]};
      int32_t r = 0;
      C_mgcrt_expdata(1, e, 4, 10, &r);
    }
    state.ResumeTiming();
    C_mgrpl_pack();
    state.PauseTiming();
    kq_trace_clear();
    state.ResumeTiming();
  }
}

void BM_GroupErase(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Model& md = model(n);
    C_group_cltmplst();
    for (int32_t p = 1; p <= MODEL.w[4]; p += 12) {
      const int32_t e[2] = {md.m, p};
      C_group_addtmp(e);
    }
    state.ResumeTiming();
    int32_t st = 0;
    C_fksh1_ersgrp(1, &st);
    state.PauseTiming();
    md.m = 0;  // rebuilt for the next iteration
    kq_trace_clear();
    state.ResumeTiming();
  }
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond); }
BENCHMARK(BM_HeaderPass)->Apply(sizes);
BENCHMARK(BM_TypeSelection)->Apply(sizes);
BENCHMARK(BM_ShowAll)->Apply(sizes);
BENCHMARK(BM_Reversal)->Apply(sizes);
BENCHMARK(BM_Pack)->Apply(sizes);
BENCHMARK(BM_GroupErase)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(
      argc, argv,
      {{"100k: header pass / type selection", "BM_HeaderPass/100000", "BM_TypeSelection/100000"},
       {"100k: header pass / show-all", "BM_HeaderPass/100000", "BM_ShowAll/100000"},
       {"100k: header pass / reversal", "BM_HeaderPass/100000", "BM_Reversal/100000"},
       {"100k: header pass / pack", "BM_HeaderPass/100000", "BM_Pack/100000"}},
      {{"type selection", "BM_TypeSelection/100000", "BM_TypeSelection/1000000"},
       {"show-all", "BM_ShowAll/100000", "BM_ShowAll/1000000"},
       {"reversal", "BM_Reversal/100000", "BM_Reversal/1000000"},
       {"pack", "BM_Pack/100000", "BM_Pack/1000000"},
       {"header pass", "BM_HeaderPass/100000", "BM_HeaderPass/1000000"},
       {"group erase", "BM_GroupErase/10000", "BM_GroupErase/100000"}});
}
