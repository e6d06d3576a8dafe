// The analysis command's two walks over large inputs: the pointer dump's chain step
// The analysis command's two walks over large inputs: the pointer dump's chain step
// from an element near the end of a model of 100,000 and 1,000,000 elements, whose work
// is one step to the next element, beside a plain step over the same header area (the
// records after the element read until one of a chain type); and the user-variable
// reader over files of 1,000 and 10,000 definitions (each referring to the one before),
// without a window and into the variable command's list window, beside a plain read of
// the same lines. Ratios are plain / ours (the store's walk with its traversal set-up
// against an array read, so well below 1 is expected); growths at ten times the input:
// the step must not grow (about 1), the readers at most 11.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/dialogue/popup.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr int32_t kBig = 1 << 28;

int32_t build_model(int32_t elements) {
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
  const int32_t m = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(m);
  const int32_t top[2] = {m, 0};
  C_mecrt_ststoelm(top);
  const int32_t t[8] = {1, 0, 1, 0, 0, 0, 0, 0};
  const double d[2] = {1, 2};
  for (int32_t i = 0; i < elements; ++i) {
    int32_t out[2] = {0, 0}, st = 0, scratch = 0;
    C_mgcrt_stoelm(t, 2, d, &scratch, out, &st);
  }
  return m;
}

void BM_ChainStepNearTheEnd(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const int32_t m = build_model(n);
  const int32_t near_end = 12 * (n - 2) + 1;  // the element before the last
  for (auto _ : state) {
    int32_t record[3] = {m, near_end, near_end};
    if (C_fkan1_anchain(2, record) != 0) state.SkipWithError("no element found");
    benchmark::DoNotOptimize(record);
  }
  }

void BM_PlainStep(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const int32_t m = build_model(n);
  const int32_t* h = kq_md_area(m, 0);
  const int32_t end = MODEL.w[4];
  const int32_t near_end = 12 * (n - 2) + 1;
  for (auto _ : state) {
    int32_t found = 0;
    for (int32_t p = near_end + 12; p + 11 <= end && found == 0; p += 12)
      if ((h[p - 1] >> 16) <= 3000) found = p;
    benchmark::DoNotOptimize(found);
  }
}

std::string definitions_file(int32_t n) {
  static std::string root;
  if (root.empty()) {
    char t[] = "/tmp/bench_varfile_XXXXXX";
    if (::mkdtemp(t) == nullptr) std::abort();
    root = t;
    std::filesystem::create_directories(root + "/c/KTOLVA");
    kq_os_set_root(root.c_str());
  }
  const std::string path = root + "/c/KTOLVA/DEF" + std::to_string(n) + ".DAT";
  std::ofstream out(path, std::ios::binary);
  out << "V0@first=1\r\n";
  for (int32_t i = 1; i < n; ++i) out << "V" << i << "@step " << i << "=V" << i - 1 << "+1\r\n";
  const std::string drive = "C:\\KTOLVA\\DEF" + std::to_string(n) + ".DAT";
  std::memset(KQFILE.setval, ' ', sizeof KQFILE.setval);
  std::memcpy(KQFILE.setval, drive.data(), drive.size());
  return path;
}

void BM_ReadDefinitions(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  definitions_file(n);
  for (auto _ : state) {
    C_adm_varini();
    if (C_fkan1_varfile(0) != 0) state.SkipWithError("file not read");
  }
  double v = 0;
  C_adm_varget(n - 1, nullptr, nullptr, &v, nullptr);
  if (v != n) state.SkipWithError("wrong value of the last definition");
  state.SetItemsProcessed(state.iterations() * n);
}

// The same file read into the list window (104), as the variable command's yes key
// reads it: every variable's line shown. The trace of the list lines is emptied
// outside the timing.
void BM_ReadDefinitionsIntoTheWindow(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  definitions_file(n);
  static const bool loaded = kq_pop_load(KQ_SOURCE_DIR "/share/dlg") == 0;
  const int32_t window = loaded ? C_fkan1_varpop_dsp() : 0;
  if (window == 0) {
    state.SkipWithError("no list window");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    C_adm_varini();
    kq_trace_clear();
    state.ResumeTiming();
    if (C_fkan1_varfile(window) != 0) state.SkipWithError("file not read");
  }
  double v = 0;
  C_adm_varget(n - 1, nullptr, nullptr, &v, nullptr);
  if (v != n) state.SkipWithError("wrong value of the last definition");
  DLM_pop_CloseWindow(window);
  kq_trace_clear();
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainReadLines(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const std::string path = definitions_file(n);
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    size_t bytes = 0;
    while (std::getline(in, line)) bytes += line.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_ChainStepNearTheEnd)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStep)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDefinitions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDefinitionsIntoTheWindow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"chain step, 100,000: plain step / ours", "BM_PlainStep/100000", "BM_ChainStepNearTheEnd/100000"},
                           {"chain step, 1,000,000: plain step / ours", "BM_PlainStep/1000000",
                            "BM_ChainStepNearTheEnd/1000000"},
                           {"definitions, 1,000: plain read / ours", "BM_PlainReadLines/1000", "BM_ReadDefinitions/1000"},
                           {"definitions, 10,000: plain read / ours", "BM_PlainReadLines/10000",
                            "BM_ReadDefinitions/10000"},
                           {"into the window, 1,000: plain read / ours", "BM_PlainReadLines/1000",
                            "BM_ReadDefinitionsIntoTheWindow/1000"},
                           {"into the window, 10,000: plain read / ours", "BM_PlainReadLines/10000",
                            "BM_ReadDefinitionsIntoTheWindow/10000"}},
                          {{"chain step", "BM_ChainStepNearTheEnd/100000", "BM_ChainStepNearTheEnd/1000000"},
                           {"definitions", "BM_ReadDefinitions/1000", "BM_ReadDefinitions/10000"},
                           {"definitions into the window", "BM_ReadDefinitionsIntoTheWindow/1000",
                            "BM_ReadDefinitionsIntoTheWindow/10000"}});
}
