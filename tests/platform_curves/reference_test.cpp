// Randomised curves against slow references: crossings with lines and foot points
// against dense sampling with bisection, lengths against fine chords, and crossings
// of polylines (and of curves through fine polylines) against GEOS.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/platform_curves/curve_fixture.h"

using namespace kqtest;

namespace {

// Compares the curve calls with slower, independent answers on random splines and polylines. The
// same random points feed the curve under test and its reference, which comes either from
// evaluating the curve at many parameters or from GEOS working on the points or on fine chords.
// The fixture holds the random generator and the GEOS handle that its helpers share. Each test
// opens the model before it makes a curve.
class CurveReference : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    geos_ = GEOS_init_r();
  }
  void TearDown() override {
    // Torn down in the reverse order of SetUp.
    GEOS_finish_r(geos_);
    ModelTest::TearDown();
  }

  std::vector<double> random_points(int n, double size) {
    std::uniform_real_distribution<double> u(-size, size);
    std::vector<double> xy;
    for (int i = 0; i < 2 * n; ++i) xy.push_back(u(rng_));
    return xy;
  }

  // The caller owns the returned geometry and must destroy it; the coordinate sequence belongs to
  // the line string.
  GEOSGeometry* linestring(const std::vector<double>& xy) {
    auto n = static_cast<unsigned>(xy.size() / 2);
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(geos_, n, 2);
    for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(geos_, s, i, xy[2 * i], xy[2 * i + 1]);
    return GEOSGeom_createLineString_r(geos_, s);
  }

  // The points of the intersection of two line strings (GEOS).
  std::vector<std::array<double, 2>> geos_points(const std::vector<double>& a,
                                                 const std::vector<double>& b) {
    GEOSGeometry *ga = linestring(a), *gb = linestring(b);
    GEOSGeometry* x = GEOSIntersection_r(geos_, ga, gb);
    std::vector<std::array<double, 2>> out;
    // A single point counts as one geometry, so this loop handles it as well as a collection. The
    // parts still belong to x and must not be destroyed separately. Stretches shared by both lines
    // are skipped, since only points are compared.
    int n = GEOSGetNumGeometries_r(geos_, x);
    for (int i = 0; i < n; ++i) {
      const GEOSGeometry* g = GEOSGetGeometryN_r(geos_, x, i);
      if (GEOSGeomTypeId_r(geos_, g) != GEOS_POINT || GEOSisEmpty_r(geos_, g)) continue;
      double px, py;
      GEOSGeomGetX_r(geos_, g, &px);
      GEOSGeomGetY_r(geos_, g, &py);
      out.push_back({px, py});
    }
    GEOSGeom_destroy_r(geos_, x);
    GEOSGeom_destroy_r(geos_, ga);
    GEOSGeom_destroy_r(geos_, gb);
    return out;
  }

  // A curve as a fine polyline.
  std::vector<double> chords(const El& e, int32_t spans, int per_span) {
    std::vector<double> xy;
    // Spans count from 1. Later spans skip their first sample, which repeats the end of the span
    // before: 3 spans with per_span 2 give 3 + 2 + 2 = 7 points.
    for (int32_t k = 1; k <= spans; ++k)
      for (int i = k == 1 ? 0 : 1; i <= per_span; ++i) {
        auto p = point_at(e, k, static_cast<double>(i) / per_span);
        xy.insert(xy.end(), p.begin(), p.end());
      }
    return xy;
  }

  // Equal counts are required first, then a partner within tol for each wanted point; the order of
  // the hits does not matter.
  static void expect_same_points(const std::vector<std::array<double, 2>>& want,
                                 const double* got, int n, double tol) {
    ASSERT_EQ(static_cast<size_t>(n), want.size());
    for (const auto& w : want) {
      bool found = false;
      for (int i = 0; i < n; ++i) found |= std::hypot(got[2 * i] - w[0], got[2 * i + 1] - w[1]) < tol;
      EXPECT_TRUE(found) << "missing " << w[0] << "," << w[1];
    }
  }

  // GoogleTest builds a new fixture for each test, so every test starts from the same seed. An
  // extra draw within a test shifts all later input of that test.
  std::mt19937 rng_{20261217};
  GEOSContextHandle_t geos_ = nullptr;
};

TEST_F(CurveReference, LineCrossingsOfRandomSplinesMatchDenseSampling) {
  open_model();
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    int npts = 3 + round % 4;
    El e = make_spline(random_points(npts, 10));
    auto ends = random_points(2, 12);
    // The segment runs far beyond both points so that only the curve bounds it.
    double dx = ends[2] - ends[0], dy = ends[3] - ends[1];
    auto l = line_form(ends[0] - 10 * dx, ends[1] - 10 * dy, ends[2] + 10 * dx, ends[3] + 10 * dy);
    auto ref = sampled_zeros(e, npts - 1, [&](double x, double y) { return line_value(l.data(), x, y); });
    // On entry the first element holds the array's length, 200; after the call the same element is
    // the x of the first hit.
    double pts[200] = {200.0}, pos[200];
    int32_t n = C_intsc_spxln2(e.ep(), nullptr, l.data(), pts, pos);
    ASSERT_EQ(static_cast<size_t>(n), ref.size());
    for (const auto& r : ref) {
      // pos holds a span number and a parameter for each hit, so a right point reported on the
      // wrong span still fails.
      bool found = false;
      for (int i = 0; i < n; ++i)
        found |= std::hypot(pts[2 * i] - r.x, pts[2 * i + 1] - r.y) < 1e-8 &&
                 pos[2 * i] == r.bay && std::fabs(pos[2 * i + 1] - r.t) < 1e-8;
      EXPECT_TRUE(found) << "missing " << r.x << "," << r.y;
    }
  }
}

TEST_F(CurveReference, FootPointsAndLengthsOfRandomSplinesMatchSampling) {
  open_model();
  for (int round = 0; round < 15; ++round) {
    SCOPED_TRACE(round);
    int npts = 3 + round % 3, spans = npts - 1;
    El e = make_spline(random_points(npts, 10));
    // Foot point: the nearest point over the whole curve by sampling and a local
    // ternary refinement round the best sample of each span.
    auto q = random_points(1, 12);
    double best = 1e300;
    for (int32_t k = 1; k <= spans; ++k) {
      const int steps = 2000;
      auto far = [&](double t) {
        auto p = point_at(e, k, t);
        return std::hypot(p[0] - q[0], p[1] - q[1]);
      };
      int at = 0;
      for (int i = 1; i <= steps; ++i)
        if (far(static_cast<double>(i) / steps) < far(static_cast<double>(at) / steps)) at = i;
      // The bracket reaches one sample to either side of the best one, clamped to the span: at = 0
      // gives 0 to 1/2000. The ternary search below needs a single minimum inside it.
      double lo = std::max(0.0, (at - 1.0) / steps), hi = std::min(1.0, (at + 1.0) / steps);
      for (int j = 0; j < 100; ++j) {
        double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (far(m1) < far(m2))
          hi = m2;
        else
          lo = m1;
      }
      best = std::min(best, far(0.5 * (lo + hi)));
    }
    double foot[2], d = 0, t = 0;
    int32_t bay = 0, st = -1;
    C_splin_ptxrp(e.ep(), q.data(), foot, &bay, &t, &d, &st);
    ASSERT_EQ(st, 0);
    // The call may beat the sampled distance slightly but must not be worse; the next check also
    // limits how far below it may fall.
    EXPECT_LE(d, best + 1e-9);
    EXPECT_NEAR(d, best, 1e-6);
    auto p = point_at(e, bay, t);
    EXPECT_NEAR(p[0], foot[0], 1e-12);
    // Length against fine chords (error of order h^2).
    auto xy = chords(e, spans, 20000);
    double chord = 0;
    for (size_t i = 2; i < xy.size(); i += 2) chord += std::hypot(xy[i] - xy[i - 2], xy[i + 1] - xy[i - 1]);
    double len = C_splin_sparcl(e.ep(), 1, 0, spans, 1);
    EXPECT_NEAR(len, chord, 1e-6 * chord);
    EXPECT_GE(len, chord);  // chords never exceed the arc
  }
}

TEST_F(CurveReference, PolylineCrossingsMatchGeos) {
  open_model();
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    auto xy = random_points(3 + round % 8, 10);
    El e = make_polyline(xy);
    auto seg = random_points(2, 12);
    // Unlike the spline test, the segment is not lengthened, so crossings beyond its ends must be
    // left out, as GEOS does.
    auto l = line_form(seg[0], seg[1], seg[2], seg[3]);
    double pts[200] = {200.0}, pos[200];
    int32_t n = C_intsc_spxln2(e.ep(), nullptr, l.data(), pts, pos);
    expect_same_points(geos_points(xy, seg), pts, n, 1e-9);
    // Polyline against polyline through the curve crossing call.
    auto xy2 = random_points(3 + round % 5, 10);
    El e2 = make_polyline(xy2);
    kq_curve_hit hits[100];
    int32_t count = 0, st = -1;
    // Spans are one fewer than points: 5 points are 10 numbers, and 10 / 2 - 1 = 4.
    int32_t s1 = static_cast<int32_t>(xy.size() / 2 - 1), s2 = static_cast<int32_t>(xy2.size() / 2 - 1);
    C_splin_intrp(e.ep(), 1, s1, 0, 1, 0, e2.ep(), 1, s2, 0, 1, 0, 100, &count, hits, &st);
    ASSERT_EQ(st, 0);
    std::vector<double> flat;
    for (int i = 0; i < count; ++i) flat.insert(flat.end(), {hits[i].x, hits[i].y});
    expect_same_points(geos_points(xy, xy2), flat.data(), count, 1e-9);
  }
}

TEST_F(CurveReference, SplineCrossingsMatchGeosOnFinePolylines) {
  open_model();
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    int n1 = 3 + round % 3, n2 = 3 + (round + 1) % 3;
    El a = make_spline(random_points(n1, 10)), b = make_spline(random_points(n2, 10));
    // The chords only approximate the curves, so the final comparison with GEOS allows 1e-4.
    auto want = geos_points(chords(a, n1 - 1, 3000), chords(b, n2 - 1, 3000));
    kq_curve_hit hits[100];
    int32_t count = 0, st = -1;
    C_splin_intrp(a.ep(), 1, n1 - 1, 0, 1, 0, b.ep(), 1, n2 - 1, 0, 1, 0, 100, &count, hits, &st);
    ASSERT_EQ(st, 0);
    std::vector<double> flat;
    for (int i = 0; i < count; ++i) {
      flat.insert(flat.end(), {hits[i].x, hits[i].y});
      // This check does not depend on the chords: both curves, evaluated at the reported spans and
      // parameters, must meet within 1e-8.
      auto p = point_at(a, static_cast<int32_t>(hits[i].bay1), hits[i].t1);
      auto q = point_at(b, static_cast<int32_t>(hits[i].bay2), hits[i].t2);
      EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1]), 0, 1e-8);
    }
    expect_same_points(want, flat.data(), count, 1e-4);
  }
}

}  // namespace
