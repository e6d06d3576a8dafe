// Transformation and copy between placements, judged by closed-form geometry.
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
