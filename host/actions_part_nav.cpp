// kqhost actions of part navigation, shared copies, associating parts and screening.
// Positions are of the active model (which is made current).
//
//   part-nav MODE KINDS POS   the top (1), enclosing (2), first nested (3), next or
//                             previous part with (4, 5) or without wrap (6, 7) of the
//                             part header POS (mode 3: also a view or detail); KINDS 1
//                             any part, 2 local parts shown and not hollow
//   part-share A B            links part elements A and B and their nested local parts
//                             pair by pair as shared copies
//   part-unshare POS          takes the part of part element POS out of its shared set
//   part-move TARGET POS      associates part element POS into TARGET (a part header,
//                             view, detail or container)
//   part-colours              header colours of the current part mode
//   part-show MODE POS        shows (1) or blanks (2) the part of part element POS
//                             with its nest; hollow parts keep their content
//   part-bright MODE POS      returns to normal (1) or highlights (2) the members of
//                             the part of part element POS
//   screen MASK               screens every part of the drawing for registration and
//                             lists the accepted headers
//
// Each prints the parts status code; only a malformed line fails the session.
#include <string>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"

namespace {

bool number(const std::string& s, long long& v) { return kq::host::parse_int(s, v); }

bool position(const std::string& s, int32_t e[2]) {
  long long p = 0;
  if (!number(s, p) || p < 0 || p > INT32_MAX) return false;
  e[0] = MD.active;
  e[1] = static_cast<int32_t>(p);
  return true;
}

bool active_current(kq::host::Context& ctx) {
  if (MD.active == 0 || C_mltmi_micrnt(MD.active) != 0) {
    ctx.fail("no active model");
    return false;
  }
  return true;
}

}  // namespace

KQ_HOST_ACTION(part_nav, "part-nav MODE KINDS POS", "finds a part relative to another") {
  long long mode = 0, kinds = 0;
  int32_t start[2];
  if (args.size() != 3 || !number(args[0], mode) || !number(args[1], kinds) || !position(args[2], start))
    return ctx.fail("need MODE KINDS POS");
  if (!active_current(ctx)) return 1;
  int32_t pe[2] = {0, 0}, h[2] = {0, 0};
  const int32_t rc =
      C_parts_gtnxpart(static_cast<int32_t>(mode), static_cast<int32_t>(kinds), start, pe, h);
  ctx.say("part-nav %lld %lld %d -> %d element %d header %d", mode, kinds, start[1], rc, pe[1], h[1]);
  return 0;
}

KQ_HOST_ACTION(part_share, "part-share A B", "links two copies of a part as shared copies") {
  int32_t a[2], b[2];
  if (args.size() != 2 || !position(args[0], a) || !position(args[1], b)) return ctx.fail("need A B");
  if (!active_current(ctx)) return 1;
  const int32_t rc = C_parts_adshared(a, b);
  ctx.say("part-share %d %d -> %d shared %d %d", a[1], b[1], rc, C_parts_ckshared(a), C_parts_ckshared(b));
  return 0;
}

KQ_HOST_ACTION(part_unshare, "part-unshare POS", "takes a part out of its shared set") {
  int32_t e[2];
  if (args.size() != 1 || !position(args[0], e)) return ctx.fail("need POS");
  if (!active_current(ctx)) return 1;
  const int32_t rc = C_parts_rmshared(e);
  ctx.say("part-unshare %d -> %d", e[1], rc);
  return 0;
}

KQ_HOST_ACTION(part_move, "part-move TARGET POS", "associates a part into another part or container") {
  int32_t t[2], e[2];
  if (args.size() != 2 || !position(args[0], t) || !position(args[1], e)) return ctx.fail("need TARGET POS");
  if (!active_current(ctx)) return 1;
  const int32_t rc = C_parts_associmv(t, e);
  ctx.say("part-move %d %d -> %d owner %d", t[1], e[1], rc, C_mgqry_getvwptr(e));
  return 0;
}

KQ_HOST_ACTION(part_colours, "part-colours", "header colours of the current part mode") {
  if (!args.empty()) return ctx.fail("no arguments");
  if (!active_current(ctx)) return 1;
  ctx.say("part-colours -> %d", C_parts_setphcol());
  return 0;
}

KQ_HOST_ACTION(screen, "screen MASK", "screens the drawing's parts for registration") {
  long long mask = 0;
  if (args.size() != 1 || !number(args[0], mask)) return ctx.fail("need MASK");
  if (!active_current(ctx)) return 1;
  int32_t rc = C_parts_gtnestp2(2, MD.active, 0);
  PartsPartId id{};
  int32_t pe[2] = {0, 0};
  if (rc == 0) rc = C_parts_huntdsrp(static_cast<int32_t>(mask), &id, pe);
  std::string accepted;
  for (int32_t r = C_parts_gethead(1); r != 0;) {
    const PartsAreaRecord* x = kq_parts_rec(r);
    if (x == nullptr || x->pos == 0) break;
    accepted += " " + std::to_string(x->pos);
    r = x->next;
  }
  std::string number(id.number, 16);
  while (!number.empty() && (number.back() == ' ' || number.back() == '\0')) number.pop_back();
  ctx.say("screen %lld -> %d refused %d \"%s\" accepted%s", mask, rc, pe[1], number.c_str(), accepted.c_str());
  C_parts_clrarea(3);
  return 0;
}

KQ_HOST_ACTION(part_show, "part-show MODE POS", "shows or blanks a part with its nest") {
  long long mode = 0;
  int32_t e[2];
  if (args.size() != 2 || !number(args[0], mode) || !position(args[1], e)) return ctx.fail("need MODE POS");
  if (!active_current(ctx)) return 1;
  ctx.say("part-show %lld %d -> %d", mode, e[1], C_parts_shospart(static_cast<int32_t>(mode), e));
  return 0;
}

KQ_HOST_ACTION(part_bright, "part-bright MODE POS", "highlights a part or returns it to normal") {
  long long mode = 0;
  int32_t e[2];
  if (args.size() != 2 || !number(args[0], mode) || !position(args[1], e)) return ctx.fail("need MODE POS");
  if (!active_current(ctx)) return 1;
  if (mode != 1 && mode != 2) {
    ctx.say("part-bright %lld %d -> 10", mode, e[1]);
    return 0;
  }
  int32_t h[2] = {e[0], C_meqry_getpahdr(e)};
  C_parts_paelmbrt(static_cast<int32_t>(mode), 0, h);
  ctx.say("part-bright %lld %d -> 0", mode, e[1]);
  return 0;
}
