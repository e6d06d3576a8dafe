/*
 * qsr_bitmap.cpp - memory bitmaps of the current view and the read-only reference views.
 *
 * Pixel windows are [x0, x1) x [y0, y1) as the editing interface takes them, so a
 * window is clipped to (0, 0, columns, rows). The origin handed out with a bitmap is the
 * bitmap's place inside the requested W x H area with y counted from the BOTTOM of that
 * area (the destination runs y upward, against the raster rows): a host blitting into a
 * y-down canvas puts the bitmap's top-left at (origin.x, H - origin.y - height).
 * A bitmap of 8 pixels or less in either axis is not made: the call answers 0 with the
 * record's bitmap, memory context, width and height zero and nothing locked; a failed
 * bitmap also leaves those four fields zero.
 */
#include <cstdio>
#include <cstring>

#include "src/kq2r01/qsr/qsr.h"
#include "src/kq2r01/qsr/qsr_internal.h"
#include "src/kq2r01/rast/rast.h"

namespace {

using namespace kq2r01::qsr;

double setting(int n) {
  double v = 0;
  qsrgget(n, &v);
  return v;
}

void zeroOutputs(RBitmap* b) {
  b->bitmap = 0;
  b->bitmapDc = 0;
  b->width = 0;
  b->height = 0;
}

int renumber(int r, int from, int to) { return r >= from && r < from + 100 ? to + (r - from) : r; }

}  // namespace

extern "C" {

int qsr_to_bitmap(RBitmap* bitmap, const char* part, const GeomPoint* centre, const double size[2], double angle,
                  const int32_t bitmapSize[2], int32_t originOut[2], int32_t sizeOut[2]) {
  if (qsrLockCount() > 0) return 6;
  if (!qsrRaster()) return 1;
  if (!part) return 12101;
  const int flag = qsrGetRasterBitmapFlag(part);
  if (flag == 0) return 12110;
  if (!centre) return 12102;
  if (!size) return 12103;
  if (!bitmapSize) return 12104;
  if (!bitmap) return 44332;
  if (!originOut) return 12106;
  if (!sizeOut) return 12107;
  const double W = bitmapSize[0], H = bitmapSize[1];
  if (!(W > 0) || !(H > 0)) return 12108;
  if (!(size[0] > 0) || !(size[1] > 0)) return 12109;
  const double model[4] = {centre->x - size[0] / 2, centre->y - size[1] / 2, centre->x + size[0] / 2,
                           centre->y + size[1] / 2};
  double P[4];
  qsrVector2RasterDisp(model, P);
  const double pw = P[2] - P[0], ph = P[3] - P[1];
  if (!(pw > 0) || !(ph > 0)) return 12109;
  double S[4] = {P[0], P[1], P[2], P[3]};
  double D[4] = {0, 0, W, H};
  const double lastColumn = setting(1), lastRow = setting(2);  // exclusive bounds
  if (angle == 0) {
    if (S[0] < 0) S[0] = 0;
    if (S[1] < 0) S[1] = 0;
    if (S[2] > lastColumn) S[2] = lastColumn;
    if (S[3] > lastRow) S[3] = lastRow;
    if (P[0] < 0) D[0] += (S[0] - P[0]) / pw * W;
    if (P[3] > lastRow) D[1] += (P[3] - S[3]) / ph * H;
    if (P[2] > lastColumn) D[2] -= (P[2] - S[2]) / pw * W;
    if (P[1] < 0) D[3] -= (S[1] - P[1]) / ph * H;
  }
  RSetAngle(angle);
  // The destination edges are whole pixels, rounded: a window that matches the raster
  // up to the rounding of the model-to-pixel conversion (x1 = 900.0000000001 for 900
  // columns) must not lose a pixel to the proportional cut.
  for (double& d : D) d = double(truncInt(d + 0.5));
  const double dw = D[2] - D[0], dh = D[3] - D[1];
  if (!(dw > 8.0) || !(dh > 8.0) || !(S[2] > S[0]) || !(S[3] > S[1])) {
    zeroOutputs(bitmap);
    sizeOut[0] = sizeOut[1] = 0;
    return 0;
  }
  const RasterWindow window{S[0], S[1], S[2], S[3]};
  if (RasterCreateBitmap(bitmap, flag, &window, dw, dh) != 0) {
    zeroOutputs(bitmap);
    return 12111;
  }
  sizeOut[0] = bitmap->width;
  sizeOut[1] = bitmap->height;
  originOut[0] = int32_t(truncInt(D[0] + 0.5));
  originOut[1] = int32_t(truncInt(D[1] + 0.5));
  qsrLockViewID(qsrViewID());
  return 0;
}

int qsr_all_bitmap(RBitmap* bitmap, const int32_t bitmapSize[2], int32_t sizeOut[2]) {
  if (qsrLockCount() > 0) return 6;
  if (!qsrRaster()) return 1;
  if (!bitmapSize) return 12201;
  if (!bitmap) return 44333;
  if (!sizeOut) return 12203;
  const double W = bitmapSize[0], H = bitmapSize[1];
  RSetAngle(0);
  if (!(W > 8.0) || !(H > 8.0)) {
    zeroOutputs(bitmap);
    sizeOut[0] = sizeOut[1] = 0;
    return 0;
  }
  const RasterWindow window{0, 0, setting(1), setting(2)};
  if (RasterCreateBitmap(bitmap, 1, &window, W, H) != 0) {
    zeroOutputs(bitmap);
    return 12111;
  }
  sizeOut[0] = bitmap->width;
  sizeOut[1] = bitmap->height;
  qsrLockViewID(qsrViewID());
  return 0;
}

int qsr_bitmap_free(void) {
  if (qsrLockCount() == 0) return 0;
  if (!qsrRaster()) return 1;
  if (RasterDestoryBitmap() != 0) return 12311;
  qsrUnlockViewID();
  return 0;
}

int qsrLoadView(const char* path, double dpi, int readFlag) {
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return -1;
  const GeomPoint insert{0, 0};
  return RasterLoadView(f, &insert, kLoadAngle, 0, dpi, dpi, 1, readFlag) == 0 ? 0 : -1;
}

int qsr_view_open(const char* path, const GeomPoint* corner, double scale, const int32_t fit[2],
                  const char* readKeyword, int32_t* viewOut) {
  if (qsrLockCount() > 0) return 6;
  int view = 0;
  for (int v = 1; v <= 3 && !view; ++v) {
    qsrSetViewID(v);
    if (qsrRaster() != 1) view = v;
  }
  if (!view) {
    qsrSetViewID(0);
    return 51135;
  }
  auto done = [&](int r) {
    if (viewOut) *viewOut = r == 0 ? view : -1;
    qsrSetViewID(0);
    return r;
  };
  if (!path) return done(51102);
  if (!corner) return done(51103);
  if (!(scale > 0)) return done(51104);
  if (!fit) return done(51133);
  const int readFlag = qsrGetViewReadFlag(readKeyword);
  if (readFlag < 0) return done(51134);
  int32_t pixels[2];
  double dpi[2];
  if (qsr_rast_info(path, nullptr, pixels, dpi) != 0) return done(51131);
  if (pixels[0] > kMaxPixels || pixels[1] > kMaxPixels || pixels[0] < 1 || pixels[1] < 1) return done(51132);
  const double t0 = dpi[0] * fit[0] / pixels[0], t1 = dpi[1] * fit[1] / pixels[1];
  const double target = t0 < t1 ? t0 : t1;
  if (qsrInitRasterDB() != 0) return done(51112);
  qsrSetViewID(view);
  if (qsrLoadView(path, target, readFlag) != 0) {
    qsrSetRaster(RGetMainImage() ? 1 : 0);
    return done(51111);
  }
  qsrloadset(corner, scale, scale);
  qsrSetRaster(1);
  return done(0);
}

int qsr_view_close(int view) {
  if (qsrLockCount() > 0) return 6;
  if (view < 0 || view > 3 || qsrSetViewID(view) != 0) return 4;
  int r = 0;
  if (qsrRaster() == 1) {
    if (RasterDestory() != 0) r = 51202;
    else {
      qsrSetRaster(0);
      qsrClearGlobal();
    }
  } else {
    r = 51201;
  }
  qsrSetViewID(0);
  return r;
}

int qsr_view_all_close(void) {
  if (qsrLockCount() > 0) return 6;
  for (int v = 1; v <= 3; ++v) {
    qsrSetViewID(v);
    if (qsrRaster() == 1) {
      if (RasterDestory() != 0) {
        qsrSetViewID(0);
        return 51302;
      }
      qsrSetRaster(0);
      qsrClearGlobal();
    }
  }
  qsrSetViewID(0);
  return 0;
}

int qsr_view_bitmap(int view, RBitmap* bitmap, const char* part, const GeomPoint* centre, const double size[2],
                    double angle, const int32_t bitmapSize[2], int32_t originOut[2], int32_t sizeOut[2]) {
  if (qsrLockCount() > 0) return 6;
  if (view < 0 || view > 3 || qsrSetViewID(view) != 0) return 4;
  if (!part || std::strcmp(part, "MAIN") != 0) {
    qsrSetViewID(0);
    return 52110;
  }
  const int r = qsr_to_bitmap(bitmap, part, centre, size, angle, bitmapSize, originOut, sizeOut);
  if (qsrLockCount() == 0) qsrSetViewID(0);
  return renumber(r, 12100, 52100);
}

int qsr_view_all_bitmap(int view, RBitmap* bitmap, const int32_t bitmapSize[2], int32_t sizeOut[2]) {
  if (qsrLockCount() > 0) return 6;
  if (view < 0 || view > 3 || qsrSetViewID(view) != 0) return 4;
  const int r = qsr_all_bitmap(bitmap, bitmapSize, sizeOut);
  if (qsrLockCount() == 0) qsrSetViewID(0);
  return r == 12111 ? r : renumber(r, 12200, 52200);
}

int qsr_view_bitmap_free(int) {
  if (qsrLockCount() == 0) return 0;
  const int r = qsr_bitmap_free();
  qsrSetViewID(0);
  return renumber(r, 12300, 52300);
}

}  // extern "C"
