// Clipping of segments and polygons against the raster clip window: the fixed cases,
// then random segments against exact clipping in doubles, and random simple polygons
// against an even-odd point test at points well away from every edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "src/kq2r01/picture/clip_window.h"

namespace {

// Exercises clipping against a window that rast_clip_window_set stores for the calls after it, so
// every test sets the window before it clips. Bounds are inclusive: with 0 to 99, a segment at row
// 100 is outside. The random line test gets the visible parameter range from ExactClip and
// measures the integer ends against it, with DistanceOutside helping to sort clear misses from
// near ones. The random polygon test asks InsideEvenOdd about the same point before and after
// clipping, and DistanceToEdges drops points that rounding could flip. The generators have fixed
// seeds, and the trial number in a failure message identifies the failing input.
struct Window {
  int xmin, ymin, xmax, ymax;
};

TEST(DrawClipLine, FixedCases) {
  rast_clip_window_set(0, 0, 99, 99);
  struct Case {
    int32_t in[4];
    int32_t visible;
    int16_t out[4];
  };
  const Case cases[] = {
      {{-10, 50, 110, 50}, 1, {0, 50, 99, 50}},
      {{110, 50, -10, 50}, 1, {99, 50, 0, 50}},
      {{-30, 10, -1, 90}, 0, {}},     // wholly left
      {{-10, -10, -5, 200}, 0, {}},   // left all the way, through three regions
      {{10, 20, 30, 40}, 1, {10, 20, 30, 40}},
      {{50, -100, 200, 50}, 0, {}},   // passes outside the top-right corner
      {{-50, -50, 149, 149}, 1, {0, 0, 99, 99}},
      {{0, 100, 99, 100}, 0, {}},     // one row below the window
      {{-100, 0, 0, -100}, 0, {}},    // touches only the corner's outside
      {{-50, 50, 50, -50}, 1, {0, 0, 0, 0}},  // through the corner pixel only
  };
  for (const Case& c : cases) {
    // The filler -7 lies outside the window and matches no expected value, so an end that the
    // clipper leaves unwritten shows up as a mismatch.
    int16_t out[4] = {-7, -7, -7, -7};
    ASSERT_EQ(rast_clip_line(c.in, out), c.visible) << c.in[0] << "," << c.in[1] << " " << c.in[2] << "," << c.in[3];
    if (c.visible) {
      EXPECT_EQ(std::vector<int16_t>(out, out + 4), std::vector<int16_t>(c.out, c.out + 4)) << c.in[0];
    }
  }
}

TEST(DrawClipLine, WindowCodesAndSides) {
  rast_clip_window_set(10, 20, 30, 40);
  EXPECT_EQ(rast_clip_window_code(5, 45), kClipLeft | kClipBottom);
  EXPECT_EQ(rast_clip_window_code(35, 10), kClipRight | kClipTop);
  EXPECT_EQ(rast_clip_window_code(10, 40), 0);
  const RastClipSegment seg{0, 0, 40, 60};
  int32_t p[2];
  EXPECT_EQ(rast_clip_line_point(&seg, kClipTop | kClipLeft, p), kSideTop);  // top first
  EXPECT_EQ(p[0], 13);  // 40 * 20 / 60 = 13.33
  EXPECT_EQ(p[1], 20);
  // The result is the crossing with the line through the right side, not cut to the other sides: x
  // = 30 gives y = 60 * 30 / 40 = 45, although the window ends at row 40.
  EXPECT_EQ(rast_clip_line_point(&seg, kClipRight, p), kSideRight);
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[1], 45);
  // At y = 1 the crossing is x = -3 * 1 / 2 = -1.5. The expected -2 tells this rounding apart from
  // truncation and from floor(x + 0.5), which both give -1.
  const RastClipSegment neg{0, 0, -3, 2};  // -1.5 rounds away from zero
  rast_clip_window_set(-100, 1, 100, 100);
  EXPECT_EQ(rast_clip_line_point(&neg, kClipTop, p), kSideTop);
  EXPECT_EQ(p[0], -2);
}

// Exact clipping of a segment to the closed window in doubles (parametric form).
bool ExactClip(const Window& w, double x0, double y0, double x1, double y1, double* t0, double* t1) {
  double lo = 0, hi = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  // Each side becomes the condition t * p <= q, in the order left, right, top, bottom. For x from
  // -10 to 110 in a window 0 to 99, left gives t >= 10 / 120 and right gives t <= 109 / 120.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - w.xmin, w.xmax - x0, y0 - w.ymin, w.ymax - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      // With p zero the segment runs parallel to this side, so q alone decides. This return leaves
      // *t0 and *t1 unwritten, and callers may read them only after a true result.
      if (q[i] < 0) return false;
    } else {
      const double t = q[i] / p[i];
      // A negative p means the segment is entering across this side, which can only raise the
      // lower bound; a positive p means it is leaving, which can only lower the upper one.
      if (p[i] < 0) lo = std::max(lo, t);
      else hi = std::min(hi, t);
    }
  }
  *t0 = lo;
  *t1 = hi;
  return lo <= hi;
}

double DistanceOutside(const Window& w, double x, double y) {
  // At most one of the two differences is positive on each axis, and the 0.0 takes over between
  // the bounds, so a point in the window or on its border has distance 0.
  const double dx = std::max({w.xmin - x, 0.0, x - w.xmax});
  const double dy = std::max({w.ymin - y, 0.0, y - w.ymax});
  return std::hypot(dx, dy);
}

TEST(DrawClipLine, AgreesWithExactClippingOnRandomSegments) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(-400, 400);
  int visible = 0, missed = 0;
  for (int trial = 0; trial < 40000; ++trial) {
    Window w{coord(rng) / 2, coord(rng) / 2, 0, 0};
    // An extent of 0 is allowed and gives a window one pixel wide or high.
    w.xmax = w.xmin + std::uniform_int_distribution<int>(0, 200)(rng);
    w.ymax = w.ymin + std::uniform_int_distribution<int>(0, 200)(rng);
    rast_clip_window_set(w.xmin, w.ymin, w.xmax, w.ymax);
    const int32_t in[4] = {coord(rng), coord(rng), coord(rng), coord(rng)};
    int16_t out[4];
    const int32_t r = rast_clip_line(in, out);
    double t0, t1;
    const double dx = in[2] - in[0], dy = in[3] - in[1];
    if (!ExactClip(w, in[0], in[1], in[2], in[3], &t0, &t1)) {
      // A miss by more than a pixel must be reported as a miss; closer ones may round in.
      // The nearest approach of a segment that misses the window is at one of its ends
      // or at a window corner.
      double nearest = std::min(DistanceOutside(w, in[0], in[1]), DistanceOutside(w, in[2], in[3]));
      const double len2 = dx * dx + dy * dy;
      for (const auto& [cx, cy] : {std::pair<double, double>{w.xmin, w.ymin}, {w.xmax, w.ymin}, {w.xmax, w.ymax},
                                   {w.xmin, w.ymax}}) {
        // Projects the corner onto the segment and clamps to its ends. A segment of zero length
        // has no direction, so its start point is used instead of dividing by zero.
        const double t = len2 > 0 ? std::clamp(((cx - in[0]) * dx + (cy - in[1]) * dy) / len2, 0.0, 1.0) : 0;
        nearest = std::min(nearest, std::hypot(in[0] + t * dx - cx, in[1] + t * dy - cy));
      }
      // Misses by a pixel or less get no verdict, because rounding may place such a segment on the
      // window border.
      if (nearest > 1.0) {
        EXPECT_EQ(r, 0) << trial;
        ++missed;
      }
      continue;
    }
    // This also drops segments of zero length, which keeps the divisors len and step's maximum
    // below from being zero.
    if ((t1 - t0) * std::hypot(dx, dy) < 1.0) continue;  // grazing a corner
    ASSERT_EQ(r, 1) << trial;
    ++visible;
    // Each clipped end lies in the window, on the line within rounding, and the clipped
    // part covers the exact visible part but for a pixel at either end.
    const double len = std::hypot(dx, dy);
    // The change in t for one pixel along the longer axis: with dx = 100 and dy = 20 it is 0.01.
    const double step = 1.0 / std::max(std::fabs(dx), std::fabs(dy));
    double u[2];
    for (int k = 0; k < 2; ++k) {
      const double px = out[2 * k] - in[0], py = out[2 * k + 1] - in[1];
      EXPECT_EQ(rast_clip_window_code(out[2 * k], out[2 * k + 1]), 0) << trial;
      // The cross product divided by the length is the distance from the line. Rounding one
      // coordinate to the nearest integer moves a point by at most half a pixel, hence the limit
      // of 0.5.
      EXPECT_LE(std::fabs(px * dy - py * dx) / len, 0.5 + 1e-9) << trial << " end " << k;
      // Position along the original segment as a fraction, 0 at its start and 1 at its end,
      // comparable with t0 and t1.
      u[k] = (px * dx + py * dy) / (len * len);
    }
    // Only ends that cut off too much are caught here; ends that reach too far already fail the
    // window check above. Using u[0] for the start also requires the clipper to keep the segment's
    // direction.
    EXPECT_LE(u[0], t0 + step + 1e-9) << trial;
    EXPECT_GE(u[1], t1 - step - 1e-9) << trial;
  }
  // Guards against a test that passes because nearly all trials were skipped.
  EXPECT_GT(visible, 5000);
  EXPECT_GT(missed, 5000);
}

std::vector<std::pair<int, int>> Pairs(const std::vector<int16_t>& v) {
  std::vector<std::pair<int, int>> p;
  // Writing the bound as i + 1 < size avoids the unsigned wrap of size - 1 on an empty vector.
  for (size_t i = 0; i + 1 < v.size(); i += 2) p.emplace_back(v[i], v[i + 1]);
  return p;
}

using PairList = std::vector<std::pair<int, int>>;

TEST(DrawClipPolygon, FixedCases) {
  rast_clip_window_set(0, 0, 99, 99);
  struct Case {
    const char* what;
    std::vector<int32_t> points;
    PairList expected;
  };
  const Case cases[] = {
      {"inside square", {10, 10, 20, 10, 20, 20, 10, 20}, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}},
      {"triangle enclosing the window, clockwise",
       {-500, -100, 600, -100, 50, 900},
       {{0, 0}, {99, 0}, {99, 99}, {0, 99}}},
      {"triangle enclosing the window, counter-clockwise",
       {50, 900, 600, -100, -500, -100},
       {{0, 0}, {99, 0}, {99, 99}, {0, 99}}},
      {"square across the right edge",
       {50, 20, 150, 20, 150, 60, 50, 60},
       {{50, 20}, {99, 20}, {99, 60}, {50, 60}}},
      {"square round the top-right corner",
       {50, -20, 150, -20, 150, 50, 50, 50},
       {{99, 50}, {50, 50}, {50, 0}, {99, 0}}},
      {"vertex beyond a corner between two crossing edges",
       {50, 50, 150, -50, 30, 30},
       {{50, 50}, {99, 1}, {99, 0}, {75, 0}, {30, 30}}},
      {"wholly outside", {200, 200, 300, 200, 250, 300}, {}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> pts = c.points;
    // The clipper writes a copy of the first vertex after the last one, so the input array needs
    // two spare values: four vertices take 10 values, not 8.
    pts.resize(pts.size() + 2);
    // The room is counted in points, hence the factor 2. The 0x5555 filler makes sure that the -1,
    // -1 end mark found below was written by the call.
    std::vector<int16_t> out(2 * RastClipPolygonRoom(static_cast<int32_t>(c.points.size() / 2)), 0x5555);
    const int32_t n = rast_clip_polygon(pts.data(), out.data(), static_cast<int32_t>(c.points.size() / 2));
    EXPECT_EQ(pts[pts.size() - 2], pts[0]) << c.what;  // closed by a copy of the first vertex
    // The returned count is in vertices and leaves out the end mark; for a polygon wholly outside
    // it is 0 and the mark stands at the very start.
    ASSERT_EQ(n, static_cast<int32_t>(c.expected.size())) << c.what;
    EXPECT_EQ(out[2 * n], -1) << c.what;
    EXPECT_EQ(out[2 * n + 1], -1) << c.what;
    out.resize(2 * n);
    // Compares the order and the starting vertex too, so a clipper that returns the same outline
    // rotated or reversed fails here.
    EXPECT_EQ(Pairs(out), c.expected) << c.what;
  }
}

bool InsideEvenOdd(const std::vector<double>& xy, double px, double py) {
  bool in = false;
  const size_t n = xy.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    // Counts edges crossed by a ray going right from the point. The strict comparison on both ends
    // counts a vertex at height py once and rejects horizontal edges, so yj - yi is never zero
    // where it divides. In a square from 10 to 20, the point (15, 15) crosses only the edge at x =
    // 20 and is inside.
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

double DistanceToEdges(const std::vector<double>& xy, double px, double py) {
  double best = 1e18;
  const size_t n = xy.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
    const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
    // Rounding can put neighbouring vertices on the same pixel; such an edge is measured as a
    // point.
    double t = len2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(px - ax - t * vx, py - ay - t * vy));
  }
  return best;
}

TEST(DrawClipPolygon, RandomSimplePolygonsKeepTheirInsideWithinTheWindow) {
  std::mt19937 rng(2026);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int checked = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const Window w{static_cast<int>(unit(rng) * 100), static_cast<int>(unit(rng) * 100), 0, 0};
    Window win = w;
    win.xmax = win.xmin + 20 + static_cast<int>(unit(rng) * 150);
    win.ymax = win.ymin + 20 + static_cast<int>(unit(rng) * 150);
    rast_clip_window_set(win.xmin, win.ymin, win.xmax, win.ymax);
    // A star-shaped polygon round a random centre: vertices by increasing angle, so it
    // is simple; half the trials wind the other way.
    const int n = 3 + static_cast<int>(unit(rng) * 12);
    // The centre ranges from -100 to 350, well past the window, so some polygons overlap it only
    // partly or not at all.
    const double cx = -100 + unit(rng) * 450, cy = -100 + unit(rng) * 450;
    std::vector<double> angles(n);
    for (double& a : angles) a = unit(rng) * 2 * M_PI;
    std::sort(angles.begin(), angles.end());
    if (trial % 2) std::reverse(angles.begin(), angles.end());
    std::vector<int32_t> pts;
    for (double a : angles) {
      const double r = 10 + unit(rng) * 300;
      pts.push_back(static_cast<int32_t>(std::lround(cx + r * std::cos(a))));
      pts.push_back(static_cast<int32_t>(std::lround(cy + r * std::sin(a))));
    }
    std::vector<double> poly(pts.begin(), pts.end());
    const std::vector<int16_t> clipped = kq2r01::ClipPolygon(pts);
    for (size_t i = 0; i < clipped.size(); i += 2) {
      // The window starts at 0 or above here, so a leftover -1, -1 end mark in the returned vector
      // would fail this check as well.
      ASSERT_EQ(rast_clip_window_code(clipped[i], clipped[i + 1]), 0) << trial;
    }
    std::vector<double> cpoly(clipped.begin(), clipped.end());
    for (int k = 0; k < 200; ++k) {
      const double px = win.xmin + unit(rng) * (win.xmax - win.xmin);
      const double py = win.ymin + unit(rng) * (win.ymax - win.ymin);
      // Clipped vertices are rounded to whole pixels, which shifts edges slightly, so a point
      // close to an original edge could change sides without any error.
      if (DistanceToEdges(poly, px, py) < 1.5) continue;
      const bool want = InsideEvenOdd(poly, px, py);
      // Fewer than three vertices enclose nothing. Where a clipped outline runs along the border
      // twice, the two edges cancel in the even-odd count.
      const bool got = cpoly.size() >= 6 && InsideEvenOdd(cpoly, px, py);
      if (got != want) {
        std::string text;
        for (int32_t v : pts) text += std::to_string(v) + " ";
        text += "| clipped ";
        for (int16_t v : clipped) text += std::to_string(v) + " ";
        FAIL() << "trial " << trial << " window " << win.xmin << "," << win.ymin << "," << win.xmax << ","
               << win.ymax << " point " << px << "," << py << " polygon " << text;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 100000);
}

}  // namespace

namespace {

// Any polygon, however large its coordinates, clips to points inside the window and
// never writes beyond the room it was promised.
TEST(DrawClipPolygon, ArbitraryPolygonsStayInsideTheWindowAndTheRoom) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 5000; ++trial) {
    const int xmin = int(rng() % 200) - 100, ymin = int(rng() % 200) - 100;
    rast_clip_window_set(xmin, ymin, xmin + int(rng() % 150), ymin + int(rng() % 150));
    // Starts at 1, so single points and two-vertex polygons are covered too.
    const int n = 1 + int(rng() % 14);
    std::vector<int32_t> pts;
    for (int i = 0; i < 2 * n; ++i) {
      const bool wild = rng() % 6 == 0;
      // About one coordinate in six spans the whole int32_t range, which tests the clipper's
      // arithmetic for overflow; the others lie between -300 and 299, near the window.
      pts.push_back(wild ? int32_t(rng()) : int32_t(rng() % 600) - 300);
    }
    pts.resize(pts.size() + 2);
    std::vector<int16_t> out(2 * RastClipPolygonRoom(n));
    const int32_t k = rast_clip_polygon(pts.data(), out.data(), n);
    // The room must hold the vertices and the end mark, 2 * k + 2 values. Being an assertion that
    // stops the test, it also keeps the reads of out below within the vector.
    ASSERT_LE(2 * k + 2, int32_t(out.size())) << trial;
    EXPECT_EQ(out[2 * k], -1);
    for (int i = 0; i < k; ++i) ASSERT_EQ(rast_clip_window_code(out[2 * i], out[2 * i + 1]), 0) << trial;
  }
}

}  // namespace
