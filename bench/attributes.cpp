// The attribute commands on large models: the add command attaching one attribute to a
// temporary group of 10,000 and 100,000 lines, the delete by number detaching it from
// as many carriers, and the cut and paste of 10,000 and 100,000 lines that carry a
// shared attribute (the paste finds the attribute of the target through the store's
// index, not by a scan). Each pair shows what ten times the elements costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqctpst.h"
#include "kq/kqfk2_erase.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/dialogue/dialogue.h"
#include "platform/os/trace.h"
#include "src/kqgp2/fkgp4/attrib_common.h"

namespace {

constexpr int32_t kBig = 1 << 28;

// The one model kept between benchmarks; size tells whether it can be reused, and each entry of
// lines is the second word of an element's pair, which addresses the line again together with m.
struct Model {
  int32_t m = 0, size = 0;
  std::vector<int32_t> lines;
};

// Only one model is kept: asking for another size closes the models numbered 1 to 1000 and
// rebuilds the same static object, so a reference from an earlier call then shows the new model. A
// model of the same size comes back as the last benchmark left it, attributes included, which is
// why callers drop those first.
Model& model(int32_t elements) {
  static Model cur;
  if (cur.m != 0 && cur.size == elements) return cur;
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_group_freechain();
  GPCOM2.w[0] = 1;
  kq_store_reset_context();
  MODEL.w[18] = MODEL.w[19] = kBig;
  cur = Model{};
  cur.m = C_mltmi_miopen(kBig, kBig);
  cur.size = elements;
  C_mltmi_micrnt(cur.m);
  C_mltmi_miactv(cur.m);
  int32_t top[2] = {cur.m, 0};
  C_mecrt_ststoelm(top);
  for (int32_t i = 0; i < elements; ++i) {
    // The words are a, b, c of the line ax + by = c, then its start and end along it: i = 3 gives
    // y = 3 from x = 0 to 10, so no two lines overlap.
    double d[5] = {0, 1, double(i), 0, 10};
    const int32_t t[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    int32_t out[2] = {0, 0}, st = 0, scratch = 0;
    C_mgcrt_stoelm(t, 5, d, &scratch, out, &st);
    cur.lines.push_back(out[1]);
  }
  return cur;
}

void push(int32_t kind, const char* text = nullptr) {
  kq_attention a{};
  a.kind = kind;
  if (text != nullptr) std::strncpy(a.text, text, KQ_ATTN_TEXT_MAX);
  kq_attn_push(&a);
}

void fill_group(const Model& md) {
  C_group_cltmplst();
  for (int32_t p : md.lines) {
    int32_t e[2] = {md.m, p};
    C_group_addtmp(e);
  }
}

// Takes every attribute element off the model again (erasing one lets all its carriers go).
void drop_attributes() {
  for (const kq::fkgp4::El2& a : kq::fkgp4::model_attributes()) {
    int32_t st = 0;
    C_mgers_erasee(a.e(), &st);
  }
}

// The first line creates the attribute and fills att; the nonzero att[1] then sends the others to
// the add call, so 10,000 lines share one attribute, made once and added 9,999 times.
void attach_all(const Model& md, int32_t number) {
  int32_t att[2] = {0, 0}, st = 0;
  for (int32_t p : md.lines) {
    int32_t e[2] = {md.m, p};
    if (att[1] == 0) C_mecrt_makatt(e, number, "A", 1, 1, att, &st);
    else C_merpl_addatt(att, 1, 256, e, &st);
  }
}

void BM_Add(benchmark::State& state) {
  Model& md = model(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    // Each pass must start without attributes and with fresh answers queued, or it would measure a
    // different case from the first.
    state.PauseTiming();
    drop_attributes();
    fill_group(md);
    kq_attn_clear();
    push(KQ_ATTN_KEYIN, "5");
    push(KQ_ATTN_KEYIN, "A");
    push(KQ_ATTN_YES);
    kq_trace_clear();
    state.ResumeTiming();
    C_fkgp4_attadd();
  }
  // Checked on the last line only: 0 means the command did not reach it, 2 that an earlier pass's
  // attribute was still there.
  int32_t e[2] = {md.m, md.lines.back()};
  if (C_meqry_attcnt(e) != 1) state.SkipWithError("not attached");
}

void BM_DeleteByNumber(benchmark::State& state) {
  Model& md = model(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    drop_attributes();
    // The number must equal the keyed "7" below.
    attach_all(md, 7);
    kq_attn_clear();
    push(KQ_ATTN_KEYIN, "7");
    push(KQ_ATTN_YES);
    kq_trace_clear();
    state.ResumeTiming();
    if (C_fkgp4_attdel() != 0) state.SkipWithError("delete did not end the command");
  }
}

void BM_CutPaste(benchmark::State& state) {
  Model& md = model(static_cast<int32_t>(state.range(0)));
  drop_attributes();
  attach_all(md, 5);
  double base[2] = {0, 0}, frame[5] = {5, 5, 0, 1, 1};
  for (auto _ : state) {
    state.PauseTiming();
    fill_group(md);
    kq_trace_clear();
    state.ResumeTiming();
    if (C_ctpst_cpput(base) != 0) state.SkipWithError("cut failed");
    // Takes the source lines out of the group before the group erase below runs; they must
    // survive, as the next pass fills the group from the same list.
    C_group_cltmplst();
    if (C_ctpst_cptelm(frame) != 0) state.SkipWithError("paste failed");
    state.PauseTiming();
    int32_t st = 0;
    C_fksh1_ersgrp(1, &st);
    C_ctpst_cpersd();
    C_ctpst_clscpmdl();
    // The next pass needs the source model current and active again, as model() left it.
    C_mltmi_micrnt(md.m);
    C_mltmi_miactv(md.m);
    state.ResumeTiming();
  }
}

void args(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond); }
BENCHMARK(BM_Add)->Apply(args);
BENCHMARK(BM_DeleteByNumber)->Apply(args);
BENCHMARK(BM_CutPaste)->Apply(args);

}  // namespace

int main(int argc, char** argv) {
  // The smaller size stands first, so a ratio of about 0.1 means linear cost. The names must match
  // the registered ones, arguments included.
  return benchratios::run(argc, argv,
                          {{"add: 10k / 100k group", "BM_Add/10000", "BM_Add/100000"},
                           {"delete by number: 10k / 100k carriers", "BM_DeleteByNumber/10000", "BM_DeleteByNumber/100000"},
                           {"cut and paste: 10k / 100k carriers", "BM_CutPaste/10000", "BM_CutPaste/100000"}});
}
