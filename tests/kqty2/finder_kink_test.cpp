// Arcs that meet at a small kink: two circles crossing at a shallow angle have their two
// crossings far apart while the chord lies barely inside the smaller circle, so the
// touching test decides by the half chord, and a touching point just beyond a shared
// end is that end. The finder traces an S-shaped region whose two arcs meet at kinks
// of 0 to 10 degrees at every drawing scale, and random star-shaped regions of arcs
// and lines with kinks of a few degrees, each against its closed-form area (and GEOS
// for the regions' validity and area).
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "src/kqty2/abf/records.h"
#include "tests/kqty2/finder_fixture.h"

using namespace kqtest;

namespace {

class FinderKink : public FinderTest {
 protected:
  void SetUp() override {
    FinderTest::SetUp();
    UNITS.lentol = 0.001;
    BOUND.w[11072] = 1;
    BOUND.w[11073] = 0;
    IUEKQ.w[0] = 1;
  }
  // A fresh model in the traversal setting.
  void fresh() {
    reset_model_state();
    model_ = open_model();
    walk_models({model_});
    C_abf_sttrvs(7);
  }
  // The finder around p: its result count, the loop's area from the result records.
  int32_t trace(double x, double y, double* area) {
    buffer_.assign(200 * 88, 0);
    const double p[2] = {x, y};
    const int32_t n = C_abf_AutBndry(p, static_cast<uint32_t>(buffer_.size()), buffer_.data(), 0x1F07);
    *area = 0;
    for (int32_t i = 0; i < n; ++i) {
      const abf_rslt& r = *reinterpret_cast<const abf_rslt*>(buffer_.data() + 56 * i);
      const double* g = r.geom;
      if (r.type == 2) {  // from entry (s1) to exit (s2)
        const double x1 = g[2] * g[0] + g[3] * g[1], y1 = g[2] * g[1] - g[3] * g[0];
        const double x2 = g[2] * g[0] + g[4] * g[1], y2 = g[2] * g[1] - g[4] * g[0];
        *area += 0.5 * (x1 * y2 - x2 * y1);
      } else if (r.type == 3) {  // counter-clockwise from start to end, walked backwards for dir 1
        const double cx = g[0], cy = g[1], rad = g[2], a = g[3], b = g[4];
        const double ccw = 0.5 * (rad * cx * (std::sin(b) - std::sin(a)) - rad * cy * (std::cos(b) - std::cos(a)) +
                                  rad * rad * (b - a));
        *area += r.dir == 0 ? ccw : -ccw;
      }
    }
    return n;
  }
  std::vector<char> buffer_;
};

// An arc from p to q whose tangent at p turns theta (radians, not 0) counter-clockwise
// from the chord; its signed area beside the chord (positive when it bulges to the right
// of the travel, adding to a counter-clockwise region).
double arc_between(const double* p, const double* q, double theta, std::vector<double>* samples = nullptr) {
  const double dx = q[0] - p[0], dy = q[1] - p[1], len = std::hypot(dx, dy);
  const double r = len / 2 / std::sin(std::fabs(theta));
  const double off = len / 2 / std::tan(theta);  // towards the right of the travel
  const double cx = (p[0] + q[0]) / 2 + dy / len * off, cy = (p[1] + q[1]) / 2 - dx / len * off;
  double ap = std::atan2(p[1] - cy, p[0] - cx), aq = std::atan2(q[1] - cy, q[0] - cx);
  // theta > 0: clockwise from p to q, stored counter-clockwise from q to p.
  double a1 = theta > 0 ? aq : ap, a2 = theta > 0 ? ap : aq;
  while (a2 <= a1) a2 += 2 * kPi;
  make_circle(cx, cy, r, a1, a2);
  if (samples != nullptr) {
    for (int k = 1; k <= 64; ++k) {
      const double t = theta > 0 ? a2 - (a2 - a1) * k / 64 : a1 + (a2 - a1) * k / 64;
      samples->push_back(cx + r * std::cos(t));
      samples->push_back(cy + r * std::sin(t));
    }
  }
  const double seg = r * r / 2 * (2 * std::fabs(theta) - std::sin(2 * std::fabs(theta)));
  return theta > 0 ? -seg : seg;
}

// The S-shaped region 5 x 3 units (times s) centred near the origin: two arcs on top
// meeting at (0, 1.5 s) with the kink (degrees) between their tangents, three lines.
double s_region(double kink, double s) {
  const double t1 = 20 * kPi / 180, t2 = (20 - kink) * kPi / 180;
  const double a[2] = {-2.5 * s, 1.5 * s}, k[2] = {0, 1.5 * s}, b[2] = {2.5 * s, 1.5 * s};
  // Walked counter-clockwise the top runs from b to k to a.
  double area = arc_between(b, k, t2 == 0 ? 1e-9 : t2) + arc_between(k, a, -t1);
  make_line(2.5 * s, 1.5 * s, 2.5 * s, -1.5 * s);
  make_line(2.5 * s, -1.5 * s, -2.5 * s, -1.5 * s);
  make_line(-2.5 * s, -1.5 * s, -2.5 * s, 1.5 * s);
  return area + 15 * s * s;
}

TEST_F(FinderKink, TouchingCirclesAreDecidedByTheHalfChord) {
  // Radii 3 and 4 crossing at (0, 0) at an angle of one degree: their second crossing
  // lies 0.06 away, though the chord lies only 2e-4 inside the smaller circle.
  const double alpha = kPi / 180, r1 = 3, r2 = 4;
  const double c1[5] = {0, -r1, r1, 0, 2 * kPi};
  const double c2[5] = {r2 * std::sin(alpha), r2 * std::cos(alpha), r2, 0, 2 * kPi};
  double p1[2], p2[2];
  ASSERT_EQ(C_bnd_getcxcr(c1, c2, p1, p2), 0);
  const double chord = 2 * r1 * r2 * std::sin(alpha) / std::hypot(c2[0] - c1[0], c2[1] - c1[1]);
  EXPECT_NEAR(std::hypot(p1[0] - p2[0], p1[1] - p2[1]), chord, 1e-12);
  const double* at_origin = std::hypot(p1[0], p1[1]) < std::hypot(p2[0], p2[1]) ? p1 : p2;
  EXPECT_NEAR(at_origin[0], 0, 1e-12);
  EXPECT_NEAR(at_origin[1], 0, 1e-12);
  // Crossings closer than tolerance 1 touch: one point between them.
  UNITS.lentol = chord;
  EXPECT_EQ(C_bnd_getcxcr(c1, c2, p1, p2), 1);
  // Two arcs ending at the origin that touch there: the touching point is the shared end.
  double arc1[5] = {0, -r1, r1, kPi / 2, kPi}, arc2[5] = {c2[0], c2[1], r2, 1.5 * kPi - alpha, 2 * kPi};
  EXPECT_EQ(C_bnd_getcxcr2(arc1, arc2, p1, p2), 1);
  EXPECT_NEAR(p1[0], 0, 1e-12);
  EXPECT_NEAR(p1[1], 0, 1e-12);
}

TEST_F(FinderKink, SRegionIsTracedAtEveryKinkAndScale) {
  struct Scale {
    double s;
    double ltol;  // 0: the start-up tolerance 0.001; else the drawing's own
  };
  // With the start-up tolerance from a region 0.025 units across (smaller ones lie
  // within the finder's own point tolerance) to one 500,000 across; with the tolerance
  // in proportion (the same drawing in other units) from 0.05 to 5000.
  const Scale scales[] = {{5e-3, 0}, {1e-1, 0}, {1, 0}, {10, 0}, {1e3, 0}, {1e5, 0},
                          {1e-2, 1e-5}, {1e-1, 1e-4}, {1e3, 1.0}};
  const double kinks[] = {0, 0.25, 0.5, 1, 1.5, 2, 2.5, 3, 5, 10};
  for (const Scale& sc : scales)
    for (double kink : kinks) {
      fresh();
      UNITS.lentol = sc.ltol > 0 ? sc.ltol : 0.001;
      const double want = s_region(kink, sc.s);
      double area = 0;
      SCOPED_TRACE(testing::Message() << "scale " << sc.s << " tolerance " << UNITS.lentol << " kink " << kink);
      EXPECT_EQ(trace(-1.5 * sc.s, 0, &area), 5);
      EXPECT_NEAR(area, want, 1e-9 * want);
    }
}

TEST_F(FinderKink, RandomStarShapedRegionsOfArcsAreTraced) {
  GEOSContextHandle_t g = GEOS_init_r();
  std::mt19937 rng(5131);
  std::uniform_real_distribution<double> u(0, 1);
  int traced = 0, kinked = 0;
  for (int round = 0; round < 112; ++round) {
    fresh();
    const double scale = std::pow(10.0, -1 + 5 * u(rng));  // 0.1 .. 10^4
    const int n = 5 + static_cast<int>(u(rng) * 5);
    std::vector<double> ang(n);
    for (int i = 0; i < n; ++i) ang[i] = 2 * kPi * (i + 0.15 + 0.7 * u(rng)) / n;
    std::vector<double> v(2 * n);
    for (int i = 0; i < n; ++i) {
      const double r = scale * (0.6 + 0.4 * u(rng));
      v[2 * i] = r * std::cos(ang[i]), v[2 * i + 1] = r * std::sin(ang[i]);
    }
    // Each edge a line or an arc; every other vertex joins two arcs at a kink of 0.3 to
    // 4 degrees either way where the bulges allow it.
    std::vector<double> theta(n);
    for (int i = 0; i < n; ++i) theta[i] = u(rng) < 0.2 ? 0 : (u(rng) - 0.5) * 50 * kPi / 180;
    for (int i = 1; i < n; i += 2) {
      if (theta[i - 1] == 0) continue;
      const double* p = &v[2 * (i - 1)];
      const double* q = &v[2 * i];
      const double* w = &v[2 * ((i + 1) % n)];
      const double in = std::atan2(q[1] - p[1], q[0] - p[0]) - theta[i - 1];  // arriving tangent
      const double chord = std::atan2(w[1] - q[1], w[0] - q[0]);
      const double kink = (0.3 + 3.7 * u(rng)) * kPi / 180 * (u(rng) < 0.5 ? -1 : 1);
      double t = std::remainder(in + kink - chord, 2 * kPi);
      if (std::fabs(t) > 0.005 && std::fabs(t) < 40 * kPi / 180) theta[i] = t, ++kinked;
    }
    double want = 0;
    std::vector<double> ring;
    for (int i = 0; i < n; ++i) {
      const double* p = &v[2 * i];
      const double* q = &v[2 * ((i + 1) % n)];
      want += 0.5 * (p[0] * q[1] - q[0] * p[1]);
      ring.push_back(p[0]), ring.push_back(p[1]);
      if (theta[i] == 0) make_line(p[0], p[1], q[0], q[1]);
      else want += arc_between(p, q, theta[i], &ring), ring.resize(ring.size() - 2);
    }
    ring.push_back(v[0]), ring.push_back(v[1]);
    // GEOS: the region is simple, holds the centre, and has (nearly) the closed-form area.
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, static_cast<unsigned>(ring.size() / 2), 2);
    for (size_t k = 0; k < ring.size() / 2; ++k) GEOSCoordSeq_setXY_r(g, cs, static_cast<unsigned>(k), ring[2 * k], ring[2 * k + 1]);
    GEOSGeometry* poly = GEOSGeom_createPolygon_r(g, GEOSGeom_createLinearRing_r(g, cs), nullptr, 0);
    // The pick point near the centre, where the ray up passes no vertex within 50 tol
    // (a ray through a junction is another question).
    double pick[2] = {0, 0};
    for (double dx : {0.0, 0.03, -0.03, 0.06, -0.06, 0.09, -0.09}) {
      pick[0] = dx * scale;
      bool clear = true;
      for (int i = 0; i < n; ++i) clear = clear && (v[2 * i + 1] < 0 || std::fabs(v[2 * i] - pick[0]) > 50 * ltol());
      if (clear) break;
    }
    GEOSGeometry* centre = GEOSGeom_createPointFromXY_r(g, pick[0], pick[1]);
    const bool usable = GEOSisValid_r(g, poly) == 1 && GEOSContains_r(g, poly, centre) == 1;
    double geos_area = 0;
    GEOSArea_r(g, poly, &geos_area);
    GEOSGeom_destroy_r(g, centre);
    GEOSGeom_destroy_r(g, poly);
    if (!usable) continue;
    SCOPED_TRACE(testing::Message() << "round " << round << " scale " << scale << " vertices " << n);
    EXPECT_NEAR(geos_area, want, 2e-3 * want) << "the closed form";
    double area = 0;
    EXPECT_EQ(trace(pick[0], pick[1], &area), n);
    EXPECT_NEAR(area, want, 1e-9 * want);
    ++traced;
  }
  GEOS_finish_r(g);
  EXPECT_GT(traced, 90);
  EXPECT_GT(kinked, 80);
}

}  // namespace
