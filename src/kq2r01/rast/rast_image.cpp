/*
 * rast_image.cpp - the image operations of the editing interface: argument-checked
 * wrappers around the tiled picture engine (records, queries, transforms, booleans).
 *
 * Failure convention: a null image logs error 7, a missing second object 6, an argument
 * out of range 8, a size beyond 32767 error 9; the operation then returns 0 or null and
 * touches nothing. With copy 0 a transform consumes its argument: the result replaces
 * it, and a null result means the argument is gone.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "src/kq2r01/picture/boolean.h"
#include "src/kq2r01/picture/mirror.h"
#include "src/kq2r01/picture/rotate.h"
#include "src/kq2r01/picture/scale.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/translate.h"
#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/rast_narrow.h"
#include "src/kq2r01/rast/raster_error.h"

namespace {

using kq2r01::rastRound32;
using kq2r01::rastTrunc32;

constexpr double kTwoPi = 6.283185307179586;
// The largest value of a signed 16-bit coordinate, used as the limit for both sides of an image.
constexpr uint32_t kMaxSide = 32767;

// True means the image is missing and the error is already logged under the caller's name, so the
// caller just returns its failure value.
bool noImage(const TPicture* p, const char* name) {
  if (p) return false;
  rastLogerr(kRasterErrNoImage, name);
  return true;
}

// The engine angle of a rotation: the negated angle shifted by whole turns into [0, 2 pi].
double engineAngle(double angle) {
  double a = -angle;
  // An infinite or NaN angle has no place in the range and is taken as no turn.
  if (!std::isfinite(a)) return 0.0;
  a = std::fmod(a, kTwoPi);
  // The remainder keeps the sign of its dividend, so a negative one needs one more turn. An angle
  // of pi/2 becomes -pi/2 and then 3 pi/2.
  if (a < 0) a += kTwoPi;
  return a;
}

// Resize that tells failure apart: the new picture, or null with the argument kept.
TPicture* resizeOrNull(TPicture* p, uint32_t rows, uint32_t columns) {
  // ResizeTPicture hands back its argument on failure. Returning early for an unchanged size means
  // that the same pointer after the call can only mean failure.
  if (p->rows == rows && p->columns == columns) return p;
  TPicture* n = ResizeTPicture(p, rows, columns);
  return n == p ? nullptr : n;
}

// Shifts p by (dx, dy) and cuts it to rows x columns, in the given order (shift first
// or cut first), with the padding of the cut edge tiles made white. Frees p and gives
// null on failure.
TPicture* shiftAndCut(TPicture* p, int dx, int dy, uint32_t rows, uint32_t columns, bool shiftFirst) {
  // With shiftFirst the content moves within the old size before the cut; otherwise it is resized
  // first and moves within the new size. The two orders lose different content at the edges. A
  // zero shift skips the engine call.
  if (shiftFirst && (dx || dy) && !TranslateTPicture(p, dx, dy)) {
    FreeTPicture(p);
    return nullptr;
  }
  // A failed resize keeps p, so p is freed below. After a success p may be gone, and from there on
  // c is the one to free.
  TPicture* c = resizeOrNull(p, rows, columns);
  if (!c) {
    FreeTPicture(p);
    return nullptr;
  }
  if (!shiftFirst && (dx || dy) && !TranslateTPicture(c, dx, dy)) {
    FreeTPicture(c);
    return nullptr;
  }
  if (!tpClearPadding(c)) {
    FreeTPicture(c);
    return nullptr;
  }
  return c;
}

// Scaling fills this picture through its row callback.
TPicture* Scaled_image = nullptr;
// Set by the row callback, cleared and read by scaleInto. Together with Scaled_image it is shared
// by all scalings, so two of them must not run at the same time.
bool scaledFailed = false;

// Receives one finished output row as runs and writes it to Scaled_image, which must be set before
// the scaling starts. It returns the run buffer to go on, or null when the row could not be
// written.
sline* place_scaled_data(sline* runs, int row) {
  if (!WriteColorReversalTableTPicture(Scaled_image, row, runs, 1)) {
    scaledFailed = true;
    return nullptr;
  }
  return runs;
}

// Scales the window (y0, x0, y1, x1) of image into Scaled_image at the output origin.
bool scaleInto(TPicture* image, int outRows, int outColumns, int rowOffset, int columnOffset,
               double y0, double x0, double y1, double x1) {
  // The buffer must span the output row including its left offset: 100 columns at offset 20 ask
  // for 122 entries, unless the engine's maximum is smaller.
  sline* runs = alloc_sline(std::min<int>(outColumns + columnOffset + 2, kSlineMaxEntries));
  if (!runs) return false;
  // Without this reset, a failure in an earlier scaling would make this one fail as well.
  scaledFailed = false;
  const int ok = ScaleTPictureWindow(image, runs, place_scaled_data, nullptr, nullptr, 0, rowOffset,
                                     columnOffset, outRows, outColumns, y0, x0, y1, x1);
  free_sline(runs);
  // The flag is tested beside the engine's own result, so a row that could not be written counts
  // as failure whatever the engine returns.
  return ok && !scaledFailed;
}

typedef int (*BooleanFunction)(TPicture*, TPicture*, int);

typedef int (*BoxBooleanFunction)(TPicture*, TPicture*, int, const TPictureTileBox*);

// The consume flag must be exactly 0 or 1. Other values are refused rather than read as true,
// because the flag decides whether the source is given up.
bool booleanArguments(TPicture* d, TPicture* s, int consume, const char* name) {
  if (!d || !s) {
    rastLogerr(kRasterErrNoImage, name);
    return false;
  }
  if (consume != 0 && consume != 1) {
    rastLogerr(kRasterErrRange, name);
    return false;
  }
  return true;
}

// The engine function is reached only when the arguments pass. Its result is returned as it is,
// and a failure inside it is not logged here.
int boolean(TPicture* d, TPicture* s, int consume, BooleanFunction f, const char* name) {
  return booleanArguments(d, s, consume, name) ? f(d, s, consume) : 0;
}

int boxBoolean(TPicture* d, TPicture* s, int consume, const TPictureTileBox* box, BoxBooleanFunction f,
               const char* name) {
  // The box is tested before the pictures, so a call lacking both logs the missing argument and
  // not the missing image.
  if (!box) {
    rastLogerr(kRasterErrNoArgument, name);
    return 0;
  }
  return booleanArguments(d, s, consume, name) ? f(d, s, consume, box) : 0;
}

// These engine functions take no consume flag, unlike the single-step ones.
typedef int (*TwoStepFunction)(TPicture*, TPicture*, TPicture*, const TPictureTileBox*);

int twoSteps(TPicture* d, TPicture* a, TPicture* b, const TPictureTileBox* box, TwoStepFunction f,
             const char* name) {
  if (!box) {
    rastLogerr(kRasterErrNoArgument, name);
    return 0;
  }
  // Two calls of the pair check cover three pictures: first d and a, then a and b. The fixed 0
  // passes the consume test, and the && keeps a null a from being logged twice.
  return booleanArguments(d, a, 0, name) && booleanArguments(a, b, 0, name) ? f(d, a, b, box) : 0;
}

typedef int (*MirrorFunction)(TPicture*);

// With copy 0 the picture is mirrored in place and the same pointer comes back; otherwise a new
// picture is returned and the argument is left alone.
TPicture* mirror(TPicture* image, int copy, MirrorFunction f, const char* name) {
  if (noImage(image, name)) return nullptr;
  TPicture* d = GetDestinationImage(copy, image);
  if (!d) return nullptr;
  (void)f(d);  // a refusal (undo recording on) leaves the destination as it was
  return d;
}

// The common part of the two rotations about a point: the destination minimised, the
// relative centre mapped, the picture rotated. Null (destination freed) on failure.
TPicture* rotateMinimised(TPicture* image, int copy, int32_t cx, int32_t cy, double angle,
                          int32_t* dx, int32_t* dy, const char* name) {
  TPicture* d = GetDestinationImage(copy, image);
  if (!d) {
    rastLogerr(kRasterErrTransform, name);
    return nullptr;
  }
  if (d->undolist) {  // the engine does not minimise a picture with an undo list
    rastLogerr(kRasterErrTransform, name);
    // With copy 0, d is the caller's own image. It has not been changed yet and stays with the
    // caller, so only a copy is freed.
    if (copy) FreeTPicture(d);
    return nullptr;
  }
  uint32_t ox = 0, oy = 0;
  // Working on the trimmed picture keeps the turn small. ox and oy receive where the kept part lay
  // in d, and d must not be used after this call.
  TPicture* m = MinimizeTPicture(d, &ox, &oy);
  if (!m) return nullptr;
  // The centre is expressed relative to the trimmed picture: with ox 420, a centre x of 500
  // becomes 80. A centre left of the content, say 100, becomes -320, so signed values are needed.
  int32_t rx = cx - int32_t(ox), ry = cy - int32_t(oy);
  int32_t mx = rx, my = ry;
  // The centre has to be mapped while m still exists, since the turn below consumes it.
  RotatePoint32(m, &mx, &my, angle);
  TPicture* r = RotateTPicture(m, angle, 0);
  if (!r) return nullptr;  // the turn consumed m
  // The turned content lands at the centre again: shift by the centre's displacement.
  *dx = cx - mx;
  *dy = cy - my;
  return r;
}

}  // namespace

extern "C" {

// ---- image records ----------------------------------------------------------------

TPicture* rastAllocImage(int32_t rows, int32_t columns) {
  // The cast turns a negative side into a huge unsigned value, -1 into 4294967295, so one
  // comparison refuses both negative and oversized sides. Zero passes this test.
  if (uint32_t(rows) > kMaxSide || uint32_t(columns) > kMaxSide) {
    rastLogerr(kRasterErrSize, "rastAllocImage");
    return nullptr;
  }
  TPicture* p = AllocTPicture(uint32_t(rows), uint32_t(columns));
  if (!p) rastLogerr(kRasterErrMemory, "rastAllocImage");
  return p;
}

TPicture* rastAllocRegisterImage(TPicture* image) {
  if (noImage(image, "rastAllocRegisterImage")) return nullptr;
  TPicture* p = AllocRegisterTPicture(image);
  if (!p) rastLogerr(kRasterErrMemory, "rastAllocRegisterImage");
  return p;
}

/* rastAdjustImage: the image brought to the model's size. When the resize runs out of
 * memory the image comes back unchanged with error 1 logged, so that callers see the
 * memory failure instead of a buffer of the wrong size. */
TPicture* rastAdjustImage(TPicture* image, TPicture* model) {
  static const char kName[] = "rastAdjustImage";
  if (noImage(model, kName)) return nullptr;
  // Callers may start with no image at all and get a fresh one made after the model.
  if (!image) return rastAllocRegisterImage(model);
  if (image->rows == model->rows && image->columns == model->columns) return image;
  TPicture* n = ResizeTPicture(image, model->rows, model->columns);
  // The sizes differ at this point, so getting the same pointer back can only mean that the resize
  // failed. After a success the caller must drop the old pointer and use the returned one.
  if (n == image) rastLogerr(kRasterErrMemory, kName);
  return n;
}

TPicture* rastAdjustLargerImage(TPicture* image, TPicture* model) {
  static const char kName[] = "rastAdjustLargerImage";
  if (noImage(model, kName)) return nullptr;
  if (!image) return rastAllocRegisterImage(model);
  if (image->rows >= model->rows && image->columns >= model->columns) return image;
  // Each side takes the larger value, so nothing is cut off: an image of 100 rows and 300 columns
  // with a model of 200 by 200 becomes 200 rows by 300 columns.
  TPicture* n = ResizeTPicture(image, std::max(image->rows, model->rows),
                               std::max(image->columns, model->columns));
  if (n == image) rastLogerr(kRasterErrMemory, kName);
  return n;
}

int rastFreeImage(TPicture* image) {
  if (noImage(image, "rastFreeImage")) return 0;
  FreeTPicture(image);
  return 1;
}

int rastClearImage(TPicture* image) {
  if (noImage(image, "rastClearImage")) return 0;
  ClearTPicture(image);
  return 1;
}

int rastFreeLink(TPicture* image) {
  if (noImage(image, "rastFreeLink")) return 0;
  // The undo links are reset before the image goes. If that is refused, the image is kept and
  // still belongs to the caller.
  if (!UndoLinkReset()) return 0;
  FreeTPicture(image);
  return 1;
}

TPicture* rastCopyImage(TPicture* image) {
  if (noImage(image, "rastCopyImage")) return nullptr;
  return CopyTPicture(image);
}

// ---- queries and settings ---------------------------------------------------------

int rastGetImageHeight(TPicture* image) {
  return noImage(image, "rastGetImageHeight") ? 0 : int(image->rows);
}
int rastGetImageWidth(TPicture* image) {
  return noImage(image, "rastGetImageWidth") ? 0 : int(image->columns);
}
double rastGetImageRowDPI(TPicture* image) {
  // Rows are measured by yres and columns by xres; a null image reads as 0.0.
  return noImage(image, "rastGetImageRowDPI") ? 0.0 : double(image->yres);
}
double rastGetImageColumnDPI(TPicture* image) {
  return noImage(image, "rastGetImageColumnDPI") ? 0.0 : double(image->xres);
}

int rastSetImageDPI(TPicture* image, double rowDpi, double columnDpi) {
  if (noImage(image, "rastSetImageDPI")) return 0;
  // The resolutions are stored as float, so 300 reads back exactly, but 300.1 comes back slightly
  // different.
  image->yres = static_cast<float>(rowDpi);
  image->xres = static_cast<float>(columnDpi);
  return 1;
}

int rastGetImageBounds(TPicture* image, uint32_t* x0, uint32_t* y0, uint32_t* x1, uint32_t* y1) {
  static const char kName[] = "rastGetImageBounds";
  if (noImage(image, kName)) return 0;
  // All four outputs are required. One null refuses the call before the others are written.
  if (!x0 || !y0 || !x1 || !y1) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  FindTileBoundsTPicture(image, x0, y0, x1, y1);
  return 1;
}

int rastPackWhiteImage(TPicture* image) {
  if (noImage(image, "rastPackWhiteImage")) return 0;
  PackWhiteTPicture(image);
  return 1;
}
int rastPackBlackImage(TPicture* image) {
  if (noImage(image, "rastPackBlackImage")) return 0;
  PackBlackTPicture(image);
  return 1;
}
int rastImageIsAllWhite(TPicture* image) {
  // The 0 for a null image looks the same as the answer "not all white"; the logged error is what
  // tells them apart.
  return noImage(image, "rastImageIsAllWhite") ? 0 : TPictureIsAllWhite(image);
}
int rastImageIsAllBlack(TPicture* image) {
  return noImage(image, "rastImageIsAllBlack") ? 0 : TPictureIsAllBlack(image);
}

/* rastResizeImage: a new picture of rows x columns holding the content; the old one is
 * consumed. Null when memory runs out (error 1), the caller then keeping the old one. */
TPicture* rastResizeImage(TPicture* image, int32_t rows, int32_t columns) {
  static const char kName[] = "rastResizeImage";
  if (noImage(image, kName)) return nullptr;
  if (uint32_t(rows) > kMaxSide || uint32_t(columns) > kMaxSide) {
    rastLogerr(kRasterErrSize, kName);
    return nullptr;
  }
  // A request for the present size returns the image itself, so the result may be the same pointer
  // that was passed in.
  TPicture* n = resizeOrNull(image, uint32_t(rows), uint32_t(columns));
  if (!n) rastLogerr(kRasterErrMemory, kName);
  return n;
}

int rastSetDisplayInterrupt(TPictureInterruptFunction callback) {
  ScaleTPictureSetDisplayInterrupt(callback);
  return 1;
}

// ---- transforms -------------------------------------------------------------------

TPicture* GetDestinationImage(int copy, TPicture* image) {
  // With copy 0 the destination is the caller's own image, so freeing it on a failure path takes
  // the image from the caller. The transforms therefore check copy wherever the image has to
  // survive.
  return copy ? rastCopyImage(image) : image;
}

TPicture* rastTranslateImageData(TPicture* image, double dx, double dy, int copy) {
  static const char kName[] = "rastTranslateImageData";
  if (noImage(image, kName)) return nullptr;
  const double cols = image->columns, rows = image->rows;
  // The ranges are tested in negated form so that a NaN shift fails them too. A shift by exactly
  // the full width or height still goes to the engine.
  if (!(dx >= -cols && dx <= cols) || !(dy >= -rows && dy <= rows)) {
    if (copy) {
      // Nothing would remain in view, so a blank picture is made directly instead of copying
      // content that would be thrown away.
      TPicture* r = AllocRegisterTPicture(image);
      if (!r) rastLogerr(kRasterErrTransform, kName);
      return r;
    }
    ClearTPicture(image);
    return image;
  }
  TPicture* d = GetDestinationImage(copy, image);
  if (!d) {
    rastLogerr(kRasterErrTransform, kName);
    return nullptr;
  }
  if (!TranslateTPicture(d, rastRound32(dx), rastRound32(dy))) {
    // After a failed shift the destination is freed even when it is the caller's image. With copy
    // 0 the null result alone reports this; an error is logged only for a copy.
    FreeTPicture(d);
    if (copy) rastLogerr(kRasterErrTransform, kName);
    return nullptr;
  }
  return d;
}

TPicture* rastTranslateImageDataIn(TPicture* image, double dx, double dy, TPictureTileBox* box) {
  static const char kName[] = "rastTranslateImageData";
  if (noImage(image, kName)) return nullptr;
  const double cols = image->columns, rows = image->rows;
  if (!(dx >= -cols && dx <= cols) || !(dy >= -rows && dy <= rows)) {
    // Everything leaves the picture, so clearing the box is enough provided it covers all the
    // content. The box then becomes 1, 1, 0, 0, whose first bounds lie above its last ones: an
    // empty box.
    ClearTPictureIn(image, box);
    *box = TPictureTileBox{1, 1, 0, 0};
    return image;
  }
  // The box is passed by pointer without const, so the engine can update it to where the content
  // has moved. Callers should go on with the box as it is after the call.
  if (!tpTranslateTPictureIn(image, rastRound32(dx), rastRound32(dy), box)) {
    FreeTPicture(image);  // as rastTranslateImageData in place
    return nullptr;
  }
  return image;
}

int rastTranslateImage(TPicture* image, double, double) {
  static const char kName[] = "rastTranslateImage";
  if (noImage(image, kName)) return 0;
  rastLogerr(kRasterErrNotSupported, kName);
  return 0;
}

TPicture* rastScaleImage(TPicture* image, double rowFactor, double columnFactor, int keep) {
  static const char kName[] = "rastScaleImage";
  if (noImage(image, kName)) return nullptr;
  const double c = image->columns * columnFactor, r = image->rows * rowFactor;
  // The limits apply to the exact products: 1000 columns times 40 is 40000 and too large, times
  // 0.0005 is 0.5 and too small. A NaN factor fails the negated test as well.
  if (!(c >= 1 && c <= kMaxSide) || !(r >= 1 && r <= kMaxSide)) {
    rastLogerr(kRasterErrRange, kName);
    return nullptr;
  }
  return ScaleTPicture(image, rowFactor, columnFactor, keep);
}

TPicture* rastScaleImageWindow(TPicture* image, int32_t columns, int32_t rows,
                               const RasterWindow* window) {
  static const char kName[] = "rastScaleImageWindow";
  if (noImage(image, kName)) return nullptr;
  if (!window) {
    rastLogerr(kRasterErrNoArgument, kName);
    return nullptr;
  }
  if (columns < 1 || rows < 1 || uint32_t(columns) > kMaxSide || uint32_t(rows) > kMaxSide) {
    rastLogerr(kRasterErrRange, kName);
    return nullptr;
  }
  Scaled_image = rastAllocImage(rows, columns);
  if (!Scaled_image) return nullptr;
  // The resolution is copied as it is and not adjusted to the scale.
  Scaled_image->xres = image->xres;
  Scaled_image->yres = image->yres;
  // The result is held in a local because the shared pointer is cleared before success is known,
  // and both the failure and the success path still need it.
  TPicture* out = Scaled_image;
  // Rows come before columns, and y before x, in this call, the reverse of this function's own
  // parameters. The zero offsets put the window at the top left corner of the result.
  const bool ok = scaleInto(image, rows, columns, 0, 0, window->y0, window->x0, window->y1, window->x1);
  // The picture is about to be freed or handed to the caller, so the callback must not keep a
  // pointer to it.
  Scaled_image = nullptr;
  if (!ok) {
    FreeTPicture(out);
    return nullptr;
  }
  return out;
}

TPicture* rastScaleImageData(TPicture* image, const GeomPoint* fixed, double rowFactor,
                             double columnFactor, int copy) {
  static const char kName[] = "rastScaleImageData";
  if (noImage(image, kName)) return nullptr;
  if (!fixed) {
    rastLogerr(kRasterErrNoArgument, kName);
    return nullptr;
  }
  // The negated comparisons also refuse NaN, and the finite tests refuse infinity, before the
  // image is touched.
  if (!(rowFactor > 0) || !(columnFactor > 0) || !std::isfinite(rowFactor) ||
      !std::isfinite(columnFactor)) {
    rastLogerr(kRasterErrRange, kName);
    return nullptr;
  }
  TPicture* d = GetDestinationImage(copy, image);
  if (!d) {
    rastLogerr(kRasterErrTransform, kName);
    return nullptr;
  }
  // The output has the size of the image and must be made before the minimising step: with copy 0,
  // image and d are the same picture, which that step uses up.
  TPicture* out = AllocRegisterTPicture(image);
  if (!out) {
    rastLogerr(kRasterErrTransform, kName);
    if (copy) FreeTPicture(d);
    return nullptr;
  }
  // As in rotateMinimised, a picture with an undo list is refused. With copy 0 the caller keeps
  // the image unchanged.
  if (d->undolist) {
    rastLogerr(kRasterErrTransform, kName);
    FreeTPicture(out);
    if (copy) FreeTPicture(d);
    return nullptr;
  }
  // The sizes are read now because image may no longer exist after the next call when copy is 0.
  const double columns = image->columns, rows = image->rows;
  uint32_t ox = 0, oy = 0;
  TPicture* m = MinimizeTPicture(d, &ox, &oy);
  const double px = fixed->x, py = fixed->y;
  // These four are the edges of the scaled content in picture coordinates. With px 100, ox 60, 50
  // kept columns and factor 2, left is 100 - 40 * 2 = 20 and right is 100 + 10 * 2 = 120, which is
  // twice the 50 columns.
  const double left = px - (px - ox) * columnFactor;
  const double right = px + (m->columns - (px - ox)) * columnFactor;
  const double top = py - (py - oy) * rowFactor;
  const double bottom = py + (m->rows - (py - oy)) * rowFactor;
  bool ok = true;
  // Content scaled wholly out of the picture is no failure: out stays blank and is returned.
  if (left < columns && right > 0 && top < rows && bottom > 0) {
    // The window is the part of m that stays visible, in the pixels of m, so the overhang is
    // divided by the factor. A left edge of -30 with factor 2 skips 15 source columns.
    const double wx0 = std::max(0.0, -left / columnFactor);
    // On the far side, a right edge of 230 in a picture of 200 columns hangs over by 30, which at
    // factor 2 drops 15 source columns.
    const double wx1 = m->columns - std::max(0.0, right - columns) / columnFactor;
    const double wy0 = std::max(0.0, -top / rowFactor);
    const double wy1 = m->rows - std::max(0.0, bottom - rows) / rowFactor;
    const int outColumns = rastTrunc32(std::min(columns, right) - std::max(0.0, left));
    const int outRows = rastTrunc32(std::min(rows, bottom) - std::max(0.0, top));
    const int originX = rastTrunc32(std::max(0.0, left));
    const int originY = rastTrunc32(std::max(0.0, top));
    // Truncation can bring a thin strip down to nothing, 0.6 of a column to 0. The scaler is then
    // not called and out stays blank.
    if (outColumns > 0 && outRows > 0) {
      Scaled_image = out;
      ok = scaleInto(m, outRows, outColumns, originY, originX, wy0, wx0, wy1, wx1);
      Scaled_image = nullptr;
    }
  }
  // m is released on success and failure alike. With copy 0 it is what became of the caller's
  // image, which is gone from here on.
  FreeTPicture(m);
  if (!ok) {
    FreeTPicture(out);
    return nullptr;
  }
  return out;
}

/* rastRotateImage: the image turned by angle (radians, counter-clockwise as displayed)
 * into a picture that just holds it. origin, when given, receives where (0, 0) went. */
TPicture* rastRotateImage(TPicture* image, double angle, GeomPoint* origin, int copy) {
  static const char kName[] = "rastRotateImage";
  if (noImage(image, kName)) return nullptr;
  const double a = engineAngle(angle);
  // The corners are those of the outermost pixels, hence the minus 1. (0, 0) must stay first,
  // because the loop takes index 0 as the place the origin moved to.
  const int32_t cx[4] = {0, int32_t(image->columns) - 1, int32_t(image->columns) - 1, 0};
  const int32_t cy[4] = {0, 0, int32_t(image->rows) - 1, int32_t(image->rows) - 1};
  int32_t minx = INT32_MAX, miny = INT32_MAX, maxx = INT32_MIN, maxy = INT32_MIN;
  int32_t o0x = 0, o0y = 0;
  for (int i = 0; i < 4; ++i) {
    int32_t x = cx[i], y = cy[i];
    RotatePoint32(image, &x, &y, a);
    if (i == 0) o0x = x, o0y = y;
    minx = std::min(minx, x), maxx = std::max(maxx, x);
    miny = std::min(miny, y), maxy = std::max(maxy, y);
  }
  // The bounds are inclusive, so -49 to 0 makes 50 columns. The 64-bit type keeps the difference
  // from overflowing.
  const int64_t outColumns = int64_t(maxx) - minx + 1, outRows = int64_t(maxy) - miny + 1;
  // The size is checked before the turn, so a refusal leaves the image untouched even with copy 0.
  if (outColumns > kMaxSide || outRows > kMaxSide) {
    rastLogerr(kRasterErrSize, kName);
    return nullptr;
  }
  TPicture* r = RotateTPicture(image, a, copy);
  if (!r) return nullptr;
  // The shift brings the smallest turned corner to (0, 0): a minx of -49 moves the content 49
  // columns to the right. It runs before the cut to the new bounds.
  TPicture* out = shiftAndCut(r, -minx, -miny, uint32_t(outRows), uint32_t(outColumns), true);
  if (out && origin) {
    // The origin is reported in the coordinates of the result, so it gets the same shift as the
    // content.
    origin->x = double(o0x - minx);
    origin->y = double(o0y - miny);
  }
  return out;
}

TPicture* rastRotateImageData(TPicture* image, const GeomPoint* centre, double angle, int copy) {
  static const char kName[] = "rastRotateImageData";
  if (noImage(image, kName)) return nullptr;
  if (!centre) {
    rastLogerr(kRasterErrNoArgument, kName);
    return nullptr;
  }
  // The size is kept in locals because with copy 0 the image is consumed before the final cut
  // needs it.
  const uint32_t rows = image->rows, columns = image->columns;
  int32_t dx = 0, dy = 0;
  TPicture* r = rotateMinimised(image, copy, rastTrunc32(centre->x), rastTrunc32(centre->y),
                                engineAngle(angle), &dx, &dy, kName);
  if (!r) return nullptr;
  // The shift works within the present size, so content moved right or down would run over the
  // edge. The picture first grows by the positive shifts, 100 columns with dx 40 to 140; negative
  // shifts need no room.
  if (dx > 0 || dy > 0) {
    TPicture* g = resizeOrNull(r, r->rows + uint32_t(std::max(dy, 0)), r->columns + uint32_t(std::max(dx, 0)));
    if (!g) {
      FreeTPicture(r);
      rastLogerr(kRasterErrMemory, kName);
      return nullptr;
    }
    r = g;
  }
  // The shift comes first, while the extra room is there, and the cut then restores the size the
  // image had.
  return shiftAndCut(r, dx, dy, rows, columns, true);
}

TPicture* rastTransRotateImageData(TPicture* image, double rowLimit, double columnLimit, double,
                                   double shift, const GeomPoint* centre, double angle, int copy) {
  static const char kName[] = "rastTransRotateImageData";
  if (noImage(image, kName)) return nullptr;
  if (!centre) {
    rastLogerr(kRasterErrNoArgument, kName);
    return nullptr;
  }
  const uint32_t rows = image->rows, columns = image->columns;
  int32_t dx = 0, dy = 0;
  // The turn is made about a point shift rows above the given centre: centre y 500 with shift 20
  // uses row 480. The y coordinate is truncated and the shift rounded separately, before the
  // subtraction.
  TPicture* r = rotateMinimised(image, copy, rastTrunc32(centre->x),
                                rastTrunc32(centre->y) - rastRound32(shift), engineAngle(angle),
                                &dx, &dy, kName);
  if (!r) return nullptr;
  // Rows and columns each shift before the cut when the turned picture exceeds the limit.
  const bool rowsFirst = int64_t(r->rows) > rastTrunc32(rowLimit);
  // The two axes are decided separately, and a side equal to its limit does not count as exceeding
  // it.
  const bool columnsFirst = int64_t(r->columns) > rastTrunc32(columnLimit);
  if ((rowsFirst && dy) || (columnsFirst && dx)) {
    // One call shifts the axes that go before the cut; the other axis passes 0 and waits.
    if (!TranslateTPicture(r, columnsFirst ? dx : 0, rowsFirst ? dy : 0)) {
      FreeTPicture(r);
      return nullptr;
    }
  }
  // An axis shifted above passes 0 here so that it is not moved twice. The rest moves after the
  // resize, within the original size.
  return shiftAndCut(r, columnsFirst ? 0 : dx, rowsFirst ? 0 : dy, rows, columns, false);
}

int rastMirrorImage(TPicture* image, const void* object, double) {
  static const char kName[] = "rastMirrorImage";
  if (noImage(image, kName)) return 0;
  if (!object) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  rastLogerr(kRasterErrNotSupported, kName);
  return 0;
}

TPicture* rastDiagonalMirrorImage(TPicture* image, int copy) {
  return mirror(image, copy, MirrorDiagonalTPicture, "rastDiagonalMirrorImage");
}
TPicture* rastHorizontalMirrorImage(TPicture* image, int copy) {
  return mirror(image, copy, MirrorHorizontalTPicture, "rastHorizontalMirrorImage");
}
TPicture* rastVerticalMirrorImage(TPicture* image, int copy) {
  return mirror(image, copy, MirrorVerticalTPicture, "rastVerticalMirrorImage");
}

// ---- booleans ---------------------------------------------------------------------

int rastOrImage(TPicture* d, TPicture* s, int consume) {
  return boolean(d, s, consume, TPictureOrTPicture, "rastOrImage");
}
int rastAndImage(TPicture* d, TPicture* s, int consume) {
  return boolean(d, s, consume, TPictureAndTPicture, "rastAndImage");
}
int rastXorImage(TPicture* d, TPicture* s, int consume) {
  return boolean(d, s, consume, TPictureXorTPicture, "rastXorImage");
}
int rastAndNotImage(TPicture* d, TPicture* s, int consume) {
  return boolean(d, s, consume, TPictureAndNotTPicture, "rastAndNotImage");
}

// The box forms log under the names of the whole-picture functions, so an error under this name
// can come from either one.
int rastOrImageIn(TPicture* d, TPicture* s, int consume, const TPictureTileBox* box) {
  return boxBoolean(d, s, consume, box, TPictureOrTPictureIn, "rastOrImage");
}
int rastAndImageIn(TPicture* d, TPicture* s, int consume, const TPictureTileBox* box) {
  return boxBoolean(d, s, consume, box, TPictureAndTPictureIn, "rastAndImage");
}
int rastAndNotImageIn(TPicture* d, TPicture* s, int consume, const TPictureTileBox* box) {
  return boxBoolean(d, s, consume, box, TPictureAndNotTPictureIn, "rastAndNotImage");
}

int rastOrThenAndImageIn(TPicture* d, TPicture* a, TPicture* b, const TPictureTileBox* box) {
  return twoSteps(d, a, b, box, TPictureOrThenAndIn, "rastOrThenAndImageIn");
}
int rastOrThenMaskSourceImageIn(TPicture* d, TPicture* s, TPicture* mask, const TPictureTileBox* box) {
  return twoSteps(d, s, mask, box, TPictureOrThenMaskSourceIn, "rastOrThenMaskSourceImageIn");
}
int rastAndThenCutImageIn(TPicture* d, TPicture* s, TPicture* area, const TPictureTileBox* box) {
  return twoSteps(d, s, area, box, TPictureAndThenCutIn, "rastAndThenCutImageIn");
}

TPictureTileBox rastImageNonWhiteBox(TPicture* image) {
  // The empty box matches the one rastTranslateImageDataIn leaves when all content is shifted out,
  // so callers can treat both as nothing to do.
  if (noImage(image, "rastImageNonWhiteBox")) return TPictureTileBox{1, 1, 0, 0};
  return TPictureNonWhiteBox(image);
}

int rastClearImageIn(TPicture* image, const TPictureTileBox* box) {
  if (noImage(image, "rastClearImage")) return 0;
  // A null box is an error and does not stand for the whole picture; rastClearImage does that.
  if (!box) {
    rastLogerr(kRasterErrNoArgument, "rastClearImage");
    return 0;
  }
  ClearTPictureIn(image, box);
  return 1;
}

int rastNotImage(TPicture* image) {
  static const char kName[] = "rastNotImage";
  if (noImage(image, kName)) return 0;
  // An engine failure is reported as a transform error, unlike in the two-picture operations,
  // which pass the result on without logging.
  if (NotTPicture(image)) return 1;
  rastLogerr(kRasterErrTransform, kName);
  return 0;
}

}  // extern "C"
