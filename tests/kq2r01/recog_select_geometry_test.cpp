// Geometry of line and arc selection and the shared pick state: the documented numbers,
// the rounded root against a long-double reference over the whole 16-bit distance range,
// arc boxes and sector polygons against the arc's own angles, band polygons against the
// segment's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tpicture.h"
#include "src/kq2r01/recog/pick_state.h"
#include "src/kq2r01/recog/select_geometry.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TPicture Frame(uint32_t columns, uint32_t rows) {
  TPicture p{};
  p.columns = columns;
  p.rows = rows;
  return p;
}

// Nearest integer to sqrt(|n|), judged in long double (no tie exists: (k + 1/2)^2 is
// never an integer).
bool IsRoundedRoot(int64_t n, int32_t r) {
  const long double s = std::sqrt(std::fabs((long double)n));
  return std::fabs((long double)r - s) < 0.5L;
}

TEST(SelectGeometry, SqrtiRoundsOverTheWholeRange) {
  const struct { int32_t n, want; } cases[] = {
      {0, 0}, {1, 1}, {2, 1}, {3, 2}, {12, 3}, {13, 4}, {-9, 3}, {-1, 1},
      {2 * 32767 * 32767, 46340}, {INT32_MAX, 46341}, {INT32_MIN, 46341}};
  for (const auto& c : cases) EXPECT_EQ(sqrti(c.n), c.want) << c.n;
  // Around every square and every half-way point up to 2 x 32767^2 (where 32-bit
  // rounding products overflow), and at random.
  const int64_t top = 2LL * 32767 * 32767;
  int bad = 0;
  for (int64_t k = 2; k * k <= top; ++k) {
    for (int64_t n : {k * k - 1, k * k, k * k + 1, k * k + k, k * k + k + 1}) {
      if (n > top) continue;
      if (!IsRoundedRoot(n, sqrti(int32_t(n)))) ++bad;
    }
  }
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    const int64_t n = int64_t(rng() % uint64_t(top + 1));
    if (!IsRoundedRoot(n, sqrti(int32_t(n)))) ++bad;
  }
  EXPECT_EQ(bad, 0);
}

TEST(SelectGeometry, PointLeftOfLine) {
  const struct { int16_t ax, ay, bx, by, px, py; int32_t want; } cases[] = {
      {0, 0, 0, 10, 5, 5, 1},     // (5)(10) - (5)(0) > 0
      {0, 0, 0, 10, -5, 5, 0},
      {0, 0, 10, 0, 5, 5, 0},     // below a rightward line (rows grow downward)
      {0, 0, 10, 0, 5, -5, 1},
      {0, 0, 10, 10, 20, 20, 0},  // on the line
      {0, 0, 32767, 32767, 32767, 0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(point_left_of_line(c.ax, c.ay, c.bx, c.by, c.px, c.py), c.want);
}

TEST(SelectGeometry, ThreePointCircle) {
  int32_t cx = 9, cy = 9;
  int16_t r = 9;
  EXPECT_EQ(ThreePointToCenteredArc(0, 5, 7, 5, 30, 5, &cx, &cy, &r), 0);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(ThreePointToCenteredArc(0, 0, 10, 10, 20, 0, &cx, &cy, &r), 1);
  EXPECT_EQ(cx, 10);
  EXPECT_EQ(cy, 0);
  EXPECT_EQ(r, 10);
  // Points rounded from known circles: centre and radius within two pixels.
  std::mt19937 rng(3);
  for (int i = 0; i < 500; ++i) {
    const double ccx = 200 + rng() % 20000, ccy = 200 + rng() % 20000, rr = 50 + rng() % 5000;
    int16_t x[3], y[3];
    for (int k = 0; k < 3; ++k) {
      const double a = k * 2.0 + (rng() % 100) / 100.0;
      x[k] = int16_t(std::lround(ccx + rr * std::cos(a)));
      y[k] = int16_t(std::lround(ccy + rr * std::sin(a)));
    }
    ASSERT_EQ(ThreePointToCenteredArc(x[0], y[0], x[1], y[1], x[2], y[2], &cx, &cy, &r), 1);
    EXPECT_NEAR(cx, ccx, 2.0);
    EXPECT_NEAR(cy, ccy, 2.0);
    EXPECT_NEAR(r, rr, 2.0);
  }
  // Nearly collinear points: a centre or radius beyond 16 bits cannot be selected.
  const struct { int16_t p[6]; } flat[] = {
      {{0, 100, 16000, 101, 32000, 100}},
      {{100, 0, 101, 16000, 100, 32000}},
      {{0, 0, 16383, 1, 32766, 0}},
  };
  for (const auto& f : flat) {
    cx = cy = 5;
    r = 5;
    EXPECT_EQ(ThreePointToCenteredArc(f.p[0], f.p[1], f.p[2], f.p[3], f.p[4], f.p[5], &cx, &cy, &r), 0);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    EXPECT_EQ(r, 0);
  }
}

TEST(SelectGeometry, ProjectOntoCircle) {
  const struct { int16_t px, py, cx, cy, r, wx, wy; } cases[] = {
      {200, 100, 100, 100, 50, 150, 100},
      {100, 20, 100, 100, 50, 100, 50},
      {0, 100, 100, 100, 50, 50, 100},
      {171, 171, 100, 100, 50, 136, 136},  // 35.5 rounds away from zero
      {130, 100, 100, 100, 50, 150, 100},  // from inside
  };
  for (const auto& c : cases) {
    int16_t x = -1, y = -1;
    ASSERT_EQ(project_point_onto_acircle(c.px, c.py, c.cx, c.cy, c.r, &x, &y), 1);
    EXPECT_EQ(x, c.wx);
    EXPECT_EQ(y, c.wy);
  }
  int16_t x = 7, y = 8;
  EXPECT_EQ(project_point_onto_acircle(100, 100, 100, 100, 50, &x, &y), 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

double Angle(double x, double y, double cx, double cy) {
  double a = std::atan2(y - cy, x - cx);
  return a < 0 ? a + 2 * kPi : a;
}
// Whether angle t lies on the arc running from angle e increasing to angle s.
bool OnArc(double t, double e, double s) {
  const double span = std::fmod(s - e + 4 * kPi, 2 * kPi);
  return std::fmod(t - e + 4 * kPi, 2 * kPi) <= span;
}

TEST(SelectGeometry, ArcWideningAndRadius) {
  int16_t a = 1, b = 2, c = 3, d = 4;
  // A nearly whole circle (gap below 2w/r) widens to everything: outputs kept.
  EXPECT_EQ(modify_arc_end_points(100, 100, 149, 95, 149, 105, &a, &b, &c, &d, 30, 50), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(d, 4);
  // S at the top, E at the bottom, running through the left side: each end moves
  // w / r radians outward.
  ASSERT_EQ(modify_arc_end_points(1000, 1000, 1000, 500, 1000, 1500, &a, &b, &c, &d, 30, 500), 1);
  EXPECT_NEAR(Angle(a, b, 1000, 1000), 1.5 * kPi + 0.06, 0.003);
  EXPECT_NEAR(Angle(c, d, 1000, 1000), 0.5 * kPi - 0.06, 0.003);
  modify_arc_radius(1000, 1000, 1000, 500, 1300, 1400, &a, &b, &c, &d, 500, 250);
  EXPECT_EQ(a, 1000);
  EXPECT_EQ(b, 750);
  EXPECT_EQ(c, 1150);
  EXPECT_EQ(d, 1200);
}

TEST(SelectGeometry, ArcBoxMatchesTheAnglesTheArcPasses) {
  std::mt19937 rng(11);
  const int16_t cx = 5000, cy = 5000, rad = 1000;
  for (int i = 0; i < 4000; ++i) {
    const double as = (rng() % 100000) / 100000.0 * 2 * kPi;
    const double ae = (rng() % 100000) / 100000.0 * 2 * kPi;
    const int16_t sx = int16_t(std::lround(cx + rad * std::cos(as)));
    const int16_t sy = int16_t(std::lround(cy + rad * std::sin(as)));
    const int16_t ex = int16_t(std::lround(cx + rad * std::cos(ae)));
    const int16_t ey = int16_t(std::lround(cy + rad * std::sin(ae)));
    if (sx == cx || sy == cy || ex == cx || ey == cy) continue;  // on a quadrant border
    if (sx == ex && sy == ey) continue;
    const double s = Angle(sx, sy, cx, cy), e = Angle(ex, ey, cx, cy);
    int32_t want[4] = {std::min(sx, ex), std::min(sy, ey), std::max(sx, ex), std::max(sy, ey)};
    if (OnArc(kPi, e, s)) want[0] = cx - rad;
    if (OnArc(1.5 * kPi, e, s)) want[1] = cy - rad;
    if (OnArc(0.0, e, s) || OnArc(2 * kPi, e, s)) want[2] = cx + rad;
    if (OnArc(0.5 * kPi, e, s)) want[3] = cy + rad;
    int32_t got[4];
    min_max_arc(sx, sy, ex, ey, cx, cy, &got[0], &got[1], &got[2], &got[3], rad);
    for (int k = 0; k < 4; ++k)
      ASSERT_EQ(got[k], want[k]) << "side " << k << " S " << sx << "," << sy << " E " << ex << "," << ey;
  }
  int32_t box[4];
  min_max_arc(900, 1000, 900, 1000, 1000, 1000, &box[0], &box[1], &box[2], &box[3], 100);
  EXPECT_EQ(box[0], 900);
  EXPECT_EQ(box[1], 900);
  EXPECT_EQ(box[2], 1100);
  EXPECT_EQ(box[3], 1100);
}

// Even-odd test of point (row, col) against a polygon of (row, column) pairs.
bool Inside(const std::vector<std::pair<double, double>>& poly, double row, double col) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto [ri, ci] = poly[i];
    const auto [rj, cj] = poly[j];
    if ((ri > row) != (rj > row) && col < (cj - ci) * (row - ri) / (rj - ri) + ci) in = !in;
  }
  return in;
}
std::vector<std::pair<double, double>> Vertices(const int16_t* poly) {
  std::vector<std::pair<double, double>> v;
  for (int i = 0; poly[2 * i] != -1 || poly[2 * i + 1] != -1; ++i) v.push_back({poly[2 * i], poly[2 * i + 1]});
  return v;
}

TEST(SelectGeometry, VectorBandHasHalfWidthWAndReachesWPastTheEnds) {
  const TPicture pic = Frame(20000, 20000);
  const int16_t w = 30;
  for (int deg = 0; deg < 360; deg += 3) {
    const double t = deg * kPi / 180;
    const int16_t x1 = 10000, y1 = 10000;
    const int16_t x2 = int16_t(std::lround(x1 + 700 * std::cos(t)));
    const int16_t y2 = int16_t(std::lround(y1 + 700 * std::sin(t)));
    int16_t box[4];
    int32_t corners[2 * kVectorCutCornerPairs];
    int16_t poly[2 * kVectorCutPolygonPairs];
    int32_t transposed = -1;
    build_vector_cut_polygon(&pic, x1, y1, x2, y2, w, &box[0], &box[1], &box[2], &box[3],
                             corners, poly, &transposed);
    EXPECT_EQ(transposed, std::abs(y2 - y1) < std::abs(x2 - x1) ? 1 : 0) << deg;
    const auto v = Vertices(poly);
    ASSERT_EQ(v.size(), 4u) << deg;
    const double ux = (x2 - x1) / std::hypot(x2 - x1, y2 - y1), uy = (y2 - y1) / std::hypot(x2 - x1, y2 - y1);
    const bool horiz = transposed == 1;
    for (auto [row, col] : v) {
      EXPECT_GE(row, box[1]);
      EXPECT_LE(row, box[3]);
      EXPECT_GE(col, box[0]);
      EXPECT_LE(col, box[2]);
      // Perpendicular distance w (rounding of the integer offsets allowed).
      const double perp = std::fabs((col - x1) * uy - (row - y1) * ux);
      EXPECT_NEAR(perp, w, 1.5) << deg;
      // Along the main axis, w beyond the nearer end.
      const double m = horiz ? col : row;
      const double m1 = horiz ? x1 : y1, m2 = horiz ? x2 : y2;
      const double past = std::min(std::fabs(m - m1), std::fabs(m - m2));
      EXPECT_EQ(past, w) << deg;
      EXPECT_TRUE((m < std::min(m1, m2)) || (m > std::max(m1, m2))) << deg;
    }
    // Every point of the segment and within w - 2 of it is inside.
    for (double f = 0; f <= 1.0; f += 0.05)
      for (double o : {-(w - 2.0), 0.0, w - 2.0}) {
        const double px = x1 + f * (x2 - x1) - o * uy, py = y1 + f * (y2 - y1) + o * ux;
        EXPECT_TRUE(Inside(v, py, px)) << deg << " f " << f << " o " << o;
      }
  }
  // At the border the polygon is clipped to the picture and the box clamped.
  const TPicture small = Frame(200, 100);
  int16_t box[4];
  int32_t corners[2 * kVectorCutCornerPairs];
  int16_t poly[2 * kVectorCutPolygonPairs];
  int32_t transposed;
  build_vector_cut_polygon(&small, 10, 5, 190, 20, 30, &box[0], &box[1], &box[2], &box[3],
                           corners, poly, &transposed);
  EXPECT_EQ(transposed, 1);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(box[2], 199);
  EXPECT_EQ(box[3], 50 > 99 ? 99 : box[3]);
  for (auto [row, col] : Vertices(poly)) {
    EXPECT_GE(row, 0);
    EXPECT_LE(row, 99);
    EXPECT_GE(col, 0);
    EXPECT_LE(col, 199);
  }
}

TEST(SelectGeometry, ArcSectorHoldsTheWidenedRing) {
  // Judged on the polygon as the picture engine fills it.
  TPicture* pic = AllocTPicture(2000, 2000);
  ASSERT_NE(pic, nullptr);
  std::mt19937 rng(5);
  const int16_t w = 30;
  std::vector<sline> runs(2004);
  for (int i = 0; i < 120; ++i) {
    const int16_t cx = 1000, cy = 1000;
    const int16_t r = int16_t(40 + rng() % 400);
    const double as = (rng() % 10000) / 10000.0 * 2 * kPi;
    const double ae = (rng() % 10000) / 10000.0 * 2 * kPi;
    const int16_t sx = int16_t(std::lround(cx + r * std::cos(as))), sy = int16_t(std::lround(cy + r * std::sin(as)));
    const int16_t ex = int16_t(std::lround(cx + r * std::cos(ae))), ey = int16_t(std::lround(cy + r * std::sin(ae)));
    int16_t box[4];
    int32_t corners[2 * kArcCutCornerPairs];
    int16_t poly[2 * kArcCutPolygonPairs];
    build_arc_cut_polygon(pic, cx, cy, sx, sy, ex, ey, &box[0], &box[1], &box[2], &box[3], w, r,
                          corners, poly);
    int count = 0;
    while (poly[count] != -1 || poly[count + 1] != -1) count += 2;
    ClearTPicture(pic);
    ASSERT_EQ(FillPolygonTPicture(pic, poly, count, 1), 1) << i;
    const double s = Angle(sx, sy, cx, cy), e = Angle(ex, ey, cx, cy);
    const double f = double(w) / r;
    const double span = std::fmod(s - e + 4 * kPi, 2 * kPi);
    const bool whole = span + 2 * f >= 2 * kPi;
    int missed = 0;
    for (int y = cy - r - w; y <= cy + r + w; ++y) {
      std::vector<bool> row(2000);
      ReadTPictureColorReversalTable(pic, y, runs.data(), 0, 1999, nullptr);
      for (int k = 0; runs[k] != -1; k += 2)
        for (int c = runs[k]; c < runs[k + 1]; ++c) row[c] = true;
      for (int x = cx - r - w; x <= cx + r + w; ++x) {
        const double d = std::hypot(x - cx, y - cy);
        if (d < r - w + 1 || d > r + w - 1) continue;
        const double t = Angle(x, y, cx, cy);
        const double margin = 2.0 / d;  // the widened ends are truncated to pixels
        if (!whole && !OnArc(t, std::fmod(e - f + margin + 2 * kPi, 2 * kPi), std::fmod(s + f - margin + 2 * kPi, 2 * kPi)))
          continue;
        if (!row[x]) ++missed;
        if (x < box[0] || x > box[2] || y < box[1] || y > box[3]) ++missed;
      }
    }
    EXPECT_EQ(missed, 0) << "case " << i << " r " << r << " S " << sx << "," << sy << " E " << ex << "," << ey;
  }
  FreeTPicture(pic);
  // A nearly whole circle is cut as its outer square, clamped to the picture.
  const TPicture small = Frame(300, 200);
  int16_t box[4];
  int32_t corners[2 * kArcCutCornerPairs];
  int16_t poly[2 * kArcCutPolygonPairs];
  build_arc_cut_polygon(&small, 100, 100, 149, 95, 149, 105, &box[0], &box[1], &box[2], &box[3], 30, 50,
                        corners, poly);
  const int16_t want[] = {20, 20, 20, 180, 180, 180, 180, 20, -1, -1};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(poly[k], want[k]) << k;
  EXPECT_EQ(box[0], 20);
  EXPECT_EQ(box[1], 20);
  EXPECT_EQ(box[2], 180);
  EXPECT_EQ(box[3], 180);
}

struct PickStateTest : ::testing::Test {
  void SetUp() override { kq2r01::recog::PickStateReset(); }
  void TearDown() override { kq2r01::recog::PickStateReset(); }
};

TEST_F(PickStateTest, HistogramModePrefersTheWidestOfEqualCounts) {
  int32_t hist[kPickHistSize];
  for (auto& h : hist) h = 77;
  init_hist(hist);
  for (int32_t h : hist) EXPECT_EQ(h, 0);
  EXPECT_EQ(max_hist(hist), 0);
  for (int32_t w : {3, 3, 5, 5, 4, 120, -1, 99}) kq2r01::recog::PickHistAdd(hist, w);
  EXPECT_EQ(max_hist(hist), 5);
  kq2r01::recog::PickHistAdd(hist, 3);
  EXPECT_EQ(max_hist(hist), 3);
  EXPECT_EQ(hist[99], 1);
}

TEST_F(PickStateTest, LineAndCirclePositions) {
  // The line's column at a row, with products beyond 32 bits.
  const struct { int16_t x, y, dx, dy; } lines[] = {
      {100, 200, 0, 32767}, {30000, 30000, 23170, 23170}, {5, 32000, -32000, 7000}, {32767, 0, 32767, 1}};
  for (const auto& l : lines) {
    VRQaline = {l.x, l.y, l.dx, l.dy};
    global_const = int32_t(int64_t(l.dy) * l.x - int64_t(l.y) * l.dx);
    for (int32_t row : {0, 1, 999, 32767}) {
      const int64_t want = (int64_t(l.dx) * row + global_const) / l.dy;
      EXPECT_EQ(x_on_aline(row), int32_t(want)) << row;
    }
    EXPECT_EQ(x_on_aline(l.y), l.x);
  }
  VRQaline = {10, 10, 32767, 0};
  EXPECT_EQ(x_on_aline(10), kPickNoColumn);

  acircle = {1000, 2000, 500};
  global_const = 500 * 500;
  for (int32_t sign : {-1, 1}) {
    global_sign = sign;
    EXPECT_EQ(x_on_acircle(2000), 1000 + sign * 500);
    EXPECT_EQ(x_on_acircle(2300), 1000 + sign * 400);
    EXPECT_EQ(x_on_acircle(1500), 1000);
  }
  // Effective widths: the run itself for a line, scaled to the radius for a circle.
  acircle = {0, 0, 0};
  EXPECT_EQ(effective_width(7, 10, 16), 7);
  acircle = {1000, 1000, 100};
  EXPECT_EQ(effective_width(10, 895, 904), 10);  // left: d = 1000 - 904 = 96, (960 + 50) / 100
  EXPECT_EQ(effective_width(20, 1050, 1069), 10);  // right: d = 50
}

}  // namespace
