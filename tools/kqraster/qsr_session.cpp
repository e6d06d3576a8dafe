/*
 * qsr_session.cpp - session actions over the raster command layer, in model units
 * (millimetres): load, create, save, clear, command start and end, undo, information.
 * Each action prints the command's result number.
 */
#include <string>
#include <vector>

#include "host/session.h"
#include "platform/os/gdi.h"
#include "src/kq2r01/qsr/qsr.h"
#include "src/kq2r01/rast/rast.h"

namespace {

using kq::host::Args;
using kq::host::Context;
using kq::host::parse_double;

// Converts args[from] onward and stops at the first word that is not a number. With no words left
// after from it returns true with an empty list, so callers check the argument count themselves
// before they index out.
bool numbers(const Args& args, size_t from, std::vector<double>& out) {
  out.clear();
  for (size_t i = from; i < args.size(); ++i) {
    double v;
    if (!parse_double(args[i], v)) return false;
    out.push_back(v);
  }
  return true;
}

// Returns 0 whatever r is: a command that refuses is printed with its number, and the action still
// counts as done. The actions return 1 only for wrong arguments, before the command itself is
// called.
int result(Context& ctx, const char* what, int r) {
  ctx.say("%s: %d", what, r);
  return 0;
}

// The bitmap the session holds, with its place in the requested area (origin y from
// the bottom of the area, as the command layer hands it out).
RBitmap Bitmap{};
// Pixels, written together by takeBitmap after a successful request and read when the area is
// written as a PNG.
int32_t AreaW = 0, AreaH = 0, OriginX = 0, OriginY = 0;

// The initialiser is positional, so it depends on the field order of RBitmap: screen context,
// black, white and red, then four zeros for the command layer to fill.
RBitmap freshRecord() { return RBitmap{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0}; }

// The requested area as the host shows it: white, the bitmap's top-left at
// (origin x, area height - origin y - bitmap height).
bool writeArea(const char* path) {
  // For an area 100 high and a bitmap 60 high with origin y 10, the bitmap's top row lands at 100
  // - 10 - 60 = 30. Any result other than 1 counts as a failure.
  return gdistub_write_area_png(Bitmap.bitmap, AreaW, AreaH, OriginX, OriginY, path) == 1;
}

// Shared by qsr-bitmap and qsr-view-bitmap. The area and origin are taken over only when r is 0,
// so a refused request prints its number and leaves the last good placement alone.
int takeBitmap(Context& ctx, const char* what, int r, const int32_t area[2], const int32_t origin[2],
               const int32_t size[2]) {
  if (r == 0) {
    AreaW = area[0];
    AreaH = area[1];
    OriginX = origin[0];
    OriginY = origin[1];
    ctx.say("bitmap %d x %d at (%d, %d) of %d x %d", size[0], size[1], origin[0], origin[1], area[0], area[1]);
  }
  return result(ctx, what, r);
}

}  // namespace

// The path is args[0], so numbers starts at 1 and v holds X, Y and SCALE. The order is fixed:
// environment first, then the command start, then the load.
KQ_HOST_ACTION(qsr_load, "qsr-load PATH X Y SCALE",
               "loads a raster file with its lower-left corner at (X, Y) mm, as the host load does") {
  std::vector<double> v;
  if (args.size() != 4 || !numbers(args, 1, v)) return 1;
  // A non-zero result from the environment ends the action here with that number printed, and no
  // command is started.
  if (const int r = qsr_rast_env(1.0, ".")) return result(ctx, "qsr-load", r);
  qsr_initial(221);
  const GeomPoint corner{v[0], v[1]};
  return result(ctx, "qsr-load", qsr_load_f(args[0].c_str(), &corner, v[2]));
}

// Same sequence as qsr-load, but all five arguments are numbers: v[0] and v[1] are the corner,
// v[2] and v[3] the size in mm, v[4] the scale.
KQ_HOST_ACTION(qsr_create, "qsr-create X Y WIDTH HEIGHT SCALE", "creates an empty 400 dpi raster of WIDTH x HEIGHT mm") {
  std::vector<double> v;
  if (args.size() != 5 || !numbers(args, 0, v)) return 1;
  if (const int r = qsr_rast_env(1.0, ".")) return result(ctx, "qsr-create", r);
  qsr_initial(211);
  const GeomPoint corner{v[0], v[1]};
  const double size[2] = {v[2], v[3]};
  return result(ctx, "qsr-create", qsr_create(&corner, size, v[4]));
}

// An optional type is set before the command starts. Without it the type is not touched, so the
// save uses whatever the command layer has set already.
KQ_HOST_ACTION(qsr_save, "qsr-save PATH [1|2]", "saves the edited raster (1 native Group 4, 2 TIFF)") {
  if (args.empty() || args.size() > 2) return 1;
  if (args.size() == 2) {
    double t;
    if (!parse_double(args[1], t)) return 1;
    // The number is cut to an integer, so 2.7 selects type 2. A refused type ends the action
    // before anything is written.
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

// Prints the result of qsr_initial itself. The draw, pick, erase, move and copy actions do not
// start a command of their own, so this has to run before them.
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

// The model extent is asked for only when qsr_info succeeds; otherwise only the result number is
// printed.
KQ_HOST_ACTION(qsr_info, "qsr-info", "prints the edited raster's pixels, resolution and model extent") {
  if (!args.empty()) return 1;
  int32_t pixels[2] = {0, 0}, type = 0;
  double dpi[2] = {0, 0};
  const int r = qsr_info(nullptr, pixels, dpi, &type);
  if (r == 0) {
    // Both corners start at zero because the result of qsr_max_info is not looked at: an extent it
    // leaves unfilled prints as zeros.
    GeomPoint ll{}, ur{};
    qsr_max_info(&ll, &ur, nullptr, nullptr);
    ctx.say("raster %d x %d pixels, %g x %g dpi, type %d, model (%g, %g) - (%g, %g)", pixels[0], pixels[1], dpi[0],
            dpi[1], type, ll.x, ll.y, ur.x, ur.y);
  }
  return result(ctx, "qsr-info", r);
}

KQ_HOST_ACTION(qsr_trans, "qsr-trans DX DY", "moves the raster's place in the model by (DX, DY) mm") {
  std::vector<double> v;
  if (args.size() != 2 || !numbers(args, 0, v)) return 1;
  qsr_initial(441);
  const double d[2] = {v[0], v[1]};
  return result(ctx, "qsr-trans", qsr_trans(d));
}

// The angle goes to the command in degrees, unlike the bitmap actions, which convert to radians.
// The centre follows it in v[1] and v[2].
KQ_HOST_ACTION(qsr_rot90, "qsr-rot90 DEGREES CX CY", "turns the raster by a multiple of 90 degrees about (CX, CY) mm") {
  std::vector<double> v;
  if (args.size() != 3 || !numbers(args, 0, v)) return 1;
  qsr_initial(443);
  const GeomPoint c{v[1], v[2]};
  return result(ctx, "qsr-rot90", qsr_rot_90(v[0], &c));
}

// PART is text, so v starts at CX: centre in v[0] and v[1], size in v[2] and v[3], angle in v[4],
// pixel area in v[5] and v[6].
KQ_HOST_ACTION(qsr_bitmap, "qsr-bitmap PART CX CY SX SY ANGLE W H",
               "a W x H bitmap of the model window centred at (CX, CY) mm, SX x SY mm, turned ANGLE degrees") {
  std::vector<double> v;
  if (args.size() != 8 || !numbers(args, 1, v)) return 1;
  Bitmap = freshRecord();
  const GeomPoint c{v[0], v[1]};
  const double size[2] = {v[2], v[3]};
  // The casts drop any fraction: a width of 799.9 asks for 799 pixels.
  const int32_t area[2] = {int32_t(v[5]), int32_t(v[6])};
  int32_t origin[2] = {0, 0}, out[2] = {0, 0};
  // Degrees become radians here, so 90 is passed as about 1.5708. The origin and the real bitmap
  // size come back in the last two arrays.
  const int r = qsr_to_bitmap(&Bitmap, args[0].c_str(), &c, size, v[4] * 3.141592653589793 / 180.0, area, origin, out);
  return takeBitmap(ctx, "qsr-bitmap", r, area, origin, out);
}

// Writes whichever bitmap came last, from the raster or from a reference view, since both use the
// same record and area. A failed write fails the action instead of printing a number.
KQ_HOST_ACTION(qsr_bitmap_png, "qsr-bitmap-png PATH", "writes the requested area with the bitmap at its origin as a PNG") {
  if (args.size() != 1) return 1;
  if (!writeArea(args[0].c_str())) return ctx.fail("qsr-bitmap-png: cannot write %s", args[0].c_str());
  ctx.say("wrote %s: %d x %d", args[0].c_str(), AreaW, AreaH);
  return 0;
}

// The record is cleared only after a successful release; on a refusal it keeps its handles, so the
// bitmap can still be written or released again.
KQ_HOST_ACTION(qsr_bitmap_free, "qsr-bitmap-free", "releases the bitmap of the edit view") {
  if (!args.empty()) return 1;
  const int r = qsr_bitmap_free();
  if (r == 0) Bitmap = RBitmap{};
  return result(ctx, "qsr-bitmap-free", r);
}

KQ_HOST_ACTION(qsr_view_open, "qsr-view-open PATH X Y SCALE FITW FITH [OR|INTERVAL]",
               "opens a reference view of a raster file reduced to fit FITW x FITH pixels") {
  std::vector<double> v;
  if (args.size() < 6 || args.size() > 7) return 1;
  // Only arguments 1 to 5 are parsed here. numbers would run on to the end and reject the optional
  // seventh argument, which may be a word such as OR.
  for (size_t i = 1; i < 6; ++i) {
    double d;
    if (!parse_double(args[i], d)) return 1;
    v.push_back(d);
  }
  const GeomPoint corner{v[0], v[1]};
  const int32_t fit[2] = {int32_t(v[3]), int32_t(v[4])};
  int32_t view = -1;
  // Without a seventh argument the reduction is OR. The view number printed on success is the VIEW
  // that qsr-view-bitmap and qsr-view-close expect.
  const int r = qsr_view_open(args[0].c_str(), &corner, v[2], fit, args.size() == 7 ? args[6].c_str() : "OR", &view);
  if (r == 0) ctx.say("view %d", view);
  return result(ctx, "qsr-view-open", r);
}

// All arguments are numbers and VIEW comes first, so each index is one higher than in qsr-bitmap.
// The part is fixed to MAIN.
KQ_HOST_ACTION(qsr_view_bitmap, "qsr-view-bitmap VIEW CX CY SX SY ANGLE W H", "a bitmap of a reference view") {
  std::vector<double> v;
  if (args.size() != 8 || !numbers(args, 0, v)) return 1;
  Bitmap = freshRecord();
  const GeomPoint c{v[1], v[2]};
  const double size[2] = {v[3], v[4]};
  const int32_t area[2] = {int32_t(v[6]), int32_t(v[7])};
  int32_t origin[2] = {0, 0}, out[2] = {0, 0};
  const int r =
      qsr_view_bitmap(int(v[0]), &Bitmap, "MAIN", &c, size, v[5] * 3.141592653589793 / 180.0, area, origin, out);
  return takeBitmap(ctx, "qsr-view-bitmap", r, area, origin, out);
}

KQ_HOST_ACTION(qsr_view_bitmap_free, "qsr-view-bitmap-free", "releases a reference view's bitmap") {
  if (!args.empty()) return 1;
  const int r = qsr_view_bitmap_free(0);
  if (r == 0) Bitmap = RBitmap{};
  return result(ctx, "qsr-view-bitmap-free", r);
}

KQ_HOST_ACTION(qsr_view_close, "qsr-view-close VIEW|all", "closes a reference view (or all of them)") {
  if (args.size() != 1) return 1;
  // The word all is tested before the number is parsed.
  if (args[0] == "all") return result(ctx, "qsr-view-close", qsr_view_all_close());
  double v;
  if (!parse_double(args[0], v)) return 1;
  return result(ctx, "qsr-view-close", qsr_view_close(int(v)));
}

KQ_HOST_ACTION(qsr_draw, "qsr-draw KEYWORD WIDTH STYLE X Y ...",
               "draws a figure in model units (LINE, CIRCLE, ARC, RECT, POLYLINE, FPOLYGON, ...) after qsr-start 381") {
  std::vector<double> v;
  if (args.size() < 4 || !numbers(args, 1, v)) return 1;
  return result(ctx, "qsr-draw", qsr_draw(args[0].c_str(), int(v.size()) - 2, v.data() + 2, v[0], int(v[1])));
}

KQ_HOST_ACTION(qsr_draw_end, "qsr-draw-end", "merges the drawn figures into the raster") {
  if (!args.empty()) return 1;
  return result(ctx, "qsr-draw-end", qsr_draw_end());
}

KQ_HOST_ACTION(qsr_pick, "qsr-pick KEYWORD X Y ...", "picks with a figure in model units (ALL, LINE, CIRCLE, ARC, RECT, POLY, ADD, REMOVE, UNDO) after qsr-start of a pick command") {
  std::vector<double> v;
  // A keyword alone is accepted, as ALL and UNDO need no points; an odd number of coordinates is
  // refused.
  if (args.empty() || !numbers(args, 1, v) || v.size() % 2 != 0) return 1;
  std::vector<GeomPoint> pts;
  for (size_t i = 0; i + 1 < v.size(); i += 2) pts.push_back({v[i], v[i + 1]});
  // Here the count is of points, and a pick without points passes a null pointer with count 0.
  const int r = qsr_pic(args[0].c_str(), int(pts.size()), pts.empty() ? nullptr : pts.data());
  if (r == 0) {
    const QsrPickInfo* info = qsrpickGetPickInfo();
    ctx.say("picked kind %d width %d: %g %g %g %g %g", info->kind, info->width, info->v[0], info->v[1], info->v[2],
            info->v[3], info->v[4]);
  }
  return result(ctx, "qsr-pick", r);
}

KQ_HOST_ACTION(qsr_erase, "qsr-erase", "erases the picked pixels") {
  if (!args.empty()) return 1;
  return result(ctx, "qsr-erase", qsr_erase());
}

KQ_HOST_ACTION(qsr_move, "qsr-move DX DY", "moves the picked pixels by (DX, DY) mm") {
  std::vector<double> v;
  if (args.size() != 2 || !numbers(args, 0, v)) return 1;
  return result(ctx, "qsr-move", qsr_move(v.data()));
}

KQ_HOST_ACTION(qsr_copy, "qsr-copy DX DY", "copies the picked pixels by (DX, DY) mm") {
  std::vector<double> v;
  if (args.size() != 2 || !numbers(args, 0, v)) return 1;
  return result(ctx, "qsr-copy", qsr_copy(v.data()));
}

// The corners go on as given, without sorting them into lower left and upper right.
KQ_HOST_ACTION(qsr_size, "qsr-size X0 Y0 X1 Y1", "gives the raster a new model extent by two corners (mm)") {
  std::vector<double> v;
  if (args.size() != 4 || !numbers(args, 0, v)) return 1;
  qsr_initial(442);
  const GeomPoint a{v[0], v[1]}, b{v[2], v[3]};
  return result(ctx, "qsr-size", qsr_size(&a, &b));
}

KQ_HOST_ACTION(qsr_rvc, "qsr-rvc LINE|CIRCLE|ARC ON|OFF X Y ...",
               "recognises a drawn line, circle or arc near the points (mm); ON erases it") {
  std::vector<double> v;
  // Six arguments are the least: the figure, ON or OFF, and two points. That also guarantees pts
  // is not empty when its data is passed on.
  if (args.size() < 6 || !numbers(args, 2, v) || v.size() % 2 != 0) return 1;
  std::vector<GeomPoint> pts;
  for (size_t i = 0; i + 1 < v.size(); i += 2) pts.push_back({v[i], v[i + 1]});
  qsr_initial(353);
  // All five values are printed whatever the figure, so the zeros stand for those a figure does
  // not fill.
  double figure[5] = {0, 0, 0, 0, 0}, width = 0;
  const int r = qsr_rvc(args[0].c_str(), args[1].c_str(), pts.data(), figure, &width);
  if (r == 0)
    ctx.say("recognised %g %g %g %g %g, width %g", figure[0], figure[1], figure[2], figure[3], figure[4], width);
  return result(ctx, "qsr-rvc", r);
}
