// Picking, drawing runs, figures and area editing of the editing interface on one small
// drawing: 400 x 400 with two crossing lines 3 pixels wide and five 2 x 2 specks. Pixel
// counts are judged against the fixture drawn by hand into a plain picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/rast/raster_set.h"
#include "support/plain_picture.h"

namespace fs = std::filesystem;

namespace {

// The fixture: a horizontal line on rows 199-201 and a vertical one on columns
// 199-201, both from 50 to 349, and five specks.
const int kSpecks[5][2] = {{20, 20}, {370, 30}, {30, 370}, {300, 100}, {100, 300}};

PlainPicture fixture() {
  PlainPicture p(400, 400);
  p.fillRect(50, 199, 349, 201, true);
  p.fillRect(199, 50, 201, 349, true);
  for (const auto& s : kSpecks) p.fillRect(s[0], s[1], s[0] + 1, s[1] + 1, true);
  return p;
}

PlainPicture plain(TPicture* p) { return p ? PlainPicture::fromTPicture(p) : PlainPicture(); }
PlainPicture mainImage() { return plain(RGetMainImage()); }
PlainPicture selectionImage() {
  TPicture* s = nullptr;
  RGetAllImage(nullptr, &s, nullptr, nullptr);
  return plain(s);
}

class RasterPick : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kq_rastpick_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    RasterPanicClear();
    RSetMultiStepUndo(0);
    ASSERT_EQ(RasterInit(1, 1, (dir_.string() + "/").c_str(), nullptr, nullptr, nullptr), 0);
    const GeomPoint at{0, 0};
    ASSERT_EQ(RasterCreate(400, 400, &at, 400, 400, 0), 0);
    original_ = fixture();
    TPicture* drawn = original_.toTPicture();
    ASSERT_EQ(rastOrImage(RGetMainImage(), drawn, 1), 1);
    FreeTPicture(drawn);
    RSetPickingRaster(0);
    RSetPickingSpeckles(0);
    RSetPlotting(0);
    RSetDrawMode(0);
  }
  void TearDown() override {
    tpTileFailAfter(-1);
    RasterInitialImage();
    RasterRemoveUndoTmporary();
    RasterPanicClear();
    RSetPickingRaster(0);
    RSetPickingSpeckles(0);
    fs::remove_all(dir_);
  }
  void startPick(bool cut = true) {
    ASSERT_EQ(cut ? RasterPickCut() : RasterPickCopy(), 0);
    ASSERT_EQ(RasterPickAdd(), 0);
  }
  int pickWindow(double x0, double y0, double x1, double y1) {
    RasterWindow w{x0, y0, x1, y1};
    return RasterPickWindow(&w);
  }
  fs::path dir_;
  PlainPicture original_;
};

PlainPicture without(PlainPicture p, int x0, int y0, int x1, int y1) {
  p.fillRect(x0, y0, x1, y1, false);
  return p;
}
PlainPicture only(const PlainPicture& p, int x0, int y0, int x1, int y1) {
  PlainPicture r(p.rows(), p.columns());
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) r.set(x, y, p.get(x, y));
  return r;
}

TEST_F(RasterPick, WindowPickUndoRedoEraseAndUndo) {
  startPick();
  ASSERT_EQ(pickWindow(40, 190, 120, 210), 0);
  EXPECT_EQ(mainImage(), without(original_, 40, 190, 120, 210));
  EXPECT_EQ(selectionImage(), only(original_, 40, 190, 120, 210));
  ASSERT_EQ(RasterPickUndo(), 0);
  EXPECT_EQ(mainImage(), original_);
  EXPECT_EQ(selectionImage().blackCount(), 0);
  ASSERT_EQ(RasterPickUndo(), 0);  // redo: out again
  EXPECT_EQ(mainImage(), without(original_, 40, 190, 120, 210));
  ASSERT_EQ(RasterErase(), 0);
  EXPECT_EQ(mainImage(), without(original_, 40, 190, 120, 210));
  EXPECT_EQ(RGetPickingRaster(), 0);
  ASSERT_EQ(RasterUndo(), 0);
  EXPECT_EQ(mainImage(), original_);
}

TEST_F(RasterPick, PickStateRemoveAddAllAndPrevious) {
  startPick();
  TPicture *m0, *s0;
  RGetAllImage(&m0, &s0, nullptr, nullptr);
  EXPECT_EQ(RasterPickRemove(), 32);
  EXPECT_EQ(RGetMainImage(), m0) << "no exchange without a pick";
  ASSERT_EQ(pickWindow(40, 190, 120, 210), 0);
  ASSERT_EQ(RasterPickRemove(), 0);
  EXPECT_EQ(RGetMainImage(), s0) << "remove mode holds the selection in the slot";
  ASSERT_EQ(RasterPickAdd(), 0);
  EXPECT_EQ(RGetMainImage(), m0);
  // Remove mode gives picked pixels back: a window over part of the selection.
  ASSERT_EQ(RasterPickRemove(), 0);
  ASSERT_EQ(pickWindow(40, 190, 80, 210), 0);
  ASSERT_EQ(RasterPickAdd(), 0);
  EXPECT_EQ(mainImage(), without(original_, 81, 190, 120, 210));
  EXPECT_EQ(RasterPickPrevious(), 30);
  // Pick all, then a pick: everything moves to the selection first.
  ASSERT_EQ(RasterPickAll(), 0);
  EXPECT_EQ(mainImage(), without(original_, 81, 190, 120, 210)) << "pick all is lazy";
  ASSERT_EQ(pickWindow(0, 0, 10, 10), 0);
  EXPECT_EQ(mainImage().blackCount(), 0);
  EXPECT_EQ(selectionImage(), original_);
  ASSERT_EQ(RasterPickCancel(), 0);
  EXPECT_EQ(mainImage(), original_);
  // Pick previous as the first pick of the next phase takes the same selection again.
  startPick();
  ASSERT_EQ(RasterPickPrevious(), 0);
  EXPECT_EQ(mainImage().blackCount(), 0);
  ASSERT_EQ(RasterPickUndo(), 0);
  EXPECT_EQ(mainImage(), original_);
  EXPECT_EQ(selectionImage().blackCount(), 0);
  ASSERT_EQ(RasterPickUndo(), 0);
  EXPECT_EQ(selectionImage(), original_);
  ASSERT_EQ(RasterPickCancel(), 0);
  EXPECT_EQ(mainImage(), original_);
}

TEST_F(RasterPick, PickAllUndoneIsNeverCompleted) {
  startPick();
  ASSERT_EQ(pickWindow(40, 190, 120, 210), 0);
  ASSERT_EQ(RasterPickAll(), 0);
  ASSERT_EQ(RasterPickUndo(), 0);
  EXPECT_EQ(RGetUnPicked(), 1);
  ASSERT_EQ(RasterPickCancel(), 0);
  EXPECT_EQ(mainImage(), original_);
  EXPECT_EQ(selectionImage(), only(original_, 40, 190, 120, 210)) << "the cancel returns only the window";
}

TEST_F(RasterPick, MoveWithOneUndoAndCopyOverOtherPixels) {
  startPick();
  ASSERT_EQ(pickWindow(40, 190, 120, 210), 0);
  const GeomPoint from{0, 0}, to{10, 0};
  ASSERT_EQ(RasterMove(&from, &to), 0);
  PlainPicture moved = without(original_, 40, 190, 120, 210);
  moved.fillRect(60, 199, 130, 201, true);
  EXPECT_EQ(mainImage(), moved);
  ASSERT_EQ(RasterUndo(), 0);
  EXPECT_EQ(mainImage(), original_);

  // The specks at (20, 20) copied onto the vertical line: ORed over it.
  startPick(false);
  ASSERT_EQ(pickWindow(15, 15, 25, 25), 0);
  const GeomPoint a{20, 20}, b{199, 99};
  ASSERT_EQ(RasterCopy(&a, &b), 0);
  PlainPicture copied = original_;
  copied.fillRect(199, 99, 200, 100, true);
  EXPECT_EQ(mainImage(), copied);
  ASSERT_EQ(RasterUndo(), 0);
  EXPECT_EQ(mainImage(), original_);
  // By (0, 0): nothing changes, one step recorded.
  startPick();
  ASSERT_EQ(pickWindow(15, 15, 25, 25), 0);
  ASSERT_EQ(RasterMove(&a, &a), 0);
  EXPECT_EQ(mainImage(), original_);
}

TEST_F(RasterPick, EraseAfterPickAllExchangesThePictures) {
  startPick();
  TPicture* m0 = RGetMainImage();
  ASSERT_EQ(RasterPickAll(), 0);
  ASSERT_EQ(RasterErase(), 0);
  EXPECT_EQ(mainImage().blackCount(), 0);
  EXPECT_NE(RGetMainImage(), m0);
  ASSERT_EQ(RasterUndo(), 0);
  EXPECT_EQ(mainImage(), original_);
  // Erase with nothing picked only ends the pick phase.
  startPick();
  EXPECT_EQ(RasterErase(), 0);
  EXPECT_EQ(RGetPickingRaster(), 0);
  EXPECT_EQ(mainImage(), original_);
}

TEST_F(RasterPick, RasterizeRunMergesAsOneStepAndErasingMode) {
  ASSERT_EQ(RasterBeginRasterize(), 0);
  const GeomPoint a{10, 100}, b{389, 100};
  ASSERT_EQ(RasterDrawLine(&a, &b, 1, 0), 0);
  ASSERT_EQ(RasterEndRasterize(), 0);
  ASSERT_EQ(RasterCompleteRasterize(), 0);
  PlainPicture drawn = original_;
  drawn.fillRect(10, 100, 389, 100, true);
  EXPECT_EQ(mainImage(), drawn);
  ASSERT_EQ(RasterUndo(), 0);
  EXPECT_EQ(mainImage(), original_);

  RSetDrawMode(1);
  ASSERT_EQ(RasterBeginRasterize(), 0);
  const GeomPoint c{10, 200}, d{389, 200};
  ASSERT_EQ(RasterDrawLine(&c, &d, 1, 0), 0);
  ASSERT_EQ(RasterEndRasterize(), 0);
  RSetDrawMode(0);
  PlainPicture erased = original_;
  erased.fillRect(10, 200, 389, 200, false);
  EXPECT_EQ(mainImage(), erased);
}

// Columns of row y that are black.
std::vector<int> blackColumns(const PlainPicture& p, int y) {
  std::vector<int> out;
  for (int x = 0; x < p.columns(); ++x)
    if (p.get(x, y)) out.push_back(x);
  return out;
}

std::vector<int> range(int a, int b) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

// A drawing run and a pick point the rasterize image, the unpick buffer and the
// display's current buffer at pictures of the image set. When the set lets them go (the
// raster released, a new one made in the slot, a panic), they are forgotten: the next
// raster's run end merges nothing and nothing of the freed pictures is redrawn.
int runsDrawn = 0;
void countRun(int, int, int) { ++runsDrawn; }

TEST_F(RasterPick, PicturesTheSetLetsGoAreForgottenByTheModes) {
  const GeomPoint at{0, 0};
  const RasterWindow whole{0, 0, 400, 400};
  struct Case {
    const char* name;
    void (*letGo)();
  } cases[] = {
      {"released", [] { RasterInitialImage(); }},
      {"made again", [] {
         const GeomPoint o{0, 0};
         ASSERT_EQ(RasterCreate(400, 400, &o, 400, 400, 0), 0);
       }},
      {"panic", [] {
         RasterPanic();
         RasterPanicClear();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterInitialImage();
    ASSERT_EQ(RasterCreate(400, 400, &at, 400, 400, 0), 0);
    startPick();
    ASSERT_EQ(pickWindow(40, 40, 120, 120), 0);
    ASSERT_NE(RGetUnpickBuffer(), nullptr);
    ASSERT_EQ(RasterPickCancel(), 0);
    ASSERT_EQ(RasterBeginRasterize(), 0);
    const GeomPoint a{10, 100}, b{389, 100};
    ASSERT_EQ(RasterDrawLine(&a, &b, 3, 0), 0);
    ASSERT_NE(RGetRasterizeImage(), nullptr);

    c.letGo();
    EXPECT_EQ(RGetRasterizeImage(), nullptr);
    EXPECT_EQ(RGetUnpickBuffer(), nullptr);

    // The next use of the interface in the same process: a white raster.
    RasterInitialImage();
    ASSERT_EQ(RasterCreate(400, 400, &at, 400, 400, 0), 0);
    EXPECT_EQ(RasterEndRasterize(), 0);
    RasterCompleteRasterize();
    EXPECT_EQ(mainImage().blackCount(), 0) << "no run of the former raster is merged";
    RSetDrawFunction(countRun);
    runsDrawn = 0;
    EXPECT_EQ(RasterDisplayCurrentBuffer(&whole, &whole), 0);
    RSetPickingRaster(1);
    RasterAddPickCount();
    EXPECT_EQ(RasterPickUndo(), 0);
    EXPECT_EQ(runsDrawn, 0) << "nothing of the former raster is redrawn";
    RSetDrawFunction(nullptr);
    EXPECT_EQ(mainImage().blackCount(), 0);
    EXPECT_EQ(selectionImage().blackCount(), 0);
    RSetPickingRaster(0);
    RasterClearPickCount();
  }
}

TEST_F(RasterPick, DashesCarryAcrossVerticesAndCurvesArePolylines) {
  RasterInitialImage();
  const GeomPoint at{0, 0};
  ASSERT_EQ(RasterCreate(200, 200, &at, 400, 400, 0), 0);
  // Style 2 is 25 drawn, 25 skipped: [0, 25] and [50, 75], the walk ending at 100.
  ASSERT_EQ(RasterBeginRasterize(), 0);
  const GeomPoint a{0, 10}, b{100, 10};
  ASSERT_EQ(RasterDrawLine(&a, &b, 1, 2), 0);
  // A vertical one walks while its y distance lasts.
  const GeomPoint c{150, 0}, d{150, 100};
  ASSERT_EQ(RasterDrawLine(&c, &d, 1, 2), 0);
  ASSERT_EQ(RasterEndRasterize(), 0);
  std::vector<int> want = range(0, 25), second = range(50, 75);
  want.insert(want.end(), second.begin(), second.end());
  want.push_back(150);
  EXPECT_EQ(blackColumns(mainImage(), 10), want);
  const PlainPicture m = mainImage();
  EXPECT_TRUE(m.get(150, 25) && !m.get(150, 26) && !m.get(150, 49) && m.get(150, 50) && m.get(150, 75) &&
              !m.get(150, 76) && !m.get(150, 100));

  // A gap of 6, then a 10-pixel dash that starts 4 pixels before the vertex at (10, 50):
  // 4 pixels on the first segment, 6 on the second. The style takes a built-in number,
  // which every initialisation defines afresh: the style list lives for the process and
  // has no removal, so a new number would stay in it for the tests that follow.
  static const int16_t kStyle[] = {8, 2, 6, static_cast<int16_t>(kRasterDash | 10)};
  ASSERT_EQ(RasterLineStyleDefine(kStyle), 0);
  ASSERT_EQ(RasterBeginRasterize(), 0);
  const GeomPoint pts[3] = {{0, 50}, {10, 50}, {10, 150}};
  ASSERT_EQ(RasterDrawPolyline(pts, 3, 1, 8), 0);
  ASSERT_EQ(RasterEndRasterize(), 0);
  const PlainPicture p = mainImage();
  std::vector<int> row50 = blackColumns(p, 50);
  row50.erase(std::remove_if(row50.begin(), row50.end(), [](int x) { return x > 100; }), row50.end());
  EXPECT_EQ(row50, range(6, 10));
  for (int y = 51; y <= 56; ++y) EXPECT_TRUE(p.get(10, y)) << y;
  EXPECT_FALSE(p.get(10, 57));

  EXPECT_EQ(kq2r01::RasterCurveSegments(50), 48);
  EXPECT_EQ(kq2r01::RasterCurveSegments(50.5), 64);
  EXPECT_EQ(kq2r01::RasterCurveSegments(150), 64);
  EXPECT_EQ(kq2r01::RasterCurveSegments(300), 96);
  EXPECT_EQ(kq2r01::RasterCurveSegments(301), 128);
}

TEST_F(RasterPick, FiguresWhilePickingAndOutsideThePicture) {
  startPick();
  // Filled figures and polylines do nothing while picking.
  const GeomPoint c{200, 200};
  EXPECT_EQ(RasterDrawFilledCircle(&c, 30), 0);
  const GeomPoint pts[2] = {{0, 0}, {399, 399}};
  EXPECT_EQ(RasterDrawPolyline(pts, 2, 3, 0), 0);
  EXPECT_EQ(mainImage(), original_);
  EXPECT_EQ(selectionImage().blackCount(), 0);
  ASSERT_EQ(RasterPickCancel(), 0);
  // Drawn figures are clipped; a figure wholly outside is refused without an error.
  RasterErrorStatus = 0;
  ASSERT_EQ(RasterBeginRasterize(), 0);
  const GeomPoint far{-500, -500};
  EXPECT_EQ(RasterDrawCircle(&far, 20, 1, 0), 0);
  ASSERT_EQ(RasterEndRasterize(), 0);
  EXPECT_EQ(mainImage(), original_);
  // RasterPickLine while picking is off draws one pixel wide.
  ASSERT_EQ(RasterBeginRasterize(), 0);
  GeomLine l{{10, 380}, {390, 380}}, fitted{};
  EXPECT_EQ(RasterPickLine(&l, &fitted), 0);
  ASSERT_EQ(RasterEndRasterize(), 0);
  EXPECT_EQ(mainImage().blackCount() - original_.blackCount(), 381);
}

TEST_F(RasterPick, StarPolygonPickAcrossTheCorners) {
  startPick();
  // A five-pointed star far larger than the picture: every edge cuts across it and
  // passes corners outside.
  std::vector<GeomPoint> star;
  for (int i = 0; i <= 5; ++i) {
    const double a = i * 4 * 3.141592653589793 / 5;
    star.push_back({200 + 2000 * std::cos(a), 200 + 2000 * std::sin(a)});
  }
  GeomPolyline pl{};
  pl.points = star.data();
  pl.count = int32_t(star.size());
  EXPECT_EQ(RasterPickPolyWindow(&pl), 0);
  EXPECT_EQ(mainImage().blackCount() + selectionImage().blackCount(), original_.blackCount());
  EXPECT_GT(selectionImage().blackCount(), 0);
}

TEST_F(RasterPick, WindowWhollyOutsidePicksNothing) {
  startPick();
  EXPECT_EQ(pickWindow(500, 10, 600, 390), 0);
  EXPECT_EQ(pickWindow(-90, -90, -1, 399), 0);
  EXPECT_EQ(selectionImage().blackCount(), 0);
  EXPECT_EQ(mainImage(), original_);
  // A window reaching beyond the image is clamped.
  EXPECT_EQ(pickWindow(-100, 190, 120, 210), 0);
  EXPECT_EQ(mainImage(), without(original_, 0, 190, 120, 210));
}

TEST_F(RasterPick, SpeckleRemovalUndoRedoAndFill) {
  const RasterWindow all{0, 0, 399, 399};
  ASSERT_EQ(RasterSpeckleRemoval(5, 5, &all), 0);
  PlainPicture lines = original_;
  for (const auto& s : kSpecks) lines.fillRect(s[0], s[1], s[0] + 1, s[1] + 1, false);
  // The speck at (370, 30) lies within the last 5 columns' margin? No: 371 <= 395.
  EXPECT_EQ(mainImage(), lines);
  EXPECT_EQ(RGetPickingSpeckles(), 0);
  EXPECT_EQ(RGetPickingRaster(), 0);
  ASSERT_EQ(RasterUndo(), 0);
  EXPECT_EQ(mainImage(), original_);
  ASSERT_EQ(RasterUndo(), 0);
  EXPECT_EQ(mainImage(), lines);
  // Filling white holes: a 2 x 2 hole in a black block is filled, the block's outside
  // is not a speckle.
  RasterInitialImage();
  const GeomPoint at{0, 0};
  ASSERT_EQ(RasterCreate(400, 300, &at, 400, 400, 0), 0);
  PlainPicture block(300, 400);
  block.fillRect(100, 100, 160, 160, true);
  block.fillRect(120, 120, 121, 121, false);
  TPicture* b = block.toTPicture();
  rastOrImage(RGetMainImage(), b, 1);
  FreeTPicture(b);
  const RasterWindow w{90, 90, 170, 170};
  ASSERT_EQ(RasterSpeckleFill(500, 500, &w), 0);
  EXPECT_EQ(RGetSpeckleHeight(), 300);
  EXPECT_EQ(RGetSpeckleWidth(), 400);
  RasterInitialImage();
  ASSERT_EQ(RasterCreate(400, 300, &at, 400, 400, 0), 0);
  b = block.toTPicture();
  rastOrImage(RGetMainImage(), b, 1);
  FreeTPicture(b);
  ASSERT_EQ(RasterSpeckleFill(5, 5, &w), 0);
  PlainPicture filled = block;
  filled.fillRect(120, 120, 121, 121, true);
  EXPECT_EQ(mainImage(), filled);
  RasterPanic();
  EXPECT_EQ(RasterSpeckleFill(5, 5, &w), 36);
}

TEST_F(RasterPick, ResizeHoldsAndRefusesSizes) {
  EXPECT_EQ(RasterResize(0, 100), 8);
  EXPECT_EQ(RasterResize(100, -3), 8);
  EXPECT_EQ(mainImage(), original_);
  EXPECT_EQ(RGetPanicMode(), 0);
  ASSERT_EQ(RasterResize(300, 350), 0);
  TPicture* m = RGetMainImage();
  EXPECT_EQ(m->rows, 300u);
  EXPECT_EQ(m->columns, 350u);
  // Cut at the bottom and the right of the stored file's orientation: the top and the
  // right of the edited image.
  EXPECT_EQ(mainImage(), original_.crop(0, 100, 300, 350));
  ASSERT_EQ(RasterResize(40000, 100), 0);
  m = RGetMainImage();
  EXPECT_EQ(m->rows, 32767u);
  EXPECT_EQ(m->columns, 100u);
  TPicture *s, *t1, *t2;
  RGetAllImage(&m, &s, &t1, &t2);
  ASSERT_TRUE(s && t1 && t2);
  EXPECT_EQ(s->rows, 32767u);
}

TEST_F(RasterPick, PasteRefusalsAndPlacement) {
  // Bad input: a zero size gives 8 without a panic; an unreadable file 23; a missing
  // one 25.
  const GeomPoint at{100, 100};
  EXPECT_EQ(RasterPaste(&at, 0, 0, 50), 8);
  EXPECT_EQ(RasterPaste(&at, 0, 50, 0.5), 8);
  EXPECT_EQ(RGetPanicMode(), 0);
  const std::string junk = (dir_ / "junk.rst").string();
  FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("not a raster file at all", f);
  std::fclose(f);
  int rows = 0, columns = 0;
  EXPECT_EQ(RasterPasteReadFile(junk.c_str(), nullptr, 0, 0, 0, &rows, &columns), 23);
  EXPECT_EQ(RasterPasteReadFile((dir_ / "none.rst").string().c_str(), nullptr, 0, 0, 0, &rows, &columns), 25);
  EXPECT_EQ(RasterPasteReadFile(nullptr, nullptr, 0, 0, 0, &rows, &columns), 8);
  EXPECT_EQ(RGetPanicMode(), 0);
  EXPECT_EQ(mainImage(), original_);
  // A paste picture placed at angle 0 with sizes 20 and 30: turned a quarter as a load
  // turns a file, 20 columns wide and 30 rows high, its lower-left corner at the
  // insertion point.
  TPicture *m, *s, *t1, *t2;
  RGetAllImage(&m, &s, &t1, &t2);
  FreeTPicture(s);
  PlainPicture paste(30, 20);  // as stored: 30 rows, 20 columns
  paste.fillRect(0, 0, 19, 29, true);
  s = paste.toTPicture();
  RSetAllImage(m, s, t1, t2);
  ASSERT_EQ(RasterPaste(&at, 0, 20, 30), 0);
  const PlainPicture placed = mainImage();
  const long added = placed.blackCount(100, 68, 122, 102) - original_.blackCount(100, 68, 122, 102);
  EXPECT_GE(added, 20 * 30);
  EXPECT_LE(added, 21 * 31);
  EXPECT_EQ(placed.blackCount() - placed.blackCount(100, 68, 122, 102),
            original_.blackCount() - original_.blackCount(100, 68, 122, 102));
  ASSERT_EQ(RasterUndo(), 0);
  EXPECT_EQ(mainImage(), original_);
}

TEST_F(RasterPick, DoorsCheckTheirArguments) {
  TPicture *m, *s, *t1, *t2;
  RGetAllImage(&m, &s, &t1, &t2);
  GeomLine l{{10, 200}, {390, 200}}, out{};
  int w = 0;
  struct Case {
    TPicture* picture;
    TPicture* work;
    const GeomLine* line;
    int endMode, close, further;
    int error;
  } cases[] = {
      {nullptr, t1, &l, 0, 0, 0, 7}, {m, nullptr, &l, 0, 0, 0, 7}, {m, t1, nullptr, 0, 0, 0, 6},
      {m, t1, &l, 3, 0, 0, 8},       {m, t1, &l, 0, 2, 0, 8},       {m, t1, &l, 0, 0, -1, 8},
  };
  for (const Case& c : cases) {
    RasterErrorStatus = 0;
    EXPECT_EQ(rastSelectLine(c.picture, c.work, c.line, c.endMode, c.close, c.further, &out, &w), 0);
    EXPECT_EQ(RGetError(), c.error);
  }
  RasterErrorStatus = 0;
  EXPECT_EQ(rastSelectSpeckles(m, t1, nullptr, RGetGC(), 5), 0);
  EXPECT_EQ(RGetError(), 6);
  const RasterWindow win{0, 0, 10, 10};
  EXPECT_EQ(rastSelectSpeckles(m, t1, &win, nullptr, 5), 0);
  EXPECT_EQ(RGetError(), 5);
  // A line wholly outside: 0, error number unchanged.
  RasterErrorStatus = 0;
  GeomLine outside{{500, 10}, {600, 20}};
  EXPECT_EQ(rastSelectLine(m, t1, &outside, 0, 0, 0, &out, &w), 0);
  EXPECT_EQ(RGetError(), 0);
  // Circles: radius 1 is error 2, 1.01 passes the check; one touching the edge is
  // refused without an error number.
  GeomCircle c1{200, 200, 1}, c2{200, 200, 1.01}, edge{20, 200, 21.5}, fc{};
  RasterErrorStatus = 0;
  EXPECT_EQ(rastSelectCircle(m, t1, &c1, 0, 0, &fc, &w), 0);
  EXPECT_EQ(RGetError(), 2);
  RasterErrorStatus = 0;
  rastSelectCircle(m, t1, &c2, 0, 0, &fc, &w);
  EXPECT_NE(RGetError(), 2);
  RasterErrorStatus = 0;
  EXPECT_EQ(rastSelectCircle(m, t1, &edge, 0, 0, &fc, &w), 0);
  EXPECT_EQ(RGetError(), 0);
  // An arc whose end equals its start.
  GeomArc a{200, 200, 50, 1.0, 1.0}, fa{};
  RasterErrorStatus = 0;
  EXPECT_EQ(rastSelectArc(m, t1, &a, 0, 0, 0, &fa, &w), 0);
  EXPECT_EQ(RGetError(), 0);
  EXPECT_EQ(rastSelectWindowObjects(m, &win), nullptr);
  EXPECT_EQ(RGetError(), 10);
  EXPECT_EQ(rastSelectWindowObjects(nullptr, &win), nullptr);
  EXPECT_EQ(RGetError(), 7);
}

TEST_F(RasterPick, LinePickKeepsTheCrossingPixels) {
  startPick();
  GeomLine l{{60, 200}, {340, 200}}, fitted{};
  const int r = RasterPickLine(&l, &fitted);
  ASSERT_EQ(r, 0);
  const PlainPicture m = mainImage(), s = selectionImage();
  // The crossing pixels stay in the main image and are in the selection too.
  for (int y = 199; y <= 201; ++y)
    for (int x = 199; x <= 201; ++x) {
      EXPECT_TRUE(m.get(x, y)) << x << "," << y;
      EXPECT_TRUE(s.get(x, y)) << x << "," << y;
    }
  EXPECT_FALSE(m.get(100, 200));
  EXPECT_TRUE(s.get(100, 200));
  EXPECT_TRUE(m.get(200, 100)) << "the crossing line stays";
}

TEST_F(RasterPick, PlottingDrawsScaledFromThePlotWindow) {
  TPicture* plot = rastAllocImage(100, 100);
  RSetPlotting(1);
  const double window[4] = {100, 50, 150, 100};
  RSetPlotWindow(window);
  RSetPlotScale(2.0);
  RSetRasterizeImage(plot);
  // The line (110, 60) - (140, 60) becomes (20, 20) - (80, 20) in the plot picture.
  GeomLine l{{110, 60}, {140, 60}}, fitted{};
  int width = 1, style = 0;
  EXPECT_EQ(RasterRasterizeLine(&l, &fitted, &width, &style), 0);
  EXPECT_DOUBLE_EQ(l.p0.x, 20);
  EXPECT_DOUBLE_EQ(l.p1.x, 80);
  const PlainPicture p = plain(plot);
  // Width 1 scaled by 2: a line 2 pixels wide through row 20.
  EXPECT_EQ(blackColumns(p, 20), range(20, 80));
  EXPECT_EQ(p.blackCount(), 2 * 61);
  EXPECT_EQ(mainImage(), original_) << "the main image is not touched";
  RSetPlotting(0);
  RSetRasterizeImage(nullptr);
  FreeTPicture(plot);
}

// ---- memory failures ---------------------------------------------------------------

TEST_F(RasterPick, MemoryFailureAtEachStepGathersThePixelsAndPanics) {
  struct Op {
    const char* name;
    void (*prepare)();  // runs before memory is limited
    int (*run)();
  } ops[] = {
      {"window pick", [] {}, [] { RasterWindow w{40, 40, 300, 300}; return RasterPickWindow(&w); }},
      {"polygon pick", [] {}, [] {
         GeomPoint pts[4] = {{30, 30}, {380, 60}, {200, 390}, {30, 30}};
         GeomPolyline pl{};
         pl.points = pts;
         pl.count = 4;
         return RasterPickPolyWindow(&pl); }},
      {"erase", [] { RasterWindow w{40, 40, 300, 300}; RasterPickWindow(&w); }, [] { return RasterErase(); }},
      {"move", [] { RasterWindow w{40, 40, 300, 300}; RasterPickWindow(&w); },
       [] { GeomPoint a{0, 0}, b{17, 9}; return RasterMove(&a, &b); }},
      {"copy", [] { RasterWindow w{40, 40, 300, 300}; RasterPickWindow(&w); },
       [] { GeomPoint a{0, 0}, b{17, 9}; return RasterCopy(&a, &b); }},
      {"pick undo", [] { RasterWindow w{40, 40, 300, 300}; RasterPickWindow(&w); RasterPickUndo(); },
       [] { return RasterPickUndo(); }},
      {"cancel", [] { RasterWindow w{40, 40, 300, 300}; RasterPickWindow(&w); }, [] { return RasterPickCancel(); }},
      {"line pick", [] {}, [] { GeomLine l{{60, 200}, {340, 200}}, f{}; return RasterPickLine(&l, &f); }},
      {"pick previous", [] { RasterWindow w{40, 40, 300, 300}; RasterPickWindow(&w); RasterPickCancel();
                             RasterPickCut(); RasterPickAdd(); },
       [] { return RasterPickPrevious(); }},
      {"pick all then pick", [] { RasterPickAll(); },
       [] { RasterWindow w{40, 40, 300, 300}; return RasterPickWindow(&w); }},
      {"paste", [] {
         TPicture *m, *s, *t1, *t2;
         RGetAllImage(&m, &s, &t1, &t2);
         FreeTPicture(s);
         PlainPicture p(70, 50);
         p.fillRect(0, 0, 49, 69, true);
         s = p.toTPicture();
         RSetAllImage(m, s, t1, t2); },
       [] { GeomPoint at{150, 150}; return RasterPaste(&at, 0.3, 120, -90); }},
  };
  for (const Op& op : ops) {
    bool panicked = false;
    for (long k = 0; k < 400 && !panicked; ++k) {
      TearDown();
      SetUp();
      startPick();
      op.prepare();
      ASSERT_EQ(RGetPanicMode(), 0);
      tpTileFailAfter(k);
      const int r = op.run();
      tpTileFailAfter(-1);
      if (!RGetPanicMode()) {
        EXPECT_TRUE(r == 0) << op.name << " k=" << k << " r=" << r;
        continue;
      }
      panicked = true;
      EXPECT_EQ(r, 1) << op.name << " k=" << k;
      TPicture *m, *s, *t1, *t2;
      RGetAllImage(&m, &s, &t1, &t2);
      ASSERT_NE(m, nullptr);
      EXPECT_TRUE(!s && !t1 && !t2) << op.name;
      const std::string name = op.name;
      if (name != "copy" && name != "move" && name != "paste") {
        EXPECT_EQ(mainImage(), original_) << op.name << " k=" << k << ": every pixel gathered";
      }
      EXPECT_EQ(RasterPickCut(), 36);
      EXPECT_EQ(RasterErase(), 36);
      RasterWindow w{0, 0, 10, 10};
      EXPECT_EQ(RasterRasterizeWindow(&w), 36);
    }
    // A redo works in tiles that are already there: it may never need memory.
    if (std::string(op.name) != "pick undo") {
      EXPECT_TRUE(panicked) << op.name << " never ran out of memory";
    }
  }
}

TEST_F(RasterPick, HalfDoneMergeIsUndoneAndReported) {
  for (int mode = 0; mode <= 1; ++mode) {
    bool panicked = false;
    for (long k = 0; k < 200 && !panicked; ++k) {
      TearDown();
      SetUp();
      RSetDrawMode(mode);
      ASSERT_EQ(RasterBeginRasterize(), 0);
      // A dense drawing over the lines, so that the merge needs new tiles.
      for (int y = 0; y < 400; y += 3) {
        const GeomPoint a{0, double(y)}, b{399, double(399 - y)};
        ASSERT_EQ(RasterDrawLine(&a, &b, 1, 0), 0);
      }
      tpTileFailAfter(k);
      const int r = RasterEndRasterize();
      tpTileFailAfter(-1);
      if (!RGetPanicMode()) continue;
      panicked = true;
      EXPECT_EQ(r, 1);
      EXPECT_EQ(mainImage(), original_) << "mode " << mode << " k=" << k;
    }
    EXPECT_TRUE(panicked) << "mode " << mode;
    RSetDrawMode(0);
  }
}

TEST_F(RasterPick, FailedResizeLeavesTheImage) {
  bool failed = false;
  for (long k = 0; k < 200 && !failed; ++k) {
    TearDown();
    SetUp();
    tpTileFailAfter(k);
    const int r = RasterResize(300, 350);
    tpTileFailAfter(-1);
    if (r == 0) continue;
    failed = true;
    EXPECT_EQ(r, 1);
    EXPECT_EQ(mainImage(), original_);
  }
  EXPECT_TRUE(failed);
}

}  // namespace

// Circles and arcs drawn into the image and picked by an indication a few pixels off:
// the fitted figure comes back near the drawn one, the selection takes the drawn
// pixels out of the main image (cut) and nothing of the crossing lines.
TEST_F(RasterPick, DrawnCircleAndArcArePickedAndFitted) {
  ASSERT_EQ(RasterBeginRasterize(), 0);
  const GeomPoint c{100, 100}, a{300, 300};
  ASSERT_EQ(RasterDrawCircle(&c, 40, 3, 0), 0);
  // Painted angles run as displayed (rows downward): 3 pi/2 .. 2 pi is the upper right.
  ASSERT_EQ(RasterDrawArc(&a, 60, 3 * M_PI / 2, 2 * M_PI, 3, 0), 0);
  ASSERT_EQ(RasterEndRasterize(), 0);
  const PlainPicture drawn = mainImage();
  const int circlePixels = [&] {
    int n = 0;
    for (int y = 50; y <= 150; ++y)
      for (int x = 50; x <= 150; ++x) n += drawn.get(x, y);
    return n;
  }();
  ASSERT_GT(circlePixels, 600);

  startPick();
  GeomCircle ci{102, 98, 43}, fc{};
  ASSERT_EQ(RasterPickCircle(&ci, &fc), 0);
  EXPECT_NEAR(fc.cx, 100, 1.0);
  EXPECT_NEAR(fc.cy, 100, 1.0);
  EXPECT_NEAR(fc.r, 40, 1.0);
  PlainPicture s = selectionImage();
  EXPECT_GE(s.blackCount(), circlePixels * 9 / 10);
  EXPECT_LE(s.blackCount(), circlePixels);
  for (int x = 50; x <= 349; ++x) EXPECT_FALSE(s.get(x, 200)) << x;
  ASSERT_EQ(RasterPickCancel(), 0);
  EXPECT_EQ(mainImage(), drawn);

  // The arc, indicated a little inside and short of its ends with y-up angles, comes
  // back running 0 .. pi/2 counter-clockwise with y up.
  startPick();
  GeomArc ai{300, 300, 57, 0.05, M_PI / 2 - 0.05}, fa{};
  ASSERT_EQ(RasterPickArc(&ai, &fa), 0);
  // The circle through the three integer points found: a few pixels of play.
  EXPECT_NEAR(fa.cx, 300, 4.0);
  EXPECT_NEAR(fa.cy, 300, 4.0);
  EXPECT_NEAR(fa.r, 60, 4.0);
  EXPECT_NEAR(fa.start, 0.0, 0.1);
  EXPECT_NEAR(fa.end, M_PI / 2, 0.1);
  s = selectionImage();
  EXPECT_GT(s.blackCount(), 250);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      if (s.get(x, y)) {
        ASSERT_TRUE(x >= 290 && y <= 310) << x << "," << y;
      }
  ASSERT_EQ(RasterPickCancel(), 0);

  // The door itself: fitted circle and width; a circle where nothing is drawn finds
  // nothing and sets no error number.
  TPicture *m = nullptr, *s1 = nullptr, *t1 = nullptr, *t2 = nullptr;
  RGetAllImage(&m, &s1, &t1, &t2);
  int w = 0;
  GeomCircle out{};
  ASSERT_EQ(rastSelectCircle(m, t1, &ci, 0, 0, &out, &w), 1);
  EXPECT_NEAR(w, 3, 1);
  rastClearImage(t1);
  GeomCircle empty{300, 100, 30};
  RasterErrorStatus = 0;
  EXPECT_EQ(rastSelectCircle(m, t1, &empty, 0, 0, &out, &w), 0);
  EXPECT_EQ(RGetError(), 0);
  rastClearImage(t1);
}

namespace {

// Two arcs of one centre, one the other's mirror about the centre row, and an arc near
// the picture's top edge: a pick takes the arc it designates and nothing of its mirror,
// and the arc whose mirror would leave the picture is picked like any other.
TEST_F(RasterPick, ArcPickTakesItsArcNotItsMirror) {
  ASSERT_EQ(RasterBeginRasterize(), 0);
  const GeomPoint c{300, 300}, t{150, 30};
  // Painted angles as displayed with rows downward: 3 pi/2 .. 2 pi the upper right,
  // 0 .. pi/2 the lower right (each 0.3 short at both ends, so that they do not touch);
  // 0.35 .. pi - 0.35 below the centre near the top edge.
  ASSERT_EQ(RasterDrawArc(&c, 60, 3 * M_PI / 2 + 0.3, 2 * M_PI - 0.3, 3, 0), 0);
  ASSERT_EQ(RasterDrawArc(&c, 60, 0.3, M_PI / 2 - 0.3, 3, 0), 0);
  ASSERT_EQ(RasterDrawArc(&t, 40, 0.35, M_PI - 0.35, 3, 0), 0);
  ASSERT_EQ(RasterEndRasterize(), 0);
  const PlainPicture drawn = mainImage();
  const auto count = [](const PlainPicture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += p.get(x, y);
    return n;
  };
  const int upper = count(drawn, 290, 230, 370, 300), lower = count(drawn, 290, 300, 370, 370);
  ASSERT_GT(upper, 150);
  ASSERT_GT(lower, 150);
  struct Case {
    GeomArc indicated;  // angles counter-clockwise with y up
    int x0, y0, x1, y1;  // where the picked arc lies
    int want;
  };
  const Case cases[] = {
      {{300, 300, 57, 0.35, M_PI / 2 - 0.35}, 290, 230, 370, 300, upper},
      {{300, 300, 57, 3 * M_PI / 2 + 0.35, 2 * M_PI - 0.35}, 290, 300, 370, 370, lower},
      {{150, 30, 38, M_PI + 0.4, 2 * M_PI - 0.4}, 100, 35, 200, 75, count(drawn, 100, 35, 200, 75)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.indicated.start);
    startPick();
    GeomArc fitted{};
    ASSERT_EQ(RasterPickArc(const_cast<GeomArc*>(&k.indicated), &fitted), 0);
    EXPECT_EQ(RGetPanicMode(), 0);
    const PlainPicture s = selectionImage();
    EXPECT_GE(s.blackCount(), k.want * 8 / 10);
    EXPECT_EQ(count(s, k.x0, k.y0, k.x1, k.y1), s.blackCount()) << "only the picked arc";
    ASSERT_EQ(RasterPickCancel(), 0);
    EXPECT_EQ(mainImage(), drawn);
  }
}

}  // namespace
