// Circle and arc selection on drawn pictures: circles and arcs painted by the picture
// engine with known centres, radii and widths, indicated off by a few pixels; judged
// against the drawn geometry and a least-squares circle through the drawn pixels;
// refusals (collinear points, radius off the indication, undo) leave the work picture
// white.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/tpicture.h"
#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/pick_state.h"
#include "src/kq2r01/recog/recog_heap.h"
#include "src/kq2r01/recog/select_arc.h"
#include "src/kq2r01/recog/select_slices.h"
#include "tests/support/plain_picture.h"
#include "tests/support/run_command.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Algebraic least-squares circle (x^2 + y^2 + D x + E y + F = 0) through the black
// pixels, in centred coordinates.
void FitCircle(const PlainPicture& g, double* cx, double* cy, double* r) {
  double n = 0, mx = 0, my = 0;
  for (int y = 0; y < g.rows(); ++y)
    for (int x = 0; x < g.columns(); ++x)
      if (g.get(x, y)) n += 1, mx += x, my += y;
  mx /= n, my /= n;
  double suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
  for (int y = 0; y < g.rows(); ++y)
    for (int x = 0; x < g.columns(); ++x)
      if (g.get(x, y)) {
        const double u = x - mx, v = y - my;
        suu += u * u, svv += v * v, suv += u * v;
        suuu += u * u * u, svvv += v * v * v, suvv += u * v * v, svuu += v * u * u;
      }
  const double b1 = 0.5 * (suuu + suvv), b2 = 0.5 * (svvv + svuu), det = suu * svv - suv * suv;
  const double uc = (b1 * svv - b2 * suv) / det, vc = (suu * b2 - suv * b1) / det;
  *cx = uc + mx, *cy = vc + my;
  *r = std::sqrt(uc * uc + vc * vc + (suu + svv) / n);
}

struct SelectCircle : ::testing::Test {
  TPicture* src = nullptr;
  TPicture* work = nullptr;
  void Make(int cols, int rows) {
    src = AllocTPicture(uint32_t(rows), uint32_t(cols));
    work = AllocTPicture(uint32_t(rows), uint32_t(cols));
  }
  void SetUp() override { RasterErrorStatus = 0; }
  void TearDown() override {
    kq2r01::recog::RecogHeapRefuseAfter(-1);
    FreeTPicture(src);
    FreeTPicture(work);
    kq2r01::recog::PickStateReset();
  }
  void ExpectWorkInsideRingOf(int cx, int cy, double r, int width) {
    const PlainPicture w = PlainPicture::fromTPicture(work);
    long outside = 0;
    for (int y = 0; y < w.rows(); ++y)
      for (int x = 0; x < w.columns(); ++x)
        if (w.get(x, y) && std::fabs(std::hypot(x - cx, y - cy) - r) > width / 2.0 + 1.5) ++outside;
    EXPECT_EQ(outside, 0);
  }
};

TEST_F(SelectCircle, DrawnCirclesOfManyRadiiAndWidths) {
  Make(1400, 1400);
  std::mt19937 rng(3);
  for (int radius : {40, 75, 160, 333, 600}) {
    for (int width : {1, 3, 7, 12}) {
      ClearTPicture(src);
      ClearTPicture(work);
      const int cx = 700 + int(rng() % 21) - 10, cy = 690 + int(rng() % 21) - 10;
      if (width == 1) ASSERT_EQ(DrawThinCircleTPicture(src, cx, cy, int16_t(radius), 1), 1);
      else ASSERT_EQ(DrawCircleTPicture(src, cx, cy, cx + radius, cy, width, 0, 0, 0, 0, 1), 1);
      const PlainPicture drawn = PlainPicture::fromTPicture(src);
      double fx, fy, fr;
      FitCircle(drawn, &fx, &fy, &fr);
      // Indicated off by up to 2 pixels in each coordinate of the centre and 3 in the
      // radius: the crossing tolerance of 7 pixels around the indicated ring bounds how
      // far off the indication may be where the circle and the ring part most.
      const int ix = cx + int(rng() % 5) - 2, iy = cy + int(rng() % 5) - 2, ir = radius + int(rng() % 7) - 3;
      int16_t ocx = 0, ocy = 0, orad = 0, ow = 0;
      const int ok = SelectCircleTPicture(src, work, int16_t(ix), int16_t(iy), int16_t(ir), 0, 0, &ocx, &ocy, &orad, &ow);
      std::ostringstream what;
      what << "radius " << radius << " width " << width << " centre " << cx << "," << cy << " fit " << fx << ","
           << fy << " r " << fr << " indicated " << ix << "," << iy << " r " << ir;
      SCOPED_TRACE(what.str());
      ASSERT_EQ(ok, 1);
      EXPECT_NEAR(ocx, fx, 1.0);
      EXPECT_NEAR(ocy, fy, 1.0);
      EXPECT_NEAR(orad, fr, 1.0);
      EXPECT_NEAR(ow, width, 1);
      // The work picture: among the drawn pixels, at least 90 % of them.
      const PlainPicture w = PlainPicture::fromTPicture(work);
      long taken = 0, outside = 0;
      for (int y = 0; y < w.rows(); ++y)
        for (int x = 0; x < w.columns(); ++x) {
          if (w.get(x, y) && !drawn.get(x, y)) ++outside;
          taken += w.get(x, y) && drawn.get(x, y);
        }
      EXPECT_LE(outside, drawn.blackCount() / 100);
      EXPECT_GE(double(taken), 0.9 * double(drawn.blackCount())) << taken << " of " << drawn.blackCount();
      if (HasFailure()) return;
    }
  }
}

TEST_F(SelectCircle, RefusalsLeaveTheWorkPictureWhite) {
  Make(600, 600);
  ASSERT_EQ(DrawCircleTPicture(src, 300, 300, 500, 300, 3, 0, 0, 0, 0, 1), 1);
  int16_t a, b, c, d;
  // A circle 40 pixels off the indicated radius is refused by the radius check.
  EXPECT_EQ(SelectCircleTPicture(src, work, 300, 300, 240, 0, 0, &a, &b, &c, &d), 0);
  EXPECT_EQ(PlainPicture::fromTPicture(work).blackCount(), 0);
  // Radius 0 and one too large for the slice pictures.
  EXPECT_EQ(SelectCircleTPicture(src, work, 300, 300, 0, 0, 0, &a, &b, &c, &d), 0);
  EXPECT_EQ(SelectCircleTPicture(src, work, 300, 300, 16354, 0, 0, &a, &b, &c, &d), 0);
  EXPECT_EQ(PlainPicture::fromTPicture(work).blackCount(), 0);
  // Memory refused at every allocation: 0 and white, until the pick succeeds.
  bool succeeded = false;
  for (long k = 0; k < 400 && !succeeded; ++k) {
    ClearTPicture(work);
    kq2r01::recog::RecogHeapRefuseAfter(k);
    const int ok = SelectCircleTPicture(src, work, 300, 300, 200, 0, 0, &a, &b, &c, &d);
    kq2r01::recog::RecogHeapRefuseAfter(-1);
    if (ok) succeeded = true;
    else EXPECT_EQ(PlainPicture::fromTPicture(work).blackCount(), 0) << k;
  }
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(c, 200);
  // A stale memory error does not fail a clean pick.
  RasterErrorStatus = 1;
  ClearTPicture(work);
  EXPECT_EQ(SelectCircleTPicture(src, work, 300, 300, 200, 0, 0, &a, &b, &c, &d), 1);
  // Under undo the ring's painting is refused (error 3).
  FreeTPicture(work);
  work = AllocTPicture(600, 600);
  ASSERT_EQ(UndoProtectTPicture(work), 1);
  RasterErrorStatus = 0;
  EXPECT_EQ(SelectCircleTPicture(src, work, 300, 300, 200, 0, 0, &a, &b, &c, &d), 0);
  EXPECT_EQ(RasterErrorStatus, kRasterErrUndoOn);
}

TEST_F(SelectCircle, ArcsFoundWithTheirEnds) {
  Make(1000, 1000);
  const int cx = 500, cy = 500;
  struct Case {
    int radius, width;
    double from, to;  // degrees, y down, the arc drawn from `from` increasing to `to`
  };
  // Arcs in every quadrant, a quarter arc in the upper left (only the left and top parts
  // are cut), one across angle 0 and one longer than a half circle.
  for (const Case c : {Case{200, 3, 200, 340}, Case{300, 5, 20, 160}, Case{150, 1, 100, 260},
                       Case{250, 7, 300, 420}, Case{220, 3, 185, 265}, Case{180, 5, 60, 300}}) {
    ClearTPicture(src);
    ClearTPicture(work);
    const double a0 = c.from * kPi / 180, a1 = c.to * kPi / 180, am = (a0 + a1) / 2;
    // The arc as a chain of short fat segments.
    for (int i = 0; i < 200; ++i) {
      const double t0 = a0 + (a1 - a0) * i / 200, t1 = a0 + (a1 - a0) * (i + 1) / 200;
      const int x0 = int(std::lround(cx + c.radius * std::cos(t0))), y0 = int(std::lround(cy + c.radius * std::sin(t0)));
      const int x1 = int(std::lround(cx + c.radius * std::cos(t1))), y1 = int(std::lround(cy + c.radius * std::sin(t1)));
      if (c.width == 1) ASSERT_EQ(DrawThinLineTPicture(src, x0, y0, x1, y1, 1), 1);
      else ASSERT_EQ(DrawFatLineTPicture(src, x0, y0, x1, y1, c.width, 1), 1);
    }
    auto at = [&](double t, int& x, int& y) {
      x = int(std::lround(cx + c.radius * std::cos(t)));
      y = int(std::lround(cy + c.radius * std::sin(t)));
    };
    int sx, sy, mx, my, ex, ey;
    at(a0, sx, sy);
    at(am, mx, my);
    at(a1, ex, ey);
    int16_t f[7];
    std::ostringstream what;
    what << "radius " << c.radius << " from " << c.from << " to " << c.to;
    SCOPED_TRACE(what.str());
    const int ok = SelectArcTPicture(src, work, int16_t(sx), int16_t(sy), int16_t(mx), int16_t(my), int16_t(ex),
                                     int16_t(ey), 0, 0, 0, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]);
    ASSERT_EQ(ok, 1);
    EXPECT_NEAR(f[6], c.width, 1);
    const double tol = c.width / 2.0 + 3;
    // The found ends are the drawn ends (in either order), the middle lies on the arc.
    const bool same = std::hypot(f[0] - sx, f[1] - sy) < std::hypot(f[0] - ex, f[1] - ey);
    EXPECT_LE(std::hypot(f[0] - (same ? sx : ex), f[1] - (same ? sy : ey)), tol) << f[0] << "," << f[1];
    EXPECT_LE(std::hypot(f[4] - (same ? ex : sx), f[5] - (same ? ey : sy)), tol) << f[4] << "," << f[5];
    EXPECT_LE(std::fabs(std::hypot(f[2] - cx, f[3] - cy) - c.radius), 2.0);
    ExpectWorkInsideRingOf(cx, cy, c.radius, c.width + 1);
    EXPECT_GT(PlainPicture::fromTPicture(work).blackCount(), 0);
    if (HasFailure()) return;
  }
}

TEST_F(SelectCircle, CollinearArcPointsAreRefused) {
  Make(300, 300);
  int16_t f[7];
  RasterErrorStatus = 0;
  EXPECT_EQ(SelectArcTPicture(src, work, 10, 50, 100, 50, 200, 50, 0, 0, 0, &f[0], &f[1], &f[2], &f[3], &f[4],
                              &f[5], &f[6]),
            0);
  EXPECT_EQ(RasterErrorStatus, 2);
  // Nearly collinear points: a circle whose radius (about 500000) is beyond 16 bits.
  FreeTPicture(src);
  FreeTPicture(work);
  Make(2100, 300);
  ASSERT_EQ(DrawThinLineTPicture(src, 0, 50, 2099, 50, 1), 1);
  RasterErrorStatus = 0;
  EXPECT_EQ(SelectArcTPicture(src, work, 10, 50, 1010, 51, 2010, 50, 0, 0, 0, &f[0], &f[1], &f[2], &f[3], &f[4],
                              &f[5], &f[6]),
            0);
  EXPECT_EQ(RasterErrorStatus, 2);
  EXPECT_EQ(PlainPicture::fromTPicture(work).blackCount(), 0);
}

TEST_F(SelectCircle, ArcEndModeTwoFailuresAndEndsOutsideThePicture) {
  Make(400, 400);
  // The upper half of a circle of radius 105 round (200, 200), 3 wide.
  ASSERT_EQ(DrawCircleTPicture(src, 200, 200, 305, 200, 3, 0, 0, 0, 0, 1), 1);
  int16_t f[7];
  auto select = [&](int sx, int sy, int mx, int my, int ex, int ey, int mode) {
    return SelectArcTPicture(src, work, int16_t(sx), int16_t(sy), int16_t(mx), int16_t(my), int16_t(ex),
                             int16_t(ey), int16_t(mode), 0, 0, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]);
  };
  // End mode 2: the indicated ends come back (in the arc's running order).
  ASSERT_EQ(select(97, 190, 200, 95, 303, 190, 2), 1);
  EXPECT_NEAR(f[6], 3, 1);
  EXPECT_TRUE((f[0] == 97 && f[1] == 190 && f[4] == 303 && f[5] == 190) ||
              (f[0] == 303 && f[1] == 190 && f[4] == 97 && f[5] == 190))
      << f[0] << "," << f[1] << " " << f[4] << "," << f[5];
  EXPECT_NEAR(std::hypot(f[2] - 200, f[3] - 200), 105, 1.5);
  // A stale memory error does not fail a clean arc without crossings.
  RasterErrorStatus = 1;
  ClearTPicture(work);
  EXPECT_EQ(select(97, 190, 200, 95, 303, 190, 0), 1);
  // Memory refused at every allocation: 0 and white until the pick succeeds; the
  // source as it was.
  const PlainPicture before = PlainPicture::fromTPicture(src);
  bool succeeded = false;
  for (long k = 0; k < 400 && !succeeded; ++k) {
    ClearTPicture(work);
    kq2r01::recog::RecogHeapRefuseAfter(k);
    const int ok = select(97, 190, 200, 95, 303, 190, 0);
    kq2r01::recog::RecogHeapRefuseAfter(-1);
    if (ok) succeeded = true;
    else EXPECT_EQ(PlainPicture::fromTPicture(work).blackCount(), 0) << k;
  }
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(PlainPicture::fromTPicture(src).firstDifference(before), "");
  // The circle's top cut off by the picture's edge: the arc over the top is found, but
  // its middle projected onto the fitted circle lies above row 0: 0, and the work
  // picture white.
  FreeTPicture(src);
  FreeTPicture(work);
  Make(400, 400);
  ASSERT_EQ(DrawCircleTPicture(src, 200, 100, 305, 100, 3, 0, 0, 0, 0, 1), 1);
  ClearTPicture(work);
  EXPECT_EQ(select(95, 100, 200, 0, 305, 100, 0), 0);
  EXPECT_EQ(PlainPicture::fromTPicture(work).blackCount(), 0);
  // A work picture under undo: its polygon fill is refused (error 3).
  FreeTPicture(work);
  work = AllocTPicture(400, 400);
  ASSERT_EQ(UndoProtectTPicture(work), 1);
  RasterErrorStatus = 0;
  EXPECT_EQ(select(97, 190, 200, 95, 303, 190, 0), 0);
  EXPECT_EQ(RasterErrorStatus, kRasterErrUndoOn);
}

// Circles drawn by ImageMagick (no antialiasing) and by the engine with noise: specks
// near the ring, a line crossing it, a concentric circle 40 pixels out; a small circle
// (cut as a full disc) and one touching the picture's edge. Centre and radius against
// a least-squares circle of the circle's own pixels.
TEST_F(SelectCircle, CirclesDrawnByImageMagickAndWithNoise) {
  const int N = 900;
  Make(N, N);
  const std::string dir = ::testing::TempDir() + "/kq_select_circle_im." + std::to_string(getpid());
  int status = 0;
  kqtest::run_command("mkdir -p " + dir, &status);
  std::mt19937 rng(9);
  struct Case {
    const char* what;
    int cx, cy, radius, width;
  };
  const Case cases[] = {{"im", 450, 450, 20, 1},     {"im", 440, 455, 90, 3},    {"im", 450, 450, 250, 5},
                        {"im", 460, 445, 400, 2},    {"specks", 450, 450, 180, 3}, {"crossing", 450, 450, 200, 3},
                        {"concentric", 450, 450, 150, 3}, {"edge", 100, 450, 110, 3}, {"small", 450, 450, 25, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " radius " + std::to_string(c.radius) + " width " + std::to_string(c.width));
    PlainPicture own(N, N), noise(N, N);
    if (std::string(c.what) == "im") {
      std::ostringstream cmd;
      cmd << "/usr/bin/convert -size " << N << "x" << N << " xc:white +antialias -stroke black -fill none -strokewidth "
          << c.width << " -draw \"circle " << c.cx << "," << c.cy << " " << c.cx + c.radius << "," << c.cy << "\" "
          << dir << "/c.pbm";
      const std::string said = kqtest::run_command(cmd.str(), &status);
      ASSERT_EQ(status, 0) << said;
      std::ifstream in(dir + "/c.pbm", std::ios::binary);
      own = PlainPicture::fromPbm(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    } else {
      TPicture* t = AllocTPicture(N, N);
      ASSERT_EQ(DrawCircleTPicture(t, c.cx, c.cy, c.cx + c.radius, c.cy, c.width, 0, 0, 0, 0, 1), 1);
      own = PlainPicture::fromTPicture(t);
      ClearTPicture(t);
      if (std::string(c.what) == "specks") {
        for (int i = 0; i < 80; ++i) {
          const double a = (rng() % 6283) / 1000.0, d = c.radius + int(rng() % 41) - 20;
          const int x = c.cx + int(d * std::cos(a)), y = c.cy + int(d * std::sin(a));
          ASSERT_EQ(FillRectangleTPicture(t, x, y, x + int(rng() % 2), y + int(rng() % 2), 1), 1);
        }
      } else if (std::string(c.what) == "crossing") {
        ASSERT_EQ(DrawFatLineTPicture(t, c.cx - 300, c.cy - 120, c.cx + 300, c.cy + 60, 5, 1), 1);
      } else if (std::string(c.what) == "concentric") {
        ASSERT_EQ(DrawCircleTPicture(t, c.cx, c.cy, c.cx + c.radius + 40, c.cy, c.width, 0, 0, 0, 0, 1), 1);
      }
      noise = PlainPicture::fromTPicture(t);
      FreeTPicture(t);
    }
    PlainPicture source = own;
    source.combine(noise, PlainPicture::Op::Or);
    FreeTPicture(src);
    src = source.toTPicture();
    ClearTPicture(work);
    double fx, fy, fr;
    FitCircle(own, &fx, &fy, &fr);
    const int ix = c.cx + int(rng() % 5) - 2, iy = c.cy + int(rng() % 5) - 2, ir = c.radius + int(rng() % 7) - 3;
    int16_t ocx = 0, ocy = 0, orad = 0, ow = 0;
    ASSERT_EQ(SelectCircleTPicture(src, work, int16_t(ix), int16_t(iy), int16_t(ir), 0, 0, &ocx, &ocy, &orad, &ow), 1);
    EXPECT_NEAR(ocx, fx, 1.0);
    EXPECT_NEAR(ocy, fy, 1.0);
    EXPECT_NEAR(orad, fr, 1.0);
    EXPECT_NEAR(ow, c.width, 1);
    // Work pixels among the circle's own (those within the width limit of noise
    // excepted), and at least 90 % of the circle's own pixels away from the noise.
    const PlainPicture w = PlainPicture::fromTPicture(work);
    auto nearNoise = [&](int x, int y) {
      for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
          if (noise.inside(x + dx, y + dy) && noise.get(x + dx, y + dy)) return true;
      return false;
    };
    long outside = 0, ownCount = 0, taken = 0;
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        if (!w.get(x, y) && !own.get(x, y)) continue;
        if (nearNoise(x, y)) continue;
        if (w.get(x, y) && !own.get(x, y)) ++outside;
        if (own.get(x, y)) ++ownCount, taken += w.get(x, y);
      }
    EXPECT_LE(outside, ownCount / 100);
    EXPECT_GE(double(taken), 0.9 * double(ownCount)) << taken << " of " << ownCount;
    if (std::string(c.what) == "edge") {
      // The band box is clamped at column 0; the ring's pixels there are found.
      EXPECT_GT(w.blackCount(0, 400, 2, 500), 0);
    }
    if (HasFailure()) return;
  }
}

// Arcs cut from circles drawn by ImageMagick (the pixels of the circle whose angle lies
// in the arc's range), in end modes 0 and 1.
TEST_F(SelectCircle, ArcsCutFromImageMagickCircles) {
  const int N = 800, cx = 400, cy = 400;
  Make(N, N);
  const std::string dir = ::testing::TempDir() + "/kq_select_arc_im." + std::to_string(getpid());
  int status = 0;
  kqtest::run_command("mkdir -p " + dir, &status);
  struct Case {
    int radius, width;
    double from, to;  // degrees, y down, increasing from `from` to `to`
    int mode;
  };
  for (const Case c : {Case{300, 3, 200, 330, 0}, Case{150, 5, 10, 170, 1}, Case{220, 2, 300, 400, 0},
                       Case{260, 4, 120, 350, 1}}) {
    std::ostringstream what;
    what << "radius " << c.radius << " width " << c.width << " from " << c.from << " to " << c.to << " mode " << c.mode;
    SCOPED_TRACE(what.str());
    std::ostringstream cmd;
    cmd << "/usr/bin/convert -size " << N << "x" << N << " xc:white +antialias -stroke black -fill none -strokewidth "
        << c.width << " -draw \"circle " << cx << "," << cy << " " << cx + c.radius << "," << cy << "\" " << dir
        << "/c.pbm";
    const std::string said = kqtest::run_command(cmd.str(), &status);
    ASSERT_EQ(status, 0) << said;
    std::ifstream in(dir + "/c.pbm", std::ios::binary);
    PlainPicture own = PlainPicture::fromPbm(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    ASSERT_EQ(own.rows(), N);
    const double a0 = c.from * kPi / 180, a1 = c.to * kPi / 180;
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        double a = std::atan2(y - cy, x - cx);
        while (a < a0) a += 2 * kPi;
        if (own.get(x, y) && a > a1) own.set(x, y, false);
      }
    FreeTPicture(src);
    src = own.toTPicture();
    ClearTPicture(work);
    auto at = [&](double t, int& x, int& y) {
      x = int(std::lround(cx + c.radius * std::cos(t)));
      y = int(std::lround(cy + c.radius * std::sin(t)));
    };
    int sx, sy, mx, my, ex, ey;
    at(a0, sx, sy);
    at((a0 + a1) / 2, mx, my);
    at(a1, ex, ey);
    int16_t f[7];
    ASSERT_EQ(SelectArcTPicture(src, work, int16_t(sx), int16_t(sy), int16_t(mx), int16_t(my), int16_t(ex),
                                int16_t(ey), int16_t(c.mode), 0, 0, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]),
              1);
    EXPECT_NEAR(f[6], c.width, 1);
    const double tol = c.width / 2.0 + 3;
    const bool same = std::hypot(f[0] - sx, f[1] - sy) < std::hypot(f[0] - ex, f[1] - ey);
    EXPECT_LE(std::hypot(f[0] - (same ? sx : ex), f[1] - (same ? sy : ey)), tol) << f[0] << "," << f[1];
    EXPECT_LE(std::hypot(f[4] - (same ? ex : sx), f[5] - (same ? ey : sy)), tol) << f[4] << "," << f[5];
    EXPECT_LE(std::fabs(std::hypot(f[2] - cx, f[3] - cy) - c.radius), 2.0);
    const PlainPicture w = PlainPicture::fromTPicture(work);
    long outside = 0, taken = 0;
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        if (w.get(x, y) && !own.get(x, y)) ++outside;
        taken += w.get(x, y) && own.get(x, y);
      }
    EXPECT_LE(outside, own.blackCount() / 100);
    EXPECT_GE(double(taken), 0.9 * double(own.blackCount())) << taken << " of " << own.blackCount();
    if (HasFailure()) return;
  }
}

TEST_F(SelectCircle, LargeRadius) {
  // Radius 2000, 3 wide: centre, radius and width against the drawn figure.
  Make(4100, 4100);
  ASSERT_EQ(DrawCircleTPicture(src, 2050, 2040, 4050, 2040, 3, 0, 0, 0, 0, 1), 1);
  int16_t ocx, ocy, orad, ow;
  ASSERT_EQ(SelectCircleTPicture(src, work, 2051, 2038, 2002, 0, 0, &ocx, &ocy, &orad, &ow), 1);
  EXPECT_NEAR(ocx, 2050, 1);
  EXPECT_NEAR(ocy, 2040, 1);
  EXPECT_NEAR(orad, 2000, 1);
  EXPECT_NEAR(ow, 3, 1);
}

// The stub removal and the row ranges on small hand-made cases.
TEST(ArcSteps, EndStubsAndRowRanges) {
  PPicture* line = AllocPPicture(100, 50);
  for (int v = 10; v <= 14; ++v) ASSERT_EQ(BlackPSlice(line, 5, int16_t(v), 3), 1);   // a stub of 5 rows
  for (int v = 20; v <= 60; ++v) ASSERT_EQ(BlackPSlice(line, 5, int16_t(v), 3), 1);   // the arc's rows
  remove_arc_end_segment(line, 10, 90, 7);  // down from row 10: 5 rows < W = 7, emptied
  for (int v = 10; v <= 14; ++v) EXPECT_EQ(kq2r01::recog::RowSlice(line, v), nullptr) << v;
  remove_arc_end_segment(line, 20, 90, 7);  // 7 rows followed: kept
  EXPECT_NE(kq2r01::recog::RowSlice(line, 20), nullptr);
  remove_arc_end_segment(line, 60, 0, 7);  // up from row 60: kept
  EXPECT_NE(kq2r01::recog::RowSlice(line, 60), nullptr);
  int16_t row = 0;
  EXPECT_EQ(find_first_slice_in_column(line, 0, 30, &row), 1);
  EXPECT_EQ(row, 20);
  EXPECT_EQ(find_first_slice_in_column(line, 99, 61, &row), 0);  // the to row excluded
  FreePPicture(line);
  // A full circle: the whole height left and right; a quarter in the upper left: the
  // left part from the start's row to the end's.
  PickRange la, lb, ra, rb;
  arc_picture_limits(150, 100, 150, 100, 100, 100, &la, &lb, &ra, &rb, 50);
  EXPECT_EQ(la.lo, 50);
  EXPECT_EQ(la.hi, 150);
  EXPECT_EQ(ra.lo, 50);
  EXPECT_EQ(ra.hi, 150);
  EXPECT_GT(lb.lo, lb.hi);
  // From the top (quadrant 2: x >= cx, y < cy) left and down to the left end (quadrant 1).
  arc_picture_limits(100, 50, 50, 100, 100, 100, &la, &lb, &ra, &rb, 50);
  EXPECT_EQ(la.lo, 50);
  EXPECT_EQ(la.hi, 100);
  EXPECT_EQ(ra.lo, 50);
  EXPECT_EQ(ra.hi, 50);
}

// Arcs with noise: a line crossing the arc, a concentric circle 40 pixels out, specks
// along it. The arc's own pixels are drawn apart from the noise to judge the pick.
TEST_F(SelectCircle, ArcsWithNoise) {
  const int N = 800, cx = 400, cy = 400, radius = 250, width = 3;
  Make(N, N);
  std::mt19937 rng(21);
  const double a0 = 200 * kPi / 180, a1 = 340 * kPi / 180;
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    TPicture* t = AllocTPicture(N, N);
    ASSERT_EQ(DrawCircleTPicture(t, cx, cy, cx + radius, cy, width, 0, 0, 0, 0, 1), 1);
    PlainPicture own = PlainPicture::fromTPicture(t);
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        double a = std::atan2(y - cy, x - cx);
        while (a < a0) a += 2 * kPi;
        if (own.get(x, y) && a > a1) own.set(x, y, false);
      }
    ClearTPicture(t);
    if (kind == 0) {
      ASSERT_EQ(DrawFatLineTPicture(t, 250, 50, 450, 300, 5, 1), 1);
    } else if (kind == 1) {
      ASSERT_EQ(DrawCircleTPicture(t, cx, cy, cx + radius + 40, cy, width, 0, 0, 0, 0, 1), 1);
    } else {
      for (int i = 0; i < 60; ++i) {
        const double a = a0 + 0.1 + (a1 - a0 - 0.2) * (rng() % 1000) / 1000.0, d = radius + int(rng() % 41) - 20;
        const int x = cx + int(d * std::cos(a)), y = cy + int(d * std::sin(a));
        ASSERT_EQ(FillRectangleTPicture(t, x, y, x + int(rng() % 2), y + int(rng() % 2), 1), 1);
      }
    }
    const PlainPicture noise = PlainPicture::fromTPicture(t);
    FreeTPicture(t);
    PlainPicture source = own;
    source.combine(noise, PlainPicture::Op::Or);
    FreeTPicture(src);
    src = source.toTPicture();
    ClearTPicture(work);
    auto at = [&](double a, int& x, int& y) {
      x = int(std::lround(cx + radius * std::cos(a)));
      y = int(std::lround(cy + radius * std::sin(a)));
    };
    int sx, sy, mx, my, ex, ey;
    at(a0, sx, sy);
    at((a0 + a1) / 2, mx, my);
    at(a1, ex, ey);
    int16_t f[7];
    ASSERT_EQ(SelectArcTPicture(src, work, int16_t(sx), int16_t(sy), int16_t(mx), int16_t(my), int16_t(ex),
                                int16_t(ey), 0, 0, 0, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]),
              1);
    EXPECT_NEAR(f[6], width, 1);
    const bool same = std::hypot(f[0] - sx, f[1] - sy) < std::hypot(f[0] - ex, f[1] - ey);
    EXPECT_LE(std::hypot(f[0] - (same ? sx : ex), f[1] - (same ? sy : ey)), width / 2.0 + 3);
    EXPECT_LE(std::hypot(f[4] - (same ? ex : sx), f[5] - (same ? ey : sy)), width / 2.0 + 3);
    const PlainPicture w = PlainPicture::fromTPicture(work);
    auto nearNoise = [&](int x, int y) {
      for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
          if (noise.inside(x + dx, y + dy) && noise.get(x + dx, y + dy)) return true;
      return false;
    };
    long outside = 0, ownCount = 0, taken = 0;
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        if ((!w.get(x, y) && !own.get(x, y)) || nearNoise(x, y)) continue;
        if (w.get(x, y) && !own.get(x, y)) ++outside;
        if (own.get(x, y)) ++ownCount, taken += w.get(x, y);
      }
    EXPECT_LE(outside, ownCount / 100);
    EXPECT_GE(double(taken), 0.9 * double(ownCount)) << taken << " of " << ownCount;
    if (HasFailure()) return;
  }
}

}  // namespace
