// The exact moment accumulator and the line and circle fits: the documented cases, exact
// sums against a plain 128-bit reference, and both fits against long-double solves of
// the same least-squares problems.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "src/kq2r01/recog/iapprox.h"

namespace {

using kq2r01::recog::IapproxCircle;
using kq2r01::recog::IapproxLine;
using Points = std::vector<std::pair<int, int>>;

// The sums and the records VRQaline and acircle are globals, so each test starts from
// IapproxResetState. Within a test, Feed restarts the sums and the fits then read them.
struct FitTest : ::testing::Test {
  void SetUp() override { kq2r01::recog::IapproxResetState(); }
  // The flag sets how far the sums go: a negative one stops at second order, 0 adds third order
  // and 1 adds fourth. Coordinates are narrowed to int16_t, so a fixture must stay within that
  // range.
  static void Feed(int8_t flag, const Points& pts) {
    _iapprox_init(flag);
    for (auto [x, y] : pts) _iapprox_sums(int16_t(x), int16_t(y));
  }
};

TEST_F(FitTest, LineCasesAndDegenerateInput) {
  // want holds x, y, dx, dy: the centroid rounded to a pixel and the unit direction times 32767.
  // The diagonal's centroid 1.5 rounds to 2, and 32767 / sqrt(2) gives 23170. In the last case
  // each point lies 1 from the row y = 5, hence the error 1. Without two distinct points there is
  // no direction, so the record is zeros.
  struct Case { const char* what; Points pts; VRQalineRecord want; int16_t error; };
  const Case cases[] = {
      {"horizontal", {{0, 0}, {1, 0}, {2, 0}}, {1, 0, 32767, 0}, 0},
      {"vertical", {{5, 0}, {5, 1}, {5, 2}}, {5, 1, 0, 32767}, 0},
      {"one point", {{7, 9}}, {0, 0, 0, 0}, 0},
      {"one point repeated", Points(50, {300, 20}), {0, 0, 0, 0}, 0},
      {"nothing", {}, {0, 0, 0, 0}, 0},
      {"diagonal", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {2, 2, 23170, 23170}, 0},
      {"one off the line", {{0, 6}, {1, 4}, {2, 4}, {3, 6}}, {2, 5, 32767, 0}, 1},
  };
  for (const Case& c : cases) {
    Feed(-1, c.pts);  // the byte 255: second-order sums only
    VRQaline = {99, 99, 99, 99};
    EXPECT_EQ(_iapprox_line(1), c.error) << c.what;
    const VRQalineRecord got = VRQaline;
    // The direction's sign is the fit's own: compare it as a line.
    const bool same = got.dx == c.want.dx && got.dy == c.want.dy;
    // Both components must change sign together. Testing them separately would let (23170, -23170)
    // pass for the diagonal, although that line is perpendicular to it.
    const bool flipped = got.dx == -c.want.dx && got.dy == -c.want.dy;
    EXPECT_TRUE(same || flipped) << c.what << ": " << got.dx << "," << got.dy;
    EXPECT_EQ(got.x, c.want.x) << c.what;
    EXPECT_EQ(got.y, c.want.y) << c.what;
    EXPECT_EQ(_iapprox_line(0), 0) << c.what;  // no error asked: 0, and the sums stay
    EXPECT_EQ(VRQaline.dx, got.dx) << c.what;
  }
}

TEST_F(FitTest, CircleCasesAndRefusals) {
  // The points lie on the circle of radius 10 about (10, 10). Dropping one leaves three that are
  // not collinear, and those fix the same circle.
  const Points four = {{0, 10}, {10, 0}, {20, 10}, {10, 20}};
  Feed(0, four);
  acircle = {1, 2, 3};
  EXPECT_EQ(_iapprox_circle(0), 0);
  EXPECT_EQ(acircle.x, 10);
  EXPECT_EQ(acircle.y, 10);
  EXPECT_EQ(acircle.r, 10);
  for (size_t skip = 0; skip < 4; ++skip) {
    Points three;
    for (size_t i = 0; i < 4; ++i)
      if (i != skip) three.push_back(four[i]);
    Feed(0, three);
    _iapprox_circle(0);
    EXPECT_EQ(acircle.x, 10) << skip;
    EXPECT_EQ(acircle.y, 10) << skip;
    EXPECT_EQ(acircle.r, 10) << skip;
  }
  // Centre and radius need sums up to third order only, so flag 0 was enough above. The error
  // squares x^2 + y^2 and needs the fourth-order sums of flag 1.
  Feed(1, four);
  EXPECT_EQ(_iapprox_circle(1), 0);  // the points lie exactly on it

  struct Refused { const char* what; Points pts; };
  // Each set must replace the stored 1, 2, 3 with zeros. In the last one the half chord is 16000
  // and the height 3, so the radius is (16000^2 + 3^2) / 6, about 42.7 million, far beyond the
  // limit.
  const Refused refused[] = {
      {"collinear", {{0, 0}, {5, 5}, {10, 10}}},
      {"collinear far out", {{30000, 100}, {31000, 1100}, {32000, 2100}, {32500, 2600}}},
      {"two points", {{3, 4}, {9, 1}}},
      {"radius above 32767", {{0, 0}, {16000, 3}, {32000, 0}}},
  };
  for (const Refused& c : refused) {
    Feed(0, c.pts);
    acircle = {1, 2, 3};
    EXPECT_EQ(_iapprox_circle(1), 0) << c.what;
    EXPECT_EQ(acircle.x, 0) << c.what;
    EXPECT_EQ(acircle.y, 0) << c.what;
    EXPECT_EQ(acircle.r, 0) << c.what;
  }
}

// 70000 pixels near 32767: x^2 passes 32 bits, x^4 64 bits; every sum is exact, and the
// fit does not depend on the order the pixels came in.
TEST_F(FitTest, SeventyThousandPixelsNear32767AreSummedExactly) {
  std::mt19937 rng(122);
  std::uniform_int_distribution<int> near(32000, 32767);
  Points pts;
  for (int i = 0; i < 70000; ++i) pts.push_back({near(rng), near(rng)});
  typedef unsigned __int128 U;
  U sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sx3 = 0, sy3 = 0, sx2y = 0, sxy2 = 0, sx4 = 0, sy4 = 0, sx2y2 = 0;
  for (auto [x, y] : pts) {
    const U X = U(x), Y = U(y);
    sx += X, sy += Y, sxx += X * X, syy += Y * Y, sxy += X * Y;
    sx3 += X * X * X, sy3 += Y * Y * Y, sx2y += X * X * Y, sxy2 += X * Y * Y;
    sx4 += X * X * X * X, sy4 += Y * Y * Y * Y, sx2y2 += X * X * Y * Y;
  }
  Feed(1, pts);
  EXPECT_EQ(sums.n, 70000u);
  EXPECT_TRUE(sums.x == sx && sums.y == sy);
  EXPECT_TRUE(sums.xx == sxx && sums.yy == syy && sums.xy == sxy);
  EXPECT_TRUE(sums.xxx == sx3 && sums.yyy == sy3 && sums.xxy == sx2y && sums.xyy == sxy2);
  EXPECT_TRUE(sums.xxxx == sx4 && sums.yyyy == sy4 && sums.xxyy == sx2y2);
  // These check the data, not the accumulator: with smaller totals, the comparisons above would
  // prove little about wide sums.
  EXPECT_GT(sxx, U(1) << 32);
  EXPECT_GT(sx3, U(1) << 60);
  EXPECT_GT(sx4, U(1) << 76);
  _iapprox_line(0);
  const VRQalineRecord forward = VRQaline;
  // The second run has the opposite order and only second-order sums, which is all the line fit
  // uses, so even the direction's sign must agree.
  Points reversed(pts.rbegin(), pts.rend());
  Feed(-1, reversed);
  _iapprox_line(0);
  EXPECT_EQ(VRQaline.x, forward.x);
  EXPECT_EQ(VRQaline.dx, forward.dx);
  EXPECT_EQ(VRQaline.dy, forward.dy);
  // Flag 0 leaves the fourth-order sums out; a negative flag the third-order ones too.
  Feed(0, pts);
  EXPECT_TRUE(sums.xxx == sx3 && sums.xxxx == 0);
  Feed(-1, pts);
  EXPECT_TRUE(sums.xx == sxx && sums.xxx == 0);
}

// The line fit is the principal axis of the centred scatter, here found in long double.
TEST_F(FitTest, LineFitIsThePrincipalAxisOfTheScatter) {
  std::mt19937 rng(5);
  // Angles from 0 to pi cover each line direction once. The band is at most 5 wide and about 20 or
  // more long, so the major axis is well defined.
  std::uniform_real_distribution<double> angle(0, 3.14159265358979), off(-2.5, 2.5);
  std::uniform_int_distribution<int> origin(2000, 30000), length(20, 1500);
  for (int trial = 0; trial < 300; ++trial) {
    const double a = angle(rng);
    const int ox = origin(rng), oy = origin(rng), len = length(rng);
    Points pts;
    for (int i = 0; i < len; ++i) {
      const double t = i - len / 2.0, o = off(rng);
      const int x = int(std::lround(ox + t * std::cos(a) - o * std::sin(a)));
      const int y = int(std::lround(oy + t * std::sin(a) + o * std::cos(a)));
      if (x >= 0 && x <= 32767 && y >= 0 && y <= 32767) pts.push_back({x, y});
    }
    long double mx = 0, my = 0;
    for (auto [x, y] : pts) mx += x, my += y;
    mx /= pts.size(), my /= pts.size();
    long double sxx = 0, syy = 0, sxy = 0;
    for (auto [x, y] : pts) sxx += (x - mx) * (x - mx), syy += (y - my) * (y - my), sxy += (x - mx) * (y - my);
    // Halving the atan2 angle selects the axis of larger scatter. With sxy = 0, sxx > syy gives 0,
    // a horizontal line, and sxx < syy gives pi / 2, a vertical one.
    const long double theta = 0.5L * std::atan2(2 * sxy, sxx - syy);  // the major axis
    Feed(-1, pts);
    IapproxLine fit;
    ASSERT_TRUE(kq2r01::recog::IapproxFitLine(&fit));
    EXPECT_NEAR(fit.x, double(mx), 1e-6);
    EXPECT_NEAR(fit.y, double(my), 1e-6);
    // The cross product of two unit vectors is the sine of the angle between them, so it is 0 for
    // opposite directions too.
    EXPECT_NEAR(double(fit.ux * std::sin(theta) - fit.uy * std::cos(theta)), 0, 1e-6) << trial;  // parallel
    _iapprox_line(0);
    EXPECT_EQ(VRQaline.x, int(std::floor(double(mx) + 0.5)));
    EXPECT_EQ(VRQaline.dx, int16_t(std::lround(fit.ux * 32767)));
    EXPECT_EQ(VRQaline.dy, int16_t(std::lround(fit.uy * 32767)));
  }
}

// Solves min sum (x^2 + y^2 - 2 cx x - 2 cy y - k)^2 by its normal equations in long
// double, in coordinates about the mean.
IapproxCircle AlgebraicCircle(const Points& pts) {
  long double mx = 0, my = 0;
  for (auto [x, y] : pts) mx += x, my += y;
  mx /= pts.size(), my /= pts.size();
  long double m[3][4] = {};
  for (auto [px, py] : pts) {
    const long double x = px - mx, y = py - my, z = x * x + y * y;
    const long double row[3] = {2 * x, 2 * y, 1};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += row[i] * row[j];
      m[i][3] += row[i] * z;
    }
  }
  for (int c = 0; c < 3; ++c)  // Gauss-Jordan with partial pivoting
  {
    int piv = c;
    for (int r = c + 1; r < 3; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[piv][c])) piv = r;
    for (int j = 0; j < 4; ++j) std::swap(m[c][j], m[piv][j]);
    for (int r = 0; r < 3; ++r)
      if (r != c) {
        // f is taken before the inner loop, which overwrites m[r][c] at j = c. Rows above the
        // pivot are cleared too, leaving one division per unknown.
        const long double f = m[r][c] / m[c][c];
        for (int j = 0; j < 4; ++j) m[r][j] -= f * m[c][j];
      }
  }
  const long double cx = m[0][3] / m[0][0], cy = m[1][3] / m[1][1], k = m[2][3] / m[2][2];
  return {double(cx + mx), double(cy + my), double(std::sqrt(k + cx * cx + cy * cy))};
}

// The pixels whose centres lie within width / 2 of the circle.
Points Ring(int cx, int cy, double r, double width) {
  Points pts;
  const double outer = r + width / 2, inner = std::max(0.0, r - width / 2);
  for (int dy = -int(outer) - 1; dy <= int(outer) + 1; ++dy) {
    const double xo = std::sqrt(std::max(0.0, outer * outer - dy * dy));
    const double xi = std::sqrt(std::max(0.0, inner * inner - dy * dy));
    // The bounds are a column wider than the roots say and the hypot test decides, so rounding
    // loses no pixel. Inside the hole dx jumps to lo: for r = 9000, width 1.5 and dy = 0, lo is
    // 8998 and hi 9002, so 10 columns are visited and not 18005.
    const int lo = int(std::floor(xi)) - 1, hi = int(std::ceil(xo)) + 1;  // |dx| in lo .. hi
    for (int dx = -hi; dx <= hi; ++dx) {
      if (std::abs(dx) < lo) dx = lo;
      if (std::fabs(std::hypot(dx, dy) - r) <= width / 2) pts.push_back({cx + dx, cy + dy});
    }
  }
  return pts;
}

TEST_F(FitTest, CircleFitIsTheAlgebraicLeastSquaresCircle) {
  struct Case { int cx, cy; double r, width; };
  const Case cases[] = {{200, 300, 50, 3}, {200, 300, 50.4, 1.2}, {30000, 31000, 1200, 2}, {5000, 200, 17, 5},
                        {16000, 16000, 9000, 1.5}};
  for (const Case& c : cases) {
    Points pts = Ring(c.cx, c.cy, c.r, c.width);
    // Half a ring too: the fit is not helped by symmetry.
    Points half;
    for (auto p : pts)
      if (p.second <= c.cy + c.r / 3) half.push_back(p);
    for (const Points* set : {&pts, &half}) {
      const IapproxCircle want = AlgebraicCircle(*set);
      Feed(1, *set);
      IapproxCircle fit;
      ASSERT_TRUE(kq2r01::recog::IapproxFitCircle(&fit));
      EXPECT_NEAR(fit.cx, want.cx, 1e-6) << c.cx << " " << c.r;
      EXPECT_NEAR(fit.cy, want.cy, 1e-6) << c.cx << " " << c.r;
      EXPECT_NEAR(fit.r, want.r, 1e-6) << c.cx << " " << c.r;
      const int16_t error = _iapprox_circle(1);
      EXPECT_EQ(acircle.x, int32_t(std::lround(want.cx)));
      EXPECT_EQ(acircle.y, int32_t(std::lround(want.cy)));
      EXPECT_EQ(acircle.r, int16_t(std::floor(want.r + 0.5)));
      // With |d - r| at most width / 2, a pixel at distance d has d^2 - r^2 of at most about r *
      // width. The bound is the root of that plus slack: r = 50 and width 3 give sqrt(150) = 12.2,
      // so 14.
      EXPECT_LE(error, int16_t(std::ceil(std::sqrt(c.r * c.width)) + 1));  // a thin ring
    }
  }
}

}  // namespace
