// The command layer's load, save and quarter turn of the A0 sheet at 400 dpi (sparse,
// bench/picture_drawings.h) as native Group 4, beside the Group 4 coding and quarter
// turns they are made of, in the same run:
//   load      qsr_load_f        vs  ImportTPicture + rastRotateImage(pi/2)
//   save      qsr_save_f        vs  rastRotateImage(3 pi/2) + ExportTPicture
//   turn 90   qsr_rot_90 (file undo off)  vs  ExportTPicture + ImportTPicture + rastRotateImage(pi/2)
// See bench/README.md.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/picture_drawings.h"
#include "bench/ratios.h"
#include "src/kq2r01/picture/import_export.h"
#include "src/kq2r01/qsr/qsr.h"
#include "src/kq2r01/rast/rast.h"

namespace {

// Radians. Load turns the sheet by a quarter and save by three quarters, so a load followed by a
// save adds up to a full turn and the file keeps its orientation.
constexpr double kLoadAngle = 1.570796326794895;
constexpr double kSaveAngle = 4.71238898038469;

// The temporary directory is made on the first call and its name kept, so every benchmark writes
// to the same place. mkdtemp fills in the X's of t itself, which is why t is a writable array; if
// it fails, /tmp is used.
std::string folder() {
  static std::string d;
  if (d.empty()) {
    char t[] = "/tmp/kq_bench_qsr.XXXXXX";
    d = ::mkdtemp(t) ? t : "/tmp";
  }
  return d;
}

// The sheet as a native file, written once.
const std::string& sheetFile() {
  static std::string path;
  if (path.empty()) {
    path = folder() + "/sheet.g4";
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    ExportTPicture(f, cachedDrawing(false), 5);
    std::fclose(f);
  }
  return path;
}

// Set-up that runs once per process, however often the library calls a benchmark function. The
// temporary path is passed with a trailing slash, the environment folder without one.
void start() {
  static bool done = false;
  if (done) return;
  done = true;
  qsrSetViewID(0);
  qsr_rast_env(1.0, folder().c_str());
  qsrInitRasterDB();
  RSetTmpAreaPath((folder() + "/").c_str());
  qsrSetRectUndo(0);
}

// Clears any raster still held before loading, then sets the environment and undo again, so each
// load starts from the same settings.
void load() {
  const GeomPoint corner{0, 0};
  if (qsrRaster()) qsr_clear();
  qsr_rast_env(1.0, folder().c_str());
  qsrSetRectUndo(0);
  qsr_load_f(sheetFile().c_str(), &corner, 1);
}

void BM_QsrLoad(benchmark::State& state) {
  start();
  for (auto _ : state) {
    load();
    // The clear is left out of the timing, as the peer leaves out freeing its pictures.
    state.PauseTiming();
    qsr_clear();
    state.ResumeTiming();
  }
}

void BM_CodingLoad(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* f = std::fopen(sheetFile().c_str(), "rb");
    TPicture* p = ImportTPicture(f, 5);
    std::fclose(f);
    TPicture* r = rastRotateImage(p, kLoadAngle, nullptr, 1);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    FreeTPicture(p);
    FreeTPicture(r);
    state.ResumeTiming();
  }
}

void BM_QsrSave(benchmark::State& state) {
  start();
  load();
  const std::string out = folder() + "/saved.g4";
  for (auto _ : state) benchmark::DoNotOptimize(qsr_save_f(out.c_str()));
  qsr_clear();
}

void BM_CodingSave(benchmark::State& state) {
  std::FILE* in = std::fopen(sheetFile().c_str(), "rb");
  TPicture* p = ImportTPicture(in, 5);
  std::fclose(in);
  // The turned picture is made before the timing, so the loop holds only what a save does: turn
  // back, then encode.
  TPicture* held = rastRotateImage(p, kLoadAngle, nullptr, 1);
  FreeTPicture(p);
  const std::string out = folder() + "/coded.g4";
  for (auto _ : state) {
    TPicture* r = rastRotateImage(held, kSaveAngle, nullptr, 1);
    std::FILE* f = std::fopen(out.c_str(), "w+b");
    ExportTPicture(f, r, 5);
    std::fclose(f);
    FreeTPicture(r);
  }
  FreeTPicture(held);
}

void BM_QsrTurn(benchmark::State& state) {
  start();
  load();
  const GeomPoint c{0, 0};
  for (auto _ : state) {
    // Inside the timed loop, so its cost counts towards the turn. Turns accumulate: each iteration
    // starts from the sheet the last one left, and four bring it round again.
    qsr_initial(443);
    benchmark::DoNotOptimize(qsr_rot_90(90, &c));
  }
  qsr_clear();
}

void BM_CodingTurn(benchmark::State& state) {
  std::FILE* in = std::fopen(sheetFile().c_str(), "rb");
  TPicture* p = ImportTPicture(in, 5);
  std::fclose(in);
  const std::string tmp = folder() + "/turn.g4";
  for (auto _ : state) {
    std::FILE* f = std::fopen(tmp.c_str(), "w+b");
    ExportTPicture(f, p, 5);
    std::fclose(f);
    f = std::fopen(tmp.c_str(), "rb");
    TPicture* q = ImportTPicture(f, 5);
    std::fclose(f);
    TPicture* r = rastRotateImage(q, kLoadAngle, nullptr, 1);
    FreeTPicture(q);
    FreeTPicture(p);
    // The turned picture becomes the next input, matching the accumulating turns of BM_QsrTurn.
    // The old p and q are already freed, so one picture remains to free after the loop.
    p = r;
  }
  FreeTPicture(p);
}

}  // namespace

BENCHMARK(BM_QsrLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodingLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QsrSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodingSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QsrTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodingTurn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Each entry is label, peer, ours. The names must match the registered benchmarks exactly, or
  // the line prints as missing and an unfiltered run exits with 1.
  return benchratios::run(argc, argv,
                          {{"load A0 sparse", "BM_CodingLoad", "BM_QsrLoad"},
                           {"save A0 sparse", "BM_CodingSave", "BM_QsrSave"},
                           {"turn 90 A0 sparse", "BM_CodingTurn", "BM_QsrTurn"}});
}
