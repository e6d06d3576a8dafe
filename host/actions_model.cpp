// kqhost: model actions: open, close, switch, save, restore and copy models; make
// elements of the common types through the element store; dump a model readably; check
// it. (The model-svg picture of the current model is in actions_model_svg.cpp.)
//
//   model-open [HLIMIT DLIMIT]      opens a model (limits in words; default MODEL 18/19)
//   model-close N                   closes model N
//   model-current N | model-active N
//   model-save N KEY | model-restore N KEY
//   model-copy N                    a plain copy (new number printed)
//   model-snapshot N                a snapshot with its raster (key 6000 rules)
//   model-attr N ATTR VALUE         sets attribute 1-5 or 8
//   target [POS]                    new elements go into container POS of the current
//                                   model (no POS: the top level)
//   point X Y | line X1 Y1 X2 Y2 | circle CX CY R [A1 A2] (degrees)
//   polyline X Y X Y ... | text X Y TEXT | view [NAME X Y DEG SCALE [FRAME | 12]] | detail
//   make-set POS...                 a model set (3011) with these members
//   attribute POS NUMBER TEXT       an attribute element attached to POS
//   erase POS                       erases an element of the current model
//   move DX DY [DEGREES [SCALE]] [POS]  transforms POS (or every element) about the origin
//   model-dump [N]                  headers and data of a model
//   model-check [N]                 runs the model-invariant checker
//   model-areas N FILE              writes the used words of both areas, byte by byte
//                                   (little-endian), for comparison with cmp
//
// Created elements are printed as "element MODEL/POSITION". Text elements are made in
// the one text layout (kq/kqut_text.h): words 3-6 the position, the characters from
// word 16, the code the text mode of new texts.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/session.h"
#include "host/text_utf8.h"
#include "kq/blocks.h"
#include "kq/handle.h"
#include "kq/kqcurve.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut_analysis.h"
#include "kq/kqut_text.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
#include "kq/kqut.h"
#include "kq/md_slot.h"

namespace {

// The host owns the models a session opens: whatever is still open when the host
// ends is closed, and the group list chain given back.
void close_models_at_exit() {
  MD.w[0] = 1000;
  for (int32_t n = 1; n <= 1000; ++n)
    if (kq_md_valid(n)) C_mltmi_miclos(n);
  C_group_freechain();
}
void own_models() {
  static bool registered = false;
  if (registered) return;
  // The handle registry must outlive the closing: make sure it exists before the exit
  // handler is registered (exit runs handlers and destructors in reverse order).
  kq_handle_get(0);
  registered = std::atexit(close_models_at_exit) == 0;
}

using kq::host::Args;
using kq::host::Context;

constexpr double kPi = 3.14159265358979323846;

bool num(const std::string& s, long long& v) { return kq::host::parse_int(s, v); }
bool dbl(const std::string& s, double& v) { return kq::host::parse_double(s, v); }

int32_t model_arg(Context& ctx, const Args& args, size_t i, bool* ok) {
  long long n = MD.w[2];
  *ok = true;
  if (i < args.size() && !num(args[i], n)) {
    *ok = false;
    ctx.fail("bad model number %s", args[i].c_str());
  }
  return static_cast<int32_t>(n);
}

bool doubles(Context& ctx, const Args& args, size_t from, size_t count, std::vector<double>& out) {
  if (args.size() < from + count) return ctx.fail("need %zu numbers", count) == 0;
  for (size_t k = from; k < args.size(); ++k) {
    double v;
    if (!dbl(args[k], v)) return ctx.fail("bad number %s", args[k].c_str()) == 0;
    out.push_back(v);
  }
  return true;
}

int created(Context& ctx, int32_t status, const int32_t* e) {
  if (status != 0) return ctx.fail("store status %d", status);
  ctx.say("element %d/%d", e[0], e[1]);
  return 0;
}

int make(Context& ctx, int32_t gt, int32_t sgt, const std::vector<int32_t>& words) {
  const int32_t t[8] = {gt, sgt, 1, 0, 0, 0, 0, 0};
  int32_t e[2] = {0, 0}, st = -1, scratch = 0;
  C_mgcrt_stoelm_l(t, static_cast<int32_t>(words.size()), words.data(), &scratch, e, &st);
  return created(ctx, st, e);
}

std::vector<int32_t> as_words(const std::vector<double>& d) {
  std::vector<int32_t> w(d.size() * 2);
  if (!d.empty()) std::memcpy(w.data(), d.data(), d.size() * 8);
  return w;
}

int status_of(Context& ctx, const char* what, int32_t st) {
  if (st != 0) return ctx.fail("%s: %d", what, st);
  ctx.say("%s: 0", what);
  return 0;
}

}  // namespace

KQ_HOST_ACTION(model_open, "model-open [HLIMIT DLIMIT]", "opens a model") {
  long long h = MODEL.w[18] > 0 ? MODEL.w[18] : (1 << 20), d = MODEL.w[19] > 0 ? MODEL.w[19] : (1 << 20);
  if (args.size() >= 2 && (!num(args[0], h) || !num(args[1], d))) return ctx.fail("bad limits");
  own_models();
  int32_t n = C_mltmi_miopen(static_cast<int32_t>(h), static_cast<int32_t>(d));
  if (n == 0) return ctx.fail("no model could be opened");
  ctx.say("model %d", n);
  return 0;
}

KQ_HOST_ACTION(model_close, "model-close N", "closes a model") {
  bool ok;
  int32_t n = model_arg(ctx, args, 0, &ok);
  return ok ? status_of(ctx, "close", C_mltmi_miclos(n)) : 1;
}

KQ_HOST_ACTION(model_current, "model-current N", "makes a model current") {
  bool ok;
  int32_t n = model_arg(ctx, args, 0, &ok);
  return ok ? status_of(ctx, "current", C_mltmi_micrnt(n)) : 1;
}

KQ_HOST_ACTION(model_active, "model-active N", "makes a model active (and current)") {
  bool ok;
  int32_t n = model_arg(ctx, args, 0, &ok);
  return ok ? status_of(ctx, "active", C_mltmi_miactv(n)) : 1;
}

KQ_HOST_ACTION(model_save, "model-save N KEY", "saves a copy of a model under a key") {
  long long n, key;
  if (args.size() < 2 || !num(args[0], n) || !num(args[1], key)) return ctx.fail("need N KEY");
  return status_of(ctx, "save", C_mdlut_mdlsave(static_cast<int32_t>(n), static_cast<int32_t>(key)));
}

KQ_HOST_ACTION(model_restore, "model-restore N KEY", "restores a model from its copy") {
  long long n, key;
  if (args.size() < 2 || !num(args[0], n) || !num(args[1], key)) return ctx.fail("need N KEY");
  return status_of(ctx, "restore", C_mdlut_mdlrstr(static_cast<int32_t>(n), static_cast<int32_t>(key)));
}

KQ_HOST_ACTION(model_copy, "model-copy N", "opens a copy of a model") {
  bool ok;
  int32_t n = model_arg(ctx, args, 0, &ok);
  if (!ok) return 1;
  int32_t c = C_mltmi_micopy(n);
  if (c == 0) return ctx.fail("copy failed");
  ctx.say("model %d", c);
  return 0;
}

KQ_HOST_ACTION(model_snapshot, "model-snapshot N", "snapshot of a model with its raster") {
  bool ok;
  int32_t n = model_arg(ctx, args, 0, &ok);
  if (!ok) return 1;
  int32_t c = 0;
  if (C_mdlut_mdlcopy(n, &c) != 0) return ctx.fail("snapshot refused");
  ctx.say("model %d", c);
  return 0;
}

KQ_HOST_ACTION(model_attr, "model-attr N ATTR VALUE", "sets a model attribute") {
  long long n, a, v;
  if (args.size() < 3 || !num(args[0], n) || !num(args[1], a) || !num(args[2], v)) return ctx.fail("need N ATTR VALUE");
  return status_of(ctx, "attribute", C_mltmi_miattr(static_cast<int32_t>(n), static_cast<int32_t>(a), static_cast<int32_t>(v)));
}

KQ_HOST_ACTION(target, "target [POS]", "new elements go into a container of the current model") {
  long long pos = 0;
  if (!args.empty() && !num(args[0], pos)) return ctx.fail("bad position");
  int32_t c[2] = {MD.w[2], static_cast<int32_t>(pos)};
  if (pos != 0) {
    int32_t st;
    C_mgqry_ptrchk(c, &st);
    if (st != 0) return ctx.fail("%lld is not an element of the current model", pos);
  }
  int32_t st = C_mecrt_ststoelm(c);
  if (st != 0) return ctx.fail("%lld cannot hold elements: store status %d", pos, st);
  return 0;
}

KQ_HOST_ACTION(point, "point X Y", "makes a point") {
  std::vector<double> d;
  if (!doubles(ctx, args, 0, 2, d)) return 1;
  d.resize(2);
  return make(ctx, 1, 0, as_words(d));
}

KQ_HOST_ACTION(line, "line X1 Y1 X2 Y2", "makes a line") {
  std::vector<double> d;
  if (!doubles(ctx, args, 0, 4, d)) return 1;
  double dx = d[2] - d[0], dy = d[3] - d[1], len = std::hypot(dx, dy);
  if (!(len > 0)) return ctx.fail("the two points coincide");
  double b = dx / len, a = -dy / len, c = a * d[0] + b * d[1];
  return make(ctx, 2, 0, as_words({a, b, c, b * d[0] - a * d[1], b * d[2] - a * d[3]}));
}

KQ_HOST_ACTION(circle, "circle CX CY R [A1 A2]", "makes a circle or an arc (angles in degrees)") {
  std::vector<double> d;
  if (!doubles(ctx, args, 0, 3, d)) return 1;
  double a1 = d.size() >= 5 ? d[3] * kPi / 180 : 0, a2 = d.size() >= 5 ? d[4] * kPi / 180 : 2 * kPi;
  if (!(d[2] > 0)) return ctx.fail("radius must be positive");
  return make(ctx, 3, 0, as_words({d[0], d[1], d[2], a1, a2}));
}

KQ_HOST_ACTION(polyline, "polyline X Y X Y ...", "makes a polyline") {
  std::vector<double> d;
  if (!doubles(ctx, args, 0, 4, d) || d.size() % 2 != 0) return ctx.fail("need pairs of numbers");
  double n = static_cast<double>(d.size() / 2);
  std::vector<double> data = {1, 0, n - 1, 1};
  data.insert(data.end(), d.begin(), d.end());
  return make(ctx, 15, 3, as_words(data));
}

KQ_HOST_ACTION(text, "text X Y TEXT", "makes a text") {
  double at[2];
  if (args.size() < 3) return ctx.fail("need X Y TEXT");
  if (!dbl(args[0], at[0]) || !dbl(args[1], at[1])) return ctx.fail("bad position");
  const std::string& s = args[2];
  int32_t e[2] = {0, 0}, st = -1;
  C_cptxt_maktxt(0, nullptr, at, nullptr, static_cast<int32_t>(s.size()), s.data(), e, &st);
  return created(ctx, st, e);
}

namespace {

// The projection views of the named frames: X, Y and Z axis vectors, origin 0. The
// model's Y runs away from the front, its Z up.
static const std::map<std::string, std::array<double, 12>>& named_frames() {
  static const std::map<std::string, std::array<double, 12>> f = {
      {"front", {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0}}, {"top", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
      {"right", {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},  {"left", {0, -1, 0, 0, 0, 1, -1, 0, 0, 0, 0, 0}},
      {"back", {-1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0}}};
  return f;
}

}  // namespace

// With a projection view (twelve numbers or a frame's name) the frame becomes the view's
// analysis and projection axis records too; without one the view keeps its frame in its
// data only.
KQ_HOST_ACTION(view, "view [NAME X Y DEG SCALE [FRAME | 12 numbers]]",
               "makes a view, with a name, its frame and its projection view when given") {
  if (args.empty()) return make(ctx, 3005, 0, as_words({0, 0, 1, 0, 1}));
  std::vector<double> f, pvu;
  if (args.size() != 5 && args.size() != 6 && args.size() != 17)
    return ctx.fail("need NAME X Y DEG SCALE [front|top|right|left|back | 12 numbers]");
  if (!doubles(ctx, Args(args.begin(), args.begin() + 5), 1, 4, f)) return 1;
  if (!(f[3] > 0)) return ctx.fail("the scale must be positive");
  if (args.size() == 6) {
    const auto it = named_frames().find(args[5]);
    if (it == named_frames().end()) return ctx.fail("no frame %s", args[5].c_str());
    pvu.assign(it->second.begin(), it->second.end());
  } else if (args.size() == 17 && !doubles(ctx, args, 5, 12, pvu)) {
    return 1;
  }
  const double rad = f[2] * M_PI / 180.0;
  const double frame[5] = {f[0], f[1], std::cos(rad), std::sin(rad), f[3]};
  const int32_t t[8] = {3005, 0, 1, 0, 0, 0, 0, 0};
  const std::vector<int32_t> words = as_words({frame[0], frame[1], frame[2], frame[3], frame[4]});
  int32_t e[2] = {0, 0}, st = -1, scratch = 0;
  C_mgcrt_stoelm_l(t, static_cast<int32_t>(words.size()), words.data(), &scratch, e, &st);
  if (st == 0 && kq_store_set_view_name(e, args[0].c_str()) != 0) return ctx.fail("bad view name");
  if (st == 0 && !pvu.empty() &&
      (kq_store_set_view_record(e, 1, frame) != 0 || kq_store_set_view_record(e, 2, frame) != 0 ||
       kq_store_set_view_record(e, 3, pvu.data()) != 0))
    return ctx.fail("the view's records are refused");
  return created(ctx, st, e);
}
KQ_HOST_ACTION(detail, "detail", "makes a detail") { return make(ctx, 3007, 0, as_words({0, 0, 1, 0, 1})); }

KQ_HOST_ACTION(make_set, "make-set POS...", "makes a model set with members") {
  int32_t s[2], st = -1, scratch = 0;
  C_mecrt_makset(3011, 3, 2, &scratch, s, &st);
  if (st != 0) return ctx.fail("store status %d", st);
  for (const std::string& a : args) {
    long long p;
    if (!num(a, p)) return ctx.fail("bad position %s", a.c_str());
    int32_t e[2] = {MD.w[2], static_cast<int32_t>(p)};
    C_merpl_addmem(s, 1, 0, e, &st);
    if (st != 0) return ctx.fail("member %lld: status %d", p, st);
  }
  ctx.say("element %d/%d", s[0], s[1]);
  return 0;
}

KQ_HOST_ACTION(attribute, "attribute POS NUMBER TEXT", "attaches an attribute element") {
  long long p, number;
  if (args.size() < 3 || !num(args[0], p) || !num(args[1], number)) return ctx.fail("need POS NUMBER TEXT");
  int32_t e[2] = {MD.w[2], static_cast<int32_t>(p)}, a[2] = {0, 0}, st = -1;
  C_mecrt_makatt(e, static_cast<int32_t>(number), args[2].data(), static_cast<int32_t>(args[2].size()), 1, a, &st);
  return created(ctx, st, a);
}

KQ_HOST_ACTION(erase, "erase POS", "erases an element of the current model") {
  long long p;
  if (args.empty() || !num(args[0], p)) return ctx.fail("need POS");
  int32_t e[2] = {MD.w[2], static_cast<int32_t>(p)}, st = -1;
  C_mgers_erasee(e, &st);
  return status_of(ctx, "erase", st);
}

KQ_HOST_ACTION(move, "move DX DY [DEGREES [SCALE]] [POS]", "transforms an element or all elements") {
  std::vector<double> d;
  size_t n = std::min<size_t>(args.size(), 4);
  Args nums(args.begin(), args.begin() + static_cast<long>(n));
  if (!doubles(ctx, nums, 0, 2, d)) return 1;
  double ang = d.size() > 2 ? d[2] * kPi / 180 : 0, scale = d.size() > 3 ? d[3] : 1;
  const double from[5] = {0, 0, 1, 0, 1};
  const double to[5] = {d[0], d[1], std::cos(ang), std::sin(ang), scale};
  int32_t m = MD.w[2], st = 0, out[2];
  if (args.size() == 5) {
    long long p;
    if (!num(args[4], p)) return ctx.fail("bad position");
    int32_t e[2] = {m, static_cast<int32_t>(p)};
    C_mgrpl_trelem(10, from, to, e, out, &st);
    return status_of(ctx, "move", st);
  }
  // Every top-level element (containers move what they own with them).
  int32_t all[2] = {m, 0}, prev[2] = {0, 0}, next[2];
  std::vector<int32_t> tops;
  C_meqry_stnexte(all);
  while (C_mgqry_nexte(prev, next) == 0) {
    if (C_mgqry_getvwptr(next) == 0) tops.push_back(next[1]);
    prev[0] = next[0];
    prev[1] = next[1];
  }
  for (int32_t p : tops) {
    int32_t e[2] = {m, p};
    C_mgrpl_trelem(10, from, to, e, out, &st);
    if (st != 0) break;
  }
  return status_of(ctx, "move", st);
}

namespace {

const char* type_name(int32_t gt) {
  switch (gt) {
    case 1: return "point";
    case 2: return "line";
    case 3: return "circle";
    case 15: return "curve";
    case 21: return "multi-line";
    case 1000: return "text";
    case 2003: return "part element";
    case 2004: return "grid";
    case 3004: return "symbol table";
    case 3005: return "view";
    case 3007: return "detail";
    case 3008: return "attribute";
    case 3011: return "model set";
    case 3012: return "named set";
    case 3410: return "part header";
    default: return "";
  }
}

bool geometric(int32_t gt) { return gt == 1 || gt == 2 || gt == 3 || gt == 15 || gt == 21 || gt == 3005 || gt == 3007; }

}  // namespace

KQ_HOST_ACTION(model_dump, "model-dump [N]", "prints the headers and data of a model") {
  bool ok;
  int32_t m = model_arg(ctx, args, 0, &ok);
  if (!ok) return 1;
  if (!kq_md_valid(m)) return ctx.fail("model %d is not open", m);
  auto* rec = reinterpret_cast<int32_t*>(kq_md_info(m));
  bool cur = m == MD.w[2];
  int32_t hend = cur ? MODEL.w[4] : rec[8], dend = cur ? MODEL.w[5] : rec[9], chain = cur ? MODEL.w[3] : rec[7];
  ctx.say("model %d%s%s key %d parent %d class %d level %d", m, cur ? " current" : "", m == MD.w[3] ? " active" : "",
          rec[0], rec[1], rec[2], rec[3]);
  ctx.say("  header end %d, data end %d, erased chain %d, capacities %d/%d", hend, dend, chain,
          kq_md_capacity(m, 0), kq_md_capacity(m, 1));
  for (int32_t p = 1; p + 11 <= hend; p += 12) {
    int32_t e[2] = {m, p}, h[20], len = 0, st;
    C_mgqry_ptrchk(e, &st);
    if (st != 0) {
      ctx.say("  %6d erased (next %d)", p, kq_md_area(m, 0)[p - 1]);
      continue;
    }
    C_mgqry_rtrvhd(e, h, &len);
    ctx.say("  %6d GT %d/%d %s show %d LS %d LW %d colour %d owner %d data %d set %d attrib %d work 0x%x",
            p, h[0], h[1], type_name(h[0]), h[2], h[3], h[4], h[5], h[8], h[14], h[15], h[16],
            static_cast<unsigned>(C_mgqry_getwork(e)));
    if (len <= 0) continue;
    std::vector<int32_t> w(static_cast<size_t>(len));
    C_mgqry_retrve_l(e, len, 0, w.data());
    std::string line = "         ";
    if (geometric(h[0]) && len % 2 == 0) {
      for (int32_t k = 0; k < len / 2 && k < 24; ++k) {
        double v;
        std::memcpy(&v, &w[2 * static_cast<size_t>(k)], 8);
        char buf[32];
        std::snprintf(buf, sizeof buf, " %.6g", v);
        line += buf;
      }
    } else {
      for (int32_t k = 0; k < len && k < 24; ++k) line += " " + std::to_string(w[static_cast<size_t>(k)]);
    }
    if (len > 24) line += " ...";
    ctx.say("%s", line.c_str());
  }
  return 0;
}

KQ_HOST_ACTION(model_areas, "model-areas N FILE", "writes the used words of a model's areas to a file") {
  long long n;
  if (args.size() < 2 || !num(args[0], n)) return ctx.fail("need N FILE");
  int32_t m = static_cast<int32_t>(n);
  if (!kq_md_valid(m)) return ctx.fail("model %d is not open", m);
  auto* rec = reinterpret_cast<int32_t*>(kq_md_info(m));
  bool cur = m == MD.w[2];
  int32_t hend = cur ? MODEL.w[4] : rec[8], dend = cur ? MODEL.w[5] : rec[9];
  hend = std::min(hend, kq_md_capacity(m, 0));
  dend = std::min(dend, kq_md_capacity(m, 1));
  FILE* f = std::fopen(args[1].c_str(), "wb");
  if (f == nullptr) return ctx.fail("cannot write %s", args[1].c_str());
  bool good = true;
  for (int area = 0; area < 2; ++area) {
    const int32_t* a = kq_md_area(m, area);
    int32_t used = area == 0 ? hend : dend;
    for (int32_t i = 0; i < used && good; ++i) {
      uint32_t v = static_cast<uint32_t>(a[i]);
      unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
      good = std::fwrite(b, 1, 4, f) == 4;
    }
  }
  good = std::fclose(f) == 0 && good;
  if (!good) return ctx.fail("cannot write %s", args[1].c_str());
  ctx.say("model %d: %d header and %d data words into %s", m, hend, dend, args[1].c_str());
  return 0;
}

KQ_HOST_ACTION(model_check, "model-check [N]", "runs the model-invariant checker") {
  bool ok;
  int32_t m = model_arg(ctx, args, 0, &ok);
  if (!ok) return 1;
  if (kq_store_check(m) != 0) return ctx.fail("model %d: %s", m, kq_store_check_reason());
  ctx.say("model %d consistent", m);
  return 0;
}

