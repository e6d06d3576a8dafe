// kqhost: the boundary dialogue as the parts contour definition drives it. The host
// keeps the context record and three lists of 500 entries (directions preset -1); the
// attentions come from the session's queue (attn point/pick/yes/menu ITEM FIELD/popup).
//
//   bnd-create MODE [FKEY] [hatch POS]
//                      one call of the dialogue: method field 2, close field 3, prompt
//                      1; FKEY is the function key that started the command; "hatch POS"
//                      passes an element as hatch pattern for the island search. Prints
//                      "create RESULT", the context and the list entries
//                      (source>copy:direction). After the full discard
//                      (bnd-discard 0) the next call starts with empty lists.
//   bnd-search         the search-condition window on BOUND.mask: "search RESULT mask
//                      M in I out O"
//   bnd-group POS...   the loops of these elements (put into the temporary group),
//                      hatched: "group RESULT loops N"
//   menu-light FIELD ITEM
//                      lights a menu item as the caller's menu would
#include <cstring>
#include <string>
#include <vector>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"

namespace {

using kq::host::Args;
using kq::host::Context;

constexpr int32_t kEntries = 500;
int32_t g_ctx[7] = {2, 0, 0, 0, 0, 0, 1};
std::vector<int32_t> g_sources(2 * kEntries, 0), g_copies(2 * kEntries, 0), g_dirs(kEntries, -1);
int32_t g_hatch[2] = {0, 0};

void reset_lists() {
  std::fill(g_sources.begin(), g_sources.end(), 0);
  std::fill(g_copies.begin(), g_copies.end(), 0);
  std::fill(g_dirs.begin(), g_dirs.end(), -1);
  for (int32_t& w : g_ctx) w = 0;
  g_ctx[6] = 1;
}

void print_state(Context& ctx) {
  ctx.say("context mode %d count %d closed %d point %d/%d  BOUND closed %d autoerr %d", g_ctx[0],
          g_ctx[2], g_ctx[3], g_ctx[4], g_ctx[5], BOUND.closed, BOUND.autoerr);
  const int32_t n = g_ctx[2] < 0 ? 0 : (g_ctx[2] > kEntries ? kEntries : g_ctx[2]);
  for (int32_t i = 0; i < n; ++i)
    ctx.say("entry %d %d/%d>%d/%d:%d", i, g_sources[2 * i], g_sources[2 * i + 1],
            g_copies[2 * i], g_copies[2 * i + 1], g_dirs[i]);
}

}  // namespace

KQ_HOST_ACTION(bnd_create, "bnd-create MODE [FKEY] [hatch POS]",
               "one call of the boundary dialogue on the host's lists") {
  long long mode = 0, fkey = 0;
  if (args.empty() || !kq::host::parse_int(args[0], mode) || mode < 0 || mode > 3)
    return ctx.fail("need MODE 0 to 3");
  size_t i = 1;
  if (i < args.size() && args[i] != "hatch") {
    if (!kq::host::parse_int(args[i], fkey) || fkey < 0 || fkey > 99) return ctx.fail("bad FKEY");
    ++i;
  }
  int32_t* element = nullptr;
  if (i < args.size()) {
    long long pos = 0;
    if (args[i] != "hatch" || i + 1 >= args.size() || !kq::host::parse_int(args[i + 1], pos) ||
        pos <= 0 || pos > 0x7fffffff)
      return ctx.fail("need hatch POS");
    g_hatch[0] = MD.w[2];
    g_hatch[1] = static_cast<int32_t>(pos);
    element = g_hatch;
  }
  if (BOUND2.count == 0 && g_ctx[2] != 0) reset_lists();
  g_ctx[0] = static_cast<int32_t>(mode);
  kq_attn_set_pfk(static_cast<int32_t>(fkey));
  const int32_t fields[2] = {2, 3};
  const int32_t r = C_bnd_create(g_ctx, fields, g_sources.data(), g_copies.data(), g_dirs.data(),
                                 element);
  kq_attn_set_pfk(0);
  ctx.say("create %d", r);
  print_state(ctx);
  return 0;
}

KQ_HOST_ACTION(bnd_search, "bnd-search", "the search-condition window on BOUND.mask") {
  (void)args;
  const int32_t r = C_bnd_lstattn(&BOUND.mask);
  ctx.say("search %d mask 0x%X in %d out %d", r, static_cast<unsigned>(BOUND.mask), BOUND.accin,
          BOUND.accout);
  return 0;
}

KQ_HOST_ACTION(bnd_group, "bnd-group POS...", "the loops of these elements, each hatched") {
  C_group_cltmplst();
  for (const auto& a : args) {
    long long pos = 0;
    if (!kq::host::parse_int(a, pos) || pos <= 0 || pos > 0x7fffffff) return ctx.fail("bad POS %s", a.c_str());
    const int32_t e[2] = {MD.w[2], static_cast<int32_t>(pos)};
    int32_t st = 1;
    C_mgqry_ptrchk(e, &st);
    if (st != 0) return ctx.fail("no element at %lld", pos);
    C_group_addtmp(e);
  }
  int32_t loops = 0;
  const int32_t r = C_bnd_bndgroup(&loops, g_hatch);
  ctx.say("group %d loops %d", r, loops);
  return 0;
}

KQ_HOST_ACTION(menu_light, "menu-light FIELD ITEM", "lights a menu item") {
  long long f = 0, it = 0;
  if (args.size() != 2 || !kq::host::parse_int(args[0], f) || !kq::host::parse_int(args[1], it))
    return ctx.fail("need FIELD ITEM");
  kq_menu_light(static_cast<int32_t>(f), static_cast<int32_t>(it));
  return 0;
}
