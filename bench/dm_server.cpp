// The drawing manager's store on a PostgreSQL server (a private cluster on a Unix
// socket, scripts/pg-cluster), beside plain work over the same connection and beside
// the embedded store:
//   - registering parts into a library whose catalogue holds ten times as many
//     committed entries (1,000 into 10,000; 10,000 into 100,000) through the add pass
//     (C_par_gaddinf in batches of ten inside the pass's one transaction), against
//     plain inserts of the same records over the same connection in one transaction;
//   - filing and calling back a drawing the size of one of 10,000 elements (its image:
//     120,000 header and 100,000 data words) on the server, against the embedded store
//     (file, fsync, row). The model's encoding and decoding are the same on both
//     stores and are left out: the image is made once.
// Times are wall times (the server's work is not this process's CPU time): the
// benchmarks use real time, and the wall table is the one to read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "kq/kqidm.h"
#include "platform/dm/dm_admin.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/dm_server.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts_libraries.h"

namespace {

namespace fs = std::filesystem;
using Rec = std::array<unsigned char, KQ_PAR_CATALOGUE>;

constexpr int32_t kImageBytes = 88 + 4 * (120000 + 100000);

bool run(const std::string& args) {
  return std::system((std::string(KQ_SOURCE_DIR) + "/scripts/pg-cluster " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// The image every filing writes, and the models the calls make.
std::string& image() {
  static std::string bytes = [] {
    std::string b(static_cast<size_t>(kImageBytes), '\0');
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 2654435761u >> 24);
    return b;
  }();
  return bytes;
}
int32_t encode(int32_t, unsigned char** bytes, int32_t* length) {
  *bytes = static_cast<unsigned char*>(std::malloc(image().size()));
  std::memcpy(*bytes, image().data(), image().size());
  *length = static_cast<int32_t>(image().size());
  return 0;
}
int32_t decode(const unsigned char*, int32_t length, int32_t* model) {
  *model = 2;
  return length == kImageBytes ? 0 : 300;
}
int32_t make() { return 2; }
void close_model(int32_t) {}
int32_t replace(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 2; }

// Both stores of the process, one product root each; use() makes one the open store.
struct Stores {
  fs::path folder, embedded, server, cluster;
  std::string uri;
  bool on_server = false, open = false;
  Stores() {
    std::string t = (fs::temp_directory_path() / "kq_bench_server_XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) std::abort();
    folder = t;
    cluster = folder / "cluster";
    if (!run("start '" + cluster.string() + "'") || !run("createdb '" + cluster.string() + "' bench")) std::abort();
    char resolved[4096];
    if (::realpath(cluster.c_str(), resolved) == nullptr) std::abort();
    uri = std::string("postgresql:///bench?host=") + resolved;
    const std::string description = "volume 1 V1 DEV1 v1\nlibrary LIBA LG LU Library\\ A\n";
    embedded = folder / "embedded";
    server = folder / "server";
    for (const fs::path& p : {embedded, server}) fs::create_directories(p / "v1");
    if (kqdm::create_store((embedded / "kqdm.db").string(), embedded.string(), description, nullptr) != 0) std::abort();
    kqdm::Db* db = nullptr;
    std::string why;
    if (kqdm::server::connect(uri, &db, &why) != 0 || kqdm::admin::create_schema(db, &why) != 0 ||
        kqdm::admin::load_description(db, server.string(), description, &why) != 0)
      std::abort();
    kqdm::close_db(db);
    fs::create_directories(server / "c" / "KTOLVA");
    std::ofstream(server / "c" / "KTOLVA" / "KTOLVA3.SYS") << "KQSERVER = " << uri << "\n";
    kq_drm_set_model_io(encode, decode);
    kq_drm_set_model_maker(make, close_model);
    kq_drm_set_volume(1, 3, 0);
  }
  // Closes the open store and removes the cluster and the folders (before the
  // process's statics go).
  void finish() {
    IDM_idm_system_kqsocket(2);
    open = false;
    run("remove '" + cluster.string() + "'");
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void use(bool server_store) {
    if (open && on_server == server_store) return;
    IDM_idm_system_kqsocket(2);
    const fs::path root = server_store ? server : embedded;
    ::setenv("KQ_ROOT", root.c_str(), 1);
    if (server_store) ::unsetenv("KQ_DM_DATABASE");
    else ::setenv("KQ_DM_DATABASE", (embedded / "kqdm.db").c_str(), 1);
    if (IDMINI_idm_initial() != 1) std::abort();
    const int32_t rights[3] = {0, 1, 4};
    kq_drm_logon(rights, 3);
    kq_drm_set_volume_folder(1, (root / "v1").c_str());
    on_server = server_store;
    open = true;
  }
};

Stores& stores() {
  static Stores* s = new Stores;
  return *s;
}

void sql(const char* text) {
  if (kqdm::exec(kqdm::state().db, text) != 0) std::abort();
}

// A record of kind 11 under a key of 40 bytes, part number and sub number "A".
Rec record(const std::array<unsigned char, 40>& key, const std::string& number) {
  Rec r;
  r.fill(' ');
  const unsigned char words[12] = {0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 1};
  std::memcpy(r.data(), words, 12);
  std::memcpy(r.data() + 12, key.data(), 40);
  std::memcpy(r.data() + 52, number.data(), number.size());
  r[68] = 'A';
  return r;
}
std::array<unsigned char, 40> key(unsigned char tag, const std::string& drawing) {
  std::array<unsigned char, 40> k{};
  const size_t at = tag != 0 ? 20 : 0;
  if (tag != 0) {
    k[0] = tag;
    std::memcpy(k.data() + 1, "benchhost     00001", 19);
  }
  std::memcpy(k.data() + at, drawing.data(), drawing.size());
  return k;
}
std::string bytes(const Rec& r) { return std::string(reinterpret_cast<const char*>(r.data()), r.size()); }

int64_t g_seeded = -1;
// The server's catalogue of n committed entries of other drawings, nothing else.
void catalogue(int64_t n) {
  stores().use(true);
  if (g_seeded == n) {
    sql("BEGIN; DELETE FROM catalogue_parts WHERE seq > 0 AND substr(record, 13, 8) <> CAST('SEEDDWG-' AS BLOB); "
        "DELETE FROM catalogue_journal; COMMIT");
    return;
  }
  sql("BEGIN; DELETE FROM catalogue_parts");
  {
    kqdm::Stmt s(kqdm::state().db, "INSERT INTO catalogue_parts(library, seq, kind, level, record) VALUES(?, ?, 11, 1, ?)");
    char drawing[32], number[32];
    for (int64_t i = 0; i < n; ++i) {
      std::snprintf(drawing, sizeof drawing, "SEEDDWG-%06lld", static_cast<long long>(i / 10));
      std::snprintf(number, sizeof number, "Q%07lld", static_cast<long long>(i));
      s.reset();
      s.blob(1, "LIBA").integer(2, i + 1).blob(3, bytes(record(key(0, drawing), number)));
      if (s.step() != SQLITE_DONE) std::abort();
    }
  }
  sql("COMMIT; ANALYZE catalogue_parts");
  g_seeded = n;
}

std::vector<Rec> parts(int64_t n) {
  std::vector<Rec> out;
  char number[32];
  for (int64_t i = 0; i < n; ++i) {
    std::snprintf(number, sizeof number, "N%07lld", static_cast<long long>(i));
    out.push_back(record(key(0xE0, "LIBDWG01"), number));
  }
  return out;
}

// Each iteration: the catalogue of 10 n committed entries (untimed), then work(the n
// records).
template <class Work>
void into_catalogue(benchmark::State& state, Work work) {
  const std::vector<Rec> recs = parts(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    catalogue(10 * state.range(0));
    state.ResumeTiming();
    work(recs);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ServerRegister(benchmark::State& state) {
  into_catalogue(state, [](const std::vector<Rec>& recs) {
    if (kq_par_pass_begin() != 0) std::abort();
    unsigned char buf[KQ_PAR_CATALOGUE * KQ_PAR_BATCH];
    int32_t status[KQ_PAR_BATCH];
    for (size_t i = 0; i < recs.size(); i += KQ_PAR_BATCH) {
      const size_t n = std::min<size_t>(KQ_PAR_BATCH, recs.size() - i);
      for (size_t k = 0; k < n; ++k) std::memcpy(buf + KQ_PAR_CATALOGUE * k, recs[i + k].data(), KQ_PAR_CATALOGUE);
      if (C_par_gaddinf("", "LIBA", "", "LG", "LU", 1, static_cast<int32_t>(n), buf, status) != 0) std::abort();
    }
    if (kq_par_pass_end(1) != 0) std::abort();
  });
}

void BM_ServerPlainInsert(benchmark::State& state) {
  into_catalogue(state, [](const std::vector<Rec>& recs) {
    sql("BEGIN");
    kqdm::Stmt s(kqdm::state().db, "INSERT INTO catalogue_parts(library, seq, kind, level, record) VALUES(?, ?, 11, 1, ?)");
    int64_t seq = g_seeded;
    for (const Rec& r : recs) {
      s.reset();
      s.blob(1, "LIBA").integer(2, ++seq).blob(3, bytes(r));
      if (s.step() != SQLITE_DONE) std::abort();
    }
    sql("COMMIT");
  });
}

// One filing of the drawing (replacing the last) and one call of it.
void file_and_call(benchmark::State& state, bool server_store) {
  stores().use(server_store);
  for (auto _ : state) {
    if (C_drm_flfilen(1, 1, "GRP1", "USER01", "BENCH-DRAWING", 0, replace) != 0) std::abort();
    int32_t model = 0, scratch = 0;
    if (C_dwgut_dwgcall(0, 1, "GRP1", "USER01", "BENCH-DRAWING       ", 2048, nullptr, &model, &scratch) != 0)
      std::abort();
    C_dwgut_dwgclose(model);
  }
}
void BM_EmbeddedFileAndCall(benchmark::State& state) { file_and_call(state, false); }
void BM_ServerFileAndCall(benchmark::State& state) { file_and_call(state, true); }

BENCHMARK(BM_ServerRegister)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ServerPlainInsert)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EmbeddedFileAndCall)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_ServerFileAndCall)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<benchratios::Pair> pairs = {
      {"register 1,000 into 10,000 (plain inserts / ours)", "BM_ServerPlainInsert/1000/iterations:1/real_time",
       "BM_ServerRegister/1000/iterations:1/real_time"},
      {"register 10,000 into 100,000 (plain inserts / ours)", "BM_ServerPlainInsert/10000/iterations:1/real_time",
       "BM_ServerRegister/10000/iterations:1/real_time"},
      {"file and call a drawing of 10,000 elements (embedded / server)", "BM_EmbeddedFileAndCall/iterations:20/real_time",
       "BM_ServerFileAndCall/iterations:20/real_time"}};
  std::vector<benchratios::Growth> growths = {
      {"register, 10x parts and catalogue", "BM_ServerRegister/1000/iterations:1/real_time",
       "BM_ServerRegister/10000/iterations:1/real_time"},
      {"plain inserts, 10x records and catalogue", "BM_ServerPlainInsert/1000/iterations:1/real_time",
       "BM_ServerPlainInsert/10000/iterations:1/real_time"}};
  const bool narrowed = benchratios::filtered(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  stores();
  benchratios::WallReporter reporter(std::move(pairs), std::move(growths), narrowed);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  stores().finish();
  return reporter.missing() ? 1 : 0;
}
