/*
 * qsr_session.cpp - session actions over the raster command layer, in model units
 * (millimetres): load, create, save, clear, command start and end, undo, information.
 * Each action prints the command's result number.
 */
#include <string>
#include <vector>

#include "host/session.h"
#include "src/kq2r01/qsr/qsr.h"

namespace {

using kq::host::Args;
using kq::host::Context;
using kq::host::parse_double;

bool numbers(const Args& args, size_t from, std::vector<double>& out) {
  out.clear();
  for (size_t i = from; i < args.size(); ++i) {
    double v;
    if (!parse_double(args[i], v)) return false;
    out.push_back(v);
  }
  return true;
}

int result(Context& ctx, const char* what, int r) {
  ctx.say("%s: %d", what, r);
  return 0;
}

}  // namespace

KQ_HOST_ACTION(qsr_load, "qsr-load PATH X Y SCALE",
               "loads a raster file with its lower-left corner at (X, Y) mm, as the host load does") {
  std::vector<double> v;
  if (args.size() != 4 || !numbers(args, 1, v)) return 1;
  if (const int r = qsr_rast_env(1.0, ".")) return result(ctx, "qsr-load", r);
  qsr_initial(221);
  const GeomPoint corner{v[0], v[1]};
  return result(ctx, "qsr-load", qsr_load_f(args[0].c_str(), &corner, v[2]));
}

KQ_HOST_ACTION(qsr_create, "qsr-create X Y WIDTH HEIGHT SCALE", "creates an empty 400 dpi raster of WIDTH x HEIGHT mm") {
  std::vector<double> v;
  if (args.size() != 5 || !numbers(args, 0, v)) return 1;
  if (const int r = qsr_rast_env(1.0, ".")) return result(ctx, "qsr-create", r);
  qsr_initial(211);
  const GeomPoint corner{v[0], v[1]};
  const double size[2] = {v[2], v[3]};
  return result(ctx, "qsr-create", qsr_create(&corner, size, v[4]));
}

KQ_HOST_ACTION(qsr_save, "qsr-save PATH [1|2]", "saves the edited raster (1 native Group 4, 2 TIFF)") {
  if (args.empty() || args.size() > 2) return 1;
  if (args.size() == 2) {
    double t;
    if (!parse_double(args[1], t)) return 1;
    if (const int r = qsr_set_file_type(int(t))) return result(ctx, "qsr-save", r);
  }
  qsr_initial(222);
  return result(ctx, "qsr-save", qsr_save_f(args[0].c_str()));
}

KQ_HOST_ACTION(qsr_clear, "qsr-clear", "releases the edited raster") {
  if (!args.empty()) return 1;
  qsr_initial(241);
  return result(ctx, "qsr-clear", qsr_clear());
}

KQ_HOST_ACTION(qsr_start, "qsr-start N", "starts command N (picking and drawing preparation)") {
  double n;
  if (args.size() != 1 || !parse_double(args[0], n)) return 1;
  return result(ctx, "qsr-start", qsr_initial(int(n)));
}

KQ_HOST_ACTION(qsr_end, "qsr-end", "ends the running command") {
  if (!args.empty()) return 1;
  return result(ctx, "qsr-end", qsr_end());
}

KQ_HOST_ACTION(qsr_undo, "qsr-undo", "undoes the last command (by file after whole-raster changes)") {
  if (!args.empty()) return 1;
  return result(ctx, "qsr-undo", qsr_undo());
}

KQ_HOST_ACTION(qsr_info, "qsr-info", "prints the edited raster's pixels, resolution and model extent") {
  if (!args.empty()) return 1;
  int32_t pixels[2] = {0, 0}, type = 0;
  double dpi[2] = {0, 0};
  const int r = qsr_info(nullptr, pixels, dpi, &type);
  if (r == 0) {
    GeomPoint ll{}, ur{};
    qsr_max_info(&ll, &ur, nullptr, nullptr);
    ctx.say("raster %d x %d pixels, %g x %g dpi, type %d, model (%g, %g) - (%g, %g)", pixels[0], pixels[1], dpi[0],
            dpi[1], type, ll.x, ll.y, ur.x, ur.y);
  }
  return result(ctx, "qsr-info", r);
}
