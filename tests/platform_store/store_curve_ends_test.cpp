// The store's end points of curves: every curve sub type at its stored range, through
// the curve library's layout, and the offset-count and parent words of the curve layout.
#include "tests/platform_curves/curve_fixture.h"

using namespace kqtest;

// Transfer support calls of the store (declared beside the transfer buffer).
extern "C" int32_t C_meqry_getoffsp(const int32_t* curve);
extern "C" int32_t C_meqry_getparsp(const int32_t* curve);
extern "C" int32_t C_merpl_chgoffsp(const int32_t* curve, int32_t a, int32_t b);
extern "C" int32_t C_merpl_addosp(const int32_t* curve, int32_t* status);

namespace {

class StoreCurveEnds : public ModelTest {};

TEST_F(StoreCurveEnds, EndsOfEveryCurveSubTypeAtItsStoredRange) {
  open_model();
  El spline = make_spline({0, 0, 3, 4, 7, 2});
  El ellipse = make_ellipse(1, 1, 4, 2, 0);
  set_range(ellipse, 2, 0.0, 3, 1.0);  // from the end of the second axis to its other end
  El poly = make_polyline({0, 0, 4, 0, 4, 4, 0, 4});
  set_range(poly, 0, 0, 4, 0);  // point count as the end bay
  El trimmed = make_polyline({0, 0, 4, 0, 4, 4});
  set_range(trimmed, 1, 0.5, 2, 0.25);
  std::vector<int32_t> w(12);
  kq_curve_offset_data(spline.p, 2, 1.0, w.data(), 12);
  El offset = make_words(15, 2, w);
  struct Case {
    const char* name;
    El e;
    double sx, sy, ex, ey;
  } cases[] = {
      {"spline", spline, 0, 0, 7, 2},
      {"ellipse", ellipse, 1, 3, 1, -1},
      {"polyline", poly, 0, 0, 0, 4},
      {"trimmed polyline", trimmed, 2, 0, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double s[2], e[2];
    int32_t st = -1;
    C_mgqry_endpts(c.e.ep(), s, e, nullptr, nullptr, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(s[0], c.sx, 1e-12);
    EXPECT_NEAR(s[1], c.sy, 1e-12);
    EXPECT_NEAR(e[0], c.ex, 1e-12);
    EXPECT_NEAR(e[1], c.ey, 1e-12);
  }
  // The offset curve's ends lie one unit to the left of the spline's ends.
  double s[2], e[2], bs[2], be[2];
  int32_t st = -1;
  C_mgqry_endpts(offset.ep(), s, e, nullptr, nullptr, &st);
  ASSERT_EQ(st, 0);
  C_mgqry_endpts(spline.ep(), bs, be, nullptr, nullptr, &st);
  EXPECT_NEAR(std::hypot(s[0] - bs[0], s[1] - bs[1]), 1.0, 1e-12);
  EXPECT_NEAR(std::hypot(e[0] - be[0], e[1] - be[1]), 1.0, 1e-12);
  // Data whose length belies the spans: a failure, nothing made up.
  El bad = make_doubles(15, {1, 0, 1, 1, 0, 0, 1, 1}, 0);
  s[0] = 99;
  C_mgqry_endpts(bad.ep(), s, e, nullptr, nullptr, &st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(s[0], 0.0);
}

TEST_F(StoreCurveEnds, OffsetCountAndParentLiveInTheCurveLayoutsRoom) {
  int32_t m = open_model();
  El spline = make_spline({0, 0, 3, 4, 7, 2});
  std::vector<int32_t> w(12);
  kq_curve_offset_data(spline.p, 2, 1.0, w.data(), 12);
  El offset = make_words(15, 2, w);
  double range_before[4], range_after[4];
  C_mgqry_retrve(spline.ep(), 4, 0, range_before);
  int32_t st = -1;
  C_merpl_addosp(offset.ep(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(C_meqry_getoffsp(spline.ep()), 1);
  EXPECT_EQ(C_meqry_getparsp(offset.ep()), spline.p);
  C_mgqry_retrve(spline.ep(), 4, 0, range_after);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(range_after[i], range_before[i]);  // range untouched
  int32_t len = C_mgqry_getdleng(spline.ep()), count = 0;
  C_mgqry_retrve_l(spline.ep(), 1, len - 4, &count);
  EXPECT_EQ(count, 1);
  // A curve whose data do not follow the layout has no such words.
  El odd = make_doubles(15, {1, 0, 1, 1}, 0);
  EXPECT_NE(C_merpl_chgoffsp(odd.ep(), 5, 0), 0);
  EXPECT_EQ(C_meqry_getoffsp(odd.ep()), 0);
  expect_store_ok(m);
}

}  // namespace

namespace {

TEST_F(StoreCurveEnds, CurvesMoveWithTheirElementsUnderATransform) {
  int32_t m = open_model();
  El spline = make_spline({0, 0, 3, 4, 7, 2});
  El ellipse = make_ellipse(1, 1, 4, 2, 0.3);
  std::vector<int32_t> w(12);
  kq_curve_offset_data(spline.p, 2, 1.0, w.data(), 12);
  El offset = make_words(15, 2, w);
  // Many points claimed, few stored: the transform moves only the stored ones.
  El multi = make_doubles(21, {1e15, 1, 1, 2, 2});
  const double id[5] = {0, 0, 1, 0, 1}, to[5] = {10, -5, 0.6, 0.8, 2.0};
  auto place = [&](const std::vector<double>& p) {
    return std::vector<double>{10 + 2 * (0.6 * p[0] - 0.8 * p[1]), -5 + 2 * (0.8 * p[0] + 0.6 * p[1])};
  };
  auto before_s = point_at(spline, 2, 0.3), before_e = point_at(ellipse, 3, 0.7);
  double base_len = C_splin_sparcl(spline.ep(), 1, 0, 2, 1);
  int32_t out[2], st = -1;
  for (El* e : {&spline, &ellipse, &offset, &multi}) {
    C_mgrpl_trelem(10, id, to, e->ep(), out, &st);
    ASSERT_EQ(st, 0);
  }
  auto want_s = place(before_s), want_e = place(before_e);
  auto got_s = point_at(spline, 2, 0.3), got_e = point_at(ellipse, 3, 0.7);
  EXPECT_NEAR(got_s[0], want_s[0], 1e-9);
  EXPECT_NEAR(got_s[1], want_s[1], 1e-9);
  EXPECT_NEAR(got_e[0], want_e[0], 1e-9);
  EXPECT_NEAR(got_e[1], want_e[1], 1e-9);
  EXPECT_NEAR(C_splin_sparcl(spline.ep(), 1, 0, 2, 1), 2 * base_len, 1e-9);
  double form = 0;
  C_splin_spinfo(offset.ep(), nullptr, nullptr, nullptr, nullptr, nullptr, &form);
  EXPECT_EQ(form, 2.0);  // the offset distance scales too
  double pts[5];
  C_mgqry_retrve(multi.ep(), 5, 0, pts);
  EXPECT_EQ(pts[0], 1e15);  // the count is left as stored
  double s[2] = {7, 7}, e[2];
  C_mgqry_endpts(multi.ep(), s, e, nullptr, nullptr, &st);
  EXPECT_NE(st, 0);  // ends of a multi-line whose count belies its data: refused
  EXPECT_EQ(s[0], 0.0);
  EXPECT_NEAR(pts[1], 10 + 2 * (0.6 - 0.8), 1e-12);
  expect_store_ok(m);
}

}  // namespace
