// Section properties: one region of 500 arcs stepped into 10^4, 10^5 and 10^6 segments
// and integrated (area, centroid, moments, principal axes), beside GEOS's area and
// centroid of a ring of the same number of segments. 10x the segments should cost at
// most 11x. And the whole command on a plate with 40 and 400 holes, from the first
// region's point to the note written: the plate added, each hole found around a point
// in it and subtracted, the output, the note (growth only: no peer runs the dialogue).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_temporary.h"
#include "platform/dialogue/dialogue.h"
#include "platform/os/trace.h"
#include "src/kqfk2/fkan1/analysis.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

const double kIdentity[5] = {0, 0, 1, 0, 1};
constexpr int kArcs = 500;

void put(void*, double x, double y) {
  SCTON.results[0] = x - SCTON.refpt[0];
  SCTON.results[1] = y - SCTON.refpt[1];
  SCTON.segmode = 0;
  int32_t flag = 1;
  C_fkan1_sect(0.0, &flag);
}

// The radius whose full turn takes `steps` steps at the chord height of 25.4 units per inch.
double radius_for(int steps) {
  const double t = 25.4 * 5e-05, a = 2 * M_PI / steps;
  return t / (1 - std::cos(a / 2)) * 1.0000001;
}

void BM_Section(benchmark::State& state) {
  const int per_arc = int(state.range(0)) / kArcs;
  const double circle[5] = {0, 0, radius_for(per_arc), 0, 2 * M_PI};
  UNITS.lentol = 0.001;
  int64_t segments = 0;
  for (auto _ : state) {
    std::memset(&SCTON, 0, sizeof SCTON);
    kq_section_reset();
    kq_section_region_start();
    SCTON.refpt[0] = circle[2];
    put(nullptr, circle[2], 0);
    for (int k = 0; k < kArcs; ++k) segments += kq_section_step_arc(circle, kIdentity, 1, 25.4, VertexSink{put, nullptr});
    SCTON.segmode = 3;
    SCTON.results[2] = 1.0;
    int32_t flag = 1;
    C_fkan1_sect(0.0, &flag);
    benchmark::DoNotOptimize(SCTON.totarea);
  }
  state.counters["segments"] = double(segments) / double(state.iterations());
}
BENCHMARK(BM_Section)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Geos(benchmark::State& state) {
  GEOSContextHandle_t g = GEOS_init_r();
  const unsigned n = unsigned(state.range(0));
  GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, n + 1, 2);
  const double r = radius_for(int(n));
  for (unsigned i = 0; i <= n; ++i)
    GEOSCoordSeq_setXY_r(g, cs, i, r * std::cos(2 * M_PI * (i % n) / n), r * std::sin(2 * M_PI * (i % n) / n));
  GEOSGeometry* poly = GEOSGeom_createPolygon_r(g, GEOSGeom_createLinearRing_r(g, cs), nullptr, 0);
  for (auto _ : state) {
    double area = 0;
    GEOSArea_r(g, poly, &area);
    GEOSGeometry* c = GEOSGetCentroid_r(g, poly);
    benchmark::DoNotOptimize(area);
    GEOSGeom_destroy_r(g, c);
  }
  GEOSGeom_destroy_r(g, poly);
  GEOS_finish_r(g);
}
BENCHMARK(BM_Geos)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The plate (holes / 20 rows of 20 at most, 50 apart, radius 10) in a new model.
int32_t make_plate(int holes) {
  MD.w[0] = 1000;
  const int32_t n = C_mltmi_miopen(1 << 27, 1 << 28);
  C_mltmi_micrnt(n);
  C_mltmi_miactv(n);
  MIMG1.w[1] = 0;
  MIMG1.w[3] = 2;
  MIMG1.w[4] = 1;
  MIMG1.w[5] = n;
  const int cols = holes < 20 ? holes : 20, rows = (holes + cols - 1) / cols;
  const double w = 50.0 * cols + 50, h = 50.0 * rows + 50;
  const double corners[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
  int32_t e[2], st = 0, scratch = 0;
  for (int k = 0; k < 4; ++k) {
    const double* p = corners[k];
    const double* q = corners[k + 1];
    const double dx = q[0] - p[0], dy = q[1] - p[1], len = std::hypot(dx, dy);
    const double b = dx / len, a = -dy / len;
    const double d[5] = {a, b, a * p[0] + b * p[1], b * p[0] - a * p[1], b * q[0] - a * q[1]};
    const int32_t t[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    C_mgcrt_stoelm(t, 5, d, &scratch, e, &st);
  }
  for (int i = 0; i < holes; ++i) {
    const double d[5] = {50.0 + 50 * (i % cols), 50.0 + 50 * (i / cols), 10, 0, 2 * M_PI};
    const int32_t t[8] = {3, 0, 1, 0, 0, 0, 0, 0};
    C_mgcrt_stoelm(t, 5, d, &scratch, e, &st);
  }
  return n;
}

void queue(int32_t kind, double x = 0, double y = 0, int32_t item = 0, int32_t field = 0, const char* text = "") {
  kq_attention a{};
  a.kind = kind, a.x = x, a.y = y, a.number = item, a.object = field;
  std::snprintf(a.text, sizeof a.text, "%s", text);
  kq_attn_push(&a);
}

// The plate through the command: the regions, then (argument 1) the output and note, or
// (argument 0) the command left after the last region, so that the regions' own growth
// shows beside the whole command's.
void BM_Plate(benchmark::State& state) {
  const int holes = int(state.range(0));
  const bool output = state.range(1) != 0;
  const int32_t model = make_plate(holes);
  const int cols = holes < 20 ? holes : 20;
  BOUND.mask = 0x1F07;
  BOUND.accin = 1;
  BOUND.accout = 0;
  IUEKQ.w[0] = 1;
  UNITS.lentol = 0.001;
  std::memset(TXTDF.b, 0, sizeof TXTDF.b);
  double area = 0;
  for (auto _ : state) {
    kq_attn_clear();
    kq_trace_clear();
    DLM_menu_setid(3);
    kq_menu_light(1, 1);
    kq_menu_light(3, 1);
    queue(KQ_ATTN_POINT, 25, 25);  // the plate, beside the first hole
    queue(KQ_ATTN_YES);
    queue(KQ_ATTN_YES);
    for (int i = 0; i < holes; ++i) {
      queue(KQ_ATTN_YES), queue(KQ_ATTN_YES);  // the next region
      queue(KQ_ATTN_MENU, 0, 0, 2, 3);         // subtracted
      queue(KQ_ATTN_POINT, 50.0 + 50 * (i % cols), 50.0 + 50 * (i / cols));
      queue(KQ_ATTN_YES);
      queue(KQ_ATTN_YES);
    }
    if (output) {
      queue(KQ_ATTN_MENU, 0, 0, 1, 4);  // output
      queue(KQ_ATTN_POINT, -100, 0);    // the note
    }
    queue(KQ_ATTN_FKEY);
    C_fkan1_sction();
    area = SCTON.results[0];
    for (int i = 0; i < 22; ++i) {
      int32_t* e = i < 14 ? SCTON.notelin + 2 * i : SCTON.modlin + 2 * (i - 14);
      int32_t st = 0;
      if (e[1] != 0) C_mgers_erasee(e, &st);
    }
  }
  const double want = (50.0 * cols + 50) * (50.0 * ((holes + cols - 1) / cols) + 50) - holes * M_PI * 100;
  if (output && std::fabs(area - want) > 1e-6 * want) state.SkipWithError("the section came out wrong");
  state.counters["holes"] = holes;
  C_mltmi_miclos(model);
}
BENCHMARK(BM_Plate)->Args({40, 1})->Args({400, 1})->Args({40, 0})->Args({400, 0})->Unit(benchmark::kMillisecond);

// The same plate from the walk to the note without the dialogue: each region's elements
// walked and combined, its hidden copies kept, the outline, moduli and the note.
void BM_WalkToNote(benchmark::State& state) {
  const int holes = int(state.range(0));
  const int32_t model = make_plate(holes);
  UNITS.lentol = 0.001;
  std::vector<int32_t> plate(8), hole(2);
  for (int k = 0; k < 4; ++k) plate[2 * k] = model, plate[2 * k + 1] = 1 + 12 * k;
  const double axis[5] = {0, 0, 1, 0, 1};
  double area = 0;
  for (auto _ : state) {
    kq_section_reset();
    for (int r = 0; r <= holes; ++r) {
      kq_section_region_start();
      const int32_t n = r == 0 ? 4 : 1;
      hole[0] = model, hole[1] = 1 + 12 * (3 + r);
      const int32_t* copies = r == 0 ? plate.data() : hole.data();
      const int32_t dirs[1] = {0};
      int32_t flag = r == 0 ? 1 : 2;
      SCTON.wtfact = r == 0 ? 1.0 : -1.0;
      chk_bound(axis, n, copies, dirs, 0.0, SCTON.results, &flag);
      SCTON.segmode = 3;
      SCTON.results[2] = 1.0;
      C_fkan1_sect(0.0, &flag);
      for (int32_t i = 0; i < n; ++i) {
        int32_t made[2], word = 0, st = 0;
        C_mgcrt_cpyelt2(copies + 2 * i, &word, made, &st);
        C_mgrpl_sethidb(1, made);
        C_mgrpl_chgwork(made, r == 0 ? 0 : -r);
      }
      SCTON.regno = r + 1;
    }
    SCTON.regno = holes;
    kq_section_output(axis);
    double at[2] = {-100, 0};
    C_fkan1_sctnte(1, at);
    area = SCTON.results[0];
    for (int i = 0; i < 22; ++i) {
      int32_t* e = i < 14 ? SCTON.notelin + 2 * i : SCTON.modlin + 2 * (i - 14);
      int32_t st = 0;
      if (e[1] != 0) C_mgers_erasee(e, &st);
    }
    C_mgers_tmpers();
  }
  const int cols = holes < 20 ? holes : 20;
  const double want = (50.0 * cols + 50) * (50.0 * ((holes + cols - 1) / cols) + 50) - holes * M_PI * 100;
  if (std::fabs(area - want) > 1e-6 * want) state.SkipWithError("the section came out wrong");
  C_mltmi_miclos(model);
}
BENCHMARK(BM_WalkToNote)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"10^4 segments", "BM_Geos/10000", "BM_Section/10000"},
                           {"10^5 segments", "BM_Geos/100000", "BM_Section/100000"},
                           {"10^6 segments", "BM_Geos/1000000", "BM_Section/1000000"}},
                          {{"plate, the command: 400 / 40 holes", "BM_Plate/40/1", "BM_Plate/400/1"},
                           {"plate, its regions: 400 / 40 holes", "BM_Plate/40/0", "BM_Plate/400/0"},
                           {"plate, walk to note: 400 / 40 holes", "BM_WalkToNote/40", "BM_WalkToNote/400"}});
}
