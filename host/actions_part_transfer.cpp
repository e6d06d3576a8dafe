// kqhost actions of the part transfer, global and shared parts and reference parts.
// Positions are of the active model unless a model number comes with them.
//
//   part-transfer MODE DETAIL_MODE FROM POS TO POS
//                                  carries the part header (or view) POS of model FROM
//                                  into the container POS of model TO (0: its top
//                                  level); mode 1 under a backup model
//   part-copy SOURCE OWNER         a part, ditto, symbol or composite into a new part
//   part-global POS NAME           the part (and its shared set) made global
//   part-local POS                 a global part and every part enclosing it made local
//   part-propagate MESSAGE SCOPE [POS]
//                                  an edited shared part copied into the other members
//                                  (scope 2 the part POS, else every set)
//   ref-create BACKUP SOURCE OWNER GROUP USER ID [X Y]
//                                  a reference part of the drawing open as model SOURCE
//   ref-destroy [MODEL]            every top reference part emptied and made hollow
//   ref-rebuild [MODEL [VOLUME]]   the reference parts refilled from their drawings
//   ref-show REPAINT MODE POS      simplified or full show of a reference part
//   inject-fail CALL AFTER         the stand-in call CALL fails after AFTER more calls
//                                  (step names of the transfer: C_parts_transfer:STEP)
//
// Each prints the parts status code; only a malformed line fails the session.
#include <cstring>
#include <string>

#include "host/part_action_args.h"
#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"

namespace {

using kq::host::part_args::active_current;
using kq::host::part_args::number;
using kq::host::part_args::position;

bool model_position(const std::string& m, const std::string& p, int32_t e[2]) {
  long long a = 0, b = 0;
  if (!number(m, a) || !number(p, b) || a < 1 || a > 1000 || b < 0 || b > INT32_MAX) return false;
  e[0] = static_cast<int32_t>(a);
  e[1] = static_cast<int32_t>(b);
  return true;
}

bool small(const std::string& s, long long& v) { return number(s, v) && v >= -1000000 && v <= 1000000; }

void padded(char* out, std::size_t n, const std::string& s) {
  std::memset(out, ' ', n);
  std::memcpy(out, s.data(), std::min(n, s.size()));
}

}  // namespace

KQ_HOST_ACTION(part_transfer, "part-transfer MODE DETAIL_MODE FROM POS TO POS",
               "carries a part or a view into a container of another model") {
  long long mode = 0, detail = 0;
  int32_t from[2], to[2];
  if (args.size() != 6 || !small(args[0], mode) || !small(args[1], detail) || !model_position(args[2], args[3], from) ||
      !model_position(args[4], args[5], to))
    return ctx.fail("need MODE DETAIL_MODE FROM POS TO POS");
  int32_t out[2] = {0, 0};
  const int32_t rc =
      C_parts_transfer(static_cast<int32_t>(mode), static_cast<int32_t>(detail), from, to, out);
  ctx.say("part-transfer -> %d element %d (backup open: %s)", rc, out[1], C_mltmi_mifind(7001) != 0 ? "yes" : "no");
  return 0;
}

KQ_HOST_ACTION(part_copy, "part-copy SOURCE OWNER", "copies a part, ditto or symbol into a new part") {
  int32_t source[2], owner[2];
  if (args.size() != 2 || !position(args[0], source) || !position(args[1], owner)) return ctx.fail("need SOURCE OWNER");
  if (!active_current(ctx)) return 1;
  int32_t out[2] = {0, 0};
  const int32_t rc = C_parts_copypart(source, owner, out);
  ctx.say("part-copy -> %d element %d", rc, out[1]);
  return 0;
}

KQ_HOST_ACTION(part_global, "part-global POS NAME", "makes a part and its shared set global") {
  int32_t e[2];
  if (args.size() != 2 || !position(args[0], e)) return ctx.fail("need POS NAME");
  if (!active_current(ctx)) return 1;
  char name[8];
  padded(name, 8, args[1]);
  const int32_t rc = C_parts_chgglshp(e, name);
  ctx.say("part-global %d -> %d kind %d", e[1], rc, C_mgqry_getsgt(e));
  return 0;
}

KQ_HOST_ACTION(part_local, "part-local POS", "makes a global part and the parts enclosing it local") {
  int32_t e[2];
  if (args.size() != 1 || !position(args[0], e)) return ctx.fail("need POS");
  if (!active_current(ctx)) return 1;
  const int32_t rc = C_parts_chglocal(e);
  ctx.say("part-local %d -> %d kind %d", e[1], rc, C_mgqry_getsgt(e));
  return 0;
}

KQ_HOST_ACTION(part_propagate, "part-propagate MESSAGE SCOPE [POS]", "copies edited shared parts into their copies") {
  long long message = 0, scope = 0;
  int32_t e[2] = {0, 0};
  if (args.size() < 2 || args.size() > 3 || !small(args[0], message) || !small(args[1], scope) ||
      (args.size() == 3 && !position(args[2], e)) || (scope == 2 && args.size() != 3))
    return ctx.fail("need MESSAGE SCOPE [POS] (POS with scope 2)");
  if (!active_current(ctx)) return 1;
  const int32_t rc = C_parts_sharedpa(static_cast<int32_t>(message), static_cast<int32_t>(scope),
                                      args.size() == 3 ? e : nullptr);
  ctx.say("part-propagate -> %d (backup open: %s)", rc, C_mltmi_mifind(7001) != 0 ? "yes" : "no");
  return 0;
}

KQ_HOST_ACTION(ref_create, "ref-create BACKUP SOURCE OWNER GROUP USER ID [X Y]",
               "makes a reference part of a drawing open as a model") {
  long long backup = 0, source = 0;
  int32_t owner[2];
  double x = 0, y = 0;
  if ((args.size() != 6 && args.size() != 8) || !small(args[0], backup) || !small(args[1], source) ||
      !position(args[2], owner) ||
      (args.size() == 8 && (!kq::host::parse_double(args[6], x) || !kq::host::parse_double(args[7], y))))
    return ctx.fail("need BACKUP SOURCE OWNER GROUP USER ID [X Y]");
  if (!active_current(ctx)) return 1;
  PartsRefIndex ref{};
  padded(ref.group, 4, args[3]);
  padded(ref.user, 6, args[4]);
  padded(ref.drawing, 40, args[5]);
  ref.group_length = static_cast<int32_t>(std::min<std::size_t>(4, args[3].size()));
  ref.user_length = static_cast<int32_t>(std::min<std::size_t>(6, args[4].size()));
  const double placement[5] = {x, y, 1, 0, 1};
  int32_t out[2] = {0, 0};
  const int32_t rc = C_parts_ctrfpart(static_cast<int32_t>(backup), static_cast<int32_t>(source), placement, owner,
                                      out, ref);
  ctx.say("ref-create -> %d element %d", rc, out[1]);
  return 0;
}

KQ_HOST_ACTION(ref_destroy, "ref-destroy [MODEL]", "empties every top reference part") {
  long long m = MD.active;
  if (args.size() > 1 || (args.size() == 1 && (!number(args[0], m) || m < 1 || m > 1000)))
    return ctx.fail("need [MODEL]");
  ctx.say("ref-destroy -> %d", C_parts_destryrp(static_cast<int32_t>(m)));
  return 0;
}

KQ_HOST_ACTION(ref_rebuild, "ref-rebuild [MODEL [VOLUME]]", "refills the reference parts from their drawings") {
  long long m = MD.active, volume = 0;
  if (args.size() > 2 || (!args.empty() && (!number(args[0], m) || m < 1 || m > 1000)) ||
      (args.size() == 2 && (!number(args[1], volume) || volume < 0 || volume > 255)))
    return ctx.fail("need [MODEL [VOLUME]]");
  const int32_t rc = C_parts_rebuldrp(2, static_cast<int32_t>(m), static_cast<int32_t>(volume));
  ctx.say("ref-rebuild -> %d (backup open: %s)", rc, C_mltmi_mifind(7001) != 0 ? "yes" : "no");
  return 0;
}

KQ_HOST_ACTION(ref_show, "ref-show REPAINT MODE POS", "simplified or full show of a reference part") {
  long long repaint = 0, mode = 0;
  int32_t e[2];
  if (args.size() != 3 || !small(args[0], repaint) || !small(args[1], mode) || !position(args[2], e))
    return ctx.fail("need REPAINT MODE POS");
  if (!active_current(ctx)) return 1;
  const int32_t rc = C_parts_chgsmsho(static_cast<int32_t>(repaint), static_cast<int32_t>(mode), e);
  ctx.say("ref-show %d -> %d simplified %d", e[1], rc, C_meqry_getnbxb(e));
  return 0;
}

KQ_HOST_ACTION(inject_fail, "inject-fail CALL AFTER", "the stand-in call fails after AFTER more calls") {
  long long after = 0;
  if (args.size() != 2 || !number(args[1], after) || after < 0 || after > 1000000)
    return ctx.fail("need CALL AFTER");
  kq_inject_fail(args[0].c_str(), static_cast<int32_t>(after));
  ctx.say("inject-fail %s after %lld", args[0].c_str(), after);
  return 0;
}
