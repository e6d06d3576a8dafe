// kqhost: boundary copy actions over the boundary library's exports. The host keeps one
// boundary list (copies with their direction flags, as the boundary dialogue would);
// every action prints the list and the registry pairs in use afterwards.
//
//   bnd-copy POS [DIR [NUMBER]]        a boundary copy of an element (store's copy call)
//                                      into the sub-group, numbered (default 1), listed
//   bnd-line X1 Y1 X2 Y2 [NUMBER]      a closing line, listed with direction 0
//   bnd-trim I PX PY DIR (with J | at JX JY)
//                                      trims list entry I (from 1), picked at PX PY, to
//                                      its junction with entry J (the junction search
//                                      of element pairs) or to the point given
//   bnd-register I SOURCE              registers entry I with a source element and
//                                      shows it highlighted
//   bnd-show NUMBER                    highlights the copies of a boundary (0: all)
//   bnd-discard NUMBER                 discards the copies of a boundary (0: all, and the
//                                      list is emptied)
//   bnd-decompose                      decomposes the list into lines and arcs
//   bnd-contour                        writes the list as a contour element (type 3130,
//                                      one boundary) and prints its position
//   bnd-rebuild POS                    rebuilds the copies of a contour element; the list
//                                      becomes the copies registered with it
//   bnd-list [clear]                   prints the list and the pairs; "clear" empties
//                                      the list first (its copies stay registered)
//
// Boundary display is switched on (BOUND.active) by the first of these actions.
#include <cstring>
#include <string>
#include <vector>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqarf.h"
#include "kq/kqgroup.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"

namespace {

using kq::host::Args;
using kq::host::Context;

struct Entry {
  int32_t e[2];
  int32_t dir;
};
std::vector<Entry> g_list;

bool live(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

const char* kind(const int32_t* e) {
  if (!live(e)) return "gone";
  switch (C_mgqry_getgt(e)) {
    case 1: return "point";
    case 2: return "line";
    case 3: return "arc";
    case 15: return C_mgqry_getsgt(e) == 3 ? "polyline" : "curve";
    case 21: return "multi-line";
    case 1000: return "text";
    default: return "element";
  }
}

void report(Context& ctx) {
  std::string s = "list";
  for (const Entry& x : g_list)
    s += " " + std::to_string(x.e[1]) + ":" + kind(x.e) + ":" + std::to_string(x.dir);
  ctx.say("%s", g_list.empty() ? "list empty" : s.c_str());
  std::string p;
  for (int32_t i = 0; i < BOUND2.count && i < 5000; ++i)
    if (BOUND2.copy[i][1] != 0 || BOUND3.source[i][1] != 0)
      p += " " + std::to_string(i) + "=" + std::to_string(BOUND2.copy[i][1]) + "<" +
           std::to_string(BOUND3.source[i][1]);
  ctx.say("pairs count %d%s", BOUND2.count, p.c_str());
}

bool number(Context& ctx, const Args& args, size_t i, long long& v) {
  if (i >= args.size() || !kq::host::parse_int(args[i], v)) return ctx.fail("need a number at word %zu", i + 1) == 0;
  return true;
}
bool real(Context& ctx, const Args& args, size_t i, double& v) {
  if (i >= args.size() || !kq::host::parse_double(args[i], v)) return ctx.fail("need a number at word %zu", i + 1) == 0;
  return true;
}
bool element(Context& ctx, const Args& args, size_t i, int32_t* e) {
  long long p = 0;
  if (!number(ctx, args, i, p)) return false;
  e[0] = MD.w[2];
  e[1] = static_cast<int32_t>(p);
  if (!live(e)) return ctx.fail("no element at %lld", p) == 0;
  return true;
}
bool entry(Context& ctx, const Args& args, size_t i, size_t& k) {
  long long v = 0;
  if (!number(ctx, args, i, v)) return false;
  if (v < 1 || static_cast<size_t>(v) > g_list.size()) return ctx.fail("no list entry %lld", v) == 0;
  k = static_cast<size_t>(v - 1);
  return true;
}
void listed(int32_t* e, int32_t dir, int32_t number) {
  C_group_sbaddtmp(e);
  C_mgrpl_chgwork(e, number);
  g_list.push_back({{e[0], e[1]}, dir});
}


}  // namespace

KQ_HOST_ACTION(bnd_copy, "bnd-copy POS [DIR [NUMBER]]", "makes a boundary copy of an element") {
  int32_t src[2], copy[2] = {0, 0}, st = 1;
  long long dir = 0, n = 1;
  if (!element(ctx, args, 0, src)) return 1;
  if (args.size() > 1 && !number(ctx, args, 1, dir)) return 1;
  if (args.size() > 2 && !number(ctx, args, 2, n)) return 1;
  BOUND.active = 1;
  C_mecrt_bndmak(src, copy, &st);
  if (st != 0) return ctx.fail("copy status %d", st);
  listed(copy, static_cast<int32_t>(dir), static_cast<int32_t>(n));
  ctx.say("copy %d of %d", copy[1], src[1]);
  report(ctx);
  return 0;
}

KQ_HOST_ACTION(bnd_line, "bnd-line X1 Y1 X2 Y2 [NUMBER]", "makes a closing line of a boundary") {
  double p[4];
  long long n = 1;
  for (size_t i = 0; i < 4; ++i)
    if (!real(ctx, args, i, p[i])) return 1;
  if (args.size() > 4 && !number(ctx, args, 4, n)) return 1;
  BOUND.active = 1;
  int32_t e[2] = {0, 0};
  int32_t st = C_bnd_makeline(p, p + 2, e);
  if (st != 0) return ctx.fail("line status %d", st);
  listed(e, 0, static_cast<int32_t>(n));
  ctx.say("line %d", e[1]);
  report(ctx);
  return 0;
}

KQ_HOST_ACTION(bnd_trim, "bnd-trim I PX PY DIR (with J | at JX JY)", "trims a listed copy to a junction") {
  size_t k = 0, j = 0;
  double pick[2], junction[2];
  long long dir = 0;
  if (!entry(ctx, args, 0, k) || !real(ctx, args, 1, pick[0]) || !real(ctx, args, 2, pick[1]) ||
      !number(ctx, args, 3, dir))
    return 1;
  if (args.size() > 5 && args[4] == "with") {
    if (!entry(ctx, args, 5, j)) return 1;
    int32_t r = C_bnd_getrelpt(g_list[k].e, g_list[j].e, static_cast<int32_t>(dir < 0 ? 0 : dir),
                               pick, junction);
    if (r != 0) return ctx.fail("no junction (%d)", r);
  } else if (args.size() > 6 && args[4] == "at") {
    if (!real(ctx, args, 5, junction[0]) || !real(ctx, args, 6, junction[1])) return 1;
  } else {
    return ctx.fail("need \"with J\" or \"at JX JY\"");
  }
  int32_t d = static_cast<int32_t>(dir);
  int32_t r = C_bnd_relbnd(g_list[k].e, pick, junction, &d);
  if (r == 0 || r == 1) g_list[k].dir = d;
  ctx.say("trim %zu at %.6g %.6g result %d direction %d", k + 1, junction[0] + 0.0, junction[1] + 0.0, r, d);
  report(ctx);
  return r == 0 || r == 1 || r == 2 ? 0 : ctx.fail("trim status %d", r);
}

KQ_HOST_ACTION(bnd_register, "bnd-register I SOURCE", "registers a listed copy and shows it") {
  size_t k = 0;
  int32_t src[2];
  if (!entry(ctx, args, 0, k) || !element(ctx, args, 1, src)) return 1;
  int32_t r = C_bnd_bndcnt(1, src, g_list[k].e);
  if (r != 0) return ctx.fail("registry full (%d)", r);
  C_bnd_bndbrte(0, g_list[k].e);
  report(ctx);
  return 0;
}

KQ_HOST_ACTION(bnd_show, "bnd-show NUMBER", "highlights the copies of a boundary") {
  long long n = 0;
  if (!number(ctx, args, 0, n)) return 1;
  BOUND.active = 1;
  C_bnd_bndbrtgp(0, static_cast<int32_t>(n));
  report(ctx);
  return 0;
}

KQ_HOST_ACTION(bnd_discard, "bnd-discard NUMBER", "discards the copies of a boundary (0: all)") {
  long long n = 0;
  if (!number(ctx, args, 0, n)) return 1;
  BOUND.active = 1;
  C_bnd_bndbrtgp(1, static_cast<int32_t>(n));
  std::erase_if(g_list, [&](const Entry& x) { return !live(x.e) || n == 0; });
  report(ctx);
  return 0;
}

KQ_HOST_ACTION(bnd_decompose, "bnd-decompose", "decomposes the boundary list into lines and arcs") {
  std::vector<int32_t> copies(200, 0), dirs(100, 0);
  if (g_list.size() > 100) return ctx.fail("list of more than 100 entries");
  for (size_t i = 0; i < g_list.size(); ++i) {
    copies[2 * i] = g_list[i].e[0], copies[2 * i + 1] = g_list[i].e[1];
    dirs[i] = g_list[i].dir;
  }
  int32_t count = static_cast<int32_t>(g_list.size());
  int32_t r = C_bnd_cvtbnd(1, &count, copies.data(), dirs.data());
  ctx.say("decompose result %d count %d", r, count);
  if (r == 0) {
    g_list.clear();
    for (int32_t i = 0; i < count; ++i) g_list.push_back({{copies[2 * i], copies[2 * i + 1]}, dirs[i]});
  }
  report(ctx);
  return r == 0 ? 0 : ctx.fail("decomposition failed (%d)", r);
}

KQ_HOST_ACTION(bnd_contour, "bnd-contour", "writes the boundary list as a contour element") {
  std::vector<int32_t> w = {1, 0};
  for (const Entry& x : g_list) {
    const int32_t n = live(x.e) ? kq_arf_segment(x.e, 0, nullptr, 0) : 0;
    if (n == 0) return ctx.fail("entry %d cannot be written into a contour", x.e[1]);
    w.resize(w.size() + static_cast<size_t>(n));
    kq_arf_segment(x.e, 0, w.data() + w.size() - n, n);
  }
  w[1] = static_cast<int32_t>(w.size() - 1);
  if (w.size() % 2) w.push_back(0);
  const int32_t t[8] = {3130, 0, 1, 0, 0, 0, 0, 0};
  int32_t e[2] = {0, 0}, st = 1, scratch = 0;
  C_mgcrt_stoelm_l(t, static_cast<int32_t>(w.size()), w.data(), &scratch, e, &st);
  if (st != 0) return ctx.fail("store status %d", st);
  ctx.say("contour %d words %zu", e[1], w.size());
  report(ctx);
  return 0;
}

KQ_HOST_ACTION(bnd_rebuild, "bnd-rebuild POS", "rebuilds the boundary copies of a contour element") {
  int32_t c[2];
  if (!element(ctx, args, 0, c)) return 1;
  BOUND.active = 1;
  int32_t r = C_bnd_makcont(c);
  ctx.say("rebuild result %d", r);
  if (r == 0) {
    g_list.clear();
    for (int32_t i = 0; i < BOUND2.count && i < 5000; ++i)
      if (BOUND3.source[i][0] == c[0] && BOUND3.source[i][1] == c[1] &&
          C_mgqry_getwork(BOUND2.copy[i]) != 999)
        g_list.push_back({{BOUND2.copy[i][0], BOUND2.copy[i][1]}, 0});
    C_bnd_bndbrtgp(0, 1);
  }
  report(ctx);
  return r == 0 ? 0 : ctx.fail("rebuild failed (%d)", r);
}

KQ_HOST_ACTION(bnd_list, "bnd-list [clear]", "prints (or empties) the boundary list") {
  if (!args.empty() && args[0] == "clear") g_list.clear();
  report(ctx);
  return 0;
}
