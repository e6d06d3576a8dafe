// The part transfer of a view of 10,000 and 100,000 elements in nested parts (towers of
// 10 parts nested in one another, each part holding 7 points: 10 records a part with its
// header, placement element and part element) into a view of another model, beside the
// bare transfer-buffer carry of the same containers in the same run:
//
//   BareCarry       the cells of the same containers written into the buffer and read
//                   into plain containers of the destination (no part headers made, no
//                   attribute records, no backup): the floor the transfer stands on
//   Transfer        C_parts_transfer(2, 1, view, destination view)
//   TransferBackup  the same in mode 1, which also copies the destination model once
//
// The destination is a fresh model holding a view and, to make the backup's share
// visible, as many elements again as the source (untimed set-up per iteration).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_struct.h"
#include "kq/kqtrans.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_erase.h"
#include "kq/md_slot.h"

namespace {

constexpr int32_t kBig = 1 << 28;
constexpr int32_t kDepth = 10;
constexpr int32_t kPoints = 7;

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

struct Source {
  int32_t m = 0, view = 0;
};

Source build_source(int32_t elements) {
  reset();
  Source s;
  s.m = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(s.m);
  C_mltmi_miactv(s.m);
  s.view = view_in(s.m);
  const double placement[5] = {0, 0, 1, 0, 1};
  const int32_t parts = elements / (3 + kPoints);
  for (int32_t made = 0; made < parts;) {
    int32_t owner[2] = {s.m, s.view};
    for (int32_t d = 0; d < kDepth && made < parts; ++d, ++made) {
      int32_t h[2], e[2];
      if (kq_parts_create(10, owner, placement, h, e) != 0) return s;
      C_mecrt_ststoelm(h);
      points(kPoints, d);
      owner[1] = h[1];
    }
  }
  return s;
}

// A fresh destination model with a view and `filler` points at its top level.
int32_t destination(int32_t filler, int32_t* view) {
  const int32_t m = C_mltmi_miopen(kBig, kBig);
  C_mltmi_micrnt(m);
  C_mltmi_miactv(m);
  *view = view_in(m);
  int32_t top[2] = {m, 0};
  C_mecrt_ststoelm(top);
  points(filler, -1);
  return m;
}

void carry(benchmark::State& state, int32_t mode) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  Source s = build_source(n);
  for (auto _ : state) {
    state.PauseTiming();
    int32_t view = 0;
    const int32_t d = destination(n, &view);
    state.ResumeTiming();
    int32_t from[2] = {s.m, s.view}, to[2] = {d, view}, out[2] = {0, 0};
    if (mode == 0) {
      int32_t cells = 0, depth = 0;
      C_meqry_dtpchk(3, 0, from, &cells, nullptr, &depth);
      C_mltmi_micrnt(s.m);
      C_trans_mbxopen(1);
      int32_t number = 0;
      for (int32_t i = 0; i < cells; ++i) {
        int32_t c[kCellWords] = {};
        C_cel_edcelinf(1, i, c);
        const int32_t e[2] = {s.m, c[0]};
        C_trans_mbxmark(&number);
        C_meqry_stnexte(e);
        C_trans_mbxput(1, e);
      }
      C_trans_mbxclose(2);
      C_mltmi_micrnt(d);
      C_trans_mbxopen(2);
      for (int32_t cell = 0;;) {
        C_trans_mbxskip(&cell);
        if (cell == 0) break;
        int32_t c[kCellWords] = {};
        C_cel_edcelinf(1, cell - 1, c);
        int32_t top[2] = {d, 0}, made[2] = {0, 0};
        C_mecrt_ststoelm(top);
        const int32_t ht[8] = {3410, 10, 1, 0, 0, 0, 0, 0};
        C_mgcrt_stodata(ht, 33, made);
        c[1] = made[1];
        C_cel_edcelinf(2, cell - 1, c);
        C_mecrt_ststoelm(made);
        C_trans_mbxget(2, made);
      }
      C_trans_mbxclose(1);
    } else {
      benchmark::DoNotOptimize(C_parts_transfer(mode, 1, from, to, out));
    }
    state.PauseTiming();
    C_mltmi_miclos(d);
    C_mltmi_micrnt(s.m);
    C_mltmi_miactv(s.m);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BareCarry(benchmark::State& state) { carry(state, 0); }
void Transfer(benchmark::State& state) { carry(state, 2); }
void TransferBackup(benchmark::State& state) { carry(state, 1); }

}  // namespace

BENCHMARK(BareCarry)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Transfer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(TransferBackup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"transfer, 10,000 elements", "BareCarry/10000", "Transfer/10000"},
                           {"transfer, 100,000 elements", "BareCarry/100000", "Transfer/100000"},
                           {"transfer with backup, 10,000", "BareCarry/10000", "TransferBackup/10000"},
                           {"transfer with backup, 100,000", "BareCarry/100000", "TransferBackup/100000"}});
}
