// The segment mass integrals against closed forms and against a direct integration of
// the same solids: regions fed vertex by vertex as the boundary walk hands them over
// (each loop's first vertex again with the closing mode), added or subtracted by the
// weight factor's sign, then the final step.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqvmi.h"
#include "src/kqfk2/fkan1/mass.h"
#include "src/kqfk2/fkan1/section.h"
#include "tests/kqfk2/shapely_oracle.h"
#include "tests/kqmlt/model_fixture.h"
#include "tests/platform_curves/curve_fixture.h"

namespace {

using Pts = std::vector<std::array<double, 2>>;
using Values = std::array<double, 14>;

// A loop fed as the walk does: every vertex with mode 0, the first again with mode 3.
void loop(const Pts& pts, double factor) {
  SCTON.wtfact = factor;
  for (const auto& p : pts) {
    SCTON.results[0] = p[0], SCTON.results[1] = p[1];
    SCTON.segmode = 0;
    C_fkan1_mp_segc_prop();
  }
  SCTON.results[0] = pts[0][0], SCTON.results[1] = pts[0][1];
  SCTON.segmode = 3;
  C_fkan1_mp_segc_prop();
}

Values final_values() {
  Values v{};
  C_fkan1_mp_segc_compute(v.data());
  return v;
}

Pts rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
Pts reversed(Pts p) { return Pts(p.rbegin(), p.rend()); }

class MassIntegrals : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&SCTON, 0, sizeof SCTON);
    kq_mass_reset();
    C_fkan1_mp_segc_init();
  }
  static void prism(double s1, double z1, double s2, double z2, double hx = 1.0, double hy = 0.0) {
    MassWork& w = kq_mass_work();
    w.isbodyrev = 0;
    w.mp_axis[0] = hx, w.mp_axis[1] = hy;
    w.mp_s1 = s1, w.mp_z1 = z1, w.mp_s2 = s2, w.mp_z2 = z2;
  }
  static void revolution(double a, double b, double c, double theta, double phi) {
    MassWork& w = kq_mass_work();
    w.isbodyrev = 1;
    w.mp_axis[0] = a, w.mp_axis[1] = b, w.mp_axis[2] = c;
    w.mp_theta = theta, w.mp_phi = phi;
  }
};

// Each value within 1e-9 of the expected one, relative to the value or, for values
// that vanish, to the scale of their kind (length, mass times length squared).
void expect_values(const Values& got, const Values& want, double length, const char* name) {
  const double mass = std::fabs(want[kMassWt]) > 0 ? std::fabs(want[kMassWt]) : 1.0;
  for (int i = 0; i < 14; ++i) {
    double floor = 1.0;
    if (i >= kMassXbar && i <= kMassZbar) floor = length;
    if (i >= kMassIxx && i <= kMassPyz) floor = mass * length * length;
    if (i == kMassVol) floor = mass / want[kMassDens];
    if (i == kMassLeng) floor = length;
    EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(std::fabs(want[i]), floor)) << name << " value " << i;
  }
}

// ---- the closed-form table ----

struct Case {
  const char* name;
  void (*run)();
  Values want;  // ID WT XBAR YBAR ZBAR IXX IYY IZZ PXY PXZ PYZ DENS VOL LENG
};

const double kPi = M_PI;
const double kHalfY = 56.0 / (9.0 * kPi);  // half-annulus centroid 4 (r2^3 - r1^3) / (3 pi (r2^2 - r1^2)), r 2..4
const double kHalfIxx = 60 * kPi - 6272 / (27 * kPi), kHalfIzz = 80 * kPi - 6272 / (27 * kPi);

void square_prism() { loop(rect(0, 0, 10, 10), 1.0); }

const Case kCases[] = {
    // A block a x b x c: I = m (b^2 + c^2) / 12.
    {"square prism", [] { square_prism(); },
     {1, 50, 5, 5, 2.5, 50 * 125 / 12.0, 50 * 125 / 12.0, 50 * 200 / 12.0, 0, 0, 0, 0.1, 500, 40}},
    {"clockwise", [] { loop(reversed(rect(0, 0, 10, 10)), 1.0); },
     {1, 50, 5, 5, 2.5, 50 * 125 / 12.0, 50 * 125 / 12.0, 50 * 200 / 12.0, 0, 0, 0, 0.1, 500, -40}},
    {"inclined top plane", [] { square_prism(); },
     {1, 55, 5, 170 / 33.0, 91 / 33.0, 118405 / 198.0, 118655 / 198.0, 90625 / 99.0, 0, 0, 4525 / 198.0, 0.1, 550, 40}},
    {"subtracted hole", [] { square_prism(), loop(rect(4, 4, 6, 6), -1.0); },
     {0, 48, 5, 5, 2.5, 516, 516, 832, 0, 0, 0, 0.1, 480, 32}},
    {"wall", [] { square_prism(); }, {1, 20, 5, 5, 2.5, 375, 375, 2000 / 3.0, 0, 0, 0, 0.1, 200, 40}},
    // A thick hollow cylinder: m (r1^2 + r2^2) / 2 about its axis, m ((r1^2 + r2^2) / 4 + L^2 / 12) across.
    {"full turn", [] { loop(rect(0, 2, 10, 4), 1.0); },
     {1, 12 * kPi, 5, 0, 0, 120 * kPi, 160 * kPi, 160 * kPi, 0, 0, 0, 0.1, 120 * kPi, 24}},
    {"half turn", [] { loop(rect(0, 2, 10, 4), 1.0); },
     {1, 6 * kPi, 5, kHalfY, 0, kHalfIxx, 80 * kPi, kHalfIzz, 0, 0, 0, 0.1, 60 * kPi, 24}},
    {"other side", [] { loop(rect(0, -4, 10, -2), 1.0); },
     {1, 6 * kPi, 5, -kHalfY, 0, kHalfIxx, 80 * kPi, kHalfIzz, 0, 0, 0, 0.1, 60 * kPi, 24}},
    {"axis y = 1", [] { loop(rect(0, 3, 10, 5), 1.0); },
     {1, 6 * kPi, 5, 1 + kHalfY, 0, kHalfIxx, 80 * kPi, kHalfIzz, 0, 0, 0, 0.1, 60 * kPi, 24}},
    {"axis x = -1", [] { loop(rect(1, 0, 3, 10), 1.0); },
     {1, 6 * kPi, -1 + kHalfY, 5, 0, 80 * kPi, kHalfIxx, kHalfIzz, 0, 0, 0, 0.1, 60 * kPi, 24}},
};

TEST_F(MassIntegrals, ClosedFormTable) {
  for (const Case& c : kCases) {
    SetUp();
    const std::string name = c.name;
    if (name == "inclined top plane") prism(0, 0, 0.1, 5);
    else if (name == "full turn") revolution(0, 1, 0, 2 * kPi, 0);
    else if (name == "half turn" || name == "other side") revolution(0, 1, 0, kPi, 0);
    else if (name == "axis y = 1") revolution(0, 1, 1, kPi, 0);
    else if (name == "axis x = -1") revolution(1, 0, -1, kPi, 0);
    else prism(0, 0, 0, 5);
    if (name == "wall") kq_mass_work().thickness = 1.0;
    c.run();
    expect_values(final_values(), c.want, 10.0, c.name);
  }
}

TEST_F(MassIntegrals, ConeFromARightTriangleIsExact) {
  // Turned about its leg on y = 0: V = pi r^2 h / 3, I about the axis 3 m r^2 / 10.
  const double r = 3, h = 7;
  revolution(0, 1, 0, 2 * kPi, 0);
  loop({{0, 0}, {h, 0}, {0, r}}, 1.0);
  const Values v = final_values();
  const double vol = kPi * r * r * h / 3, m = 0.1 * vol;
  EXPECT_NEAR(v[kMassVol] / vol, 1, 1e-12);
  EXPECT_NEAR(v[kMassXbar], h / 4, 1e-12);
  EXPECT_NEAR(v[kMassIxx] / (0.3 * m * r * r), 1, 1e-12);
  // Across the axis through the centroid: 3 m r^2 / 20 + 3 m h^2 / 80.
  EXPECT_NEAR(v[kMassIyy] / (m * (3 * r * r / 20 + 3 * h * h / 80)), 1, 1e-12);
}

TEST_F(MassIntegrals, ThinShellOfRevolutionFromAnOpenChain) {
  // A wall along y = 2 from x = 0 to 10, not closed, turned fully about y = 0: a thin
  // cylinder shell, V = 2 pi r L t, I about its axis m r^2, across m (r^2 / 2 + L^2 / 12).
  revolution(0, 1, 0, 2 * kPi, 0);
  kq_mass_work().thickness = 0.01;
  SCTON.wtfact = 1.0;
  SCTON.results[0] = 0, SCTON.results[1] = 2, SCTON.segmode = 0;
  C_fkan1_mp_segc_prop();
  SCTON.results[0] = 10, SCTON.results[1] = 2, SCTON.segmode = 3;
  C_fkan1_mp_segc_prop();
  const Values v = final_values();
  const double vol = 2 * kPi * 2 * 10 * 0.01, m = 0.1 * vol;
  EXPECT_NEAR(v[kMassVol] / vol, 1, 1e-12);
  EXPECT_NEAR(v[kMassIxx] / (m * 4), 1, 1e-12);
  EXPECT_NEAR(v[kMassIyy] / (m * (2 + 100 / 12.0)), 1, 1e-12);
  EXPECT_NEAR(v[kMassXbar], 5, 1e-12);
}

TEST_F(MassIntegrals, DegenerateAndEmptyTotals) {
  // A region of no volume leaves the totals untouched; totals of zero give zeros.
  prism(0, 0, 0, 5);
  loop({{0, 0}, {10, 0}, {20, 0}}, 1.0);
  const Values v = final_values();
  for (int i = 0; i < 14; ++i) EXPECT_EQ(v[i], 0.0) << i;
  // A subtraction that takes everything away: segment mode -1, and the final values
  // stay finite.
  SetUp();
  prism(0, 0, 0, 5);
  square_prism();
  loop(rect(0, 0, 10, 10), -1.0);
  EXPECT_EQ(SCTON.segmode, -1);
  const Values w = final_values();
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(std::isfinite(w[i])) << i;
  EXPECT_EQ(w[kMassDens], 0.0);
  EXPECT_EQ(w[kMassXbar], 0.0);
}

TEST_F(MassIntegrals, ADroppedLoopLeavesNoPhantomChord) {
  prism(0, 0, 0, 5);
  for (const auto& p : Pts{{50, 50}, {70, 20}}) {  // a walk that failed half way
    SCTON.results[0] = p[0], SCTON.results[1] = p[1], SCTON.segmode = 0;
    C_fkan1_mp_segc_prop();
  }
  kq_mass_drop_loop();
  square_prism();
  expect_values(final_values(), kCases[0].want, 10.0, "after a dropped loop");
}

// ---- against a direct integration ----

// Moments of a solid summed by a direct integration: m, first moments, second moments
// (xx yy zz xy xz yz) about the model origin, and the volume.
struct Direct {
  double m = 0, v = 0, f[3] = {}, s[6] = {};
  // One quadrature point of weight w (area times density): the solid above it is
  // described by the integrals over its third direction of 1 (k0), of the point (k1,
  // a model vector) and of the point's products (k2, six values).
  void add(double w, double k0, const double* k1, const double* k2) {
    m += w * k0, v += w * k0 / 0.1;
    for (int i = 0; i < 3; ++i) f[i] += w * k1[i];
    for (int i = 0; i < 6; ++i) s[i] += w * k2[i];
  }
  void subtract(const Direct& o) {
    m -= o.m, v -= o.v;
    for (int i = 0; i < 3; ++i) f[i] -= o.f[i];
    for (int i = 0; i < 6; ++i) s[i] -= o.s[i];
  }
  // The 14 final values (ID and LENG given).
  Values final_values(double id, double leng) const {
    Values r{};
    const double c[3] = {f[0] / m, f[1] / m, f[2] / m};
    const double xx = s[0] - m * c[0] * c[0], yy = s[1] - m * c[1] * c[1], zz = s[2] - m * c[2] * c[2];
    r = {id, m, c[0], c[1], c[2], yy + zz, xx + zz, xx + yy, s[3] - m * c[0] * c[1], s[4] - m * c[0] * c[2],
         s[5] - m * c[1] * c[2], m / v, v, leng};
    return r;
  }
};

// The degree-5 rule on a triangle (seven points), points as barycentric weights.
struct RulePoint {
  double a, b, c, w;
};
std::vector<RulePoint> radon7() {
  const double q = std::sqrt(15.0);
  const double a1 = (6 - q) / 21, b1 = (9 + 2 * q) / 21, w1 = (155 - q) / 1200;
  const double a2 = (6 + q) / 21, b2 = (9 - 2 * q) / 21, w2 = (155 + q) / 1200;
  return {{1 / 3.0, 1 / 3.0, 1 / 3.0, 9 / 40.0}, {a1, a1, b1, w1}, {a1, b1, a1, w1}, {b1, a1, a1, w1},
          {a2, a2, b2, w2},                      {a2, b2, a2, w2}, {b2, a2, a2, w2}};
}

// A profile frame: x axis, y axis, normal, origin (model coordinates).
using Frame = std::array<double, 12>;

void to_model(const Frame& f, const double* p, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = f[9 + i] + p[0] * f[i] + p[1] * f[3 + i] + p[2] * f[6 + i];
}
void vec_to_model(const Frame& f, const double* p, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = p[0] * f[i] + p[1] * f[3 + i] + p[2] * f[6 + i];
}
void products(const double* a, const double* b, double k, double* out6) {
  const int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (int n = 0; n < 6; ++n) out6[n] += k * (a[ij[n][0]] * b[ij[n][1]] + a[ij[n][1]] * b[ij[n][0]]) / 2;
}

// The solid over one profile point (x, y) for a weight w.
using Column = void (*)(Direct&, double w, double x, double y, const Frame& f, const double* par);

// Prism: z between z1 + s1 v and z2 + s2 v, v across the hinge (par: hx hy s1 z1 s2 z2).
void prism_column(Direct& d, double w, double x, double y, const Frame& f, const double* par) {
  const double v = -par[1] * x + par[0] * y;
  const double za = par[3] + par[2] * v, zb = par[5] + par[4] * v;
  const double l0 = zb - za, l1 = (zb * zb - za * za) / 2, l2 = (zb * zb * zb - za * za * za) / 3;
  const double p[3] = {x, y, 0}, nz[3] = {0, 0, 1};
  double q[3], n[3];
  to_model(f, p, q);
  vec_to_model(f, nz, n);
  const double k1[3] = {q[0] * l0 + n[0] * l1, q[1] * l0 + n[1] * l1, q[2] * l0 + n[2] * l1};
  double k2[6] = {};
  products(q, q, l0, k2);
  products(q, n, 2 * l1, k2);
  products(n, n, l2, k2);
  d.add(w, l0, k1, k2);
}

// Body of revolution about a x + b y = c over psi in phi -+ theta / 2 (par: a b c theta
// phi side): the point turns about the axis in the plane of the axis's normal (-a, -b)
// and the profile normal.
void revolution_column(Direct& d, double w, double x, double y, const Frame& f, const double* par) {
  const double a = par[0], b = par[1], c = par[2], th = par[3], ph = par[4], side = par[5];
  const double r = c - (a * x + b * y);  // signed distance along (-a, -b)
  const double foot[3] = {x + r * a, y + r * b, 0}, u3[3] = {-a, -b, 0}, n3[3] = {0, 0, 1};
  double q[3], u[3], n[3];
  to_model(f, foot, q);
  vec_to_model(f, u3, u);
  vec_to_model(f, n3, n);
  const double lo = ph - th / 2, hi = ph + th / 2;
  const double cc = std::sin(hi) - std::sin(lo), cs = std::cos(lo) - std::cos(hi);
  const double ccc = th / 2 + (std::sin(2 * hi) - std::sin(2 * lo)) / 4;
  const double css = th / 2 - (std::sin(2 * hi) - std::sin(2 * lo)) / 4;
  const double csc = (std::sin(hi) * std::sin(hi) - std::sin(lo) * std::sin(lo)) / 2;
  const double jac = side * r;  // the distance from the axis
  const double v1[3] = {u[0] * cc + n[0] * cs, u[1] * cc + n[1] * cs, u[2] * cc + n[2] * cs};
  const double k1[3] = {jac * (q[0] * th + r * v1[0]), jac * (q[1] * th + r * v1[1]), jac * (q[2] * th + r * v1[2])};
  double k2[6] = {};
  products(q, q, th, k2);
  products(q, v1, 2 * r, k2);
  products(u, u, r * r * ccc, k2);
  products(n, n, r * r * css, k2);
  products(u, n, 2 * r * r * csc, k2);
  for (double& k : k2) k *= jac;
  d.add(w, jac * th, k1, k2);
}

// The solid over a star-shaped ring by a fan of triangles from its centre.
Direct integrate_ring(const Pts& ring, const std::array<double, 2>& centre, Column col, const Frame& f,
                      const double* par) {
  Direct d;
  const auto rule = radon7();
  for (size_t i = 0; i < ring.size(); ++i) {
    const auto& p = ring[i];
    const auto& q = ring[(i + 1) % ring.size()];
    const double area = ((p[0] - centre[0]) * (q[1] - centre[1]) - (q[0] - centre[0]) * (p[1] - centre[1])) / 2;
    for (const RulePoint& rp : rule) {
      const double x = rp.a * centre[0] + rp.b * p[0] + rp.c * q[0];
      const double y = rp.a * centre[1] + rp.b * p[1] + rp.c * q[1];
      col(d, 0.1 * std::fabs(area) * rp.w, x, y, f, par);
    }
  }
  return d;
}

Pts star(std::mt19937& rng, const std::array<double, 2>& c, double r0, double r1) {
  std::uniform_int_distribution<int> count(5, 12);
  std::uniform_real_distribution<double> radius(r0, r1);
  const int n = count(rng);
  Pts p;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * kPi * (i + 0.8 * std::uniform_real_distribution<double>(0, 1)(rng)) / n;
    const double rr = radius(rng);
    p.push_back({c[0] + rr * std::cos(t), c[1] + rr * std::sin(t)});
  }
  return p;
}

double perimeter(const Pts& p) {
  double l = 0;
  for (size_t i = 0; i < p.size(); ++i) l += std::hypot(p[(i + 1) % p.size()][0] - p[i][0], p[(i + 1) % p.size()][1] - p[i][1]);
  return l;
}

Frame random_frame(std::mt19937& rng, int k) {
  if (k == 0) return {0, 1, 0, 0, 0, 1, 1, 0, 0, 100, 0, 0};  // profile x = model y, origin (100, 0, 0)
  std::normal_distribution<double> g(0, 1);
  double q[4] = {g(rng), g(rng), g(rng), g(rng)};
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& v : q) v /= n;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double m[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                       2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                       2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
  std::uniform_real_distribution<double> o(-50, 50);
  // Columns of the rotation as the three axes.
  return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8], o(rng), o(rng), o(rng)};
}

TEST_F(MassIntegrals, RandomSolidsAgainstADirectIntegration) {
  std::mt19937 rng(67);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 40; ++trial) {
    SetUp();
    const Frame f = random_frame(rng, trial % 10);
    std::memcpy(kq_mass_work().profdata, f.data(), sizeof f);
    const bool body = trial % 2 == 1;
    const double R = 10;
    std::array<double, 2> centre{u(rng) * 40 - 20, u(rng) * 40 - 20};
    double par[6];
    Column col = nullptr;
    if (!body) {
      const double h = u(rng) * 2 * kPi;
      par[0] = std::cos(h), par[1] = std::sin(h);
      par[2] = u(rng) * 0.2 - 0.1, par[3] = u(rng) * 5 - 5, par[4] = u(rng) * 0.2 - 0.1, par[5] = 15 + u(rng) * 5;
      prism(par[2], par[3], par[4], par[5], par[0], par[1]);
      col = prism_column;
    } else {
      const double h = u(rng) * 2 * kPi, dist = 1.5 * R + u(rng) * 2 * R;
      par[0] = std::cos(h), par[1] = std::sin(h);
      const double side = u(rng) < 0.5 ? 1.0 : -1.0;
      // The axis line at the chosen distance and side of the centre.
      par[2] = par[0] * centre[0] + par[1] * centre[1] + side * dist;
      par[3] = 0.1 + u(rng) * (2 * kPi - 0.1), par[4] = u(rng) * 2 * kPi - kPi, par[5] = side;
      revolution(par[0], par[1], par[2], par[3], par[4]);
      col = revolution_column;
    }
    const Pts outer = star(rng, centre, 0.6 * R, R), hole = star(rng, centre, 0.2 * R, 0.35 * R);
    const bool cw = trial % 3 == 0;
    loop(cw ? reversed(outer) : outer, 1.0);
    loop(trial % 4 == 0 ? reversed(hole) : hole, -1.0);
    Direct d = integrate_ring(outer, centre, col, f, par);
    d.subtract(integrate_ring(hole, centre, col, f, par));
    const double leng = (cw ? -1 : 1) * perimeter(outer) - (trial % 4 == 0 ? -1 : 1) * perimeter(hole);
    expect_values(final_values(), d.final_values(0, leng), 30.0, body ? "revolution" : "prism");
  }
}

// ---- far from the origin ----

// A unit cube of density 1 placed by its profile coordinates at (o, o): every moment
// about its centroid is m (1 + 1) / 12 = 1/6, whatever o is.
TEST_F(MassIntegrals, UnitCubeKeepsItsMomentsFarFromTheOrigin) {
  for (const double o : {0.0, 1e3, 1e5, -3e5, 1e6}) {
    SetUp();
    kq_mass_work().density = 1.0;
    prism(0, 0, 0, 1);
    loop(rect(o, o, o + 1, o + 1), 1.0);
    const Values v = final_values();
    EXPECT_NEAR(v[kMassWt], 1, 1e-9) << o;
    EXPECT_NEAR(v[kMassXbar], o + 0.5, 1e-9 * std::max(1.0, std::fabs(o))) << o;
    EXPECT_NEAR(v[kMassZbar], 0.5, 1e-9) << o;
    for (int i : {kMassIxx, kMassIyy, kMassIzz}) EXPECT_NEAR(v[i], 1 / 6.0, 1e-9) << o << " value " << i;
    for (int i : {kMassPxy, kMassPxz, kMassPyz}) EXPECT_NEAR(v[i], 0, 1e-9) << o << " value " << i;
  }
}

// The values of a body, computed where it is given and again moved by t (profile
// coordinates, with its planes or its axis moved along): the same weight, volume,
// moments and products, the centroid moved by t as the frame carries it.
struct Body {
  bool revolution;
  double par[6];  // prism: hx hy s1 z1 s2 z2; revolution: a b c theta phi
  Pts outer, hole;
};

Values body_values(const Body& b, const Frame& f, double tx, double ty) {
  std::memset(&SCTON, 0, sizeof SCTON);
  kq_mass_reset();
  C_fkan1_mp_segc_init();
  MassWork& w = kq_mass_work();
  std::memcpy(w.profdata, f.data(), sizeof f);
  const double* p = b.par;
  if (!b.revolution) {
    const double v = -p[1] * tx + p[0] * ty;  // the move across the hinge
    w.isbodyrev = 0;
    w.mp_axis[0] = p[0], w.mp_axis[1] = p[1];
    w.mp_s1 = p[2], w.mp_z1 = p[3] - p[2] * v, w.mp_s2 = p[4], w.mp_z2 = p[5] - p[4] * v;
  } else {
    w.isbodyrev = 1;
    w.mp_axis[0] = p[0], w.mp_axis[1] = p[1], w.mp_axis[2] = p[2] + p[0] * tx + p[1] * ty;
    w.mp_theta = p[3], w.mp_phi = p[4];
  }
  auto moved = [&](Pts q) {
    for (auto& v : q) v = {v[0] + tx, v[1] + ty};
    return q;
  };
  loop(moved(b.outer), 1.0);
  loop(moved(b.hole), -1.0);
  return final_values();
}

TEST_F(MassIntegrals, RandomBodiesFarFromTheOriginAreTheSameBodies) {
  std::mt19937 rng(158);
  std::uniform_real_distribution<double> u(0, 1);
  int negative = 0;
  for (int trial = 0; trial < 150; ++trial) {
    const Frame f = random_frame(rng, trial % 10);
    Body b{};
    b.revolution = trial % 2 == 1;
    const double h = u(rng) * 2 * kPi, R = 5 + 20 * u(rng);
    const std::array<double, 2> centre{u(rng) * 40 - 20, u(rng) * 40 - 20};
    b.par[0] = std::cos(h), b.par[1] = std::sin(h);
    if (!b.revolution) {
      b.par[2] = u(rng) * 0.2 - 0.1, b.par[3] = u(rng) * 5 - 5, b.par[4] = u(rng) * 0.2 - 0.1, b.par[5] = 15 + u(rng) * 5;
    } else {
      const double side = u(rng) < 0.5 ? 1.0 : -1.0;
      b.par[2] = b.par[0] * centre[0] + b.par[1] * centre[1] + side * (1.5 * R + 2 * R * u(rng));
      b.par[3] = 0.1 + u(rng) * (2 * kPi - 0.1), b.par[4] = u(rng) * 2 * kPi - kPi;
    }
    b.outer = star(rng, centre, 0.6 * R, R);
    b.hole = star(rng, centre, 0.2 * R, 0.35 * R);
    const Values near = body_values(b, f, 0, 0);
    const double far = trial % 3 == 0 ? 1e4 : trial % 3 == 1 ? 1e5 : 1e6;
    const double tx = far * (2 * u(rng) - 1), ty = far * (2 * u(rng) - 1);
    const Values got = body_values(b, f, tx, ty);
    const double m = near[kMassWt], l2 = 4 * R * R;
    SCOPED_TRACE(testing::Message() << "trial " << trial << (b.revolution ? " revolution" : " prism") << " at " << far);
    EXPECT_NEAR(got[kMassWt] / m, 1, 1e-9);
    EXPECT_NEAR(got[kMassVol] / near[kMassVol], 1, 1e-9);
    const double t3[3] = {tx * f[0] + ty * f[3], tx * f[1] + ty * f[4], tx * f[2] + ty * f[5]};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[kMassXbar + i], near[kMassXbar + i] + t3[i], 1e-9 * far);
    for (int i = kMassIxx; i <= kMassPyz; ++i) EXPECT_NEAR(got[i], near[i], 1e-7 * m * l2) << "value " << i;
    // An inertia tensor about the centroid: each moment positive and at most the sum of
    // the other two.
    const double ixx = got[kMassIxx], iyy = got[kMassIyy], izz = got[kMassIzz];
    negative += ixx <= 0 || iyy <= 0 || izz <= 0 ? 1 : 0;
    EXPECT_LE(ixx, (iyy + izz) * (1 + 1e-9));
    EXPECT_LE(iyy, (ixx + izz) * (1 + 1e-9));
    EXPECT_LE(izz, (ixx + iyy) * (1 + 1e-9));
  }
  EXPECT_EQ(negative, 0);
}

// Flat prisms of random polygons and full turns of them about an axis line, far from
// the origin, against Shapely's area and centroid with the polygon's second moments:
// the prism's moments by the parallel-axis theorem over its depth, the turned body's
// volume by Pappus (2 pi d A) with its centroid on the axis.
TEST_F(MassIntegrals, RandomBodiesFarAwayAgainstShapely) {
  KQTEST_NEED_SHAPELY();
  std::mt19937 rng(8158);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Pts> loops;
  for (int t = 0; t < 60; ++t) {
    const std::array<double, 2> c{2e5 * (u(rng) - 0.5), 2e5 * (u(rng) - 0.5)};
    loops.push_back(star(rng, c, 3 + 5 * u(rng), 10 + 20 * u(rng)));
  }
  std::string error;
  const auto want = kqtest::section_properties(loops, &error);
  ASSERT_EQ(want.size(), loops.size()) << error;
  using namespace kqtest;
  for (size_t t = 0; t < loops.size(); ++t) {
    const std::vector<double>& w = want[t];
    if (w.size() < kOrIxy + 1) continue;
    SetUp();
    const double a = w[kOrArea], cx = w[kOrCx], cy = w[kOrCy], rho = 0.1;
    const double r2 = (w[kOrIxx] + w[kOrIyy]) / a;  // a squared length of the polygon's size
    if (t % 2 == 0) {
      const double z1 = 3 * u(rng) - 1, z2 = z1 + 1 + 9 * u(rng), dz = z2 - z1, m = rho * a * dz;
      prism(0, z1, 0, z2);
      loop(loops[t], 1.0);
      const Values v = final_values();
      const double i2 = m * (r2 + dz * dz);
      EXPECT_NEAR(v[kMassWt] / m, 1, 1e-9) << t;
      EXPECT_NEAR(v[kMassXbar], cx, 1e-9 * std::fabs(cx)) << t;
      EXPECT_NEAR(v[kMassYbar], cy, 1e-9 * std::fabs(cy)) << t;
      EXPECT_NEAR(v[kMassZbar], (z1 + z2) / 2, 1e-9 * dz) << t;
      EXPECT_NEAR(v[kMassIxx], rho * dz * (w[kOrIxx] + a * dz * dz / 12), 1e-8 * i2) << t;
      EXPECT_NEAR(v[kMassIyy], rho * dz * (w[kOrIyy] + a * dz * dz / 12), 1e-8 * i2) << t;
      EXPECT_NEAR(v[kMassIzz], rho * dz * (w[kOrIxx] + w[kOrIyy]), 1e-8 * i2) << t;
      EXPECT_NEAR(v[kMassPxy], rho * dz * w[kOrIxy], 1e-8 * i2) << t;
      EXPECT_NEAR(v[kMassPxz], 0, 1e-8 * i2) << t;
      EXPECT_NEAR(v[kMassPyz], 0, 1e-8 * i2) << t;
    } else {
      // The axis y = cy - d below the polygon's lowest point.
      double ymin = 1e300;
      for (const auto& p : loops[t]) ymin = std::min(ymin, p[1]);
      const double y0 = ymin - 1 - 20 * u(rng), d = cy - y0;
      revolution(0, 1, y0, 2 * kPi, 0);
      loop(loops[t], 1.0);
      const Values v = final_values();
      const double m = rho * 2 * kPi * d * a, i2 = m * (r2 + d * d);
      EXPECT_NEAR(v[kMassVol] / (2 * kPi * d * a), 1, 1e-9) << t;
      EXPECT_NEAR(v[kMassYbar], y0, 1e-9 * std::fabs(y0)) << t;
      EXPECT_NEAR(v[kMassZbar], 0, 1e-9 * std::fabs(y0)) << t;
      EXPECT_NEAR(v[kMassIyy], v[kMassIzz], 1e-9 * i2) << t;
      EXPECT_GT(v[kMassIxx], 0) << t;
      EXPECT_GT(v[kMassIyy], 0) << t;
    }
  }
}

// ---- arcs stepped into the integrals ----

class MassStepping : public kqtest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    open_model();
    std::memset(&SCTON, 0, sizeof SCTON);
    kq_mass_reset();
    C_fkan1_mp_segc_init();
    SCTON.wtfact = 1.0;
  }
  // A loop of a line from p to q and an arc back to p.
  static void line_and_arc(const double* p, const kqtest::El& arc, int32_t direction) {
    static const double kIdentityAxis[5] = {0, 0, 1, 0, 1};
    SCTON.results[0] = p[0], SCTON.results[1] = p[1], SCTON.segmode = 0;
    C_fkan1_mp_segc_prop();
    double q[2];
    double c[5];
    C_mgqry_retrve(arc.ep(), 5, 0, c);
    const double a = direction == 1 ? c[3] : c[4];
    q[0] = c[0] + c[2] * std::cos(a), q[1] = c[1] + c[2] * std::sin(a);
    SCTON.results[0] = q[0], SCTON.results[1] = q[1];
    C_fkan1_mp_crcl(arc.ep(), kIdentityAxis, direction);
    SCTON.results[0] = p[0], SCTON.results[1] = p[1], SCTON.segmode = 3;
    C_fkan1_mp_segc_prop();
  }
};

TEST_F(MassStepping, SphereFromAHalfDiscAndTorusFromACircle) {
  // The half disc above y = 0 from (10, 0) to (-10, 0) by the line, back by the arc.
  const double r = 10;
  kq_mass_work().isbodyrev = 1;
  kq_mass_work().mp_axis[1] = 1, kq_mass_work().mp_theta = 2 * M_PI;
  const double p[2] = {-r, 0};
  line_and_arc(p, kqtest::make_circle(0, 0, r, 0, M_PI), 1);
  Values v = final_values();
  const double vol = 4 * M_PI * r * r * r / 3, m = 0.1 * vol;
  EXPECT_NEAR(v[kMassVol] / vol, 1, 5e-6);
  for (int i : {kMassIxx, kMassIyy, kMassIzz}) EXPECT_NEAR(v[i] / (0.4 * m * r * r), 1, 5e-6) << i;
  // A torus: a circle of radius 2 at distance 6 from the axis, walked backwards.
  C_fkan1_mp_segc_init();
  const kqtest::El circle = kqtest::make_circle(3, 6, 2);
  const double start[2] = {5, 6};
  SCTON.results[0] = start[0], SCTON.results[1] = start[1], SCTON.segmode = 0;
  C_fkan1_mp_segc_prop();
  static const double kIdentityAxis[5] = {0, 0, 1, 0, 1};
  C_fkan1_mp_crcl(circle.ep(), kIdentityAxis, 0);
  SCTON.results[0] = start[0], SCTON.results[1] = start[1], SCTON.segmode = 3;
  C_fkan1_mp_segc_prop();
  v = final_values();
  const double tv = 2 * M_PI * M_PI * 6 * 4, tm = 0.1 * tv;
  EXPECT_NEAR(v[kMassVol] / tv, 1, 5e-6);
  EXPECT_NEAR(v[kMassXbar] / 3, 1, 5e-6);
  EXPECT_NEAR(v[kMassIxx] / (tm * (6 * 6 + 0.75 * 4)), 1, 5e-6);  // about the axis: m (R^2 + 3 a^2 / 4)
}

void collect(void* context, double x, double y) {
  static_cast<Pts*>(context)->push_back({x, y});
}

TEST_F(MassStepping, CurveStepsAsTheSectionStepsThem) {
  // An ellipse curve as one loop of a prism 5 deep: the volume is 5 times the area of the
  // polygon of the curve's stepped points, forwards and backwards.
  static const double kIdentityAxis[5] = {0, 0, 1, 0, 1};
  const kqtest::El e = kqtest::make_ellipse(3, 4, 10, 5, 0.3);
  double s[2], t[2], a[2], b[2];
  int32_t st = 1;
  C_mgqry_endpts(e.ep(), s, t, a, b, &st);
  ASSERT_EQ(st, 0);
  for (int32_t direction : {1, 0}) {
    C_fkan1_mp_segc_init();
    kq_mass_work().mp_z2 = 5;
    SCTON.results[0] = s[0], SCTON.results[1] = s[1];
    C_fkan1_mp_pign(e.ep(), kIdentityAxis, direction);
    SCTON.results[0] = s[0], SCTON.results[1] = s[1], SCTON.segmode = 3;
    C_fkan1_mp_segc_prop();
    const Values v = final_values();
    Pts p{{s[0], s[1]}};
    kq_section_step_curve(e.ep(), kIdentityAxis, direction, VertexSink{collect, &p});
    double area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      const auto& q = p[(i + 1) % p.size()];
      area += (p[i][0] * q[1] - q[0] * p[i][1]) / 2;
    }
    EXPECT_NEAR(v[kMassVol] / (5 * std::fabs(area)), 1, 1e-12) << direction;
    EXPECT_NEAR(v[kMassXbar], 3, 0.01) << direction;
  }
}

}  // namespace
