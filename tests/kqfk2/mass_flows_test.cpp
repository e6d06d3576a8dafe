// The mass properties command end to end through scripted attentions: the note's 14
// values against a direct integration of the same solid over random profile and side
// views, the half turn, the wall mode's closing line, a plate with a hole, model full at
// the note and every way out of a body of revolution's prompts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kq/kqgp1.h"
#include "tests/kqfk2/mass_command_fixture.h"

namespace kqtest {
namespace {

using V3 = std::array<double, 3>;
using Values = std::array<double, 14>;
const double kFront[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0};

V3 cross(const V3& a, const V3& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 unit(const V3& a) {
  const double n = std::sqrt(dot(a, a));
  return {a[0] / n, a[1] / n, a[2] / n};
}

// Volume, first and second moments of a solid, summed point by point of a quadrature.
struct Moments {
  double v = 0, s[3] = {0, 0, 0}, q[3][3] = {};
  void add(const V3& x, double w) {
    v += w;
    for (int i = 0; i < 3; ++i) {
      s[i] += w * x[i];
      for (int j = 0; j < 3; ++j) q[i][j] += w * x[i] * x[j];
    }
  }
  // The note's values of a solid of density rho and boundary length leng.
  Values values(double rho, double leng) const {
    const double m = rho * v, c[3] = {s[0] / v, s[1] / v, s[2] / v};
    const auto inertia = [&](int i, int j) { return rho * (q[i][i] + q[j][j]) - m * (c[i] * c[i] + c[j] * c[j]); };
    const auto product = [&](int i, int j) { return rho * q[i][j] - m * c[i] * c[j]; };
    return {1,           m,           c[0],        c[1],          c[2], inertia(1, 2), inertia(0, 2), inertia(0, 1),
            product(0, 1), product(0, 2), product(1, 2), rho, v, leng};
  }
};

// The degree-5 rule of seven points on a triangle (barycentric points, weights of 1).
void triangle_rule(const std::function<void(double, double, double, double)>& f) {
  const double r = std::sqrt(15.0);
  const double a1 = (6 - r) / 21, b1 = (9 + 2 * r) / 21, w1 = (155 - r) / 1200;
  const double a2 = (6 + r) / 21, b2 = (9 - 2 * r) / 21, w2 = (155 + r) / 1200;
  f(1 / 3.0, 1 / 3.0, 1 / 3.0, 9 / 40.0);
  for (const auto& [a, b, w] : {std::array<double, 3>{a1, b1, w1}, std::array<double, 3>{a2, b2, w2}}) {
    f(a, a, b, w), f(a, b, a, w), f(b, a, a, w);
  }
}

// Every quadrature point (u, v) of a convex polygon with its area weight.
void polygon_rule(const std::vector<std::array<double, 2>>& p, const std::function<void(double, double, double)>& f) {
  for (size_t k = 1; k + 1 < p.size(); ++k) {
    const auto &A = p[0], &B = p[k], &C = p[k + 1];
    const double area = 0.5 * std::fabs((B[0] - A[0]) * (C[1] - A[1]) - (C[0] - A[0]) * (B[1] - A[1]));
    triangle_rule([&](double l0, double l1, double l2, double w) {
      f(l0 * A[0] + l1 * B[0] + l2 * C[0], l0 * A[1] + l1 * B[1] + l2 * C[1], w * area);
    });
  }
}

// The note's values compared to the digits a note holds: each group (centroid,
// moments) against its own size.
void expect_values(const double* got, const Values& want, const std::string& what) {
  const double size = std::max({1.0, std::fabs(want[2]), std::fabs(want[3]), std::fabs(want[4])});
  double moment = 0;
  for (int i = 5; i <= 10; ++i) moment = std::max(moment, std::fabs(want[size_t(i)]));
  for (int i = 0; i < 14; ++i) {
    double scale = std::fabs(want[size_t(i)]);
    if (i >= 2 && i <= 4) scale = size;
    if (i >= 5 && i <= 10) scale = moment;
    EXPECT_NEAR(got[i], want[size_t(i)], 2e-6 * scale) << what << " value " << i;
  }
}

class MassFlows : public MassCommand {
 protected:
  static std::array<double, 2> sheet(const double* axis, double u, double v) {
    const double a[2] = {u, v};
    std::array<double, 2> s{};
    C_geom_t2dpt(1, axis, a, s.data());
    return s;
  }
  // A convex polygon of five corners around (cx, cy), drawn as lines in sheet
  // coordinates: its corners in axis coordinates, its length.
  std::vector<std::array<double, 2>> polygon(std::mt19937_64& rng, const double* axis, double cx, double cy,
                                             double rmin, double rmax, double* length) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::array<double, 2>> p;
    for (int k = 0; k < 5; ++k) {
      const double a = 2 * M_PI * (k + 0.2 + 0.6 * u(rng)) / 5, r = rmin + (rmax - rmin) * u(rng);
      p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    *length = 0;
    for (size_t k = 0; k < p.size(); ++k) {
      const auto& a = p[k];
      const auto& b = p[(k + 1) % p.size()];
      const auto sa = sheet(axis, a[0], a[1]), sb = sheet(axis, b[0], b[1]);
      make_line(sa[0], sa[1], sb[0], sb[1]);
      *length += std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    return p;
  }
  // The methods lit: the automatic region, add; the solid's item of menu 2.
  static void light(int32_t region_menu, int32_t item) {
    DLM_menu_setid(region_menu);
    kq_menu_light(1, 1);
    kq_menu_light(3, 1);
    DLM_menu_setid(2);
    kq_menu_light(1, item);
  }
  // The region around (x, y), completed and added, the note at a far place, ID 1.
  static void region_and_note(double x, double y) {
    point(x, y);
    yes();
    yes();
    point(-400, 400);
    point(-400, 420);
    yes();
    end_key();
  }
};

// Random profile views (turned, scaled, moved frames and axis records), side views at
// random angles about the profile normal, random inclined depth planes: a prism; then a
// body of revolution turned fully about a random axis line of the profile view. The note
// against a direct quadrature of the solid in model coordinates.
TEST_F(MassFlows, RandomViewsAgainstDirectIntegration) {
  std::mt19937_64 rng(6868);
  std::uniform_real_distribution<double> u(-1.0, 1.0), ang(-M_PI, M_PI), scale(0.5, 2.0);
  for (int trial = 0; trial < 8; ++trial) {
    TearDown();
    SetUp();
    const bool turned = trial >= 5;
    const V3 px = unit({u(rng), u(rng), u(rng)});
    const V3 py = unit(cross(cross(px, V3{u(rng), u(rng), u(rng)}), px));
    const V3 pn = cross(px, py);
    const V3 po{10 * u(rng), 10 * u(rng), 10 * u(rng)};
    const double prof[12] = {px[0], px[1], px[2], py[0], py[1], py[2], pn[0], pn[1], pn[2], po[0], po[1], po[2]};
    const double g = ang(rng);
    const double paxis[5] = {3 * u(rng), 3 * u(rng), std::cos(g), std::sin(g), scale(rng)};
    El pv = view("PV", paxis, prof);
    double length = 0;
    const double cx = 2 * u(rng), cy = 2 * u(rng);
    const auto poly = polygon(rng, paxis, cx, cy, turned ? 1.5 : 3.0, turned ? 2.5 : 7.0, &length);
    const auto inner = sheet(paxis, cx, cy);
    El start = inside(pv, [&] { return make_point(-300, -300); });
    const double rho = 0.5 + 2 * (u(rng) + 1);
    Moments mo;
    if (!turned) {
      // The side view: its normal at angle a in the profile plane, its own x axis at angle
      // b about that normal; its sheet far from the profile.
      const double a = ang(rng), b = ang(rng), sg = ang(rng);
      V3 m{}, sx{};
      for (int i = 0; i < 3; ++i) m[i] = std::cos(a) * px[i] + std::sin(a) * py[i];
      const V3 k = cross(m, pn);
      for (int i = 0; i < 3; ++i) sx[i] = std::cos(b) * pn[i] + std::sin(b) * k[i];
      const V3 sy = cross(m, sx);
      const V3 so{10 * u(rng), 10 * u(rng), 10 * u(rng)};
      const double side[12] = {sx[0], sx[1], sx[2], sy[0], sy[1], sy[2], m[0], m[1], m[2], so[0], so[1], so[2]};
      const double saxis[5] = {300 + 3 * u(rng), 3 * u(rng), std::cos(sg), std::sin(sg), scale(rng)};
      El sv = view("SV", saxis, side);
      const double z1 = -3 + 2 * u(rng), s1 = 0.2 * u(rng), z2 = 6 + 2 * u(rng), s2 = 0.2 * u(rng);
      // A plane's edge: two of its points seen in the side view.
      const auto edge = [&](double z, double s) {
        std::array<double, 2> e[2];
        for (int j = 0; j < 2; ++j) {
          const double t = j == 0 ? -12.0 : 12.0;
          V3 p{};
          for (int i = 0; i < 3; ++i) p[i] = po[i] + t * (-std::sin(a) * px[i] + std::cos(a) * py[i]) + (z + s * t) * pn[i];
          const V3 rel{p[0] - so[0], p[1] - so[1], p[2] - so[2]};
          e[j] = sheet(saxis, dot(rel, sx), dot(rel, sy));
        }
        const El line = inside(sv, [&] { return make_line(e[0][0], e[0][1], e[1][0], e[1][1]); });
        return std::make_pair(line, std::array<double, 2>{(e[0][0] + e[1][0]) / 2, (e[0][1] + e[1][1]) / 2});
      };
      const auto lower = edge(z1, s1), upper = edge(z2, s2);
      light(6, 1);
      key(std::to_string(rho));
      pick_at(start, -300, -300);
      pick_at(upper.first, upper.second[0], upper.second[1]);
      pick_at(lower.first, lower.second[0], lower.second[1]);
      // The prism directly: z from the lower plane to the upper across the hinge.
      const double gl[3] = {0.5 - 0.5 * std::sqrt(0.6), 0.5, 0.5 + 0.5 * std::sqrt(0.6)}, gw[3] = {5 / 18.0, 8 / 18.0, 5 / 18.0};
      polygon_rule(poly, [&](double pu, double pw, double w) {
        const double across = -std::sin(a) * pu + std::cos(a) * pw;
        const double lo = z1 + s1 * across, hi = z2 + s2 * across;
        for (int n = 0; n < 3; ++n) {
          const double z = lo + gl[n] * (hi - lo);
          V3 x{};
          for (int i = 0; i < 3; ++i) x[i] = po[i] + pu * px[i] + pw * py[i] + z * pn[i];
          mo.add(x, w * gw[n] * (hi - lo));
        }
      });
    } else {
      // An axis line 4 to 6 units from the profile's centre, in a random direction.
      const double t = ang(rng), d = 4 + 2 * (u(rng) + 1) / 2;
      const double ad[2] = {std::cos(t), std::sin(t)}, e1[2] = {-ad[1], ad[0]};  // e1 towards the profile
      const double a0[2] = {cx - d * e1[0], cy - d * e1[1]};
      const auto q1 = sheet(paxis, a0[0] - 3 * ad[0], a0[1] - 3 * ad[1]);
      const auto q2 = sheet(paxis, a0[0] + 3 * ad[0], a0[1] + 3 * ad[1]);
      const El axis = inside(pv, [&] { return make_line(q1[0], q1[1], q2[0], q2[1]); });
      light(8, 2);
      key(std::to_string(rho));
      pick_at(start, -300, -300);
      pick_at(axis, (q1[0] + q2[0]) / 2, (q1[1] + q2[1]) / 2);
      menu(2, 1);  // a full turn
      // The body directly: each profile point on its circle about the axis.
      V3 A{}, X{}, E1{};
      for (int i = 0; i < 3; ++i) {
        A[i] = po[i] + a0[0] * px[i] + a0[1] * py[i];
        X[i] = ad[0] * px[i] + ad[1] * py[i];
        E1[i] = e1[0] * px[i] + e1[1] * py[i];
      }
      const int steps = 16;  // equal steps: exact for the second moments of a full turn
      polygon_rule(poly, [&](double pu, double pw, double w) {
        const double along = (pu - a0[0]) * ad[0] + (pw - a0[1]) * ad[1];
        const double r = (pu - a0[0]) * e1[0] + (pw - a0[1]) * e1[1];
        for (int n = 0; n < steps; ++n) {
          const double psi = 2 * M_PI * n / steps;
          V3 x{};
          for (int i = 0; i < 3; ++i) x[i] = A[i] + along * X[i] + r * (std::cos(psi) * E1[i] + std::sin(psi) * pn[i]);
          mo.add(x, w * r * 2 * M_PI / steps);
        }
      });
    }
    region_and_note(inner[0], inner[1]);
    ASSERT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY) << trial;
    double v[14];
    ASSERT_TRUE(note_values(v)) << trial;
    expect_values(v, mo.values(rho, length), "trial " + std::to_string(trial));
    EXPECT_EQ(BOUND.active, 0);
    expect_store_ok(m);
  }
}

// A half turn of the rectangle x 1..3, y 0..4 about x = 0 through the dialogue: the line
// z = 0 of the front view, the side indicated above it and then below: the half tube's
// centroid at height 13 / (3 pi) on that side, phi differing by pi.
TEST_F(MassFlows, HalfTurnThroughTheDialogue) {
  double phi[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    TearDown();
    SetUp();
    const Turn t = turn_scene(kFront, 0, 0, 0, 4);
    const El start = t.start, axis = t.axis, trace = t.ray1;
    yes();
    pick_at(start, -5, -5);
    pick_at(axis, 0, 2);
    menu(1, 1);  // a half turn
    pick_at(trace, 205, 0);
    point(200, side == 0 ? 5 : -5);
    region_and_note(2, 2);
    ASSERT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
    EXPECT_TRUE(in_order(messages(), {207, 247, 211, 214}));
    EXPECT_DOUBLE_EQ(kq_mass_work().mp_theta, M_PI);
    phi[side] = kq_mass_work().mp_phi;
    double v[14];
    ASSERT_TRUE(note_values(v));
    EXPECT_NEAR(v[kMassVol], 16 * M_PI, 2e-6 * 16 * M_PI);
    EXPECT_NEAR(v[kMassXbar], 0, 1e-6);
    EXPECT_NEAR(v[kMassYbar], 2, 2e-6);
    EXPECT_NEAR(v[kMassZbar], (side == 0 ? 1 : -1) * 13 / (3 * M_PI), 2e-6);
    for (const El& e : {start, axis, trace}) EXPECT_EQ(C_mgqry_getbrtb(e.ep()) & 1, 0);
    expect_store_ok(m);
  }
  EXPECT_NEAR(std::remainder(phi[1] - phi[0], 2 * M_PI), M_PI, 1e-12);
}

// Wall mode: three sides of the square picked element by element, the boundary closed
// with an added line; with a wall thickness of 1 that line is taken out again: three
// strips of 10 x 1 between the planes z = 0 and z = 5.
TEST_F(MassFlows, WallModeTakesTheClosingLineOut) {
  const double front[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0}, front_axis[5] = {200, 0, 1, 0, 1};
  const double plan[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, plan_axis[5] = {0, 0, 1, 0, 1};
  El top = view("TP", plan_axis, plan);
  El fr = view("FR", front_axis, front);
  El a = make_line(0, 0, 10, 0), b = make_line(10, 0, 10, 10), c = make_line(10, 10, 0, 10);
  El start = inside(top, [&] { return make_point(-5, -5); });
  El lower = inside(fr, [&] { return make_line(200, 0, 210, 0); });
  El upper = inside(fr, [&] { return make_line(200, 5, 210, 5); });
  DLM_menu_setid(6);
  kq_menu_light(1, 3);  // element by element
  kq_menu_light(3, 1);
  DLM_menu_setid(2);
  kq_menu_light(1, 1);
  yes();
  key("1");  // the wall thickness
  pick_at(start, -5, -5);
  pick_at(lower, 205, 0);
  pick_at(upper, 205, 5);
  pick_at(a, 5, 0);
  pick_at(b, 10, 5);
  pick_at(c, 5, 10);
  menu(1, 2);  // close: the dialogue adds the line (0, 10) to (0, 0)
  yes();
  point(-400, 400);
  point(-400, 420);
  yes();
  end_key();
  ASSERT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
  EXPECT_EQ(SCTON.clsadd, 1);
  double v[14];
  ASSERT_TRUE(note_values(v));
  EXPECT_NEAR(v[kMassVol], 150, 1e-4);  // not 200: no strip along the added line
  EXPECT_NEAR(v[kMassWt], 15, 1e-5);
  EXPECT_NEAR(v[kMassXbar], 20 / 3.0, 1e-5);
  EXPECT_NEAR(v[kMassYbar], 5, 1e-5);
  EXPECT_NEAR(v[kMassZbar], 2.5, 1e-5);
  EXPECT_NEAR(v[kMassLeng], 30, 1e-5);
  EXPECT_EQ(BOUND.active, 0);
  EXPECT_EQ(temporaries(), 0);
  expect_store_ok(m);
}

// A plate 10 x 10 with a hole 4..6 x 4..6 (z 0 to 5): the plate added in a first pass,
// the hole subtracted in the second; the totals' ID is 0 and the note holds the
// plate's values less the hole's.
TEST_F(MassFlows, HoleSubtractedInASecondPass) {
  const Scene sc = prism_scene();
  make_line(4, 4, 6, 4), make_line(6, 4, 6, 6), make_line(6, 6, 4, 6), make_line(4, 6, 4, 4);
  for (int pass = 0; pass < 2; ++pass) {
    yes();
    pick_at(sc.start, -5, -5);
    pick_at(sc.lower, 205, 0);
    pick_at(sc.upper, 205, 5);
    point(pass == 0 ? 1 : 5, pass == 0 ? 1 : 5);
    yes();
    if (pass == 1) menu(2, 3);  // subtracted
    yes();
    if (pass == 0) yes();  // the next region, totals kept
  }
  point(-400, 400);
  point(-400, 420);
  yes();
  end_key();
  ASSERT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY);
  EXPECT_EQ(kq_mass_work().massproptotdata[kMassId], 0.0);
  double v[14];
  ASSERT_TRUE(note_values(v));
  const double want[14] = {1, 48, 5, 5, 2.5, 516, 516, 832, 0, 0, 0, 0.1, 480, 48};
  for (int i = 1; i < 14; ++i) EXPECT_NEAR(v[i], want[i], 2e-6 * std::max(1.0, want[i])) << i;
  expect_clean(sc);
}

// Model full while the note is written (at its first line, or after the 13 preview
// lines): the command waits for an acknowledgement, no text of the note stays.
TEST_F(MassFlows, ModelFullAtTheNote) {
  for (int32_t after : {0, 13}) {
    TearDown();
    SetUp();
    const Scene sc = prism_scene();
    yes();
    pick_at(sc.start, -5, -5);
    pick_at(sc.lower, 205, 0);
    pick_at(sc.upper, 205, 5);
    point(5, 5), yes(), yes();
    kq_inject_fail("C_cptxt_maktxt", after);
    point(-400, 400);
    point(-400, 420);
    yes();
    end_key();
    end_key();
    EXPECT_EQ(C_fkan1_massprp(), KQ_ATTN_FKEY) << after;
    kq_inject_clear();
    EXPECT_TRUE(texts().empty()) << after;
    expect_clean(sc);
    kq_attn_clear();
  }
}

// The function key, or another owner's menu, at every prompt of a half turn and of a
// sector: nothing left highlighted, no copy or work element, the boundary display off,
// the text mode restored.
TEST_F(MassFlows, EveryWayOutOfARevolutionPass) {
  for (int half = 0; half < 2; ++half) {
    for (int way = 0; way < 2; ++way) {
      for (int steps = 0;; ++steps) {
        TearDown();
        SetUp();
        const Turn t = turn_scene(kFront, 0, 0, 0, 4);
        const El start = t.start, axis = t.axis, ray1 = t.ray1, ray2 = t.ray2;
        std::vector<std::function<void()>> script = {[] { yes(); }, [&] { pick_at(start, -5, -5); },
                                                     [&] { pick_at(axis, 0, 2); }};
        if (half == 1) {
          script.push_back([] { menu(1, 1); });
          script.push_back([&] { pick_at(ray1, 205, 0); });
          script.push_back([] { point(200, 5); });
        } else {
          script.push_back([&] { pick_at(ray1, 205, 0); });
          script.push_back([] { point(205, 0); });
          script.push_back([&] { pick_at(ray2, 200, 5); });
          script.push_back([] { point(200, 5); });
          script.push_back([] { point(203, 3); });
        }
        script.push_back([] { point(2, 2), yes(); });
        script.push_back([] { yes(); });
        if (steps > int(script.size())) break;
        for (int i = 0; i < steps; ++i) script[size_t(i)]();
        if (way == 0) end_key();
        else menu(1, 1, 5);
        EXPECT_EQ(C_fkan1_massprp(), way == 0 ? KQ_ATTN_FKEY : 0) << half << " " << way << " " << steps;
        for (const El& e : {start, axis, ray1, ray2})
          EXPECT_EQ(C_mgqry_getbrtb(e.ep()) & 1, 0) << "a highlight left " << half << " " << steps;
        EXPECT_EQ(BOUND.active, 0);
        EXPECT_EQ(temporaries(), 0);
        EXPECT_EQ(KANJI.w[8], 7);
        expect_store_ok(m);
        kq_attn_clear();
      }
    }
  }
}

}  // namespace
}  // namespace kqtest
