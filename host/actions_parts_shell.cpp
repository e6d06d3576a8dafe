// kqhost actions of the parts function's entry and its part-edit mode, as the drafting
// host drives them.
//
//   parts                  runs the parts entry with the queued attentions
//   parts-view POS         makes view or detail POS of the active model the current one
//   menubar OPTION         a menu-bar parts option (32 tree, 33-37 top, up, down, next,
//                          previous, 38 leave part mode); the activation waits for
//                          host-loop
//   host-loop              runs the menu bar's deferred events
//   parts-suspend          suspends part-edit mode (as before another command)
//   parts-resume           resumes it
//   parts-state            the switches, part modes 1 and 2, the active part, words 1
//                          and 2 of the current view's or detail's information record
//                          and the header numbers of the model's part headers
//   model-type N           the model type the parts entry asks for (3 is required)
//   cfgsys 0|1             operating-system file mode of the drawing utilities
#include <string>

#include "host/part_action_args.h"
#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqparts_commands.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/drawing_utils.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"

namespace {

using kq::host::part_args::active_current;
using kq::host::part_args::number;
using kq::host::part_args::position;

}  // namespace

KQ_HOST_ACTION(parts, "parts", "runs the parts entry with the queued attentions") {
  if (!args.empty()) return ctx.fail("parts takes no arguments");
  if (!active_current(ctx)) return 1;
  ctx.say("parts -> %d", C_parts_mainpa());
  return 0;
}

KQ_HOST_ACTION(parts_view, "parts-view POS", "makes a view or detail the current one") {
  int32_t v[2];
  if (args.size() != 1 || !position(args[0], v)) return ctx.fail("need POS");
  if (!active_current(ctx)) return 1;
  const int32_t type = C_mgqry_getgt(v);
  if (type != 3005 && type != 3007) return ctx.fail("%d is no view or detail", v[1]);
  ctx.say("parts-view %d -> %d", v[1], C_mgoper_activv(v));
  return 0;
}

KQ_HOST_ACTION(menubar, "menubar OPTION", "a menu-bar parts option") {
  long long option = 0;
  if (args.size() != 1 || !number(args[0], option) || option < 0 || option > 1000) return ctx.fail("need OPTION");
  const int32_t rc = C_parts_mbchoose(static_cast<int32_t>(option));
  ctx.say("menubar %lld -> %d events %d", option, rc, kq_mbar_pending());
  return 0;
}

KQ_HOST_ACTION(host_loop, "host-loop", "runs the menu bar's deferred events") {
  if (!args.empty()) return ctx.fail("host-loop takes no arguments");
  ctx.say("host-loop: %d events run", kq_mbar_run_events());
  return 0;
}

KQ_HOST_ACTION(parts_suspend, "parts-suspend", "suspends part-edit mode") {
  if (!args.empty() || !active_current(ctx)) return 1;
  C_parts_reflectp(11, 1);
  ctx.say("parts-suspend");
  return 0;
}

KQ_HOST_ACTION(parts_resume, "parts-resume", "resumes part-edit mode") {
  if (!args.empty() || !active_current(ctx)) return 1;
  C_parts_reflectp(21, 1);
  ctx.say("parts-resume");
  return 0;
}

KQ_HOST_ACTION(parts_state, "parts-state", "prints the part-edit mode state") {
  if (!args.empty() || !active_current(ctx)) return 1;
  int32_t active[2] = {0, 0};
  C_parts_gtactpa(active);
  ctx.say("parts-state switches modelm %d pckelm %d partsm %d partcl %d impmod %d imppa %d", C_parts_gtmodelm(),
          C_parts_gtpckelm(), kq_parts2_partsm(), C_parts_gtpartcl(), C_parts_gtimpmod(), C_parts_gtimppa());
  ctx.say("parts-state pm1 %d pm2 %d active %d curpos %d", C_parts_ckpartmd(1, MD.active),
          C_parts_ckpartmd(2, MD.active), active[1], MODEL.w[27]);
  int32_t type = 0, c[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&type, c, &a, &b);
  int32_t record[16] = {}, st = 1;
  if (type == 3005) C_cel_gtavinf(1, c[1], record, &st);
  else if (type == 3007) C_cel_gtdtinf(1, c[1], record, &st);
  ctx.say("parts-state record %d: word1 %d word2 %d", c[1], st == 0 ? record[1] : 0, st == 0 ? record[2] : 0);
  std::string numbers;
  int32_t prev[2] = {MD.active, 0}, cur[2] = {0, 0}, first = 0;
  while (C_meqry_nextp(prev, cur, nullptr) == 0 && cur[1] != 0 && cur[1] != first) {
    if (first == 0) first = cur[1];
    numbers += " " + std::to_string(cur[1]) + ":" + std::to_string(C_parts_getphend(cur));
    prev[0] = cur[0], prev[1] = cur[1];
  }
  ctx.say("parts-state headers%s", numbers.c_str());
  return 0;
}

KQ_HOST_ACTION(model_type, "model-type N", "sets the model type") {
  long long t = 0;
  if (args.size() != 1 || !number(args[0], t) || t < 0 || t > 100) return ctx.fail("need N");
  C_sgldbl_chgmdtyp(static_cast<int32_t>(t));
  ctx.say("model-type %lld", t);
  return 0;
}

KQ_HOST_ACTION(cfgsys, "cfgsys 0|1", "operating-system file mode of the drawing utilities") {
  if (args.size() != 1 || (args[0] != "0" && args[0] != "1")) return ctx.fail("need 0 or 1");
  kq_flut_set_cfgsys(args[0] == "1" ? 1 : 0);
  ctx.say("cfgsys %s", args[0].c_str());
  return 0;
}
