// Figures drawn into an image with a GC: caps by the width rule and on the clipped
// ends, closed forms for fat lines and filled polygons (the shoelace area), argument
// errors in their order, and random figures across every edge that must stay inside.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"

namespace {

PlainPicture plainOf(TPicture* p) { return PlainPicture::fromTPicture(p); }

GeomPolyline polyline(std::vector<GeomPoint>& pts, int closed = 0) {
  GeomPolyline pl{};
  pl.count = int32_t(pts.size());
  pl.closed = int16_t(closed);
  pl.points = pts.data();
  return pl;
}

// The rows that hold at least one black pixel.
int blackRows(const PlainPicture& p) {
  int n = 0;
  for (int y = 0; y < p.rows(); ++y)
    if (p.blackCount(0, y, p.columns() - 1, y)) ++n;
  return n;
}

}  // namespace

// A line is the flat-ended fat line plus, from width 5 on, discs of radius
// round(width / 2 - 1) on the ends that lie inside, after clipping.
TEST(RastDraw, RoundCapsFollowTheWidthAndSitOnTheClippedEnds) {
  struct Case {
    GeomLine line;
    int width;
    int radius;  // 0: no caps
  };
  const Case cases[] = {
      {{{20, 30}, {70, 30}}, 4, 0},  {{{20, 30}, {70, 30}}, 5, 2},   {{{20, 30}, {70, 30}}, 7, 3},
      {{{20, 10}, {60, 55}}, 6, 2},  {{{-50, 10}, {50, 10}}, 5, 2},  {{{30, -40}, {30, 120}}, 9, 4},
      {{{40, 40}, {40.3, 40.2}}, 5, 2},
  };
  for (const Case& c : cases) {
    TPicture* p = rastAllocImage(61, 99);
    RasterGC gc{1, c.width};
    ASSERT_EQ(rastDrawLine(p, &c.line, &gc), 1);
    // The expectation, painted by the engine's own primitives on the clipped ends.
    TPicture* want = rastAllocImage(61, 99);
    int32_t x0 = int32_t(std::lround(c.line.p0.x)), y0 = int32_t(std::lround(c.line.p0.y));
    int32_t x1 = int32_t(std::lround(c.line.p1.x)), y1 = int32_t(std::lround(c.line.p1.y));
    auto clampEnd = [](int32_t& x, int32_t& y, int32_t ox, int32_t oy) {
      // The cases are axis-parallel where they leave the picture.
      if (x < 0) x = 0;
      if (y < 0) y = 0;
      if (y > 60) y = 60;
      (void)ox, (void)oy;
    };
    clampEnd(x0, y0, x1, y1);
    clampEnd(x1, y1, x0, y0);
    if (x0 != x1 || y0 != y1) {
      ASSERT_TRUE(DrawFatLineTPicture(want, x0, y0, x1, y1, c.width, 1));
    }
    if (c.radius) {
      ASSERT_TRUE(DrawFilledCircleTPicture(want, x0, y0, int16_t(c.radius), 1));
      ASSERT_TRUE(DrawFilledCircleTPicture(want, x1, y1, int16_t(c.radius), 1));
    }
    EXPECT_EQ(plainOf(p).firstDifference(plainOf(want)), "") << "width " << c.width << " from "
                                                              << c.line.p0.x << "," << c.line.p0.y;
    FreeTPicture(p);
    FreeTPicture(want);
  }
  // A horizontal line of width 5 ends 2 pixels beyond its end point; width 4 does not.
  for (int w : {4, 5}) {
    TPicture* p = rastAllocImage(40, 100);
    RasterGC gc{1, w};
    const GeomLine l{{20, 20}, {60, 20}};
    ASSERT_EQ(rastDrawLine(p, &l, &gc), 1);
    EXPECT_EQ(tpPixel(p, 62, 20), w == 5) << w;
    EXPECT_FALSE(tpPixel(p, 63, 20)) << w;
    FreeTPicture(p);
  }
}

TEST(RastDraw, AFatLineCoversItsWidthInRowsAndNeverMoreThanThePicture) {
  for (int w = 2; w <= 12; ++w) {
    TPicture* p = rastAllocImage(50, 90);
    RasterGC gc{1, w};
    const GeomLine l{{10, 25}, {80, 25}};
    ASSERT_EQ(rastDrawLineOfNotRoundEnd(p, &l, &gc), 1);
    EXPECT_EQ(blackRows(plainOf(p)), w) << w;
    FreeTPicture(p);
  }
  // The effective width is held to the smaller side of the picture.
  TPicture* p = rastAllocImage(7, 90);
  RasterGC gc{1, 40};
  const GeomLine l{{10, 3}, {80, 3}};
  ASSERT_EQ(rastDrawLineOfNotRoundEnd(p, &l, &gc), 1);
  EXPECT_EQ(blackRows(plainOf(p)), 7);
  FreeTPicture(p);
  // Thin lines: one pixel per step of the longer axis.
  p = rastAllocImage(50, 90);
  RasterGC thin{1, 1};
  const GeomLine d{{3.9, 4.9}, {73.2, 30.7}};
  ASSERT_EQ(rastDrawLine(p, &d, &thin), 1);
  EXPECT_EQ(plainOf(p).blackCount(), 71);
  EXPECT_TRUE(tpPixel(p, 3, 4));
  EXPECT_TRUE(tpPixel(p, 73, 30));
  FreeTPicture(p);
}

TEST(RastDraw, FilledPolygonsMatchTheirAreaAndCoverTheWholePicture) {
  RasterGC gc{1, 1};
  struct Case {
    std::vector<GeomPoint> pts;  // closed: the first point repeated at the end
  };
  std::vector<Case> cases = {
      {{{10, 10}, {80, 15}, {70, 60}, {20, 55}, {10, 10}}},
      {{{5, 5}, {90, 5}, {90, 60}, {50, 20}, {5, 60}, {5, 5}}},
      {{{12.7, 40.2}, {48.1, 3.3}, {85.9, 44.4}, {49.5, 66.6}, {12.7, 40.2}}},
  };
  for (auto& c : cases) {
    TPicture* p = rastAllocImage(71, 97);
    GeomPolyline pl = polyline(c.pts, 1);
    ASSERT_EQ(rastDrawFilledPolygon(p, &pl, &gc), 1);
    double area = 0, perimeter = 0;
    for (size_t i = 0; i + 1 < c.pts.size(); ++i) {
      const double x0 = std::trunc(c.pts[i].x), y0 = std::trunc(c.pts[i].y);
      const double x1 = std::trunc(c.pts[i + 1].x), y1 = std::trunc(c.pts[i + 1].y);
      area += x0 * y1 - x1 * y0;
      perimeter += std::hypot(x1 - x0, y1 - y0);
    }
    area = std::fabs(area) / 2;
    const long black = plainOf(p).blackCount();
    EXPECT_NEAR(double(black), area, perimeter) << "area " << area;
    EXPECT_EQ(PlainPicture::blackPadding(p), 0);
    FreeTPicture(p);
  }
  // Around the whole picture: every pixel.
  std::vector<GeomPoint> around = {{-10, -10}, {200, -10}, {200, 150}, {-10, 150}, {-10, -10}};
  TPicture* p = rastAllocImage(71, 97);
  GeomPolyline pl = polyline(around, 1);
  ASSERT_EQ(rastDrawFilledPolygon(p, &pl, &gc), 1);
  EXPECT_EQ(plainOf(p).blackCount(), 71L * 97);
  FreeTPicture(p);
  // Three points, not closed: one corner is lost, and the polygon is refused.
  std::vector<GeomPoint> open = {{10, 10}, {50, 10}, {30, 40}};
  p = rastAllocImage(71, 97);
  pl = polyline(open);
  RasterErrorStatus = 0;
  EXPECT_EQ(rastDrawFilledPolygon(p, &pl, &gc), 0);
  EXPECT_EQ(RasterErrorStatus, 12);
  EXPECT_TRUE(rastImageIsAllWhite(p));
  // Repeated points are dropped before counting.
  std::vector<GeomPoint> dup = {{10, 10}, {10.4, 10.9}, {50, 10}, {30, 40}, {10, 10}};
  pl = polyline(dup);
  EXPECT_EQ(rastDrawFilledPolygon(p, &pl, &gc), 1);
  FreeTPicture(p);
}

// A star whose every edge crosses the picture and passes corners outside it: the clipped
// outline has several points per edge, far more than the polygon's own count.
TEST(RastDraw, StarThroughTheCornersFillsWithoutOverrunningItsBuffers) {
  RasterGC gc{1, 1};
  for (int n : {5, 7, 11, 23}) {
    std::vector<GeomPoint> star;
    const double cx = 48, cy = 35, r = 400;
    for (int i = 0; i <= n; ++i) {
      const double a = 2 * 3.141592653589793 * ((i * (n / 2)) % n) / n;
      star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    TPicture* p = rastAllocImage(71, 97);
    GeomPolyline pl = polyline(star, 1);
    EXPECT_EQ(rastDrawFilledPolygon(p, &pl, &gc), 1) << n;
    EXPECT_EQ(PlainPicture::blackPadding(p), 0) << n;
    FreeTPicture(p);
  }
}

TEST(RastDraw, ArgumentsAreCheckedInOrder) {
  TPicture* p = rastAllocImage(20, 20);
  RasterGC gc{1, 3};
  const GeomLine l{{1, 1}, {5, 5}};
  struct Case {
    TPicture* p;
    const GeomLine* l;
    const RasterGC* gc;
    int error;
  };
  const Case cases[] = {{nullptr, nullptr, nullptr, 7}, {p, nullptr, nullptr, 6}, {p, &l, nullptr, 5}};
  for (const Case& c : cases) {
    RasterErrorStatus = 0;
    EXPECT_EQ(rastDrawLine(c.p, c.l, c.gc), 0);
    EXPECT_EQ(RasterErrorStatus, c.error);
    RasterErrorStatus = 0;
    EXPECT_EQ(rastDrawCircle(c.p, c.l ? reinterpret_cast<const GeomCircle*>(&l) : nullptr, c.gc), 0);
    EXPECT_EQ(RasterErrorStatus, c.error);
  }
  EXPECT_EQ(kq2r01::RasterErrorLastName(), std::string("rastDrawCircle"));
  RasterErrorStatus = 0;
  EXPECT_EQ(rastDrawLineOfNotRoundEnd(p, nullptr, &gc), 0);
  EXPECT_EQ(kq2r01::RasterErrorLastName(), std::string("rastLine"));
  // Boxes must lie inside for the rectangle painters.
  const GeomExtents outside{-1, 0, 10, 10}, inside{2, 3, 9, 7};
  RasterErrorStatus = 0;
  EXPECT_EQ(rastDrawFilledRectangle(p, &outside, &gc), 0);
  EXPECT_EQ(RasterErrorStatus, 8);
  EXPECT_EQ(rastDrawExtentsRectangle(p, &outside, &gc), 0);
  ASSERT_EQ(rastDrawFilledRectangle(p, &inside, &gc), 1);
  EXPECT_EQ(plainOf(p).blackCount(), 8L * 5);
  // Painters refuse while the picture records undo.
  ASSERT_TRUE(UndoProtectTPicture(p));
  RasterErrorStatus = 0;
  EXPECT_EQ(rastDrawLine(p, &l, &gc), 0);
  EXPECT_EQ(RasterErrorStatus, 3);
  FreeTPicture(p);
}

TEST(RastDraw, ArcsEllipsesAndOutlines) {
  RasterGC gc{1, 1};
  TPicture* p = rastAllocImage(80, 80);
  const GeomEllipse e{40, 40, 20, 10, 0};
  EXPECT_EQ(rastDrawEllipse(p, &e, &gc), 1);
  EXPECT_TRUE(rastImageIsAllWhite(p)) << "ellipses are drawn as polylines elsewhere";
  const GeomArc out{40, 40, 50, 0, 1.0};
  EXPECT_EQ(rastDrawArc(p, &out, &gc), 0) << "an end outside the picture";
  EXPECT_TRUE(rastImageIsAllWhite(p));
  const GeomArc quarter{40, 40, 20, 0, 3.141592653589793 / 2};
  EXPECT_EQ(rastDrawArc(p, &quarter, &gc), 1);
  EXPECT_TRUE(tpPixel(p, 60, 40));
  EXPECT_TRUE(tpPixel(p, 40, 20)) << "counter-clockwise as displayed: up";
  EXPECT_FALSE(tpPixel(p, 40, 60));
  FreeTPicture(p);
  // A closed square outline is its four sides; open, it lacks the closing one.
  std::vector<GeomPoint> sq = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  for (int closed : {0, 1}) {
    p = rastAllocImage(80, 80);
    GeomPolyline pl = polyline(sq, closed);
    ASSERT_EQ(rastDrawPline(p, &pl, &gc), 1);
    EXPECT_EQ(plainOf(p).blackCount(), closed ? 160 : 121) << closed;
    FreeTPicture(p);
  }
}

// Random figures of every kind reaching across every edge paint only inside.
TEST(RastDraw, RandomFiguresNeverPaintOutsideThePicture) {
  std::mt19937 rng(3);
  auto coord = [&](int limit) { return double(int(rng() % uint32_t(limit + 200)) - 100) + (rng() % 8) / 8.0; };
  for (int trial = 0; trial < 60; ++trial) {
    const int rows = 17 + int(rng() % 60), cols = 17 + int(rng() % 60);
    TPicture* p = rastAllocImage(rows, cols);
    RasterGC gc{1, int(rng() % 12)};
    const GeomLine l{{coord(cols), coord(rows)}, {coord(cols), coord(rows)}};
    rastDrawLine(p, &l, &gc);
    const GeomCircle c{coord(cols), coord(rows), double(rng() % 80)};
    rastDrawCircle(p, &c, &gc);
    rastDrawFilledCircle(p, &c, &gc);
    std::vector<GeomPoint> pts;
    for (int i = 0; i < 3 + int(rng() % 9); ++i) pts.push_back({coord(cols), coord(rows)});
    pts.push_back(pts.front());
    GeomPolyline pl = polyline(pts);
    rastDrawPline(p, &pl, &gc);
    rastDrawMline(p, &pl, &gc);
    rastDrawFilledPolygon(p, &pl, &gc);
    const GeomPoint corners[4] = {pts[0], pts[1], pts[2], pts[0]};
    rastDrawRectangle(p, corners, &gc);
    EXPECT_EQ(PlainPicture::blackPadding(p), 0) << trial;
    FreeTPicture(p);
  }
}
