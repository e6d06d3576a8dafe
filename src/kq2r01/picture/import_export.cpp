/*
 * import_export.cpp - raster files into pictures and pictures into raster files.
 *
 *   ImportTPicture, ImportViewTPicture                a whole file into a new picture
 *   ImportScaleTPicture, ImportScaleViewTPicture      rescaled to a target resolution
 *   ImportRotateTPicture                              not supported
 *   ImportFileInfo                                    type, size and resolutions
 *   ExportTPicture, ExportTPictureWindow, DumpTPicture a picture or a window into a file
 *   logRioError                                       raster file errors as engine errors
 *
 * Reading goes through a stream over the caller's open C file and a raster control
 * block: each row comes as an sline and is painted black into the picture; the file's
 * orientation is applied afterwards by mirrors. A mirror leaves the content aligned to
 * the far end of the tile-rounded size, so an import moves it back and cuts the picture
 * to the file's true size: the picture has exactly the rows and columns the file
 * information reports, and model positions taken from it do not shift.
 *
 * Size limits: a picture row holds at most 32767 columns (runs are 16-bit), while the
 * raster files can describe up to 65534 or 65535. Every import refuses a file whose rows
 * or columns, or whose scaled rows or columns, lie outside 1..32767 with error 9 before
 * anything is allocated.
 *
 * Writing goes row by row from the picture's runs; a row that cannot be written (a full
 * disk) fails the export with error 17; a file whose last rows, directory or buffers
 * could not be written when it is closed fails it with error 15, as does a stream that
 * cannot be flushed at close. The native format written carries 38 zero
 * bytes of extra header data.
 */
#include "src/kq2r01/picture/import_export.h"

#include <cmath>
#include <cstdio>

#include "src/kq2r01/picture/mirror.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/translate.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/rio/rio.h"

namespace {

constexpr int32_t kMaxSide = 32767;
constexpr int kExtraHeaderBytes = 38;

bool sideOk(int64_t n) { return n >= 1 && n <= kMaxSide; }

// An open stream and RCB for reading, closed on every way out.
struct Reader {
  Stream* stream = nullptr;
  RCB* rcb = nullptr;
  ~Reader() {
    if (rcb) rioClose(rcb);
    if (stream) stream_close(stream);
  }
  bool open(FILE* file, int type, const char* name) {
    if (!file) {
      rastLogerr(kRasterErrNoArgument, name);
      return false;
    }
    stream = stream_open(file, "r");
    if (!stream) return false;
    int32_t error = 0;
    rcb = rioOpenRead(stream, type, &error);
    if (!rcb) {
      logRioError(error ? error : kRioBadType, name);
      return false;
    }
    return true;
  }
};

// After the orientation step: moves content that a mirror aligned to the far end of
// the tile-rounded size back to the origin and cuts the picture to rows x columns.
bool cutToSize(TPicture* p, uint32_t rows, uint32_t columns) {
  tpPictureChanged(p);
  const int dx = static_cast<int>(p->columns) - static_cast<int>(columns);
  const int dy = static_cast<int>(p->rows) - static_cast<int>(rows);
  if (dx < 0 || dy < 0) return false;
  if ((dx || dy) && !TranslateTPicture(p, -dx, -dy)) return false;
  p->rows = rows;
  p->columns = columns;
  return tpClearPadding(p) != 0;
}

// The end of an import: the RCB's error decides; then the orientation. The picture is
// returned, or freed and null.
TPicture* finishImport(Reader& r, TPicture* p, bool painted, const char* name) {
  const int32_t error = rio_get_error(r.rcb);
  if (painted && (error == kRioOk || error == kRioEOP)) {
    const int orientation = rio_get_orientation(r.rcb);
    const uint32_t rows = (orientation & 1) ? p->columns : p->rows;
    const uint32_t columns = (orientation & 1) ? p->rows : p->columns;
    if (ComplexTileSwapTPicture(p, orientation) == 0 && cutToSize(p, rows, columns)) return p;
  } else if (painted) {
    logRioError(error, name);
  }
  FreeTPicture(p);
  return nullptr;
}

TPicture* importWhole(FILE* file, int type, const char* name) {
  Reader r;
  if (!r.open(file, type, name)) return nullptr;
  const int32_t rows = rio_get_rows_limit(r.rcb), cols = rio_get_column_limit(r.rcb);
  if (!sideOk(rows) || !sideOk(cols)) {
    rastLogerr(kRasterErrSize, name);
    return nullptr;
  }
  TPicture* p = AllocTPicture(static_cast<uint32_t>(rows), static_cast<uint32_t>(cols));
  if (!p) {
    rastLogerr(kRasterErrMemory, name);
    return nullptr;
  }
  p->xres = static_cast<float>(rio_get_xres(r.rcb));
  p->yres = static_cast<float>(rio_get_yres(r.rcb));
  bool painted = true;
  for (int32_t i = 0; i < rows; ++i) {
    sline* s = rioReadRasterSline(r.rcb);
    if (!s) break;
    if (!WriteColorReversalTableTPicture(p, i, s, 1)) {
      rastLogerr(kRasterErrMemory, name);
      painted = false;
      break;
    }
    rioRotateSline(r.rcb);
  }
  return finishImport(r, p, painted, name);
}

// Scaled import; view selects the view form (rounded sizes, counter rows, read mode).
TPicture* importScaled(FILE* file, int type, int flag, double ty, double tx, bool view, int mode,
                       const char* name) {
  Reader r;
  if (!r.open(file, type, name)) return nullptr;
  if (flag != 0) {
    rastLogerr(kRasterErrNotSupported, name);
    return nullptr;
  }
  const int32_t rows = rio_get_rows_limit(r.rcb), cols = rio_get_column_limit(r.rcb);
  if (!sideOk(rows) || !sideOk(cols)) {
    rastLogerr(kRasterErrSize, name);
    return nullptr;
  }
  const double xr = rio_get_xres(r.rcb), yr = rio_get_yres(r.rcb);
  double sx = 1, sy = 1;
  int64_t newCols = cols, newRows = rows;
  if (xr != 0 && yr != 0) {
    sx = tx / xr;
    sy = ty / yr;
    if (view) {
      newCols = (static_cast<int64_t>(cols * sx * 256) + 255) / 256;
      newRows = (static_cast<int64_t>(rows * sy * 256) + 255) / 256;
    } else {
      const double c = cols * sx, w = rows * sy;
      newCols = static_cast<int64_t>(c) + (c != std::floor(c) ? 1 : 0);
      newRows = static_cast<int64_t>(w) + (w != std::floor(w) ? 1 : 0);
    }
  }
  if (!sideOk(newRows) || !sideOk(newCols) || !(sx > 0) || !(sy > 0)) {
    rastLogerr(kRasterErrSize, name);
    return nullptr;
  }
  const int factor = static_cast<int>(sx * 32768);
  TPicture* p = AllocTPicture(static_cast<uint32_t>(newRows), static_cast<uint32_t>(newCols));
  if (!p) {
    rastLogerr(kRasterErrMemory, name);
    return nullptr;
  }
  p->xres = static_cast<float>(tx);
  p->yres = static_cast<float>(ty);
  const bool widthChanges = newCols != cols, narrower = newCols < cols;
  const bool orMode = view && mode == 1 && newRows < rows;
  sline* scaled = nullptr;
  sline* packed = nullptr;
  sline* acc = nullptr;
  sline* merged = nullptr;
  bool painted = true;
  if (widthChanges || orMode) {
    scaled = alloc_sline(cols + 2);
    packed = alloc_sline(cols + 2);
    acc = alloc_sline(cols + 2);
    merged = alloc_sline(cols + 2);
    painted = scaled && packed && acc && merged;
  }
  auto columnsOf = [&](sline* s) -> sline* {
    if (!widthChanges) return s;
    copy_sline(s, scaled);
    scale_sline(scaled, factor);
    if (!narrower) return scaled;
    pack_sline(scaled, packed);
    return packed;
  };
  int i = 0;
  double a = 0, b = 0;
  int64_t k = 0;
  if (acc) acc[0] = acc[1] = -1;
  for (int32_t j = 0; painted && j < rows; ++j) {
    sline* s = rioReadRasterSline(r.rcb);
    if (!s) break;
    if (view) {
      k += newRows;
      if (k >= rows) {
        if (orMode) {
          or_sline(acc, s, merged);
          s = merged;
          acc[0] = acc[1] = -1;
        }
        sline* row = columnsOf(s);
        while (painted && k >= rows) {
          painted = WriteColorReversalTableTPicture(p, i++, row, 1) != 0;
          k -= rows;
        }
      } else if (orMode) {
        or_sline(acc, s, merged);
        copy_sline(merged, acc);
      }
    } else {
      sline* row = columnsOf(s);
      if (newRows < rows) {
        painted = WriteColorReversalTableTPicture(p, static_cast<int>(a), row, 1) != 0;
        a += sy;
      } else if (newRows == rows) {
        painted = WriteColorReversalTableTPicture(p, i++, row, 1) != 0;
      } else {
        while (painted && b < 1 && i < newRows) {
          painted = WriteColorReversalTableTPicture(p, i++, row, 1) != 0;
          b += 1 / sy;
        }
        b -= 1;
      }
    }
    if (!painted) rastLogerr(kRasterErrMemory, name);
    rioRotateSline(r.rcb);
  }
  free_sline(scaled);
  free_sline(packed);
  free_sline(acc);
  free_sline(merged);
  return finishImport(r, p, painted, name);
}

}  // namespace

extern "C" {

/* logRioError: logs the engine error for a raster file error under name; success and
 * the end of a page log nothing. */
void logRioError(int32_t error, const char* name) {
  int32_t code;
  switch (error) {
    case kRioOk:
    case kRioEOP:
      return;
    case kRioBadType:
    case kRioBadHeader:
      code = kRasterErrFormat;
      break;
    case kRioNoMemory:
      code = kRasterErrMemory;
      break;
    case kRioStreamIO:
    case kRioUnexpectedEOF:
      code = kRasterErrStream;
      break;
    case kRioBadData:
      code = kRasterErrData;
      break;
    case kRioBadColumns:
    case kRioBadRows:
      code = kRasterErrSize;
      break;
    case kRioNotImplemented:
      code = kRasterErrNotSupported;
      break;
    default:
      code = kRasterErrIoOther;
      break;
  }
  rastLogerr(code, name);
}

/* ImportTPicture: reads a whole raster file (format type 0 recognises it) into a new
 * picture of the file's size and resolutions, turned by the file's orientation. Null on
 * failure, with the engine error logged (9 for a size outside 1..32767). */
TPicture* ImportTPicture(FILE* file, int type) { return importWhole(file, type, "ImportTPicture"); }

TPicture* ImportViewTPicture(FILE* file, int type) { return importWhole(file, type, "ImportTPicture"); }

/* ImportScaleTPicture: as ImportTPicture, scaled per direction by target resolution /
 * file resolution (1 when the file has none); the picture gets the target resolutions.
 * A non-zero flag is refused with error 10. */
TPicture* ImportScaleTPicture(FILE* file, int type, int flag, double ydpi, double xdpi, int, int) {
  return importScaled(file, type, flag, ydpi, xdpi, false, 0, "ImportScaleTPicture");
}

/* ImportScaleViewTPicture: the view form: rows reduced by sampling (mode 0) or by
 * OR-merging (mode 1). */
TPicture* ImportScaleViewTPicture(FILE* file, int type, int flag, double ydpi, double xdpi, int, int,
                                  int mode) {
  return importScaled(file, type, flag, ydpi, xdpi, true, mode, "ImportScaleViewTPicture");
}

TPicture* ImportRotateTPicture(FILE*, int, double) {
  rastLogerr(kRasterErrNotSupported, "ImportRotateTPicture");
  return nullptr;
}

/* ImportFileInfo: the format type, rows, columns and resolutions of a file (exchanged
 * for an orientation that transposes). 1, or 0 with the mapped error. */
int ImportFileInfo(FILE* file, int* type, int32_t* rows, int32_t* columns, double* ydpi, double* xdpi) {
  if (!type || (!rows && !columns && !ydpi && !xdpi)) return 0;
  Reader r;
  if (!r.open(file, 0, "ImportFileInfo")) return 0;
  *type = r.rcb->intype;
  const bool swap = rio_get_orientation(r.rcb) & 1;
  const int32_t R = rio_get_rows_limit(r.rcb), C = rio_get_column_limit(r.rcb);
  const double X = rio_get_xres(r.rcb), Y = rio_get_yres(r.rcb);
  if (rows) *rows = swap ? C : R;
  if (columns) *columns = swap ? R : C;
  if (ydpi) *ydpi = swap ? X : Y;
  if (xdpi) *xdpi = swap ? Y : X;
  return 1;
}

/* ExportTPictureWindow: writes rows r0..r1, columns c0..c1 of the picture as a raster
 * file of the type, runs counted from column c0. 1, or 0: the mapped raster file error,
 * or error 15 when the stream cannot be closed. */
int ExportTPictureWindow(FILE* file, TPicture* picture, int type, int r0, int c0, int r1, int c1) {
  static const char* const name = "ExportTPictureWindow";
  if (!file || !picture) {
    rastLogerr(kRasterErrNoArgument, name);
    return 0;
  }
  if (r0 < 0 || c0 < 0 || r1 < r0 || c1 < c0 || c1 - c0 + 1 > kMaxSide) {
    rastLogerr(kRasterErrSize, name);
    return 0;
  }
  Stream* stream = stream_open(file, "w");
  if (!stream) return 0;
  int32_t error = 0;
  RCB* rcb = rioOpenWrite(stream, c1 - c0 + 1, type, &error);
  if (!rcb) {
    logRioError(error ? error : kRioBadType, name);
    stream_close(stream);
    return 0;
  }
  rio_set_rows_limit(rcb, r1 - r0 + 1);
  rio_set_xres(rcb, picture->xres);
  rio_set_yres(rcb, picture->yres);
  static const uint8_t zeros[kExtraHeaderBytes] = {};
  rio_set_third_party_data(rcb, kExtraHeaderBytes, zeros);
  for (int row = r0; row <= r1; ++row) {
    sline* s = rio_get_cur_sline(rcb);
    ReadTPictureColorReversalTable(picture, row, s, c0, c1, nullptr);
    if (c0 != 0) translate_sline(s, -c0);
    error = rioWriteRasterSline(rcb);
    if (error) {
      logRioError(error, name);
      rioClose(rcb);
      stream_close(stream);
      return 0;
    }
    rioRotateSline(rcb);
  }
  error = rioClose(rcb);
  const int closed = stream_close(stream);
  // What the file's last rows, header or end of page could not write is a failed close
  // (error 15), like a stream that cannot be flushed; other closing failures keep their
  // own engine errors.
  if (error && error != kRioEOP && error != kRioStreamIO) {
    logRioError(error, name);
    return 0;
  }
  if (error == kRioStreamIO || !closed) {
    rastLogerr(kRasterErrClose, name);
    return 0;
  }
  return 1;
}

/* ExportTPicture: the whole picture. */
int ExportTPicture(FILE* file, TPicture* picture, int type) {
  if (!picture || picture->rows == 0 || picture->columns == 0) {
    rastLogerr(kRasterErrSize, "ExportTPictureWindow");
    return 0;
  }
  return ExportTPictureWindow(file, picture, type, 0, 0, static_cast<int>(picture->rows) - 1,
                              static_cast<int>(picture->columns) - 1);
}

/* DumpTPicture: writes the picture as a native run file at path (a debugging aid). 1,
 * or 0 when the file cannot be created or written. */
int DumpTPicture(TPicture* picture, const char* path) {
  FILE* f = path ? std::fopen(path, "wb") : nullptr;
  if (!f) return 0;
  const int ok = ExportTPicture(f, picture, kRioTypeRNL);
  return (std::fclose(f) == 0 && ok) ? 1 : 0;
}

}  // extern "C"
