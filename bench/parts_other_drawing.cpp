// Importing a view of another drawing as a part: a stored drawing filed by its name
// whose view "V1" holds n lines (10,000 and 100,000) is called, the view found by its
// name, one copy placed at a keyed point under a keyed id and the drawing closed
// (C_parts_mnlocal_import in view mode, the attentions queued). Beside it, in the same
// run, the bare work of the same import: the drawing call, the part transfer with its
// backup, the move to the placement and the close. The placed part is erased again
// outside the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench/drawing_place.h"
#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqidm.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/drawing_calls.h"
#include "src/kqparts1/commands/commands.h"

namespace {

namespace fs = std::filesystem;

int32_t replace(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 2; }
// The drawing manager's place, and the drawing imported into (a model with a view,
// the store target), for the process.
struct Place : benchplace::DrawingPlace {
  int32_t active = 0, view[2] = {0, 0};
  Place() : DrawingPlace("kq_bench_other") {
    const int32_t rights[2] = {0, 1};
    kq_drm_logon(rights, 2);
    active = C_mltmi_miopen(1 << 24, 1 << 24);
    C_mltmi_micrnt(active);
    C_mltmi_miactv(active);
    make_view(view);
  }
  static void make_view(int32_t* v) {
    const int32_t top[2] = {MD.current, 0};
    C_mecrt_ststoelm(top);
    const int32_t type[8] = {3005, 0, 1, 0, 0, 0, 0, 0};
    if (C_mgcrt_stodata(type, 24, v) != 0) std::abort();
    C_mecrt_ststoelm(v);
  }
};

Place& place() {
  static Place p;
  return p;
}

// The drawing "SRC<n>" of group G1, user U1: view V1 holding n lines, filed once.
void source_of(int32_t n) {
  static std::map<int32_t, bool> made;
  Place& p = place();
  if (made[n]) return;
  const int32_t m = C_mltmi_miopen(1 << 24, 1 << 24);
  C_mltmi_micrnt(m);
  C_mltmi_miactv(m);
  int32_t v[2] = {0, 0};
  Place::make_view(v);
  kq_store_set_view_name(v, "V1");
  kq_cel_add(m, 0, v[1]);
  for (int32_t i = 0; i < n; ++i) {
    const double x1 = i % 1000, y1 = i / 1000, x2 = x1 + 0.5, y2 = y1 + 0.25;
    const double len = std::hypot(x2 - x1, y2 - y1), b = (x2 - x1) / len, a = -(y2 - y1) / len;
    const double d[5] = {a, b, a * x1 + b * y1, b * x1 - a * y1, b * x2 - a * y2};
    const int32_t type[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    int32_t out[2] = {0, 0}, st = -1, scratch = 0;
    C_mgcrt_stoelm(type, 5, d, &scratch, out, &st);
    if (st != 0) std::abort();
  }
  const std::string id = "SRC" + std::to_string(n);
  if (C_drm_flfilen(m, 1, "G1", "U1", id.c_str(), 0, replace) != 0) std::abort();
  C_mltmi_miclos(m);
  C_mltmi_miactv(p.active);
  C_mltmi_micrnt(p.active);
  C_mecrt_ststoelm(p.view);
  made[n] = true;
}

void set_source(int32_t n) {
  const unsigned char volume = 1;
  C_parts_paglval(21, 1, const_cast<unsigned char*>(&volume));
  C_parts_paglval(21, 2, const_cast<char*>("G1  "));
  C_parts_paglval(21, 3, const_cast<char*>("U1    "));
  std::string id = "SRC" + std::to_string(n);
  id.resize(20, ' ');
  C_parts_paglval(21, 4, id.data());
}

void push(int32_t kind, const char* text = "", double x = 0, double y = 0) {
  kq_attention a{};
  a.kind = kind;
  a.x = x;
  a.y = y;
  std::snprintf(a.text, sizeof a.text, "%s", text);
  kq_attn_push(&a);
}

void erase(const int32_t* e) {
  if (e[1] != 0) kq::parts::cmd::erase_part(e);
}

// The part element the import placed last in the view (the view's last part).
void last_part(int32_t* out) {
  out[0] = out[1] = 0;
  C_mgoper_rstrvs();
  if (C_meqry_stnexte(place().view) != 0) return;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    if (C_mgqry_getgt(next) == 2003) out[0] = next[0], out[1] = next[1];
    prev[0] = next[0];
    prev[1] = next[1];
  }
}

void BM_Import(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  source_of(n);
  set_source(n);
  int32_t k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string id = "B." + std::to_string(++k);
    push(KQ_ATTN_KEYIN, id.c_str());
    push(KQ_ATTN_POINT, "", 5, 5);
    push(KQ_ATTN_FKEY);
    state.ResumeTiming();
    uint32_t message = 0;
    int32_t element[2] = {0, 0};
    PartsPartId none{};
    if (kq::parts::cmd::C_parts_mnlocal_import(0, KQ_ATTN_KEYIN, 1, none, "V1", element, &message) != 6) {
      state.SkipWithError("import failed");
      break;
    }
    state.PauseTiming();
    int32_t placed[2];
    last_part(placed);
    if (placed[1] == 0) {
      state.SkipWithError("nothing placed");
      break;
    }
    erase(placed);
    kq_attn_clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_CallAndTransfer(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  source_of(n);
  set_source(n);
  for (auto _ : state) {
    PartsDwgCall record{};
    int32_t volume = 0, called = 0;
    kq::parts::cmd::source_call_record(0, &record, &volume, &called);
    if (C_parts_dwgcall(4, volume, record) != 0) {
      state.SkipWithError("call failed");
      break;
    }
    C_mltmi_micrnt(called);
    int32_t view[2] = {called, 0};
    if (kq::parts::cmd::C_parts_mnlocal_srchvwid("V1", view) != 0) std::abort();
    C_mltmi_micrnt(place().active);
    int32_t made[2] = {0, 0}, moved[2] = {0, 0}, st = 0;
    if (C_parts_transfer(1, 1, view, place().view, made) != 0) std::abort();
    const double from[5] = {0, 0, 1, 0, 1}, to[5] = {5, 5, 1, 0, 1};
    C_mgrpl_trelem(1010, from, to, made, moved, &st);
    C_parts_dwgclose(called);
    C_mltmi_micrnt(place().active);
    state.PauseTiming();
    erase(moved[1] != 0 ? moved : made);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_Import)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallAndTransfer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"bare call and transfer / import, 10,000", "BM_CallAndTransfer/10000", "BM_Import/10000"},
                           {"bare call and transfer / import, 100,000", "BM_CallAndTransfer/100000",
                            "BM_Import/100000"},
                           {"import 100,000 / 10,000", "BM_Import/100000", "BM_Import/10000"}});
}
