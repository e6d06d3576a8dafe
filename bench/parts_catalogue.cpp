// The parts catalogue's writers on the drawing manager's store: parts registered into
// a library whose catalogue holds ten times as many committed entries of other
// drawings (1,000 parts into 10,000 entries, 10,000 into 100,000), as the add pass
// sends them (C_par_gaddinf in batches of ten, each call a savepoint of the pass's one
// transaction, kq_par_pass_begin/end), and the commit
// of the registered entries (set aside, the drawing's old entries deleted, brought to
// committed form). Beside them, in the same run, the same records put into the same
// catalogue by plain SQLite inserts in one transaction, and in one transaction a batch
// of ten as the add pass commits them. The catalogue is set back to its committed
// entries outside the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "kq/kqidm.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts_libraries.h"

namespace {

namespace fs = std::filesystem;

using Rec = std::array<unsigned char, KQ_PAR_CATALOGUE>;

const char kStamp[] = "benchhost     00001";  // 19 bytes

// A record of kind 11: key (tag and stamp, or none), drawing id, number, sub "A".
Rec record(unsigned char tag, const char* drawing, const char* number) {
  Rec r;
  r.fill(' ');
  const uint32_t words[3] = {11, 0, 1};
  for (int i = 0; i < 3; ++i)
    for (int b = 0; b < 4; ++b) r[4 * i + b] = static_cast<unsigned char>(words[i] >> (24 - 8 * b));
  unsigned char key[40] = {};
  if (tag != 0) {
    key[0] = tag;
    std::memcpy(key + 1, kStamp, 19);
    std::memcpy(key + 20, drawing, std::strlen(drawing));
  } else {
    std::memcpy(key, drawing, std::strlen(drawing));
  }
  std::memcpy(r.data() + 12, key, 40);
  std::memcpy(r.data() + 52, number, std::strlen(number));
  r[68] = 'A';
  return r;
}

std::array<unsigned char, 40> key_of(unsigned char tag, const char* drawing) {
  std::array<unsigned char, 40> k{};
  if (tag != 0) {
    k[0] = tag;
    std::memcpy(k.data() + 1, kStamp, 19);
    if (drawing != nullptr) std::memcpy(k.data() + 20, drawing, std::strlen(drawing));
  } else {
    std::memcpy(k.data(), drawing, std::strlen(drawing));
  }
  return k;
}

kqdm::Db* db() { return kqdm::state().db; }

void sql(const char* text) {
  if (kqdm::exec(db(), text) != 0) std::abort();
}

// The store with library LIBA, for the process.
struct Place {
  fs::path folder;
  int64_t seeded = 0;  // committed entries the catalogue holds now
  Place() {
    std::string t = (fs::temp_directory_path() / "kq_bench_catalogue_XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) std::abort();
    folder = t;
    const std::string path = (folder / "kqdm.db").string();
    if (kqdm::create_store(path, folder.string(), "volume 1 V1 DEV1 v1\nlibrary LIBA LG LU Library\\ A\n", nullptr) !=
        0)
      std::abort();
    ::setenv("KQ_DM_DATABASE", path.c_str(), 1);
    if (IDMINI_idm_initial() != 1) std::abort();
    const int32_t rights[2] = {0, KQ_PAR_WRITE};
    kq_drm_logon(rights, 2);
  }
  ~Place() {
    IDM_idm_system_kqsocket(2);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // The catalogue of n committed entries of other drawings (ten a drawing), nothing else.
  void catalogue(int64_t n) {
    if (seeded == n) {
      sql("BEGIN IMMEDIATE; DELETE FROM catalogue_parts WHERE library = CAST('LIBA' AS BLOB) AND "
          "substr(record, 13, 8) <> CAST('SEEDDWG-' AS BLOB); DELETE FROM catalogue_journal; COMMIT");
      return;
    }
    sql("BEGIN IMMEDIATE; DELETE FROM catalogue_parts");
    kqdm::Stmt s(db(), "INSERT INTO catalogue_parts(library, seq, kind, level, record) VALUES(?, ?, 11, 1, ?)");
    for (int64_t i = 0; i < n; ++i) {
      char drawing[32], number[32];
      std::snprintf(drawing, sizeof drawing, "SEEDDWG-%06lld", static_cast<long long>(i / 10));
      std::snprintf(number, sizeof number, "Q%07lld", static_cast<long long>(i));
      const Rec r = record(0, drawing, number);
      s.reset();
      s.blob(1, "LIBA").integer(2, i + 1).blob(3, std::string(reinterpret_cast<const char*>(r.data()), r.size()));
      if (s.step() != SQLITE_DONE) std::abort();
    }
    sql("COMMIT");
    seeded = n;
    // The first writer call makes the indexes.
    int32_t count = 0;
    C_par_gdeldwg("", "LIBA", "", "LG", "LU", key_of(0xF0, "NONE").data(), &count);
    sql("DELETE FROM catalogue_journal");
  }
};

Place& place() {
  static Place p;
  return p;
}

// The records of n new parts of drawing LIBDWG01.
std::vector<Rec> parts(int64_t n, unsigned char tag) {
  std::vector<Rec> out;
  for (int64_t i = 0; i < n; ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "N%07lld", static_cast<long long>(i));
    out.push_back(record(tag, "LIBDWG01", number));
  }
  return out;
}

void add_pass(const std::vector<Rec>& recs) {
  if (kq_par_pass_begin() != 0) std::abort();
  for (std::size_t i = 0; i < recs.size(); i += KQ_PAR_BATCH) {
    unsigned char buf[KQ_PAR_CATALOGUE * KQ_PAR_BATCH];
    int32_t status[KQ_PAR_BATCH];
    const std::size_t n = std::min<std::size_t>(KQ_PAR_BATCH, recs.size() - i);
    for (std::size_t k = 0; k < n; ++k) std::memcpy(buf + KQ_PAR_CATALOGUE * k, recs[i + k].data(), KQ_PAR_CATALOGUE);
    if (C_par_gaddinf("", "LIBA", "", "LG", "LU", 1, static_cast<int32_t>(n), buf, status) != 0) std::abort();
  }
  if (kq_par_pass_end(1) != 0) std::abort();
}

void commit(const std::vector<Rec>& recs) {
  const int32_t n = static_cast<int32_t>(recs.size());
  int32_t count = 0;
  if (C_par_grepdwg("", "LIBA", "", "LG", "LU", key_of(0xE0, "LIBDWG01").data(), key_of(0xF0, "LIBDWG01").data(),
                    &count) != 0 ||
      count != n)
    std::abort();
  if (C_par_gdeldwg("", "LIBA", "", "LG", "LU", key_of(0, "LIBDWG01").data(), &count) != 0) std::abort();
  const std::array<unsigned char, 40> committed{};
  if (C_par_grepdwg("", "LIBA", "", "LG", "LU", key_of(0xF0, "LIBDWG01").data(), committed.data(), &count) != 0 ||
      count != n)
    std::abort();
}

// The same records put into the catalogue by plain inserts, in transactions of batch
// records each.
void plain_inserts(const std::vector<Rec>& recs, std::size_t batch) {
  kqdm::Stmt s(db(), "INSERT INTO catalogue_parts(library, seq, kind, level, record) VALUES(?, ?, 11, 1, ?)");
  int64_t seq = place().seeded;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (i % batch == 0) sql("BEGIN IMMEDIATE");
    s.reset();
    s.blob(1, "LIBA").integer(2, ++seq).blob(3, std::string(reinterpret_cast<const char*>(recs[i].data()), recs[i].size()));
    if (s.step() != SQLITE_DONE) std::abort();
    if (i % batch == batch - 1 || i + 1 == recs.size()) sql("COMMIT");
  }
}
void plain_one_transaction(const std::vector<Rec>& recs) { plain_inserts(recs, recs.size()); }
void plain_batches(const std::vector<Rec>& recs) { plain_inserts(recs, KQ_PAR_BATCH); }

void nothing(const std::vector<Rec>&) {}

// n new parts into a catalogue of 10 n entries: before (untimed), then the timed work.
void measure(benchmark::State& state, void (*before)(const std::vector<Rec>&),
             void (*work)(const std::vector<Rec>&)) {
  const int64_t n = state.range(0);
  const std::vector<Rec> recs = parts(n, 0xE0);
  for (auto _ : state) {
    state.PauseTiming();
    place().catalogue(10 * n);
    before(recs);
    state.ResumeTiming();
    work(recs);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The parts registered through the add pass; their commit; the plain inserts.
void BM_Register(benchmark::State& state) { measure(state, nothing, add_pass); }
void BM_Commit(benchmark::State& state) { measure(state, add_pass, commit); }
void BM_PlainInsert(benchmark::State& state) { measure(state, nothing, plain_one_transaction); }
// The plain inserts with the add pass's transactions: one a batch of ten.
void BM_PlainBatches(benchmark::State& state) { measure(state, nothing, plain_batches); }

BENCHMARK(BM_Register)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Commit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainInsert)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainBatches)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  std::vector<benchratios::Pair> pairs = {
      {"register 1,000 into 10,000 (plain / ours)", "BM_PlainInsert/1000/iterations:1", "BM_Register/1000/iterations:1"},
      {"register 10,000 into 100,000 (plain / ours)", "BM_PlainInsert/10000/iterations:1",
       "BM_Register/10000/iterations:1"},
      {"register 1,000, plain in batches of ten / ours", "BM_PlainBatches/1000/iterations:1",
       "BM_Register/1000/iterations:1"},
      {"register 10,000, plain in batches of ten / ours", "BM_PlainBatches/10000/iterations:1",
       "BM_Register/10000/iterations:1"}};
  std::vector<benchratios::Growth> growths = {
      {"register, 10x parts and catalogue", "BM_Register/1000/iterations:1", "BM_Register/10000/iterations:1"},
      {"commit, 10x entries touched", "BM_Commit/1000/iterations:1", "BM_Commit/10000/iterations:1"},
      {"plain inserts", "BM_PlainInsert/1000/iterations:1", "BM_PlainInsert/10000/iterations:1"}};
  const bool narrowed = benchratios::filtered(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchratios::WallReporter reporter(std::move(pairs), std::move(growths), narrowed);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.missing() ? 1 : 0;
}
