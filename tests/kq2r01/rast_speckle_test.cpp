// Speckle removal of the editing interface judged by leptonica: the connected
// components (8-connected, with their boxes) that meet the speckle rule (box at most
// size + 1 pixels wide and high, inside the window and clear of the last four columns
// and rows) are exactly what goes; one undo brings them back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#ifdef KQ_HAVE_LEPTONICA
#include <allheaders.h>
#endif

#include "src/kq2r01/rast/rast.h"
#include "support/plain_picture.h"

namespace fs = std::filesystem;

namespace {

#ifdef KQ_HAVE_LEPTONICA
// Each round draws a random picture, works out with leptonica which pixels should go, then
// compares the result of the removal and of its undo pixel by pixel.
TEST(RasterSpeckles, ExactlyTheSmallComponentsGo) {
  const fs::path dir = fs::temp_directory_path() / ("kq_rastspeckle_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  RasterPanicClear();
  ASSERT_EQ(RasterInit(1, 1, (dir.string() + "/").c_str(), nullptr, nullptr, nullptr), 0);
  // The fixed seed gives the same generator sequence on each run, so a failing round can be
  // repeated.
  std::mt19937 rng(4711);
  const int cols = 300, rows = 260;
  long total = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    PlainPicture p(rows, cols);
    for (int i = 0; i < 8; ++i) {  // lines and bars
      const int x = int(rng() % cols), y = int(rng() % rows), len = 20 + int(rng() % 120);
      if (i % 2) p.fillRect(x, y, std::min(cols - 1, x + len), std::min(rows - 1, y + 1 + int(rng() % 3)), true);
      else p.fillRect(x, y, std::min(cols - 1, x + 1 + int(rng() % 3)), std::min(rows - 1, y + len), true);
    }
    for (int i = 0; i < 60; ++i) {  // blobs of 1 .. 9 pixels across
      const int x = int(rng() % cols), y = int(rng() % rows), w = int(rng() % 9), h = int(rng() % 9);
      // Scatters dots over about half the box, from 1 dot in a 1 x 1 box to 41 in a 9 x 9 one.
      // Dots may repeat or lie apart, so one blob can form several components.
      for (int k = 0; k < (w + 1) * (h + 1) / 2 + 1; ++k) {
        const int px = std::min(cols - 1, x + int(rng() % (w + 1))), py = std::min(rows - 1, y + int(rng() % (h + 1)));
        p.set(px, py, true);
      }
    }
    const int size = 2 + int(rng() % 5);
    // The window may start up to 20 pixels outside the picture and end beyond its far edge, so
    // clipping is tested too.
    const int wx0 = int(rng() % 100) - 20, wy0 = int(rng() % 100) - 20;
    const int wx1 = wx0 + 150 + int(rng() % 200), wy1 = wy0 + 150 + int(rng() % 150);
    const GeomPoint at{0, 0};
    ASSERT_EQ(RasterCreate(cols, rows, &at, 400, 400, 0), 0);
    TPicture* t = p.toTPicture();
    ASSERT_EQ(rastOrImage(RGetMainImage(), t, 1), 1);
    FreeTPicture(t);

    // Leptonica's components of the reading window (the window widened by the size).
    const int cx0 = std::max(0, wx0), cy0 = std::max(0, wy0), cx1 = std::min(cols - 1, wx1), cy1 = std::min(rows - 1, wy1);
    // Without the margin, a bar cut by the window edge could pass for a speckle. With size 3 and
    // cx0 = 40, a bar over x = 30 to 42 would look 3 wide; read from 37 it starts outside the
    // window and is skipped.
    const int rx0 = std::max(0, cx0 - size), ry0 = std::max(0, cy0 - size);
    const int rx1 = std::min(cols - 1, cx1 + size), ry1 = std::min(rows - 1, cy1 + size);
    PIX* crop = pixCreate(rx1 - rx0 + 1, ry1 - ry0 + 1, 1);
    for (int y = ry0; y <= ry1; ++y)
      for (int x = rx0; x <= rx1; ++x)
        if (p.get(x, y)) pixSetPixel(crop, x - rx0, y - ry0, 1);
    PIXA* pixa = nullptr;
    BOXA* boxa = pixConnComp(crop, &pixa, 8);
    PlainPicture want = p;
    // With 300 columns the last allowed x is 295, which leaves 296 to 299 untouched.
    const int ex1 = std::min(cx1, cols - 5), ey1 = std::min(cy1, rows - 5);
    long gone = 0;
    for (int i = 0; i < boxaGetCount(boxa); ++i) {
      l_int32 bx, by, bw, bh;
      boxaGetBoxGeometry(boxa, i, &bx, &by, &bw, &bh);
      const int x0 = rx0 + bx, y0 = ry0 + by, x1 = x0 + bw - 1, y1 = y0 + bh - 1;
      if (bw > size + 1 || bh > size + 1 || x0 < cx0 || y0 < cy0 || x1 > ex1 || y1 > ey1) continue;
      // The clone is a counted reference, so it needs its own pixDestroy besides the pixaDestroy
      // below.
      PIX* one = pixaGetPix(pixa, i, L_CLONE);
      for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
          l_uint32 v = 0;
          pixGetPixel(one, x, y, &v);
          // Clears only the component's own pixels, since another component may reach into the
          // same box.
          if (v) want.set(x0 + x, y0 + y, false), ++gone;
        }
      pixDestroy(&one);
    }
    total += gone;
    boxaDestroy(&boxa);
    pixaDestroy(&pixa);
    pixDestroy(&crop);

    // The window is passed unclipped, so the removal has to do its own clipping.
    const RasterWindow w{double(wx0), double(wy0), double(wx1), double(wy1)};
    ASSERT_EQ(RasterSpeckleRemoval(size, size, &w), 0);
    EXPECT_EQ(PlainPicture::fromTPicture(RGetMainImage()).firstDifference(want), "") << gone << " pixels go";
    ASSERT_EQ(RasterUndo(), 0);
    EXPECT_EQ(PlainPicture::fromTPicture(RGetMainImage()).firstDifference(p), "");
    RasterInitialImage();
  }
  // Guards against rounds that agree only because nothing qualified.
  EXPECT_GT(total, 100) << "speckles were found";
  fs::remove_all(dir);
}
#endif

}  // namespace
