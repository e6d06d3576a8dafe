// kqhost: actions over the raster host interface (the 23 C_raster_ entries of KQ2R01),
// the model's raster element and the drawing's application data.
//
//   raster-element X Y PX PY DPI KEY          a raster element in the current model
//   apl-put FLAG K1 K2 K3 K4 NAME KEY FILE    a file's bytes as application data
//   apl-get FLAG K1 K2 K3 K4 NAME KEY FILE    application data written to a file
//   raster-table                              the work-file table (KQRSTR)
//   host-NAME ...                             one entry, e.g. host-rstrread, host-load
//
// FILE of apl-put and apl-get is a host file; a relative name is taken from the product
// root, so a session runs from any folder. A path argument "@N" stands for the work
// file listed for model N. Bitmaps are made on
// the graphics stand-in's screen context (black on white, red highlight) and written as
// the requested area with the bitmap at its origin (y from the bottom of the area).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqnet.h"
#include "kq/kqraster.h"
#include "kq/kqvmi.h"
#include "platform/os/gdi.h"
#include "src/kq2r01/rast/rast.h"

namespace {

// A host file named in a session: a relative name lies in the product root.
std::string root_file(const kq::host::Context& ctx, const std::string& name) {
  // An absolute name, or any name when the session has no root, comes back unchanged, so with an
  // empty root a relative name is left to the process's working folder.
  const std::filesystem::path p(name);
  return p.is_relative() && !ctx.root.empty() ? (std::filesystem::path(ctx.root) / p).string() : name;
}

using kq::host::Args;
using kq::host::Context;

// Reads count integers starting at args[from]. The size test is only a lower bound, so callers
// check the exact argument count themselves. After a false return, out may hold the values read
// before the bad one and must not be used.
bool ints(const Args& args, size_t from, size_t count, std::vector<long long>& out) {
  out.clear();
  if (args.size() < from + count) return false;
  for (size_t i = from; i < from + count; ++i) {
    long long v;
    // The range test is what lets callers cast the values to int32_t without loss; 2147483648, for
    // example, is refused here instead of wrapping to a negative number.
    if (!kq::host::parse_int(args[i], v) || v < INT32_MIN || v > INT32_MAX) return false;
    out.push_back(v);
  }
  return true;
}

// The floating-point counterpart of ints, with the same contract: out is emptied first, and a
// missing or unreadable argument gives false. There is no range test, so callers that cast a value
// to an integer get it cut toward zero.
bool doubles(const Args& args, size_t from, size_t count, std::vector<double>& out) {
  out.clear();
  if (args.size() < from + count) return false;
  for (size_t i = from; i < from + count; ++i) {
    double v;
    if (!kq::host::parse_double(args[i], v)) return false;
    out.push_back(v);
  }
  return true;
}

// "@N": the work file of model N; anything else as given.
std::string path_arg(const std::string& a) {
  // A lone "@" is too short to carry a number and passes through as a plain path, as does "@"
  // followed by something that does not parse.
  if (a.size() < 2 || a[0] != '@') return a;
  long long m = 0;
  if (!kq::host::parse_int(a.substr(1), m)) return a;
  int32_t model = int32_t(m);
  char name[64] = {};
  // Operation 1 fills name from the model number. The result code is not looked at; name starts
  // zeroed, so if the call writes nothing the path handed on is empty.
  C_raster_kqrstr(1, &model, name);
  return name;
}

// Prints an entry's result and returns 0 whatever r is, so a non-zero answer from the library is
// shown as output and does not fail the session.
int said(Context& ctx, const char* what, long long r) {
  ctx.say("%s -> %lld", what, r);
  return 0;
}

// ---- the bitmap the session holds ----
RBitmap Bitmap{};
// Size of the requested area and place of the bitmap in it, in pixels, for the last bitmap made.
// take_bitmap sets all four together and only on success; write_area reads them along with Bitmap,
// so they must be set before it is called.
int32_t AreaW = 0, AreaH = 0, OriginX = 0, OriginY = 0;

// A record ready for a new bitmap: the screen's device context, then black, white and red as the
// colours, with the remaining fields zero for the library to fill in.
RBitmap fresh_record() { return RBitmap{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0}; }

// The requested area as the host shows it: white, the bitmap's top-left at
// (origin x, area height - origin y - bitmap height).
bool write_area(const char* path) {
  return gdistub_write_area_png(Bitmap.bitmap, AreaW, AreaH, OriginX, OriginY, path) == 1;
}

// Common end of the two actions that make a bitmap. On r == 0 it remembers the area and origin,
// prints the sizes and, if an argument exists at index png_at, writes the picture there. On any
// other r the remembered area stays as it was and only the result is printed. A picture that
// cannot be written does fail the action, unlike a non-zero r.
int take_bitmap(Context& ctx, const char* what, int32_t r, const int32_t area[2], const int32_t origin[2],
                const int32_t size[2], const Args& args, size_t png_at) {
  if (r == 0) {
    AreaW = area[0];
    AreaH = area[1];
    OriginX = origin[0];
    OriginY = origin[1];
    ctx.say("bitmap %d x %d at (%d, %d) of %d x %d", size[0], size[1], origin[0], origin[1], area[0], area[1]);
    if (args.size() > png_at) {
      if (!write_area(args[png_at].c_str())) return ctx.fail("%s: cannot write %s", what, args[png_at].c_str());
      ctx.say("wrote %s", args[png_at].c_str());
    }
  }
  return said(ctx, what, r);
}

// The application-data reference of apl-put and apl-get: FLAG K1 K2 K3 K4 NAME KEY.
struct Apl {
  // The flag picks the call family: non-zero uses the C_apl_c_ entries, which take only k[0] and
  // k[3], while zero uses the C_apl_ entries, which take all four numbers.
  int32_t flag = 0, k[4] = {}, key = 0;
  char name[KQ_APL_NAME_MAX + 1] = {};
};

// Fills a from the first seven arguments and leaves the eighth, the host file, to the caller.
// Exactly eight arguments are needed, and all four K numbers must be given even when the flag
// makes the middle two unused.
bool apl_args(Context& ctx, const Args& args, Apl& a) {
  std::vector<long long> v;
  if (args.size() != 8 || !ints(args, 0, 5, v)) return false;
  long long key = 0;
  if (!kq::host::parse_int(args[6], key)) return false;
  a.flag = int32_t(v[0]);
  for (int i = 0; i < 4; ++i) a.k[i] = int32_t(v[1 + i]);
  a.key = int32_t(key);
  // This test has to precede the strcpy below, because name has room for KQ_APL_NAME_MAX
  // characters and the closing zero. The comma expression reports the message and still yields
  // false.
  if (args[5].size() > KQ_APL_NAME_MAX) return ctx.fail("data name over %d characters", KQ_APL_NAME_MAX), false;
  if (a.flag != 0) {
    // With a non-zero flag the name is passed through C_dwio_exosnm, and its output is what the
    // later calls receive; a non-zero answer rejects the line.
    if (C_dwio_exosnm(1, args[5].c_str(), a.name) != 0) return false;
  } else {
    std::strcpy(a.name, args[5].c_str());
  }
  return true;
}

}  // namespace

KQ_HOST_ACTION(raster_element, "raster-element X Y PX PY DPI KEY",
               "gives the current model a raster element (lower-left corner, pixels, resolution, data key)") {
  std::vector<double> xy;
  std::vector<long long> v;
  if (args.size() != 6 || !doubles(args, 0, 2, xy) || !ints(args, 2, 4, v)) return 1;
  KqRasterElement r{};
  r.x = xy[0];
  r.y = xy[1];
  r.pixels_x = int32_t(v[0]);
  r.pixels_y = int32_t(v[1]);
  r.dpi = int32_t(v[2]);
  r.datakey = int32_t(v[3]);
  // Receives the identifier of the new element, which is printed so that later lines of a session
  // can refer to it.
  int32_t e[2] = {0, 0};
  const int32_t st = kq_store_make_raster(&r, e);
  if (st != 0) return ctx.fail("raster element refused (%d)", st);
  ctx.say("raster element (%d, %d)", e[0], e[1]);
  return 0;
}

KQ_HOST_ACTION(apl_put, "apl-put FLAG K1 K2 K3 K4 NAME KEY FILE",
               "stores a file's bytes as the drawing's application data, in pieces of 16384 bytes") {
  Apl a;
  if (!apl_args(ctx, args, a)) return 1;
  std::ifstream in(root_file(ctx, args[7]), std::ios::binary);
  if (!in) return ctx.fail("cannot read %s", args[7].c_str());
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int32_t r = 0;
  size_t at = 0;
  // The body runs at least once, so an empty file still makes one call, with a length of 0. A file
  // of 40000 bytes goes in three calls of 16384, 16384 and 7232 bytes. The first non-zero answer
  // ends the loop.
  do {
    const int32_t piece = int32_t(std::min<size_t>(bytes.size() - at, 16384));
    // Part is 0 for the first piece and 1 for each later one, which is how the store is told where
    // a new item begins.
    const int32_t part = at == 0 ? 0 : 1;
    r = a.flag ? C_apl_c_putadt(a.k[0], a.k[3], a.name, a.key, part, bytes.data() + at, piece)
               : C_apl_putadt(a.k[0], a.k[1], a.k[2], a.k[3], a.name, a.key, part, bytes.data() + at, piece);
    at += size_t(piece);
  } while (r == 0 && at < bytes.size());
  // The byte count is the size of the file, even when a piece was refused and less was handed
  // over.
  ctx.say("apl-put %zu bytes -> %d", bytes.size(), r);
  return 0;
}

KQ_HOST_ACTION(apl_get, "apl-get FLAG K1 K2 K3 K4 NAME KEY FILE",
               "writes the drawing's application data to a file") {
  Apl a;
  if (!apl_args(ctx, args, a)) return 1;
  int32_t length = 0;
  // The length is asked for first because it bounds the loop below; if this call fails, nothing is
  // fetched and no file is opened.
  int32_t r = a.flag ? C_apl_c_getlen(a.k[0], a.k[3], a.name, a.key, &length)
                     : C_apl_getlen(a.k[0], a.k[1], a.k[2], a.k[3], a.name, a.key, &length);
  std::vector<char> bytes;
  while (r == 0 && int32_t(bytes.size()) < length) {
    char piece[16384];
    int32_t got = 0;
    const int32_t want = std::min<int32_t>(length - int32_t(bytes.size()), 16384);
    // The offset is the number of bytes already held, so each request continues where the last one
    // ended, even if that one returned fewer bytes than wanted.
    const int32_t at = int32_t(bytes.size());
    r = a.flag ? C_apl_c_getadt(a.k[0], a.k[3], a.name, a.key, at, want, piece, &got)
               : C_apl_getadt(a.k[0], a.k[1], a.k[2], a.k[3], a.name, a.key, at, want, piece, &got);
    // A successful answer that brings no bytes would leave the loop condition unchanged and repeat
    // forever, so it is turned into the error -1.
    if (r == 0 && got <= 0) r = -1;
    if (r == 0) bytes.insert(bytes.end(), piece, piece + got);
  }
  if (r == 0) {
    // The file is opened only once all the data has arrived, so a failed fetch leaves an existing
    // file untouched. Data of length 0 gives an empty file.
    std::ofstream out(root_file(ctx, args[7]), std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // One test covers both a failed open and a failed write, since either leaves the stream in a
    // failed state.
    if (!out) return ctx.fail("cannot write %s", args[7].c_str());
  }
  ctx.say("apl-get %d bytes -> %d", length, r);
  return 0;
}

KQ_HOST_ACTION(raster_table, "raster-table", "prints the raster work-file table") {
  if (!args.empty()) return 1;
  ctx.say("raster table: %d entries, raster model %d, erased %d", KQRSTR.count, KQRSTR.current, KQRSTR.erased);
  // The names lie in one character array, 50 bytes to an entry, so entry 3 starts at byte 150. The
  // second bound keeps the listing within 50 entries whatever count says.
  for (int k = 0; k < KQRSTR.count && k < 50; ++k)
    ctx.say("  model %d %.49s handle %d", KQRSTR.model[k], KQRSTR.name + 50 * k, KQRSTR.handles[k]);
  return 0;
}

// ---- one action per entry ----

KQ_HOST_ACTION(host_kqrstr, "host-kqrstr OP MODEL [NAME]", "C_raster_kqrstr") {
  std::vector<long long> v;
  if (args.size() < 2 || args.size() > 3 || !ints(args, 0, 2, v)) return 1;
  // The model number is passed by address, and both it and name are printed after the call, so the
  // output shows what the entry left in them. A given name is cut to 63 characters to fit the
  // buffer.
  int32_t model = int32_t(v[1]);
  char name[64] = {};
  if (args.size() == 3) std::snprintf(name, sizeof name, "%s", args[2].c_str());
  const int32_t r = C_raster_kqrstr(int16_t(v[0]), &model, name);
  ctx.say("host-kqrstr %lld -> %d model %d name \"%.49s\"", v[0], r, model, name);
  return 0;
}

// Defines an action for an entry that takes six integers and a name, in the order of the usage
// text. CALL is given separately from NAME, though the printed label and the action's name come
// from NAME.
#define KQ_APL_ENTRY(NAME, CALL)                                                                       \
  KQ_HOST_ACTION(host_##NAME, "host-" #NAME " FLAG MODEL K1 K2 K3 K4 NAME", "C_raster_" #NAME) {      \
    std::vector<long long> v;                                                                          \
    if (args.size() != 7 || !ints(args, 0, 6, v)) return 1;                                            \
    return said(ctx, "host-" #NAME,                                                                    \
                CALL(int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3]), int32_t(v[4]),        \
                     int32_t(v[5]), args[6].c_str()));                                                 \
  }
KQ_APL_ENTRY(rstrread, C_raster_rstrread)
KQ_APL_ENTRY(rstrwrit, C_raster_rstrwrit)

#define KQ_MODEL_ENTRY(NAME, ARG)                                                            \
  KQ_HOST_ACTION(host_##NAME, "host-" #NAME " " ARG, "C_raster_" #NAME) {                    \
    std::vector<long long> v;                                                                \
    if (args.size() != 1 || !ints(args, 0, 1, v)) return 1;                                  \
    return said(ctx, "host-" #NAME, C_raster_##NAME(int32_t(v[0])));                         \
  }
KQ_MODEL_ENTRY(crtworkfile2, "MODEL")
KQ_MODEL_ENTRY(delworkfile, "MODEL")
KQ_MODEL_ENTRY(rstrclos, "MODEL")
KQ_MODEL_ENTRY(initial, "COMMAND")
KQ_MODEL_ENTRY(view_close, "VIEW")
KQ_MODEL_ENTRY(view_bitmap_free, "VIEW")

KQ_HOST_ACTION(host_delallfile, "host-delallfile", "C_raster_delallfile") {
  // With stray arguments the entry is not called at all; the line is malformed and returns 1. The
  // other actions without arguments follow the same pattern.
  return args.empty() ? said(ctx, "host-delallfile", C_raster_delallfile()) : 1;
}
KQ_HOST_ACTION(host_unload, "host-unload", "C_raster_unload") {
  return args.empty() ? said(ctx, "host-unload", C_raster_unload()) : 1;
}
KQ_HOST_ACTION(host_bitmap_free, "host-bitmap-free", "C_raster_bitmap_free") {
  if (!args.empty()) return 1;
  const int32_t r = C_raster_bitmap_free();
  // The record is cleared only when the free succeeded, so the session does not keep a handle to a
  // bitmap that is gone; after a failure it still describes the bitmap.
  if (r == 0) Bitmap = RBitmap{};
  return said(ctx, "host-bitmap-free", r);
}
KQ_HOST_ACTION(host_cut_f, "host-cut-f", "C_raster_cut_f") {
  return args.empty() ? said(ctx, "host-cut-f", C_raster_cut_f()) : 1;
}
KQ_HOST_ACTION(host_max_info, "host-max-info", "C_raster_max_info") {
  return args.empty() ? said(ctx, "host-max-info", C_raster_max_info()) : 1;
}

KQ_HOST_ACTION(host_rstrcpy, "host-rstrcpy NEW SOURCE", "C_raster_rstrcpy") {
  std::vector<long long> v;
  if (args.size() != 2 || !ints(args, 0, 2, v)) return 1;
  return said(ctx, "host-rstrcpy", C_raster_rstrcpy(int32_t(v[0]), int32_t(v[1])));
}

KQ_HOST_ACTION(host_gtptr, "host-gtptr", "C_raster_gtptr: the current model's raster element and its extents") {
  if (!args.empty()) return 1;
  int32_t e[2] = {0, 0};
  const int32_t r = C_raster_gtptr(e);
  ctx.say("host-gtptr -> %d (%d, %d)", r, e[0], e[1]);
  // The extents are asked for only when an element was found, because e is the input of the second
  // call.
  if (r == 0) {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    const int32_t x = C_raster_gtrstrxy(e, &x0, &x1, &y0, &y1);
    ctx.say("host-gtrstrxy -> %d x %g..%g y %g..%g", x, x0, x1, y0, y1);
  }
  return 0;
}

KQ_HOST_ACTION(host_gtmaxxy, "host-gtmaxxy", "C_raster_gtmaxxy") {
  if (!args.empty()) return 1;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  const int32_t r = C_raster_gtmaxxy(&x0, &x1, &y0, &y1);
  // MD.current is read after the call, so the line shows the current model as the entry leaves it.
  ctx.say("host-gtmaxxy -> %d x %g..%g y %g..%g (current model %d)", r, x0, x1, y0, y1, MD.current);
  return 0;
}

KQ_HOST_ACTION(host_load, "host-load PATH X Y SCALE UPI FOLDER", "C_raster_load (PATH @N: model N's work file)") {
  std::vector<double> v;
  if (args.size() != 6 || !doubles(args, 1, 4, v)) return 1;
  const double point[2] = {v[0], v[1]};
  // The string from path_arg is a temporary that lives until the end of this full expression, so
  // its c_str() stays valid during the call but must not be kept beyond it.
  return said(ctx, "host-load", C_raster_load(path_arg(args[0]).c_str(), point, v[2], v[3], args[5].c_str()));
}

KQ_HOST_ACTION(host_save_f, "host-save-f PATH", "C_raster_save_f (PATH @N: model N's work file)") {
  if (args.size() != 1) return 1;
  return said(ctx, "host-save-f", C_raster_save_f(path_arg(args[0]).c_str()));
}

KQ_HOST_ACTION(host_to_bitmap, "host-to-bitmap PART CX CY SX SY ANGLE W H [PNG]",
               "C_raster_to_bitmap of the model window centred at (CX, CY), SX x SY, ANGLE in degrees") {
  std::vector<double> v;
  if (args.size() < 8 || args.size() > 9 || !doubles(args, 1, 7, v)) return 1;
  Bitmap = fresh_record();
  const double centre[2] = {v[0], v[1]}, size[2] = {v[2], v[3]};
  // The area is read with the other numbers as a double and cut toward zero here, so a width of
  // 640.9 becomes 640.
  const int32_t area[2] = {int32_t(v[5]), int32_t(v[6])};
  int32_t origin[2] = {0, 0}, out[2] = {0, 0};
  // The angle is turned from degrees to radians on the way in, so 90 is passed as about 1.5708.
  // The entry supplies origin and out, which take_bitmap then records.
  const int32_t r = C_raster_to_bitmap(&Bitmap, args[0].c_str(), centre, size, v[4] * 3.141592653589793 / 180.0, area,
                                       origin, out);
  return take_bitmap(ctx, "host-to-bitmap", r, area, origin, out, args, 8);
}

KQ_HOST_ACTION(host_view_open, "host-view-open PATH X Y SCALE FITW FITH [OR|INTERVAL]", "C_raster_view_open") {
  std::vector<double> v;
  if (args.size() < 6 || args.size() > 7 || !doubles(args, 1, 5, v)) return 1;
  const double point[2] = {v[0], v[1]};
  const int32_t fit[2] = {int32_t(v[3]), int32_t(v[4])};
  // The number is printed whether or not the open succeeded; -1 is what shows if the entry sets no
  // view.
  int32_t view = -1;
  const int32_t r = C_raster_view_open(path_arg(args[0]).c_str(), point, v[2], fit,
                                       args.size() == 7 ? args[6].c_str() : "OR", &view);
  ctx.say("view %d", view);
  return said(ctx, "host-view-open", r);
}

KQ_HOST_ACTION(host_view_all_bitmap, "host-view-all-bitmap VIEW W H [PNG]", "C_raster_view_all_bitmap") {
  std::vector<long long> v;
  if (args.size() < 3 || args.size() > 4 || !ints(args, 0, 3, v)) return 1;
  Bitmap = fresh_record();
  const int32_t area[2] = {int32_t(v[1]), int32_t(v[2])};
  int32_t out[2] = {0, 0};
  const int32_t r = C_raster_view_all_bitmap(int32_t(v[0]), &Bitmap, area, out);
  // This entry returns no origin, so one is derived that puts the bitmap at the top left. As y
  // counts from the bottom, an area 600 high with a bitmap 450 high gives an origin of 150, and
  // 600 - 150 - 450 leaves 0 rows above it.
  const int32_t origin[2] = {0, area[1] - out[1]};
  return take_bitmap(ctx, "host-view-all-bitmap", r, area, origin, out, args, 3);
}
