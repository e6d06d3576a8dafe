// Transformation and copy between placements, judged by closed-form geometry.
#include <cmath>

#include "kq/kqcurve.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class StoreTransform : public ModelTest {
 protected:
  std::vector<double> data(const El& e, int n) {
    std::vector<double> d(static_cast<size_t>(n));
    EXPECT_EQ(C_mgqry_retrve(e.ep(), n, 0, d.data()), 0);
    return d;
  }
};

constexpr double kPi = 3.14159265358979323846;
const double kIdentity[5] = {0, 0, 1, 0, 1};

TEST_F(StoreTransform, SimilarityMovesPointsLinesAndArcs) {
  open_model();
  // Rotate a quarter turn about the origin, scale 2, then move by (10, 0).
  const double to[5] = {10, 0, 0, 1, 2};
  El p = make_point(1, 0);
  El l = make_line(1, 0, 1, 3);  // vertical segment x = 1, y 0..3
  El c = make_circle(1, 1, 1, 0, kPi / 2);
  int32_t out[2], st = -1;
  for (const El* e : {&p, &l, &c}) {
    ASSERT_EQ(C_mgrpl_trelem(10, kIdentity, to, e->ep(), out, &st), 0);
    EXPECT_EQ(out[1], e->p);
  }
  auto pd = data(p, 2);
  EXPECT_NEAR(pd[0], 10, 1e-12);
  EXPECT_NEAR(pd[1], 2, 1e-12);
  // The line's end points: (1,0) -> (10,2); (1,3) -> (4,2).
  auto ld = data(l, 5);
  double a = ld[0], b = ld[1], cc = ld[2];
  for (double u : {ld[3], ld[4]}) {
    double x = cc * a + u * b, y = cc * b - u * a;
    EXPECT_NEAR(a * x + b * y, cc, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
    EXPECT_TRUE(std::fabs(x - 10) < 1e-9 || std::fabs(x - 4) < 1e-9) << x;
  }
  EXPECT_NEAR(std::fabs(ld[4] - ld[3]), 6, 1e-12) << "length scaled by 2";
  EXPECT_NEAR(a * a + b * b, 1, 1e-12);
  auto cd = data(c, 5);
  EXPECT_NEAR(cd[0], 8, 1e-12);
  EXPECT_NEAR(cd[1], 2, 1e-12);
  EXPECT_NEAR(cd[2], 2, 1e-12);
  EXPECT_NEAR(cd[3], kPi / 2, 1e-12);
  EXPECT_NEAR(cd[4], kPi, 1e-12);
}

TEST_F(StoreTransform, TransformBackRestoresTheData) {
  open_model();
  const double to[5] = {3, -4, 0.6, 0.8, 0.5};
  El poly = make_doubles(15, {1, 0, 2, 1, 0, 0, 5, 0, 5, 5}, 3);
  auto before = data(poly, 10);
  int32_t out[2], st;
  C_mgrpl_trelem(10, kIdentity, to, poly.ep(), out, &st);
  EXPECT_NE(data(poly, 10)[4], before[4]);
  C_mgrpl_trelem(10, to, kIdentity, poly.ep(), out, &st);
  auto after = data(poly, 10);
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(after[k], before[k], 1e-12) << k;
  EXPECT_EQ(after[0], 1) << "the stored range is not geometry";
}

TEST_F(StoreTransform, CopyRecreatesTheElementWithWhatItOwnsInTheTarget) {
  int32_t m = open_model();
  El src_view = make_doubles(3005, {0});
  El dst_view = make_doubles(3005, {0});
  C_mecrt_ststoelm(src_view.ep());
  El line = make_line(0, 0, 1, 0);
  const int32_t rec[1] = {99};
  C_mgrpl_repadta(line.ep(), 1, 5041, 1, rec);
  El att;
  int32_t st = -1;
  C_mecrt_makatt(line.ep(), 5, "ABC", 3, 1, att.ep(), &st);
  C_mecrt_ststoelm(dst_view.ep());
  int32_t out[2];
  ASSERT_EQ(C_mgrpl_trelem(131, kIdentity, kIdentity, line.ep(), out, &st), 0);
  El copy{out[0], out[1]};
  EXPECT_NE(copy.p, line.p);
  EXPECT_EQ(C_mgqry_getvwptr(copy.ep()), dst_view.p);
  EXPECT_EQ(data(copy, 5), data(line, 5));
  int32_t len = 0, w = 0;
  EXPECT_EQ(C_mgqry_retadta(copy.ep(), 1, 1, 5041, &len, &w), 0);
  EXPECT_EQ(w, 99);
  EXPECT_EQ(C_meqry_attcnt(copy.ep()), 1) << "the attribute element came along";
  expect_store_ok(m);
  // telemcnt moves everything the destination view owns.
  const double move[10] = {0, 0, 1, 0, 1, 5, 5, 1, 0, 1};
  ASSERT_EQ(C_merpl_telemcnt(move, dst_view.ep(), &st), 0);
  EXPECT_NEAR(data(copy, 5)[2], data(line, 5)[2] + 5, 1e-12) << "normal (0, 1): c grows by 5";
  // A copy into a full model is refused whole.
  reset_model_state();
  int32_t small = open_model(kLimit, 20);
  El big = make_doubles(2, {0, 1, 0, 0, 1});
  int32_t before_end = MODEL.w[4];
  EXPECT_EQ(C_mgrpl_trelem(131, kIdentity, kIdentity, big.ep(), out, &st), 100);
  EXPECT_EQ(MODEL.w[4], before_end);
  expect_store_ok(small);
  const double bad[5] = {0, 0, 0, 0, 1};
  EXPECT_EQ(C_mgrpl_trelem(10, kIdentity, bad, big.ep(), out, &st), 300);
}

}  // namespace

namespace {

// Arc ends back into [0, 2 pi) after a turn: an arc keeps its span, a full circle stays
// whole (0, 2 pi) wherever the turn moved its start.
TEST_F(StoreTransform, FixKeepsFullCirclesWhole) {
  open_model();
  const struct {
    double a1, a2, want1, want2;
  } rows[] = {{kPi / 2, 5 * kPi / 2, 0, 2 * kPi},       {-kPi, kPi, 0, 2 * kPi},
              {3 * kPi, 5 * kPi, 0, 2 * kPi},           {kPi / 2, kPi, kPi / 2, kPi},
              {-kPi / 2, kPi / 2, 3 * kPi / 2, kPi / 2}, {0, 2 * kPi, 0, 2 * kPi}};
  for (const auto& r : rows) {
    El c = make_circle(0, 0, 1, r.a1, r.a2);
    int32_t w = -1;
    ASSERT_EQ(C_mgrpl_fixelm(c.ep(), &w), 0);
    auto d = data(c, 5);
    EXPECT_NEAR(d[3], r.want1, 1e-12) << r.a1 << " " << r.a2;
    EXPECT_NEAR(d[4], r.want2, 1e-12) << r.a1 << " " << r.a2;
  }
}

}  // namespace

namespace {

// p reflected about the line through P with unit direction d: 2 (P + ((p - P) . d) d) - p.
void reflected(const double* P, const double* d, double x, double y, double* out) {
  const double t = (x - P[0]) * d[0] + (y - P[1]) * d[1];
  out[0] = 2 * (P[0] + t * d[0]) - x;
  out[1] = 2 * (P[1] + t * d[1]) - y;
}

}  // namespace

// Reflection about random lines, judged point by point by the closed form: a point, a
// line's ends, an arc's ends and middle (the arc still running counter-clockwise from
// its start to its end angle), a polyline's points, a ditto's origin and direction (its
// mirror word, data word 12, turned); reflecting twice gives the data back.
TEST_F(StoreTransform, ReflectionAboutALineMatchesTheClosedForm) {
  open_model();
  uint32_t seed = 12345;
  const auto rnd = [&](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const double angle = rnd(-kPi, kPi), P[2] = {rnd(-50, 50), rnd(-50, 50)};
    const double d[2] = {std::cos(angle), std::sin(angle)}, dir[2] = {3 * d[0], 3 * d[1]};
    const double px = rnd(-20, 20), py = rnd(-20, 20), qx = rnd(-20, 20), qy = rnd(-20, 20);
    const double cx = rnd(-20, 20), cy = rnd(-20, 20), r = rnd(1, 5), a1 = rnd(-kPi, kPi), a2 = a1 + rnd(0.1, 6);
    El p = make_point(px, py), l = make_line(px, py, qx, qy), c = make_circle(cx, cy, r, a1, a2);
    El poly = make_doubles(21, {2, px, py, qx, qy});
    // a ditto placed at (px, py) turned by angle 0.3, scale 2, not mirrored
    El dt = make_doubles(2001, {px, py, std::cos(0.3), std::sin(0.3), 2, 0, 0});
    const std::vector<double> before = data(c, 5);
    for (const El* e : {&p, &l, &c, &poly, &dt}) ASSERT_EQ(kq_store_reflect(e->ep(), P, dir), 0);
    double w[2];
    reflected(P, d, px, py, w);
    auto pd = data(p, 2);
    EXPECT_NEAR(pd[0], w[0], 1e-9);
    EXPECT_NEAR(pd[1], w[1], 1e-9);
    auto ld = data(l, 5);
    const double ends[2][2] = {{ld[2] * ld[0] + ld[3] * ld[1], ld[2] * ld[1] - ld[3] * ld[0]},
                               {ld[2] * ld[0] + ld[4] * ld[1], ld[2] * ld[1] - ld[4] * ld[0]}};
    double wq[2];
    reflected(P, d, qx, qy, wq);
    EXPECT_NEAR(ends[0][0], w[0], 1e-9);
    EXPECT_NEAR(ends[0][1], w[1], 1e-9);
    EXPECT_NEAR(ends[1][0], wq[0], 1e-9);
    EXPECT_NEAR(ends[1][1], wq[1], 1e-9);
    auto cd = data(c, 5);
    EXPECT_LT(cd[3], cd[4]) << "counter-clockwise from start to end";
    EXPECT_NEAR(cd[4] - cd[3], a2 - a1, 1e-9);
    // the reflected arc's start is the old end's image, its middle the old middle's
    const double old_pts[3] = {a2, (a1 + a2) / 2, a1}, new_pts[3] = {cd[3], (cd[3] + cd[4]) / 2, cd[4]};
    for (int k = 0; k < 3; ++k) {
      double want[2];
      reflected(P, d, cx + r * std::cos(old_pts[k]), cy + r * std::sin(old_pts[k]), want);
      EXPECT_NEAR(cd[0] + cd[2] * std::cos(new_pts[k]), want[0], 1e-9) << k;
      EXPECT_NEAR(cd[1] + cd[2] * std::sin(new_pts[k]), want[1], 1e-9) << k;
    }
    auto pl = data(poly, 5);
    EXPECT_NEAR(pl[1], w[0], 1e-9);
    EXPECT_NEAR(pl[4], wq[1], 1e-9);
    auto dd = data(dt, 5);
    EXPECT_NEAR(dd[0], w[0], 1e-9);
    EXPECT_NEAR(dd[1], w[1], 1e-9);
    double tip[2];
    reflected(P, d, px + std::cos(0.3), py + std::sin(0.3), tip);
    EXPECT_NEAR(dd[2], tip[0] - w[0], 1e-9) << "direction reflected";
    EXPECT_NEAR(dd[3], tip[1] - w[1], 1e-9);
    EXPECT_NEAR(dd[4], 2, 1e-12);
    int32_t mirror = 0;
    C_mgqry_retrve_l(dt.ep(), 1, 12, &mirror);
    EXPECT_EQ(mirror, 1);
    ASSERT_EQ(kq_store_reflect(c.ep(), P, dir), 0);
    const std::vector<double> twice = data(c, 5);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(twice[k], before[k], 1e-9) << k;
    C_mgqry_retrve_l(dt.ep(), 1, 12, &mirror);
    ASSERT_EQ(kq_store_reflect(dt.ep(), P, dir), 0);
    C_mgqry_retrve_l(dt.ep(), 1, 12, &mirror);
    EXPECT_EQ(mirror, 0);
  }
  const double P[2] = {0, 0}, none[2] = {0, 0};
  El p = make_point(1, 1);
  EXPECT_NE(kq_store_reflect(p.ep(), P, none), 0) << "no direction";
  EXPECT_EQ(data(p, 2)[0], 1);
}

// The mirroring record of a placement at (10, 0) turned 90 degrees: the line x = 10 in
// normal form; (12, 3) goes to (8, 3).
TEST_F(StoreTransform, MirrorRecordOfAPlacementReflectsAboutItsAxis) {
  open_model();
  const double P[2] = {10, 0}, Q[2] = {10, 1};
  double line[5] = {0, 0, 0, 0, 0};  // the line record: normal form and the two ends
  int32_t st = 1;
  C_geom_ptlpt(P, Q, line, &st);
  ASSERT_EQ(st, 0);
  const double a = line[0], b = line[1], c = line[2], theta = C_func1_atanx(a, -b);
  const double record[7] = {a * c, b * c, b, -a, 1.0, theta, 2 * theta};
  EXPECT_NEAR(record[0], 10, 1e-12);
  EXPECT_NEAR(record[1], 0, 1e-12);
  EXPECT_NEAR(std::fabs(record[3]), 1, 1e-12) << "direction along the y axis";
  EXPECT_NEAR(std::fabs(std::remainder(record[5], kPi)), kPi / 2, 1e-12);
  El p = make_point(12, 3);
  C_fkgp1_flpelm(0, record, p.ep(), &st);
  ASSERT_EQ(st, 0);
  auto d = data(p, 2);
  EXPECT_NEAR(d[0], 8, 1e-12);
  EXPECT_NEAR(d[1], 3, 1e-12);
  C_fkgp1_flpelm(1, record, p.ep(), &st);
  EXPECT_EQ(st, 300) << "mode 0 only";
}
