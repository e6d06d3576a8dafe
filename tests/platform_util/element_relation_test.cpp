// The relation of two multi-lines over shapes made without a store: the shortest
// distance against every pair of segments taken one by one, the nearest points on the
// chains at that distance, and the pair chosen among equally near ones (parallel
// chains) the first one in the chains' order, on long chains where the sweep passes
// over most pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/util/element_relation.h"

namespace {

using kq::relation::relate;
using kq::relation::Shape;

double point_segment(double px, double py, const double* a, const double* b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - a[0]) * dx + (py - a[1]) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - a[0] - t * dx, py - a[1] - t * dy);
}

// The shortest distance of two chains that do not cross: the least over every pair of
// segments of the distances from the ends of each to the other.
double brute_distance(const std::vector<double>& p, const std::vector<double>& q) {
  double best = HUGE_VAL;
  for (size_t i = 0; i + 3 < p.size(); i += 2)
    for (size_t j = 0; j + 3 < q.size(); j += 2) {
      best = std::min({best, point_segment(p[i], p[i + 1], &q[j], &q[j + 2]),
                       point_segment(p[i + 2], p[i + 3], &q[j], &q[j + 2]),
                       point_segment(q[j], q[j + 1], &p[i], &p[i + 2]),
                       point_segment(q[j + 2], q[j + 3], &p[i], &p[i + 2])});
    }
  return best;
}

// Distance from a point to a chain.
double to_chain(const double* pt, const std::vector<double>& c) {
  double best = HUGE_VAL;
  for (size_t j = 0; j + 3 < c.size(); j += 2) best = std::min(best, point_segment(pt[0], pt[1], &c[j], &c[j + 2]));
  return best;
}

std::vector<double> walk(int n, double lift, double spread, unsigned seed, bool rightwards) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> step(0.2, 1.0), wobble(-1.0, 1.0), any(-50, 50);
  std::vector<double> xy;
  double x = 0, y = lift;
  for (int i = 0; i <= n; ++i) {
    if (rightwards) {
      xy.insert(xy.end(), {x, y});
      x += step(rng);
      y = std::clamp(y + wobble(rng), lift - spread, lift + spread);
    } else {
      xy.insert(xy.end(), {any(rng), lift + spread * wobble(rng)});
    }
  }
  return xy;
}

TEST(ElementRelation, ShortestDistanceOfApartChainsAsEveryPairGivesIt) {
  struct Case {
    int n;
    double lift, spread;
    bool rightwards;
  };
  const Case cases[] = {
      {1, 12.5, 5, true},   {2, 12.5, 5, true},      {50, 12.5, 5, true},   {500, 12.5, 5, true},
      {2000, 10.5, 5, true}, {300, 3, 1, true},      {200, 40, 5, false},   // zigzags across the plan
      {1500, 11, 5, true},  {400, 10.000001, 5, true},  // almost touching
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    Shape a, b;
    a.points = walk(c.n, 0, c.spread, seed++, c.rightwards);
    b.points = walk(c.n, c.lift, c.spread, seed++, c.rightwards);
    double d = -1, p1[2] = {0, 0}, p2[2] = {0, 0};
    ASSERT_EQ(relate(a, b, nullptr, nullptr, &d, p1, p2), 0) << c.n << " " << c.lift;
    const double want = brute_distance(a.points, b.points);
    EXPECT_NEAR(d, want, 1e-12 * (1 + want)) << c.n << " " << c.lift;
    EXPECT_NEAR(std::hypot(p1[0] - p2[0], p1[1] - p2[1]), d, 1e-9);
    EXPECT_LT(to_chain(p1, a.points), 1e-9);
    EXPECT_LT(to_chain(p2, b.points), 1e-9);
  }
}

// Parallel chains are equally near everywhere: the pair given is the first met in the
// chains' order, from the first segments of both: a's start over its foot on b when b
// starts level with a, else a's first segment's end over b.
TEST(ElementRelation, AmongEquallyNearPairsTheFirstInChainOrder) {
  struct Case {
    double shift;  // of b along x
    int n;
    double x;  // of the pair given
  };
  const Case cases[] = {{0, 10, 0}, {0, 2000, 0}, {0.5, 10, 1}, {0.25, 3000, 1}};
  for (const Case& c : cases) {
    Shape a, b;
    for (int i = 0; i <= c.n; ++i) {
      a.points.insert(a.points.end(), {static_cast<double>(i), 0});
      b.points.insert(b.points.end(), {i + c.shift, 2});
    }
    double d = -1, p1[2] = {0, 0}, p2[2] = {0, 0};
    ASSERT_EQ(relate(a, b, nullptr, nullptr, &d, p1, p2), 0);
    EXPECT_EQ(d, 2);
    const double x = c.x;
    EXPECT_EQ(p1[0], x) << c.shift << " " << c.n;
    EXPECT_EQ(p1[1], 0);
    EXPECT_EQ(p2[0], x);
    EXPECT_EQ(p2[1], 2);
  }
}

}  // namespace
