// The group edit's cut and paste through the command entries with queued attentions:
// a cut of a present group of N lines (erased after storing, or copied), a paste kept
// and one dropped at the keep question, for N = 10,000 and 100,000; beside erasing the
// same lines one by one with C_mgers_erasee, and the erase step of the cut (off the
// screen, then the group erase) on its own. Building each model, filling the group
// and putting the model back after a kept paste are outside the timing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqctpst.h"
#include "kq/kqfk2_erase.h"
#include "kq/kqgp1.h"
#include "kq/kqgp2.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"

namespace {

constexpr int32_t kBig = 1 << 28;

void push(int32_t kind, double x = 0, double y = 0) {
  kq_attention a{};
  a.kind = kind;
  a.x = x;
  a.y = y;
  kq_attn_push(&a);
}

// A fresh model of n lines, active and shown in window 1; their positions.
std::vector<int32_t> fresh_model(int32_t n) {
  MD.w[0] = 1000;
  for (int32_t k = 1; k <= 1000; ++k)
    if (kq_md_valid(k)) C_mltmi_miclos(k);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  kq_dialogue_reset();
  MODEL.w[18] = MODEL.w[19] = kBig;
  const int32_t m = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(m);
  C_mltmi_miactv(m);
  int32_t top[2] = {m, 0};
  C_mecrt_ststoelm(top);
  std::vector<int32_t> out;
  out.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const double d[5] = {0, 1, static_cast<double>(i), 0, 10};
    const int32_t t[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    int32_t e[2] = {0, 0}, st = 0, scratch = 0;
    C_mgcrt_stoelm(t, 5, d, &scratch, e, &st);
    out.push_back(e[1]);
  }
  kq_dwm_open(1, m);
  return out;
}

void fill_group(const std::vector<int32_t>& lines) {
  C_group_cltmplst();
  for (int32_t p : lines) {
    const int32_t e[2] = {MD.w[3], p};
    C_group_addtmp(e);
  }
}

// Cut of the present group with base point at the axis origin: yes, yes, end.
void queue_cut(bool erase) {
  kq_trace_clear();
  DLM_menu_change(26, 1, 1);
  DLM_menu_change(27, 1, 1);
  DLM_menu_change(27, 2, erase ? 2 : 1);
  DLM_menu_change(27, 3, 1);
  push(KQ_ATTN_YES);
  push(KQ_ATTN_YES);
  push(KQ_ATTN_FKEY);
}

void cut(benchmark::State& state, bool erase) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const auto lines = fresh_model(n);
    fill_group(lines);
    queue_cut(erase);
    state.ResumeTiming();
    const int32_t r = C_fkgp2_grpedt();
    state.PauseTiming();
    if (r != 6 || C_ctpst_getcpmdl() == 0) state.SkipWithError("cut not stored");
    int32_t st = 1;
    const int32_t first[2] = {MD.w[3], lines[0]};
    C_mgqry_ptrchk(first, &st);
    if ((st == 0) == erase) state.SkipWithError(erase ? "not erased" : "erased");
    state.ResumeTiming();
  }
}
void BM_CutErase(benchmark::State& state) { cut(state, true); }
void BM_CutCopy(benchmark::State& state) { cut(state, false); }

void BM_EraseOneByOne(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const auto lines = fresh_model(n);
    state.ResumeTiming();
    for (int32_t p : lines) {
      const int32_t e[2] = {MD.w[3], p};
      int32_t st = 0;
      C_mgers_erasee(e, &st);
    }
  }
}

// The erase the cut makes of its stored group: off the screen, then the group erase.
void BM_CutsErase(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const auto lines = fresh_model(n);
    fill_group(lines);
    kq_trace_clear();
    state.ResumeTiming();
    C_group_nshgrp(0);
    int32_t st = 0;
    C_fksh1_ersgrp(1, &st);
  }
}

// Paste at (5, 5): kept (end key at the keep question) or dropped (yes hides the group,
// the end key then drops it). A kept paste's model is put back from the undo copy.
void paste(benchmark::State& state, bool keep) {
  const auto n = static_cast<int32_t>(state.range(0));
  const auto lines = fresh_model(n);
  fill_group(lines);
  const double base[2] = {0, 0};
  if (C_ctpst_cpput(base) != 0) state.SkipWithError("cut failed");
  C_group_cltmplst();
  for (auto _ : state) {
    state.PauseTiming();
    kq_trace_clear();
    DLM_menu_setblock(11);
    DLM_menu_change(28, 1, 1);
    push(KQ_ATTN_POINT, 5, 5);
    if (!keep) push(KQ_ATTN_YES);
    push(KQ_ATTN_FKEY);
    state.ResumeTiming();
    const int32_t r = C_fkgp2_cppast();
    state.PauseTiming();
    DLM_menu_endblock(11);
    if (r != 6) state.SkipWithError("paste did not end with the end key");
    if (keep && C_fkgp1_restmdl(2) != 0) state.SkipWithError("restore failed");
    state.ResumeTiming();
  }
}
void BM_PasteKept(benchmark::State& state) { paste(state, true); }
void BM_PasteDropped(benchmark::State& state) { paste(state, false); }

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
}
BENCHMARK(BM_CutErase)->Apply(sizes);
BENCHMARK(BM_CutCopy)->Apply(sizes);
BENCHMARK(BM_EraseOneByOne)->Apply(sizes);
BENCHMARK(BM_CutsErase)->Apply(sizes);
BENCHMARK(BM_PasteKept)->Apply(sizes);
BENCHMARK(BM_PasteDropped)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"cut with erase: 10k / 100k", "BM_CutErase/10000/iterations:5", "BM_CutErase/100000/iterations:5"},
                           {"paste kept: 10k / 100k", "BM_PasteKept/10000/iterations:5", "BM_PasteKept/100000/iterations:5"},
                           {"paste dropped: 10k / 100k", "BM_PasteDropped/10000/iterations:5", "BM_PasteDropped/100000/iterations:5"},
                           {"100k: erase one by one / cut with erase", "BM_EraseOneByOne/100000/iterations:5", "BM_CutErase/100000/iterations:5"},
                           {"100k: erase one by one / cut (copy)", "BM_EraseOneByOne/100000/iterations:5", "BM_CutCopy/100000/iterations:5"},
                           {"100k: erase one by one / the cut's erase", "BM_EraseOneByOne/100000/iterations:5", "BM_CutsErase/100000/iterations:5"}});
}
