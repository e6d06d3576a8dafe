// Moving selected elements into a part and out of it with the edit menu's move command
// (C_parts_mnmvelm, field 2 item 1): n lines (10,000 and 100,000) in the temporary group
// list, YES moves them, the function key leaves with the copies shown, which settles
// the move (the copies kept in the part, the sources erased). Beside it, in the same
// run, the store's own copy of the same lines into the part header
// (C_mgrpl_trelem 131, each line) with the sources erased (C_mgers_erasee). The lines
// are made and the part emptied again outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_commands.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_erase.h"
#include "kq/kqvmi_paste.h"
#include "kq/kqvmi_show.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/parts2.h"
#include "src/kqparts1/commands/commands.h"

namespace {

// A model with a view holding an empty local part, the part active.
struct Place {
  int32_t m = 0, view[2] = {0, 0}, header[2] = {0, 0}, part[2] = {0, 0};
  Place() {
    m = C_mltmi_miopen(1 << 25, 1 << 25);
    C_mltmi_micrnt(m);
    C_mltmi_miactv(m);
    MD.active = m;
    C_sgldbl_chgmdtyp(3);
    const int32_t top[2] = {m, 0};
    C_mecrt_ststoelm(top);
    const int32_t type[8] = {3005, 0, 1, 0, 0, 0, 0, 0};
    if (C_mgcrt_stodata(type, 24, view) != 0) std::abort();
    C_mgoper_activv(view);
    const double placement[5] = {0, 0, 1, 0, 1};
    if (C_parts_createph(1, 10, placement, header) != 0 || C_parts_createp(10, header, view, placement, part) != 0)
      std::abort();
    C_parts_stpartsm(1);
    if (C_parts_stactive(1, part) != 0) std::abort();
  }
};

Place& place() {
  static Place p;
  return p;
}

// n lines in the view (or the part header), put into the temporary group list.
std::vector<int32_t> lines(int32_t n, const int32_t* owner, bool group) {
  Place& p = place();
  C_mltmi_micrnt(p.m);
  C_mecrt_ststoelm(owner);
  if (group) C_group_cltmplst();
  std::vector<int32_t> out;
  out.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const double x1 = i % 1000, y1 = i / 1000, x2 = x1 + 0.5, y2 = y1 + 0.25;
    const double len = std::hypot(x2 - x1, y2 - y1), b = (x2 - x1) / len, a = -(y2 - y1) / len;
    const double d[5] = {a, b, a * x1 + b * y1, b * x1 - a * y1, b * x2 - a * y2};
    const int32_t type[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    int32_t e[2] = {0, 0}, st = 1, scratch = 0;
    C_mgcrt_stoelm_l(type, 10, reinterpret_cast<const int32_t*>(d), &scratch, e, &st);
    if (st != 0) std::abort();
    if (group) C_group_addtmp(e);
    out.push_back(e[1]);
  }
  return out;
}

// The lines a container holds.
int32_t lines_in(const int32_t* c) {
  int32_t n = 0, prev[2] = {0, 0}, e[2] = {0, 0};
  C_meqry_stnexte(c);
  while (C_mgqry_nexte(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    n += C_mgqry_getgt(e) == 2 ? 1 : 0;
  }
  return n;
}

// Everything the part header holds erased, the model packed.
void empty_part() {
  Place& p = place();
  std::vector<int32_t> members;
  C_meqry_stnexte(p.header);
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_mgqry_nexte(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    if (C_mgqry_getgt(e) == 2) members.push_back(e[1]);
  }
  for (int32_t q : members) {
    const int32_t x[2] = {p.m, q};
    int32_t st = 0;
    C_mgers_erasee(x, &st);
  }
  C_group_cltmplst();
  C_group_sbclrtmp();
  C_mgrpl_pack();
}

void queue(int32_t kind) {
  kq_attention a{};
  a.kind = kind;
  kq_attn_push(&a);
}

// The lines of the group moved into the active part and settled by leaving.
void BM_MoveIntoPart(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  Place& p = place();
  for (auto _ : state) {
    state.PauseTiming();
    empty_part();
    lines(n, p.view, true);
    queue(KQ_ATTN_YES);
    queue(KQ_ATTN_FKEY);
    state.ResumeTiming();
    uint32_t kept = 0;
    benchmark::DoNotOptimize(kq::parts::cmd::C_parts_mnmvelm(2, 1, &kept));
  }
  if (lines_in(p.header) != n || lines_in(p.view) != 0) state.SkipWithError("the lines were not moved");
  state.SetItemsProcessed(state.iterations() * n);
}

// The lines of the group, members of the active part, moved out of it into the view.
void BM_MoveOutOfPart(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  Place& p = place();
  for (auto _ : state) {
    state.PauseTiming();
    empty_part();
    lines(n, p.header, true);
    queue(KQ_ATTN_YES);
    queue(KQ_ATTN_FKEY);
    state.ResumeTiming();
    uint32_t kept = 0;
    benchmark::DoNotOptimize(kq::parts::cmd::C_parts_mnmvelm(2, 1, &kept));
    state.PauseTiming();
    if (lines_in(p.header) != 0 || lines_in(p.view) != n) state.SkipWithError("the lines were not moved");
    // the moved lines back out of the view
    std::vector<int32_t> out;
    C_meqry_stnexte(p.view);
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_mgqry_nexte(prev, e) == 0 && e[1] != 0) {
      prev[0] = e[0], prev[1] = e[1];
      if (C_mgqry_getgt(e) == 2) out.push_back(e[1]);
    }
    for (int32_t q : out) {
      const int32_t x[2] = {p.m, q};
      int32_t st = 0;
      C_mgers_erasee(x, &st);
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The store's own copy of the lines into the part header, the sources erased.
void BM_StoreCopyIntoPart(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  Place& p = place();
  const double identity[5] = {0, 0, 1, 0, 1};
  for (auto _ : state) {
    state.PauseTiming();
    empty_part();
    const std::vector<int32_t> made = lines(n, p.view, false);
    C_mecrt_ststoelm(p.header);
    state.ResumeTiming();
    for (int32_t q : made) {
      const int32_t x[2] = {p.m, q};
      int32_t out[2] = {0, 0}, st = 0;
      C_mgrpl_trelem(131, identity, identity, x, out, &st);
      C_mgers_erasee(x, &st);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_MoveIntoPart)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveOutOfPart)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreCopyIntoPart)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"store copy / move into a part, 10,000", "BM_StoreCopyIntoPart/10000", "BM_MoveIntoPart/10000"},
                           {"store copy / move into a part, 100,000", "BM_StoreCopyIntoPart/100000",
                            "BM_MoveIntoPart/100000"},
                           {"store copy / move out of a part, 100,000", "BM_StoreCopyIntoPart/100000",
                            "BM_MoveOutOfPart/100000"}},
                          {{"move into a part", "BM_MoveIntoPart/10000", "BM_MoveIntoPart/100000"},
                           {"move out of a part", "BM_MoveOutOfPart/10000", "BM_MoveOutOfPart/100000"},
                           {"store copy", "BM_StoreCopyIntoPart/10000", "BM_StoreCopyIntoPart/100000"}});
}
