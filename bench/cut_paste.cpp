// Cut and paste of a selection in a large model: the cut (marking the group and saving
// the model as the cut model) and the paste (copying the marked elements into the
// active model, turned), for selections of 10,000 and 100,000 elements (lines with an
// attribute, dimensions naming lines, dittos of one detail, symbols) in models of
// 100,000 and 1,000,000 elements, beside the copy of the whole model that the cut
// model's save is (model copy / cut: the share of the cut that is the copy). The cut
// always copies the whole model, so its growth is measured with the model and the
// selection both ten times larger (the work named: mark, save, every element once);
// the paste's with the selection ten times larger in one model, and with the model ten
// times larger under one selection (the paste must not grow with the model: about 1).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqctpst.h"
#include "kq/kqfk2_erase.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

namespace {

constexpr int32_t kBig = 1 << 28;

int32_t make(int32_t gt, int32_t sgt, std::vector<int32_t> w) {
  const int32_t t[8] = {gt, sgt, 1, 0, 0, 0, 0, 0};
  int32_t out[2] = {0, 0}, st = 0, scratch = 0;
  C_mgcrt_stoelm_l(t, static_cast<int32_t>(w.size()), w.data(), &scratch, out, &st);
  return out[1];
}

std::vector<int32_t> line_words(double x) {
  double d[5] = {0, 1, x, 0, 10};
  std::vector<int32_t> w(10);
  std::memcpy(w.data(), d, sizeof d);
  return w;
}

struct Model {
  int32_t m = 0, model_size = 0, selection = 0;
  std::vector<int32_t> group;
};

Model& model(int32_t elements, int32_t selection) {
  static Model cur;
  if (cur.m != 0 && cur.model_size == elements && cur.selection == selection) return cur;
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
  cur = Model{};
  cur.m = C_mltmi_miopen(kBig, kBig);
  cur.model_size = elements;
  cur.selection = selection;
  C_mltmi_micrnt(cur.m);
  C_mltmi_miactv(cur.m);
  int32_t top[2] = {cur.m, 0};
  C_mecrt_ststoelm(top);
  int32_t detail = make(3007, 0, std::vector<int32_t>(30, 0));
  int32_t dt[2] = {cur.m, detail};
  C_mecrt_ststoelm(dt);
  make(2, 0, line_words(1));
  C_mecrt_ststoelm(top);
  int32_t att[2] = {0, 0};
  for (int32_t i = 0; i < elements; ++i) {
    bool chosen = i % (elements / selection) == 0;
    int32_t p = 0;
    switch (chosen ? i / (elements / selection) % 4 : 0) {
      case 0: {
        p = make(2, 0, line_words(i));
        if (chosen) {
          int32_t e[2] = {cur.m, p}, st = 0;
          if (att[1] == 0) C_mecrt_makatt(e, 5, "A", 1, 1, att, &st);
          else C_merpl_addatt(att, 1, 256, e, &st);
        }
        break;
      }
      case 1: {
        int32_t l = make(2, 0, line_words(i));
        if (chosen) cur.group.push_back(l);
        p = make(3016, 12, std::vector<int32_t>(8, 0));
        int32_t d[2] = {cur.m, p};
        C_mecrt_ststoelm(d);
        std::vector<int32_t> w(12, 0);
        w[10] = l;
        make(15, 2, w);
        C_mecrt_ststoelm(top);
        break;
      }
      case 2: {
        std::vector<int32_t> w(12, 0);
        double pl[5] = {double(i), 0, 1, 0, 1};
        std::memcpy(w.data(), pl, sizeof pl);
        w[11] = detail;
        p = make(2001, 0, w);
        break;
      }
      default: {
        std::vector<int32_t> w(12, 0);
        double pl[5] = {double(i), 0, 1, 0, 1};
        std::memcpy(w.data(), pl, sizeof pl);
        p = make(2002, 2, w);  // a symbol outside the table's kinds keeps its index
        break;
      }
    }
    if (chosen) cur.group.push_back(p);
  }
  return cur;
}

void fill_group(const Model& md) {
  C_group_cltmplst();
  for (int32_t p : md.group) {
    int32_t e[2] = {md.m, p};
    C_group_addtmp(e);
  }
}

void BM_ModelCopy(benchmark::State& state) {
  Model& md = model(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    int32_t copy = C_mltmi_micopy(md.m);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    C_mltmi_miclos(copy);
    state.ResumeTiming();
  }
}

void BM_Cut(benchmark::State& state) {
  Model& md = model(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  double base[2] = {0, 0};
  for (auto _ : state) {
    state.PauseTiming();
    fill_group(md);
    state.ResumeTiming();
    if (C_ctpst_cpput(base) != 0) state.SkipWithError("cut failed");
  }
}

void BM_Paste(benchmark::State& state) {
  Model& md = model(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  double base[2] = {0, 0}, frame[5] = {5, 5, 0, 1, 1};
  fill_group(md);
  if (C_ctpst_cpput(base) != 0) state.SkipWithError("cut failed");
  for (auto _ : state) {
    C_group_cltmplst();
    if (C_ctpst_cptelm(frame) != 0) state.SkipWithError("paste failed");
    state.PauseTiming();
    int32_t st = 0;
    C_fksh1_ersgrp(1, &st);
    C_ctpst_cpersd();
    state.ResumeTiming();
  }
}

void args(benchmark::internal::Benchmark* b) {
  b->Args({100000, 10000})->Args({100000, 100000})->Args({1000000, 10000})->Args({1000000, 100000});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ModelCopy)->Apply(args);
BENCHMARK(BM_Cut)->Apply(args);
BENCHMARK(BM_Paste)->Apply(args);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"cut 10k in 100k: model copy / cut", "BM_ModelCopy/100000/10000", "BM_Cut/100000/10000"},
                           {"cut 10k in 1M: model copy / cut", "BM_ModelCopy/1000000/10000", "BM_Cut/1000000/10000"},
                           {"cut 100k in 1M: model copy / cut", "BM_ModelCopy/1000000/100000", "BM_Cut/1000000/100000"}},
                          {{"cut, model and selection", "BM_Cut/100000/10000", "BM_Cut/1000000/100000"},
                           {"model copy", "BM_ModelCopy/100000/10000", "BM_ModelCopy/1000000/100000"},
                           {"paste, selection (model 100k)", "BM_Paste/100000/10000", "BM_Paste/100000/100000"},
                           {"paste, model (selection 10k)", "BM_Paste/100000/10000", "BM_Paste/1000000/10000"}});
}
