// kqhost: elements for the element analysis example.
//
//   point-list V [X Y ...]    a point-list element (type 25): its value, then its points
//   symbol-annotation X Y [TEXT ...]
//                             a symbol annotation (3018/5): a symbol at (X, Y) and a text
//                             member for each TEXT (to the right of it, 2 apart)
#include <cstring>
#include <vector>

#include "host/session.h"
#include "kq/kqut_analysis.h"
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

// A symbol annotation (3018/5): its symbol (2002/0 at the point, size 1) and a text
// member for each TEXT, made in the current store target.
KQ_HOST_ACTION(symbol_annotation, "symbol-annotation X Y [TEXT ...]",
               "makes a symbol annotation of a symbol and text members") {
  double at[2];
  if (args.size() < 2 || !kq::host::parse_double(args[0], at[0]) || !kq::host::parse_double(args[1], at[1]))
    return ctx.fail("need X Y [TEXT ...]");
  const int32_t ta[8] = {3018, 5, 1, 0, 0, 0, 0, 0};
  const double origin[2] = {at[0], at[1]};
  int32_t ann[2] = {0, 0}, keep[2] = {0, 0}, st = -1, scratch = 0;
  C_mgcrt_stoelm(ta, 2, origin, &scratch, ann, &st);
  if (st != 0) return ctx.fail("store status %d", st);
  C_meqry_gtstoelm(keep);
  C_mecrt_ststoelm(ann);
  std::vector<int32_t> w(12, 0);
  const double place[5] = {at[0], at[1], 1, 0, 1};
  std::memcpy(w.data(), place, sizeof place);
  const int32_t ts[8] = {2002, 0, 1, 0, 0, 0, 0, 0};
  int32_t sym[2] = {0, 0};
  C_mgcrt_stoelm_l(ts, 12, w.data(), &scratch, sym, &st);
  for (size_t k = 2; st == 0 && k < args.size(); ++k) {
    const double p[2] = {at[0] + 2.0 * static_cast<double>(k - 1), at[1]};
    int32_t text[2] = {0, 0};
    C_cptxt_maktxt(0, nullptr, p, nullptr, static_cast<int32_t>(args[k].size()), args[k].data(), text, &st);
  }
  C_mecrt_ststoelm(keep);
  if (st != 0) return ctx.fail("store status %d", st);
  ctx.say("element %d/%d", ann[0], ann[1]);
  return 0;
}
