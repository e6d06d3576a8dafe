// Display of the editing interface: the view set-up, the memory bitmap on the graphics
// device stand-in (runs, clip, colours, the life cycle and its failures), the redraw
// loop, plain display against a plain OR-block reduction, and the rotated display
// (angle 0, quarter turns against ImageMagick, a window reaching beyond the image).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/os/fail.h"
#include "platform/os/gdi.h"
#include "src/kq2r01/picture/boolean.h"
#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/mirror.h"
#include "src/kq2r01/picture/scale.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/translate.h"
#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"

namespace fs = std::filesystem;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0);
constexpr double kHalfPi = 1.5707963267948966;

RBitmap record() { return RBitmap{GetDC(0), kBlack, kWhite, kRed, 0xDEAD, 0xBEEF, 77, 88}; }

class RasterDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kq_rastdisp_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    RasterPanicClear();
    RasterDestoryBitmap();
    RasterResetBitmapClip();
    for (int slot = 3; slot >= 0; --slot) {  // drawing angles other tests left behind
      RSetMainImagePointer(slot);
      RSetAngle(0);
    }
    RSetDrawMode(0);
    ASSERT_EQ(RasterInitDrawable(1, 1, (dir_.string() + "/").c_str()), 0);
    live_ = gdistub_live_objects();
    misuse_ = gdistub_misuse_count();
  }
  void TearDown() override {
    RasterPanicClear();
    RasterDestoryBitmap();
    RasterResetBitmapClip();
    EXPECT_EQ(gdistub_live_objects(), live_);
    EXPECT_EQ(gdistub_misuse_count(), misuse_);
    RasterInitialImage();
    RasterRemoveUndoTmporary();
    kq_fail_clear();
    fs::remove_all(dir_);
  }
  // An image of the plain picture in the current slot.
  void load(const PlainPicture& p) {
    const GeomPoint at{0, 0};
    ASSERT_EQ(RasterCreate(p.columns(), p.rows(), &at, 400, 400, 0), 0);
    TPicture* t = p.toTPicture();
    ASSERT_EQ(rastOrImage(RGetMainImage(), t, 1), 1);
    FreeTPicture(t);
  }
  // The bitmap as black (true) or not, checking that every pixel is fg or bg.
  static PlainPicture pixels(const RBitmap& r) {
    int32_t w = 0, h = 0;
    const uint32_t* px = gdistub_pixels(r.bitmap, &w, &h);
    PlainPicture out(h, w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t c = px[size_t(y) * w + x];
        EXPECT_TRUE(c == kBlack || c == kWhite) << "pixel " << x << "," << y << " is " << std::hex << c;
        out.set(x, y, c == kBlack);
      }
    return out;
  }
  fs::path dir_;
  int32_t live_ = 0, misuse_ = 0;
};

PlainPicture pattern(int rows, int columns, unsigned seed, double density) {
  std::mt19937 rng(seed);
  return PlainPicture::random(rows, columns, rng, density);
}

TEST_F(RasterDisplay, ViewSetUpKeepsTheAspectByTheOriginOption) {
  load(PlainPicture(100, 200));
  struct Case {
    int origin;
    RasterWindow window, canvas;
    int rows, columns, ox, oy;
  } cases[] = {
      {1, {0, 0, 200, 100}, {0, 0, 100, 100}, 50, 100, 0, 0},     // top kept
      {0, {0, 0, 200, 100}, {0, 0, 100, 100}, 50, 100, 0, 50},    // bottom kept
      {1, {0, 0, 100, 100}, {10, 20, 60, 120}, 50, 50, 10, 20},   // x shrinks, left kept
      {1, {0, 0, 200, 100}, {0, 0, 200.1, 100}, 100, 200, 0, 0},  // within 0.1 %: unchanged
      {1, {-50, -10, 250, 100}, {0, 0, 200, 100}, 100, 200, 0, 0},  // clipped to the image
  };
  for (const Case& k : cases) {
    RSetOriginOption(k.origin);
    ASSERT_EQ(RasterSetupView(&k.window, &k.canvas), 0);
    int32_t ox, oy, rows, columns;
    RGetDrawCanvas(&ox, &oy, &rows, &columns);
    EXPECT_EQ(rows, k.rows);
    EXPECT_EQ(columns, k.columns);
    EXPECT_EQ(ox, k.ox);
    EXPECT_EQ(oy, k.oy);
  }
  RasterWindow w;
  RGetDrawWindow(&w);
  EXPECT_EQ(w.x0, 0);
  EXPECT_EQ(w.x1, 200);
  // A window that misses the image, or is empty, cannot be set up.
  const RasterWindow canvas{0, 0, 10, 10};
  for (RasterWindow miss : {RasterWindow{200, 0, 300, 50}, RasterWindow{-20, 0, 0, 50},
                            RasterWindow{0, 100, 10, 120}, RasterWindow{5, 5, 5, 20}})
    EXPECT_EQ(RasterSetupView(&miss, &canvas), 24) << miss.x0 << "," << miss.y0;
}

TEST_F(RasterDisplay, WholeImageIntoABitmapOfItsSizeIsExactlyTheImage) {
  for (auto [rows, columns] : {std::pair{37, 61}, std::pair{64, 32}, std::pair{1, 1}}) {
    const PlainPicture p = pattern(rows, columns, unsigned(rows * columns), 0.4);
    load(p);
    RBitmap r = record();
    const RasterWindow all{0, 0, double(columns), double(rows)};
    ASSERT_EQ(RasterCreateBitmap(&r, 1, &all, columns, rows), 0);
    EXPECT_EQ(r.width, columns);
    EXPECT_EQ(r.height, rows);
    EXPECT_EQ(pixels(r).firstDifference(p), "") << rows << "x" << columns;
    EXPECT_EQ(RasterDestoryBitmap(), 0);
  }
}

TEST_F(RasterDisplay, BitmapRunsClipAndLifeCycle) {
  load(PlainPicture(40, 40));
  RBitmap r = record();
  const RasterWindow all{0, 0, 40, 40};
  ASSERT_EQ(RasterCreateBitmap(&r, 1, &all, 40, 40), 0);
  const uint32_t* px = gdistub_pixels(r.bitmap, nullptr, nullptr);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[0], kWhite);  // cleared
  bmpDrawFunction(5, 5, 3);  // a run of one pixel
  for (int x = 0; x < 40; ++x) EXPECT_EQ(px[3 * 40 + x] == kBlack, x == 5) << x;
  RasterSetBitmapClip(10, 0, 11, 40);  // columns 10..20
  bmpDrawFunction(0, 30, 4);
  bmpDrawFunction(0, 9, 5);
  bmpDrawFunction(21, 39, 5);
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(px[4 * 40 + x] == kBlack, x >= 10 && x <= 20) << x;
    EXPECT_EQ(px[5 * 40 + x], kWhite) << x;
  }
  // The colour types pick the record's colours; an unchanged type makes no pen.
  const int32_t live = gdistub_live_objects();
  bmpColorFunction(3);
  bmpColorFunction(3);
  bmpDrawFunction(12, 12, 6);
  EXPECT_EQ(px[6 * 40 + 12], kRed);
  EXPECT_EQ(gdistub_live_objects(), live);  // the replaced pen was deleted
  bmpColorFunction(1);
  // A second bitmap is refused and the first stays valid.
  RBitmap second = record();
  EXPECT_EQ(RasterCreateBitmap(&second, 1, &all, 10, 10), 39);
  EXPECT_NE(gdistub_pixels(r.bitmap, nullptr, nullptr), nullptr);
  EXPECT_EQ(RasterDestoryBitmap(), 0);
  EXPECT_EQ(RasterDestoryBitmap(), 37);
  EXPECT_EQ(gdistub_pixels(r.bitmap, nullptr, nullptr), nullptr);
  // The clip lasts across bitmaps: the clear fills only the clip rectangle.
  ASSERT_EQ(RasterCreateBitmap(&r, 1, &all, 40, 40), 0);
  px = gdistub_pixels(r.bitmap, nullptr, nullptr);
  EXPECT_EQ(px[9], GDISTUB_SENTINEL);
  EXPECT_EQ(px[10], kWhite);
  EXPECT_EQ(px[20], kWhite);
  EXPECT_EQ(px[21], GDISTUB_SENTINEL);
  EXPECT_EQ(RasterDestoryBitmap(), 0);
}

TEST_F(RasterDisplay, FailuresLeaveNoObjectAndZeroTheRecord) {
  load(pattern(30, 30, 1, 0.3));
  const RasterWindow all{0, 0, 30, 30};
  for (const char* what : {"CreateCompatibleDC", "CreateCompatibleBitmap"}) {
    RBitmap r = record();
    kq_fail_next(what, 0);
    EXPECT_EQ(RasterCreateBitmap(&r, 1, &all, 30, 30), 1) << what;
    EXPECT_EQ(r.bitmap, 0u);
    EXPECT_EQ(r.bitmapDc, 0u);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
    EXPECT_EQ(gdistub_live_objects(), live_) << what;
    EXPECT_EQ(RasterDestoryBitmap(), 37);
  }
  RBitmap r = record();
  const RasterWindow right{30, 0, 60, 30};  // beside the image
  EXPECT_EQ(RasterCreateBitmap(&r, 1, &right, 30, 30), 24);
  EXPECT_EQ(r.bitmap, 0u);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(gdistub_live_objects(), live_);
  EXPECT_EQ(RasterDestoryBitmap(), 37);
  // Panic: no new bitmap, but one that is out is still given back.
  ASSERT_EQ(RasterCreateBitmap(&r, 1, &all, 30, 30), 0);
  RasterPanic();
  RBitmap other = record();
  EXPECT_EQ(RasterCreateBitmap(&other, 1, &all, 30, 30), 36);
  EXPECT_EQ(RasterDestoryBitmap(), 0);
  EXPECT_EQ(gdistub_live_objects(), live_);
  EXPECT_EQ(RasterDestoryBitmap(), 36);
}

TEST_F(RasterDisplay, BothShowsTheImageAndTheSelection) {
  PlainPicture main(20, 20), picked(20, 20);
  main.fillRect(0, 0, 4, 4, true);
  picked.fillRect(10, 10, 14, 14, true);
  load(main);
  TPicture *m, *s, *t1, *t2;
  RGetAllImage(&m, &s, &t1, &t2);
  TPicture* sp = picked.toTPicture();
  ASSERT_EQ(rastOrImage(s, sp, 1), 1);
  FreeTPicture(sp);
  FillRectangleTPicture(t1, 0, 15, 19, 19, 1);  // a work buffer that must not show
  RBitmap r = record();
  const RasterWindow all{0, 0, 20, 20};
  ASSERT_EQ(RasterCreateBitmap(&r, 3, &all, 20, 20), 0);
  const uint32_t* px = gdistub_pixels(r.bitmap, nullptr, nullptr);
  EXPECT_EQ(px[2 * 20 + 2], kBlack);
  EXPECT_EQ(px[12 * 20 + 12], kRed);
  EXPECT_EQ(px[17 * 20 + 2], kWhite);
  EXPECT_EQ(RasterDestoryBitmap(), 0);
}

int flushes = 0, answers = 0;
int threeTimes() { return answers-- > 0 ? 1 : 0; }
void countFlush() { ++flushes; }

TEST_F(RasterDisplay, RedrawLoopRunsWhileTheNextViewAnswersOne) {
  ASSERT_EQ(RasterInit(1, 0, (dir_.string() + "/").c_str(), nullptr, nullptr, countFlush), 0);
  load(pattern(10, 10, 2, 0.5));
  const RasterWindow w{0, 0, 10, 10};
  ASSERT_EQ(RasterSetupView(&w, &w), 0);
  RSetNextDisplayFunction(threeTimes);
  answers = 3;
  flushes = 0;
  RasterRedrawForeground(RGetMainImage());
  EXPECT_EQ(flushes, 3);
  // The built-in next view alternates: one redraw per call.
  RSetNextDisplayFunction(InitNextDisplayView);
  flushes = 0;
  RasterRedrawForeground(RGetMainImage());
  EXPECT_EQ(flushes, 1);
}

// Redraws by pick state: which image is drawn in which colour. The image has a dot at
// column 0, the selection one at column 1; each run is logged as colour and column.
int currentColour = 0;
std::string drawn;
void logColour(int type) {
  currentColour = type;
  drawn += "c" + std::to_string(type) + " ";
}
void logRun(int first, int, int) { drawn += (first == 0 ? "M" : "S") + std::to_string(currentColour) + " "; }

TEST_F(RasterDisplay, RedrawColoursByPickState) {
  ASSERT_EQ(RasterInit(1, 0, (dir_.string() + "/").c_str(), logColour, logRun, nullptr), 0);
  PlainPicture main(4, 4);
  main.set(0, 0, true);
  load(main);
  TPicture *m, *s, *t1, *t2;
  RGetAllImage(&m, &s, &t1, &t2);
  ASSERT_TRUE(FillRectangleTPicture(s, 1, 2, 1, 2, 1));
  const RasterWindow w{0, 0, 4, 4};
  ASSERT_EQ(RasterSetupView(&w, &w), 0);
  struct Case {
    int picking, picks, lastCommand, unpicked, cut, mode;
    const char* expect;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, "c1 M1 "},
      {0, 0, 0, 0, 0, 1, "c1 M1 c3 "},
      {1, 0, 0, 0, 1, 0, "c1 M1 "},
      {1, 1, 33, 0, 0, 0, "M1 S1 "},            // picked everything: both as they are
      {1, 1, 33, 1, 1, 1, "c1 M1 c3 S3 "},      // something unpicked again
      {1, 1, 11, 0, 1, 1, "c1 M1 c3 S3 "},      // cut, pick mode 1
      {1, 1, 11, 0, 1, 0, "c3 M3 c1 S1 "},      // cut, other mode
      {1, 1, 11, 0, 0, 1, "c1 M1 c3 S3 "},      // copy, pick mode 1
      {1, 1, 11, 0, 0, 0, "c1 S1 c3 M3 c1 "},   // copy, other mode
  };
  for (const Case& k : cases) {
    RSetPickingRaster(k.picking);
    RasterClearPickCount();
    for (int i = 0; i < k.picks; ++i) RasterAddPickCount();
    RSetLastPickCommand(k.lastCommand);
    RSetUnPicked(k.unpicked);
    RSetCutMode(k.cut);
    RSetPickMode(k.mode);
    RSetColorForeground();
    drawn.clear();
    RasterRedraw();
    EXPECT_EQ(drawn, k.expect) << k.picking << k.picks << k.lastCommand << k.unpicked << k.cut << k.mode;
  }
  RSetPickingRaster(0);
  RasterClearPickCount();
  RSetPickMode(0);
  RSetCutMode(0);
  RSetUnPicked(0);
  RSetLastPickCommand(0);
}

// A plain model of the display's reduction by a whole factor f: output pixel (x, y) is
// black when a pixel of source columns x f .. x f + f - 1 is black in source rows
// y f .. (y + 1) f, both ends included, when f > 1 (so the row between two blocks is
// never lost). A group of more than 32 rows is sampled by its first row.
PlainPicture orBlocks(const PlainPicture& p, int f) {
  PlainPicture out(p.rows() / f, p.columns() / f);
  for (int oy = 0; oy < out.rows(); ++oy) {
    int last = f == 1 ? oy : std::min((oy + 1) * f, p.rows() - 1);
    if (last - oy * f + 1 > 32) last = oy * f;
    for (int y = oy * f; y <= last; ++y)
      for (int x = 0; x < out.columns() * f; ++x)
        if (p.get(x, y)) out.set(x / f, oy, true);
  }
  return out;
}

TEST_F(RasterDisplay, ReductionsAreOrBlocksAndSampleBeyond32Rows) {
  RSetAngleOption(0);
  PlainPicture p = pattern(320, 640, 3, 0.002);  // sparse dots
  p.fillRect(0, 100, 639, 100, true);             // one-pixel lines across and down
  p.fillRect(333, 0, 333, 319, true);
  load(p);
  for (int f : {1, 2, 4, 8, 16, 32}) {
    const int w = 640 / f, h = 320 / f;
    RBitmap r = record();
    const RasterWindow win{0, 0, double(w * f), double(h * f)};
    ASSERT_EQ(RasterCreateBitmap(&r, 1, &win, w, h), 0);
    EXPECT_EQ(pixels(r).firstDifference(orBlocks(p, f)), "") << f << ":1";
    RasterDestoryBitmap();
  }
}

// Runs of a display collected into a plain picture.
PlainPicture* sink = nullptr;
void collect(int first, int last, int row) {
  for (int x = first; x <= last; ++x)
    if (x >= 0 && x < sink->columns() && row >= 0 && row < sink->rows()) sink->set(x, row, true);
}

PlainPicture display(TPicture* image, const RasterWindow& w, int columns, int rows, double angle, bool rotated) {
  PlainPicture out(rows, columns);
  sink = &out;
  const int ok = rotated ? rastDisplayRotatedImageAsLineDraw(image, collect, 0, 0, columns, rows, &w, angle)
                         : rastDisplayImageAsLineDraw(image, collect, 0, 0, columns, rows, &w);
  EXPECT_EQ(ok, 1) << RGetError();
  return out;
}

TEST_F(RasterDisplay, RotatedDisplay) {
  PlainPicture p = pattern(63, 63, 4, 0.3);  // odd: the centre is a pixel's
  p.fillRect(0, 0, 20, 3, true);              // an asymmetric bar at the top left
  load(p);
  TPicture* image = RGetMainImage();
  // Angle 0 and a window inside: the plain display.
  const RasterWindow inner{5, 7, 45, 39};
  EXPECT_EQ(display(image, inner, 20, 16, 0, true).firstDifference(display(image, inner, 20, 16, 0, false)), "");
  // A window reaching 50 pixels left of the image: white there, the image after it.
  const RasterWindow left{-50, 0, 13, 63};
  const PlainPicture shown = display(image, left, 63, 63, 0, true);
  EXPECT_EQ(shown.crop(0, 0, 63, 50).firstDifference(PlainPicture(63, 50)), "");
  EXPECT_EQ(shown.crop(50, 0, 63, 13).firstDifference(p.crop(0, 0, 63, 13)), "");
  // Quarter turns of the whole square about its centre, as ImageMagick turns them
  // (a positive angle is counter-clockwise as displayed).
  const RasterWindow all{0, 0, 63, 63};
  const PlainPicture ccw = magickConvert(p, "-rotate -90");
  const PlainPicture cw = magickConvert(p, "-rotate 90");
  if (ccw.rows() == 0) GTEST_SKIP() << "ImageMagick is not installed";
  EXPECT_EQ(display(image, all, 63, 63, kHalfPi, true).firstDifference(ccw), "");
  EXPECT_EQ(display(image, all, 63, 63, -kHalfPi, true).firstDifference(cw), "");
}

TEST_F(RasterDisplay, RunDisplayArguments) {
  load(PlainPicture(30, 40));
  TPicture* image = RGetMainImage();
  RasterWindow ok{0, 0, 40, 30};  // a last row equal to the row count passes
  EXPECT_EQ(rastDisplayImageAsLineDraw(image, collect, 0, 0, 4, 3, &ok), 1);
  const RasterWindow negative{-1, 0, 10, 10}, beyond{0, 0, 41, 30};
  EXPECT_EQ(rastDisplayImageAsLineDraw(image, collect, 0, 0, 4, 3, &negative), 0);
  EXPECT_EQ(RGetError(), kRasterErrRange);
  EXPECT_EQ(rastDisplayImageAsLineDraw(image, collect, 0, 0, 4, 3, &beyond), 0);
  EXPECT_EQ(rastDisplayImageAsLineDraw(nullptr, collect, 0, 0, 4, 3, &ok), 0);
  EXPECT_EQ(RGetError(), kRasterErrNoImage);
  EXPECT_EQ(rastDisplayImageAsLineDraw(image, collect, 0, 0, 4, 3, nullptr), 0);
  EXPECT_EQ(RGetError(), kRasterErrNoArgument);
  EXPECT_EQ(rastDisplayImageAsBitmap(image, &ok), 1);
  EXPECT_EQ(RGetError(), kRasterErrNotSupported);
}

// ---- what the display keeps between displays ----------------------------------------

int pollsLeft = -1;  // the interrupt answers 1 once this reaches 0 (-1: never)
int countedInterrupt() { return pollsLeft >= 0 && pollsLeft-- == 0 ? 1 : 0; }

// The display keeps the runs of its last displays and draws them again while the
// picture, the window, the grid and the offsets are the same. After every kind of edit
// of the image and the selection (drawing, booleans, a consumed source, turns and
// shifts, undo of a step and of a closed step, a clear), and for a new picture in the
// place of a freed one, every bitmap must equal the bitmap of a display that reads the
// picture again: a kept sheet that outlived a change shows here.
TEST_F(RasterDisplay, KeptSheetsFollowEveryEditOfThePictureAndEveryNewView) {
  struct View {
    int kind;
    RasterWindow window;
    double width, height;
  };
  const View views[] = {
      {1, {0, 0, 512, 300}, 128, 75},   // whole image, reduced 4x
      {1, {0, 0, 512, 300}, 200, 120},  // another scale
      {1, {40, 33, 300, 170}, 90, 60},  // a window
      {1, {100, 100, 140, 130}, 80, 60},  // enlarged
      {2, {0, 0, 512, 300}, 128, 75},   // the selection
      {3, {0, 0, 512, 300}, 128, 75},   // both
  };
  auto bitmapOf = [&](const View& v) {
    RBitmap r = record();
    EXPECT_EQ(RasterCreateBitmap(&r, v.kind, &v.window, v.width, v.height), 0);
    int32_t w = 0, h = 0;
    const uint32_t* px = gdistub_pixels(r.bitmap, &w, &h);
    std::vector<uint32_t> out(px, px + size_t(w) * size_t(h));
    RasterDestoryBitmap();
    return out;
  };
  // Every view as drawn now (twice: the second from what the first kept), against the
  // same view drawn with nothing kept.
  // Each step but the first and "nothing" changes some view, so that it proves
  // something.
  std::vector<std::vector<uint32_t>> before;
  auto check = [&](const std::string& step) {
    std::vector<std::vector<uint32_t>> now;
    for (const View& v : views) {
      const std::vector<uint32_t> first = bitmapOf(v), again = bitmapOf(v);
      tpDisplayForgetDrawnSheets();
      const std::vector<uint32_t> fresh = bitmapOf(v);
      EXPECT_TRUE(first == fresh) << step << ": view " << &v - views;
      EXPECT_TRUE(again == fresh) << step << ": view " << &v - views << " drawn again";
      now.push_back(fresh);
    }
    if (!before.empty()) {
      EXPECT_EQ(now != before, step != "nothing") << step;
    }
    before = now;
    for (const View& v : views) bitmapOf(v);  // keep them all for the next step
  };
  load(pattern(300, 512, 11, 0.2));
  TPicture *image = nullptr, *selection = nullptr;
  RGetAllImage(&image, &selection, nullptr, nullptr);
  ASSERT_TRUE(image && selection);
  ASSERT_EQ(FillRectangleTPicture(selection, 20, 20, 200, 90, 1), 1);
  check("start");
  TPicture* other = pattern(300, 512, 12, 0.05).toTPicture();
  const struct {
    const char* name;
    std::function<bool()> edit;
  } edits[] = {
      {"nothing", [] { return true; }},
      {"slice", [&] { return WriteSliceTPicture(image, 150, 10, 400, 1) == 1; }},
      {"line", [&] { return DrawThinLineTPicture(image, 0, 299, 511, 0, 1) == 1; }},
      {"white rectangle", [&] { return FillRectangleTPicture(image, 30, 40, 260, 200, 0) == 1; }},
      {"circle", [&] { return DrawFilledCircleTPicture(image, 256, 150, 60, 1) == 1; }},
      {"or", [&] { return TPictureOrTPicture(image, other, 0) == 1; }},
      {"xor selection", [&] { return TPictureXorTPicture(selection, image, 0) == 1; }},
      {"and-not consuming", [&] {
         TPicture* cut = pattern(300, 512, 13, 0.5).toTPicture();
         const bool ok = TPictureAndNotTPicture(image, cut, 1) == 1;
         FreeTPicture(cut);
         return ok;
       }},
      {"invert", [&] { return NotTPicture(selection) == 1; }},
      {"shift", [&] { return ShiftRightTPicture(image, 7) == 1; }},
      {"translate", [&] { return TranslateTPicture(image, -40, 25) == 1; }},
      {"mirror", [&] { return MirrorHorizontalTPicture(selection) == 1; }},
      {"drawn in an undo step", [&] {
         if (UndoProtectTPicture(image) != 1 || UndoEnableTPicture(image) != 1) return false;
         return TPictureXorTPicture(image, other, 0) == 1;
       }},
      {"undo of the step", [&] {
         UndoToggleTPicture(image);
         return true;
       }},
      {"a closed step", [&] {
         return TPictureOrTPicture(image, selection, 0) == 1 && UndoLinkUpdate(image) == 1;
       }},
      {"undo of the closed step", [&] { return UndoLinkToggle(image) == 1 && UndoEnableTPicture(image) == 1; }},
      {"clear", [&] {
         ClearTPicture(selection);
         return true;
       }},
  };
  for (const auto& e : edits) {
    ASSERT_TRUE(e.edit()) << e.name;
    check(e.name);
  }
  FreeTPicture(other);
  // A new picture where the freed one was (the allocator hands the same place back).
  load(pattern(300, 512, 14, 0.3));
  check("new picture");
  // An interrupted display keeps nothing, and an interrupted redraw of a kept sheet
  // stops where the display did.
  RSetInterruptFunction(countedInterrupt);
  for (int stop : {0, 5, 40}) {
    load(pattern(300, 512, 15 + unsigned(stop), 0.3));
    pollsLeft = stop;
    const std::vector<uint32_t> cut = bitmapOf(views[0]);
    pollsLeft = -1;
    const std::vector<uint32_t> whole = bitmapOf(views[0]);
    pollsLeft = stop;
    const std::vector<uint32_t> cutAgain = bitmapOf(views[0]);
    tpDisplayForgetDrawnSheets();
    pollsLeft = -1;
    EXPECT_TRUE(whole == bitmapOf(views[0])) << "stop " << stop;
    EXPECT_TRUE(cut == cutAgain) << "stop " << stop;
    EXPECT_FALSE(cut == whole) << "stop " << stop;
  }
  RSetInterruptFunction(nullptr);
}

}  // namespace
