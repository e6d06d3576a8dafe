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
//   part-search KEY [FIELD TEXT]...  the first hit in the current view or detail of
//                             part id KEY ("-" for none) and the texts of description
//                             fields FIELD (1-based in the library's fields); with
//                             neither, the parts in header order
//   part-search next|prev     the next or previous hit of the last search; the
//                             highlight moves from the last hit to the new one
//                             (searches look in the current view or detail; with
//                             none current, the model's first view is made current)
//
// Each prints the parts status code; only a malformed line fails the session.
#include <cstring>
#include <string>

#include "host/part_action_args.h"
#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"

namespace {

using kq::host::part_args::active_current;
using kq::host::part_args::number;
using kq::host::part_args::position;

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

namespace {

// The last search of the session: its record, hit number and hit.
struct LastSearch {
  bool started = false;
  PartsSearchRecord record{};
  int32_t hit = 0;
  int32_t element[2] = {0, 0};
};
LastSearch g_search;

}  // namespace

KQ_HOST_ACTION(part_search, "part-search KEY [FIELD TEXT]... | next | prev", "finds parts by id or description") {
  if (args.empty()) return ctx.fail("need KEY [FIELD TEXT]..., next or prev");
  const bool step = args.size() == 1 && (args[0] == "next" || args[0] == "prev");
  int32_t direction = 4;
  if (step) {
    if (!g_search.started) return ctx.fail("no search to continue");
    direction = args[0] == "next" ? 4 : 3;
    g_search.hit += direction == 4 ? 1 : -1;
  } else {
    if (args.size() % 2 != 1) return ctx.fail("need KEY [FIELD TEXT]...");
    PartsSearchRecord r{};
    if (args[0] != "-") {
      if (args[0].size() > 256) return ctx.fail("key too long");
      std::memcpy(r.key, args[0].data(), args[0].size());
    }
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
      long long field = 0;
      if (!number(args[i], field) || field < 1 || field > 20) return ctx.fail("FIELD is 1 to 20");
      if (args[i + 1].size() > 256) return ctx.fail("field text too long");
      std::memcpy(r.field[field - 1], args[i + 1].data(), args[i + 1].size());
    }
    g_search.record = r;
    g_search.started = true;
    g_search.hit = 1;
  }
  if (!active_current(ctx)) return 1;
  if (g_search.element[0] != MD.active) g_search.element[0] = MD.active, g_search.element[1] = 0;
  // As in the drafting host, some view or detail is current: the first view when none is.
  int32_t kind = 0, context[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&kind, context, &a, &b);
  if (context[1] == 0) {
    int32_t none[2] = {0, 0}, first[2] = {0, 0};
    if (C_meqry_nextv(none, first) == 0 && first[1] != 0) C_meoper_setvdp(first, 0, 0);
  }
  const int32_t tried = g_search.hit;
  const int32_t rc = C_parts_srhparts(direction, &g_search.hit, &g_search.record, g_search.element);
  if (rc != 0) g_search.hit = tried - (direction == 4 ? 1 : -1);  // stay at the last hit
  ctx.say("part-search %s -> %d hit %d element %d", step ? args[0].c_str() : "new", rc, g_search.hit,
          g_search.element[1]);
  return 0;
}
