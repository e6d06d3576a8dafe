// Discs, circle outlines, rings and arcs: the fixed small radii, disc areas against
// pi r^2, rings against their radii, arcs against the full circle filtered by direction,
// centred-arc conversion, and painting across the picture edges.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "src/kq2r01/rast/raster_error.h"
#include "tests/kq2r01/draw_test_util.h"

namespace {

using drawtest::RecordingSink;

// The pixels of a traced figure as a set of (x, y).
std::set<std::pair<int64_t, int64_t>> Pixels(const std::vector<drawtest::Span>& spans) {
  std::set<std::pair<int64_t, int64_t>> out;
  for (const auto& s : spans)
    for (int64_t x = s.first; x <= s.last; ++x) out.insert({x, s.row});
  return out;
}

// The pixels a painted picture holds.
std::set<std::pair<int64_t, int64_t>> Pixels(TPicture* p) {
  std::set<std::pair<int64_t, int64_t>> out;
  const PlainPicture plain = PlainPicture::fromTPicture(p);
  for (int y = 0; y < plain.rows(); ++y)
    for (int x = 0; x < plain.columns(); ++x)
      if (plain.get(x, y)) out.insert({x, y});
  return out;
}

// Row widths of a figure centred at (cx, cy), from the top row down.
std::vector<int> RowWidths(const std::set<std::pair<int64_t, int64_t>>& px) {
  std::map<int64_t, int> w;
  for (const auto& [x, y] : px) ++w[y];
  std::vector<int> out;
  for (const auto& [y, n] : w) out.push_back(n);
  return out;
}

TEST(DrawCircle, FilledCirclesOfRadiusZeroOneTwo) {
  struct Case {
    int r;
    std::vector<int> widths;
    long pixels;
  };
  const Case cases[] = {{0, {1}, 1}, {1, {1, 3, 1}, 5}, {2, {3, 5, 5, 5, 3}, 21}};
  for (const Case& c : cases) {
    RecordingSink sink;
    ASSERT_TRUE(kq2r01::TraceFilledCircle(10, 20, c.r, sink));
    const auto px = Pixels(sink.spans);
    EXPECT_EQ(RowWidths(px), c.widths) << c.r;
    EXPECT_EQ(long(px.size()), c.pixels) << c.r;
    for (const auto& [x, y] : px) EXPECT_TRUE(px.count({20 - x, y}) && px.count({x, 40 - y})) << c.r;
  }
}

TEST(DrawCircle, ThinCircleOfRadiusZeroIsOnePixel) {
  TPicture* p = AllocTPicture(40, 40);
  ASSERT_EQ(DrawThinCircleTPicture(p, 7, 9, 0, 1), 1);
  EXPECT_EQ(Pixels(p), (std::set<std::pair<int64_t, int64_t>>{{7, 9}}));
  FreeTPicture(p);
}

TEST(DrawCircle, DiscsCoverPiRSquared) {
  for (int r = 3; r <= 600; r += (r < 40 ? 1 : 37)) {
    RecordingSink sink;
    kq2r01::TraceFilledCircle(0, 0, r, sink);
    // Each row is one span centred on the centre; the half widths give the disc.
    std::map<int64_t, std::pair<int64_t, int64_t>> rows;
    for (const auto& sp : sink.spans) {
      auto it = rows.find(sp.row);
      if (it == rows.end()) {
        rows[sp.row] = {sp.first, sp.last};
        continue;
      }
      ASSERT_TRUE(sp.first <= it->second.second + 1 && sp.last >= it->second.first - 1) << r;  // overlapping
      it->second = {std::min(it->second.first, sp.first), std::max(it->second.second, sp.last)};
    }
    long pixels = 0;
    std::map<int64_t, int64_t> half;
    for (const auto& [y, e] : rows) {
      ASSERT_EQ(e.first, -e.second) << r << " row " << y;
      half[y] = e.second;
      pixels += e.second - e.first + 1;
    }
    EXPECT_NEAR(double(pixels), M_PI * r * r, 4.0 * r + 8) << r;
    for (const auto& [y, h] : half) {
      ASSERT_EQ(half.count(-y), 1u) << r;
      ASSERT_EQ(half[-y], h) << r;
      ASSERT_LE(std::hypot(double(h), double(y)), r + 1.0) << r;
      // Symmetric about the diagonal: (h, y) inside and (h + 1, y) outside, transposed.
      ASSERT_TRUE(half.count(h) && half[h] >= std::abs(y)) << r << " row " << y;
      ASSERT_TRUE(!half.count(h + 1) || half[h + 1] < std::abs(y)) << r << " row " << y;
    }
  }
}

TEST(DrawCircle, ThinCirclesLieOnTheirRadius) {
  for (int r = 1; r <= 300; r += 7) {
    RecordingSink sink;
    kq2r01::TraceThinCircle(0, 0, r, sink);
    const auto px = Pixels(sink.spans);
    for (const auto& [x, y] : px) ASSERT_NEAR(std::hypot(double(x), double(y)), r, 1.0) << r;
    // Eight-connected: every pixel has a neighbour; the count is near 4 sqrt(2) r.
    for (const auto& [x, y] : px) {
      int n = 0;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) n += (dx || dy) && px.count({x + dx, y + dy});
      ASSERT_GE(n, 1) << r;
    }
    if (r >= 10) {
      EXPECT_NEAR(double(px.size()), 4 * std::sqrt(2.0) * r, 0.1 * r + 8) << r;
    }
  }
}

struct Canvas {
  TPicture* p;
  explicit Canvas(int n = 400) : p(AllocTPicture(n, n)) {}
  ~Canvas() { FreeTPicture(p); }
};

TEST(DrawCircle, PointAtTheCentreIsOnePixel) {
  Canvas c;
  ASSERT_EQ(DrawCircleTPicture(c.p, 50, 60, 50, 60, 9, 0, 0, 0, 0, 1), 1);
  EXPECT_EQ(Pixels(c.p), (std::set<std::pair<int64_t, int64_t>>{{50, 60}}));
  // An arc whose start point is the centre paints nothing.
  ASSERT_EQ(DrawCircleTPicture(c.p, 100, 100, 130, 100, 1, 100, 100, 90, 100, 1), 1);
  EXPECT_EQ(Pixels(c.p).size(), 1u);
}

// The painted outline of width 1: a closed eight-connected ring on the radius.
TEST(DrawCircle, OnePixelOutlineFollowsTheRadius) {
  for (int r = 1; r <= 150; r += (r < 12 ? 1 : 13)) {
    Canvas c;
    ASSERT_EQ(DrawCircleTPicture(c.p, 200, 200, 200 + r, 200, 1, 0, 0, 0, 0, 1), 1);
    const auto px = Pixels(c.p);
    ASSERT_FALSE(px.empty());
    for (const auto& [x, y] : px) ASSERT_NEAR(std::hypot(x - 200.0, y - 200.0), r, 0.75) << r;
    // Closed: no 4-connected path from the centre reaches the outside.
    std::set<std::pair<int64_t, int64_t>> seen{{200, 200}};
    std::vector<std::pair<int64_t, int64_t>> todo{{200, 200}};
    bool escaped = false;
    while (!todo.empty() && !escaped) {
      auto [x, y] = todo.back();
      todo.pop_back();
      const std::pair<int64_t, int64_t> next[4] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
      for (const auto& q : next) {
        if (px.count(q) || seen.count(q)) continue;
        if (std::hypot(q.first - 200.0, q.second - 200.0) > r + 2) escaped = true;
        seen.insert(q);
        todo.push_back(q);
      }
    }
    EXPECT_FALSE(escaped) << r;
    // Thin: removing any pixel's row neighbours does not leave runs wider than needed.
    EXPECT_LE(double(px.size()), 2 * M_PI * r + 8) << r;
  }
}

TEST(DrawCircle, RingsSpanFromInnerToOuterRadius) {
  for (int trial = 0; trial < 20; ++trial) {
    const int dist = 20 + trial * 7, w = 2 + trial % 9;
    Canvas c;
    ASSERT_EQ(DrawCircleTPicture(c.p, 200, 200, 200, 200 + dist, w, 0, 0, 0, 0, 1), 1);
    const int R = dist + w / 2;
    const auto px = Pixels(c.p);
    for (const auto& [x, y] : px) {
      const double d = std::hypot(x - 200.0, y - 200.0);
      ASSERT_LE(d, R + 0.75) << trial;
      ASSERT_GE(d, R - w - 0.75) << trial;
    }
    const double area = M_PI * (double(R) * R - double(R - w) * (R - w));
    EXPECT_NEAR(double(px.size()), area, 2 * M_PI * (2 * R - w) * 0.8 + 10) << trial;
  }
  // A width of the radius or more is a disc.
  Canvas c;
  ASSERT_EQ(DrawCircleTPicture(c.p, 100, 100, 130, 100, 60, 0, 0, 0, 0, 1), 1);  // R = 30 + 30
  EXPECT_TRUE(tpPixel(c.p, 100, 100));
  EXPECT_NEAR(double(drawtest::BlackCount(c.p)), M_PI * 60 * 60, 4 * 60);
}

TEST(DrawCircle, WidthZeroKeepsTheOutermostPixelOfEachSide) {
  Canvas c;
  ASSERT_EQ(DrawCircleTPicture(c.p, 100, 100, 140, 100, 0, 0, 0, 0, 0, 1), 1);
  std::map<int64_t, int> per_row;
  for (const auto& [x, y] : Pixels(c.p)) ++per_row[y];
  for (const auto& [y, n] : per_row) EXPECT_LE(n, 2) << y;
  EXPECT_EQ(per_row.size(), 81u);
}

// An arc is the full circle's pixels whose direction from the centre lies in the arc.
TEST(DrawCircle, ArcsKeepExactlyTheirSector) {
  std::mt19937 rng(9);
  for (int trial = 0; trial < 60; ++trial) {
    const int cx = 200, cy = 200, r = 5 + int(rng() % 150), w = int(rng() % 12);
    const double a0 = (rng() % 6283) / 1000.0, a1 = (rng() % 6283) / 1000.0;
    const int sx = cx + int(std::lround(90 * std::cos(a0))), sy = cy + int(std::lround(90 * std::sin(a0)));
    const int ex = cx + int(std::lround(90 * std::cos(a1))), ey = cy + int(std::lround(90 * std::sin(a1)));
    Canvas full, arc;
    ASSERT_EQ(DrawCircleTPicture(full.p, cx, cy, cx + r, cy, w, 0, 0, 0, 0, 1), 1);
    ASSERT_EQ(DrawCircleTPicture(arc.p, cx, cy, cx + r, cy, w, sx, sy, ex, ey, 1), 1);
    // Direction test in doubles: angle from the column direction toward the rows.
    auto angle = [](double dx, double dy) {
      double a = std::atan2(dy, dx);
      return a < 0 ? a + 2 * M_PI : a;
    };
    const double s = angle(sx - cx, sy - cy), e = angle(ex - cx, ey - cy);
    const double sweep = std::fmod(e - s + 4 * M_PI, 2 * M_PI);
    const auto got = Pixels(arc.p);
    for (const auto& q : Pixels(full.p)) {
      const double dx = q.first - cx, dy = q.second - cy;
      if (dx == 0 && dy == 0) continue;
      const double rel = std::fmod(angle(dx, dy) - s + 4 * M_PI, 2 * M_PI);
      // Leave out pixels within a hair of a boundary ray.
      if (std::fabs(rel) < 1e-6 || std::fabs(rel - sweep) < 1e-6 || std::fabs(rel - 2 * M_PI) < 1e-6) continue;
      const bool inside = sweep < 1e-12 ? true : rel <= sweep;
      EXPECT_EQ(got.count(q) == 1, inside) << trial << " pixel " << q.first << "," << q.second;
    }
    for (const auto& q : got) EXPECT_TRUE(tpPixel(full.p, int(q.first), int(q.second))) << trial;
  }
}

TEST(DrawCircle, QuarterArcThroughCentredArcPoints) {
  const TPictureCenteredArc arc{100, 100, 10, 0, M_PI / 2};
  int16_t x1, y1, x2, y2, x3, y3;
  ASSERT_EQ(CenteredArcToThreePoints(&arc, &x1, &y1, &x2, &y2, &x3, &y3), 1);
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2, x3, y3}), std::vector<int>({110, 100, 107, 92, 100, 90}));
  // End below start: the middle goes round through 0. Centre and radius round half away
  // from zero; the points truncate, so 1 + 10 cos(3 pi / 2) = 0.999... gives 0.
  const TPictureCenteredArc wrap{0.5, -0.5, 9.6, 3 * M_PI / 2, M_PI / 2};
  ASSERT_EQ(CenteredArcToThreePoints(&wrap, &x1, &y1, &x2, &y2, &x3, &y3), 1);
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2, x3, y3}), std::vector<int>({0, 9, 11, -1, 1, -11}));
  // Points that do not fit 16 bits are refused.
  const TPictureCenteredArc far{32760, 0, 100, 0, 1};
  x1 = 7;
  EXPECT_EQ(CenteredArcToThreePoints(&far, &x1, &y1, &x2, &y2, &x3, &y3), 0);
  EXPECT_EQ(x1, 7);
  const TPictureCenteredArc nan{std::nan(""), 0, 10, 0, 1};
  EXPECT_EQ(CenteredArcToThreePoints(&nan, &x1, &y1, &x2, &y2, &x3, &y3), 0);
}

TEST(DrawCircle, FullCircleAtTheOriginPaintsItsQuarterInside) {
  TPicture* p = AllocTPicture(100, 100);
  ASSERT_EQ(DrawCircleTPicture(p, 0, 0, 40, 0, 3, 0, 0, 0, 0, 1), 1);
  TPicture* big = AllocTPicture(200, 200);
  ASSERT_EQ(DrawCircleTPicture(big, 100, 100, 140, 100, 3, 0, 0, 0, 0, 1), 1);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(tpPixel(p, x, y), tpPixel(big, x + 100, y + 100)) << x << "," << y;
  EXPECT_GT(drawtest::BlackCount(p), 0);
  FreeTPicture(p);
  FreeTPicture(big);
}

TEST(DrawCircle, HugeRadiusIsRefused) {
  TPicture* p = AllocTPicture(10, 10);
  RasterErrorStatus = 0;
  EXPECT_EQ(DrawCircleTPicture(p, 0, 0, 2000000000, 0, 1, 0, 0, 0, 0, 1), 0);
  EXPECT_EQ(RasterErrorStatus, kRasterErrRange);
  FreeTPicture(p);
}

TEST(DrawCircle, PaintingAcrossEveryEdgeMatchesACanvas) {
  std::mt19937 rng(23);
  for (int trial = 0; trial < 150; ++trial) {
    const int rows = 1 + int(rng() % 90), columns = 1 + int(rng() % 90);
    TPicture* p = AllocTPicture(rows, columns);
    const int r = int(rng() % 60), margin = 130;
    const int cx = int(rng() % (columns + 100)) - 50, cy = int(rng() % (rows + 100)) - 50;
    drawtest::ExpectClippedLikeCanvas(
        p, [&](TPicture* q) { return DrawFilledCircleTPicture(q, cx, cy, int16_t(r), 1); },
        [&](kq2r01::SpanSink& s) { kq2r01::TraceFilledCircle(cx, cy, r, s); }, margin, "disc");
    drawtest::ExpectClippedLikeCanvas(
        p, [&](TPicture* q) { return DrawThinCircleTPicture(q, cx, cy, int16_t(r), 1); },
        [&](kq2r01::SpanSink& s) { kq2r01::TraceThinCircle(cx, cy, r, s); }, margin, "thin");
    // Rings and arcs: the part inside equals the same figure in a larger picture.
    const int w = int(rng() % 8);
    TPicture* big = AllocTPicture(rows + 2 * margin, columns + 2 * margin);
    TPicture* q = AllocTPicture(rows, columns);
    const int sx = cx + 5, sy = cy - 3, ex = cx - 2, ey = cy - 7;
    ASSERT_EQ(DrawCircleTPicture(q, cx, cy, cx + r, cy + 1, w, sx, sy, ex, ey, 1), 1);
    ASSERT_EQ(DrawCircleTPicture(big, cx + margin, cy + margin, cx + r + margin, cy + 1 + margin, w, sx + margin,
                                 sy + margin, ex + margin, ey + margin, 1),
              1);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x)
        ASSERT_EQ(tpPixel(q, x, y), tpPixel(big, x + margin, y + margin)) << trial << " " << x << "," << y;
    EXPECT_EQ(PlainPicture::blackPadding(q), 0);
    FreeTPicture(q);
    FreeTPicture(big);
    FreeTPicture(p);
  }
}

}  // namespace
