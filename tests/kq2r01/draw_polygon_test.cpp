// Polygon fill: the fixed cases, joining of touching spans, the refusals with raster
// error 12, fill counts against the shoelace area, an even-odd test at pixel centres
// away from the edges, and painting across the picture edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "src/kq2r01/picture/clip_window.h"
#include "src/kq2r01/picture/polygon_fill.h"
#include "src/kq2r01/rast/raster_error.h"
#include "tests/kq2r01/draw_test_util.h"

namespace {

using drawtest::Span;

// (row, column) pairs with the end mark.
std::vector<int16_t> Vertices(const std::vector<std::pair<int, int>>& rc) {
  std::vector<int16_t> v;
  for (const auto& [r, c] : rc) {
    v.push_back(int16_t(r));
    v.push_back(int16_t(c));
  }
  v.push_back(-1);
  v.push_back(-1);
  return v;
}

std::vector<Span> Spans(const std::vector<std::pair<int, int>>& rc) {
  std::vector<int16_t> v = Vertices(rc);
  TPolygonState* s = polyNewPoly(v.data(), int(v.size()) - 2);
  std::vector<Span> out;
  if (!s) return out;
  int row, first, last;
  while (polyRun(s, &row, &first, &last)) out.push_back({row, first, last});
  polyDestroyPoly(s);
  return out;
}

TEST(DrawPolygon, RectangleFillsExactlyItself) {
  const auto spans = Spans({{10, 5}, {10, 20}, {17, 20}, {17, 5}});
  ASSERT_EQ(spans.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(spans[i], (Span{10 + i, 5, 20})) << i;
}

TEST(DrawPolygon, TriangleWithHorizontalBasePaintsItsBaseRow) {
  const auto spans = Spans({{0, 10}, {10, 20}, {10, 0}});
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans.front().row, 0);
  EXPECT_EQ(spans.back(), (Span{10, 0, 20}));
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_EQ(spans[i].row, spans[i - 1].row + 1);
}

TEST(DrawPolygon, TouchingSpansJoinAndAGapKeepsThemApart) {
  // Two teeth whose inner sides are vertical: columns 0..4 and 5..9 touch, 0..4 and
  // 6..10 leave column 5 white.
  const auto touch = Spans({{0, 0}, {0, 4}, {5, 4}, {5, 5}, {0, 5}, {0, 9}, {10, 9}, {10, 0}});
  for (const Span& s : touch) EXPECT_EQ(s.first, 0) << s;
  EXPECT_EQ(touch.size(), 11u);
  const auto gap = Spans({{0, 0}, {0, 4}, {5, 4}, {5, 6}, {0, 6}, {0, 10}, {10, 10}, {10, 0}});
  int split_rows = 0;
  for (size_t i = 1; i < gap.size(); ++i)
    if (gap[i].row == gap[i - 1].row) {
      ++split_rows;
      EXPECT_EQ(gap[i - 1].last, 4);
      EXPECT_EQ(gap[i].first, 6);
    }
  EXPECT_EQ(split_rows, 5);  // rows 0..4 hold two spans
}

TEST(DrawPolygon, UnusablePolygonsFailWithError12) {
  TPicture* p = AllocTPicture(50, 50);
  const std::vector<std::vector<std::pair<int, int>>> bad = {
      {{1, 1}, {20, 20}},                       // two vertices
      {{5, 1}, {5, 20}, {5, 40}},               // all on one row
      {{0, 0}, {10, 5}, {0, 0}, {10, 5}},       // the same side twice
      {},                                        // none
  };
  for (const auto& poly : bad) {
    std::vector<int16_t> v = Vertices(poly);
    RasterErrorStatus = 0;
    EXPECT_EQ(FillPolygonTPicture(p, v.data(), int(v.size()) - 2, 1), 0);
    EXPECT_EQ(RasterErrorStatus, kRasterErrPolygon);
  }
  EXPECT_EQ(drawtest::BlackCount(p), 0);
  // The count bounds the scan: a list without its end mark reads no further.
  int16_t unterminated[4] = {1, 1, 20, 20};
  RasterErrorStatus = 0;
  EXPECT_EQ(FillPolygonTPicture(p, unterminated, 4, 1), 0);
  EXPECT_EQ(RasterErrorStatus, kRasterErrPolygon);
  FreeTPicture(p);
}

TEST(DrawPolygon, PartlyAboveThePicturePaintsOnlyItsRowsInside) {
  TPicture* p = AllocTPicture(40, 40);
  std::vector<int16_t> v = Vertices({{-30, 5}, {-30, 30}, {9, 30}, {9, 5}});
  ASSERT_EQ(FillPolygonTPicture(p, v.data(), int(v.size()) - 2, 1), 1);
  EXPECT_EQ(drawtest::BlackCount(p), 10 * 26);
  EXPECT_EQ(PlainPicture::blackPadding(p), 0);
  FreeTPicture(p);
}

// A random simple polygon: a star round a centre, vertices by angle, no two following
// vertices half a turn or more apart (so no side passes the centre's far side).
std::vector<std::pair<int, int>> RandomStar(std::mt19937& rng, double cx, double cy, double rmax) {
  std::uniform_real_distribution<double> unit(0, 1);
  const int n = 3 + int(unit(rng) * 14);
  std::vector<double> a(n);
  for (;;) {
    for (double& x : a) x = unit(rng) * 2 * M_PI;
    std::sort(a.begin(), a.end());
    double gap = a[0] + 2 * M_PI - a[n - 1];
    for (int i = 1; i < n; ++i) gap = std::max(gap, a[i] - a[i - 1]);
    if (gap < 0.9 * M_PI) break;
  }
  std::vector<std::pair<int, int>> rc;
  for (double t : a) {
    const double r = rmax * (0.25 + 0.75 * unit(rng));
    rc.push_back({int(std::lround(cy + r * std::sin(t))), int(std::lround(cx + r * std::cos(t)))});
  }
  if (rng() % 2) std::reverse(rc.begin(), rc.end());
  return rc;
}

bool InsideEvenOdd(const std::vector<std::pair<int, int>>& rc, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = rc.size() - 1; i < rc.size(); j = i++) {
    const double yi = rc[i].first, xi = rc[i].second, yj = rc[j].first, xj = rc[j].second;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

double DistanceToOutline(const std::vector<std::pair<int, int>>& rc, double x, double y) {
  double best = 1e18;
  for (size_t i = 0, j = rc.size() - 1; i < rc.size(); j = i++) {
    const double ay = rc[j].first, ax = rc[j].second, by = rc[i].first, bx = rc[i].second;
    const double vx = bx - ax, vy = by - ay, l2 = vx * vx + vy * vy;
    const double t = l2 > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / l2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(x - ax - t * vx, y - ay - t * vy));
  }
  return best;
}

TEST(DrawPolygon, RandomPolygonsMatchEvenOddAndTheirArea) {
  std::mt19937 rng(31);
  for (int trial = 0; trial < 400; ++trial) {
    const auto rc = RandomStar(rng, 150, 150, 20 + (rng() % 120));
    std::vector<int16_t> v = Vertices(rc);
    TPicture* p = AllocTPicture(300, 300);
    RasterErrorStatus = 0;
    const int r = FillPolygonTPicture(p, v.data(), int(v.size()) - 2, 1);
    if (r == 0) {  // only a degenerate star may be refused
      EXPECT_EQ(RasterErrorStatus, kRasterErrPolygon);
      FreeTPicture(p);
      continue;
    }
    const PlainPicture got = PlainPicture::fromTPicture(p);
    // Edges cover the columns they pass through in each row, so the count may exceed
    // the area by up to the outline's length in rows and columns.
    double area2 = 0, band = 4;
    for (size_t i = 0, j = rc.size() - 1; i < rc.size(); j = i++) {
      area2 += double(rc[j].second) * rc[i].first - double(rc[i].second) * rc[j].first;
      band += std::abs(rc[i].first - rc[j].first) + std::abs(rc[i].second - rc[j].second);
    }
    EXPECT_GE(double(got.blackCount()), std::fabs(area2) / 2 - band / 2) << trial;
    EXPECT_LE(double(got.blackCount()), std::fabs(area2) / 2 + band) << trial << [&] {
      std::string t;
      for (const auto& [r, c] : rc) t += " " + std::to_string(c) + "," + std::to_string(r);
      return t;
    }();
    int top = 299, bottom = 0, left = 299, right = 0;
    for (const auto& [r, c] : rc) {
      top = std::min(top, r), bottom = std::max(bottom, r), left = std::min(left, c), right = std::max(right, c);
    }
    EXPECT_EQ(got.blackCount() - got.blackCount(left - 1, top - 1, right + 1, bottom + 1), 0) << trial;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        if (got.get(x, y) == InsideEvenOdd(rc, x, y) || DistanceToOutline(rc, x, y) < 1.5) continue;
        FAIL() << "trial " << trial << " pixel " << x << "," << y;
      }
    FreeTPicture(p);
  }
}

// Clipped to the window first (as callers do), a polygon reaching far outside fills
// the same pixels inside as the whole polygon painted into a larger picture.
TEST(DrawPolygon, ClippedPolygonsFillLikeTheWhole) {
  std::mt19937 rng(41);
  for (int trial = 0; trial < 200; ++trial) {
    const int rows = 1 + int(rng() % 120), columns = 1 + int(rng() % 120), margin = 200;
    const auto rc = RandomStar(rng, int(rng() % (columns + 100)) - 50, int(rng() % (rows + 100)) - 50, 150);
    // The whole polygon, shifted into a large picture.
    TPicture* big = AllocTPicture(rows + 2 * margin, columns + 2 * margin);
    std::vector<std::pair<int, int>> shifted;
    for (const auto& [r, c] : rc) shifted.push_back({r + margin, c + margin});
    std::vector<int16_t> vb = Vertices(shifted);
    const int whole = FillPolygonTPicture(big, vb.data(), int(vb.size()) - 2, 1);
    // The clipped one into the picture itself, straight from its spans too.
    TPicture* p = AllocTPicture(rows, columns);
    rast_clip_window_set(0, 0, columns - 1, rows - 1);
    std::vector<int32_t> xy;
    for (const auto& [r, c] : rc) {
      xy.push_back(c);
      xy.push_back(r);
    }
    const std::vector<int16_t> clipped = kq2r01::ClipPolygon(xy);
    std::vector<std::pair<int, int>> crc;
    for (size_t i = 0; i < clipped.size(); i += 2) crc.push_back({clipped[i + 1], clipped[i]});
    std::vector<int16_t> vc = Vertices(crc);
    const int part = FillPolygonTPicture(p, vc.data(), int(vc.size()) - 2, 1);
    if (whole && part) {
      // Equal away from the outline and from the picture's border rows and columns: where
      // the polygon runs just outside the picture, its clipped outline runs along the
      // border twice, and that border line is painted.
      for (int y = 1; y + 1 < rows; ++y)
        for (int x = 1; x + 1 < columns; ++x) {
          if (tpPixel(p, x, y) != tpPixel(big, x + margin, y + margin) && DistanceToOutline(rc, x, y) >= 1.5) {
            std::string text = "window " + std::to_string(columns) + "x" + std::to_string(rows) + " polygon";
            for (const auto& [r, c] : rc) text += " " + std::to_string(c) + "," + std::to_string(r);
            text += " | clipped";
            for (const auto& [r, c] : crc) text += " " + std::to_string(c) + "," + std::to_string(r);
            FAIL() << trial << " pixel " << x << "," << y << " " << text;
          }
        }
    }
    EXPECT_EQ(PlainPicture::blackPadding(p), 0);
    FreeTPicture(p);
    FreeTPicture(big);
  }
}

TEST(DrawPolygon, UnclippedPolygonsNeverPaintOutsideThePicture) {
  std::mt19937 rng(43);
  for (int trial = 0; trial < 200; ++trial) {
    const int rows = 1 + int(rng() % 70), columns = 1 + int(rng() % 70);
    const auto rc = RandomStar(rng, int(rng() % (columns + 60)) - 30, int(rng() % (rows + 60)) - 30, 100);
    TPicture* p = AllocTPicture(rows, columns);
    std::vector<int16_t> v = Vertices(rc);
    FillPolygonTPicture(p, v.data(), int(v.size()) - 2, 1);
    EXPECT_EQ(PlainPicture::blackPadding(p), 0) << trial;
    FreeTPicture(p);
  }
}

}  // namespace

namespace {

// Any vertex list at all (crossing sides, repeated and collinear vertices, rows far
// outside) paints only inside the picture and ends.
TEST(DrawPolygon, ArbitraryVertexListsPaintSafely) {
  std::mt19937 rng(47);
  for (int trial = 0; trial < 600; ++trial) {
    const int rows = 1 + int(rng() % 80), columns = 1 + int(rng() % 80);
    TPicture* p = AllocTPicture(rows, columns);
    const int n = int(rng() % 12);
    std::vector<int16_t> v;
    for (int i = 0; i < n; ++i) {
      const bool wild = rng() % 16 == 0;
      v.push_back(int16_t(wild ? int(rng() % 65536) - 32768 : int(rng() % 120) - 20));
      v.push_back(int16_t(wild ? int(rng() % 32768) : int(rng() % 120) - 20 + 20));
      if (i > 0 && rng() % 5 == 0) {  // repeat the vertex
        v.push_back(v[v.size() - 2]);
        v.push_back(v[v.size() - 2]);
      }
    }
    const int count = int(v.size());
    v.push_back(-1);
    v.push_back(-1);
    FillPolygonTPicture(p, v.data(), count, 1);
    ASSERT_EQ(PlainPicture::blackPadding(p), 0) << trial;
    FreeTPicture(p);
  }
}

}  // namespace
