/*
 * qsr_state.cpp - the command layer's views, settings, conversions, keyword tables and
 * the start and end of commands.
 */
#include <cmath>
#include <cstring>

#include "src/kq2r01/qsr/qsr.h"
#include "src/kq2r01/qsr/qsr_internal.h"
#include "src/kq2r01/rast/rast.h"

namespace {

// Each of the four views has one such record and a second one for undo, and gViewId chooses which
// is used. Settings 1 to 10 sit in s[0] to s[9]: raster size, lower and upper model corners, then
// the x and y factors the conversions divide and multiply by. Setting 13 is fileType, while 11 is
// kept outside in gRvRate and shared by all views. Commands start in qsr_initial and finish in
// qsr_end, which uses the pick flag to decide whether a selection must be cancelled.
struct Settings {
  double s[10];
  int32_t fileType;
};

// Indexes the per-view arrays without a check, so it must stay within 0 to 3; qsrLockViewID is
// where that is enforced.
int32_t gViewId = 0;
int32_t gLockCount = 0;
int32_t gRasterExist[4] = {0, 0, 0, 0};
Settings gRasterData[4] = {};
Settings gRasterUndoData[4] = {};
double gRvRate = 0;
int32_t gSaveCmd = 0;
// 1 while a selection is open that qsr_end has to cancel. Unlike the raster flag, it is not kept
// per view.
int32_t gPickFlag = 0;
int32_t gPickMode = 0;
int32_t gDrawFlag = 0;

const Settings& cur() { return gRasterData[gViewId]; }
double S(int n) { return cur().s[n - 1]; }

struct Keyword {
  char name[16];
  int32_t code;
};
// The empty name ends the search, and its code 0 is the answer for an unknown keyword.
constexpr Keyword kPickModes[] = {
    {"START", 1},   {"END", 2},      {"ADD", 3},      {"REMOVE", 4},    {"UNDO", 5},   {"FIGURE", 6},
    {"CUT", 7},     {"SELECT", 8},   {"CANCEL", 9},   {"ALL", 13},      {"LINE", 14},  {"CIRCLE", 15},
    {"ARC", 16},    {"RECT", 17},    {"POLY", 18},    {"FCIRCLE", 19},  {"ELLIPSE", 20}, {"FELLIPSE", 21},
    {"ELARC", 22},  {"POLYLINE", 23}, {"FPOLYGON", 24}, {"", 0},
};

// Commands listed here work on a copied pick, those in cutPick on a cut one. The lists must not
// overlap, since qsrpickinit tests this one first.
bool copyPick(int command) {
  return command == 232 || command == 313 || command == 315 || command == 318 || command == 411 || command == 412;
}
bool cutPick(int command) {
  return command == 311 || command == 312 || command == 314 || command == 316 || command == 317;
}

}  // namespace

extern "C" {

void qsrgset(int n, double value) {
  if (n >= 1 && n <= 10) gRasterData[gViewId].s[n - 1] = value;
  else if (n == 11) gRvRate = value;
  else if (n == 13) gRasterData[gViewId].fileType = int32_t(kq2r01::qsr::truncInt(value));
}

// The output type depends on n: an int32 for 13, a double for the rest. An unknown number leaves
// out untouched.
static void getFrom(const Settings& from, int n, void* out) {
  if (!out) return;
  if (n >= 1 && n <= 10) *static_cast<double*>(out) = from.s[n - 1];
  else if (n == 11) *static_cast<double*>(out) = gRvRate;
  else if (n == 13) *static_cast<int32_t*>(out) = from.fileType;
}

void qsrgget(int n, void* out) { getFrom(cur(), n, out); }
// Setting 11 has no undo copy, so asking for it here gives the current rate.
void qsrgundoget(int n, void* out) { getFrom(gRasterUndoData[gViewId], n, out); }
void qsrClearGlobal(void) { gRasterData[gViewId] = Settings{}; }
void qsrSaveUndoGlobal(void) { gRasterUndoData[gViewId] = gRasterData[gViewId]; }
void qsrInitVRrate(double x) { gRvRate = x / 25.4; }

int qsrCheckEditViewID(void) { return gViewId == 0 ? 0 : -1; }
int qsrLockCount(void) { return gLockCount; }
int qsrLockViewID(int view) {
  if (view < 0 || view > 3) return -1;
  // Locks nest for the same view, but another view is refused until the count is back to 0.
  if (gLockCount > 0 && view != gViewId) return -1;
  gViewId = view;
  ++gLockCount;
  return 0;
}
int qsrUnlockViewID(void) {
  if (gLockCount > 0) --gLockCount;
  return 0;
}
// The lock is held only for the switch, so this fails while another view is locked. The view stays
// selected after the unlock.
int qsrSetViewID(int view) {
  if (qsrLockViewID(view) != 0) return -1;
  RSetMainImagePointer(gViewId);
  qsrUnlockViewID();
  return 0;
}
int qsrViewID(void) { return gViewId; }
void qsrSetRaster(int flag) { gRasterExist[gViewId] = flag; }
int qsrRaster(void) { return gRasterExist[gViewId]; }
void qsrSetPick(int flag) { gPickFlag = flag; }
int qsrPick(void) { return gPickFlag; }
void qsrSetPickMode(int mode) { gPickMode = mode; }
int qsrPickMode(void) { return gPickMode; }
void qsrSetDraw(int flag) { gDrawFlag = flag; }
int qsrDraw(void) { return gDrawFlag; }

// S(7), S(9) and the rate must not be 0, or this or its inverse divides by zero. With 2, 300 and
// 0.5, a length of 4 becomes 4 / 2 * 300 * 0.5 = 300, and converting back gives 4.
void qsrVector2Rasterlength(const double* in, double* out) { *out = *in / S(7) * S(9) * gRvRate; }
void qsrRaster2Vectorlength(const double* in, double* out) { *out = S(7) * *in / S(9) / gRvRate; }
void qsrVector2RasterlengthY(const double* in, double* out) { *out = *in / S(8) * S(10) * gRvRate; }
void qsrRaster2VectorlengthY(const double* in, double* out) { *out = S(8) * *in / S(10) / gRvRate; }

void qsrVector2RasterPoint(const GeomPoint* in, GeomPoint* out) {
  // The copy lets callers pass the same point as input and output.
  const GeomPoint p = *in;
  out->x = (p.x - S(3)) / S(7) * S(9) * gRvRate;
  // Rows count downward while model y goes up, so S(4) lands on row S(2). With S(2) = 1000, S(4) =
  // 0, S(8) = 1, S(10) = 10 and rate 1, y = 30 gives row 700.
  out->y = S(2) - (p.y - S(4)) / S(8) * S(10) * gRvRate;
}
void qsrRaster2VectorPoint(const GeomPoint* in, GeomPoint* out) {
  const GeomPoint p = *in;
  out->x = S(7) * p.x / S(9) / gRvRate + S(3);
  out->y = S(8) * (S(2) - p.y) / S(10) / gRvRate + S(4);
}

static void disp(const double rect[4], double out[4], void (*conv)(const GeomPoint*, GeomPoint*)) {
  GeomPoint a{rect[0], rect[1]}, b{rect[2], rect[3]};
  conv(&a, &a);
  conv(&b, &b);
  // Turning y over swaps lower and upper, so the corners are sorted again.
  out[0] = std::fmin(a.x, b.x);
  out[1] = std::fmin(a.y, b.y);
  out[2] = std::fmax(a.x, b.x);
  out[3] = std::fmax(a.y, b.y);
}
void qsrVector2RasterDisp(const double rect[4], double out[4]) { disp(rect, out, qsrVector2RasterPoint); }
void qsrRaster2VectorDisp(const double rect[4], double out[4]) { disp(rect, out, qsrRaster2VectorPoint); }

GeomPoint* qsrRasterCenterPoint(GeomPoint* out) {
  out->x = S(1) * 0.5;
  out->y = S(2) * 0.5;
  return out;
}

// The result is at least 0 and below two pi. The order of the loops matters: adding two pi to a
// tiny negative angle can round to exactly two pi, which the second loop brings to 0.
void qsrNormalizeAngle(double* a) {
  const double kTwoPi = 6.283185307179586;
  // An infinite angle would keep the loops below running forever.
  if (!std::isfinite(*a)) return;
  // Far-off angles are brought near by fmod first, so the walk is short.
  if (std::fabs(*a) > 1000.0) *a = std::fmod(*a, kTwoPi);
  while (*a < 0) *a += kTwoPi;
  while (*a >= kTwoPi) *a -= kTwoPi;
}
void qsrNormalizeAnglePAI(double* a) {
  qsrNormalizeAngle(a);
  // Folds the upper half turn back, so 4.712389 becomes 1.570796 and the result never exceeds pi.
  if (*a > 3.141592653589793) *a = 6.283185307179586 - *a;
}

int qsrVPointInRaster(int n, const GeomPoint* p) {
  const double x0 = S(3), y0 = S(4), x1 = S(5), y1 = S(6);
  if (n == 2) {
    // Two points fail only if both lie beyond the same side.
    if ((p[0].x < x0 && p[1].x < x0) || (p[0].x > x1 && p[1].x > x1) || (p[0].y < y0 && p[1].y < y0) ||
        (p[0].y > y1 && p[1].y > y1))
      return -1;
    return 0;
  }
  // Otherwise one point strictly inside is enough; points on the border do not count.
  for (int i = 0; i < n; ++i)
    if (x0 < p[i].x && p[i].x < x1 && y0 < p[i].y && p[i].y < y1) return 0;
  return -1;
}

int qsrGetPickmodeFromPickmodeodeString(const char* text, int32_t* code) {
  if (!text || !*text) {
    if (code) *code = 0;
    return -1;
  }
  const Keyword* k = kPickModes;
  while (k->name[0] && std::strcmp(k->name, text) != 0) ++k;
  if (code) *code = k->code;
  // Returns 0 even for an unknown keyword, so callers must test the code.
  return 0;
}

int qsrGetRasterBitmapFlag(const char* text) {
  if (!text) return 0;
  if (gViewId != 0) return std::strcmp(text, "MAIN") == 0 ? 1 : 0;
  if (std::strcmp(text, "BOTH") == 0) return 3;
  // In remove mode MAIN and SELECT change places.
  const bool remove = gPickMode == 1;
  if (std::strcmp(text, "MAIN") == 0) return remove ? 2 : 1;
  if (std::strcmp(text, "SELECT") == 0) return remove ? 1 : 2;
  return 0;
}

int qsrGetViewReadFlag(const char* text) {
  if (!text) return -1;
  if (std::strcmp(text, "INTERVAL") == 0) return 0;
  if (std::strcmp(text, "OR") == 0) return 1;
  return -1;
}

int qsrGetOnOffString(const char* text) {
  if (!text) return -1;
  if (std::strcmp(text, "ON") == 0) return 1;
  if (std::strcmp(text, "OFF") == 0) return 0;
  return -1;
}

int qsrpickSetMode(int step) {
  switch (step) {
    case 1: return RasterBeginRasterize();
    case 2: {
      const int r = RasterEndRasterize();
      // Completion runs even if ending failed, and the result of ending is what is returned.
      RasterCompleteRasterize();
      return r;
    }
    // The mode is stored before the raster call and stays changed even if that call fails.
    case 3: gPickMode = 0; return RasterPickAdd();
    case 4: gPickMode = 1; return RasterPickRemove();
    case 7: return RasterPickCut();
    case 8: return RasterPickCopy();
    case 9: return RasterPickCancel();
    case 10: return RasterClearRasterize();
    case 11: {
      const int r = qsrpickSetMode(3);
      // The copy is made only if switching to add mode succeeded.
      return r ? r : RasterPickCopy();
    }
    case 12: {
      const int r = RasterPickCancel();
      // Both clean-up steps run whatever the first returns, and the first error wins.
      const int c = RasterClearRasterize();
      return r ? r : c;
    }
    default: return 0;
  }
}

void qsrpickinit(int command) {
  gPickMode = 0;
  if (copyPick(command)) {
    qsrpickSetMode(3);
    qsrpickSetMode(8);
  } else if (cutPick(command)) {
    qsrpickSetMode(3);
    qsrpickSetMode(7);
  }
}

void qsrdrawinit(int) {
  if (!qsrRaster()) return;
  RSetPickingRaster(1);
  // Any open pick and earlier rasterize content are dropped before a new rasterize phase begins.
  qsrpickSetMode(9);
  qsrpickSetMode(10);
  qsrpickSetMode(1);
}

int qsr_initial(int command) {
  if (qsrCheckEditViewID() != 0) return 4;
  // A selection left open by the previous command is cancelled before this one sets up its own.
  if (gPickFlag == 1) qsr_end();
  if (qsrRaster()) {
    if (copyPick(command) || cutPick(command)) qsrpickinit(command);
    else if (command == 381) qsrdrawinit(command);
  }
  qsrTmpfileRemove();
  qsrUndofileRemove();
  gSaveCmd = command;
  return 0;
}

int qsr_end(void) {
  if (qsrCheckEditViewID() != 0) return 4;
  if (qsrRaster()) {
    gPickMode = 0;
    // Without an open pick the raster layer is left alone.
    if (gPickFlag == 1) {
      qsrpickSetMode(12);
      gPickFlag = 0;
    }
  }
  return 0;
}

int qsr_com_end(void) {
  if (qsrRaster()) {
    gPickMode = 0;
    // Clears the flag without cancelling, so a later qsr_end does not touch the raster layer's
    // pick.
    gPickFlag = 0;
  }
  return 0;
}

int qsrSaveCommand(void) { return gSaveCmd; }

}  // extern "C"
