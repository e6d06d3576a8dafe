// The index of element extents against a plain scan: random models under random
// creations, data changes, moves, copies, erasures, erasures in place and restores of
// the model's areas; every box question answered by kq_store_boxelm is the class walk's
// elements whose boxes (computed here from their data) meet the box, in walk order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "kq/kqvmi_paste.h"
#include "kq/md_slot.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class StoreExtent : public ModelTest {
 protected:
  using V = std::vector<int32_t>;
  struct Box {
    double b[4];
    bool everywhere = false, none = false;
  };
  static std::vector<double> doubles(int32_t m, int32_t p) {
    int32_t e[2] = {m, p};
    int32_t words = C_mgqry_getdleng(e);
    std::vector<double> d(static_cast<size_t>(words / 2));
    if (!d.empty()) C_mgqry_retrve(e, static_cast<int32_t>(d.size()), 0, d.data());
    return d;
  }
  // The box of an element from its data, as the store's area questions define it.
  static Box box_of(int32_t m, int32_t p) {
    int32_t e[2] = {m, p};
    const int32_t gt = C_mgqry_getgt(e), sgt = C_mgqry_getsgt(e);
    const std::vector<double> d = doubles(m, p);
    Box r{{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};
    auto take = [&](double x, double y) {
      r.b[0] = std::min(r.b[0], x), r.b[1] = std::min(r.b[1], y);
      r.b[2] = std::max(r.b[2], x), r.b[3] = std::max(r.b[3], y);
    };
    if (gt == 1) take(d[0], d[1]);
    else if (gt == 2)
      for (double u : {d[3], d[4]}) take(d[2] * d[0] + u * d[1], d[2] * d[1] - u * d[0]);
    else if (gt == 3) take(d[0] - d[2], d[1] - d[2]), take(d[0] + d[2], d[1] + d[2]);
    else if (gt == 15 && sgt == 3)
      for (size_t i = 4; i + 1 < d.size(); i += 2) take(d[i], d[i + 1]);
    else if (gt == 15) r.everywhere = true;
    else if (gt == 21)
      for (int32_t i = 0; i < static_cast<int32_t>(d[0]); ++i) take(d[1 + 2 * i], d[2 + 2 * i]);
    else if (gt == 1000) {
      int32_t w[7];
      C_mgqry_retrve_l(e, 7, 0, w);
      double x, y;
      std::memcpy(&x, &w[3], 8);
      std::memcpy(&y, &w[5], 8);
      take(x, y);
    } else r.none = true;
    return r;
  }
  static V plain_answer(int32_t m, const double* q) {
    V out;
    int32_t prev[2] = {0, 0}, next[2];
    while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
      prev[0] = next[0], prev[1] = next[1];
      Box b = box_of(m, next[1]);
      if (b.none) continue;
      if (b.everywhere || (b.b[0] <= q[2] && q[0] <= b.b[2] && b.b[1] <= q[3] && q[1] <= b.b[3]))
        out.push_back(next[1]);
    }
    return out;
  }
  static V index_answer(const double* q) {
    int32_t count = -1;
    EXPECT_EQ(kq_store_boxelm(q, nullptr, 0, &count), 0);
    V out(static_cast<size_t>(std::max(count, 0)));
    int32_t again = -1;
    EXPECT_EQ(kq_store_boxelm(q, out.data(), count, &again), 0);
    EXPECT_EQ(again, count);
    return out;
  }
};

TEST_F(StoreExtent, BoxQuestionsAgreeWithAPlainScanUnderRandomPrograms) {
  int32_t m = open_model();
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> u(-100, 100);
  V alive;
  auto any = [&]() { return alive[rng() % alive.size()]; };
  auto make = [&]() {
    El e;
    const int kind = static_cast<int>(rng() % 8);
    const double x = u(rng), y = u(rng);
    if (kind == 0) e = make_point(x, y);
    else if (kind == 1) e = make_line(x, y, x + u(rng) / 4, y + u(rng) / 4);
    else if (kind == 2) e = make_circle(x, y, std::fabs(u(rng)) / 10 + 0.1, 0.5, 2.0);
    else if (kind == 3) e = make_doubles(15, {1, 0, 3, 1, x, y, x + 3, y - 2, x + 5, y + 1, x + 1, y + 4}, 3);
    else if (kind == 4) e = make_doubles(21, {3, x, y, x - 2, y + 7, x + 4, y + 1});
    else if (kind == 5) {
      std::vector<int32_t> w(10, 0);
      std::memcpy(&w[3], &x, 8);
      std::memcpy(&w[5], &y, 8);
      const int32_t t[8] = {1000, 0, 1, 0, 0, 0, 0, 0};
      int32_t st = -1, scratch = 0;
      C_mgcrt_stoelm_l(t, 10, w.data(), &scratch, e.ep(), &st);
    } else if (kind == 6) e = make_doubles(15, {0, 0, 0, 0, 5, 0, 0, 0, 0, 0}, 2);  // an offset curve
    else e = make_doubles(3005, {0, 0, 1, 0, 1});  // a view: no box
    if (e.p != 0) alive.push_back(e.p);
  };
  for (int k = 0; k < 40; ++k) make();
  for (int step = 0; step < 1500; ++step) {
    const int op = static_cast<int>(rng() % 10);
    int32_t st = -1;
    if (op < 3 || alive.empty()) {
      make();
    } else if (op == 3) {
      // A data change: a point or line moved by its own doubles.
      int32_t p = any();
      El e{m, p};
      std::vector<double> d = doubles(m, p);
      int32_t gt = C_mgqry_getgt(e.ep());
      if (gt == 1 || gt == 3) {
        d[0] = u(rng);
        ASSERT_EQ(C_mgrpl_replce(e.ep(), 1, 0, d.data()), 0);
      } else if (gt == 2) {
        d[2] = u(rng);
        ASSERT_EQ(C_mgrpl_replce(e.ep(), 1, 2, &d[2]), 0);
      }
    } else if (op == 4) {
      El e{m, any()};
      const double from[5] = {0, 0, 1, 0, 1}, to[5] = {u(rng) / 10, u(rng) / 10, std::cos(1.0), std::sin(1.0), 1.5};
      C_geom_telem(from, to, e.ep());
    } else if (op == 5) {
      El e{m, any()}, out;
      const double from[5] = {0, 0, 1, 0, 1}, to[5] = {u(rng) / 10, 0, 1, 0, 1};
      C_mgrpl_trelem(131, from, to, e.ep(), out.ep(), &st);
      if (st == 0 && out.p != 0) alive.push_back(out.p);
    } else if (op == 6 || op == 7) {
      size_t i = rng() % alive.size();
      El e{m, alive[i]};
      C_mgers_erasee(e.ep(), &st);
      ASSERT_EQ(st, 0);
      alive.erase(alive.begin() + static_cast<long>(i));
    } else if (op == 8) {
      // Erasure in place, as a direct writer does it.
      size_t i = rng() % alive.size();
      int32_t p = alive[i];
      El e{m, p};
      if (C_mgqry_getgt(e.ep()) == 3005) continue;
      int32_t* h = kq_md_area(m, 0);
      int32_t d = h[p - 1 + 7];
      if (d) kq_md_area(m, 1)[d] = 0;
      h[p - 1] = MODEL.w[3];
      for (int k = 1; k < 12; ++k) h[p - 1 + k] = 0;
      MODEL.w[3] = p;
      alive.erase(alive.begin() + static_cast<long>(i));
    } else {
      // The areas written wholesale (a restore): the index is built again from them.
      kq_md_touch(m);
    }
    ASSERT_EQ(kq_store_check(m), 0) << kq_store_check_reason() << " at step " << step;
    for (int k = 0; k < 3; ++k) {
      double q[4] = {u(rng), u(rng), 0, 0};
      q[2] = q[0] + std::fabs(u(rng)) / (k == 0 ? 1 : 8);
      q[3] = q[1] + std::fabs(u(rng)) / (k == 0 ? 1 : 8);
      if (step % 7 == 0) C_mgoper_sttrvs(2, 4, 0, 0, 0, 0, 0, 0, 0);  // lines and curves only
      ASSERT_EQ(index_answer(q), plain_answer(m, q)) << "step " << step << " box " << k;
      if (step % 7 == 0) C_mgoper_rstrvs();
    }
  }
}

TEST_F(StoreExtent, ABoxQuestionNeedsACurrentModelAndAFiniteBox) {
  int32_t count = -1;
  const double q[4] = {0, 0, 1, 1};
  EXPECT_EQ(kq_store_boxelm(q, nullptr, 0, &count), 1) << "no current model";
  open_model();
  El p = make_point(0.5, 0.5);
  const double nan_box[4] = {0, NAN, 1, 1};
  EXPECT_EQ(kq_store_boxelm(nan_box, nullptr, 0, &count), 1);
  EXPECT_EQ(kq_store_boxelm(nullptr, nullptr, 0, &count), 1);
  const double reversed[4] = {1, 1, 0, 0};
  int32_t out[2] = {0, 0};
  ASSERT_EQ(kq_store_boxelm(reversed, out, 2, &count), 0);
  EXPECT_EQ(count, 1) << "either corner order";
  EXPECT_EQ(out[0], p.p);
}

}  // namespace
