// The mass command's definition arithmetic: plane edges of side-view lines, the depth
// planes of a prism from named view frames, the axis of a body of revolution from an end
// view looking either way, the half turn and the sector; the prism and the turned body
// then integrated and checked against closed forms (a block, a wedge, Pappus).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "src/kqfk2/fkan1/mass.h"
#include "src/kqfk2/fkan1/mass_dialogue.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

using Values = std::array<double, 14>;
const double kTop[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
const double kFront[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0};
const double kRight[12] = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
const double kBack[12] = {-1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0};
const double kAxis[5] = {0, 0, 1, 0, 1};

TEST(MassPlaneEdge, ComputeSZTable) {
  struct Row {
    double p1[2], p2[2], o[2], d[2];
    int32_t result;
    double s, z;
  };
  const Row rows[] = {
      {{0, 0}, {10, 5}, {0, 0}, {0, 1}, 0, 0.5, 0},    // height 5 at position 10
      {{0, 3}, {10, 3}, {0, 0}, {0, 1}, 0, 0, 3},      // parallel to the profile's trace
      {{0, 3}, {10, 3}, {0, 1}, {0, 2}, 3, 0, 0},      // d of length 2: not in the view's plane
      {{0, 3}, {10, 3}, {0, 0}, {0, 0}, 2, 0, 0},      // d of no length
      {{2, 0}, {2, 7}, {0, 0}, {0, 1}, 1, 0, 0},       // the line runs along d
      {{0, 0}, {10, 5}, {0, 0}, {0, -1}, 0, 0.5, 0},   // the normal the other way
      {{1, 2}, {5, 2}, {1, 0}, {0.6, 0.8}, 0, 0.75, 2.5},
  };
  for (const Row& r : rows) {
    double d[2] = {r.d[0], r.d[1]}, s = -9, z = -9;
    ASSERT_EQ(C_fkan1_compute_s_z(r.p1, r.p2, r.o, d, &s, &z), r.result) << r.p2[0] << " " << r.d[1];
    if (r.result != 0) continue;
    EXPECT_NEAR(s, r.s, 1e-12);
    EXPECT_NEAR(z, r.z, 1e-12);
    // The definition: an end point lies at height z + s x position.
    const double w[2] = {r.p2[0] - r.o[0], r.p2[1] - r.o[1]};
    EXPECT_NEAR(w[0] * d[0] + w[1] * d[1], z + s * (w[0] * d[1] - w[1] * d[0]), 1e-12);
  }
  // Parallel test only: o, s and z left out.
  double d[2] = {0, 3};
  const double q1[2] = {0, 0}, q2[2] = {0, 4};
  EXPECT_EQ(C_fkan1_compute_s_z(q1, q2, nullptr, d, nullptr, nullptr), 3);
  double u[2] = {0, -1};
  EXPECT_EQ(C_fkan1_compute_s_z(q1, q2, nullptr, u, nullptr, nullptr), 1);
}

class MassDefinition : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&SCTON, 0, sizeof SCTON);
    kq_mass_reset();
    C_fkan1_mp_segc_init();
  }
  static Values integrate_rect(double x0, double y0, double x1, double y1) {
    const double pts[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    SCTON.wtfact = 1.0;
    for (int i = 0; i < 5; ++i) {
      SCTON.results[0] = pts[i][0], SCTON.results[1] = pts[i][1];
      SCTON.segmode = i == 4 ? 3 : 0;
      C_fkan1_mp_segc_prop();
    }
    Values v{};
    C_fkan1_mp_segc_compute(v.data());
    return v;
  }
};

// A 10 x 10 square in the top view between two lines of the front view: a block, then a
// wedge under an inclined top line; either line picked first.
TEST_F(MassDefinition, PrismPlanesFromASideView) {
  struct Row {
    double top1[2], top2[2];
    double vol, xbar, zbar;
  };
  const Row rows[] = {
      {{0, 5}, {10, 5}, 500, 5, 2.5},
      {{0, 5}, {10, 10}, 750, 50 / 9.0, 35 / 9.0},  // z = 5 + x / 2
  };
  const double b1[2] = {0, 0}, b2[2] = {10, 0};
  for (const Row& r : rows) {
    for (int upper_first = 0; upper_first < 2; ++upper_first) {
      SetUp();
      MassWork& w = kq_mass_work();
      std::memcpy(w.profdata, kTop, sizeof kTop);
      double hinge[2][2], slopes[2], offsets[2];
      const double* e[2][2] = {{b1, b2}, {r.top1, r.top2}};
      for (int k = 0; k < 2; ++k) {
        const int j = upper_first ? 1 - k : k;
        ASSERT_EQ(kq_mass_plane_of_line(w.profdata, kFront, kAxis, e[j][0], e[j][1], hinge[k], &slopes[k], &offsets[k]),
                  0);
      }
      kq_mass_order_planes(slopes, offsets);
      EXPECT_NEAR(hinge[0][0], 0, 1e-15);
      EXPECT_NEAR(hinge[0][1], -1, 1e-15);
      w.isbodyrev = 0;
      w.mp_axis[0] = hinge[0][0], w.mp_axis[1] = hinge[0][1];
      w.mp_s1 = slopes[0], w.mp_z1 = offsets[0], w.mp_s2 = slopes[1], w.mp_z2 = offsets[1];
      const Values v = integrate_rect(0, 0, 10, 10);
      EXPECT_NEAR(v[kMassVol], r.vol, 1e-9) << upper_first;
      EXPECT_NEAR(v[kMassWt], 0.1 * r.vol, 1e-9);
      EXPECT_NEAR(v[kMassXbar], r.xbar, 1e-9);
      EXPECT_NEAR(v[kMassYbar], 5, 1e-9);
      EXPECT_NEAR(v[kMassZbar], r.zbar, 1e-9);
    }
  }
  // A side view parallel to the profile view, and a line along the profile normal.
  double h[2], s, z;
  EXPECT_EQ(kq_mass_plane_of_line(kTop, kTop, kAxis, b1, b2, h, &s, &z), 2);
  const double v1[2] = {3, 0}, v2[2] = {3, 8};
  EXPECT_EQ(kq_mass_plane_of_line(kTop, kFront, kAxis, v1, v2, h, &s, &z), 1);
}

// Random profile frames, side views at random angles about the profile normal (their
// own x axis turned at random in their plane), random axis records of scale 2, random
// edge lines: every profile point lifted to the plane's height lies on the picked edge
// plane, seen in the side view.
TEST(MassPlaneEdge, RandomSideViewsGiveThePickedPlane) {
  std::mt19937_64 rng(68);
  std::uniform_real_distribution<double> u(-1.0, 1.0), ang(-M_PI, M_PI);
  using V3 = std::array<double, 3>;
  const auto cross = [](const V3& a, const V3& b) {
    return V3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const auto dot = [](const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const auto unit = [&](V3 a) {
    const double n = std::sqrt(dot(a, a));
    return V3{a[0] / n, a[1] / n, a[2] / n};
  };
  for (int trial = 0; trial < 200; ++trial) {
    const V3 px = unit({u(rng), u(rng), u(rng)});
    const V3 py = unit(cross(cross(px, V3{u(rng), u(rng), u(rng)}), px));
    const V3 pn = cross(px, py);
    const V3 po{10 * u(rng), 10 * u(rng), 10 * u(rng)};
    const double a = ang(rng), b = ang(rng), g = ang(rng);
    V3 m{}, k{};
    for (int i = 0; i < 3; ++i) m[i] = std::cos(a) * px[i] + std::sin(a) * py[i];
    k = cross(m, pn);
    V3 sx{}, so{10 * u(rng), 10 * u(rng), 10 * u(rng)};
    for (int i = 0; i < 3; ++i) sx[i] = std::cos(b) * pn[i] + std::sin(b) * k[i];
    const V3 sy = cross(m, sx);
    const double prof[12] = {px[0], px[1], px[2], py[0], py[1], py[2], pn[0], pn[1], pn[2], po[0], po[1], po[2]};
    const double side[12] = {sx[0], sx[1], sx[2], sy[0], sy[1], sy[2], m[0], m[1], m[2], so[0], so[1], so[2]};
    const double axis[5] = {5 * u(rng), 5 * u(rng), std::cos(g), std::sin(g), 2.0};
    const double A[2] = {10 * u(rng), 10 * u(rng)}, B[2] = {10 * u(rng), 10 * u(rng)};
    double ea[2], eb[2];
    C_geom_t2dpt(1, axis, A, ea);
    C_geom_t2dpt(1, axis, B, eb);
    double hinge[2], slope = 0, offset = 0;
    const int32_t r = kq_mass_plane_of_line(prof, side, axis, ea, eb, hinge, &slope, &offset);
    if (r == 1) continue;  // the line runs along the profile normal
    ASSERT_EQ(r, 0) << trial;
    EXPECT_NEAR(hinge[0], std::cos(a), 1e-12);
    EXPECT_NEAR(hinge[1], std::sin(a), 1e-12);
    for (int q = 0; q < 4; ++q) {
      const double pu = 10 * u(rng), pv = 10 * u(rng);
      const double across = -std::sin(a) * pu + std::cos(a) * pv;
      const double h = offset + slope * across;
      V3 P{};
      for (int i = 0; i < 3; ++i) P[i] = po[i] + pu * px[i] + pv * py[i] + h * pn[i];
      const V3 rel{P[0] - so[0], P[1] - so[1], P[2] - so[2]};
      const double p2[2] = {dot(rel, sx), dot(rel, sy)};
      const double c = (B[0] - A[0]) * (p2[1] - A[1]) - (B[1] - A[1]) * (p2[0] - A[0]);
      const double scale = std::hypot(B[0] - A[0], B[1] - A[1]) * (1.0 + std::fabs(h) + 20.0);
      EXPECT_NEAR(c / scale, 0.0, 1e-9) << trial;
    }
  }
}

// A rectangle x 1..3, y 0..4 of the top view turned about the line x = -1 (a thick tube,
// radii 2 and 4): the axis aligned with the front view or with the back view (which looks
// against the axis line) gives the same body: V = 2 pi R A (Pappus) = pi (16 - 4) 4.
TEST_F(MassDefinition, AxisFromAnEndViewLookingEitherWay) {
  const double a[2] = {-1, 0}, b[2] = {-1, 4};
  double line[3];
  ASSERT_EQ(kq_mass_line_values(kAxis, a, b, line), 0);
  EXPECT_NEAR(line[0] * -1 + line[1] * 2, line[2], 1e-15);  // (-1, 2) is on it
  const double q1[2] = {-1, 0}, q2[2] = {-1, 4};
  for (const double* end : {kFront, kBack}) {
    SetUp();
    MassWork& w = kq_mass_work();
    std::memcpy(w.profdata, kTop, sizeof kTop);
    double d[2];
    ASSERT_TRUE(kq_mass_end_view(w.profdata, end, q1, q2, d));
    double axis[3] = {line[0], line[1], line[2]};
    kq_mass_align_axis(axis, d);
    EXPECT_NEAR(-axis[1], d[0], 1e-15);  // the axis direction (-b, a) is d
    EXPECT_NEAR(axis[0], d[1], 1e-15);
    EXPECT_NEAR(axis[0] * -1 + axis[1] * 2, axis[2], 1e-15);  // the same line
    w.isbodyrev = 1;
    std::memcpy(w.mp_axis, axis, sizeof axis);
    w.mp_theta = 2 * M_PI, w.mp_phi = 0;
    const Values v = integrate_rect(1, 0, 3, 4);
    EXPECT_NEAR(v[kMassVol], 2 * M_PI * 3 * 8, 1e-9);
    EXPECT_NEAR(v[kMassVol], M_PI * (16 - 4) * 4, 1e-9);
    EXPECT_NEAR(v[kMassXbar], -1, 1e-9);  // on the axis
    EXPECT_NEAR(v[kMassYbar], 2, 1e-9);
    EXPECT_NEAR(v[kMassZbar], 0, 1e-9);
  }
  // The right view looks across the axis: no end view. A line of no length has no values.
  double d[2];
  EXPECT_FALSE(kq_mass_end_view(kTop, kRight, q1, q2, d));
  EXPECT_EQ(kq_mass_line_values(kAxis, a, a, line), 1);
}

// A half turn of the rectangle x 1..3, y 0..4 about x = 0, the side indicated above the
// line z = 0 of an end view: the front view and the back view (looking the other way)
// both give the half tube above the profile plane, centroid height 4 (27 - 1) / (3 pi 8),
// with the axis left as its line gives it (turned to the back view it would be the half
// below).
TEST_F(MassDefinition, HalfTurnIsTheSameHalfFromEitherEndView) {
  const double a[2] = {0, 0}, b[2] = {0, 4};
  for (const double* end : {kFront, kBack}) {
    SetUp();
    MassWork& w = kq_mass_work();
    std::memcpy(w.profdata, kTop, sizeof kTop);
    double axis[3], d[2];
    ASSERT_EQ(kq_mass_line_values(kAxis, a, b, axis), 0);
    ASSERT_TRUE(kq_mass_end_view(w.profdata, end, a, b, d));
    // The end view's line z = 0 and a point above it, in that view's coordinates.
    const double l1[2] = {-10, 0}, l2[2] = {10, 0}, p[2] = {0, 5};
    double line[3];
    ASSERT_EQ(kq_mass_line_values(kAxis, l1, l2, line), 0);
    w.isbodyrev = 1;
    std::memcpy(w.mp_axis, axis, sizeof axis);
    kq_mass_half_turn(line, p, kAxis, &w.mp_theta, &w.mp_phi);
    const Values v = integrate_rect(1, 0, 3, 4);
    EXPECT_NEAR(v[kMassVol], 16 * M_PI, 1e-9);
    EXPECT_NEAR(v[kMassXbar], 0, 1e-9) << (end == kFront ? "front" : "back");
    EXPECT_NEAR(v[kMassYbar], 2, 1e-9);
    EXPECT_NEAR(v[kMassZbar], 13 / (3 * M_PI), 1e-9) << (end == kFront ? "front" : "back");
  }
}

// Where a half turn lies, the side indicated above the line z = 0 of the end view: the
// body is where it was indicated when the axis points towards the one looking at the
// end view and the profile lies along the end view's x axis; an axis the other way
// mirrors it about that x axis, a profile on the end view's -x side turns it by pi.
// Rectangle x 1..3, y 0..4 of the top view, axis x = 0.
class MassSweepPlacement : public MassDefinition {};

TEST_F(MassSweepPlacement, WhereTheBodyLies) {
  struct Row {
    const char* what;
    double a[2], b[2];  // the axis line as drawn
    const double* end;
    double zbar_sign;  // +1 the half above the profile plane (as indicated)
  };
  const Row rows[] = {
      {"axis up, front view: towards the viewer, profile along x", {0, 0}, {0, 4}, kFront, 1},
      {"axis up, back view: away from the viewer, profile along -x", {0, 0}, {0, 4}, kBack, 1},
      {"axis down, front view: away from the viewer", {0, 4}, {0, 0}, kFront, -1},
      {"axis down, back view: profile along -x", {0, 4}, {0, 0}, kBack, -1},
  };
  for (const Row& r : rows) {
    SetUp();
    MassWork& w = kq_mass_work();
    std::memcpy(w.profdata, kTop, sizeof kTop);
    double axis[3], d[2], line[3];
    ASSERT_EQ(kq_mass_line_values(kAxis, r.a, r.b, axis), 0);
    ASSERT_TRUE(kq_mass_end_view(w.profdata, r.end, r.a, r.b, d));
    const double l1[2] = {-10, 0}, l2[2] = {10, 0}, p[2] = {0, 5};
    ASSERT_EQ(kq_mass_line_values(kAxis, l1, l2, line), 0);
    w.isbodyrev = 1;
    std::memcpy(w.mp_axis, axis, sizeof axis);
    kq_mass_half_turn(line, p, kAxis, &w.mp_theta, &w.mp_phi);
    const Values v = integrate_rect(1, 0, 3, 4);
    EXPECT_NEAR(v[kMassVol], 16 * M_PI, 1e-9) << r.what;
    EXPECT_NEAR(v[kMassZbar], r.zbar_sign * 13 / (3 * M_PI), 1e-9) << r.what;
  }
}

TEST(MassSweep, HalfTurnSidesDifferByPi) {
  const double line[3] = {1, 0, 0};  // x = 0 in the end view
  const double right[2] = {1, 0.5}, left[2] = {-1, 0.5};
  const double turned[5] = {0, 0, std::cos(M_PI / 6), std::sin(M_PI / 6), 1};
  for (const double* axis : {kAxis, turned}) {
    double t1, f1, t2, f2;
    kq_mass_half_turn(line, right, axis, &t1, &f1);
    kq_mass_half_turn(line, left, axis, &t2, &f2);
    EXPECT_DOUBLE_EQ(t1, M_PI);
    EXPECT_DOUBLE_EQ(t2, M_PI);
    EXPECT_NEAR(f2 - f1, M_PI, 1e-15);
    EXPECT_NEAR(f1, -std::atan2(axis[3], axis[2]), 1e-15);
  }
}

TEST(MassSweep, SectorTable) {
  // Rays along +x and +y from their intersection (2, 3); the lines' own normals either way.
  const double l1[3] = {0, 1, 3}, l1r[3] = {0, -1, -3};
  const double l2[3] = {1, 0, 2}, l2r[3] = {-1, 0, -2};
  const double p1[2] = {7, 3}, p2[2] = {2, 9};
  const double turned[5] = {0, 0, std::cos(M_PI / 6), std::sin(M_PI / 6), 1};
  struct Row {
    double q[2];
    double theta, phi;
  };
  const Row rows[] = {{{3, 4}, M_PI / 2, M_PI / 4}, {{1, 2}, 3 * M_PI / 2, 5 * M_PI / 4},
                      {{1, 4}, 3 * M_PI / 2, 5 * M_PI / 4}, {{3, 2}, 3 * M_PI / 2, 5 * M_PI / 4}};
  for (const double* axis : {kAxis, turned}) {
    const double a0 = std::atan2(axis[3], axis[2]);
    for (const Row& r : rows) {
      for (const double* a : {l1, l1r}) {
        for (const double* b : {l2, l2r}) {
          double theta = 0, phi = 0;
          ASSERT_EQ(kq_mass_sector(a, b, p1, p2, r.q, axis, &theta, &phi), 0);
          EXPECT_NEAR(theta, r.theta, 1e-12) << r.q[0] << " " << r.q[1];
          // phi is a direction: compared as one.
          EXPECT_NEAR(std::remainder(phi - (r.phi - a0), 2 * M_PI), 0, 1e-12) << r.q[0] << " " << r.q[1];
        }
      }
    }
  }
  double theta = -1, phi = -1;
  const double q[2] = {3, 4};
  EXPECT_EQ(kq_mass_sector(l1, l1r, p1, p2, q, kAxis, &theta, &phi), 1);  // parallel lines
  EXPECT_EQ(theta, -1);
}

}  // namespace
