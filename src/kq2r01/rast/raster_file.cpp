/*
 * raster_file.cpp - raster files into the current slot and back out: the load (plain,
 * scaled, view), file information, the save with the native data length filled in, the
 * selection (plot) save, and the import and export wrappers.
 *
 * The edited image is held a quarter turn from its file: the load turns by its angle,
 * the save writes a turned copy, so the edited image never leaves its slot during a
 * save. A load imports into a new picture first and releases the slot's image only
 * once the import has succeeded, so a file that cannot be read keeps the image there.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "src/kq2r01/picture/import_export.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/rast_narrow.h"
#include "src/kq2r01/rast/raster_error.h"

namespace {

constexpr int kTypeNative = 5;  // native Group 4
constexpr double k3PiBy2 = 4.71238898038469;
constexpr uint32_t kMaxSide = 32767;

uint32_t be32(const unsigned char* b) {
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// Native size test: the header's row and column counts (bytes 26-29, 30-33 from the
// stream's position), the position kept. true when both fit; a header that cannot be
// read is left to the import.
bool nativeSizeFits(std::FILE* f) {
  const long at = std::ftell(f);
  if (at < 0) return true;
  unsigned char b[8];
  bool fits = true;
  if (std::fseek(f, at + 26, SEEK_SET) == 0 && std::fread(b, 1, 8, f) == 8)
    fits = be32(b) <= kMaxSide && be32(b + 4) <= kMaxSide;
  std::clearerr(f);
  std::fseek(f, at, SEEK_SET);
  return fits;
}

struct LoadRequest {
  const GeomPoint* insert;
  double angle;
  int type;
  double rowDpi, columnDpi;
  int viewFlag;
  bool view;
  int readMode;
};

int panicWith(TPicture* image, TPicture* selection, TPicture* tmp1, TPicture* tmp2) {
  RSetAllImage(image, selection, tmp1, tmp2);
  RasterPanic();
  return kRasterFailed;
}

/* The load body: 0, 1 (too large, or memory: panic), 8 or 33. The stream is closed
 * when owned. */
int FileLoad(std::FILE* f, bool owned, const LoadRequest& q) {
  if (q.type == kTypeNative && !nativeSizeFits(f)) {
    if (owned) std::fclose(f);
    return kRasterFailed;
  }
  const int32_t before = RasterErrorStatus;
  RasterErrorStatus = kRasterErrNone;
  TPicture* image;
  if (q.rowDpi != 0 && q.columnDpi != 0)
    image = q.view ? rastImportScaleImageView(f, q.type, q.rowDpi, q.columnDpi, q.readMode)
                   : rastImportScaleImage(f, q.type, q.rowDpi, q.columnDpi);
  else
    image = q.view ? rastImportImageView(f, q.type) : rastImportImage(f, q.type);
  if (owned) std::fclose(f);
  TPicture *previous, *selection, *tmp1, *tmp2;
  RGetAllImage(&previous, &selection, &tmp1, &tmp2);
  if (!image) {
    // The slot's image is still there: nothing was replaced. A reference view that
    // runs out of memory here has touched nothing of the edited image and its work
    // buffers, so it fails without the panic that would release them.
    if (RasterErrorStatus == kRasterErrMemory && q.view) return kRasterFailed;
    if (RasterErrorStatus == kRasterErrMemory) return panicWith(previous, selection, tmp1, tmp2);
    return RasterErrorStatus == kRasterErrRange ? kRasterBadArgument : kRasterIoFailed;
  }
  RasterErrorStatus = before;
  if (previous) {
    if (!rastFreeLink(previous)) {
      FreeTPicture(image);
      return kRasterFailed;
    }
    RSetMainImage(nullptr);
  }
  double defRow, defColumn;
  RGetDefaultDPI(&defRow, &defColumn);
  rastSetImageDPI(image, image->yres != 0 ? image->yres : defRow, image->xres != 0 ? image->xres : defColumn);
  if (q.angle != 0) {
    TPicture* turned = rastRotateImage(image, q.angle, nullptr, 1);
    if (!turned && q.view) {  // the view's slot stays empty, the edited image untouched
      FreeTPicture(image);
      return kRasterFailed;
    }
    if (!turned) return panicWith(image, selection, tmp1, tmp2);
    FreeTPicture(image);
    image = turned;
  }
  if (!rastUndoProtectImage(image)) return panicWith(image, selection, tmp1, tmp2);
  RasterUndoDisableLink(image);
  if (!q.viewFlag && !kq2r01::RasterRemakeBuffers(image, &selection, &tmp1, &tmp2))
    return panicWith(image, selection, tmp1, tmp2);
  RSetAllImage(image, selection, tmp1, tmp2);
  if (q.insert) RSetInsertPoint(q.insert);
  RSetColorForeground();
  if (!RasterAllocGC()) return panicWith(image, selection, tmp1, tmp2);
  return kRasterOk;
}

// Fills the native header's data length: the file's length minus the header length
// (bytes 10-13) into bytes 14-17, big-endian. false when the stream fails.
bool patchNativeLength(std::FILE* f) {
  if (std::fflush(f) != 0 || std::fseek(f, 0, SEEK_END) != 0) return false;
  const long length = std::ftell(f);
  unsigned char b[4];
  if (length < 18 || std::fseek(f, 10, SEEK_SET) != 0 || std::fread(b, 1, 4, f) != 4) return false;
  const uint32_t header = be32(b);
  if (header > uint32_t(length)) return false;
  const uint32_t data = uint32_t(length) - header;
  const unsigned char out[4] = {uint8_t(data >> 24), uint8_t(data >> 16), uint8_t(data >> 8), uint8_t(data)};
  if (std::fseek(f, 14, SEEK_SET) != 0 || std::fwrite(out, 1, 4, f) != 4) return false;
  return std::fflush(f) == 0 && std::fseek(f, 0, SEEK_END) == 0;
}

/* The save body: 0, 1 (memory for the turned copy), 8, 25, 33 or 23 (the export, a
 * flush or the close failed). */
int FileSave(const char* path, std::FILE* stream, double angle, int type) {
  const bool owned = path && *path;
  std::FILE* f = owned ? std::fopen(path, "w+b") : stream;
  if (owned && !f) return kRasterOpenFailed;
  if (!f) return kRasterBadArgument;
  auto finish = [&](int result) {
    if (owned && std::fclose(f) != 0 && result == kRasterOk) result = kRasterLoadFailed;
    return result;
  };
  TPicture* image = RGetMainImage();
  if (!image) return finish(kRasterIoFailed);
  if (type == 11 || type == 12) angle -= k3PiBy2;
  TPicture* out = image;
  if (angle != 0) {
    // A turned copy is written: the edited image stays in its slot whatever happens.
    RasterUndoAbandonLink(image);
    out = rastRotateImage(image, angle, nullptr, 1);
    if (!out) {
      rastUndoProtectImage(image);
      rastUndoDisableImage(image);
      return finish(kRasterFailed);
    }
  }
  bool ok = rastExportImage(f, out, type) != 0;
  if (ok && type == kTypeNative) ok = patchNativeLength(f);
  if (ok && !owned) ok = std::fflush(f) == 0;
  if (out != image) {
    FreeTPicture(out);
    rastUndoProtectImage(image);
    rastUndoDisableImage(image);
  }
  return finish(ok ? kRasterOk : kRasterLoadFailed);
}

// The panic refusal of a load that owns its stream: the stream closed, 36.
int closedPanic(std::FILE* stream) {
  if (stream) std::fclose(stream);
  return kRasterPanic;
}

}  // namespace

extern "C" {

// ---- load ---------------------------------------------------------------------------

int RasterLoadFile(const char* path, std::FILE* stream, const GeomPoint* insert, double angle, int type,
                   double rowDpi, double columnDpi, int viewFlag) {
  if (RGetPanicMode()) return kRasterPanic;
  const LoadRequest q{insert, angle, type, rowDpi, columnDpi, viewFlag, false, 0};
  int r;
  if (path && *path) {
    std::FILE* f = std::fopen(path, "rb");
    r = f ? FileLoad(f, true, q) : kRasterOpenFailed;
  } else {
    r = stream ? FileLoad(stream, false, q) : kRasterBadArgument;
  }
  return RasterLoadError(r);
}

// The stream forms own the stream they are given: it is closed on every way out, the
// refusal in panic mode included.
int RasterLoadIrast(std::FILE* stream, const GeomPoint* insert, double angle, int type, double rowDpi,
                    double columnDpi, int viewFlag) {
  if (RGetPanicMode()) return closedPanic(stream);
  if (!stream) return kRasterOpenFailed;
  return RasterLoadError(FileLoad(stream, true, {insert, angle, type, rowDpi, columnDpi, viewFlag, false, 0}));
}

int RasterLoadView(std::FILE* stream, const GeomPoint* insert, double angle, int type, double rowDpi,
                   double columnDpi, int viewFlag, int readMode) {
  if (RGetPanicMode()) return closedPanic(stream);
  if (!stream) return kRasterOpenFailed;
  return RasterLoadError(
      FileLoad(stream, true, {insert, angle, type, rowDpi, columnDpi, viewFlag, true, readMode}));
}

int RasterFileInfo(std::FILE* stream, int* type, int32_t* rows, int32_t* columns, double* rowDpi,
                   double* columnDpi) {
  if (RGetPanicMode()) return closedPanic(stream);
  if (!stream) return kRasterOpenFailed;
  const int ok = rastImportFileInfo(stream, type, rows, columns, rowDpi, columnDpi);
  std::fclose(stream);
  return ok ? kRasterOk : kRasterLoadFailed;
}

// ---- save ---------------------------------------------------------------------------

int RasterSaveFile(const char* path, std::FILE* stream, double angle, int type) {
  return RasterLoadError(FileSave(path, stream, angle, type));
}

int RasterSaveSelection(const char* path, std::FILE* stream, int type) {
  if (RGetPanicMode()) return kRasterPanic;
  const bool owned = path && *path;
  std::FILE* f = owned ? std::fopen(path, "wb") : stream;
  if (owned && !f) return kRasterOpenFailed;
  if (!f) return RasterLoadError(kRasterBadArgument);
  TPicture *image, *selection, *tmp1, *tmp2;
  RGetAllImage(&image, &selection, &tmp1, &tmp2);
  if (!tmp1) {
    if (owned) std::fclose(f);
    return RasterLoadError(kRasterIoFailed);
  }
  bool ok = true;
  if (RGetPlotAngle() != 0) {
    TPicture* turned = rastRotateImage(tmp1, RGetPlotAngle(), nullptr, 1);
    if (turned) {
      FreeTPicture(tmp1);
      tmp1 = turned;
    } else {
      ok = false;
    }
  }
  if (ok && RGetPlotRotate()) {
    TPicture* sized = rastResizeImage(tmp1, RGetPlotNcols(), RGetPlotNrows());
    if (sized) tmp1 = sized;
    else ok = false;
  }
  if (ok) ok = rastExportImage(f, tmp1, type) != 0;
  if (owned) ok = std::fclose(f) == 0 && ok;
  else if (ok) ok = std::fflush(f) == 0;
  FreeTPicture(tmp1);
  tmp1 = nullptr;
  RSetAllImage(image, selection, nullptr, tmp2);
  RasterRedrawForeground(selection);
  if (image) {
    tmp1 = rastAllocRegisterImage(image);
    if (!tmp2) tmp2 = rastAllocRegisterImage(image);
  }
  RSetAllImage(image, selection, tmp1, tmp2);
  RSetPlotting(0);
  return RasterLoadError(ok ? kRasterOk : kRasterLoadFailed);
}

// ---- import and export wrappers -----------------------------------------------------

TPicture* rastImportImage(std::FILE* stream, int type) {
  if (!stream) {
    rastLogerr(kRasterErrNoArgument, "rastImportImage");
    return nullptr;
  }
  return ImportTPicture(stream, type);
}

TPicture* rastImportImageView(std::FILE* stream, int type) {
  if (!stream) {
    rastLogerr(kRasterErrNoArgument, "rastImportImageView");
    return nullptr;
  }
  return ImportViewTPicture(stream, type);
}

TPicture* rastImportScaleImage(std::FILE* stream, int type, double rowDpi, double columnDpi) {
  if (!stream) {
    rastLogerr(kRasterErrNoArgument, "rastImportScaleImage");
    return nullptr;
  }
  return ImportScaleTPicture(stream, type, 0, rowDpi, columnDpi, 0, 0);
}

TPicture* rastImportScaleImageView(std::FILE* stream, int type, double rowDpi, double columnDpi, int readMode) {
  if (!stream) {
    rastLogerr(kRasterErrNoArgument, "rastImportScaleImageView");
    return nullptr;
  }
  return ImportScaleViewTPicture(stream, type, 0, rowDpi, columnDpi, 0, 0, readMode);
}

int rastImportFileInfo(std::FILE* stream, int* type, int32_t* rows, int32_t* columns, double* rowDpi,
                       double* columnDpi) {
  if (!stream) {
    rastLogerr(kRasterErrNoArgument, "rastImportFileInfo");
    return 0;
  }
  return ImportFileInfo(stream, type, rows, columns, rowDpi, columnDpi);
}

int rastExportImage(std::FILE* stream, TPicture* image, int type) {
  static const char kName[] = "rastExportImage";
  if (!image) {
    rastLogerr(kRasterErrNoImage, kName);
    return 0;
  }
  if (!stream) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  return ExportTPicture(stream, image, type);
}

int rastExportImageWindow(std::FILE* stream, TPicture* image, int type, const RasterWindow* window) {
  static const char kName[] = "rastExportImageWindow";
  if (!image) {
    rastLogerr(kRasterErrNoImage, kName);
    return 0;
  }
  if (!stream) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  if (!window) {
    rastLogerr(kRasterErrNoArgument, kName);
    return 0;
  }
  using kq2r01::rastTrunc32;
  const int32_t x0 = rastTrunc32(window->x0), y0 = rastTrunc32(window->y0);
  const int32_t x1 = rastTrunc32(window->x1), y1 = rastTrunc32(window->y1);
  if (x0 < 0 || y0 < 0 || x1 > int32_t(image->columns) - 1 || y1 > int32_t(image->rows) - 1) {
    rastLogerr(kRasterErrRange, kName);
    return 0;
  }
  return ExportTPictureWindow(stream, image, type, y0, x0, y1, x1);
}

}  // extern "C"
