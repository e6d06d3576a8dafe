// kqhost: elements for the element analysis example.
//
//   point-list V [X Y ...]    a point-list element (type 25): its value, then its points
#include <vector>

#include "host/session.h"
#include "kq/kqvmi.h"

KQ_HOST_ACTION(point_list, "point-list V [X Y ...]", "makes a point-list element of a value and points") {
  std::vector<double> d;
  for (const std::string& a : args)
    if (!kq::host::parse_double(a, d.emplace_back())) return ctx.fail("bad number %s", a.c_str());
  if (d.empty() || d.size() % 2 != 1) return ctx.fail("need V and pairs of numbers");
  const int32_t t[8] = {25, 0, 1, 0, 0, 0, 0, 0};
  int32_t e[2] = {0, 0}, st = -1, scratch = 0;
  C_mgcrt_stoelm(t, static_cast<int32_t>(d.size()), d.data(), &scratch, e, &st);
  if (st != 0) return ctx.fail("store status %d", st);
  ctx.say("element %d/%d", e[0], e[1]);
  return 0;
}
