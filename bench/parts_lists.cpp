// Paging through the parts windows' lists from the first page to the last, in pages of
// 25 as the tree and library windows read them: the model tree of 1,000 and 10,000
// parts (nested 10 deep below one view, chain 0 in tree order) and a global library of
// 10,000 and 100,000 catalogue parts held in memory; and the global library on the
// drawing manager's store at 10,000, 100,000 and 1,000,000 entries (below). The ratio
// table gives time(10x parts) / time(1x) for each: paging that stays linear in the
// parts gives 10 or less; a page costs the same at any size (1).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqidm.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_lists.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts_libraries.h"

namespace {

constexpr int32_t kBig = 1 << 28;

int32_t g_model = 0, g_parts = 0;

void build_tree(int32_t parts) {
  if (g_parts == parts) return;
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_parts_clrarea(31);
  MODEL.w[18] = MODEL.w[19] = kBig;
  g_model = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(g_model);
  C_mltmi_miactv(g_model);
  int32_t top[2] = {g_model, 0}, v[2] = {0, 0};
  C_mecrt_ststoelm(top);
  const int32_t vt[8] = {3005, 0, 1, 0, 0, 0, 0, 0};
  C_mgcrt_stodata(vt, 24, v);
  const double placement[5] = {0, 0, 1, 0, 1};
  for (int32_t made = 0; made < parts;) {
    int32_t owner[2] = {g_model, v[1]};
    for (int32_t d = 0; d < 10 && made < parts; ++d, ++made) {
      int32_t h[2], e[2];
      if (kq_parts_create(10, owner, placement, h, e) != 0) return;
      owner[1] = h[1];
    }
  }
  C_parts_gtnestpa(4, 0, v, 100);
  C_parts_chgorder(0);
  g_parts = parts;
}

void TreePages(benchmark::State& state) {
  build_tree(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    kq_parts_lists_forget();
    int32_t count = 26;
    for (int32_t first = 1; count == 26; first += 25) C_parts_getmdtre(g_model, first, first + 24, &count);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TreePages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

PartsLibrary g_lib{};
int32_t g_catalogue = 0;

void build_library(int32_t parts) {
  if (g_catalogue == parts) return;
  kq_parts2_libraries_reset();
  kq_drm_set_volume(1, 2, 0);
  const int32_t right = 0;
  kq_drm_logon(&right, 1);
  std::memset(&g_lib, 0, sizeof g_lib);
  std::memcpy(g_lib.name, "BENCHLIB", 8);
  kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&g_lib));
  PartsCatalogue c{};
  c.kind = 11;
  c.level = 1;
  std::memset(c.number, 'P', 16);
  std::memcpy(c.key, "DRAWING", 7);
  for (int32_t i = 0; i < parts; ++i) kq_par_add_part(g_lib.name, reinterpret_cast<const unsigned char*>(&c));
  g_catalogue = parts;
}

void LibraryPages(benchmark::State& state) {
  build_library(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    kq_parts_lists_forget();
    int32_t count = 26;
    for (int32_t first = 1; count == 26; first += 25) C_parts_getgltre(1, g_lib, first, first + 24, &count);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LibraryPages)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- the global library on the drawing manager's store ----
//
// The library BENCHLIB of a store in a temporary folder, its catalogue 10,000, 100,000
// and 1,000,000 committed entries. StoreListing: the whole listing as the library window
// reads it (C_parts_getgltre pages of 25, from a cold start: the provider's line map
// forgotten and the store changed, so the catalogue's kept positions are read again).
// StoreFirstPage: the first page of such a cold listing. StorePage: a page read again
// at the end of the catalogue, once the listing has been read (the window paging back).

namespace fs = std::filesystem;

struct StoreLibrary {
  fs::path folder;
  int32_t entries = 0;
  PartsLibrary lib{};
  StoreLibrary() {
    std::string t = (fs::temp_directory_path() / "kq_bench_lists_XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) std::abort();
    folder = t;
    const std::string path = (folder / "kqdm.db").string();
    if (kqdm::create_store(path, folder.string(), "volume 1 V1 DEV1 v1\nlibrary BENCHLIB LG LU Library\\ B\n",
                           nullptr) != 0)
      std::abort();
    ::setenv("KQ_DM_DATABASE", path.c_str(), 1);
    if (IDMINI_idm_initial() != 1) std::abort();
    std::memcpy(lib.name, "BENCHLIB", 8);
    std::memcpy(lib.group, "LG  ", 4);
    std::memcpy(lib.user, "LU    ", 6);
  }
  ~StoreLibrary() {
    IDM_idm_system_kqsocket(2);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // n committed entries of drawing DRAWING in one transaction.
  void fill(int32_t n) {
    kq_drm_set_volume(1, 2, 0);
    const int32_t right = 0;
    kq_drm_logon(&right, 1);
    if (entries == n) return;
    kqdm::Db* db = kqdm::state().db;
    unsigned char rec[KQ_PAR_CATALOGUE];
    std::memset(rec, ' ', sizeof rec);
    const unsigned char ints[12] = {0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 1};
    std::memcpy(rec, ints, 12);
    std::memset(rec + 12, 0, 40);
    std::memcpy(rec + 12, "DRAWING", 7);
    std::memset(rec + 52, 'P', 16);
    if (kqdm::exec(db, "BEGIN IMMEDIATE; DELETE FROM catalogue_parts") != 0) std::abort();
    {
      kqdm::Stmt q(db,
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                   "INSERT INTO catalogue_parts(library, seq, kind, level, record) "
                   "SELECT CAST('BENCHLIB' AS BLOB), i, 11, 1, ?2 FROM n");
      q.integer(1, n).blob(2, std::string(reinterpret_cast<const char*>(rec), sizeof rec));
      if (q.step() != SQLITE_DONE) std::abort();
    }
    if (kqdm::exec(db, "COMMIT") != 0) std::abort();
    entries = n;
  }
  // A change of the store: the catalogue's kept listing is read again.
  void touch() {
    if (kqdm::exec(kqdm::state().db, "UPDATE parts_libraries SET record = record WHERE name = CAST('BENCHLIB' AS BLOB)") != 0)
      std::abort();
  }
  int32_t read_all() {
    kq_parts_lists_forget();
    int32_t count = 26, pages = 0;
    for (int32_t first = 1; count == 26; first += 25, ++pages)
      if (C_parts_getgltre(1, lib, first, first + 24, &count) != 0) std::abort();
    return pages;
  }
};

StoreLibrary& store_library() {
  static StoreLibrary s;
  return s;
}

void StoreListing(benchmark::State& state) {
  StoreLibrary& s = store_library();
  s.fill(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    s.touch();
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.read_all());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StoreListing)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void StoreFirstPage(benchmark::State& state) {
  StoreLibrary& s = store_library();
  s.fill(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    s.touch();
    kq_parts_lists_forget();
    state.ResumeTiming();
    int32_t count = 0;
    if (C_parts_getgltre(1, s.lib, 1, 25, &count) != 0 || count != 26) std::abort();
  }
}
BENCHMARK(StoreFirstPage)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void StorePage(benchmark::State& state) {
  StoreLibrary& s = store_library();
  const int32_t n = static_cast<int32_t>(state.range(0));
  s.fill(n);
  s.touch();
  s.read_all();
  const int32_t first = n - 49;
  for (auto _ : state) {
    int32_t count = 0;
    if (C_parts_getgltre(1, s.lib, first, first + 24, &count) != 0 || count != 26) std::abort();
  }
}
BENCHMARK(StorePage)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(
      argc, argv,
      {{"model tree, time(10,000 parts) / time(1,000)", "TreePages/10000", "TreePages/1000"},
       {"global library, time(100,000) / time(10,000)", "LibraryPages/100000", "LibraryPages/10000"}},
      {{"store listing, 100,000 / 10,000 entries", "StoreListing/10000/iterations:1",
        "StoreListing/100000/iterations:1"},
       {"store listing, 1,000,000 / 100,000 entries", "StoreListing/100000/iterations:1",
        "StoreListing/1000000/iterations:1"},
       {"first page, 1,000,000 / 10,000 entries (100x)", "StoreFirstPage/10000", "StoreFirstPage/1000000"},
       {"a page again, 1,000,000 / 10,000 entries (100x)", "StorePage/10000", "StorePage/1000000"}});
}
