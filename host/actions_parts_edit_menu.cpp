// kqhost actions around the parts edit menu (moving elements into and out of parts,
// making a part from a ditto, associating, unsharing). The menu itself runs through
// the parts entry (`parts`) with the queued attentions; these actions set up what it
// works on and print what it left. Positions are of the active model.
//
//   members POS             the live members of container POS (a view, detail or part
//                           header): type@position, shown (s) or blanked (b), and
//                           highlighted (h)
//   alive POS...            whether each element is still in the model
//   detail-name POS NAME    names detail POS (at most 8 characters)
//   pd-copy-fail 0|-1|-2    the next parametric copies fail with this result (0: none)
//   tree-step ACTIVATE MODE  the parts tree step (activation 1 activates the part
//                           chosen, 2 only chooses it) with the queued attentions; prints
//                           its result, the part chosen and the active part
//   mirror-word POS 0|1     places ditto or symbol POS mirrored (1) or not (0): its data
//                           word 12, the data grown to reach it
//   line-ends POS...        the two ends of each line as its container keeps them
#include <cmath>
#include <cstring>
#include <string>

#include "host/part_action_args.h"
#include "host/session.h"
#include "kq/kqparts_commands.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "platform/dm/parts_libraries.h"

namespace {

using kq::host::part_args::active_current;
using kq::host::part_args::position;

bool live(const int32_t e[2]) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

}  // namespace

KQ_HOST_ACTION(members, "members POS", "lists the live members of a view, detail or part header") {
  int32_t c[2];
  if (args.size() != 1 || !position(args[0], c)) return ctx.fail("need POS");
  if (!active_current(ctx)) return 1;
  if (!live(c)) return ctx.fail("%d is no element", c[1]);
  std::string line;
  int n = 0;
  C_meqry_stnexte(c);
  int32_t prev[2] = {0, 0}, m[2] = {0, 0};
  while (C_mgqry_nexte(prev, m) == 0 && m[1] != 0 && n < 1000) {
    prev[0] = m[0], prev[1] = m[1];
    ++n;
    line += " " + std::to_string(C_mgqry_getgt(m)) + "@" + std::to_string(m[1]) +
            (C_mgqry_getshob(m) != 0 ? "s" : "b") + (C_mgqry_getbrtb(m) != 0 ? "h" : "");
  }
  ctx.say("members %d (%d):%s", c[1], n, line.c_str());
  return 0;
}

KQ_HOST_ACTION(alive, "alive POS...", "whether elements are still in the model") {
  if (args.empty()) return ctx.fail("need POS...");
  if (!active_current(ctx)) return 1;
  std::string line;
  for (const std::string& a : args) {
    int32_t e[2];
    if (!position(a, e)) return ctx.fail("bad position %s", a.c_str());
    line += " " + a + (live(e) ? ":live" : ":gone");
  }
  ctx.say("alive%s", line.c_str());
  return 0;
}

KQ_HOST_ACTION(detail_name, "detail-name POS NAME", "names a detail") {
  int32_t d[2];
  if (args.size() != 2 || !position(args[0], d) || args[1].empty() || args[1].size() > 8)
    return ctx.fail("need POS NAME (at most 8 characters)");
  if (!active_current(ctx)) return 1;
  if (!live(d) || C_mgqry_getgt(d) != 3007) return ctx.fail("%d is no detail", d[1]);
  char name[9];
  std::memset(name, ' ', 8);
  std::memcpy(name, args[1].data(), args[1].size());
  name[8] = '\0';
  int32_t st = 1;
  C_merpl_ptdlnm(d, name, &st);
  ctx.say("detail-name %d %s -> %d", d[1], args[1].c_str(), st);
  return 0;
}

KQ_HOST_ACTION(pd_copy_fail, "pd-copy-fail 0|-1|-2", "the next parametric copies fail with this result") {
  if (args.size() != 1 || (args[0] != "0" && args[0] != "-1" && args[0] != "-2")) return ctx.fail("need 0, -1 or -2");
  kq_pdu_fail_pdcopy(std::stoi(args[0]));
  ctx.say("pd-copy-fail %s", args[0].c_str());
  return 0;
}

KQ_HOST_ACTION(tree_step, "tree-step ACTIVATE MODE", "runs the parts tree step with the queued attentions") {
  long long activate = 0, mode = 0;
  if (args.size() != 2 || !kq::host::parse_int(args[0], activate) || !kq::host::parse_int(args[1], mode) ||
      activate < 0 || activate > 2 || mode < 1 || mode > 32)
    return ctx.fail("need ACTIVATE (0-2) MODE (1-32)");
  if (!active_current(ctx)) return 1;
  uint32_t kept = 0;
  int32_t pe[2] = {0, 0};
  const int32_t rc = C_parts_mntree(static_cast<int32_t>(activate), static_cast<int32_t>(mode), 3, 1, &kept, pe);
  int32_t active[2] = {0, 0};
  C_parts_gtactpa(active);
  ctx.say("tree-step %lld %lld -> %d chosen %d active %d", activate, mode, rc, pe[1], active[1]);
  return 0;
}

KQ_HOST_ACTION(mirror_word, "mirror-word POS 0|1", "places a ditto or symbol mirrored or not") {
  int32_t e[2];
  if (args.size() != 2 || !position(args[0], e) || (args[1] != "0" && args[1] != "1")) return ctx.fail("need POS 0|1");
  if (!active_current(ctx)) return 1;
  const int32_t t = live(e) ? C_mgqry_getgt(e) : 0;
  if (t != 2001 && t != 2002) return ctx.fail("%d is no ditto or symbol", e[1]);
  constexpr int32_t kMirrorWord = 12;
  const int32_t words = C_mgqry_getdleng(e);
  int32_t rc = 0;
  if (words <= kMirrorWord) {
    const int32_t zeros[kMirrorWord + 1] = {};
    rc = C_mgrpl_insdat(e, kMirrorWord + 1 - words, words, zeros, nullptr);
  }
  const int32_t v = args[1] == "1" ? 1 : 0;
  if (rc == 0) rc = C_mgrpl_replce_l(e, 1, kMirrorWord, &v);
  ctx.say("mirror-word %d %d -> %d", e[1], v, rc);
  return 0;
}

KQ_HOST_ACTION(line_ends, "line-ends POS...", "the two ends of each line") {
  if (args.empty()) return ctx.fail("need POS...");
  if (!active_current(ctx)) return 1;
  for (const std::string& a : args) {
    int32_t e[2];
    if (!position(a, e)) return ctx.fail("bad position %s", a.c_str());
    if (!live(e) || C_mgqry_getgt(e) != 2) return ctx.fail("%d is no line", e[1]);
    double d[5] = {};
    C_mgqry_retrve(e, 5, 0, d);
    const auto z = [](double v) { return std::fabs(v) < 5e-10 ? 0.0 : v; };
    ctx.say("line %d: (%.6g, %.6g) -> (%.6g, %.6g)", e[1], z(d[2] * d[0] + d[3] * d[1]), z(d[2] * d[1] - d[3] * d[0]),
            z(d[2] * d[0] + d[4] * d[1]), z(d[2] * d[1] - d[4] * d[0]));
  }
  return 0;
}
