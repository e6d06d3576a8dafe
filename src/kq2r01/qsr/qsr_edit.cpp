/*
 * qsr_edit.cpp - whole-raster commands: translation of the raster's place in the model
 * and turns by multiples of 90 degrees (through the temporary file).
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "src/kq2r01/qsr/qsr.h"
#include "src/kq2r01/rast/rast.h"

namespace {

// Settings are numbered as qsrloadset fills them: 1 and 2 size in pixels, 3 and 4 lower-left
// corner, 5 and 6 upper-right corner, 7 and 8 scales, 9 and 10 resolutions, x before y.
double setting(int n) {
  double v = 0;
  qsrgget(n, &v);
  return v;
}

// Closes the command with qsr_end on success and failure alike and passes the result through. The
// view check returns 4 without it.
int ended(int r) {
  qsr_end();
  return r;
}

}  // namespace

extern "C" {

int qsr_erase(void) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return ended(1);
  if (!qsrPick()) return ended(2);
  if (RasterErase() != 0) return ended(31111);
  RasterPasteClear();
  return ended(0);
}

// A zero vector counts as success without touching the raster.
static int moveOrCopy(const double d[2], bool copy) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return ended(1);
  if (!qsrPick()) return ended(2);
  if (!d) return ended(copy ? 31301 : 31201);
  if (d[0] == 0 && d[1] == 0) return ended(0);
  double dx = 0, dy = 0;
  qsrVector2Rasterlength(&d[0], &dx);
  qsrVector2RasterlengthY(&d[1], &dy);
  // Rows grow downward, so an upward model move needs a negative row offset: 10 rows up becomes
  // (0, -10).
  const GeomPoint from{0, 0}, to{dx, -dy};
  const int r = copy ? RasterCopy(&from, &to) : RasterMove(&from, &to);
  return ended(r == 0 ? 0 : copy ? 31311 : 31211);
}

int qsr_move(const double d[2]) { return moveOrCopy(d, false); }
int qsr_copy(const double d[2]) { return moveOrCopy(d, true); }

int qsr_allmove(const double d[2]) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return 1;
  if (!d) return 31201;
  if (d[0] == 0 && d[1] == 0) return 0;
  // Everything is selected first, and the pick flag is set by hand because qsr_move refuses to run
  // without it. Failures from the selection or the move come back as -1, which qsr_size maps to
  // its own code.
  qsrpickSetMode(3);
  qsrpickSetMode(7);
  if (qsrpickAll() != 0) return -1;
  qsrSetPick(1);
  return qsr_move(d) == 0 ? 0 : -1;
}

int qsr_size(const GeomPoint* c1, const GeomPoint* c2) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return ended(1);
  if (!c1) return ended(44201);
  if (!c2) return ended(44202);
  if (qsrRectUndo() == 1) qsrSaveUndoFile();
  const GeomPoint lo{std::fmin(c1->x, c2->x), std::fmin(c1->y, c2->y)};
  const double wm = std::fabs(c1->x - c2->x), hm = std::fabs(c1->y - c2->y);
  double w = 0, h = 0;
  qsrVector2Rasterlength(&wm, &w);
  qsrVector2RasterlengthY(&hm, &h);  // heights use the y scale and the row resolution
  // Written as negated comparisons so that NaN is refused too.
  if (!(w >= 8) || !(h >= 8)) return ended(44204);
  if (w > 32767 || h > 32767) return ended(44205);
  double before[2] = {0, 0}, after[2] = {0, 0};
  const double cur[2] = {setting(3), setting(4)}, now[2] = {lo.x, lo.y};
  // The axes are handled separately. A corner moving right or up shifts the content before the
  // resize, one moving left or down shifts it afterwards, when the room exists. With the old
  // corner at x = 100, a new one at 130 gives before = -30, and one at 80 gives after = 20.
  for (int i = 0; i < 2; ++i) {
    if (now[i] < cur[i]) after[i] = cur[i] - now[i];
    else before[i] = cur[i] - now[i];
  }
  int r = 0;
  bool moved = false;
  if (before[0] != 0 || before[1] != 0) {
    if (qsr_allmove(before) != 0) return ended(44213);
    moved = true;
  }
  const double wi = std::trunc(w), hi = std::trunc(h);
  if (wi != setting(1) || hi != setting(2)) {
    if (RasterResize(hi, wi) != 0) r = 44211;
  }
  // Needs the resized raster, since qsrloadset reads the pixel size back from it; both scales are
  // carried over unchanged.
  if (r == 0) qsrloadset(&lo, setting(7), setting(8));
  if (r == 0 && (after[0] != 0 || after[1] != 0) && qsr_allmove(after) != 0) r = 44213;
  // Shifts the content back when a later step failed after the first move.
  if (r != 0 && moved) {
    const double back[2] = {-before[0], -before[1]};
    if (qsr_allmove(back) != 0) r = 44213;
  }
  return ended(r);
}

int qsr_trans(const double d[2]) {
  if (qsrCheckEditViewID() != 0) return 4;
  // Cleared before the other checks, so a refused or zero translation leaves nothing for
  // qsr_trans_undo to reverse.
  qsrSetTransUndo(0, 0);
  if (!qsrRaster()) return ended(1);
  if (!d) return ended(44101);
  if (d[0] == 0 && d[1] == 0) return ended(0);
  // Just the settings change, not the pixels. Both corners move by the same amount, so the extent
  // and scale still agree.
  qsrgset(3, setting(3) + d[0]);
  qsrgset(5, setting(5) + d[0]);
  qsrgset(4, setting(4) + d[1]);
  qsrgset(6, setting(6) + d[1]);
  qsrSetTransUndo(-d[0], -d[1]);
  return ended(0);
}

int qsr_rot_90(double degrees, const GeomPoint* centre) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (!qsrRaster()) return ended(1);
  if (!centre) return ended(44302);
  if (!std::isfinite(degrees)) return ended(44301);
  // fmod keeps the sign, hence the correction: -90 becomes 270 and 450 becomes 90. The comparisons
  // below are exact, so 90.001 is refused.
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  if (a == 0) return ended(0);
  // The file is written turned by q quarters; the load's own quarter turn completes
  // the turn: 90, 180 and 270 degrees write with q = 0, 1 and 2.
  int q;
  if (a == 90) q = 0;
  else if (a == 180) q = 1;
  else if (a == 270) q = 2;
  else return ended(44301);
  if (qsrRectUndo() == 1) qsrSaveUndoFile();
  char tmp[300];
  qsrGetTmpFile(tmp);
  // The name is empty until qsrSetWorkFile has made a work folder, and again after qsr_clear.
  if (!tmp[0]) return ended(44312);
  qsrTmpfileRemove();
  if (RasterSaveFile(tmp, nullptr, q * 1.5707963267948966, 5) != 0) {
    qsrTmpfileRemove();
    return ended(44312);
  }
  const double cx = centre->x, cy = centre->y;
  const double x0 = setting(3), y0 = setting(4), x1 = setting(5), y1 = setting(6);
  // Finds the lower-left corner of the turned rectangle. For a raster from (0, 0) to (4, 2) turned
  // about the origin, 90 degrees gives (-2, 0), 180 gives (-4, -2) and 270 gives (0, -4).
  GeomPoint corner;
  if (q == 0) corner = {cx + cy - y1, cy + x0 - cx};
  else if (q == 1) corner = {2 * cx - x1, 2 * cy - y1};
  else corner = {cx + y0 - cy, cy + cx - x1};
  // A quarter turn exchanges the axes, and their scales with them.
  const double sx = setting(7), sy = setting(8);
  int r = 0;
  std::FILE* f = std::fopen(tmp, "rb");
  if (!f) {
    r = 44331;
  } else {
    std::fclose(f);
    if (qsrLoadFile(tmp) != 0) {
      r = 44311;
      // A failed load may have emptied the main image, so the raster flag is set again from what
      // is there.
      qsrSetRaster(RGetMainImage() ? 1 : 0);
    } else if (q == 1) {
      qsrloadset(&corner, sx, sy);
    } else {
      qsrloadset(&corner, sy, sx);
    }
  }
  qsrTmpfileRemove();
  return ended(r);
}

}  // extern "C"
