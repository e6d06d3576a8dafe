/*
 * rotate.cpp - rotation of a picture by any angle: a quarter turn and a residual turn
 * of at most 45 degrees made of three shears.
 *
 *   PosShearTPicture, NegShearTPicture                rows moved sideways
 *   PosRotateTPicture, NegRotateTPicture              residual turns by three shears
 *   RotateTPicture                                    any angle
 *   RotatePoint, RotatePoint32                        a pixel followed through a turn
 *
 * A residual turn by a (0 to pi/4) is shear by tan(a/2), transpose, shear by sin(a),
 * transpose, shear by tan(a/2). A shear moves each row right by a whole number of
 * pixels through a bitmap string shifted by the remainder and inserted from a tile
 * offset; rows are never clipped, so the picture widens by the shear plus 32 columns
 * and every black pixel survives: the black-pixel count of a rotation is exact.
 *
 * Intermediate pictures may be wider than the 32767 columns a run list can hold (an A0
 * sheet at 400 dpi turned by 45 degrees passes through 34987 columns); the shears and
 * transposes work on tile words and slots only, so that is safe. RotatePoint follows
 * the same steps in 32-bit arithmetic and reports a point that does not fit 16 bits.
 */
#include "src/kq2r01/picture/rotate.h"

#include <cmath>

#include "src/kq2r01/picture/bitmap_string.h"
#include "src/kq2r01/picture/mirror.h"
#include "src/kq2r01/rast/raster_error.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A shear by x (0..1): row i moves right by trunc(d x x + 0.5), where d is i counted
// from the top (bottomUp false) or from the bottom.
TPicture* shear(TPicture* p, double x, int keep, bool bottomUp) {
  tpPictureChanged(p);
  const uint32_t rows = p->rows;
  const uint32_t grow = rows ? static_cast<uint32_t>(static_cast<double>(rows - 1) * x + 0.5) : 0;
  TPicture* n = AllocTPicture(rows, p->columns + grow + 32);
  if (!n) {
    rastLogerr(kRasterErrMemory, bottomUp ? "NegShearTPicture" : "PosShearTPicture");
    return nullptr;
  }
  n->xres = p->xres;
  n->yres = p->yres;
  const int words = CalcBitmapStringSize(static_cast<int>(p->columns)) + 1;
  uint32_t* str = AllocBitmapString(words);
  if (!str) {
    FreeTPicture(n);
    return nullptr;
  }
  int s = 0, t = 0;
  double b = 0.5;
  const int last = static_cast<int>(p->columns) - 1;
  for (uint32_t k = 0; k < rows; ++k) {
    const int row = static_cast<int>(bottomUp ? rows - 1 - k : k);
    FillBitmapString(str, words, 0);
    if (last >= 0) ReadAndShiftTPictureBitmapString(p, row, 0, last, nullptr, str, s);
    if (!InsertBitmapStringTPicture(n, row, t, str, words)) {
      FreeBitmapString(str);
      FreeTPicture(n);
      return nullptr;
    }
    const double e = x + b;
    if (e >= 1) {
      if (++s == 32) {
        s = 0;
        ++t;
      }
      b = e - 1;
    } else {
      b = e;
    }
  }
  FreeBitmapString(str);
  if (!keep) FreeTPicture(p);
  ++n->whitepack;
  ++n->blackpack;
  return n;
}

bool movesNothing(uint32_t rows, uint32_t columns, double u, double v) {
  return (static_cast<double>(rows) - 1) * u + 0.5 < 1 && (static_cast<double>(columns) - 1) * v + 0.5 < 1;
}

// Three shears and two transposes; pos selects the shear directions.
TPicture* residual(TPicture* p, double a, int keep, bool pos) {
  tpPictureChanged(p);
  const double u = std::tan(a / 2), v = std::sin(a);
  if (movesNothing(p->rows, p->columns, u, v)) return p;
  TPicture* p1 = pos ? NegShearTPicture(p, u, keep) : PosShearTPicture(p, u, keep);
  if (!p1) {
    if (!keep) FreeTPicture(p);
    return nullptr;
  }
  if (!MirrorDiagonalTPicture(p1)) {
    FreeTPicture(p1);
    return nullptr;
  }
  TPicture* p2 = pos ? PosShearTPicture(p1, v, 0) : NegShearTPicture(p1, v, 0);
  if (!p2) {
    FreeTPicture(p1);
    return nullptr;
  }
  if (!MirrorDiagonalTPicture(p2)) {
    FreeTPicture(p2);
    return nullptr;
  }
  TPicture* p3 = pos ? NegShearTPicture(p2, u, 0) : PosShearTPicture(p2, u, 0);
  if (!p3) FreeTPicture(p2);
  return p3;
}

// The residual mappings of RotatePoint, rows h, columns w, angle b.
void mapResidual(int64_t& x, int64_t& y, int64_t h, int64_t w, double b, bool pos) {
  const double u = std::tan(b / 2), v = std::sin(b);
  if ((h - 1) * u + 0.5 < 1 && (w - 1) * v + 0.5 < 1) return;
  const int64_t W1 = static_cast<int64_t>((h - 1) * u + w + 32.5);
  if (pos) {
    const int64_t x1 = static_cast<int64_t>(u * (h - y - 1) + x + 0.5);
    const int64_t y1 = static_cast<int64_t>(v * x1 + y + 0.5);
    const int64_t H3 = static_cast<int64_t>(v * (W1 - 1) + h + 32.5);
    x = static_cast<int64_t>(u * (H3 - y1 - 1) + x1 + 0.5);
    y = y1;
  } else {
    const int64_t x1 = static_cast<int64_t>(u * y + x + 0.5);
    const int64_t y1 = static_cast<int64_t>(v * (W1 - x1 - 1) + y + 0.5);
    x = static_cast<int64_t>(u * y1 + x1 + 0.5);
    y = y1;
  }
}

}  // namespace

extern "C" {

/* PosShearTPicture: a new picture, columns + trunc((rows - 1) x + 0.5) + 32 wide, row i
 * moved right by trunc(i x + 0.5). The source is freed unless keep; null on failure
 * (the source then unchanged). */
TPicture* PosShearTPicture(TPicture* picture, double shearValue, int keep) {
  return shear(picture, shearValue, keep, false);
}

/* NegShearTPicture: the same with rows counted from the bottom. */
TPicture* NegShearTPicture(TPicture* picture, double shearValue, int keep) {
  return shear(picture, shearValue, keep, true);
}

/* PosRotateTPicture, NegRotateTPicture: residual turn by angle (0 to pi/4). The picture
 * itself when the turn moves no pixel; else the argument is consumed unless keep. */
TPicture* PosRotateTPicture(TPicture* picture, double angle, int keep) {
  return residual(picture, angle, keep, true);
}

TPicture* NegRotateTPicture(TPicture* picture, double angle, int keep) {
  return residual(picture, angle, keep, false);
}

/* RotateTPicture: the picture turned by angle (radians, above -2 pi and below 2 pi). With
 * copy set the argument is left as it was and the result is always a picture of its own
 * (a turn that moves no pixel gives a copy); without, it is turned in place and consumed,
 * also when the turn fails (refused with error 3, and then kept, while it records undo).
 * Null on failure. */
TPicture* RotateTPicture(TPicture* picture, double angle, int copy) {
  tpPictureChanged(picture);
  double a = angle < 0 ? angle + 2 * kPi : angle;
  int keep = 0;
  TPicture* p = picture;
  if (copy) {
    if (a > kPi / 4 && a < 7 * kPi / 4) {
      p = CopyTPicture(picture);
      if (!p) return nullptr;
    } else {
      keep = 1;
    }
  } else if (tpRecording(picture)) {
    rastLogerr(kRasterErrUndoOn, "RotateTPicture");
    return nullptr;
  }
  if (a <= kPi / 4 || a >= 7 * kPi / 4) {
    TPicture* r = a <= kPi / 4 ? PosRotateTPicture(p, a, keep) : NegRotateTPicture(p, 2 * kPi - a, keep);
    return copy && r == picture ? CopyTPicture(picture) : r;
  }
  int turned;
  double rest;
  bool pos;
  if (a <= kPi / 2) {
    turned = Rotate90TPicture(p), rest = kPi / 2 - a, pos = false;
  } else if (a <= 3 * kPi / 4) {
    turned = Rotate90TPicture(p), rest = a - kPi / 2, pos = true;
  } else if (a <= kPi) {
    turned = Rotate180TPicture(p), rest = kPi - a, pos = false;
  } else if (a <= 5 * kPi / 4) {
    turned = Rotate180TPicture(p), rest = a - kPi, pos = true;
  } else if (a <= 3 * kPi / 2) {
    turned = Rotate270TPicture(p), rest = 3 * kPi / 2 - a, pos = false;
  } else {
    turned = Rotate270TPicture(p), rest = a - 3 * kPi / 2, pos = true;
  }
  if (!turned) {
    // The copy, or the argument itself without copy: consumed on failure either way, as
    // a failed residual shear consumes it, so a caller never frees it a second time.
    FreeTPicture(p);
    return nullptr;
  }
  return pos ? PosRotateTPicture(p, rest, 0) : NegRotateTPicture(p, rest, 0);
}

/* RotatePoint32: maps (x, y) as RotateTPicture(picture, angle) maps that pixel, in
 * 32-bit arithmetic (the intermediate pictures may exceed 16-bit sizes). */
void RotatePoint32(TPicture* picture, int32_t* x, int32_t* y, double angle) {
  const double a = angle < 0 ? angle + 2 * kPi : angle;
  const int64_t R = picture->rows, K = picture->columns;
  const int64_t H = int64_t(picture->tilerows) * 32, W = int64_t(picture->tilecols) * 32;
  int64_t px = *x, py = *y;
  auto set = [&](int64_t nx, int64_t ny) { px = nx, py = ny; };
  if (a <= kPi / 4) {
    mapResidual(px, py, R, K, a, true);
  } else if (a <= kPi / 2) {
    set(H - 1 - py, px);
    mapResidual(px, py, K, H, kPi / 2 - a, false);
  } else if (a <= 3 * kPi / 4) {
    set(H - 1 - py, px);
    mapResidual(px, py, K, H, a - kPi / 2, true);
  } else if (a <= kPi) {
    set(W - 1 - px, H - 1 - py);
    mapResidual(px, py, H, W, kPi - a, false);
  } else if (a <= 5 * kPi / 4) {
    set(W - 1 - px, H - 1 - py);
    mapResidual(px, py, H, W, a - kPi, true);
  } else if (a <= 3 * kPi / 2) {
    set(py, W - 1 - px);
    mapResidual(px, py, W, R, 3 * kPi / 2 - a, false);
  } else if (a < 7 * kPi / 4) {
    set(py, W - 1 - px);
    mapResidual(px, py, W, R, a - 3 * kPi / 2, true);
  } else {
    mapResidual(px, py, R, K, 2 * kPi - a, false);
  }
  *x = static_cast<int32_t>(px);
  *y = static_cast<int32_t>(py);
}

/* RotatePoint: RotatePoint32 for 16-bit points. 1, or 0 with error 9 and the point
 * unchanged when the mapped point does not fit 16 bits. */
int RotatePoint(TPicture* picture, int16_t* x, int16_t* y, double angle) {
  int32_t px = *x, py = *y;
  RotatePoint32(picture, &px, &py, angle);
  if (px < INT16_MIN || px > INT16_MAX || py < INT16_MIN || py > INT16_MAX) {
    rastLogerr(kRasterErrSize, "RotatePoint");
    return 0;
  }
  *x = static_cast<int16_t>(px);
  *y = static_cast<int16_t>(py);
  return 1;
}

}  // extern "C"
