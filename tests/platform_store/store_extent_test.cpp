// The index of element extents against a plain scan: random models under random
// creations, data changes, moves, copies, erasures, erasures in place and restores of
// the model's areas; every box question answered by kq_store_boxelm is the class walk's
// elements whose boxes (computed here from their data) meet the box, in walk order; every
// segment question the elements whose boxes GEOS finds within the distance of the
// segment; every nearest question the first elements of the walk sorted by the
// distance of their boxes (a stable sort: equal distances in walk order).
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "kq/kqmlt.h"
#include "kq/kqvmi_erase.h"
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
      if (!std::isfinite(x) || !std::isfinite(y)) r.everywhere = true;  // a box not finite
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
  // Every element of the class walk that has a box, with its box, in walk order.
  template <typename F>
  static void each_boxed(int32_t m, F&& f) {
    int32_t prev[2] = {0, 0}, next[2];
    while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
      prev[0] = next[0], prev[1] = next[1];
      Box b = box_of(m, next[1]);
      if (!b.none) f(next[1], b);
    }
  }
  static V plain_answer(int32_t m, const double* q) {
    V out;
    each_boxed(m, [&](int32_t p, const Box& b) {
      if (b.everywhere || (b.b[0] <= q[2] && q[0] <= b.b[2] && b.b[1] <= q[3] && q[1] <= b.b[3]))
        out.push_back(p);
    });
    return out;
  }
  // The walk's elements whose boxes GEOS finds within pad of the segment.
  static V plain_segment(GEOSContextHandle_t g, int32_t m, const double* s, double pad) {
    auto shape = [&](double x1, double y1, double x2, double y2) {
      GEOSCoordSequence* cs;
      if (x1 == x2 && y1 == y2) return GEOSGeom_createPointFromXY_r(g, x1, y1);
      if (x1 == x2 || y1 == y2) {
        cs = GEOSCoordSeq_create_r(g, 2, 2);
        GEOSCoordSeq_setXY_r(g, cs, 0, x1, y1);
        GEOSCoordSeq_setXY_r(g, cs, 1, x2, y2);
        return GEOSGeom_createLineString_r(g, cs);
      }
      return GEOSGeom_createRectangle_r(g, x1, y1, x2, y2);
    };
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g, 2, 2);
    GEOSCoordSeq_setXY_r(g, cs, 0, s[0], s[1]);
    GEOSCoordSeq_setXY_r(g, cs, 1, s[2], s[3]);
    GEOSGeometry* seg = GEOSGeom_createLineString_r(g, cs);
    V out;
    each_boxed(m, [&](int32_t p, const Box& b) {
      bool near = b.everywhere;
      if (!near) {
        GEOSGeometry* box = shape(b.b[0], b.b[1], b.b[2], b.b[3]);
        double d = 0;
        EXPECT_EQ(GEOSDistance_r(g, seg, box, &d), 1);
        near = d <= pad;
        GEOSGeom_destroy_r(g, box);
      }
      if (near) out.push_back(p);
    });
    GEOSGeom_destroy_r(g, seg);
    return out;
  }
  static V index_segment(const double* s, double pad) {
    int32_t count = -1;
    EXPECT_EQ(kq_store_segelm(0, s, pad, nullptr, 0, &count), 0);
    V out(static_cast<size_t>(std::max(count, 0)));
    EXPECT_EQ(kq_store_segelm(0, s, pad, out.data(), count, &count), 0);
    return out;
  }
  // The first k of the walk's elements, stably sorted by their boxes' squared distance
  // from the point ("everywhere" at 0).
  static V plain_nearest(int32_t m, const double* pt, int32_t k) {
    std::vector<std::pair<double, int32_t>> all;
    each_boxed(m, [&](int32_t p, const Box& b) {
      double d = 0;
      if (!b.everywhere) {
        const double dx = std::max({b.b[0] - pt[0], 0.0, pt[0] - b.b[2]});
        const double dy = std::max({b.b[1] - pt[1], 0.0, pt[1] - b.b[3]});
        d = dx * dx + dy * dy;
      }
      all.push_back({d, p});
    });
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    V out;
    for (size_t i = 0; i < all.size() && static_cast<int32_t>(i) < k; ++i) out.push_back(all[i].second);
    return out;
  }
  static V index_nearest(const double* pt, int32_t k) {
    V out(static_cast<size_t>(k));
    int32_t count = -1;
    EXPECT_EQ(kq_store_nearelm(0, pt, k, out.data(), &count), 0);
    out.resize(static_cast<size_t>(std::max(count, 0)));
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
  GEOSContextHandle_t g = GEOS_init_r();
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
      // A segment (every fifth a vertical ray far up, every seventh a point) with a
      // distance, and the nearest elements to a point.
      double s[4] = {q[0], q[1], q[2] - u(rng) / 3, q[3] - u(rng) / 3};
      if (step % 5 == k) s[2] = s[0], s[3] = 254000.0;
      if (step % 7 == k + 1) s[2] = s[0], s[3] = s[1];
      const double pad = k == 0 ? 0.0 : std::fabs(u(rng)) / 20;
      ASSERT_EQ(index_segment(s, pad), plain_segment(g, m, s, pad)) << "step " << step << " segment " << k;
      const int32_t nearest = 1 + static_cast<int32_t>(rng() % 9);
      ASSERT_EQ(index_nearest(q, nearest), plain_nearest(m, q, nearest)) << "step " << step << " nearest " << k;
      if (step % 7 == 0) C_mgoper_rstrvs();
    }
    // The box one element is filed under, and the same question in the named model.
    if (!alive.empty()) {
      const El e{m, any()};
      const Box want = box_of(m, e.p);
      double b[4] = {0, 0, 0, 0};
      const int32_t r = kq_store_elmbox(e.ep(), b);
      EXPECT_EQ(r, want.none ? 1 : want.everywhere ? 2 : 0) << "step " << step;
      if (r == 0) {
        EXPECT_EQ(std::vector<double>(b, b + 4), std::vector<double>(want.b, want.b + 4));
      }
      const double q[4] = {-50, -50, 50, 50};
      int32_t c1 = -1, c2 = -2;
      kq_store_boxelm(q, nullptr, 0, &c1);
      EXPECT_EQ(kq_store_mboxelm(m, q, nullptr, 0, &c2), 0);
      EXPECT_EQ(c1, c2);
    }
  }
  GEOS_finish_r(g);
}

// Polylines grown point by point (as the section outline grows), at the end, at a point
// boundary inside, by words that split a point, in the stored range; their counts written
// in place; points deleted; coordinates of either zero and not finite now and then; other
// elements made and erased beside them. The index files a polyline's new points alone when
// that gives the box the whole data give; the checker compares every filed box word for
// word with the box of the data, and every question must be the plain scan's.
TEST_F(StoreExtent, BoxQuestionsAgreeWithAPlainScanWhilePolylinesGrow) {
  int32_t m = open_model();
  std::mt19937 rng(20261218);
  std::uniform_real_distribution<double> u(-100, 100);
  V lines, others;
  // Half the polylines keep to positive coordinates, so the zeros of their room (the two
  // points after the last one) are their lower bounds and a new -0 meets them.
  auto coordinate = [&](int32_t p) {
    const unsigned pick = rng() % 40;
    if (pick == 0) return 0.0;
    if (pick < 3) return -0.0;
    if (pick == 3) return HUGE_VAL;
    return p % 24 == 1 ? std::fabs(u(rng)) : u(rng);
  };
  for (int k = 0; k < 6; ++k) lines.push_back(make_doubles(15, {1, 0, 0, 1, 0, 0, 0, 0}, 3).p);
  for (int k = 0; k < 20; ++k) others.push_back(make_point(u(rng), u(rng)).p);
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(rng() % 20);
    El e{m, lines[rng() % lines.size()]};
    const int32_t words = C_mgqry_getdleng(e.ep());
    int32_t st = -1;
    if (op < 10) {
      // Whole points at a point boundary: mostly after the last one (before the room).
      const int32_t points = (words - 8) / 4;
      const int32_t at = op < 7 ? std::max(points - 2, 0) : static_cast<int32_t>(rng() % (points + 1));
      const int32_t n = 1 + static_cast<int32_t>(rng() % 3);
      std::vector<double> add(2 * static_cast<size_t>(n));
      for (double& v : add) v = coordinate(e.p);
      ASSERT_EQ(C_mgrpl_insdat(e.ep(), 4 * n, 8 + 4 * at, reinterpret_cast<const int32_t*>(add.data()), &st), 0);
    } else if (op < 12) {
      // Words that do not make whole points, or land in the stored range.
      const int32_t n = 1 + static_cast<int32_t>(rng() % 5);
      const int32_t at = static_cast<int32_t>(rng() % (words + 1));
      std::vector<int32_t> add(static_cast<size_t>(n), static_cast<int32_t>(rng() % 7));
      ASSERT_EQ(C_mgrpl_insdat(e.ep(), n, at, add.data(), &st), 0);
    } else if (op < 15) {
      // The point count, or a point, written in place.
      const double v = op == 14 ? coordinate(e.p) : static_cast<double>(rng() % 50);
      const int32_t at = op == 14 ? static_cast<int32_t>(rng() % (words / 2)) : 2;
      ASSERT_EQ(C_mgrpl_replce(e.ep(), 1, at, &v), 0);
    } else if (op == 15 && words > 12) {
      const int32_t at = 8 + static_cast<int32_t>(rng() % static_cast<uint32_t>(words - 11));
      ASSERT_EQ(C_mgers_deldat(e.ep(), std::min(4, words - at), at), 0);
    } else if (op == 16) {
      others.push_back(make_point(u(rng), u(rng)).p);
    } else if (op == 17 && others.size() > 1) {
      const size_t i = rng() % others.size();
      El o{m, others[i]};
      C_mgers_erasee(o.ep(), &st);
      others.erase(others.begin() + static_cast<long>(i));
    } else if (op == 18 && step % 50 == 0) {
      kq_md_touch(m);  // built again from the areas
    } else if (op == 19 && step % 10 == 0) {
      // A polyline erased and a new one begun in its place.
      C_mgers_erasee(e.ep(), &st);
      std::replace(lines.begin(), lines.end(), e.p, make_doubles(15, {1, 0, 0, 1, 0, 0, 0, 0}, 3).p);
    }
    if (step % 3 != 0) continue;  // the box filed between questions too
    ASSERT_EQ(kq_store_check(m), 0) << kq_store_check_reason() << " at step " << step;
    double q[4] = {u(rng), u(rng), 0, 0};
    q[2] = q[0] + std::fabs(u(rng)) / 4;
    q[3] = q[1] + std::fabs(u(rng)) / 4;
    ASSERT_EQ(index_answer(q), plain_answer(m, q)) << "step " << step;
    const El l{m, lines[rng() % lines.size()]};
    const Box want = box_of(m, l.p);
    double b[4] = {0, 0, 0, 0};
    const int32_t r = kq_store_elmbox(l.ep(), b);
    ASSERT_EQ(r, want.none ? 1 : want.everywhere ? 2 : 0) << "step " << step;
    if (r == 0) {
      ASSERT_EQ(std::vector<double>(b, b + 4), std::vector<double>(want.b, want.b + 4)) << "step " << step;
    }
  }
}

// The nearest question takes the tree's values in batches: answers that need more than
// the first batch (a run of equal distances longer than it, points near the question
// skipped under the classes in force, elements erased near it) agree with the plain scan.
TEST_F(StoreExtent, NearestAnswersPastTheTreesFirstBatchAgreeWithAPlainScan) {
  int32_t m = open_model();
  std::mt19937 rng(84);
  std::uniform_real_distribution<double> u(-1000, 1000), turn(0, 3.14159);
  V near_points, through;
  for (int k = 0; k < 300; ++k) {  // lines through the origin: all at distance 0
    const double a = turn(rng);
    through.push_back(make_line(-5 * std::cos(a), -5 * std::sin(a), 5 * std::cos(a), 5 * std::sin(a)).p);
  }
  for (int k = 0; k < 400; ++k) near_points.push_back(make_point(50 + k * 0.01, 50).p);  // a cluster of points
  for (int k = 0; k < 2000; ++k) {
    const double x = u(rng), y = u(rng);
    make_line(x, y, x + 1, y + 1);
  }
  const double origin[2] = {0, 0}, cluster[2] = {50, 50};
  for (int32_t k : {1, 20, 64, 65, 299, 300, 301, 700})
    ASSERT_EQ(index_nearest(origin, k), plain_nearest(m, origin, k)) << "origin, nearest " << k;
  C_mgoper_sttrvs(2, 4, 0, 0, 0, 0, 0, 0, 0);  // lines and curves only: the cluster's points are passed over
  for (int32_t k : {1, 9, 100})
    ASSERT_EQ(index_nearest(cluster, k), plain_nearest(m, cluster, k)) << "cluster under classes, nearest " << k;
  C_mgoper_rstrvs();
  for (size_t i = 0; i < 350; ++i) {
    int32_t st = -1;
    const int32_t e[2] = {m, near_points[i]};
    C_mgers_erasee(e, &st);
    ASSERT_EQ(st, 0);
  }
  for (int32_t k : {1, 50, 60})
    ASSERT_EQ(index_nearest(cluster, k), plain_nearest(m, cluster, k)) << "cluster after erasures, nearest " << k;
  // Filed after the tree was built, fewer than an eighth of it: these wait beside the
  // packed tree, whose nearest values the question takes in batches too.
  for (int k = 0; k < 300; ++k) {
    const double a = turn(rng);
    make_line(-200 - 5 * std::cos(a), -5 * std::sin(a), -200 + 5 * std::cos(a), 5 * std::sin(a));
  }
  const double beside[2] = {-200, 0};
  for (int32_t k : {1, 17, 64, 65, 299, 300, 301, 700})
    ASSERT_EQ(index_nearest(beside, k), plain_nearest(m, beside, k)) << "filed since, nearest " << k;
}

// Questions right after elements were filed one by one in bursts (fewer than the 256 the
// index keeps beside its tree, more than an eighth of the tree, more than half of it),
// right after the model was filed as a drawing image, and right after that image was read
// into a new model (whose index is built from the areas read); some bursts pile their
// elements on one spot or one vertical, so that the tree's curve order meets boxes alike
// and a plan of no width. Every answer must be the plain scan's.
TEST_F(StoreExtent, BoxQuestionsAgreeWithAPlainScanAfterFilingAndReadingAnImage) {
  int32_t m = open_model();
  GEOSContextHandle_t g = GEOS_init_r();
  std::mt19937 rng(20261219);
  std::uniform_real_distribution<double> u(-100, 100);
  V alive;
  auto make = [&](int shape) {
    const double x = shape == 1 ? 5.0 : shape == 2 ? 7.5 : u(rng), y = shape == 2 ? -2.5 : u(rng);
    const unsigned kind = rng() % 10;
    El e;
    if (shape == 2 || kind < 3) e = make_point(x, y);
    else if (kind < 6) e = make_line(x, y, x + u(rng) / 20, y + u(rng) / 20 + 0.01);
    else if (kind < 8) e = make_circle(x, y, std::fabs(u(rng)) / 50 + 0.1);
    else if (kind == 8) e = make_doubles(15, {1, 0, 3, 1, x, y, x + 3, y - 2, x + 5, y + 1, x + 1, y + 4}, 3);
    else e = make_doubles(15, {0, 0, 0, 0, 5, 0, 0, 0, 0, 0}, 2);  // an offset curve: everywhere
    if (e.p != 0) alive.push_back(e.p);
  };
  auto ask = [&](const char* when, int round) {
    ASSERT_EQ(kq_store_check(m), 0) << kq_store_check_reason() << " " << when << " " << round;
    for (int k = 0; k < 4; ++k) {
      double q[4] = {u(rng), u(rng), 0, 0};
      q[2] = q[0] + std::fabs(u(rng)) / (k == 0 ? 2 : 20);
      q[3] = q[1] + std::fabs(u(rng)) / (k == 0 ? 2 : 20);
      if (k == 3) q[0] = 4, q[1] = -3, q[2] = 8, q[3] = 0;  // the piles
      ASSERT_EQ(index_answer(q), plain_answer(m, q)) << when << " " << round << " box " << k;
      const int32_t nearest = 1 + static_cast<int32_t>(rng() % 12);
      ASSERT_EQ(index_nearest(q, nearest), plain_nearest(m, q, nearest)) << when << " " << round << " nearest " << k;
      if (k == 0) {
        const double s[4] = {q[0], q[1], q[2] + u(rng) / 4, q[3] - u(rng) / 4};
        ASSERT_EQ(index_segment(s, 0.5), plain_segment(g, m, s, 0.5)) << when << " " << round << " segment";
      }
    }
  };
  const int bursts[] = {600, 100, 300, 2500, 40, 900, 3000, 280, 10};
  int round = 0;
  for (int n : bursts) {
    const int shape = round % 3 == 2 ? 1 + round / 3 % 2 : 0;
    for (int k = 0; k < n; ++k) {
      make(k % 4 == 0 ? 0 : shape);
      // Some erased and changed on the way, so that values left behind stand in the tree.
      if (k % 9 == 4 && !alive.empty()) {
        const size_t i = rng() % alive.size();
        El e{m, alive[i]};
        int32_t st = -1;
        C_mgers_erasee(e.ep(), &st);
        ASSERT_EQ(st, 0);
        alive.erase(alive.begin() + static_cast<long>(i));
      } else if (k % 9 == 7 && !alive.empty()) {
        El e{m, alive[rng() % alive.size()]};
        const double from[5] = {0, 0, 1, 0, 1}, to[5] = {u(rng) / 10, u(rng) / 10, 1, 0, 1};
        C_geom_telem(from, to, e.ep());
      }
    }
    ask("after filing", round);
    ask("asked again", round);
    // The model filed as a drawing image, then the image read into a new model.
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    ASSERT_EQ(kq_dwg_encode(m, &bytes, &length), 0);
    ask("after writing the image", round);
    int32_t read = 0;
    const int32_t status = kq_dwg_decode(bytes, length, &read);
    std::free(bytes);
    ASSERT_EQ(status, 0);
    C_mltmi_miclos(m);
    m = read;
    C_mltmi_micrnt(m);
    ask("after reading the image", round);
    ++round;
  }
  GEOS_finish_r(g);
}

// An element moved away and back between questions is filed again under the box the tree
// still holds for it, and that box goes into the tree a second time with the next batch of
// changes: a nearest question must count it once, or the k-th nearest is cut short (here
// the others near it lie in the same batches).
TEST_F(StoreExtent, ANearestQuestionCountsAnElementFiledTwiceUnderOneBoxOnce) {
  const int32_t m = open_model();
  V points;
  for (int k = 0; k < 3000; ++k) points.push_back(make_point(k % 60, k / 60).p);
  const double at[4] = {501.2, 502.1, 501.2, 502.1};
  auto move = [&](int32_t p, double x, double y) {
    El e{m, p};
    const double d[2] = {x, y};
    ASSERT_EQ(C_mgrpl_replce(e.ep(), 2, 0, d), 0);
  };
  auto others = [&](int round) {
    for (int k = 1; k <= 300; ++k) move(points[static_cast<size_t>(100 + k)], 500.0 + k, 500.0 + round);
    ASSERT_EQ(index_nearest(at, 1).size(), 1u);  // a question: the changes go into the tree
  };
  // The first question loads the tree; the batches after it go in beside it.
  ASSERT_EQ(index_nearest(at, 1).size(), 1u);
  move(points[0], at[0], at[1]);
  others(0);
  move(points[0], 900, 900);
  others(1);
  move(points[0], at[0], at[1]);  // back under the box the tree still holds
  others(2);
  for (int32_t k : {2, 3, 5}) {
    ASSERT_EQ(index_nearest(at, k), plain_nearest(m, at, k)) << k;
    ASSERT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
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
  // The other questions refuse what is not finite and a model not loaded.
  const double seg[4] = {0, 0, 1, NAN};
  EXPECT_EQ(kq_store_segelm(0, seg, 0, nullptr, 0, &count), 1);
  EXPECT_EQ(kq_store_segelm(0, q, NAN, nullptr, 0, &count), 1);
  EXPECT_EQ(kq_store_segelm(999, q, 0, nullptr, 0, &count), 1);
  EXPECT_EQ(kq_store_nearelm(0, nan_box, 1, out, &count), 1);
  EXPECT_EQ(kq_store_nearelm(0, q, -1, out, &count), 1);
  EXPECT_EQ(kq_store_nearelm(0, q, 0, out, &count), 0);
  EXPECT_EQ(count, 0);
  const int32_t gone[2] = {p.m, p.p + 12};
  double b[4];
  EXPECT_EQ(kq_store_elmbox(gone, b), 1) << "no element there";
}

}  // namespace
