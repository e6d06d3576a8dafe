// kqhost: the analysis command and what its sessions set up.
//
//   analysis              runs the analysis command (C_fkan1_mainan) and prints its result
//   varfile [W]           reads the user-variable definition file (into list window W)
//   variables             prints every stored user variable: index, name, value,
//                         expression, comment
//   context POS           makes the view or detail at POS the context (0: the top level)
//   axis X Y DEG SCALE    makes an axis element with that frame in the store target
//   annotation SUB X Y    makes an annotation (3018) of that sub type at (X, Y); its
//                         components are made with "target POS" into it
#include <cmath>
#include <string>
#include <vector>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"

KQ_HOST_ACTION(analysis, "analysis", "runs the analysis command") {
  ctx.say("analysis -> %d", C_fkan1_mainan());
  return 0;
}

KQ_HOST_ACTION(varfile, "varfile [W]", "reads the user-variable definition file") {
  long long w = 0;
  if (!args.empty() && !kq::host::parse_int(args[0], w)) return ctx.fail("bad window");
  ctx.say("varfile -> %d", C_fkan1_varfile(static_cast<int32_t>(w)));
  return 0;
}

KQ_HOST_ACTION(variables, "variables", "prints the stored user variables") {
  char name[8], expression[32], comment[32];
  double value = 0;
  for (int32_t i = 0; C_adm_varget(i, name, expression, &value, comment) == 0; ++i)
    ctx.say("variable %d %s = %.10g \"%s\" \"%s\"", i, name, value, expression, comment);
  return 0;
}

KQ_HOST_ACTION(context, "context POS", "makes a view or detail of the current model the context") {
  long long pos = 0;
  if (args.size() != 1 || !kq::host::parse_int(args[0], pos)) return ctx.fail("need POS");
  const int32_t c[2] = {MD.w[2], static_cast<int32_t>(pos)};
  if (pos == 0) return C_meoper_setvdp(c, 0, 0);
  if (C_mgoper_activv(c) != 0) return ctx.fail("%lld is not an element of the current model", pos);
  return 0;
}

KQ_HOST_ACTION(axis, "axis X Y DEG SCALE", "makes an axis element") {
  std::vector<double> f(4, 0.0);
  if (args.size() != 4) return ctx.fail("need X Y DEG SCALE");
  for (size_t i = 0; i < 4; ++i)
    if (!kq::host::parse_double(args[i], f[i])) return ctx.fail("bad number %s", args[i].c_str());
  if (!(f[3] > 0)) return ctx.fail("the scale must be positive");
  const double rad = f[2] * M_PI / 180.0;
  const double d[5] = {f[0], f[1], std::cos(rad), std::sin(rad), f[3]};
  const int32_t t[8] = {2000, 0, 1, 0, 0, 0, 0, 0};
  int32_t e[2] = {0, 0}, st = -1, scratch = 0;
  C_mgcrt_stoelm(t, 5, d, &scratch, e, &st);
  if (st != 0) return ctx.fail("store status %d", st);
  ctx.say("element %d/%d", e[0], e[1]);
  return 0;
}

KQ_HOST_ACTION(annotation, "annotation SUB X Y", "makes an annotation") {
  long long sub = 0;
  double d[2] = {0, 0};
  if (args.size() != 3 || !kq::host::parse_int(args[0], sub) || !kq::host::parse_double(args[1], d[0]) ||
      !kq::host::parse_double(args[2], d[1]) || sub < 0 || sub > 127)
    return ctx.fail("need SUB X Y");
  const int32_t t[8] = {3018, static_cast<int32_t>(sub), 1, 0, 0, 0, 0, 0};
  int32_t e[2] = {0, 0}, st = -1, scratch = 0;
  C_mgcrt_stoelm(t, 2, d, &scratch, e, &st);
  if (st != 0) return ctx.fail("store status %d", st);
  ctx.say("element %d/%d", e[0], e[1]);
  return 0;
}
