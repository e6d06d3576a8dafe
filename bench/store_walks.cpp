// Walks of the element store against the same work on plain memory: the member walks of
// every container of a large nested model against one pass over its header area and
// against a std::vector of member lists; the enclosing part at depth d; creation after
// erasure; a whole-model class walk; the transfer of a view into another model against
// copying the used words of its areas; the group erase of lines carrying one shared
// attribute element; cut, paste and drop cycles, with the header and data areas' sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqctpst.h"
#include "kq/kqfk2_erase.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqtrans.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

namespace {

constexpr int32_t kBig = 1 << 28;

void reset() {
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
}

int32_t open_model() {
  int32_t m = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(m);
  return m;
}

void target(int32_t m, int32_t c) {
  int32_t t[2] = {m, c};
  C_mecrt_ststoelm(t);
}

int32_t make(int32_t gt, int32_t words) {
  static std::vector<int32_t> data(64, 0);
  const int32_t t[8] = {gt, 0, 1, 0, 0, 0, 0, 0};
  int32_t out[2] = {0, 0}, st = 0, scratch = 0;
  C_mgcrt_stoelm_l(t, words, data.data(), &scratch, out, &st);
  return out[1];
}

// A model of `elements` points in containers nested 4 deep (10 views, 10 details in
// each, 10 in each of those, the rest of the containers at the fourth level, elements
// in the fourth-level containers, one after the other round the containers, or, with
// `grouped`, each container's elements together); `plain` gets the same member lists.
struct Nest {
  int32_t m = 0;
  std::vector<int32_t> containers;
  std::vector<std::vector<int32_t>> plain;
};
Nest build_nest(int32_t elements, int32_t containers, bool grouped = false) {
  reset();
  Nest n;
  n.m = open_model();
  std::vector<int32_t> level{0};
  const int32_t widths[3] = {10, 10, 10};
  for (int32_t w : widths) {
    std::vector<int32_t> next;
    for (int32_t parent : level)
      for (int32_t k = 0; k < w; ++k) {
        target(n.m, parent);
        next.push_back(make(parent == 0 ? 3005 : 3007, 10));
      }
    n.containers.insert(n.containers.end(), next.begin(), next.end());
    level = next;
  }
  int32_t leaves = containers - static_cast<int32_t>(n.containers.size());
  std::vector<int32_t> leaf;
  for (int32_t k = 0; k < leaves; ++k) {
    target(n.m, level[static_cast<size_t>(k) % level.size()]);
    leaf.push_back(make(3007, 10));
  }
  n.containers.insert(n.containers.end(), leaf.begin(), leaf.end());
  n.plain.resize(n.containers.size());
  size_t per = (static_cast<size_t>(elements) + leaf.size() - 1) / leaf.size();
  for (int32_t k = 0; k < elements; ++k) {
    size_t slot = grouped ? static_cast<size_t>(k) / per : static_cast<size_t>(k) % leaf.size();
    size_t c = n.containers.size() - leaf.size() + slot;
    target(n.m, n.containers[c]);
    n.plain[c].push_back(make(1, 4));
  }
  target(n.m, 0);
  return n;
}

void BM_WalkEveryContainer(benchmark::State& state) {
  Nest n = build_nest(static_cast<int32_t>(state.range(0)), 10000, state.range(1) != 0);
  int64_t seen = 0;
  for (auto _ : state) {
    seen = 0;
    for (int32_t c : n.containers) {
      int32_t cont[2] = {n.m, c}, prev[2] = {0, 0}, next[2];
      C_meqry_stnexte(cont);
      while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
        ++seen;
        prev[0] = next[0];
        prev[1] = next[1];
      }
    }
    benchmark::DoNotOptimize(seen);
  }
  state.counters["visited"] = static_cast<double>(seen);
}

void BM_PlainPassOverHeaderArea(benchmark::State& state) {
  Nest n = build_nest(static_cast<int32_t>(state.range(0)), 10000);
  const int32_t* h = kq_md_area(n.m, 0);
  size_t words = static_cast<size_t>(MODEL.w[4]);
  for (auto _ : state) {
    int64_t sum = std::accumulate(h, h + words, int64_t{0});
    benchmark::DoNotOptimize(sum);
  }
}

void BM_PlainVectorOfMemberLists(benchmark::State& state) {
  Nest n = build_nest(static_cast<int32_t>(state.range(0)), 10000);
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& list : n.plain)
      for (int32_t p : list) sum += p;
    benchmark::DoNotOptimize(sum);
  }
}

// Parts nested d deep (part header, its part element in the header above); the walk
// climbs from an element of the innermost part to the outermost part element.
void BM_EnclosingPart(benchmark::State& state) {
  reset();
  int32_t m = open_model();
  int32_t depth = static_cast<int32_t>(state.range(0));
  target(m, 0);
  int32_t view = make(3005, 10);
  int32_t in = view;
  for (int32_t k = 0; k < 20000; ++k) make(1, 4);  // a model around the parts
  for (int32_t d = 0; d < depth; ++d) {
    target(m, 0);
    const int32_t hdr[8] = {3410, 10, 1, 0, 0, 0, 0, 0};
    int32_t h[2] = {0, 0};
    C_mgcrt_stodata(hdr, 33, h);
    target(m, in);
    std::vector<int32_t> data(12, 0);
    data[11] = h[1];
    const int32_t pe[8] = {2003, 10, 1, 0, 0, 0, 0, 0};
    int32_t e[2] = {0, 0}, st = 0, scratch = 0;
    C_mgcrt_stoelm_l(pe, 12, data.data(), &scratch, e, &st);
    C_merpl_chgpaptr(h, e[1]);
    in = h[1];
  }
  target(m, in);
  int32_t leaf = make(1, 4);
  int32_t levels = 0;
  for (auto _ : state) {
    levels = 0;
    int32_t cur[2] = {m, leaf};
    for (;;) {
      int32_t owner[2] = {m, C_mgqry_getvwptr(cur)};
      if (C_mgqry_getgt(owner) != 3410) break;
      cur[1] = C_meqry_getpaptr(owner);
      ++levels;
    }
    benchmark::DoNotOptimize(cur[1]);
  }
  state.counters["levels"] = levels;
}

// Creating n points after erasing n points (the records are taken again).
void BM_CreateAfterErase(benchmark::State& state) {
  int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    int32_t m = open_model();
    target(m, 0);
    std::vector<int32_t> made;
    for (int32_t k = 0; k < n; ++k) made.push_back(make(1, 4));
    for (int32_t p : made) {
      int32_t e[2] = {m, p}, st = 0;
      C_mgers_erasee(e, &st);
    }
    state.ResumeTiming();
    for (int32_t k = 0; k < n; ++k) benchmark::DoNotOptimize(make(1, 4));
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// A horizontal line at y = k, from x = 0 to 10, in the store target; its position.
int32_t line_at(int32_t k) {
  double d[5] = {0, 1, double(k), 0, 10};
  const int32_t t[8] = {2, 0, 1, 0, 0, 0, 0, 0};
  int32_t e[2] = {0, 0}, st = 0, scratch = 0;
  C_mgcrt_stoelm(t, 5, d, &scratch, e, &st);
  return e[1];
}

// n lines carrying one attribute element, erased as a group (the temporary group in
// position order, as the group erase walks it).
// Second argument 1: the lines take the attribute in a random order, so the group
// erase (position order) takes carriers out of the middle of the attribute's list.
void BM_GroupEraseSharedAttribute(benchmark::State& state) {
  int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    int32_t m = open_model();
    C_mltmi_miactv(m);
    target(m, 0);
    C_group_cltmplst();
    int32_t att[2] = {0, 0}, st = 0;
    // In order: each line takes the attribute as it is made. Random: all lines first.
    std::vector<int32_t> lines;
    if (state.range(1) != 0) {
      for (int32_t k = 0; k < n; ++k) lines.push_back(line_at(k));
      std::shuffle(lines.begin(), lines.end(), std::mt19937(59));
    }
    for (int32_t k = 0; k < n; ++k) {
      int32_t e[2] = {m, state.range(1) != 0 ? lines[static_cast<size_t>(k)] : line_at(k)};
      if (att[1] == 0) C_mecrt_makatt(e, 5, "A", 1, 1, att, &st);
      else C_merpl_addatt(att, 1, 256, e, &st);
      C_group_addtmp(e);
    }
    state.ResumeTiming();
    C_fksh1_ersgrp(1, &st);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Cut, paste and drop of 1000 lines, `cycles` times: each cycle cuts the model's lines
// (copy), pastes them and erases the pasted group. The counters give the header and data
// areas' used words after the first cycle and after the last.
void BM_CutPasteDropCycles(benchmark::State& state) {
  const int32_t cycles = static_cast<int32_t>(state.range(0));
  int32_t first_h = 0, first_d = 0, last_h = 0, last_d = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    int32_t m = open_model();
    C_mltmi_miactv(m);
    target(m, 0);
    std::vector<int32_t> lines;
    for (int32_t k = 0; k < 1000; ++k) lines.push_back(line_at(k));
    state.ResumeTiming();
    double base[2] = {0, 0}, frame[5] = {5, 5, 0, 1, 1};
    for (int32_t c = 0; c < cycles; ++c) {
      C_group_cltmplst();
      for (int32_t p : lines) {
        int32_t e[2] = {m, p};
        C_group_addtmp(e);
      }
      if (C_ctpst_cpput(base) != 0) state.SkipWithError("cut failed");
      C_group_cltmplst();
      if (C_ctpst_cptelm(frame) != 0) state.SkipWithError("paste failed");
      int32_t st = 0;
      C_fksh1_ersgrp(1, &st);
      C_ctpst_cpersd();
      C_ctpst_clscpmdl();
      C_mltmi_micrnt(m);
      C_mltmi_miactv(m);
      if (c == 0) {
        first_h = MODEL.w[4];
        first_d = MODEL.w[5];
      }
    }
    last_h = MODEL.w[4];
    last_d = MODEL.w[5];
  }
  state.counters["header_first"] = first_h;
  state.counters["header_last"] = last_h;
  state.counters["data_first"] = first_d;
  state.counters["data_last"] = last_d;
}

void BM_PlainVectorPushAfterClear(benchmark::State& state) {
  int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<std::array<int32_t, 12>> v(static_cast<size_t>(n));
  for (auto _ : state) {
    v.clear();
    for (int32_t k = 0; k < n; ++k) v.push_back({k});
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The whole model under one class (lines among points, circles and texts).
void BM_Nexte3OneClass(benchmark::State& state) {
  reset();
  int32_t m = open_model();
  target(m, 0);
  int32_t n = static_cast<int32_t>(state.range(0));
  const int32_t kinds[4] = {1, 2, 3, 1000};
  for (int32_t k = 0; k < n; ++k) make(kinds[k % 4], 10);
  C_mgoper_sttrvs(2, 0, 0, 0, 0, 0, 0, 0, 0);
  int64_t seen = 0;
  for (auto _ : state) {
    seen = 0;
    int32_t prev[2] = {0, 0}, next[2];
    while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
      ++seen;
      prev[0] = next[0];
      prev[1] = next[1];
    }
    benchmark::DoNotOptimize(seen);
  }
  C_mgoper_rstrvs();
  state.counters["visited"] = static_cast<double>(seen);
  state.SetItemsProcessed(state.iterations() * n);
}

// A view of n lines carried into another model through the transfer buffer (written
// and read back), against copying the used words of the source model's areas.
struct TwoModels {
  int32_t from = 0, to = 0, view = 0;
};
TwoModels build_view(int32_t n) {
  reset();
  TwoModels t;
  t.from = open_model();
  target(t.from, 0);
  t.view = make(3005, 10);
  target(t.from, t.view);
  for (int32_t k = 0; k < n; ++k) make(2, 10);
  t.to = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(t.from);
  target(t.from, 0);
  return t;
}

void BM_TransferView(benchmark::State& state) {
  TwoModels t = build_view(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    C_mltmi_micrnt(t.from);
    int32_t src[2] = {t.from, t.view}, cell = 0;
    C_trans_mbxopen(1);
    C_trans_mbxmark(&cell);
    C_meqry_stnexte(src);
    int32_t put = C_trans_mbxput(1, src);
    C_trans_mbxclose(2);
    C_mltmi_micrnt(t.to);
    target(t.to, 0);
    int32_t dst[2] = {t.to, make(3005, 10)};
    target(t.to, dst[1]);
    C_trans_mbxopen(2);
    cell = 0;
    C_trans_mbxskip(&cell);
    int32_t got = C_trans_mbxget(1, dst);
    C_trans_mbxclose(1);
    target(t.to, 0);
    if (put != 0 || got != 0) {
      state.SkipWithError("transfer failed");
      break;
    }
    state.PauseTiming();
    int32_t st = 0;
    C_mgers_erasee(dst, &st);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CopyUsedAreaWords(benchmark::State& state) {
  TwoModels t = build_view(static_cast<int32_t>(state.range(0)));
  C_mltmi_micrnt(t.from);
  size_t hw = static_cast<size_t>(MODEL.w[4]), dw = static_cast<size_t>(MODEL.w[5]);
  std::vector<int32_t> h(hw), d(dw);
  for (auto _ : state) {
    std::memcpy(h.data(), kq_md_area(t.from, 0), hw * 4);
    std::memcpy(d.data(), kq_md_area(t.from, 1), dw * 4);
    benchmark::DoNotOptimize(h.data());
    benchmark::DoNotOptimize(d.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Second argument 0: members interleaved in the header area, 1: each container's together.
BENCHMARK(BM_WalkEveryContainer)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPassOverHeaderArea)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainVectorOfMemberLists)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnclosingPart)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_CreateAfterErase)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainVectorPushAfterClear)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nexte3OneClass)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferView)->Arg(2000)->Arg(8000)->Arg(32000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyUsedAreaWords)->Arg(2000)->Arg(8000)->Arg(32000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_GroupEraseSharedAttribute)->Args({10000, 0})->Args({100000, 0})->Args({10000, 1})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CutPasteDropCycles)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  return benchratios::run(
      argc, argv,
      {{"interleaved member walk / one plain pass (goal 3)", "BM_WalkEveryContainer/1000000/0", "BM_PlainPassOverHeaderArea/1000000"},
       {"grouped member walk / one plain pass", "BM_WalkEveryContainer/1000000/1", "BM_PlainPassOverHeaderArea/1000000"},
       {"creation after erasure / vector push: 100k", "BM_CreateAfterErase/100000", "BM_PlainVectorPushAfterClear/100000"},
       {"group erase, shared attribute: 100k / 10k (goal 11)", "BM_GroupEraseSharedAttribute/100000/0/iterations:3", "BM_GroupEraseSharedAttribute/10000/0/iterations:3"},
       {"the same, attached in random order: 100k / 10k (goal 11)", "BM_GroupEraseSharedAttribute/100000/1/iterations:3", "BM_GroupEraseSharedAttribute/10000/1/iterations:3"},
       {"class walk: 400k / 100k", "BM_Nexte3OneClass/400000", "BM_Nexte3OneClass/100000"}});
}
