/*
 * qsr_file.cpp - the command layer's file commands: file types and information, the
 * work folder with the temporary and undo files, load, create, save, clear and undo
 * (by file and of a translation).
 *
 * The picture is held a quarter turn from its file: it is loaded turned by pi/2 and
 * saved turned by 3 pi/2.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "src/kq2r01/qsr/qsr.h"
#include "src/kq2r01/qsr/qsr_internal.h"
#include "src/kq2r01/rast/rast.h"

namespace {

using namespace kq2r01::qsr;

std::string gHostDir;     // the folder the host named, with its separator
std::string gWorkDir;     // the private folder under it, with its separator
std::string gTmpFile;     // gWorkDir + "qsrtmpf."
std::string gUndoFile;    // gWorkDir + "qsrundf."
// At 1, resizes and turns save an undo file first and qsr_undo may use it or reverse a
// translation; at 0 those undos do nothing.
int32_t gRectUndo = 0;
// The vector qsr_trans_undo will add to the corners, already negated; (0, 0) means nothing to
// undo.
double gTransUndo[2] = {0, 0};
int32_t gInitSw = 0;

// Accepts regular files only and does not follow a link in the last path component. The type is
// tested on the open descriptor, so it belongs to the very file that was opened.
bool readable(const std::string& path) {
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return ok;
}

// Creates the file exclusively (never through a link), closes and removes it.
bool probe(const std::string& path) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool closed = ::close(fd) == 0;
  // The unlink stands first in the condition so that the probe file is removed even when closing
  // it failed.
  return ::unlink(path.c_str()) == 0 && closed;
}

// lstat looks at the name itself, so a symbolic link is removed rather than its target;
// directories are left alone, and a missing file is no error.
void removeRegular(const std::string& path) {
  struct stat st;
  if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
}

// Drops the private folder made for an earlier host folder.
void dropWorkDir() {
  // The two files go first because rmdir removes only empty directories. Clearing gHostDir makes
  // the next qsrSetWorkFile create a new folder, even for the same host folder.
  if (gWorkDir.empty()) return;
  removeRegular(gTmpFile);
  removeRegular(gUndoFile);
  ::rmdir(gWorkDir.c_str());
  gWorkDir.clear();
  gTmpFile.clear();
  gUndoFile.clear();
  gHostDir.clear();
}

// The target must not exist yet, because O_EXCL refuses an existing name; qsrMoveFile unlinks it
// beforehand.
bool copyAcross(const char* from, const char* to) {
  const int in = ::open(from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    // A write may take less than asked: if 3000 of 4096 bytes go out, the next pass offers the
    // remaining 1096 from where it stopped.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // Each close comes before && ok, so both descriptors are closed after an error as well. A
  // failing close counts as a failed copy, since a delayed write error can surface there.
  ok = ::close(in) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  if (!ok) ::unlink(to);
  return ok;
}

// The raster flag follows the slot: a failed load that emptied the slot clears it.
void followSlot() { qsrSetRaster(RGetMainImage() ? 1 : 0); }

double setting(int n) {
  double v = 0;
  qsrgget(n, &v);
  return v;
}

}  // namespace

extern "C" {

int qsrRIOtoQSR(int type) { return type == 5 ? 1 : type == 10 ? 2 : -1; }
int qsrQSRtoRIO(int type) { return type == 1 ? 5 : type == 2 ? 10 : -1; }

int qsr_get_file_type(int32_t* type) {
  if (!type) return 15101;
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return 1;
  qsrgget(13, type);
  return 0;
}

// Changes the format qsr_save_f will write; the raster itself is untouched.
int qsr_set_file_type(int type) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return 1;
  if (type != 1 && type != 2) return 15201;
  qsrgset(13, type);
  return 0;
}

// Each output may be null, and none is written until the header has been read and its type
// accepted. Index 0 holds rows and index 1 columns, because the quarter turn on loading makes the
// file's rows the picture's width.
int qsr_file_info(const char* path, double size[2], int32_t pixels[2], double dpi[2], int32_t* type) {
  if (!path) return 14201;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return 14202;
  int rio = 0;
  int32_t rows = 0, columns = 0;
  double rowDpi = 0, columnDpi = 0;
  if (RasterFileInfo(f, &rio, &rows, &columns, &rowDpi, &columnDpi) != 0) return 14203;
  const int t = qsrRIOtoQSR(rio);
  if (t < 0) return 14203;
  const int32_t px[2] = {rows, columns};
  const double d[2] = {rowDpi, columnDpi};
  if (type) *type = t;
  for (int i = 0; i < 2; ++i) {
    if (pixels) pixels[i] = px[i];
    if (dpi) dpi[i] = d[i];
    // Pixels over dots per inch times 25.4 gives millimetres: 800 pixels at 400 dpi are 50.8 mm. A
    // resolution of zero or less gives 0 instead of a division.
    if (size) size[i] = d[i] > 0 ? px[i] / d[i] * 25.4 : 0.0;
  }
  return 0;
}

int qsr_rast_info(const char* path, double size[2], int32_t pixels[2], double dpi[2]) {
  const int r = qsr_file_info(path, size, pixels, dpi, nullptr);
  // Shifts the codes of qsr_file_info into this command's own range: 14203 becomes 14103.
  return r ? r - 100 : 0;
}

int qsr_info(double size[2], int32_t pixels[2], double dpi[2], int32_t* type) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return 1;
  double w = 0, h = 0, rowDpi = 0, columnDpi = 0, bounds[4];
  GeomPoint insert{};
  RGetRasterStatus(&w, &h, &rowDpi, &columnDpi, &insert, bounds);
  if (pixels) {
    pixels[0] = int32_t(truncInt(w));
    pixels[1] = int32_t(truncInt(h));
  }
  if (dpi) {
    // Here index 0 is the horizontal direction, so it takes the column resolution, and the sizes
    // below are paired the same way.
    dpi[0] = columnDpi;
    dpi[1] = rowDpi;
  }
  if (size) {
    size[0] = columnDpi > 0 ? w / columnDpi * 25.4 : 0.0;
    size[1] = rowDpi > 0 ? h / rowDpi * 25.4 : 0.0;
  }
  if (type) qsrgget(13, type);
  return 0;
}

int qsr_max_info(GeomPoint* lowerLeft, GeomPoint* upperRight, double* scale, double* dpi) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return 1;
  if (lowerLeft) *lowerLeft = {setting(3), setting(4)};
  if (upperRight) *upperRight = {setting(5), setting(6)};
  // Reports the x scale and the column resolution; the y values, settings 8 and 10, are not
  // returned.
  if (scale) *scale = setting(7);
  if (dpi) *dpi = setting(9);
  return 0;
}

int qsr_rast_point(const GeomPoint* model, GeomPoint* pixel) {
  if (qsrCheckEditViewID() != 0) return 4;
  // Preset so that a caller sees (-1, -1) when there is no raster or no model point; a failed view
  // check leaves the point as it was.
  if (pixel) *pixel = {-1.0, -1.0};
  if (!qsrRaster()) return 1;
  if (!model || !pixel) return 1;
  qsrVector2RasterPoint(model, pixel);
  return 0;
}

int qsr_display_scale(double scale) {
  if (!qsrRaster()) return 1;
  if (!(scale > 0)) return 16101;
  double rate = 0;
  qsrgget(11, &rate);
  // The lower-left corner stays fixed and the upper-right one follows from pixels times scale over
  // resolution and rate: 800 pixels at 400 dpi with scale 10 and rate 1 span 20 model units.
  qsrgset(5, setting(3) + scale * setting(1) / setting(9) / rate);
  qsrgset(6, setting(4) + scale * setting(2) / setting(10) / rate);
  qsrgset(7, scale);
  qsrgset(8, scale);
  return 0;
}

int qsr_rast_env(double x, const char* folder) {
  if (qsrCheckEditViewID() != 0) return 4;
  qsrInitVRrate(x);
  // Undo is switched on before the folder is tried and stays on if that fails.
  gRectUndo = 1;
  return qsrSetWorkFile(folder);
}

int qsrSetWorkFile(const char* folder) {
  std::string dir = folder ? folder : "./";
  if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
  // The stored file names run 19 characters past dir, and the getters below copy them into
  // callers' buffers, such as the 300 characters in qsr_rot_90. Raising the limit means checking
  // those buffers.
  if (dir.size() > size_t(kMaxWorkDir)) return 11111;
  // A private folder per host folder, made exclusively with mode 0700 (mkdtemp); it
  // is kept while the host names the same folder.
  struct stat st;
  // The folder is reused only while it still exists as a directory; one deleted in the meantime is
  // made anew.
  if (dir != gHostDir || gWorkDir.empty() || ::lstat(gWorkDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    dropWorkDir();
    std::string tmpl = dir + "qsr.XXXXXX";
    // mkdtemp writes the chosen name over the X characters in place, so tmpl holds the real folder
    // afterwards.
    if (!::mkdtemp(tmpl.data())) return 11111;
    // A process that ends without releasing the raster leaves no private folder behind.
    static const bool atExit = std::atexit([] {
      // Raster undo files may lie in the private folder, so they are removed before dropWorkDir
      // tries rmdir. The static variable registers the handler once per process.
      RasterRemoveUndoTmporary();
      dropWorkDir();
    }) == 0;
    (void)atExit;
    gHostDir = dir;
    gWorkDir = tmpl + "/";
    gTmpFile = gWorkDir + "qsrtmpf.";
    gUndoFile = gWorkDir + "qsrundf.";
    // Before the raster side is initialised there is nothing to tell; qsrInitRasterDB passes the
    // path on later.
    if (gInitSw) RSetTmpAreaPath(gWorkDir.c_str());
  }
  // Runs on every call, also when the folder is kept. Probing unlinks the name first, so naming
  // the same folder again discards a saved undo file.
  if (!probe(gTmpFile)) return 11111;
  if (!probe(gUndoFile)) return 11112;
  return 0;
}

// Copies without a length, so the buffer must hold the whole name and its terminator. The result
// is an empty string while no work folder is set. The two getters below share these terms.
int qsrGetTmpFile(char* out) {
  if (out) std::strcpy(out, gTmpFile.c_str());
  return 0;
}
int qsrGetUndoFile(char* out) {
  if (out) std::strcpy(out, gUndoFile.c_str());
  return 0;
}
int qsrGetWorkDir(char* out) {
  if (out) std::strcpy(out, gWorkDir.c_str());
  return 0;
}
void qsrTmpfileRemove(void) { removeRegular(gTmpFile); }
void qsrUndofileRemove(void) { removeRegular(gUndoFile); }

int qsrMoveFile(const char* from, const char* to) {
  if (!from || !to || std::strcmp(from, to) == 0) return -1;
  if (!readable(from)) return -1;
  struct stat st;
  if (::lstat(to, &st) == 0 && S_ISDIR(st.st_mode)) return -1;
  // rename replaces an existing target in one step. Only a move between file systems falls through
  // to copying, and there the source is deleted after the copy has succeeded.
  if (::rename(from, to) == 0) return 0;
  if (errno != EXDEV) return -1;
  ::unlink(to);
  if (!copyAcross(from, to)) return -1;
  return ::unlink(from) == 0 ? 0 : -1;
}

int qsrInitRasterDB(void) {
  if (gInitSw) return 0;
  gInitSw = 1;
  // The current view is remembered and put back, so the raster set-up does not leave another one
  // selected.
  const int view = qsrViewID();
  if (RasterInitDrawable(1, 1, "") != 0) return -1;
  // Undo files of the editing interface go to the private folder, not the current one.
  if (!gWorkDir.empty()) RSetTmpAreaPath(gWorkDir.c_str());
  qsrSetViewID(view);
  return 0;
}

// Loads pixels only. The caller must follow a success with qsrloadset and, after a failure, bring
// the raster flag in line with the slot.
int qsrLoadFile(const char* path) {
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return -1;
  const GeomPoint insert{0, 0};
  return RasterLoadIrast(f, &insert, kLoadAngle, 0, 0, 0, 0) == 0 ? 0 : -1;
}

int qsrloadset(const GeomPoint* corner, double xScale, double yScale) {
  int32_t type = 0;
  // The file type is carried across the clear and written back at the end; callers that want
  // another type set it afterwards.
  qsrgget(13, &type);
  qsrClearGlobal();
  double w = 0, h = 0, rowDpi = 0, columnDpi = 0, bounds[4];
  GeomPoint insert{};
  RGetRasterStatus(&w, &h, &rowDpi, &columnDpi, &insert, bounds);
  double rate = 0;
  // Read after the clear, so the computation relies on qsrClearGlobal leaving setting 11 in place.
  qsrgget(11, &rate);
  qsrgset(1, w);
  qsrgset(2, h);
  qsrgset(3, corner->x);
  qsrgset(4, corner->y);
  // The far corner is derived, not passed in: width uses the x scale and column resolution, height
  // the y scale and row resolution. qsr_rot_90 depends on this when it swaps the scales.
  qsrgset(5, corner->x + w * xScale / columnDpi / rate);
  qsrgset(6, corner->y + h * yScale / rowDpi / rate);
  qsrgset(7, xScale);
  qsrgset(8, yScale);
  qsrgset(9, columnDpi);
  qsrgset(10, rowDpi);
  qsrgset(13, type);
  return 0;
}

static int ended(int r) {
  qsr_end();
  return r;
}

int qsr_create(const GeomPoint* corner, const double size[2], double scale) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!corner) return ended(21102);
  if (!size) return ended(21103);
  if (!(scale > 0)) return ended(21106);
  // The added 0.5 makes the later truncation round to the nearest pixel: 100.6 becomes 101.1 and
  // then 101.
  const double px[2] = {size[0] * kPixelsPerMm + 0.5, size[1] * kPixelsPerMm + 0.5};
  if (qsrInitRasterDB() != 0) return ended(21112);
  // Both sides are tested against the minimum before either meets the maximum, so a raster too
  // small one way and too large the other reports 21104. The negated test also stops NaN before
  // truncInt sees it.
  for (double p : px)
    if (!(p >= kMinCreatePixels)) return ended(21104);
  for (double p : px)
    if (truncInt(p) > kMaxPixels) return ended(21105);
  if (!qsrRaster()) RasterPanicClear();
  const GeomPoint insert{0, 0};
  if (RasterCreate(double(truncInt(px[0])), double(truncInt(px[1])), &insert, 400.0, 400.0, 0) != 0) {
    followSlot();
    return ended(21111);
  }
  qsrloadset(corner, scale, scale);
  // Has to follow qsrloadset, which would otherwise carry the previous raster's type over to the
  // new one.
  qsrgset(13, 1);
  qsrSetRaster(1);
  return ended(0);
}

int qsr_load_f(const char* path, const GeomPoint* corner, double scale) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!path) return ended(22102);
  if (!corner) return ended(22103);
  if (!(scale > 0)) return ended(22104);
  // A load into an empty edit view leaves the editing interface's panic mode.
  if (!qsrRaster()) RasterPanicClear();
  int32_t pixels[2] = {0, 0}, type = 0;
  // The header is checked before loading, so a file of unknown type or unusable size is refused
  // without disturbing a raster being edited.
  if (qsr_file_info(path, nullptr, pixels, nullptr, &type) != 0) return ended(22131);
  if (pixels[0] > kMaxPixels || pixels[1] > kMaxPixels || pixels[0] < 1 || pixels[1] < 1) return ended(22132);
  if (qsrInitRasterDB() != 0) return ended(22112);
  if (qsrLoadFile(path) != 0) {
    followSlot();
    return ended(22111);
  }
  qsrloadset(corner, scale, scale);
  // Replaces the type qsrloadset carried over, so that a later save uses the format of the loaded
  // file.
  qsrgset(13, type);
  qsrSetRaster(1);
  return ended(0);
}

int qsr_save_f(const char* path) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return ended(1);
  if (!path) return ended(22201);
  int32_t type = 0;
  qsrgget(13, &type);
  const int rio = qsrQSRtoRIO(type);
  if (rio < 0) return ended(22211);
  // Together with the quarter turn on loading, the save angle completes a full turn, so the file
  // comes out in its original orientation.
  if (RasterSaveFile(path, nullptr, kSaveAngle, rio) != 0) return ended(22211);
  int32_t pixels[2];
  // Reads the header back from the written file; a save counts as done only if that succeeds.
  if (qsr_rast_info(path, nullptr, pixels, nullptr) != 0) return ended(22211);
  return ended(0);
}

int qsr_clear(void) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return ended(1);
  // The flag and settings are reset after the raster is released, so later commands return 1.
  // Dropping the work folder below also deletes any saved undo file.
  RasterDestory();
  qsrSetRaster(0);
  qsrClearGlobal();
  // Releasing the edited raster also leaves the editing interface's panic mode, and
  // the private work folder goes (the next load or create names its folder again).
  RasterPanicClear();
  dropWorkDir();
  return ended(0);
}

int qsr_undo(void) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return 1;
  // Any open command is ended before the saved command code selects the kind of undo.
  qsr_end();
  switch (qsrSaveCommand()) {
    case 431:
    case 432:
    case 442:
    // With undo switched off the result is still 0, although nothing is restored.
    case 443: return gRectUndo == 1 ? qsrUndoByFile() : 0;
    case 441: return gRectUndo == 1 ? qsr_trans_undo() : 0;
    default: return RasterUndo() == 0 ? 0 : 36111;
  }
}

int qsr_undo_mode(const char* text) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!text) return 36201;
  const int v = qsrGetOnOffString(text);
  // A negative value marks text that is neither on nor off; 0 is valid and switches undo off.
  if (v < 0) return 36202;
  gRectUndo = v;
  return 0;
}

void qsrSetRectUndo(int flag) { gRectUndo = flag; }
int qsrRectUndo(void) { return gRectUndo; }

int qsrSaveUndoFile(void) {
  if (gUndoFile.empty()) return 36121;
  removeRegular(gUndoFile);
  if (RasterSaveFile(gUndoFile.c_str(), nullptr, kSaveAngle, 5) != 0) {
    removeRegular(gUndoFile);
    return 36121;
  }
  // The undo file and the undo settings form a pair. The settings are copied only once the file is
  // written, so a failed save leaves the old copy for qsrUndoByFile to restore.
  qsrSaveUndoGlobal();
  return 0;
}

// Swaps the current and the saved state: the undo file is moved aside, the current raster is saved
// under its name, and the older one is loaded. A second call therefore brings back what the first
// one undid.
int qsrUndoByFile(void) {
  if (!readable(gUndoFile)) return 36122;
  qsrTmpfileRemove();
  // Has to precede qsrSaveUndoFile, which deletes and rewrites the undo name.
  if (qsrMoveFile(gUndoFile.c_str(), gTmpFile.c_str()) != 0) return 36124;
  double corner[2], scale[2];
  // Read now because qsrSaveUndoFile overwrites the undo settings with the current ones.
  qsrgundoget(3, &corner[0]);
  qsrgundoget(4, &corner[1]);
  qsrgundoget(7, &scale[0]);
  qsrgundoget(8, &scale[1]);
  int32_t undoType = 0;
  qsrgundoget(13, &undoType);
  // The undo copy of the settings before it is replaced by the current ones.
  double undoSettings[10];
  for (int i = 0; i < 10; ++i) qsrgundoget(i + 1, &undoSettings[i]);
  if (const int r = qsrSaveUndoFile()) {
    // The earlier state goes back under the undo name: nothing is lost.
    qsrMoveFile(gTmpFile.c_str(), gUndoFile.c_str());
    return r;
  }
  int r = 0;
  if (!readable(gTmpFile) || qsrLoadFile(gTmpFile.c_str()) != 0) {
    r = 36123;
    followSlot();
    // The raster and its settings stay; the undo file holds the earlier state again.
    removeRegular(gUndoFile);
    qsrMoveFile(gTmpFile.c_str(), gUndoFile.c_str());
    int32_t type = 0;
    qsrgget(13, &type);
    double mine[10];
    for (int i = 0; i < 10; ++i) qsrgget(i + 1, &mine[i]);
    // qsrSaveUndoGlobal copies from the live settings, so the old undo values are placed there for
    // a moment, saved, and then replaced by the values kept in mine and type.
    for (int i = 0; i < 10; ++i) qsrgset(i + 1, undoSettings[i]);
    qsrgset(13, undoType);
    qsrSaveUndoGlobal();
    for (int i = 0; i < 10; ++i) qsrgset(i + 1, mine[i]);
    qsrgset(13, type);
  } else {
    const GeomPoint c{corner[0], corner[1]};
    int32_t type = 0;
    // The current file type is kept through a successful undo; undoType serves only the failure
    // branch above.
    qsrgget(13, &type);
    qsrloadset(&c, scale[0], scale[1]);
    qsrgset(13, type);
  }
  qsrTmpfileRemove();
  return r;
}

int qsr_trans_undo(void) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (gTransUndo[0] != 0 || gTransUndo[1] != 0) {
    qsrgset(3, setting(3) + gTransUndo[0]);
    qsrgset(5, setting(5) + gTransUndo[0]);
    qsrgset(4, setting(4) + gTransUndo[1]);
    qsrgset(6, setting(6) + gTransUndo[1]);
    // Flipping the sign turns the next undo into a redo: after a move by 5 the stored -5 is added
    // and becomes 5, which the following call adds again.
    gTransUndo[0] = -gTransUndo[0];
    gTransUndo[1] = -gTransUndo[1];
  }
  qsr_end();
  return 0;
}

void qsrSetTransUndo(double dx, double dy) {
  gTransUndo[0] = dx;
  gTransUndo[1] = dy;
}

}  // extern "C"
