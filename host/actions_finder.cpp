// kqhost: boundary actions on elements of the current model.
//
//   junction POS POS X Y [DIR]   the junction of two elements near the pick point X Y:
//                                "relpt RC X Y" (C_bnd_getrelpt with the chain's
//                                direction flag DIR, 0 by default) and "point RC X Y"
//                                (C_bnd_getpoint with X Y as both near points)
//   autbndry X Y [MASK]          the automatic boundary finder around the pick point on
//                                BOUND.rslt, room for 500 pieces, BOUND.mask or MASK:
//                                "autbndry N", then "piece I M/P type T dir D ..." (a
//                                line or circle form, or a bay range); the loop is shown
//                                as highlighted boundary copies of its sources with the
//                                pieces' geometry, the copies of the previous loop erased
//
// Positions are header positions in the current model.
#include <cstdlib>
#include <string>
#include <vector>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"
#include <cstring>

namespace {

using kq::host::Args;
using kq::host::Context;

bool element(Context& ctx, const Args& args, size_t i, int32_t* e) {
  long long p = 0;
  if (i >= args.size() || !kq::host::parse_int(args[i], p) || p <= 0 || p > 0x7fffffff)
    return ctx.fail("need POS") == 0;
  e[0] = MD.w[2];
  e[1] = static_cast<int32_t>(p);
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return ctx.fail("no element at %lld", p) == 0;
  return true;
}

// The copies showing the last loop found.
std::vector<std::pair<int32_t, int32_t>> g_copies;

void erase_copies() {
  for (const auto& c : g_copies) {
    const int32_t e[2] = {c.first, c.second};
    int32_t st = 1;
    C_mgqry_ptrchk(e, &st);
    if (st == 0) C_mgers_erasee(e, &st);
  }
  g_copies.clear();
}

}  // namespace

KQ_HOST_ACTION(autbndry, "autbndry X Y [MASK]", "the automatic boundary finder around a pick point") {
  double p[2];
  if (args.size() < 2 || !kq::host::parse_double(args[0], p[0]) ||
      !kq::host::parse_double(args[1], p[1]))
    return ctx.fail("need X Y");
  int32_t mask = BOUND.w[11070];
  if (args.size() > 2) {
    char* end = nullptr;
    long m = std::strtol(args[2].c_str(), &end, 0);
    if (end == args[2].c_str() || *end != '\0' || m < 0 || m > 0x7fffffff)
      return ctx.fail("bad MASK %s", args[2].c_str());
    mask = static_cast<int32_t>(m);
  }
  erase_copies();
  constexpr uint32_t kPieces = 500;
  void* rslt = BOUND.b + 8;
  const int32_t n = C_abf_AutBndry(p, kPieces * 88 + 264, rslt, mask);
  ctx.say("autbndry %d", n);
  for (int32_t i = 0; i < n; ++i) {
    const char* r = static_cast<const char*>(rslt) + 56 * i;
    int32_t head[4];
    double g[5];
    std::memcpy(head, r, sizeof head);
    std::memcpy(g, r + 16, sizeof g);
    const int32_t src[2] = {head[0], head[1]}, type = head[2];
    if (type == 2 || type == 3)
      ctx.say("piece %d %d/%d type %d dir %d form %.6f %.6f %.6f %.6f %.6f", i, src[0], src[1], type,
              head[3], g[0], g[1], g[2], g[3], g[4]);
    else
      ctx.say("piece %d %d/%d type %d dir %d range %.6f %.6f %.6f %.6f", i, src[0], src[1], type,
              head[3], g[0], g[1], g[2], g[3]);
    int32_t copy[2] = {0, 0}, st = 1;
    C_mecrt_bndmak(src, copy, &st);
    if (st != 0) return ctx.fail("no copy of %d/%d (%d)", src[0], src[1], st);
    if (type == 2) C_mgrpl_replce(copy, 5, 0, g);
    else if (type == 3) C_mgrpl_replce(copy, 2, 3, g + 3);
    else if (type == 15) C_mgrpl_replce(copy, 4, 0, g);
    C_mgrpl_setbrtb(1, copy);
    g_copies.push_back({copy[0], copy[1]});
  }
  return 0;
}

KQ_HOST_ACTION(junction, "junction POS POS X Y [DIR]",
               "junction of two elements near a pick point") {
  int32_t a[2], b[2];
  if (!element(ctx, args, 0, a) || !element(ctx, args, 1, b)) return 1;
  double pick[2];
  if (args.size() < 4 || !kq::host::parse_double(args[2], pick[0]) ||
      !kq::host::parse_double(args[3], pick[1]))
    return ctx.fail("need X Y");
  long long dir = 0;
  if (args.size() > 4 && (!kq::host::parse_int(args[4], dir) || dir < 0 || dir > 1))
    return ctx.fail("DIR is 0 or 1");
  double j[2] = {0, 0};
  int32_t rc = C_bnd_getrelpt(a, b, static_cast<int32_t>(dir), pick, j);
  ctx.say("relpt %d %.6f %.6f", rc, j[0], j[1]);
  j[0] = j[1] = 0;
  rc = C_bnd_getpoint(a, b, pick, pick, j);
  ctx.say("point %d %.6f %.6f", rc, j[0], j[1]);
  return 0;
}
