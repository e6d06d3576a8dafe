// kqhost: the actions that start and end the drafting system.
//
//   dm-open                 opens the drawing manager on the product root (as the
//                           drafting host does before it starts the system)
//   dm-close                closes it
//   start [RESULT]          the start-up C_kqinit; prints its result and the error list.
//                           Without RESULT a result of -1 fails the session; with it,
//                           the result must be RESULT
//   cinits | cterms | term  C_cinits, C_cterms, C_kqterm
//   profile TYPE            C_kqprst(TYPE): 3 start-up, 4 re-read, 2 unit change, 12
//   units FACTOR            sets the unit factor (UNITS byte 0) and rescales (type 2)
//   switches ALL [LIST]     C_ckrcmd2: the redisplay switches
//   settings                C_cmdhml: the settings of the system files
//   showdup                 C_init4_showdup
//   codeset                 C_codeset
//   parts-start PHASE       C_parts_initsysr(PHASE)
//   glval N                 the display text of parts global value N
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqidm.h"
#include "kq/kqin.h"
#include "kq/kqparts1.h"
#include "platform/os/kqsys.h"

namespace {

void print_errors(kq::host::Context& ctx) {
  const int32_t n = kq_sys_error_count();
  for (int32_t i = 0; i < n; ++i) {
    int32_t kind = 0, number = 0;
    char text[128];
    kq_sys_error(i, &kind, &number, text);
    ctx.say("start-up error %d kind %d%s%s", number, kind, text[0] ? ": " : "", text);
  }
}

}  // namespace

KQ_HOST_ACTION(dm_open, "dm-open", "opens the drawing manager on the product root") {
  if (IDMINI_idm_initial() != 1)
    return ctx.fail("the drawing manager cannot be opened on %s: %s", ctx.root.c_str(), IDMINI_idm_initial_reason());
  ctx.say("drawing manager open");
  return 0;
}

KQ_HOST_ACTION(dm_close, "dm-close", "closes the drawing manager") {
  IDM_idm_system_kqsocket(2);
  return 0;
}

KQ_HOST_ACTION(start, "start [RESULT]", "starts the drafting system (C_kqinit)") {
  long long want = 0;
  if (args.size() > 1 || (args.size() == 1 && !kq::host::parse_int(args[0], want))) return 1;
  const int32_t rc = C_kqinit();
  ctx.say("start-up result %d, %d start-up errors", rc, kq_sys_error_count());
  print_errors(ctx);
  if (args.empty() && rc != 0) return ctx.fail("the system may not start (start-up result %d)", rc);
  if (!args.empty() && rc != want) return ctx.fail("start-up result %d, not %lld", rc, want);
  return 0;
}

KQ_HOST_ACTION(cinits, "cinits", "presets the caches after start-up (C_cinits)") {
  ctx.say("C_cinits = %d", C_cinits());
  return 0;
}

KQ_HOST_ACTION(cterms, "cterms", "ends the caches (C_cterms)") {
  ctx.say("C_cterms = %d", C_cterms());
  return 0;
}

KQ_HOST_ACTION(term, "term", "the last call of a run (C_kqterm)") {
  ctx.say("C_kqterm = %d", C_kqterm());
  return 0;
}

KQ_HOST_ACTION(profile, "profile TYPE", "profile values (C_kqprst)") {
  long long type = 0;
  if (args.size() != 1 || !kq::host::parse_int(args[0], type)) return 1;
  int32_t status = 0;
  C_kqprst(static_cast<int32_t>(type), &status);
  ctx.say("profile %lld status %d", type, status);
  return 0;
}

KQ_HOST_ACTION(units, "units FACTOR", "sets the unit factor and rescales the working values") {
  double f = 0;
  if (args.size() != 1 || !kq::host::parse_double(args[0], f) || !(f > 0)) return 1;
  kq::setd<0>(UNITS, f);
  int32_t status = 0;
  C_kqprst(2, &status);
  return 0;
}

KQ_HOST_ACTION(switches, "switches ALL [LIST]", "sets the redisplay switches (C_ckrcmd2)") {
  long long all = 0;
  if (args.empty() || args.size() > 2 || !kq::host::parse_int(args[0], all)) return 1;
  const std::string list = args.size() == 2 ? args[1] : "";
  C_ckrcmd2(static_cast<int32_t>(all), static_cast<int32_t>(list.size()), list.c_str());
  std::string on;
  for (int i = 0; i < 23; ++i)
    if (RCSSR.w[i] != 0) on += (on.empty() ? "" : ",") + std::to_string(i + 1);
  ctx.say("switches on: %s", on.empty() ? "none" : on.c_str());
  return 0;
}

KQ_HOST_ACTION(settings, "settings", "reads the settings of the system files (C_cmdhml)") {
  C_cmdhml();
  return 0;
}

KQ_HOST_ACTION(showdup, "showdup", "toggles the show-duplicates switch") {
  C_init4_showdup();
  ctx.say("show duplicates %s", KQPF3.w[69] != 0 ? "on" : "off");
  return 0;
}

KQ_HOST_ACTION(codeset, "codeset", "loads the keyboard code tables") {
  C_codeset();
  return 0;
}

KQ_HOST_ACTION(parts_start, "parts-start PHASE", "parts system start (C_parts_initsysr)") {
  long long phase = 0;
  if (args.size() != 1 || !kq::host::parse_int(args[0], phase)) return 1;
  ctx.say("parts system start %lld = %d", phase, C_parts_initsysr(static_cast<int32_t>(phase)));
  return 0;
}

KQ_HOST_ACTION(glval, "glval N", "prints the display text of parts global value N") {
  long long n = 0;
  if (args.size() != 1 || !kq::host::parse_int(args[0], n)) return 1;
  char buf[256];
  ctx.say("global value %lld = \"%s\"", n, C_parts_gtdspmsg(static_cast<int32_t>(n), buf));
  return 0;
}
