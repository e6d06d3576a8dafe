// The section properties' numerical core against closed forms: regions fed vertex by
// vertex as the boundary walk hands them over (relative to the first vertex of the
// first region), combined with their weight factors; arcs stepped into equal-area
// polygons; extreme distances and moduli; the outline's near-point removal against the
// plain pairwise search.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "src/kqfk2/fkan1/section.h"
#include "tests/kqfk2/shapely_oracle.h"

namespace {

using Pts = std::vector<std::array<double, 2>>;

enum R { AREA, XBAR, YBAR, IYY, IXY, IXX, RYY, RXX, ZETA, IPYY, IPXX, RPYY, RPXX, LEN };

class Section : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = UNITS;
    UNITS.lentol = 0.001;
    std::memset(&SCTON, 0, sizeof SCTON);
    SCTON.wtfact = 1.0;
  }
  void TearDown() override { UNITS = saved_; }

  // One region as the command runs it: the vertices of the loop, then the closing call
  // at the far end (the first vertex again for a closed loop, else `close`).
  void region(const Pts& loop, double factor, double perimeter = 0.0, double thickness = 0.0,
              const double* close = nullptr) {
    SCTON.step = 0;
    std::memset(SCTON.b + 296, 0, 416 - 296);
    kq_section_clear_accumulator();
    if (SCTON.totstart == 0) SCTON.refpt[0] = loop[0][0], SCTON.refpt[1] = loop[0][1];
    SCTON.results[2] = thickness;
    SCTON.wtfact = factor;
    int32_t flag = factor < 0 ? 2 : 1;
    for (const auto& p : loop) put(p[0], p[1], 0, &flag, perimeter);
    const double* c = close != nullptr ? close : loop[0].data();
    SCTON.results[2] = std::fabs(factor);
    put(c[0], c[1], 3, &flag, perimeter);
  }
  static void put(double x, double y, int32_t mode, int32_t* flag, double perimeter) {
    SCTON.results[0] = x - SCTON.refpt[0];
    SCTON.results[1] = y - SCTON.refpt[1];
    SCTON.segmode = mode;
    C_fkan1_sect(perimeter, flag);
  }
  // The output step: the centroid back in axis coordinates.
  static double r(int i) {
    if (i == XBAR) return SCTON.results[i] + SCTON.refpt[0];
    if (i == YBAR) return SCTON.results[i] + SCTON.refpt[1];
    return SCTON.results[i];
  }
  kq_blk_UNITS saved_;
};

Pts rect(double x, double y, double w, double h) { return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}; }

Pts turned(Pts p, double deg) {
  const double a = deg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  for (auto& q : p) q = {c * q[0] - s * q[1], s * q[0] + c * q[1]};
  return p;
}

void expect_rel(double got, double want, double rel, const char* what) {
  EXPECT_NEAR(got, want, rel * std::max(1.0, std::fabs(want))) << what;
}

struct Case {
  const char* name;
  Pts loop;
  std::vector<std::pair<int, double>> want;
};

TEST_F(Section, ClosedFormSections) {
  const std::vector<Case> cases = {
      {"rectangle 20 x 10 at (3, 4)",
       rect(3, 4, 20, 10),
       {{AREA, 200}, {XBAR, 13}, {YBAR, 9}, {IXX, 5000.0 / 3}, {IYY, 20000.0 / 3}, {IXY, 0}, {ZETA, 0},
        {RXX, 2.886751346}, {RYY, 5.773502692}, {IPXX, 5000.0 / 3}, {IPYY, 20000.0 / 3}}},
      {"the same turned 30 degrees",
       turned(rect(3, 4, 20, 10), 30),
       {{AREA, 200}, {IXX, 2916.666667}, {IYY, 5416.666667}, {IXY, 2165.063509}, {ZETA, 30},
        {IPXX, 5000.0 / 3}, {IPYY, 20000.0 / 3}}},
      {"square 10 anticlockwise", rect(0, 0, 10, 10),
       {{AREA, 100}, {XBAR, 5}, {YBAR, 5}, {IXX, 2500.0 / 3}, {IYY, 2500.0 / 3}, {ZETA, 45},
        {IPXX, 2500.0 / 3}, {IPYY, 2500.0 / 3}}},
      {"square 10 clockwise", Pts{{0, 0}, {0, 10}, {10, 10}, {10, 0}},
       {{AREA, 100}, {XBAR, 5}, {YBAR, 5}, {IXX, 2500.0 / 3}, {IYY, 2500.0 / 3}, {ZETA, 45}}},
      {"equal L 100 x 100 x 10", Pts{{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 100}, {0, 100}},
       {{AREA, 1900}, {XBAR, 28.68421053}, {YBAR, 28.68421053}, {IXX, 1800043.86}, {IYY, 1800043.86},
        {IXY, -1065789.474}, {ZETA, 45}, {IPXX, 2865833.333}, {IPYY, 734254.386}}},
      {"unequal L 100 x 50 x 10", Pts{{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 50}, {0, 50}},
       {{AREA, 1400}, {XBAR, 37.14285714}, {YBAR, 12.14285714}, {IXX, 240238.0952}, {IYY, 1415238.095},
        {IXY, -321428.5714}, {ZETA, -14.3418}, {IPXX, 158057.1439}, {IPYY, 1497419.0465}}},
      {"near-square 20 x 19.995 counts as square", rect(0, 0, 20, 19.995), {{ZETA, 45}}},
      {"20 x 19.9 does not", rect(0, 0, 20, 19.9), {{ZETA, 0}}},
  };
  for (const Case& c : cases) {
    SetUp();
    region(c.loop, 1.0, 60.0);
    EXPECT_EQ(SCTON.step, 5) << c.name;
    // The values as tabulated, to their digits.
    for (auto [i, v] : c.want) expect_rel(r(i), v, i == ZETA ? 1e-5 : 1e-8, c.name);
    EXPECT_EQ(r(LEN), 60.0) << c.name;
  }
}

TEST_F(Section, RegionsCombineWithTheirFactors) {
  // Hollow rectangle 40 x 20 minus a centred 30 x 10.
  region(rect(0, 0, 40, 20), 1.0);
  region(rect(5, 5, 30, 10), -1.0);
  expect_rel(r(AREA), 500, 1e-12, "area");
  expect_rel(r(XBAR), 20, 1e-12, "xbar");
  expect_rel(r(YBAR), 10, 1e-12, "ybar");
  expect_rel(r(IXX), 40.0 * 8000 / 12 - 30.0 * 1000 / 12, 1e-12, "ixx");
  expect_rel(r(IYY), 20.0 * 64000 / 12 - 10.0 * 27000 / 12, 1e-12, "iyy");
  // Factor 2 doubles area and moments; the centroid stays.
  SetUp();
  region(rect(3, 4, 20, 10), 2.0);
  expect_rel(r(AREA), 400, 1e-12, "area x2");
  expect_rel(r(XBAR), 13, 1e-12, "xbar x2");
  expect_rel(r(IXX), 10000.0 / 3, 1e-12, "ixx x2");
  // Regions that cancel: the zero-area step, totals as before the second region.
  SetUp();
  region(rect(0, 0, 10, 10), 1.0);
  int32_t flag = 2;
  region(rect(0, 0, 10, 10), -1.0);
  (void)flag;
  EXPECT_EQ(SCTON.step, 0);
  EXPECT_EQ(SCTON.segmode, -1);
  EXPECT_DOUBLE_EQ(SCTON.totarea, 100.0);
}

TEST_F(Section, ThinWallAndTinyMoments) {
  const double end[2] = {10, 0};
  region(Pts{{0, 0}}, 1.0, 10.0, 1.0, end);
  expect_rel(r(AREA), 10, 1e-12, "area");
  expect_rel(r(XBAR), 5, 1e-12, "xbar");
  expect_rel(r(IYY), 1000.0 / 12, 1e-12, "iyy");
  EXPECT_DOUBLE_EQ(r(IXX), 0.0);  // a wall along x has no moment about it
  EXPECT_DOUBLE_EQ(r(RXX), 0.0);
  // A zero-area loop adds nothing and says so.
  SetUp();
  region(Pts{{0, 0}, {10, 0}, {20, 0}}, 1.0);
  EXPECT_EQ(SCTON.segmode, -1);
  EXPECT_EQ(SCTON.totstart, 0);
}

// Sections drawn in metres: their moments are far below the length tolerance and are
// reported as computed (a moment is a fourth power of a length).
TEST_F(Section, SmallSectionsKeepTheirComputedMoments) {
  struct Small {
    const char* name;
    Pts loop;
    double area, ixx, iyy;
  };
  const Small cases[] = {
      {"0.3 x 0.3", rect(0, 0, 0.3, 0.3), 0.09, 6.75e-4, 6.75e-4},
      {"0.3 x 0.3 at (1e4, -2e4)", rect(1e4, -2e4, 0.3, 0.3), 0.09, 6.75e-4, 6.75e-4},
      {"0.1 x 0.02", rect(5, 5, 0.1, 0.02), 0.002, 0.1 * 8e-6 / 12, 0.02 * 1e-3 / 12},
      {"0.02 x 0.1 clockwise", Pts{{0, 0}, {0, 0.1}, {0.02, 0.1}, {0.02, 0}}, 0.002, 0.02 * 1e-3 / 12, 0.1 * 8e-6 / 12},
  };
  for (const Small& c : cases) {
    SetUp();
    region(c.loop, 1.0);
    EXPECT_NEAR(r(AREA), c.area, 1e-10 * c.area) << c.name;  // 1e4 + 0.3 is itself rounded
    EXPECT_NEAR(r(IXX), c.ixx, 1e-9 * c.ixx) << c.name;
    EXPECT_NEAR(r(IYY), c.iyy, 1e-9 * c.iyy) << c.name;
    // Rectangles: the principal axes are the centroidal ones (or, for the square, any).
    EXPECT_NEAR(r(IPXX), c.ixx, 1e-9 * c.ixx) << c.name;
    EXPECT_NEAR(r(IPYY), c.iyy, 1e-9 * c.iyy) << c.name;
    EXPECT_NEAR(r(RXX), std::sqrt(c.ixx / c.area), 1e-9) << c.name;
    EXPECT_NEAR(r(RYY), std::sqrt(c.iyy / c.area), 1e-9) << c.name;
  }
}

// Random star sections of 5 to 50 cm drawn in metres up to a kilometre from the origin:
// the moments, principal moments and radii of gyration against Shapely's area and
// centroid with the polygon's vertex formulas.
TEST_F(Section, RandomSmallSectionsAgainstShapely) {
  KQTEST_NEED_SHAPELY();
  std::mt19937 rng(143);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<Pts> loops;
  for (int t = 0; t < 40; ++t) {
    const double ox = 2e3 * (u(rng) - 0.5), oy = 2e3 * (u(rng) - 0.5), size = 0.05 + 0.45 * u(rng);
    Pts p;
    const int n = 3 + t % 9;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * (i + 0.4 * u(rng)) / n, rr = size * (0.5 + 0.5 * u(rng));
      p.push_back({ox + rr * std::cos(a), oy + rr * std::sin(a)});
    }
    loops.push_back(p);
  }
  std::string error;
  const auto want = kqtest::section_properties(loops, &error);
  ASSERT_EQ(want.size(), loops.size()) << error;
  using namespace kqtest;
  int compared = 0;
  for (size_t t = 0; t < loops.size(); ++t) {
    const std::vector<double>& w = want[t];
    if (w.size() != kOrValues) continue;
    SetUp();
    region(loops[t], 1.0);
    const double scale = w[kOrIxx] + w[kOrIyy];
    EXPECT_NEAR(r(AREA), w[kOrArea], 1e-9 * w[kOrArea]) << t;
    EXPECT_NEAR(r(IXX), w[kOrIxx], 1e-8 * scale) << t;
    EXPECT_NEAR(r(IYY), w[kOrIyy], 1e-8 * scale) << t;
    if (std::fabs(w[kOrIxy]) > 1e-4 * w[kOrArea]) {
      EXPECT_NEAR(r(IXY), w[kOrIxy], 1e-8 * scale) << t;
    }
    EXPECT_NEAR(r(ZETA), w[kOrZeta], 1e-5) << t;
    EXPECT_NEAR(r(IPXX), w[kOrIpx], 1e-8 * scale) << t;
    EXPECT_NEAR(r(IPYY), w[kOrIpy], 1e-8 * scale) << t;
    EXPECT_NEAR(r(RXX), std::sqrt(w[kOrIxx] / w[kOrArea]), 1e-7 * std::sqrt(scale / w[kOrArea])) << t;
    EXPECT_NEAR(r(RPYY), std::sqrt(w[kOrIpy] / w[kOrArea]), 1e-7 * std::sqrt(scale / w[kOrArea])) << t;
    ++compared;
  }
  EXPECT_GT(compared, 30);
}

// Polygon integrals about the origin by the textbook vertex formulas, then moved to the
// centroid: an independent route to the same values.
struct Props {
  double a, cx, cy, ixx, iyy, ixy;
};
Props polygon(Pts p) {
  // About the first vertex, so that large coordinates do not cancel.
  const double x0 = p[0][0], y0 = p[0][1];
  for (auto& q : p) q = {q[0] - x0, q[1] - y0};
  double a = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    const double cr = u[0] * v[1] - v[0] * u[1];
    a += cr / 2;
    sx += (u[0] + v[0]) * cr / 6;
    sy += (u[1] + v[1]) * cr / 6;
    sxx += (u[0] * u[0] + u[0] * v[0] + v[0] * v[0]) * cr / 12;
    syy += (u[1] * u[1] + u[1] * v[1] + v[1] * v[1]) * cr / 12;
    sxy += (u[0] * v[1] + 2 * u[0] * u[1] + 2 * v[0] * v[1] + v[0] * u[1]) * cr / 24;
  }
  if (a < 0) a = -a, sx = -sx, sy = -sy, sxx = -sxx, syy = -syy, sxy = -sxy;
  const double cx = sx / a, cy = sy / a;
  return {a, cx + x0, cy + y0, syy - a * cy * cy, sxx - a * cx * cx, sxy - a * cx * cy};
}

TEST_F(Section, RandomPolygonsWithHolesFarFromTheOrigin) {
  std::mt19937 rng(66);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int trial = 0; trial < 40; ++trial) {
    SetUp();
    const double ox = 1e5 * (u(rng) - 0.5), oy = 1e5 * (u(rng) - 0.5);
    auto star = [&](double cx, double cy, double rmin, double rmax, int n, bool cw) {
      Pts p;
      for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n * (cw ? -1 : 1);
        const double rr = rmin + (rmax - rmin) * u(rng);
        p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
      }
      return p;
    };
    const Pts outer = star(ox, oy, 40, 60, 5 + trial % 17, trial % 2 == 1);
    const Pts hole = star(ox + 5, oy - 3, 5, 15, 3 + trial % 9, trial % 3 == 0);
    const double f = 0.5 + 2 * u(rng), g = 0.2 + 0.5 * u(rng);
    region(outer, f);
    region(hole, -g);
    const Props o = polygon(outer), h = polygon(hole);
    const double a = f * o.a - g * h.a;
    const double cx = (f * o.a * o.cx - g * h.a * h.cx) / a, cy = (f * o.a * o.cy - g * h.a * h.cy) / a;
    auto moved = [&](const Props& p, double w, double m, double d1, double d2) { return w * (m + p.a * d1 * d2); };
    const double ixx = moved(o, f, o.ixx, o.cy - cy, o.cy - cy) - moved(h, g, h.ixx, h.cy - cy, h.cy - cy);
    const double iyy = moved(o, f, o.iyy, o.cx - cx, o.cx - cx) - moved(h, g, h.iyy, h.cx - cx, h.cx - cx);
    const double ixy = moved(o, f, o.ixy, o.cx - cx, o.cy - cy) - moved(h, g, h.ixy, h.cx - cx, h.cy - cy);
    expect_rel(r(AREA), a, 1e-9, "area");
    expect_rel(r(XBAR), cx, 1e-9, "xbar");
    expect_rel(r(YBAR), cy, 1e-9, "ybar");
    expect_rel(r(IXX), ixx, 1e-9, "ixx");
    expect_rel(r(IYY), iyy, 1e-9, "iyy");
    if (std::fabs(ixy) > a * 1e-4) expect_rel(r(IXY), ixy, 1e-9, "ixy");
    // The principal moments are the extremes of the turned moments.
    const double mean = (ixx + iyy) / 2, rad = std::hypot((ixx - iyy) / 2, ixy);
    const double lo = std::min(r(IPXX), r(IPYY)), hi = std::max(r(IPXX), r(IPYY));
    if (std::fabs(std::fabs(ixx) - std::fabs(iyy)) > 0.001 * std::fabs(ixx)) {
      expect_rel(hi, mean + rad, 1e-9, "principal max");
      expect_rel(lo, mean - rad, 1e-9, "principal min");
    }
  }
}

// Vertices of a stepped arc, collected.
void collect(void* c, double x, double y) { static_cast<Pts*>(c)->push_back({x, y}); }

const double kIdentity[5] = {0, 0, 1, 0, 1};

TEST_F(Section, CircleSteppedIntoAnEqualAreaPolygon) {
  Pts v;
  const double circle[5] = {30, 30, 10, 0, 2 * M_PI};
  EXPECT_EQ(kq_section_step_arc(circle, kIdentity, 1, 25.4, VertexSink{collect, &v}), 197);
  Pts loop{{40, 30}};  // the exact start; the walk closes at the exact end point
  loop.insert(loop.end(), v.begin(), v.end());
  region(loop, 1.0, 2 * M_PI * 10);
  expect_rel(r(AREA), 100 * M_PI, 5e-7, "area");
  // The first and last steps run from and to the exact points on radius 10, not R.
  EXPECT_NEAR(r(XBAR), 30, 1e-5);
  EXPECT_NEAR(r(YBAR), 30, 1e-5);
  EXPECT_NEAR(r(IXX) / (M_PI * 1e4 / 4) - 1, 0, 2e-6);
  EXPECT_NEAR(r(IYY) / (M_PI * 1e4 / 4) - 1, 0, 2e-6);
  // Annulus: the circle r 5 subtracted.
  Pts w;
  const double inner[5] = {30, 30, 5, 0, 2 * M_PI};
  kq_section_step_arc(inner, kIdentity, 0, 25.4, VertexSink{collect, &w});
  Pts hole{{35, 30}};
  hole.insert(hole.end(), w.begin(), w.end());
  region(hole, -1.0);
  expect_rel(r(AREA), 75 * M_PI, 1e-6, "annulus area");
  EXPECT_NEAR(r(IXX) / (M_PI * (1e4 - 625) / 4) - 1, 0, 3e-6);
}

TEST_F(Section, ArcStepsInTheAxisFrameAndDegenerateArcs) {
  // A quarter arc in a frame turned 90 degrees at scale 2: points on radius ~5 about the
  // centre in frame terms, the first step from the start angle minus the axis angle.
  const double axis[5] = {0, 0, 0, 1, 2};
  const double arc[5] = {0, 0, 10, 0, M_PI / 2};
  Pts v;
  const int32_t n = kq_section_step_arc(arc, axis, 1, 25.4, VertexSink{collect, &v});
  ASSERT_EQ(v.size(), size_t(n));
  EXPECT_NEAR(std::hypot(v.back()[0], v.back()[1]), 5, 1e-3);  // R a little above rho
  EXPECT_NEAR(std::atan2(v.back()[1], v.back()[0]), 0, 1e-12);  // end angle 90 minus axis 90
  // Backwards the walk starts at the end angle and ends at the start.
  v.clear();
  kq_section_step_arc(arc, axis, 0, 25.4, VertexSink{collect, &v});
  EXPECT_NEAR(std::atan2(v.back()[1], v.back()[0]), -M_PI / 2, 1e-12);
  // Radius 0, or below half the chord height: one step, finite.
  for (double radius : {0.0, 1e-4}) {
    v.clear();
    const double tiny[5] = {1, 2, radius, 0, 1};
    EXPECT_EQ(kq_section_step_arc(tiny, kIdentity, 1, 25.4, VertexSink{collect, &v}), 1) << radius;
    EXPECT_TRUE(std::isfinite(v[0][0]) && std::isfinite(v[0][1])) << radius;
  }
  // A sweep below the largest step still gets one step.
  v.clear();
  const double small[5] = {0, 0, 10, 0, 1e-3};
  EXPECT_EQ(kq_section_step_arc(small, kIdentity, 1, 25.4, VertexSink{collect, &v}), 1);
}

TEST_F(Section, ExtremesAndModuli) {
  // Rectangle 20 x 10 centred on its centroid.
  region(rect(-10, -5, 20, 10), 1.0);
  const Pts outline = rect(-10, -5, 20, 10);
  double d[8];
  const double c[2] = {r(XBAR), r(YBAR)};
  kq_section_extremes(&outline[0][0], int32_t(outline.size()), SCTON.totang * M_PI / 180, c, d);
  EXPECT_NEAR(d[0], 10, 1e-12);
  EXPECT_NEAR(d[1], 10, 1e-12);
  EXPECT_NEAR(d[2], 5, 1e-12);
  EXPECT_NEAR(d[3], 5, 1e-12);
  kq_section_moduli(d);
  expect_rel(SCTON.moduli[0], 20.0 * 100 / 6, 1e-12, "MD_X1 = b h^2 / 6");
  expect_rel(SCTON.moduli[1], 20.0 * 100 / 6, 1e-12, "MD_X2");
  expect_rel(SCTON.moduli[2], 10.0 * 400 / 6, 1e-12, "MD_Y1");
  expect_rel(SCTON.moduli[4], 20.0 * 100 / 6, 1e-12, "MD_PX1");
  expect_rel(SCTON.moduli[6], 10.0 * 400 / 6, 1e-12, "MD_PY1");
  // An L section: larger and smaller distances differ; a zero distance keeps its modulus.
  SetUp();
  const Pts l{{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 50}, {0, 50}};
  region(l, 1.0);
  const double cl[2] = {r(XBAR), r(YBAR)};
  kq_section_extremes(&l[0][0], 6, SCTON.totang * M_PI / 180, cl, d);
  expect_rel(d[0], 100 - cl[0], 1e-12, "dx1");
  expect_rel(d[1], cl[0], 1e-12, "dx2");
  expect_rel(d[2], 50 - cl[1], 1e-12, "dy1");
  expect_rel(d[3], cl[1], 1e-12, "dy2");
  SCTON.moduli[1] = 7.0;
  d[3] = 0.0;
  kq_section_moduli(d);
  EXPECT_EQ(SCTON.moduli[1], 7.0);
  expect_rel(SCTON.moduli[0], SCTON.totixx / d[2], 1e-15, "MD_X1");
}

TEST(SectionOutline, NearPointsDroppedAsThePlainSearch) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 20; ++trial) {
    const double tol = 0.001 * (1 + trial);
    std::vector<double> p;
    for (int i = 0; i < 2000; ++i) {
      const double x = u(rng) * 0.1, y = u(rng) * 0.1;
      p.push_back(x), p.push_back(y);
      if (i % 3 == 0) p.push_back(x + u(rng) * tol), p.push_back(y + u(rng) * tol);
    }
    std::vector<double> plain;
    for (size_t k = 0; k < p.size() / 2; ++k) {
      bool near = false;
      for (size_t q = 0; q < plain.size() / 2 && !near; ++q)
        near = std::hypot(plain[2 * q] - p[2 * k], plain[2 * q + 1] - p[2 * k + 1]) < tol;
      if (!near) plain.push_back(p[2 * k]), plain.push_back(p[2 * k + 1]);
    }
    std::vector<double> grid = p;
    const int32_t kept = kq_section_drop_near(grid.data(), int32_t(grid.size() / 2), tol);
    grid.resize(size_t(kept) * 2);
    EXPECT_EQ(grid, plain) << tol;
  }
}

}  // namespace
