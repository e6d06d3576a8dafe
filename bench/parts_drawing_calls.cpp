// Filing and calling a drawing of 10,000 and 100,000 elements (lines) through the
// drawing utilities: filing writes a new file (synced) and commits the drawing's row in
// the drawing manager's store; a call reads the file into a new model, checks it and
// rebuilds its part index (the model is closed again, timed). Beside them, in the same
// run, reading the same file's bytes alone, so that the call can be read against the
// read, and 10x the elements against 10x the cost; and the image read with no block of a
// closed model kept, against the read into the blocks the store keeps.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench/drawing_place.h"
#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqidm.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/drawing_calls.h"
#include "platform/os/sys.h"

namespace {

namespace fs = std::filesystem;

int32_t replace(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 2; }

// A drawing manager store and a volume folder in a temporary folder, for the process.
struct Place : benchplace::DrawingPlace {
  Place() : DrawingPlace("kq_bench_dwg") {}
};

Place& place() {
  static Place p;
  return p;
}

// The model of n lines, made once, and filed once as drawing n.0.0.
int32_t model_of(int32_t n) {
  static std::map<int32_t, int32_t> made;
  place();
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  const int32_t m = C_mltmi_miopen(1 << 24, 1 << 24);
  C_mltmi_micrnt(m);
  C_mltmi_miactv(m);
  for (int32_t i = 0; i < n; ++i) {
    const double x1 = i % 1000, y1 = i / 1000, x2 = x1 + 0.5, y2 = y1 + 0.25;
    const double len = std::hypot(x2 - x1, y2 - y1), b = (x2 - x1) / len, a = -(y2 - y1) / len;
    const double d[5] = {a, b, a * x1 + b * y1, b * x1 - a * y1, b * x2 - a * y2};
    const int32_t type[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    int32_t out[2] = {0, 0}, st = -1, scratch = 0;
    C_mgcrt_stoelm(type, 5, d, &scratch, out, &st);
    if (st != 0) std::abort();
  }
  if (C_drm_flfile(m, 1, n, 0, 0, 0, replace) != 0) std::abort();
  made[n] = m;
  return m;
}

std::string id_of(int32_t n) { return std::to_string(n) + ".0.0"; }

void BM_File(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const int32_t m = model_of(n);
  for (auto _ : state)
    if (C_drm_flfile(m, 1, n, 0, 0, 0, replace) != 0) state.SkipWithError("filing failed");
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Call(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  model_of(n);
  const std::string id = id_of(n);
  for (auto _ : state) {
    int32_t called = 0, scratch = 0;
    if (C_dwgut_dwgcall(0, 1, "G", "U", id.c_str(), 2048, nullptr, &called, &scratch) != 0) {
      state.SkipWithError("call failed");
      break;
    }
    C_dwgut_dwgclose(called);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ReadBytes(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  model_of(n);
  char path[1024];
  if (kq_drm_drawing_file(n, 0, 0, path, sizeof path) != 0) std::abort();
  for (auto _ : state) {
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    if (kq_os_read_whole(path, 1 << 30, &bytes, &length) != 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(bytes);
    std::free(bytes);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The parts of a call: reading the image already in memory into a model (which includes
// the store's checker), and the checker alone on the filed model. The read runs as a call
// runs it, into the blocks closed models left with the store, and with none kept (the
// store's kept blocks freed before each read, untimed): every read then sizes its areas
// from fresh memory, as before the store kept them.
void decode_runs(benchmark::State& state, bool none_kept) {
  const auto n = static_cast<int32_t>(state.range(0));
  const int32_t m = model_of(n);
  unsigned char* bytes = nullptr;
  int32_t length = 0;
  if (kq_dwg_encode(m, &bytes, &length) != 0) std::abort();
  for (auto _ : state) {
    if (none_kept) {
      state.PauseTiming();
      kq_store_area_trim();
      state.ResumeTiming();
    }
    int32_t called = 0;
    if (kq_dwg_decode(bytes, length, &called) != 0) {
      state.SkipWithError("decode failed");
      break;
    }
    C_mltmi_miclos(called);
  }
  std::free(bytes);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Decode(benchmark::State& state) { decode_runs(state, false); }
void BM_DecodeNoneKept(benchmark::State& state) { decode_runs(state, true); }

void BM_Check(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const int32_t m = model_of(n);
  for (auto _ : state) benchmark::DoNotOptimize(kq_store_check(m));
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_File)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Call)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNoneKept)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"read / call, 100,000", "BM_ReadBytes/100000", "BM_Call/100000"},
                           {"read / call, 10,000", "BM_ReadBytes/10000", "BM_Call/10000"},
                           {"call 100,000 / 10,000", "BM_Call/100000", "BM_Call/10000"},
                           {"filing 100,000 / 10,000", "BM_File/100000", "BM_File/10000"},
                           {"image read into a model 100,000 / 10,000", "BM_Decode/100000", "BM_Decode/10000"},
                           {"image read, none kept / kept, 100,000", "BM_DecodeNoneKept/100000", "BM_Decode/100000"},
                           {"image read none kept 100,000 / 10,000", "BM_DecodeNoneKept/100000",
                            "BM_DecodeNoneKept/10000"},
                           {"store checker 100,000 / 10,000", "BM_Check/100000", "BM_Check/10000"}});
}
