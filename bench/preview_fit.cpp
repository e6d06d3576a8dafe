// The fit of a pop-up drawing area: the extents of what the member walk visits
// (C_mgqry_alelmnmx over N lines of a model's top level) against one pass over the
// same end points held in a plain vector, at 10,000 and 100,000 elements; the ratio of
// the two sizes shows whether ten times the elements costs at most ten times.
//
// The full preview's box selection: the fence search of a box over the left half of
// the same lines (PARTS_POP_get_group: the model walk, the checks of each element, the
// fence test, the sub-group and its highlight) against GEOS as a user would run it: the
// lines held as GEOS line strings in an STRtree built once, the box's candidates asked
// of the tree and the prepared box's contains run on each (the goal's peer); and, for
// scale, the prepared contains on every line without a tree. Both sizes; every ratio
// is peer / ours, above 1 ours faster.
//
// The same selection once more with a drawing area bound as the full preview binds it
// (window 73's area 5 allocated to the model, the whole model drawn into its display
// list, the area the drawing target while the box is taken), so that every highlight
// also marks the element in the area's list: BM_BoxSelectArea beside BM_BoxSelect,
// whose figures stay comparable with the earlier runs.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "kq/kqgroup.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts2.h"
#include "platform/os/trace.h"
#include "src/kqparts1/previews/previews.h"

namespace {

constexpr int32_t kBig = 1 << 28;

struct Drawing {
  int32_t model = 0;
  std::vector<double> ends;  // x1 y1 x2 y2 per line
};

Drawing& drawing(int32_t n) {
  static int32_t made = 0;
  static Drawing d;
  if (made == n) return d;
  MD.w[0] = 1000;
  for (int32_t k = 1; k <= 1000; ++k)
    if (kq_md_valid(k)) C_mltmi_miclos(k);
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
  d = Drawing{};
  d.model = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(d.model);
  for (int32_t i = 0; i < n; ++i) {
    const double x1 = (i % 1000) * 1.5, y1 = (i / 1000) * 2.0, x2 = x1 + 1, y2 = y1 + 0.5;
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    const double b = dx / len, a = -dy / len, c = a * x1 + b * y1;
    const double line[5] = {a, b, c, b * x1 - a * y1, b * x2 - a * y2};
    const int32_t t[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    int32_t e[2] = {0, 0}, st = 0, scratch = 0;
    C_mgcrt_stoelm(t, 5, line, &scratch, e, &st);
    d.ends.insert(d.ends.end(), {x1, y1, x2, y2});
  }
  const int32_t top[2] = {d.model, 0};
  C_meqry_stnexte(top);
  made = n;
  return d;
}

void BM_FitWalk(benchmark::State& state) {
  drawing(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    double x1, x2, y1, y2;
    int32_t st = 1;
    C_mgqry_alelmnmx(&x1, &x2, &y1, &y2, &st);
    benchmark::DoNotOptimize(x2 - x1 + y2 - y1 + st);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainBox(benchmark::State& state) {
  const Drawing& d = drawing(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (size_t i = 0; i + 1 < d.ends.size(); i += 2) {
      lo[0] = std::min(lo[0], d.ends[i]), hi[0] = std::max(hi[0], d.ends[i]);
      lo[1] = std::min(lo[1], d.ends[i + 1]), hi[1] = std::max(hi[1], d.ends[i + 1]);
    }
    benchmark::DoNotOptimize(hi[0] - lo[0] + hi[1] - lo[1]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The box over the left half of the drawing: x up to 750 takes 500 of each row's 1000
// lines, every row.
void box_corners(const Drawing& d, double* x1, double* y1, double* x2, double* y2) {
  double top = 0;
  for (size_t i = 3; i < d.ends.size(); i += 4) top = std::max(top, d.ends[i]);
  *x1 = -1, *y1 = -1, *x2 = 750, *y2 = top + 1;
}

// One box selection of the full preview's area 5 with the fence pts; the number of
// trace lines it made (the highlight's, one per element taken), then forgotten.
size_t take_box(const double (&pts)[5][2]) {
  C_group_sbclrtmp();
  GPCOM.w[35] = 0;
  GPCOM.w[74] = 1;
  auto* fence = reinterpret_cast<double*>(GPCOM.b + 352);
  for (int32_t i = 0; i < 5; ++i) fence[2 * i] = pts[i][0], fence[2 * i + 1] = pts[i][1];
  GPCOM.w[77] = 4;
  PARTS_POP_get_group(73, 5);
  const auto taken = static_cast<size_t>(kq_trace_count());
  kq_trace_clear();
  return taken;
}

void BM_BoxSelect(benchmark::State& state) {
  const Drawing& d = drawing(static_cast<int32_t>(state.range(0)));
  double x1, y1, x2, y2;
  box_corners(d, &x1, &y1, &x2, &y2);
  const double pts[5][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
  size_t taken = 0;
  for (auto _ : state) {
    taken = take_box(pts);  // the highlight's trace lines, one per element taken
  }
  state.counters["traced"] = static_cast<double>(taken);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Window 73 made and shown, its area 5 allocated to the model and the whole model
// drawn into it, the area left the drawing target: the full preview's state while the
// user drags a box. Made again whenever the drawing is.
int32_t bind_area(const Drawing& d) {
  static size_t bound = 0;  // the drawing's size (a new drawing may reuse the model's number)
  if (bound == d.ends.size()) return kq_pop_display(73, 5, nullptr, 0);
  static const bool loaded = kq_pop_load(KQ_SOURCE_DIR "/share/dlg") == 0;
  if (!loaded) return -1;
  kq_dialogue_reset();
  if (DLM_pop_MakeWindow(73) != 0 || DLM_pop_SetObjectSize(73, 5, 10, 62, 500, 400) != 0 ||
      C_dwgut_allocate_dwg(32, 73, 5, 0, 3, d.model) != 0 || DLM_pop_DisplayWindow(73) != 0)
    return -1;
  DLM_pop_ChgDrawActive(73, 5);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 8, 0);
  SSR_ssr_TraverseSSR(0, 0, d.model);
  bound = d.ends.size();
  kq_trace_clear();
  return kq_pop_display(73, 5, nullptr, 0);
}

void BM_BoxSelectArea(benchmark::State& state) {
  const Drawing& d = drawing(static_cast<int32_t>(state.range(0)));
  const int32_t listed = bind_area(d);
  if (listed < state.range(0)) {
    state.SkipWithError("the area does not list the drawing");
    return;
  }
  DLM_pop_ChgDrawActive(73, 5);
  double x1, y1, x2, y2;
  box_corners(d, &x1, &y1, &x2, &y2);
  const double pts[5][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
  kq_trace_clear();
  size_t taken = 0;
  for (auto _ : state) {
    taken = take_box(pts);
  }
  DLM_pop_ChgDrawActive(0, 0);
  kq_trace_clear();
  state.counters["traced"] = static_cast<double>(taken);
  state.counters["listed"] = static_cast<double>(listed);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The GEOS side: a context, the prepared box and the lines as line strings.
struct GeosDrawing {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* box = nullptr;
  const GEOSPreparedGeometry* prepared = nullptr;
  std::vector<GEOSGeometry*> lines;

  explicit GeosDrawing(const Drawing& d) {
    double x1, y1, x2, y2;
    box_corners(d, &x1, &y1, &x2, &y2);
    GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, seq({x1, y1, x1, y2, x2, y2, x2, y1, x1, y1}));
    box = GEOSGeom_createPolygon_r(h, ring, nullptr, 0);
    prepared = GEOSPrepare_r(h, box);
    for (size_t i = 0; i + 3 < d.ends.size(); i += 4)
      lines.push_back(GEOSGeom_createLineString_r(h, seq({d.ends[i], d.ends[i + 1], d.ends[i + 2], d.ends[i + 3]})));
  }
  ~GeosDrawing() {
    for (GEOSGeometry* g : lines) GEOSGeom_destroy_r(h, g);
    GEOSPreparedGeom_destroy_r(h, prepared);
    GEOSGeom_destroy_r(h, box);
    GEOS_finish_r(h);
  }
  GeosDrawing(const GeosDrawing&) = delete;
  GeosDrawing& operator=(const GeosDrawing&) = delete;

  GEOSCoordSequence* seq(std::initializer_list<double> xy) const {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(xy.size() / 2), 2);
    unsigned k = 0;
    for (auto it = xy.begin(); it != xy.end(); it += 2, ++k) GEOSCoordSeq_setXY_r(h, s, k, it[0], it[1]);
    return s;
  }
};

void BM_GeosContains(benchmark::State& state) {
  GeosDrawing g(drawing(static_cast<int32_t>(state.range(0))));
  size_t taken = 0;
  for (auto _ : state) {
    taken = 0;
    for (const GEOSGeometry* l : g.lines) taken += GEOSPreparedContains_r(g.h, g.prepared, l) == 1;
    benchmark::DoNotOptimize(taken);
  }
  state.counters["taken"] = static_cast<double>(taken);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The tree holds every line by its envelope and is built before the timing (GEOS packs
// it on the first query); each selection asks it for the lines whose boxes meet the
// box and runs the prepared contains on those.
void BM_GeosTreeContains(benchmark::State& state) {
  GeosDrawing g(drawing(static_cast<int32_t>(state.range(0))));
  GEOSSTRtree* tree = GEOSSTRtree_create_r(g.h, 10);
  for (GEOSGeometry* l : g.lines) GEOSSTRtree_insert_r(g.h, tree, l, l);
  std::vector<const GEOSGeometry*> candidates;
  auto collect = [](void* item, void* out) {
    static_cast<std::vector<const GEOSGeometry*>*>(out)->push_back(static_cast<const GEOSGeometry*>(item));
  };
  GEOSSTRtree_query_r(g.h, tree, g.box, collect, &candidates);
  size_t taken = 0;
  for (auto _ : state) {
    candidates.clear();
    GEOSSTRtree_query_r(g.h, tree, g.box, collect, &candidates);
    taken = 0;
    for (const GEOSGeometry* l : candidates) taken += GEOSPreparedContains_r(g.h, g.prepared, l) == 1;
    benchmark::DoNotOptimize(taken);
  }
  state.counters["taken"] = static_cast<double>(taken);
  state.counters["candidates"] = static_cast<double>(candidates.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  GEOSSTRtree_destroy_r(g.h, tree);
}

}  // namespace

BENCHMARK(BM_BoxSelect)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxSelectArea)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosTreeContains)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosContains)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBox)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"fit 100k, plain pass / walk", "BM_PlainBox/100000", "BM_FitWalk/100000"},
                           {"box selection 10k, GEOS STRtree + prepared contains / ours", "BM_GeosTreeContains/10000",
                            "BM_BoxSelect/10000"},
                           {"box selection 100k, GEOS STRtree + prepared contains / ours",
                            "BM_GeosTreeContains/100000", "BM_BoxSelect/100000"},
                           {"box selection in a bound area 10k, GEOS STRtree + prepared contains / ours",
                            "BM_GeosTreeContains/10000", "BM_BoxSelectArea/10000"},
                           {"box selection in a bound area 100k, GEOS STRtree + prepared contains / ours",
                            "BM_GeosTreeContains/100000", "BM_BoxSelectArea/100000"},
                           {"box selection 10k, GEOS prepared contains, no tree / ours", "BM_GeosContains/10000",
                            "BM_BoxSelect/10000"},
                           {"box selection 100k, GEOS prepared contains, no tree / ours", "BM_GeosContains/100000",
                            "BM_BoxSelect/100000"}},
                          {{"fit", "BM_FitWalk/10000", "BM_FitWalk/100000"},
                           {"box selection", "BM_BoxSelect/10000", "BM_BoxSelect/100000"},
                           {"box selection in a bound area", "BM_BoxSelectArea/10000", "BM_BoxSelectArea/100000"}});
}
