// kqhost actions of the sub-group of selected parts and of moving a part by a
// translation. Positions are of the active model (which is made current).
//
//   subgroup add POS...     adds part elements (or other elements) POS to the sub-group
//                           and highlights the parts in it
//   subgroup clear          returns the local parts of the sub-group to normal and
//                           clears it
//   part-translate POS DX DY  moves the part of part element POS with its nest (and
//                           contour) by (DX, DY)
//
// Each prints the parts status code; only a malformed line fails the session.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "host/part_action_args.h"
#include "host/session.h"
#include "kq/kqgroup.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_nav.h"

namespace {

using kq::host::part_args::active_current;
using kq::host::part_args::position;

int32_t subgroup_size() {
  int32_t prev[2] = {0, 0}, e[2] = {0, 0}, n = 0;
  while (C_group_sbnxttmp(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0];
    prev[1] = e[1];
    ++n;
  }
  return n;
}

}  // namespace

KQ_HOST_ACTION(subgroup, "subgroup add POS... | clear", "fills or clears the sub-group of selected parts") {
  if (args.empty() || (args[0] != "add" && args[0] != "clear") || (args[0] == "add") == (args.size() == 1))
    return ctx.fail("need add POS... or clear");
  std::vector<std::array<int32_t, 2>> elements;
  for (size_t i = 1; i < args.size(); ++i) {
    std::array<int32_t, 2> e{};
    if (!position(args[i], e.data())) return ctx.fail("need add POS...");
    elements.push_back(e);
  }
  if (!active_current(ctx)) return 1;
  if (args[0] == "clear") {
    C_parts_clrtmppa();
    ctx.say("subgroup clear -> 0 size %d", subgroup_size());
    return 0;
  }
  int32_t rc = 0;
  for (auto& e : elements)
    if (C_parts_addsbtmp(e.data()) != 0) rc = 212;
  C_parts_brtsbtmp(2);
  ctx.say("subgroup add -> %d size %d", rc, subgroup_size());
  return 0;
}

KQ_HOST_ACTION(part_translate, "part-translate POS DX DY", "moves a part with its nest") {
  int32_t e[2];
  double dx = 0, dy = 0;
  if (args.size() != 3 || !position(args[0], e) || !kq::host::parse_double(args[1], dx) ||
      !kq::host::parse_double(args[2], dy) || !std::isfinite(dx) || !std::isfinite(dy))
    return ctx.fail("need POS DX DY");
  if (!active_current(ctx)) return 1;
  const double from[5] = {0, 0, 1, 0, 1}, to[5] = {dx, dy, 1, 0, 1};
  int32_t out[2] = {0, 0};
  const int32_t rc = C_parts_translpa(e, from, to, out);
  ctx.say("part-translate %d %g %g -> %d", e[1], dx, dy, rc);
  return 0;
}
