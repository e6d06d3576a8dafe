/*
 * raster_session.cpp - raster actions of "kqraster session FILE": the editing interface
 * driven line by line in the host's session grammar, so a person can watch raster
 * editing end to end (the session runner is the host's own, host/session.cpp).
 *
 * Figures are painted into a work picture with the interface's GC and merged into the
 * edited image with OR, so that an open step (raster-step) records them for undo.
 *
 * The interface starts with the memory-bitmap backend, as the command layer starts it:
 * raster-load and raster-save hold the image a quarter turn from its file, and bitmap
 * draws a window into a memory bitmap made on the screen context of the graphics
 * device layer (black runs on white, the selection in red).
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/session.h"
#include "platform/os/gdi.h"
#include "src/kq2r01/picture/import_export.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_error.h"
#include "tools/kqsheet/png_write.h"

namespace {

using kq::host::Args;
using kq::host::Context;
using kq::host::parse_double;

constexpr double kPi = 3.141592653589793;
// The load and save angles, a quarter and three quarters of a turn, add up to a full turn. That
// brings a loaded image back to its file's orientation, so change them only as a pair.
constexpr double kLoadAngle = 1.570796326794895;  // file to edited image
constexpr double kSaveAngle = 4.71238898038469;   // edited image back to its file

// Filled by the bitmap action, read by bitmap-png and cleared by bitmap-free.
RBitmap Bitmap{};  // the memory bitmap the session holds, if any

// Reads from index from to the end of args, so a caller with other words at the end must pass a
// shortened list. An empty rest is a success: each caller tests the count before it indexes the
// values.
bool numbers(const Args& args, size_t from, std::vector<double>& out) {
  out.clear();
  for (size_t i = from; i < args.size(); ++i) {
    double v;
    if (!parse_double(args[i], v)) return false;
    out.push_back(v);
  }
  return true;
}

// Paints with draw into a white picture of the image's size and ORs it into the image.
template <typename Draw>
int paint(Context& ctx, const char* what, Draw draw) {
  // Both the image and the GC must exist before a figure is drawn, since draw gets the GC without
  // a further test.
  TPicture* image = RGetMainImage();
  RasterGC* gc = RGetGC();
  if (!image || !gc) return ctx.fail("%s: no image (raster-create or raster-import first)", what);
  // The figure goes into a separate picture first, so a draw that fails halfway leaves the image
  // unchanged.
  TPicture* work = rastAllocRegisterImage(image);
  if (!work) return ctx.fail("%s: out of memory", what);
  const int ok = draw(work, gc);
  // The merge runs only when draw succeeded. Being an OR, it can add black pixels but never clear
  // one.
  const int merged = ok && rastOrImage(image, work, 1);
  // Freed before the result is tested, so the failure path releases the work picture too.
  FreeTPicture(work);
  if (!merged) return ctx.fail("%s failed (raster error %d)", what, RGetError());
  return 0;
}

long blackPixels(TPicture* p) {
  int32_t total = 0, black = 0, white = 0;
  // The count takes inclusive last indexes, so 100 rows are passed as 0 to 99. An empty picture
  // would give a last index of -1 and is answered with 0 here.
  if (p->rows == 0 || p->columns == 0) return 0;
  BitCountTPicture(p, 0, int(p->rows) - 1, 0, int(p->columns) - 1, &total, &black, &white);
  return black;
}

}  // namespace

KQ_HOST_ACTION(raster_init, "raster-init [FOLDER]",
               "starts the editing interface; undo files go to FOLDER (default: the session's folder)") {
  std::string folder = args.empty() ? "." : args[0];
  // File names are appended to the folder, so undo becomes undo/. The empty test comes first
  // because back() must not be called on an empty string.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (RasterInitDrawable(1, 1, folder.c_str()) != 0) return ctx.fail("raster-init failed");
  // Reads the stored path back and compares it: a name that was cut on the way in no longer
  // matches and is reported as too long.
  if (RGetTmpAreaPath() != folder) return ctx.fail("raster-init: folder name too long");
  ctx.say("raster editing started, undo files under %s", folder.c_str());
  return 0;
}

// Size comes as columns, then rows; a missing third number means 400 dpi, used for both
// directions.
KQ_HOST_ACTION(raster_create, "raster-create COLUMNS ROWS [DPI]", "a white image in the current slot") {
  std::vector<double> v;
  if (args.size() < 2 || args.size() > 3 || !numbers(args, 0, v)) return 1;
  const double dpi = v.size() == 3 ? v[2] : 400.0;
  const GeomPoint insert{0, 0};
  const int r = RasterCreate(v[0], v[1], &insert, dpi, dpi, 0);
  if (r != 0) return ctx.fail("raster-create: result %d (raster error %d)", r, RGetError());
  // The message cuts the sizes to whole pixels: 100.7 is shown as 100.
  ctx.say("image %g x %g at %g dpi", std::trunc(v[0]), std::trunc(v[1]), dpi);
  return 0;
}

// The file is read into a picture of its own, which is then ORed into a new white image of the
// same size. The picture read is only a source and is freed on both ways out.
KQ_HOST_ACTION(raster_import, "raster-import PATH", "reads a raster file into a new image of its size") {
  if (args.size() != 1) return 1;
  std::FILE* f = std::fopen(args[0].c_str(), "rb");
  if (!f) return ctx.fail("raster-import: cannot open %s", args[0].c_str());
  TPicture* p = ImportTPicture(f, 0);
  std::fclose(f);
  if (!p) return ctx.fail("raster-import: %s not read (raster error %d)", args[0].c_str(), RGetError());
  const GeomPoint insert{0, 0};
  // A file that gives no positive resolution is taken as 200 dpi, separately for each direction.
  const double dpi = p->yres > 0 ? p->yres : 200.0, cdpi = p->xres > 0 ? p->xres : 200.0;
  const int r = RasterCreate(p->columns, p->rows, &insert, dpi, cdpi, 0);
  // The merge is tried only when the create returned 0, so a failed create is never followed by an
  // OR into an older image.
  if (r != 0 || !rastOrImage(RGetMainImage(), p, 1)) {
    FreeTPicture(p);
    return ctx.fail("raster-import: result %d (raster error %d)", r, RGetError());
  }
  ctx.say("imported %s: %u x %u, %ld black", args[0].c_str(), p->columns, p->rows, blackPixels(RGetMainImage()));
  FreeTPicture(p);
  return 0;
}

// The settings apply to raster-line, raster-circle and raster-fill, which draw with this GC; the
// draw actions take width and style as arguments instead. Leaving out the colour sets black rather
// than keeping the last one.
KQ_HOST_ACTION(raster_gc, "raster-gc WIDTH [COLOUR]", "line width in pixels, colour 1 black or 0 white") {
  long long w = 0, c = 1;
  if (args.empty() || args.size() > 2 || !kq::host::parse_int(args[0], w) || w < 0 ||
      (args.size() == 2 && !kq::host::parse_int(args[1], c)))
    return 1;
  // The tests run from left to right, so the setters are reached only when a GC exists, and a
  // refused width leaves the colour as it was.
  if (!RGetGC() || !RSetGCLineWidth(uint32_t(w)) || !RSetGCColor(int(c)))
    return ctx.fail("raster-gc refused (raster error %d)", RGetError());
  return 0;
}

KQ_HOST_ACTION(raster_line, "raster-line X0 Y0 X1 Y1", "a line with round caps") {
  std::vector<double> v;
  if (args.size() != 4 || !numbers(args, 0, v)) return 1;
  const GeomLine l{{v[0], v[1]}, {v[2], v[3]}};
  return paint(ctx, "raster-line", [&](TPicture* p, RasterGC* gc) { return rastDrawLine(p, &l, gc); });
}

KQ_HOST_ACTION(raster_circle, "raster-circle CX CY R", "a circle outline") {
  std::vector<double> v;
  if (args.size() != 3 || !numbers(args, 0, v)) return 1;
  const GeomCircle c{v[0], v[1], v[2]};
  return paint(ctx, "raster-circle", [&](TPicture* p, RasterGC* gc) { return rastDrawCircle(p, &c, gc); });
}

// Three points are the least, given as six numbers; an odd count is refused.
KQ_HOST_ACTION(raster_fill, "raster-fill X Y X Y X Y ...", "a filled polygon (closed for you)") {
  std::vector<double> v;
  if (args.size() < 6 || args.size() % 2 || !numbers(args, 0, v)) return 1;
  std::vector<GeomPoint> pts;
  for (size_t i = 0; i + 1 < v.size(); i += 2) pts.push_back({v[i], v[i + 1]});
  // Repeating the first point closes the outline: three points given become a count of 4.
  pts.push_back(pts.front());
  GeomPolyline pl{};
  pl.count = int32_t(pts.size());
  pl.closed = 1;
  // Taken after the last push_back, because growing the vector can move its points. The polyline
  // only borrows them, so pts must outlive the paint call.
  pl.points = pts.data();
  return paint(ctx, "raster-fill", [&](TPicture* p, RasterGC* gc) { return rastDrawFilledPolygon(p, &pl, gc); });
}

KQ_HOST_ACTION(raster_step, "raster-step", "closes the open undo step and opens the next (recording on)") {
  TPicture* image = RGetMainImage();
  if (!image) return ctx.fail("raster-step: no image");
  // The order matters: the open step is closed before recording is turned on for the next. If
  // closing fails, no new step is opened.
  if (!RasterUndoDisableLink(image) || !rastUndoEnableImage(image)) return ctx.fail("raster-step failed");
  return 0;
}

// The result of the undo is not tested; the black pixel count in the message shows whether
// anything changed.
KQ_HOST_ACTION(raster_undo, "raster-undo", "undoes the last step (again: redoes it)") {
  RasterUndo();
  TPicture* image = RGetMainImage();
  if (image) ctx.say("undo: %ld black", blackPixels(image));
  return 0;
}

// Replaces the image in the slot instead of changing it in place: drop the undo history, make the
// turned picture, free the old one, rebuild the working pictures, then register all four together.
KQ_HOST_ACTION(raster_rotate, "raster-rotate DEGREES", "turns the image counter-clockwise as displayed") {
  double deg;
  if (args.size() != 1 || !parse_double(args[0], deg)) return 1;
  TPicture *image, *s, *t1, *t2;
  if (RGetAllImage(&image, &s, &t1, &t2) != 0) return ctx.fail("raster-rotate: no image");
  // A turn replaces the image: its undo history cannot follow it.
  RasterUndoAbandonLink(image);
  // Returns a new picture and leaves the old one in place, so a failure up to here loses no
  // pixels.
  TPicture* turned = rastRotateImage(image, deg * kPi / 180.0, nullptr, 1);
  if (!turned) {
    // The old image stays in the slot, so it gets the same protect and disable calls that the
    // turned one gets further down.
    rastUndoProtectImage(image);
    rastUndoDisableImage(image);
    return ctx.fail("raster-rotate failed (raster error %d)", RGetError());
  }
  // From here until RSetAllImage the slot still refers to the freed picture, so no call in between
  // may fetch the main image.
  FreeTPicture(image);
  // The working pictures must match the new size: a quarter turn makes 300 x 200 into 200 x 300.
  const bool ok = rastUndoProtectImage(turned) && kq2r01::RasterRemakeBuffers(turned, &s, &t1, &t2);
  // Done even when the step before failed, so that the slot does not keep the freed picture. The
  // test of ok follows only afterwards.
  RSetAllImage(turned, s, t1, t2);
  if (!ok) {
    RasterPanic();
    return ctx.fail("raster-rotate: out of memory");
  }
  rastUndoDisableImage(turned);
  ctx.say("turned: %u x %u", turned->columns, turned->rows);
  return 0;
}

KQ_HOST_ACTION(raster_png, "raster-png PATH", "writes the image as a 1-bit PNG") {
  if (args.size() != 1) return 1;
  TPicture* image = RGetMainImage();
  if (!image) return ctx.fail("raster-png: no image");
  if (!kqtools::WritePng(args[0].c_str(), image)) return ctx.fail("raster-png: cannot write %s", args[0].c_str());
  ctx.say("wrote %s: %u x %u, %ld black", args[0].c_str(), image->columns, image->rows, blackPixels(image));
  return 0;
}

// The format types a raster file can be saved with by name or number.
static bool fileType(const std::string& text, int& type) {
  // Names are matched exactly, in lower case. The numbers are the raster layer's own file types
  // and are not the 1 and 2 that qsr-save takes.
  if (text == "native" || text == "g4") type = 5;
  else if (text == "tiff" || text == "tif") type = 10;
  else if (text == "auto") type = 0;
  else {
    long long v;
    // Other text must be an integer from 0 to 255. On a refusal type is left as the caller set it.
    if (!kq::host::parse_int(text, v) || v < 0 || v > 255) return false;
    type = int(v);
  }
  return true;
}

KQ_HOST_ACTION(raster_load, "raster-load PATH [TYPE]",
               "loads a raster file into the current slot, a quarter turn from the file (TYPE: auto, native, tiff or a number)") {
  int type = 0;
  // With the path alone type stays 0, the same value the word auto gives.
  if (args.empty() || args.size() > 2 || (args.size() == 2 && !fileType(args[1], type))) return 1;
  const GeomPoint insert{0, 0};
  const int r = RasterLoadFile(args[0].c_str(), nullptr, &insert, kLoadAngle, type, 0, 0, 0);
  if (r != 0) return ctx.fail("raster-load %s: result %d (raster error %d)", args[0].c_str(), r, RGetError());
  double w, h, rd, cd;
  // Asked after the load, so the message shows the size as held in memory, a quarter turn from the
  // file, not the size stored in the file.
  RGetRasterStatus(&w, &h, &rd, &cd, nullptr, nullptr);
  ctx.say("loaded %s: %g x %g at %g x %g dpi, %ld black", args[0].c_str(), w, h, cd, rd, blackPixels(RGetMainImage()));
  return 0;
}

// Turns by the counterpart of the load angle, so an image from raster-load is written the way its
// file lay. The type is required here, unlike in raster-load.
KQ_HOST_ACTION(raster_save, "raster-save PATH TYPE", "saves the image in its file's orientation (TYPE: native, tiff or a number)") {
  int type = 0;
  if (args.size() != 2 || !fileType(args[1], type)) return 1;
  const int r = RasterSaveFile(args[0].c_str(), nullptr, kSaveAngle, type);
  if (r != 0) return ctx.fail("raster-save %s: result %d (raster error %d)", args[0].c_str(), r, RGetError());
  ctx.say("saved %s as type %d", args[0].c_str(), type);
  return 0;
}

KQ_HOST_ACTION(raster_angle, "raster-angle DEGREES", "the drawing angle of the current slot's display") {
  double deg;
  if (args.size() != 1 || !parse_double(args[0], deg)) return 1;
  RSetAngle(deg * kPi / 180.0);
  return 0;
}

KQ_HOST_ACTION(raster_clip, "raster-clip X Y WIDTH HEIGHT | off", "limits what bitmaps paint (clear and runs) to a rectangle") {
  // The word off counts only as the sole argument; anything else must be exactly four numbers.
  if (args.size() == 1 && args[0] == "off") {
    RasterResetBitmapClip();
    return 0;
  }
  std::vector<double> v;
  if (args.size() != 4 || !numbers(args, 0, v)) return 1;
  // The last two values are a width and a height, not a second corner as in the window actions.
  RasterSetBitmapClip(v[0], v[1], v[2], v[3]);
  return 0;
}

// Makes a new memory bitmap and keeps its record for bitmap-png. The window excludes its far
// edges: X0 10 and X1 110 cover 100 columns.
KQ_HOST_ACTION(bitmap, "bitmap KIND X0 Y0 X1 Y1 WIDTH HEIGHT",
               "draws the window [X0,X1) x [Y0,Y1) into a WIDTH x HEIGHT memory bitmap (KIND: image, selection, both or 1-3)") {
  std::vector<double> v;
  if (args.size() != 7 || !numbers(args, 1, v)) return 1;
  int kind;
  if (args[0] == "image") kind = 1;
  else if (args[0] == "selection") kind = 2;
  else if (args[0] == "both") kind = 3;
  else {
    long long k;
    if (!kq::host::parse_int(args[0], k) || k < 1 || k > 4) return 1;
    kind = int(k);
  }
  RBitmap r{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0};
  const RasterWindow window{v[0], v[1], v[2], v[3]};
  const int result = RasterCreateBitmap(&r, kind, &window, v[4], v[5]);
  if (result != 0) return ctx.fail("bitmap: result %d (raster error %d)", result, RGetError());
  // The local record replaces the session's only after success, so a refused request leaves the
  // earlier one as it was.
  Bitmap = r;
  int32_t ox, oy, rows, columns;
  // The canvas comes back with rows before columns, and the message turns them round to read width
  // x height like the bitmap's own size.
  RGetDrawCanvas(&ox, &oy, &rows, &columns);
  ctx.say("bitmap %d x %d, the window drawn into %d x %d at (%d, %d)", r.width, r.height, columns, rows, ox, oy);
  return 0;
}

KQ_HOST_ACTION(bitmap_png, "bitmap-png PATH", "writes the memory bitmap as a PNG") {
  if (args.size() != 1) return 1;
  // Without a handle there is nothing to write: this is the state before the first bitmap action
  // and after bitmap-free.
  if (!Bitmap.bitmap) return ctx.fail("bitmap-png: no bitmap");
  if (!gdistub_write_png(Bitmap.bitmap, args[0].c_str())) return ctx.fail("bitmap-png: cannot write %s", args[0].c_str());
  ctx.say("wrote %s: %d x %d", args[0].c_str(), Bitmap.width, Bitmap.height);
  return 0;
}

KQ_HOST_ACTION(bitmap_free, "bitmap-free", "releases the memory bitmap") {
  const int r = RasterDestoryBitmap();
  // Cleared whatever the result, so that bitmap-png cannot use a handle after a release was tried.
  // The qsr actions differ: they keep the record when the release is refused.
  Bitmap = RBitmap{};
  if (r != 0) return ctx.fail("bitmap-free: result %d", r);
  // The count of live objects makes graphics objects that were not released visible in the
  // session's output.
  ctx.say("bitmap released, %d graphics objects live", gdistub_live_objects());
  return 0;
}

// ---- picking, drawing runs, area editing and speckles --------------------------------

namespace {

// Multiply by it for radians and divide for degrees: 90 becomes about 1.5708, and dividing gives
// 90 again.
constexpr double kDegree = kPi / 180.0;

// Says the result with the black pixels of the image and the selection; a non-zero
// result fails the action.
int report(Context& ctx, const char* what, int result) {
  TPicture *image, *selection;
  RGetAllImage(&image, &selection, nullptr, nullptr);
  // A missing picture counts as 0 black, so the message can be printed when there is no selection.
  const long m = image ? blackPixels(image) : 0, s = selection ? blackPixels(selection) : 0;
  if (result != 0) return ctx.fail("%s: result %d (raster error %d)", what, result, RGetError());
  ctx.say("%s: image %ld black, selection %ld black", what, m, s);
  return 0;
}

// Needs at least one full pair and refuses an odd count. Callers that need more points test
// args.size() first: six coordinates for a polygon, for instance.
bool points(const Args& args, size_t from, std::vector<GeomPoint>& out) {
  std::vector<double> v;
  if (!numbers(args, from, v) || v.size() < 2 || v.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i + 1 < v.size(); i += 2) out.push_back({v[i], v[i + 1]});
  return true;
}

// Reads args[at] and args[at + 1] without testing the size, so callers put their count test before
// it in the same condition. The outputs are set only when both values pass.
bool style(const Args& args, size_t at, int& width, int& lineStyle) {
  // Parsed as long long so that the range tests see the full value before it is narrowed to int.
  long long w, s;
  if (!kq::host::parse_int(args[at], w) || !kq::host::parse_int(args[at + 1], s) || w < 0 || w > 10000 ||
      s < 0 || s > 32767)
    return false;
  width = int(w);
  lineStyle = int(s);
  return true;
}

}  // namespace

// Makes an action that takes no arguments: it calls the named function, then report prints the
// black pixel counts or fails with the result. An interface call that needs arguments has to be
// written out as an action of its own.
#define KQ_PICK_ACTION(fn, name, call, help)                                  \
  KQ_HOST_ACTION(fn, name, help) {                                            \
    if (!args.empty()) return 1;                                              \
    return report(ctx, name, call());                                         \
  }

// A phase starts with pick-cut or pick-copy. Then pick-add and pick-remove choose what the
// following picks do to the selection, and pick-cancel ends the phase.
KQ_PICK_ACTION(pick_cut, "pick-cut", RasterPickCut, "starts a pick phase that cuts what it picks")
KQ_PICK_ACTION(pick_copy, "pick-copy", RasterPickCopy, "starts a pick phase that copies what it picks")
KQ_PICK_ACTION(pick_add, "pick-add", RasterPickAdd, "picks add to the selection")
KQ_PICK_ACTION(pick_remove, "pick-remove", RasterPickRemove, "picks give pixels back from the selection")
KQ_PICK_ACTION(pick_undo, "pick-undo", RasterPickUndo, "undoes the last pick (again: redoes it)")
KQ_PICK_ACTION(pick_all, "pick-all", RasterPickAll, "picks everything")
KQ_PICK_ACTION(pick_cancel, "pick-cancel", RasterPickCancel, "ends the pick phase, the selection back in the image")
KQ_PICK_ACTION(pick_previous, "pick-previous", RasterPickPrevious, "picks the last phase's selection again")
KQ_PICK_ACTION(rasterize_begin, "rasterize-begin", RasterBeginRasterize, "starts a drawing run")
KQ_PICK_ACTION(raster_erase, "raster-erase", RasterErase, "erases the selection (one undo step)")

KQ_HOST_ACTION(rasterize_end, "rasterize-end", "merges the drawing run into the image as one undo step") {
  if (!args.empty()) return 1;
  // The result is kept while the run is completed, so completion happens even after a failed
  // merge; the counts are taken only after both calls.
  const int r = RasterEndRasterize();
  RasterCompleteRasterize();
  return report(ctx, "rasterize-end", r);
}

// Both edges belong to the window here, while the bitmap action leaves out the far ones: 10 to 19
// picks ten columns.
KQ_HOST_ACTION(pick_window, "pick-window X0 Y0 X1 Y1", "picks the pixels of a window (edges included)") {
  std::vector<double> v;
  if (args.size() != 4 || !numbers(args, 0, v)) return 1;
  RasterWindow w{v[0], v[1], v[2], v[3]};
  return report(ctx, "pick-window", RasterPickWindow(&w));
}

KQ_HOST_ACTION(pick_line, "pick-line X0 Y0 X1 Y1", "picks the drawn line nearest the one given") {
  std::vector<double> v;
  if (args.size() != 4 || !numbers(args, 0, v)) return 1;
  GeomLine l{{v[0], v[1]}, {v[2], v[3]}}, fitted{};
  const int r = RasterPickLine(&l, &fitted);
  // The fitted line is printed only after a successful pick with a picking raster present;
  // otherwise it could show nothing but the zeros it started with.
  if (r == 0 && RGetPickingRaster())
    ctx.say("fitted line (%g, %g) - (%g, %g)", fitted.p0.x, fitted.p0.y, fitted.p1.x, fitted.p1.y);
  return report(ctx, "pick-line", r);
}

// Follows the same course as pick-line: the given circle is a guess, and the one found comes back
// in fitted.
KQ_HOST_ACTION(pick_circle, "pick-circle CX CY R", "picks the drawn circle nearest the one given") {
  std::vector<double> v;
  if (args.size() != 3 || !numbers(args, 0, v)) return 1;
  GeomCircle c{v[0], v[1], v[2]}, fitted{};
  const int r = RasterPickCircle(&c, &fitted);
  if (r == 0 && RGetPickingRaster())
    ctx.say("fitted circle centre (%g, %g) radius %g", fitted.cx, fitted.cy, fitted.r);
  return report(ctx, "pick-circle", r);
}

KQ_HOST_ACTION(pick_arc, "pick-arc CX CY R START END", "picks the drawn arc nearest the one given (degrees)") {
  std::vector<double> v;
  if (args.size() != 5 || !numbers(args, 0, v)) return 1;
  // The interface works in radians, so both angles are converted on the way in and converted back
  // for the message; centre and radius pass unchanged.
  GeomArc a{v[0], v[1], v[2], v[3] * kDegree, v[4] * kDegree}, fitted{};
  const int r = RasterPickArc(&a, &fitted);
  if (r == 0 && RGetPickingRaster())
    ctx.say("fitted arc centre (%g, %g) radius %g from %.1f to %.1f degrees", fitted.cx, fitted.cy, fitted.r,
            fitted.start / kDegree, fitted.end / kDegree);
  return report(ctx, "pick-arc", r);
}

KQ_HOST_ACTION(pick_polygon, "pick-polygon X Y X Y X Y ...", "picks the pixels inside a polygon (closed for you)") {
  std::vector<GeomPoint> p;
  if (args.size() < 6 || !points(args, 0, p)) return 1;
  // Closed by repeating the first point, so three points are passed as four. The pointer and count
  // are read only after this, since push_back can move the points.
  p.push_back(p.front());
  GeomPolyline pl{};
  pl.points = p.data();
  pl.count = int32_t(p.size());
  return report(ctx, "pick-polygon", RasterPickPolyWindow(&pl));
}

KQ_HOST_ACTION(draw_line, "draw-line X0 Y0 X1 Y1 WIDTH STYLE", "a line into the drawing run (STYLE 0 solid, 1-8 dashed)") {
  std::vector<double> v;
  int w, s;
  // The line is cut in two: the first four words are coordinates, and words 4 and 5 are width and
  // style, which must be integers. The shortened list keeps numbers from reading those as
  // coordinates.
  if (args.size() != 6 || !numbers(Args(args.begin(), args.begin() + 4), 0, v) || !style(args, 4, w, s)) return 1;
  const GeomPoint a{v[0], v[1]}, b{v[2], v[3]};
  return report(ctx, "draw-line", RasterDrawLine(&a, &b, w, s));
}

KQ_HOST_ACTION(draw_circle, "draw-circle CX CY R WIDTH STYLE", "a circle into the drawing run") {
  std::vector<double> v;
  int w, s;
  // Three numbers describe the circle, so width and style start at index 3.
  if (args.size() != 5 || !numbers(Args(args.begin(), args.begin() + 3), 0, v) || !style(args, 3, w, s)) return 1;
  const GeomPoint c{v[0], v[1]};
  return report(ctx, "draw-circle", RasterDrawCircle(&c, v[2], w, s));
}

KQ_HOST_ACTION(draw_arc, "draw-arc CX CY R START END WIDTH STYLE", "an arc into the drawing run (degrees)") {
  std::vector<double> v;
  int w, s;
  if (args.size() != 7 || !numbers(Args(args.begin(), args.begin() + 5), 0, v) || !style(args, 5, w, s)) return 1;
  const GeomPoint c{v[0], v[1]};
  // Only START and END are angles and are converted; the radius in v[2] goes on as given.
  return report(ctx, "draw-arc", RasterDrawArc(&c, v[2], v[3] * kDegree, v[4] * kDegree, w, s));
}

KQ_HOST_ACTION(draw_ellipse, "draw-ellipse CX CY A B ROTATION WIDTH STYLE", "an ellipse into the drawing run (degrees)") {
  std::vector<double> v;
  int w, s;
  if (args.size() != 7 || !numbers(Args(args.begin(), args.begin() + 5), 0, v) || !style(args, 5, w, s)) return 1;
  const GeomPoint c{v[0], v[1]};
  // A and B in v[2] and v[3] are lengths and only ROTATION is converted. Width and style start at
  // index 5, as for an arc.
  return report(ctx, "draw-ellipse", RasterDrawEllipse(&c, v[2], v[3], v[4] * kDegree, w, s));
}

// Takes no width or style, so numbers can read the whole argument list.
KQ_HOST_ACTION(draw_fcircle, "draw-fcircle CX CY R", "a filled circle into the drawing run") {
  std::vector<double> v;
  if (args.size() != 3 || !numbers(args, 0, v)) return 1;
  const GeomPoint c{v[0], v[1]};
  return report(ctx, "draw-fcircle", RasterDrawFilledCircle(&c, v[2]));
}

// Width and style come first because the point list has no fixed length. Six arguments are the
// least, which leaves two points.
KQ_HOST_ACTION(draw_polyline, "draw-polyline WIDTH STYLE X Y X Y ...", "a polyline into the drawing run, the dash pattern carried across vertices") {
  int w, s;
  std::vector<GeomPoint> p;
  if (args.size() < 6 || !style(args, 0, w, s) || !points(args, 2, p)) return 1;
  return report(ctx, "draw-polyline", RasterDrawPolyline(p.data(), int(p.size()), w, s));
}

KQ_HOST_ACTION(draw_polygon, "draw-polygon X Y X Y X Y ...", "a filled polygon into the drawing run (closed for you)") {
  std::vector<GeomPoint> p;
  if (args.size() < 6 || !points(args, 0, p)) return 1;
  // The closing point is added before the count is taken, so a triangle is passed as four points.
  // This polygon goes into the drawing run, while raster-fill merges at once.
  p.push_back(p.front());
  return report(ctx, "draw-polygon", RasterDrawPolygon(p.data(), int(p.size())));
}

// Only 0 and 1 get through to the interface, and no pixel counts are printed.
KQ_HOST_ACTION(draw_mode, "draw-mode 0|1", "0 draws black, 1 erases what the run draws") {
  long long m;
  if (args.size() != 1 || !kq::host::parse_int(args[0], m) || (m != 0 && m != 1)) return 1;
  RSetDrawMode(int(m));
  return 0;
}

// Only the difference between the two points matters: 10 10 25 5 moves the selection by (15, -5).
KQ_HOST_ACTION(raster_move, "raster-move FX FY TX TY", "moves the selection by (TX - FX, TY - FY)") {
  std::vector<double> v;
  if (args.size() != 4 || !numbers(args, 0, v)) return 1;
  const GeomPoint a{v[0], v[1]}, b{v[2], v[3]};
  return report(ctx, "raster-move", RasterMove(&a, &b));
}

// Takes the same two points as raster-move. Black already at the target stays, because the copy is
// ORed over it.
KQ_HOST_ACTION(raster_copy, "raster-copy FX FY TX TY", "copies the selection by (TX - FX, TY - FY), ORed over the target") {
  std::vector<double> v;
  if (args.size() != 4 || !numbers(args, 0, v)) return 1;
  const GeomPoint a{v[0], v[1]}, b{v[2], v[3]};
  return report(ctx, "raster-copy", RasterCopy(&a, &b));
}

// Works in two steps: the file is read into the interface's paste picture, then that picture is
// placed. PATH is args[0], so v starts at X.
KQ_HOST_ACTION(raster_paste, "raster-paste PATH X Y ANGLE S1 S2",
               "reads a raster file and places it scaled to S1 x S2 pixels, turned by ANGLE degrees, at (X, Y)") {
  std::vector<double> v;
  if (args.size() != 6 || !numbers(args, 1, v)) return 1;
  int rows = 0, columns = 0;
  const int r = RasterPasteReadFile(args[0].c_str(), nullptr, 0, 0, 0, &rows, &columns);
  // A file that cannot be read ends the action here, before anything is placed on the image.
  if (r != 0) return report(ctx, "raster-paste", r);
  ctx.say("paste picture %d x %d", columns, rows);
  const GeomPoint at{v[0], v[1]};
  return report(ctx, "raster-paste", RasterPaste(&at, v[2] * kDegree, v[3], v[4]));
}

// Takes ROWS before COLUMNS, the reverse of raster-create: 300 200 gives an image shown as 200 x
// 300.
KQ_HOST_ACTION(raster_resize, "raster-resize ROWS COLUMNS", "resizes the image (cut or grown at the stored file's bottom and right)") {
  std::vector<double> v;
  if (args.size() != 2 || !numbers(args, 0, v)) return 1;
  const int r = RasterResize(v[0], v[1]);
  // Fetched after the resize, so the message reads the size of the picture now in the slot.
  TPicture* image = RGetMainImage();
  if (r == 0 && image) ctx.say("resized: %u x %u", image->columns, image->rows);
  return report(ctx, "raster-resize", r);
}

// HEIGHT and WIDTH, the size limit for an object, come first; the window's corners start at v[2].
KQ_HOST_ACTION(speckle_remove, "speckle-remove HEIGHT WIDTH X0 Y0 X1 Y1", "removes small objects inside a window (one undo step)") {
  std::vector<double> v;
  if (args.size() != 6 || !numbers(args, 0, v)) return 1;
  const RasterWindow w{v[2], v[3], v[4], v[5]};
  return report(ctx, "speckle-remove", RasterSpeckleRemoval(v[0], v[1], &w));
}

// The counterpart of speckle-remove for white holes, with the same argument order, so the two can
// be tried on one window with the same numbers.
KQ_HOST_ACTION(speckle_fill, "speckle-fill HEIGHT WIDTH X0 Y0 X1 Y1", "fills small white holes inside a window (one undo step)") {
  std::vector<double> v;
  if (args.size() != 6 || !numbers(args, 0, v)) return 1;
  const RasterWindow w{v[2], v[3], v[4], v[5]};
  return report(ctx, "speckle-fill", RasterSpeckleFill(v[0], v[1], &w));
}
