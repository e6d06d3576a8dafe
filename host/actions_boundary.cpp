// kqhost: boundary actions on elements of the current model.
//
//   junction POS POS X Y [DIR]   the junction of two elements near the pick point X Y:
//                                "relpt RC X Y" (C_bnd_getrelpt with the chain's
//                                direction flag DIR, 0 by default) and "point RC X Y"
//                                (C_bnd_getpoint with X Y as both near points)
//
// Positions are header positions in the current model.
#include <string>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"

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

}  // namespace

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
