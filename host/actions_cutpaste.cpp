// kqhost: cut and paste actions: the temporary group, dittos, hatches and dimensions to
// cut, and each exported entry of the cut and paste, printing the cut and paste state.
//
//   group-add POS...          adds elements of the current model to the temporary group
//   group-clear | group-list  empties / prints the temporary group
//   group-erase [MODE]        erases the temporary group (mode 1, the default)
//   ditto DETAIL X Y          a ditto at (X, Y) showing detail DETAIL
//   hatch PATTERN             a hatch with that pattern number
//   dimension POS [TYPE [VALUE]]  a dimension (3016 or TYPE, sub type 12) whose composite curve
//                             names POS; VALUE its value (data double 0), also its text member
//   cut-check                 removes from the group what cannot be cut
//   cut-convert MODE          breaks dittos, parts and symbols of the group up (1 a cut)
//   cut BX BY                 stores the group as the cut model, base point (BX, BY)
//                             (no arguments: the cut command, host/actions_group.cpp)
//   paste X Y [DEGREES [SCALE]]  pastes the last cut at that frame (no arguments: the
//                             paste command)
//   paste-drop                erases what the paste made (the group and its details)
//   cut-close                 closes the cut model
//   cpst                      prints the cut and paste state
//   composite-mode [MODE]     sets and prints the composite-file mode (0 off, 1 on)
//   composite-detail [SOURCE DRAWING]  enters a pair into the composite detail table
//                             (DRAWING 0 removes it); without arguments prints SOURCE's uses
//   symbol-table ENTRIES      makes the current model's symbol table with ENTRIES entries
//   symbol-entry K DETAIL A B writes entry K (from 1): the detail it names, its sheet pair
//   symbol K X Y              a symbol at (X, Y) using entry K
//   sydta                     prints the symbol state (SYDTA)
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/actions_group.h"
#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqctpst.h"
#include "kq/kqfk2_erase.h"
#include "kq/init1.h"
#include "kq/kqgroup.h"
#include "kq/kqsy_breakup.h"
#include "kq/kqut.h"
#include "kq/kqut_analysis.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"

namespace {

using kq::host::Args;
using kq::host::Context;

constexpr double kPi = 3.14159265358979323846;

bool num(const std::string& s, long long& v) { return kq::host::parse_int(s, v); }
bool dbl(const std::string& s, double& v) { return kq::host::parse_double(s, v); }

int made(Context& ctx, int32_t st, const int32_t* e) {
  if (st != 0) return ctx.fail("store status %d", st);
  ctx.say("element %d/%d", e[0], e[1]);
  return 0;
}

int32_t make_words(int32_t gt, int32_t sgt, const std::vector<int32_t>& w, int32_t* e) {
  const int32_t t[8] = {gt, sgt, 1, 0, 0, 0, 0, 0};
  int32_t st = -1, scratch = 0;
  C_mgcrt_stoelm_l(t, static_cast<int32_t>(w.size()), w.data(), &scratch, e, &st);
  return st;
}

}  // namespace

KQ_HOST_ACTION(group_add, "group-add POS...", "adds elements to the temporary group") {
  if (args.empty()) return ctx.fail("need POS");
  for (const std::string& a : args) {
    long long p = 0;
    if (!num(a, p)) return ctx.fail("bad position %s", a.c_str());
    const int32_t e[2] = {MD.w[2], static_cast<int32_t>(p)};
    int32_t st = 1;
    C_mgqry_ptrchk(e, &st);
    if (st != 0) return ctx.fail("no element %lld", p);
    if (C_group_addtmp(e) != 0) return ctx.fail("not added: %lld", p);
  }
  return 0;
}

KQ_HOST_ACTION(group_clear, "group-clear", "empties the temporary group") {
  (void)args;
  (void)ctx;
  C_group_cltmplst();
  return 0;
}

KQ_HOST_ACTION(group_list, "group-list", "prints the temporary group") {
  (void)args;
  std::string line;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0}, n = 0;
  while (C_group_nxttmp(prev, next) == 0 && next[1] != 0) {
    line += " " + std::to_string(next[1]);
    ++n;
    prev[0] = next[0];
    prev[1] = next[1];
  }
  ctx.say("group %d:%s", n, line.c_str());
  return 0;
}

KQ_HOST_ACTION(group_erase, "group-erase [MODE]", "erases the temporary group") {
  long long mode = 1;
  if (!args.empty() && !num(args[0], mode)) return ctx.fail("bad mode");
  int32_t st = -1;
  C_fksh1_ersgrp(static_cast<int32_t>(mode), &st);
  ctx.say("group-erase: %d", st);
  return 0;
}

KQ_HOST_ACTION(ditto, "ditto DETAIL X Y", "makes a ditto showing a detail") {
  long long d = 0;
  double x = 0, y = 0;
  if (args.size() < 3 || !num(args[0], d) || !dbl(args[1], x) || !dbl(args[2], y))
    return ctx.fail("need DETAIL X Y");
  std::vector<int32_t> w(12, 0);
  const double placement[5] = {x, y, 1, 0, 1};
  std::memcpy(w.data(), placement, sizeof placement);
  w[11] = static_cast<int32_t>(d);
  int32_t e[2] = {0, 0};
  return made(ctx, make_words(2001, 0, w, e), e);
}

KQ_HOST_ACTION(hatch, "hatch PATTERN", "makes a hatch with a pattern number") {
  long long p = 0;
  if (args.empty() || !num(args[0], p) || p < 0 || p > 0xffff) return ctx.fail("need PATTERN");
  int32_t e[2] = {0, 0};
  return made(ctx, make_words(2110, 0, {static_cast<int32_t>(p), 0, 0, 0}, e), e);
}

KQ_HOST_ACTION(dimension, "dimension POS [TYPE [VALUE]]",
               "makes a dimension naming an element (TYPE 3015, 3016, 3019-3021; VALUE its value and text member)") {
  long long p = 0, type = 3016;
  double value = 0;
  if (args.empty() || args.size() > 3 || !num(args[0], p)) return ctx.fail("need POS [TYPE [VALUE]]");
  if (args.size() > 1 && (!num(args[1], type) || !(type == 3015 || type == 3016 || (type >= 3019 && type <= 3021))))
    return ctx.fail("TYPE is 3015, 3016, 3019, 3020 or 3021");
  if (args.size() > 2 && !dbl(args[2], value)) return ctx.fail("bad VALUE");
  int32_t dim[2] = {0, 0}, keep[2] = {0, 0};
  std::vector<int32_t> dw(8, 0);
  std::memcpy(dw.data(), &value, sizeof value);
  int32_t st = make_words(static_cast<int32_t>(type), 12, dw, dim);
  if (st != 0) return made(ctx, st, dim);
  C_meqry_gtstoelm(keep);
  C_mecrt_ststoelm(dim);
  std::vector<int32_t> w(12, 0);
  w[10] = static_cast<int32_t>(p);
  int32_t curve[2] = {0, 0}, text[2] = {0, 0};
  st = make_words(15, 2, w, curve);
  if (st == 0 && args.size() > 2) {
    // the value as the dimension's text
    char t[32];
    const int n = std::snprintf(t, sizeof t, "%g", value);
    const double at[2] = {0, 0};
    C_cptxt_maktxt(0, nullptr, at, nullptr, n, t, text, &st);
  }
  C_mecrt_ststoelm(keep);
  if (st != 0) {
    int32_t ignored = 0;
    if (curve[1] != 0) C_mgers_erasee(curve, &ignored);
    C_mgers_erasee(dim, &ignored);
    return made(ctx, st, curve);
  }
  return made(ctx, 0, dim);
}

KQ_HOST_ACTION(cut_check, "cut-check", "removes from the group what cannot be cut") {
  (void)args;
  C_ctpst_cpchkelm();
  ctx.say("cut-check: done");
  return 0;
}

KQ_HOST_ACTION(cut, "cut [BX BY]", "stores the temporary group as the cut model (no arguments: the cut command)") {
  if (args.empty()) return kq::host::run_cut_command(ctx);
  double b[2] = {0, 0};
  if (args.size() < 2 || !dbl(args[0], b[0]) || !dbl(args[1], b[1])) return ctx.fail("need BX BY");
  int32_t r = C_ctpst_cpput(b);
  ctx.say("cut: %d (cut model %d)", r, C_ctpst_getcpmdl());
  return r == 0 ? 0 : ctx.fail("cut failed with %d", r);
}

KQ_HOST_ACTION(paste, "paste [X Y [DEGREES [SCALE]]]", "pastes the last cut (no arguments: the paste command)") {
  if (args.empty()) return kq::host::run_paste_command(ctx);
  double x = 0, y = 0, deg = 0, scale = 1;
  if (args.size() < 2 || !dbl(args[0], x) || !dbl(args[1], y) ||
      (args.size() > 2 && !dbl(args[2], deg)) || (args.size() > 3 && !dbl(args[3], scale)))
    return ctx.fail("need X Y [DEGREES [SCALE]]");
  double frame[5] = {x, y, std::cos(deg * kPi / 180), std::sin(deg * kPi / 180), scale};
  if (std::fmod(deg, 90.0) == 0) {  // quarter turns exactly
    frame[2] = std::round(frame[2]);
    frame[3] = std::round(frame[3]);
  }
  C_group_cltmplst();
  int32_t r = C_ctpst_cptelm(frame);
  ctx.say("paste: %d", r);
  return r == 0 ? 0 : ctx.fail("paste failed with %d", r);
}

KQ_HOST_ACTION(paste_drop, "paste-drop", "erases what the last paste made") {
  (void)args;
  int32_t st = -1;
  C_fksh1_ersgrp(1, &st);
  int32_t r = C_ctpst_cpersd();
  ctx.say("paste-drop: %d %d", st, r);
  return 0;
}

KQ_HOST_ACTION(cut_close, "cut-close", "closes the cut model") {
  (void)args;
  ctx.say("cut-close: %d", C_ctpst_clscpmdl());
  return 0;
}

KQ_HOST_ACTION(cpst, "cpst", "prints the cut and paste state") {
  (void)args;
  double base[2];
  std::memcpy(base, CPST.b + 2600, sizeof base);
  ctx.say("CPST count %d firstel %d lastel %d base %g %g dtlcnt %d cutdflg %d cutdtl %d",
          CPST.w[654], CPST.w[655], CPST.w[656], base[0], base[1], CPST.w[63], CPST.w[647],
          CPST.w[648]);
  std::string refused;
  for (int i = 0; i < 256 && CPST.w[129 + 2 * i + 1] != 0; ++i)
    refused += " " + std::to_string(CPST.w[129 + 2 * i]) + "/" + std::to_string(CPST.w[129 + 2 * i + 1]);
  ctx.say("CPST brtlst%s", refused.empty() ? " empty" : refused.c_str());
  return 0;
}

KQ_HOST_ACTION(cut_convert, "cut-convert MODE", "breaks the group's dittos, parts and symbols up") {
  long long mode = 1;
  if (args.empty() || !num(args[0], mode)) return ctx.fail("need MODE");
  ctx.say("cut-convert: %d", C_ctpst_cpconv(static_cast<int32_t>(mode)));
  return 0;
}

KQ_HOST_ACTION(composite_mode, "composite-mode [MODE]", "sets and prints the composite-file mode") {
  long long mode = 0;
  if (!args.empty()) {
    if (!num(args[0], mode) || mode < 0 || mode > 1) return ctx.fail("MODE is 0 or 1");
    kq_fkflcm_setcmpmod(static_cast<int32_t>(mode));
  }
  ctx.say("composite-mode: %d", C_fkflcm_gtcmpmod());
  return 0;
}

KQ_HOST_ACTION(composite_detail, "composite-detail [SOURCE DRAWING]",
               "enters a pair into the composite detail table") {
  long long from = 0, to = 0;
  if (args.size() == 1 && num(args[0], from)) {
    ctx.say("composite-detail %lld: uses %d", from, kq_fkflcm_dtluses(static_cast<int32_t>(from)));
    return 0;
  }
  if (args.size() != 2 || !num(args[0], from) || !num(args[1], to) || from <= 0 || from > INT32_MAX ||
      to < 0 || to > INT32_MAX)
    return ctx.fail("need SOURCE DRAWING");
  if (kq_fkflcm_putdtl(static_cast<int32_t>(from), static_cast<int32_t>(to)) != 0)
    return ctx.fail("not entered");
  ctx.say("composite-detail %lld -> %lld", from, to);
  return 0;
}

KQ_HOST_ACTION(symbol_table, "symbol-table ENTRIES", "makes the current model's symbol table") {
  long long n = 0;
  if (args.empty() || !num(args[0], n) || n < 1 || n > 1500) return ctx.fail("need ENTRIES (1-1500)");
  int32_t e[2] = {0, 0};
  int32_t st = make_words(3004, 0, std::vector<int32_t>(static_cast<size_t>(4 * n), 0), e);
  if (st == 0) st = C_merpl_setmdlh(3004, e);
  if (st == 0) C_init1_intsym(0);
  return made(ctx, st, e);
}

KQ_HOST_ACTION(symbol_entry, "symbol-entry K DETAIL A B", "writes an entry of the symbol table") {
  long long k = 0, v[3] = {0, 0, 0};
  if (args.size() != 4 || !num(args[0], k) || !num(args[1], v[0]) || !num(args[2], v[1]) ||
      !num(args[3], v[2]) || k < 1 || k > 1500)
    return ctx.fail("need K DETAIL A B");
  for (int f = 0; f < 3; ++f) {
    if (v[f] < INT32_MIN || v[f] > INT32_MAX) return ctx.fail("value out of range");
    if (C_merpl_ptssydat(static_cast<int32_t>(k - 1), f + 1, static_cast<int32_t>(v[f])) != 0)
      return ctx.fail("no entry %lld", k);
  }
  C_init1_intsym(0);
  return 0;
}

KQ_HOST_ACTION(symbol, "symbol K X Y", "makes a symbol using an entry of the symbol table") {
  long long k = 0;
  double x = 0, y = 0;
  if (args.size() < 3 || !num(args[0], k) || !dbl(args[1], x) || !dbl(args[2], y) || k < 1 || k > 1500)
    return ctx.fail("need K X Y");
  std::vector<int32_t> w(12, 0);
  const double placement[5] = {x, y, 1, 0, 1};
  std::memcpy(w.data(), placement, sizeof placement);
  w[10] = static_cast<int32_t>(k);
  int32_t e[2] = {0, 0};
  int32_t st = make_words(2002, 0, w, e);
  if (st == 0) C_merpl_adscnt(e, 1);
  return made(ctx, st, e);
}

KQ_HOST_ACTION(sydta, "sydta", "prints the symbol state") {
  (void)args;
  ctx.say("SYDTA maxsym %d nsym %d cursym %d freesym %d symhdr %d symlen %d", SYDTA.w[0], SYDTA.w[1],
          SYDTA.w[2], SYDTA.w[3], SYDTA.w[16], SYDTA.w[17]);
  std::string entries;
  for (int32_t i = 0; i < SYDTA.w[1]; ++i)
    entries += " " + std::to_string(C_meqry_gtssydat(i, 1)) + "/" + std::to_string(C_meqry_gtssydat(i, 2)) +
               "/" + std::to_string(C_meqry_gtssydat(i, 3)) + "/" + std::to_string(C_meqry_gtssydat(i, 4));
  ctx.say("SYDTA entries%s", entries.empty() ? " none" : entries.c_str());
  return 0;
}
