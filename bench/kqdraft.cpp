// The drafting window's two speed goals, offscreen:
//
// - Painting a drawing of 100,000 lines and arcs (half each, short, spread over the
//   area; an arc as the display list's chords) through the drawing area's paint, which
//   transforms the display list's model points and draws each stroke in its pen,
//   against QPainter drawing the same screen polylines from one plain array with one
//   pen, into a QImage of the same size with the same render hints. Goal: the area
//   within 3x of the plain array (ratio at least 0.33).
// - A pick (the element nearest a click within 5 pixels, through the store's extent
//   index) in a model of 10,000 and of 1,000,000 short lines spread evenly, the clicks
//   cycling over 1,000 points of a room of the plan. Goal: 1,000,000 within 1.5x of
//   10,000 (ratio at least 0.67). The same over the whole plan is measured beside it.
//
//   build/bench/bench_kqdraft --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "host/common/host_start.h"
#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/pick.h"
#include "host/session.h"
#include "kq/kqvmi.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1200, kHeight = 900;
constexpr int kShapes = 100000;

// 100,000 strokes in model units over a 1,200 x 900 plan: even ones lines up to 8
// long, odd ones arcs of radius 1 to 4 up to half a turn, in 64 chords a full turn.
kq::draft::DisplayList drawing() {
  kq::draft::DisplayList list;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), d(-4, 4), r(1, 4), a(0, 2 * std::numbers::pi),
      sweep(0.2, std::numbers::pi);
  for (int i = 0; i < kShapes; ++i) {
    kq::draft::Stroke s{Qt::black, {}};
    const double cx = x(rng), cy = y(rng);
    if (i % 2 == 0) {
      s.points = {{cx, cy}, {cx + d(rng), cy + d(rng)}};
    } else {
      const double radius = r(rng), a0 = a(rng), sw = sweep(rng);
      const int n = std::max(2, static_cast<int>(std::ceil(sw / (2 * std::numbers::pi) * 64)));
      for (int k = 0; k <= n; ++k) s.points.emplace_back(cx + radius * std::cos(a0 + sw * k / n), cy + radius * std::sin(a0 + sw * k / n));
    }
    for (const QPointF& p : s.points) list.extend(p.x(), p.y());
    list.strokes.push_back(std::move(s));
  }
  list.elements = kShapes;
  return list;
}

kq::draft::DrawingArea& area() {
  static kq::draft::DrawingArea* a = [] {
    auto* w = new kq::draft::DrawingArea();
    w->resize(kWidth, kHeight);
    w->set_list(drawing());
    w->set_view(1.0, QPointF(kWidth / 2.0, kHeight / 2.0));  // a model unit a pixel
    return w;
  }();
  return *a;
}

void BM_PaintArea(benchmark::State& state) {
  kq::draft::DrawingArea& a = area();
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    a.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PaintArea)->Unit(benchmark::kMillisecond);

// The same strokes as screen polylines in one plain array, drawn with one pen.
void BM_PaintPlainArray(benchmark::State& state) {
  kq::draft::DrawingArea& a = area();
  std::vector<QPointF> points;
  std::vector<int> starts;
  for (const kq::draft::Stroke& s : a.list().strokes) {
    starts.push_back(static_cast<int>(points.size()));
    for (const QPointF& p : s.points) points.push_back(a.to_screen(p));
  }
  starts.push_back(static_cast<int>(points.size()));
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1.2));
    for (size_t k = 0; k + 1 < starts.size(); ++k) p.drawPolyline(points.data() + starts[k], starts[k + 1] - starts[k]);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PaintPlainArray)->Unit(benchmark::kMillisecond);

// ---- the pick ----

fs::path g_root;
kq::host::Context* g_ctx = nullptr;
std::map<int64_t, int32_t> g_models;  // lines -> the model holding them

int run(const std::string& line) {
  g_ctx->lines = {line};
  g_ctx->next = 0;
  return kq::host::run_rest(*g_ctx);
}

// A model of n lines 4 long on a grid 10 apart (a plan of sqrt(n) x sqrt(n) cells), in
// random directions.
int32_t model_of(int64_t n) {
  if (auto it = g_models.find(n); it != g_models.end()) return it->second;
  if (run("model-open 16000000 12000000") != 0) return 0;
  const int32_t m = g_ctx->last_said.empty() ? 0 : std::atoi(g_ctx->last_said.c_str() + 6);  // "model N"
  if (run("model-active " + std::to_string(m)) != 0) return 0;
  const int64_t side = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> turn(0, std::numbers::pi);
  const int32_t t[8] = {2, 0, 1, 0, 0, 0, 0, 0};
  for (int64_t k = 0; k < n; ++k) {
    const double x0 = 10.0 * (k % side), y0 = 10.0 * (k / side), th = turn(rng);
    const double b = std::cos(th), a = -std::sin(th), c = a * x0 + b * y0;
    const double d[5] = {a, b, c, b * x0 - a * y0, b * x0 - a * y0 + 4};
    int32_t w[10];
    std::memcpy(w, d, sizeof d);
    int32_t e[2] = {0, 0}, st = -1, scratch = 0;
    C_mgcrt_stoelm_l(t, 10, w, &scratch, e, &st);
    if (st != 0) return 0;
  }
  g_models[n] = m;
  return m;
}

// Picks at 1,000 points of a room of 300 x 300 at the plan's centre (a person zoomed to
// where they work: the same few hundred elements near the clicks at both sizes), or,
// with `anywhere`, of the whole plan (every pick in another part of a drawing of
// 1,000,000 elements, which then no longer stays in the processor's caches).
void pick(benchmark::State& state, bool anywhere) {
  const int64_t n = state.range(0);
  const int32_t m = model_of(n);
  if (m == 0) {
    state.SkipWithError("the model could not be made");
    return;
  }
  const double side = 10.0 * std::ceil(std::sqrt(static_cast<double>(n)));
  const double from = anywhere ? 0 : side / 2 - 150, to = anywhere ? side : side / 2 + 150;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(from, to);
  std::vector<QPointF> clicks;
  for (int k = 0; k < 1000; ++k) clicks.emplace_back(u(rng), u(rng));
  size_t k = 0;
  int64_t found = 0;
  const double reach = 5.0 / 4.0;  // 5 pixels at 4 pixels a model unit
  for (auto _ : state) {
    const QPointF& c = clicks[k++ % clicks.size()];
    found += kq::draft::pick_nearest(m, c.x(), c.y(), reach) != 0 ? 1 : 0;
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}

void BM_Pick(benchmark::State& state) { pick(state, false); }
BENCHMARK(BM_Pick)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_PickAnywhere(benchmark::State& state) { pick(state, true); }
BENCHMARK(BM_PickAnywhere)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int qargc = 1;
  static char name[] = "bench_kqdraft";
  static char* qargv[] = {name, nullptr};
  QApplication app(qargc, qargv);
  g_root = fs::temp_directory_path() / ("bench-kqdraft-" + std::to_string(::getpid()));
  fs::remove_all(g_root);
  fs::copy(KQ_SOURCE_DIR "/share", g_root, fs::copy_options::recursive);
  kq::host::Context ctx;
  ctx.out = std::fopen("/dev/null", "w");
  kq::host::use_product_root(ctx, g_root.string());
  g_ctx = &ctx;
  const int rc = benchratios::run(argc, argv,
                                  {{"paint 100,000 lines and arcs: plain array / area", "BM_PaintPlainArray", "BM_PaintArea"},
                                   {"pick in a room: 10,000 / 1,000,000 elements", "BM_Pick/10000", "BM_Pick/1000000"},
                                   {"pick anywhere: 10,000 / 1,000,000 elements", "BM_PickAnywhere/10000",
                                    "BM_PickAnywhere/1000000"}});
  fs::remove_all(g_root);
  return rc;
}
