// The finder's records, loop closure and inside test; GEOS judges the inside test on
// random simple loops, given as line pieces and as one polyline piece.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <algorithm>
#include <random>
#include <vector>

#include "src/kqty2/abf/loop_tests.h"
#include "tests/kqty2/boundary_fixture.h"

using namespace kqtest;

namespace {

// Checks the finder's record buffer, its loop closure rule, the ray-based inside test and two
// start-candidate helpers. Loops reach C_abf_ptincyn as abf_rslt pieces: types 2 and 3 carry their
// own coordinates, while type 15 names a model element and a range on it, so it depends on that
// element being live. The verdict is 0 for inside, 1 for outside and -1 on error. SetUp opens the
// model in which those elements are made; the random test gives one loop in both forms and
// compares each verdict with GEOS.
class LoopTests : public BoundaryTest {
 protected:
  // gtest runs just this override, so the base set-up has to be called here, before the model is
  // opened.
  void SetUp() override {
    BoundaryTest::SetUp();
    open_model();
  }
};

// The record starts zeroed and elm stays so: a type 2 piece is judged by its geom alone.
abf_rslt line_piece(double x1, double y1, double x2, double y2) {
  abf_rslt r{};
  r.type = 2;
  auto l = line_form(x1, y1, x2, y2);
  std::copy(l.begin(), l.end(), r.geom);
  return r;
}

// Takes x, y pairs without a repeated first vertex; the modulo joins the last vertex to the first.
// The corners (0,0) (10,0) (10,10) (0,10) give four pieces, the last from (0,10) to (0,0).
std::vector<abf_rslt> polygon_pieces(const std::vector<double>& xy) {
  std::vector<abf_rslt> out;
  size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    out.push_back(line_piece(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]));
  }
  return out;
}

TEST_F(LoopTests, ResultsOverwriteTheWorkRecordsFrontToBack) {
  // Room for ten records of 88 bytes; with one byte less, capacity counts only the nine whole
  // ones.
  std::vector<char> buffer(10 * 88);
  EXPECT_EQ(kq::abf::capacity(879), 9);
  EXPECT_EQ(kq::abf::capacity(880), 10);
  for (int32_t i = 0; i < 10; ++i) {
    abf_elm* w = kq::abf::work(buffer.data(), i);
    w->elm[0] = 1;
    w->elm[1] = 100 + i;
    w->type = 2;
    for (int k = 0; k < 5; ++k) w->geom[k] = i * 10 + k;
  }
  // Result i from work record i + 1, as the finder makes them.
  for (int32_t i = 0; i < 9; ++i) {
    const abf_elm* w = kq::abf::work(buffer.data(), i + 1);
    // Gathered in a local first, because put_result writes into the same buffer and may cover the
    // work record just read. Result i must not reach work record i + 2, which is still to be read.
    abf_rslt r{};
    std::memcpy(r.elm, w->elm, sizeof r.elm);
    r.type = w->type;
    std::memcpy(r.geom, w->geom, sizeof r.geom);
    kq::abf::put_result(buffer.data(), i, r);
  }
  for (int32_t i = 0; i < 9; ++i) {
    const abf_rslt* r = kq::abf::result(buffer.data(), i);
    EXPECT_EQ(r->elm[1], 101 + i);
    EXPECT_EQ(r->geom[4], (i + 1) * 10 + 4);
  }
}

TEST_F(LoopTests, ClosureAtTheFirstJunctionOnTheStartElement) {
  exact_tolerance();
  const double t = ltol();
  abf_elm w[6]{};
  const int32_t start[2] = {1, 24}, other[2] = {1, 36};
  std::memcpy(w[0].elm, start, sizeof start);
  w[1].pt[0] = 5, w[1].pt[1] = 5;
  // Sets the element leading to junction c and that junction's point, then asks whether the loop
  // closes there. The array keeps its contents between calls, and w[1].pt stays the first junction
  // (5, 5) that the distance is measured from.
  auto at = [&](int32_t c, const int32_t* on_prev, double dx) {
    std::memcpy(w[c - 1].elm, on_prev, 2 * sizeof(int32_t));
    w[c].pt[0] = 5 + dx, w[c].pt[1] = 5;
    return C_abf_ClseLoop(c, w);
  };
  EXPECT_EQ(at(2, start, 0), 0) << "c = 2 never closes";
  EXPECT_EQ(at(3, start, 0), 1);
  EXPECT_EQ(at(3, start, 9.99 * t), 1);
  EXPECT_EQ(at(3, start, 10 * t), 0) << "exactly 10 tol apart";
  EXPECT_EQ(at(4, other, 0), 0) << "back at the junction on another element";
  // The second word equals the start element's, but the model differs: both words must match.
  const int32_t other_model[2] = {2, 24};
  EXPECT_EQ(at(4, other_model, 0), 0);
}

TEST_F(LoopTests, InsideTestOnSquaresAndVertices) {
  auto square = polygon_pieces({0, 0, 10, 0, 10, 10, 0, 10});
  const double inside[2] = {5, 5}, right[2] = {15, 5}, above[2] = {5, 15};
  EXPECT_EQ(C_abf_ptincyn(4, square.data(), inside), 0);
  EXPECT_EQ(C_abf_ptincyn(4, square.data(), right), 1);
  EXPECT_EQ(C_abf_ptincyn(4, square.data(), above), 1);
  EXPECT_EQ(C_abf_ptincyn(0, nullptr, inside), 1);
  // A vertex exactly above the point: the up ray meets it in both pieces, the down ray
  // crosses once; the horizontal ray decides.
  auto roof = polygon_pieces({0, 0, 10, 0, 10, 10, 5, 15, 0, 10});
  EXPECT_EQ(C_abf_ptincyn(5, roof.data(), inside), 0);
  // The down ray meets the apex (5, 15) in two pieces and the base at (5, 0), three hits in all,
  // so an odd count on that ray alone would say inside.
  const double beside[2] = {5, 16};  // above the roof's top: outside
  EXPECT_EQ(C_abf_ptincyn(5, roof.data(), beside), 1);
  // A circle piece and an arc.
  abf_rslt circle{};
  circle.type = 3;
  const double full[5] = {5, 5, 3, 0, 2 * kPi};
  std::memcpy(circle.geom, full, sizeof full);
  EXPECT_EQ(C_abf_ptincyn(1, &circle, inside), 0);
  EXPECT_EQ(C_abf_ptincyn(1, &circle, right), 1);
}

TEST_F(LoopTests, InsideTestOnCurvePieces) {
  El ell = make_ellipse(0, 0, 10, 5, 0);
  abf_rslt r{};
  std::memcpy(r.elm, ell.ep(), sizeof r.elm);
  r.type = 15;
  // From bay 1 at position 0 to bay 4 at position 1: the four quarters of the ellipse.
  const double whole[4] = {1, 0, 4, 1};
  std::memcpy(r.geom, whole, sizeof whole);
  // For (1, 1), 1/100 + 1/25 = 0.05 is below 1, so inside; for (9, 4), 81/100 + 16/25 = 1.45 is
  // outside, though within the ellipse's bounding box.
  const double in[2] = {1, 1}, out[2] = {9, 4};
  EXPECT_EQ(C_abf_ptincyn(1, &r, in), 0);
  EXPECT_EQ(C_abf_ptincyn(1, &r, out), 1);
  // A curve intersection that reports an error ends the test with -1.
  C_mgers_erasee(ell.ep(), nullptr);
  EXPECT_EQ(C_abf_ptincyn(1, &r, in), -1);
}

// Random star-shaped simple loops: the verdict matches GEOS, as line pieces and as
// one polyline piece.
TEST_F(LoopTests, InsideTestMatchesGeosOnRandomLoops) {
  GEOSContextHandle_t g = GEOS_init_r();
  std::mt19937 rng(5122);
  std::uniform_real_distribution<double> u(0, 1);
  int inside_seen = 0, outside_seen = 0;
  for (int round = 0; round < 150; ++round) {
    // Gives 3 to 14 vertices.
    int n = 3 + static_cast<int>(u(rng) * 12);
    std::vector<double> ang(n);
    for (double& a : ang) a = u(rng) * 2 * kPi;
    std::sort(ang.begin(), ang.end());
    std::vector<double> xy;
    for (double a : ang) {
      double r = 2 + 8 * u(rng);
      xy.insert(xy.end(), {r * std::cos(a), r * std::sin(a)});
    }
    // GEOS wants a ring closed by a repeated first point, hence n + 1 entries and the index i % n.
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, n + 1, 2);
    for (int i = 0; i <= n; ++i) GEOSCoordSeq_setXY_r(g, cs, i, xy[2 * (i % n)], xy[2 * (i % n) + 1]);
    GEOSGeometry* ring = GEOSGeom_createLinearRing_r(g, cs);
    // The ring took over the sequence and the polygon takes over the ring, so destroying the
    // polygon frees all three.
    GEOSGeometry* poly = GEOSGeom_createPolygon_r(g, ring, nullptr, 0);
    // Sorted angles do not guarantee a simple loop: when they all fall within half a turn, the
    // closing side can cross others. Such rounds are skipped.
    if (!GEOSisValid_r(g, poly)) {
      GEOSGeom_destroy_r(g, poly);
      continue;
    }
    auto pieces = polygon_pieces(xy);
    std::vector<double> closed = xy;
    closed.insert(closed.end(), {xy[0], xy[1]});
    El poly_el = make_polyline(closed);
    abf_rslt whole{};
    std::memcpy(whole.elm, poly_el.ep(), sizeof whole.elm);
    whole.type = 15;
    // The closed polyline has n + 1 vertices and so n bays; the range covers them all.
    const double range[4] = {1, 0, double(n), 1};
    std::memcpy(whole.geom, range, sizeof range);
    for (int k = 0; k < 10; ++k) {
      // Vertices lie at most 10 from the origin, so a square reaching to 11 also yields points
      // outside.
      double p[2] = {-11 + 22 * u(rng), -11 + 22 * u(rng)};
      GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(g, p[0], p[1]);
      double d = 0;
      // Distance is taken to the boundary, because the distance from an inner point to the polygon
      // itself is 0.
      GEOSGeometry* boundary = GEOSBoundary_r(g, poly);
      GEOSDistance_r(g, boundary, pt, &d);
      // Points near a side, or with a vertex nearly above, below or beside them, are
      // the finder's tolerance cases.
      bool near_vertex = false;
      for (int i = 0; i < n; ++i)
        near_vertex |= std::fabs(xy[2 * i] - p[0]) < 1e-3 || std::fabs(xy[2 * i + 1] - p[1]) < 1e-3;
      if (d > 1e-3 && !near_vertex) {
        int32_t want = GEOSContains_r(g, poly, pt) ? 0 : 1;
        (want == 0 ? inside_seen : outside_seen)++;
        EXPECT_EQ(C_abf_ptincyn(n, pieces.data(), p), want) << "round " << round;
        EXPECT_EQ(C_abf_ptincyn(1, &whole, p), want) << "polyline, round " << round;
      }
      GEOSGeom_destroy_r(g, boundary);
      GEOSGeom_destroy_r(g, pt);
    }
    GEOSGeom_destroy_r(g, poly);
  }
  // Without these counts the test could pass with nearly every point filtered out or on one side.
  EXPECT_GT(inside_seen, 100);
  EXPECT_GT(outside_seen, 100);
  GEOS_finish_r(g);
}

}  // namespace

#include "src/kqty2/abf/start_candidates.h"

namespace {

TEST_F(LoopTests, CandidateEntriesAndThePointBeyondACirclePoint) {
  abf_st entry{};
  const int32_t e[2] = {3, 48};
  const double pos[2] = {2.0, 0.25};
  C_abf_SvStElm(e, pos, 7.5, &entry);
  EXPECT_EQ(entry.elm[1], 48);
  EXPECT_EQ(entry.pos[1], 0.25);
  EXPECT_EQ(entry.dist, 7.5);

  exact_tolerance();
  // An arc length of 10 tol turned into an angle. Direction 1 adds it and 0 subtracts it; from 2
  // pi - delta/2 upwards it passes the seam and lands at delta/2.
  const double r = 4, delta = 10 * ltol() / r;
  const double circle[5] = {1, 2, r, 0, 2 * kPi};
  struct Case {
    double from;
    int32_t dir;
    double to;
  } cases[] = {{2 * kPi - delta / 2, 1, delta / 2}, {delta / 2, 0, 2 * kPi - delta / 2},
               {1.0, 1, 1.0 + delta}, {1.0, 0, 1.0 - delta}};
  for (const auto& c : cases) {
    const double p[2] = {1 + r * std::cos(c.from), 2 + r * std::sin(c.from)};
    double q[2];
    C_abf_getcrpt(c.dir, circle, p, q);
    EXPECT_NEAR(q[0], 1 + r * std::cos(c.to), 1e-9) << c.from << " " << c.dir;
    EXPECT_NEAR(q[1], 2 + r * std::sin(c.to), 1e-9) << c.from << " " << c.dir;
  }
}

}  // namespace
