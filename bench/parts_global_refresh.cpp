// The refresh of global parts from their library drawings: 100 and 1,000 global parts
// (each placed id comes from one of 10 library drawings of 10 parts of 7 points) in a
// drawing of 10,000 and 100,000 elements, beside the bare part transfer of the same
// parts from the same library drawings in the same run:
//
//   Refresh      C_parts_initpart(2, 1, drawing): catalogue look-ups, the 10 library
//                drawings called (made by the drawing utilities' model maker) and closed,
//                each part carried in, moved to its placement, its Z value and switch
//                copied, the old content erased, all under the backup 7001
//   BareTransfer C_parts_transfer(2, 1, library part, view) of each part from the open
//                library drawings (opened untimed), nothing else
//   PlainContent the least the refresh must do: each part's 7 points made once in the
//                drawing's view by plain store creation (the peer of the refresh:
//                plain content / refresh, above 1 the refresh faster)
//
// Growths for ten times the parts (the drawing grows with them): the refresh and the
// bare transfer, each against 10 (linear); the peer's own growth shows what linear is
// on this machine.
//
// The drawing is made again before each iteration (untimed).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_commands.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/trace.h"

namespace {

constexpr int32_t kBig = 1 << 28;
constexpr int32_t kDrawings = 10, kPerDrawing = 10, kPoints = 7;

void reset() {
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
  C_cel_frcelall();
}

int32_t view_in(int32_t m) {
  int32_t top[2] = {m, 0}, v[2] = {0, 0};
  C_mecrt_ststoelm(top);
  const int32_t vt[8] = {3005, 0, 1, 0, 0, 0, 0, 0};
  C_mgcrt_stodata(vt, 24, v);
  return v[1];
}

void points(int32_t count, double y) {
  for (int32_t k = 0; k < count; ++k) {
    const int32_t pt[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    const double xy[2] = {static_cast<double>(k), y};
    int32_t out[2], st = 0, scratch = 0;
    C_mgcrt_stoelm(pt, 2, xy, &scratch, out, &st);
  }
}

std::string number_of(int32_t drawing, int32_t k) { return "G" + std::to_string(drawing) + "-" + std::to_string(k); }

// A global part of LIBA with number and sub "01" under owner; its header becomes the
// store target.
void global_part(int32_t* owner, const std::string& number, const double* placement, int32_t* header,
                 int32_t* element) {
  kq_parts_create(11, owner, placement, header, element);
  PartsPartId id{};
  std::memset(id.number, ' ', 16);
  std::memset(id.sub, ' ', 4);
  std::memcpy(id.number, number.data(), number.size());
  std::memcpy(id.sub, "01", 2);
  id.number_length = 16;
  id.sub_length = 4;
  C_parts_stpartid(3, element, id);
  C_parts_stlibnam(element, "LIBA    ");
  C_mecrt_ststoelm(header);
}

// Library drawing "LIB<d>": a view with the drawing's 10 parts of 7 points each.
int32_t library_drawing(int32_t d) {
  const int32_t active = MD.active, current = MD.current;
  int32_t target[2] = {0, 0};
  C_meqry_gtstoelm(target);
  const int32_t m = C_mltmi_miopen(kBig, kBig);
  if (m == 0) return 0;
  C_mltmi_micrnt(m);
  C_mltmi_miactv(m);
  const int32_t v = view_in(m);
  const double home[5] = {0, 0, 1, 0, 1};
  for (int32_t k = 0; k < kPerDrawing; ++k) {
    int32_t owner[2] = {m, v}, h[2], e[2];
    global_part(owner, number_of(d, k), home, h, e);
    points(kPoints, k);
  }
  C_mecrt_ststoelm(target);
  C_mltmi_miactv(active);
  C_mltmi_micrnt(current);
  return m;
}

// The drawing the last traced call names.
int32_t make_called() {
  for (int32_t i = kq_trace_count(); i-- > 0;) {
    const char* line = kq_trace_line(i);
    const char* at = std::strstr(line, "\"LIB");
    if (std::strstr(line, "C_dwgut_dwgcall(") == nullptr || at == nullptr) continue;
    return library_drawing(std::atoi(at + 4));
  }
  return 0;
}
void close_called(int32_t m) { C_mltmi_miclos(m); }

void set_up_library() {
  kq_drm_reset();
  kq_drm_set_model_maker(make_called, close_called);
  kq_drm_set_volume(1, 3, 0);
  const int32_t granted[2] = {0, 1};
  kq_drm_logon(granted, 2);
  kq_parts2_libraries_reset();
  unsigned char lib[784];
  std::memset(lib, ' ', sizeof lib);
  std::memcpy(lib, "LIBA    ", 8);
  std::memcpy(lib + 48, "LGRP", 4);
  std::memcpy(lib + 52, "LUSER1", 6);
  kq_parts2_add_library(lib);
  const int32_t volume = 1;
  std::memcpy(PARTSLIB.b + kq::parts::kPartsLibVolume, &volume, 4);
  for (int32_t d = 0; d < kDrawings; ++d)
    for (int32_t k = 0; k < kPerDrawing; ++k) {
      unsigned char r[KQ_PAR_CATALOGUE];
      std::memset(r, ' ', sizeof r);
      std::memset(r, 0, 12);
      r[3] = 11;
      r[11] = 1;
      std::memset(r + 12, 0, 40);
      const std::string id = "LIB" + std::to_string(d), number = number_of(d, k);
      std::memcpy(r + 12, id.data(), id.size());
      std::memcpy(r + 52, number.data(), number.size());
      std::memcpy(r + 68, "01", 2);
      kq_par_add_part("LIBA", r);
    }
}

// The drawing: `parts` global parts in a view (each with a point of old content, Z and
// switch) and points at the top level up to `elements` elements.
int32_t drawing(int32_t parts, int32_t elements, int32_t* view) {
  const int32_t m = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(m);
  C_mltmi_miactv(m);
  *view = view_in(m);
  for (int32_t i = 0; i < parts; ++i) {
    int32_t owner[2] = {m, *view}, h[2], e[2];
    const double placement[5] = {static_cast<double>(i), 5, 1, 0, 1};
    global_part(owner, number_of(i % kDrawings, (i / kDrawings) % kPerDrawing), placement, h, e);
    points(1, 0);
    C_parts_stzvalue(e, 1.5);
    C_parts_stcontsw(e, 1);
  }
  int32_t top[2] = {m, 0};
  C_mecrt_ststoelm(top);
  points(elements - parts * 5, -1);
  return m;
}

void BM_Refresh(benchmark::State& state) {
  const int32_t parts = static_cast<int32_t>(state.range(0));
  reset();
  set_up_library();
  for (auto _ : state) {
    state.PauseTiming();
    int32_t view = 0;
    const int32_t m = drawing(parts, parts * 100, &view);
    kq_trace_clear();
    state.ResumeTiming();
    benchmark::DoNotOptimize(C_parts_initpart(2, 1, m, nullptr, PartsRefIndex{}));
    state.PauseTiming();
    int32_t calls = 0;
    for (int32_t i = 0; i < kq_trace_count(); ++i)
      if (std::strstr(kq_trace_line(i), "C_dwgut_dwgcall(") != nullptr) ++calls;
    state.counters["calls"] = calls;
    if (calls != kDrawings) state.SkipWithError("not one call a library drawing");
    C_mltmi_miclos(m);
    state.ResumeTiming();
  }
}

void BM_BareTransfer(benchmark::State& state) {
  const int32_t parts = static_cast<int32_t>(state.range(0));
  reset();
  set_up_library();
  std::vector<std::vector<int32_t>> headers(kDrawings);
  std::vector<int32_t> models(kDrawings);
  for (int32_t d = 0; d < kDrawings; ++d) {
    models[static_cast<size_t>(d)] = library_drawing(d);
    int32_t prev[2] = {0, 0}, cur[2] = {0, 0}, first = 0;
    C_mltmi_micrnt(models[static_cast<size_t>(d)]);
    while (C_meqry_nextp(prev, cur, nullptr) == 0 && cur[1] != 0 && cur[1] != first) {
      if (first == 0) first = cur[1];
      headers[static_cast<size_t>(d)].push_back(cur[1]);
      prev[0] = cur[0], prev[1] = cur[1];
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    int32_t view = 0;
    const int32_t m = drawing(parts, parts * 100, &view);
    state.ResumeTiming();
    for (int32_t i = 0; i < parts; ++i) {
      const size_t d = static_cast<size_t>(i % kDrawings);
      const int32_t source[2] = {models[d], headers[d][static_cast<size_t>((i / kDrawings) % kPerDrawing)]};
      int32_t to[2] = {m, view}, out[2] = {0, 0};
      benchmark::DoNotOptimize(C_parts_transfer(2, 1, source, to, out));
    }
    state.PauseTiming();
    C_mltmi_miclos(m);
    state.ResumeTiming();
  }
}

void BM_PlainContent(benchmark::State& state) {
  const int32_t parts = static_cast<int32_t>(state.range(0));
  reset();
  set_up_library();
  for (auto _ : state) {
    state.PauseTiming();
    int32_t view = 0;
    const int32_t m = drawing(parts, parts * 100, &view);
    state.ResumeTiming();
    const int32_t in_view[2] = {m, view};
    C_mecrt_ststoelm(in_view);
    for (int32_t i = 0; i < parts; ++i) points(kPoints, i);
    state.PauseTiming();
    C_mltmi_miclos(m);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Refresh)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainContent)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTransfer)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"100 parts: plain content / refresh", "BM_PlainContent/100", "BM_Refresh/100"},
                           {"1,000 parts: plain content / refresh", "BM_PlainContent/1000", "BM_Refresh/1000"}},
                          {{"refresh", "BM_Refresh/100", "BM_Refresh/1000"},
                           {"bare transfer", "BM_BareTransfer/100", "BM_BareTransfer/1000"},
                           {"plain content", "BM_PlainContent/100", "BM_PlainContent/1000"}});
}
