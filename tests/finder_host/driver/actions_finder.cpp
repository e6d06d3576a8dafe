// Test drivers of the boundary finder's front, for kqfinderhost:
//
//   abf-ray X Y [MASK]   the ray search from the pick point under the classes of the
//                        mask (default 0x1F07): "candidates N", then for each
//                        "candidate I M/P type T distance D at X Y" (a point for
//                        lines and circles, "bay B T" for curves and multi-lines); the
//                        elements hit are highlighted
//   abf-alone X Y        the ray search, work record 0 from the nearest candidate as
//                        the finder builds it ("start M/P type T dir D at X Y"), and
//                        the single-element test: "alone R" and its result records
//                        ("result I M/P type T dir D geom ...")
//
// MASK is a number (0x... for hex) in the form of the boundary search mask.
#include <cstdlib>
#include <string>
#include <vector>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqvmi.h"
#include "src/kqty2/abf/alone_tests.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/abf/start_candidates.h"

namespace {

using kq::host::Args;
using kq::host::Context;

bool pick(Context& ctx, const Args& args, double* p) {
  if (args.size() < 2 || !kq::host::parse_double(args[0], p[0]) ||
      !kq::host::parse_double(args[1], p[1]))
    return ctx.fail("need X Y") == 0;
  return true;
}

// The search under the classes of the mask, the traversal setting put back after it.
int32_t search(const double* p, int32_t mask) {
  C_mgoper_rsttrv(1);
  C_abf_sttrvs(mask & 7);
  int32_t n = C_abf_Srch1st(p, kq::abf::start_table(), mask);
  C_mgoper_rsttrv(2);
  return n;
}

}  // namespace

KQ_HOST_ACTION(abf_ray, "abf-ray X Y [MASK]", "the finder's ray search from a pick point") {
  double p[2];
  if (!pick(ctx, args, p)) return 1;
  long mask = 0x1F07;
  if (args.size() > 2) {
    char* end = nullptr;
    mask = std::strtol(args[2].c_str(), &end, 0);
    if (end == args[2].c_str() || *end != '\0' || mask < 0 || mask > 0x7fffffff)
      return ctx.fail("bad MASK %s", args[2].c_str());
  }
  int32_t n = search(p, static_cast<int32_t>(mask));
  ctx.say("candidates %d", n);
  const abf_st* st = kq::abf::start_table();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t gt = C_mgqry_getgt(st[i].elm);
    if (gt == 15 || gt == 21)
      ctx.say("candidate %d %d/%d type %d distance %.6f bay %.0f %.6f", i, st[i].elm[0],
              st[i].elm[1], gt, st[i].dist, st[i].pos[0], st[i].pos[1]);
    else
      ctx.say("candidate %d %d/%d type %d distance %.6f at %.6f %.6f", i, st[i].elm[0],
              st[i].elm[1], gt, st[i].dist, st[i].pos[0], st[i].pos[1]);
    C_mgrpl_setbrtb(1, st[i].elm);
  }
  return 0;
}

KQ_HOST_ACTION(abf_alone, "abf-alone X Y", "the finder's single-element test from a pick point") {
  double p[2];
  if (!pick(ctx, args, p)) return 1;
  const int32_t n = search(p, 0x1F07);
  if (n <= 0) return ctx.fail("no candidate (%d)", n);
  std::vector<char> buffer(20 * 88);
  if (C_abf_SetStElm(0, p, buffer.data(), kq::abf::start_table()) != 0)
    return ctx.fail("no start record");
  const abf_elm s = *kq::abf::work(buffer.data(), 0);
  ctx.say("start %d/%d type %d dir %d at %.6f %.6f", s.elm[0], s.elm[1], s.type, s.dir, s.pt[0],
          s.pt[1]);
  const int32_t r = C_abf_OneBndry(p, buffer.data(), buffer.data());
  ctx.say("alone %d", r);
  const int32_t records = r == 0 ? 1 : (r == 2 ? 2 : 0);
  for (int32_t i = 0; i < records; ++i) {
    const abf_rslt& x = *kq::abf::result(buffer.data(), i);
    if (x.type == 3)
      ctx.say("result %d %d/%d type 3 dir %d circle %.6f %.6f %.6f %.6f %.6f", i, x.elm[0],
              x.elm[1], x.dir, x.geom[0], x.geom[1], x.geom[2], x.geom[3], x.geom[4]);
    else
      ctx.say("result %d %d/%d type %d dir %d range %.6f %.6f %.6f %.6f", i, x.elm[0], x.elm[1],
              x.type, x.dir, x.geom[0], x.geom[1], x.geom[2], x.geom[3]);
    C_mgrpl_setbrtb(1, x.elm);
  }
  return 0;
}
