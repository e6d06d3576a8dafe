// kqhost: curve actions: make splines, ellipses and multi-lines through the store, and
// query the curve library and the boundary tests on elements of the current model.
//
//   spline X Y X Y ...            a spline through the points (at least two)
//   ellipse CX CY A B [DEGREES [SB ST EB ET]]
//                                 an ellipse, first axis A at the angle; with a range
//                                 (bay and parameter of its start and end) an arc of it
//   offset-curve POS D            the offset curve of a spline at distance D (left of
//                                 its direction of travel; negative: right)
//   multiline X Y X Y ...         a multi-line
//   highlight POS [0|1]           highlights an element (1, the default) or not
//   crossings POS1 POS2           crossings of a curve with a line, circle or curve:
//                                 "cross X Y bay B T" (bays on the first element; for
//                                 two curves also the second's)
//   curve-length POS              arc length of a curve over its stored range
//   foot POS X Y                  nearest point of a curve: "foot X Y bay B T distance D"
//   point-code POS X Y            position code of a point against an element
//   perimeter POS...              perimeter of the elements, in axis units
//
// Positions are header positions in the current model.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqty2.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"

namespace {

using kq::host::Args;
using kq::host::Context;
constexpr double kPi = 3.14159265358979323846;

bool numbers(Context& ctx, const Args& args, size_t from, size_t least, std::vector<double>& out) {
  if (args.size() < from + least) return ctx.fail("need %zu numbers", least) == 0;
  for (size_t k = from; k < args.size(); ++k) {
    double v;
    if (!kq::host::parse_double(args[k], v)) return ctx.fail("bad number %s", args[k].c_str()) == 0;
    out.push_back(v);
  }
  return true;
}

bool element(Context& ctx, const Args& args, size_t i, int32_t* e) {
  long long p = 0;
  if (i >= args.size() || !kq::host::parse_int(args[i], p)) return ctx.fail("need POS") == 0;
  e[0] = MD.w[2];
  e[1] = static_cast<int32_t>(p);
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return ctx.fail("no element at %lld", p) == 0;
  return true;
}

int store(Context& ctx, int32_t gt, int32_t sgt, const std::vector<int32_t>& words) {
  const int32_t t[8] = {gt, sgt, 1, 0, 0, 0, 0, 0};
  int32_t e[2] = {0, 0}, st = -1, scratch = 0;
  C_mgcrt_stoelm_l(t, static_cast<int32_t>(words.size()), words.data(), &scratch, e, &st);
  if (st != 0) return ctx.fail("store status %d", st);
  ctx.say("element %d/%d", e[0], e[1]);
  return 0;
}

void say_point(Context& ctx, const char* what, const double* p, double bay, double t) {
  ctx.say("%s %.6f %.6f bay %.0f %.6f", what, p[0], p[1], bay, t);
}

}  // namespace

KQ_HOST_ACTION(spline, "spline X Y X Y ...", "makes a spline through the points") {
  std::vector<double> d;
  if (!numbers(ctx, args, 0, 4, d) || d.size() % 2 != 0) return ctx.fail("need pairs of numbers");
  std::vector<int32_t> w(10 * d.size() + 32);
  int32_t n = kq_curve_spline_data(d.data(), static_cast<int32_t>(d.size() / 2), w.data(),
                                   static_cast<int32_t>(w.size()));
  if (n == 0) return ctx.fail("no spline through these points");
  w.resize(static_cast<size_t>(n));
  return store(ctx, 15, 0, w);
}

KQ_HOST_ACTION(ellipse, "ellipse CX CY A B [DEGREES [SB ST EB ET]]", "makes an ellipse or an arc of it") {
  std::vector<double> d;
  if (!numbers(ctx, args, 0, 4, d)) return 1;
  if (d.size() != 4 && d.size() != 5 && d.size() != 9) return ctx.fail("need 4, 5 or 9 numbers");
  std::vector<int32_t> w(128);
  int32_t n = kq_curve_ellipse_data(d[0], d[1], d[2], d[3], d.size() > 4 ? d[4] * kPi / 180 : 0.0,
                                    w.data(), 128);
  if (n == 0) return ctx.fail("half axes must be positive");
  w.resize(static_cast<size_t>(n));
  if (d.size() == 9) {
    // the stored range: doubles 0-3 (bays 1 to 4, parameters 0 to 1)
    for (size_t k = 5; k < 9; k += 2)
      if (!(d[k] >= 1 && d[k] <= 4 && d[k] == std::trunc(d[k]) && d[k + 1] >= 0 && d[k + 1] <= 1))
        return ctx.fail("a range is a bay 1 to 4 and a parameter 0 to 1");
    std::memcpy(w.data(), &d[5], 4 * sizeof(double));
  }
  return store(ctx, 15, 1, w);
}

KQ_HOST_ACTION(offset_curve, "offset-curve POS D", "makes the offset curve of a spline") {
  int32_t e[2];
  std::vector<double> d;
  if (!element(ctx, args, 0, e) || !numbers(ctx, args, 1, 1, d) || d.size() != 1) return 1;
  int32_t offset[2] = {0, 0}, st = 1;
  C_fkof1_offutl(e, d[0], offset, &st);
  if (st != 0) return ctx.fail("no offset curve (status %d)", st);
  ctx.say("element %d/%d", offset[0], offset[1]);
  return 0;
}

KQ_HOST_ACTION(multiline, "multiline X Y X Y ...", "makes a multi-line") {
  std::vector<double> d;
  if (!numbers(ctx, args, 0, 4, d) || d.size() % 2 != 0) return ctx.fail("need pairs of numbers");
  d.insert(d.begin(), static_cast<double>(d.size() / 2));
  std::vector<int32_t> w(2 * d.size());
  std::memcpy(w.data(), d.data(), 8 * d.size());
  return store(ctx, 21, 0, w);
}

KQ_HOST_ACTION(highlight, "highlight POS [0|1]", "highlights an element or takes the highlight off") {
  int32_t e[2];
  if (!element(ctx, args, 0, e)) return 1;
  long long on = 1;
  if (args.size() > 1 && !kq::host::parse_int(args[1], on)) return ctx.fail("need 0 or 1");
  C_mgrpl_setbrtb(on ? 1 : 0, e);
  ctx.say("highlight %d/%d %lld", e[0], e[1], on ? 1LL : 0LL);
  return 0;
}

KQ_HOST_ACTION(crossings, "crossings POS1 POS2", "crossings of a curve with a line, circle or curve") {
  int32_t a[2], b[2];
  if (!element(ctx, args, 0, a) || !element(ctx, args, 1, b)) return 1;
  if (C_mgqry_getgt(a) != 15) return ctx.fail("the first element is not a curve");
  int32_t gb = C_mgqry_getgt(b);
  double g[5], pts[200] = {200.0}, pos[200];
  int32_t n = -1;
  if (gb == 2 || gb == 3) {
    C_mgqry_retrve(b, 5, 0, g);
    n = gb == 2 ? C_intsc_spxln2(a, nullptr, g, pts, pos) : C_intsc_spxcr2(a, nullptr, g, pts, pos);
    if (n < 0) return ctx.fail("crossing status %d", n);
    for (int32_t i = 0; i < n; ++i) say_point(ctx, "cross", pts + 2 * i, pos[2 * i], pos[2 * i + 1]);
  } else if (gb == 15) {
    int32_t na = 0, nb = 0, count = 0, st = 1;
    C_splin_spinfo(a, &na, nullptr, nullptr, nullptr, nullptr, nullptr);
    C_splin_spinfo(b, &nb, nullptr, nullptr, nullptr, nullptr, nullptr);
    kq_curve_hit hits[100];
    C_splin_intrp(a, 1, na, 0, 1, 0, b, 1, nb, 0, 1, 0, 100, &count, hits, &st);
    if (st != 0 && st != 3) return ctx.fail("crossing status %d", st);
    n = count;
    for (int32_t i = 0; i < count; ++i) {
      const double p[2] = {hits[i].x, hits[i].y};
      ctx.say("cross %.6f %.6f bay %.0f %.6f and bay %.0f %.6f", p[0], p[1], hits[i].bay1, hits[i].t1,
              hits[i].bay2, hits[i].t2);
    }
  } else {
    return ctx.fail("the second element is no line, circle or curve");
  }
  ctx.say("crossings %d", n);
  return 0;
}

KQ_HOST_ACTION(curve_length, "curve-length POS", "arc length of a curve over its stored range") {
  int32_t e[2];
  if (!element(ctx, args, 0, e)) return 1;
  int32_t n = 0, sb = 0, eb = 0;
  double st = 0, et = 0, fv = 0;
  if (C_splin_spinfo(e, &n, &sb, &st, &eb, &et, &fv) != 0) return ctx.fail("not a curve");
  ctx.say("length %.6f", C_splin_sparcl(e, sb, st, eb, et));
  return 0;
}

KQ_HOST_ACTION(foot, "foot POS X Y", "the nearest point of a curve") {
  int32_t e[2];
  std::vector<double> d;
  if (!element(ctx, args, 0, e) || !numbers(ctx, args, 1, 2, d)) return 1;
  double f[2], t = 0, dist = 0;
  int32_t bay = 0, st = 1;
  C_splin_ptxrp(e, d.data(), f, &bay, &t, &dist, &st);
  if (st != 0) return ctx.fail("no foot point (status %d)", st);
  ctx.say("foot %.6f %.6f bay %d %.6f distance %.6f", f[0], f[1], bay, t, dist);
  return 0;
}

KQ_HOST_ACTION(point_code, "point-code POS X Y", "position code of a point against an element") {
  int32_t e[2];
  std::vector<double> d;
  if (!element(ctx, args, 0, e) || !numbers(ctx, args, 1, 2, d)) return 1;
  ctx.say("code %d on %d", C_bnd_chkelon2(e, d.data()), C_bnd_chkelon(e, d.data()) == 0 ? 1 : 0);
  return 0;
}

KQ_HOST_ACTION(perimeter, "perimeter POS...", "perimeter of the elements in axis units") {
  std::vector<int32_t> ptrs;
  for (size_t i = 0; i < args.size(); ++i) {
    int32_t e[2];
    if (!element(ctx, args, i, e)) return 1;
    ptrs.insert(ptrs.end(), {e[0], e[1]});
  }
  if (ptrs.empty()) return ctx.fail("need POS");
  ctx.say("perimeter %.6f", C_calbnd(1, static_cast<int32_t>(ptrs.size() / 2), ptrs.data(), 0.0));
  return 0;
}
