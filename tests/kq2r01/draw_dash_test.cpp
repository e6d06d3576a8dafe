// Dashed circles and arcs, and the table painters under them: a dashed figure is the
// plain figure filtered by its pattern laid along the circle (judged by a per-pixel
// model), patterns that draw everything or nothing, the pattern starting at the arc's
// start, and clip_circle and lt_circle on small hand-made tables.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "tests/kq2r01/draw_test_util.h"

namespace {

struct Canvas {
  TPicture* p;
  explicit Canvas(int n = 420) : p(AllocTPicture(n, n)) {}
  ~Canvas() { FreeTPicture(p); }
};

double Direction(double dx, double dy) {
  const double a = std::atan2(dy, dx);
  return a < 0 ? a + 2 * M_PI : a;
}

// The plain model of a pattern: where along the circle (arc length from the start
// direction on the circle of `radius`) each entry begins and ends.
struct Dashes {
  std::vector<double> ends;  // cumulative end of each non-zero entry
  std::vector<bool> drawn;
  double total = 0;
  explicit Dashes(const std::vector<int16_t>& pattern) {
    for (int16_t v : pattern) {
      if (v == 0) continue;
      total += std::abs(v);
      ends.push_back(total);
      drawn.push_back(v > 0);
    }
  }
  // 1 drawn, 0 a gap, -1 too near an entry boundary to judge.
  int At(double along) const {
    const double at = along - total * std::floor(along / total);
    for (size_t k = 0; k < ends.size(); ++k) {
      if (std::fabs(at - ends[k]) < 1e-6 || at < 1e-6 || std::fabs(at - total) < 1e-6) return -1;
      if (at < ends[k]) return drawn[k] ? 1 : 0;
    }
    return -1;
  }
};

struct DashCase {
  const char* what;
  int r, width;         // the point on the circle at distance r; DrawCircleTPicture's width
  bool arc;
  double a0, a1;        // arc ends as directions
  std::vector<int16_t> pattern;
};

TEST(DrawDashedCircle, IsThePlainFigureFilteredByThePattern) {
  const DashCase cases[] = {
      {"outline, long dashes", 150, 1, false, 0, 0, {20, -10}},
      {"outline, dot and dash", 90, 1, false, 0, 0, {2, -4, 12, -4}},
      {"ring, width 7", 120, 7, false, 0, 0, {15, -15}},
      {"width 0", 60, 0, false, 0, 0, {5, -7}},
      {"zero entries are nothing", 80, 3, false, 0, 0, {9, 0, -6, 0}},
      {"arc, quarter", 140, 3, true, 0.3, 1.9, {25, -5}},
      {"arc through angle 0", 110, 1, true, 5.5, 0.8, {7, -3, 3, -3}},
      {"arc over half a turn", 100, 5, true, 2.0, 0.5, {30, -20}},
      {"disc (width beyond the radius)", 40, 90, false, 0, 0, {10, -10}},
      {"gap first", 70, 2, false, 0, 0, {-8, 8}},
  };
  const int cx = 210, cy = 205;
  for (const DashCase& c : cases) {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    if (c.arc) {
      sx = cx + int(std::lround(100 * std::cos(c.a0)));
      sy = cy + int(std::lround(100 * std::sin(c.a0)));
      ex = cx + int(std::lround(100 * std::cos(c.a1)));
      ey = cy + int(std::lround(100 * std::sin(c.a1)));
    }
    Canvas plain, dashed;
    ASSERT_EQ(DrawCircleTPicture(plain.p, cx, cy, cx + c.r, cy, c.width, sx, sy, ex, ey, 1), 1) << c.what;
    ASSERT_EQ(DrawDashedCircleTPicture(dashed.p, cx, cy, cx + c.r, cy, c.width, sx, sy, ex, ey, c.pattern.data(),
                                       int(c.pattern.size()), 1),
              1)
        << c.what;
    const Dashes dashes(c.pattern);
    const double start = c.arc ? Direction(sx - cx, sy - cy) : 0.0;
    long kept = 0, judged = 0;
    for (int y = 0; y < 420; ++y) {
      for (int x = 0; x < 420; ++x) {
        const bool in_plain = tpPixel(plain.p, x, y), in_dashed = tpPixel(dashed.p, x, y);
        if (!in_plain) {
          ASSERT_FALSE(in_dashed) << c.what << ": " << x << "," << y << " is not in the plain figure";
          continue;
        }
        double rel = Direction(x - cx, y - cy) - start;
        if (rel < 0) rel += 2 * M_PI;
        const int want = dashes.At(rel * c.r);
        if (want < 0) continue;
        ++judged;
        kept += in_dashed;
        ASSERT_EQ(in_dashed, want == 1) << c.what << ": pixel " << x << "," << y;
      }
    }
    EXPECT_GT(judged, 0) << c.what;
    EXPECT_GT(kept, 0) << c.what;
  }
}

TEST(DrawDashedCircle, PatternsThatDrawAllOrNothing) {
  const int cx = 200, cy = 200;
  Canvas plain;
  ASSERT_EQ(DrawCircleTPicture(plain.p, cx, cy, cx + 90, cy, 4, 0, 0, 0, 0, 1), 1);
  const PlainPicture want = PlainPicture::fromTPicture(plain.p);
  struct Case {
    const char* what;
    std::vector<int16_t> pattern;
    bool all;
  };
  const Case cases[] = {
      {"one drawn entry", {5}, true},
      {"drawn entries only", {3, 7, 1}, true},
      {"no entries", {}, true},
      {"entries of no length", {0, 0}, true},
      {"gaps only", {-4, -9}, false},
  };
  for (const Case& c : cases) {
    Canvas dashed;
    ASSERT_EQ(DrawDashedCircleTPicture(dashed.p, cx, cy, cx + 90, cy, 4, 0, 0, 0, 0,
                                       c.pattern.empty() ? nullptr : c.pattern.data(), int(c.pattern.size()), 1),
              1)
        << c.what;
    const PlainPicture got = PlainPicture::fromTPicture(dashed.p);
    if (c.all) EXPECT_EQ(got.firstDifference(want), "") << c.what;
    else EXPECT_EQ(got.blackCount(), 0) << c.what;
  }
}

TEST(DrawDashedCircle, ThePatternStartsAtTheArcsStart) {
  // A 5-pixel dash then a long gap, on an outline of radius 100: only the pixels within
  // 5 pixels of arc length after the start direction are drawn.
  const int16_t pattern[] = {5, -500};
  const int cx = 200, cy = 200;
  for (double a0 : {0.0, 1.0, 2.5, 4.0, 6.0}) {
    const int sx = cx + int(std::lround(100 * std::cos(a0))), sy = cy + int(std::lround(100 * std::sin(a0)));
    const int ex = cx + int(std::lround(100 * std::cos(a0 + 3))), ey = cy + int(std::lround(100 * std::sin(a0 + 3)));
    Canvas c;
    ASSERT_EQ(DrawDashedCircleTPicture(c.p, cx, cy, cx + 100, cy, 1, sx, sy, ex, ey, pattern, 2, 1), 1);
    const double start = Direction(sx - cx, sy - cy);
    const PlainPicture got = PlainPicture::fromTPicture(c.p);
    EXPECT_GE(got.blackCount(), 4) << a0;
    EXPECT_LE(got.blackCount(), 8) << a0;
    for (int y = 0; y < got.rows(); ++y)
      for (int x = 0; x < got.columns(); ++x)
        if (got.get(x, y)) {
          double rel = Direction(x - cx, y - cy) - start;
          if (rel < 0) rel += 2 * M_PI;
          EXPECT_LE(rel * 100, 5 + 1e-9) << a0 << ": " << x << "," << y;
        }
  }
}

// Tables for a figure of outer radius 2 round (cx, cy): rows -3 .. 3 from the centre.
struct SmallTables {
  std::vector<int32_t> ol, orr, il, ir;
  TPictureCircleTables t{};
  SmallTables(std::vector<int32_t> a, std::vector<int32_t> b, std::vector<int32_t> c, std::vector<int32_t> d)
      : ol(std::move(a)), orr(std::move(b)), il(std::move(c)), ir(std::move(d)) {
    t = {int32_t(ol.size()), ol.data(), orr.data(), il.empty() ? nullptr : il.data(), ir.empty() ? nullptr : ir.data()};
  }
};

TEST(CircleTables, ClipCirclePaintsRowsAsTheTablesSay) {
  const int32_t none_l = INT32_MAX, none_r = INT32_MIN;
  // 7 rows: no pixel, -1..1, -2..2 with a hole -1..1 (inner left -1, inner right 1), a
  // row crossed twice by an outline (outer -2..2, inner 0..0 leaves -2..0 and 1..2),
  // -2..2, -1..1, no pixel.
  SmallTables ring({none_l, -1, -2, -2, -2, -1, none_l}, {none_r, 1, 2, 2, 2, 1, none_r},
                   {none_l, none_l, -2, 0, none_l, none_l, none_l}, {none_r, none_r, 2, 0, none_r, none_r, none_r});
  SmallTables disc({none_l, -1, -2, -2, -2, -1, none_l}, {none_r, 1, 2, 2, 2, 1, none_r}, {}, {});
  struct Case {
    const char* what;
    const TPictureCircleTables* tables;
    int rows;
    bool arc;
    std::vector<std::string> want;  // rows 7..13 of a 20 x 20 picture, centre (10, 10)
  };
  const Case cases[] = {
      {"disc", &disc.t, 7, false,
       {"....................", ".........XXX........", "........XXXXX.......", "........XXXXX.......",
        "........XXXXX.......", ".........XXX........", "...................."}},
      {"ring and crossed row", &ring.t, 7, false,
       {"....................", ".........XXX........", "........X...X.......", "........XXXXX.......",
        "........XXXXX.......", ".........XXX........", "...................."}},
      {"first three rows only", &disc.t, 3, false,
       {"....................", ".........XXX........", "........XXXXX.......", "....................",
        "....................", "....................", "...................."}},
      {"arc: right half, rows below the centre", &disc.t, 7, true,
       {"....................", "....................", "....................", "..........XXX.......",
        "..........XXX.......", "..........XX........", "...................."}},
  };
  for (const Case& c : cases) {
    TPicture* p = AllocTPicture(20, 20);
    const TPictureArcEnds arc{12, 10, 10, 12};  // from the column direction to straight down
    ASSERT_EQ(clip_circle(p, c.arc ? &arc : nullptr, 10, 10, c.tables, c.rows, 1), 1) << c.what;
    const PlainPicture got = PlainPicture::fromTPicture(p);
    for (int y = 0; y < 20; ++y) {
      std::string row;
      for (int x = 0; x < 20; ++x) row += got.get(x, y) ? 'X' : '.';
      const std::string want = y >= 7 && y <= 13 ? c.want[size_t(y - 7)] : std::string(20, '.');
      EXPECT_EQ(row, want) << c.what << " row " << y;
    }
    // Without a pattern lt_circle hands the whole tables to clip_circle.
    if (c.rows == c.tables->rows) {
      TPicture* q = AllocTPicture(20, 20);
      ASSERT_EQ(lt_circle(q, c.arc ? &arc : nullptr, nullptr, 0, 10, 10, c.tables, 2, 1), 1);
      EXPECT_EQ(PlainPicture::fromTPicture(q).firstDifference(got), "") << c.what;
      FreeTPicture(q);
    }
    FreeTPicture(p);
  }
}

TEST(CircleTables, TablesFarOutsideThePicturePaintNothingAndStaySafe) {
  // A dashed circle whose spans reach far beyond the picture's columns: only the part
  // inside is looked at and painted.
  TPicture* p = AllocTPicture(50, 50);
  const int16_t pattern[] = {40, -40};
  ASSERT_EQ(DrawDashedCircleTPicture(p, 25, 25, 25 + 60000, 25, 3, 0, 0, 0, 0, pattern, 2, 1), 1);
  EXPECT_EQ(drawtest::BlackCount(p), 0);
  ASSERT_EQ(DrawDashedCircleTPicture(p, -60000 + 20, 25, 20, 25, 3, 0, 0, 0, 0, pattern, 2, 1), 1);
  EXPECT_GT(drawtest::BlackCount(p), 0);
  EXPECT_EQ(PlainPicture::blackPadding(p), 0);
  FreeTPicture(p);
}

}  // namespace
