// Named sets at size: add set over a temporary group of N elements (the command run
// with queued attentions: application name, set name, then the end key), the group
// step of a set of N members (members into the temporary group, nested sets
// flattened), and the cut with erase and the paste of those N members (their set links
// dropped with the erased originals; the set keeps its member 0), for N = 10,000 and
// 100,000 members spread evenly over one model of 400,000 lines, so that the ratios show
// how each grows with N in the same model (10x the members should cost at most 10x).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqctpst.h"
#include "kq/kqfk2_erase.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/dialogue/dialogue.h"
#include "platform/os/trace.h"
#include "src/kqgp2/fkgp3/sets.h"

namespace {

constexpr int32_t kBig = 1 << 28;
constexpr int32_t kModel = 400000;  // lines in the model; the members are spread over it

void fresh_model() {
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
  int32_t m = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(m);
  C_mltmi_miactv(m);
  MD.active = m;
  std::memset(&GPCOM, 0, sizeof GPCOM);
  std::memcpy(GPCOM.aplnam, "USER    ", 8);
  KQPF2.w[25] = 1;
}

std::vector<int32_t> make_lines(int32_t n) {
  std::vector<int32_t> out;
  out.reserve(static_cast<size_t>(n));
  const int32_t t[8] = {2, 0, 1, 0, 0, 0, 0, 0};
  for (int32_t i = 0; i < n; ++i) {
    double d[5] = {0, 1, double(i), 0, 10};
    int32_t e[2] = {0, 0}, st = 0, scratch = 0;
    C_mgcrt_stoelm(t, 5, d, &scratch, e, &st);
    out.push_back(e[1]);
  }
  return out;
}

// Every (kModel / n)-th line of the model: n members spread evenly.
std::vector<int32_t> spread(const std::vector<int32_t>& lines, int32_t n) {
  std::vector<int32_t> out;
  const size_t step = lines.size() / static_cast<size_t>(n);
  for (size_t i = 0; i < lines.size() && out.size() < static_cast<size_t>(n); i += step) out.push_back(lines[i]);
  return out;
}

void fill_group(const std::vector<int32_t>& elements) {
  C_group_cltmplst();
  for (int32_t p : elements) {
    int32_t e[2] = {MD.w[2], p};
    C_group_addtmp(e);
  }
}

void queue(int32_t kind, const char* text = "") {
  kq_attention a{};
  a.kind = kind;
  std::snprintf(a.text, sizeof a.text, "%s", text);
  kq_attn_push(&a);
}

// One set of all elements, made by add set.
void add_set_once() {
  queue(KQ_ATTN_YES);           // application name kept
  queue(KQ_ATTN_KEYIN, "BIG");  // the set name
  int32_t kind = 0;
  C_fkgp3_sadset(&kind);
}

void BM_AddSet(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  fresh_model();
  std::vector<int32_t> elements = spread(make_lines(kModel), n);
  kq_trace_clear();
  for (auto _ : state) {
    state.PauseTiming();
    fill_group(elements);
    state.ResumeTiming();
    add_set_once();
    state.PauseTiming();
    if (GPCOM.setptr[1] == 0 || kq::sets::members(GPCOM.setptr) != n + 1) state.SkipWithError("set not made");
    kq::sets::delete_set(GPCOM.setptr);
    kq_trace_clear();
    state.ResumeTiming();
  }
}

void BM_GroupStep(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  fresh_model();
  fill_group(spread(make_lines(kModel), n));
  add_set_once();
  for (auto _ : state) {
    state.PauseTiming();
    queue(KQ_ATTN_YES);
    kq_trace_clear();
    state.ResumeTiming();
    int32_t kind = 0;
    C_fkgp3_sgroup(&kind);
    state.PauseTiming();
    if (GPCOM2.w[16] != n) state.SkipWithError("group not made");
    state.ResumeTiming();
  }
}

void BM_CutErasePaste(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  double base[2] = {0, 0}, frame[5] = {5, 5, 0, 1, 1};
  for (auto _ : state) {
    state.PauseTiming();
    fresh_model();
    std::vector<int32_t> elements = spread(make_lines(kModel), n);
    fill_group(elements);
    add_set_once();
    fill_group(elements);
    state.ResumeTiming();
    if (C_ctpst_cpput(base) != 0) state.SkipWithError("cut failed");
    int32_t st = 0;
    C_fksh1_ersgrp(1, &st);  // the cut erases the members: their set links go with them
    C_group_cltmplst();
    if (C_ctpst_cptelm(frame) != 0) state.SkipWithError("paste failed");
    state.PauseTiming();
    if (kq::sets::members(GPCOM.setptr) != 1 || GPCOM2.w[16] != n || kq_store_check(MD.w[2]) != 0)
      state.SkipWithError("set links or paste wrong");
    C_ctpst_clscpmdl();
    state.ResumeTiming();
  }
}

void args(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond); }
BENCHMARK(BM_AddSet)->Apply(args);
BENCHMARK(BM_GroupStep)->Apply(args);
BENCHMARK(BM_CutErasePaste)->Apply(args)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"add set: 100k / 10k", "BM_AddSet/100000", "BM_AddSet/10000"},
                           {"group step: 100k / 10k", "BM_GroupStep/100000", "BM_GroupStep/10000"},
                           {"cut, erase, paste: 100k / 10k", "BM_CutErasePaste/100000/iterations:3",
                            "BM_CutErasePaste/10000/iterations:3"}});
}
