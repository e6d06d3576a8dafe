// kqhost: the show, no-show and erase command and the calls it exports, with the few
// element helpers its sessions need.
//
//   show-erase                          runs the command on the queued attentions
//   typspt MODE OP ERASEMODE POS TYPE SUB   one kind in the temporary group (POS the
//                                       sample in the active model); prints the status
//                                       and the group
//   typspt2 MODE OP ERASEMODE POS TYPE SUB  the same for symbols and their annotations
//   pack                                the pack check and the pack of the active model
//   element-of GT SGT LS D...           an element of any type with its doubles
//   protect POS [0|1]                   sets (or clears) the erase protection
//   blank POS                           clears the show bit
//   menu-preset MENU FIELD ITEM         lights an item of a menu (menu 3 of the dimension
//                                       erase is read before anything is asked)
#include <string>
#include <vector>

#include "host/session.h"
#include "platform/dialogue/dialogue.h"
#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqgroup.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_show.h"

namespace {

using kq::host::Args;
using kq::host::Context;

bool num(const std::string& s, long long& v) { return kq::host::parse_int(s, v); }

bool pos_arg(const std::string& s, int32_t* e) {
  long long p = 0;
  if (!num(s, p) || p < 1 || p > 0x7fffffff) return false;
  e[0] = MD.w[3];
  e[1] = static_cast<int32_t>(p);
  return true;
}

void print_group(Context& ctx) {
  std::string line;
  int n = 0;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_group_nxttmp(prev, next) == 0 && next[1] != 0) {
    line += " " + std::to_string(next[1]);
    ++n;
    prev[0] = next[0], prev[1] = next[1];
  }
  ctx.say("group %d:%s", n, line.c_str());
}

int type_select(Context& ctx, const Args& args, bool pairs) {
  long long v[6] = {};
  int32_t sample[2] = {0, 0};
  if (args.size() != 6) return ctx.fail("need MODE OP ERASEMODE POS TYPE SUB");
  for (size_t i = 0; i < 6; ++i)
    if (i != 3 && !num(args[i], v[i])) return ctx.fail("bad number %s", args[i].c_str());
  if (!pos_arg(args[3], sample)) return ctx.fail("bad position %s", args[3].c_str());
  int32_t st = 0;
  const auto a = [&](int i) { return static_cast<int32_t>(v[i]); };
  if (pairs) C_fksh1_typspt2(a(0), a(1), a(2), sample, a(4), a(5), &st);
  else C_fksh1_typspt(a(0), a(1), a(2), sample, a(4), a(5), &st);
  ctx.say("%s: %d", pairs ? "typspt2" : "typspt", st);
  print_group(ctx);
  return 0;
}

}  // namespace

KQ_HOST_ACTION(show_erase, "show-erase", "runs the show, no-show and erase command on the queued attentions") {
  if (!args.empty()) return ctx.fail("show-erase takes no arguments");
  ctx.say("show-erase: %d", C_fksh1_mainsh());
  return 0;
}

KQ_HOST_ACTION(typspt, "typspt MODE OP ERASEMODE POS TYPE SUB", "collects one element kind in the temporary group") {
  return type_select(ctx, args, false);
}

KQ_HOST_ACTION(typspt2, "typspt2 MODE OP ERASEMODE POS TYPE SUB", "collects symbols and their annotations") {
  return type_select(ctx, args, true);
}

KQ_HOST_ACTION(pack, "pack", "checks and packs the active model") {
  if (!args.empty()) return ctx.fail("pack takes no arguments");
  int32_t st = -1;
  C_mgqry_mdlchk(&st);
  if (st != 0 && st != 20) {
    ctx.say("pack: refused %d", st);
    return 0;
  }
  const int32_t m = MD.w[3];
  C_mgrpl_mdlrecvr(m);
  const int32_t before = MODEL.w[5];
  const int32_t r = C_mgrpl_pack();
  ctx.say("pack: %d (check %d), data end %d -> %d", r, st, before, MODEL.w[5]);
  return 0;
}

KQ_HOST_ACTION(element_of, "element-of GT SGT LS D...", "makes an element of any type with its doubles") {
  if (args.size() < 3) return ctx.fail("need GT SGT LS D...");
  long long gt = 0, sgt = 0, ls = 0;
  if (!num(args[0], gt) || !num(args[1], sgt) || !num(args[2], ls)) return ctx.fail("bad header");
  std::vector<double> d;
  for (size_t i = 3; i < args.size(); ++i) {
    double x = 0;
    if (!kq::host::parse_double(args[i], x)) return ctx.fail("bad value %s", args[i].c_str());
    d.push_back(x);
  }
  const int32_t t[8] = {static_cast<int32_t>(gt), static_cast<int32_t>(sgt), 1, static_cast<int32_t>(ls), 0, 0, 0, 0};
  int32_t e[2] = {0, 0}, st = 0, scratch = 0;
  C_mgcrt_stoelm(t, static_cast<int32_t>(d.size()), d.data(), &scratch, e, &st);
  if (st != 0) return ctx.fail("store status %d", st);
  ctx.say("element %d/%d", e[0], e[1]);
  return 0;
}

KQ_HOST_ACTION(protect, "protect POS [0|1]", "sets or clears the erase protection") {
  int32_t e[2] = {0, 0};
  long long on = 1;
  if (args.empty() || !pos_arg(args[0], e) || (args.size() > 1 && !num(args[1], on))) return ctx.fail("need POS");
  if (C_merpl_setersb(on != 0 ? 1 : 0, e) != 0) return ctx.fail("no element %d", e[1]);
  return 0;
}

KQ_HOST_ACTION(blank, "blank POS", "clears the show bit") {
  int32_t e[2] = {0, 0};
  if (args.size() != 1 || !pos_arg(args[0], e)) return ctx.fail("need POS");
  if (C_mgrpl_setshob(0, e) != 0) return ctx.fail("no element %d", e[1]);
  return 0;
}

KQ_HOST_ACTION(menu_preset, "menu-preset MENU FIELD ITEM", "lights an item of a menu before a command shows it") {
  long long menu = 0, field = 0, item = 0;
  if (args.size() != 3 || !num(args[0], menu) || !num(args[1], field) || !num(args[2], item))
    return ctx.fail("need MENU FIELD ITEM");
  const int32_t was = DLM_menu_getid();
  DLM_menu_setid(static_cast<int32_t>(menu));
  kq_menu_light(static_cast<int32_t>(field), static_cast<int32_t>(item));
  DLM_menu_setid(was);
  return 0;
}
