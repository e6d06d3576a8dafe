// The relation of two multi-lines over shapes made without a store: the shortest
// distance against every pair of segments taken one by one, the nearest points on the
// chains at that distance, and the pair chosen among equally near ones (parallel
// chains) the first one in the chains' order, on long chains where the sweep passes
// over most pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqvmi.h"
#include "platform/util/element_relation.h"
#include "tests/kqmlt/model_fixture.h"

namespace {

using kq::relation::relate;
using kq::relation::Shape;

// The relation of two chains as it was computed before the one-call read and the sorted
// chains' shortcut: the test's oracle, kept word for word (chains only; arcs are read
// the same way as before, which the store comparison below checks).
namespace former {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Pt {
  double x, y;
};

Pt sub(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
double cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }
double dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
double dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The point of segment a-b nearest p.
Pt foot_on_segment(Pt p, Pt a, Pt b) {
  const Pt d = sub(b, a);
  const double l2 = dot(d, d);
  if (l2 <= 0) return a;
  double t = dot(sub(p, a), d) / l2;
  t = std::clamp(t, 0.0, 1.0);
  return {a.x + t * d.x, a.y + t * d.y};
}

struct Best {
  double d = kInf;
  Pt q1{0, 0}, q2{0, 0};
  bool meets = false;
  double pick_sum = kInf;  // for ties at distance 0
  const double* picks = nullptr;

  // A candidate pair; at equal distance 0 the one nearer the picks wins, and a meeting
  // of straight pieces wins over a pair that is only at distance 0.
  void offer(double dd, Pt a, Pt b, bool meeting) {
    if (dd < d) {
      d = dd;
      q1 = a;
      q2 = b;
      meets = meeting;
      pick_sum = dd == 0 ? sum(a) : kInf;
      return;
    }
    if (dd == 0 && d == 0) {
      const double s = sum(a);
      if ((meeting && !meets) || (meeting == meets && s < pick_sum)) {
        q1 = a;
        q2 = b;
        meets = meeting;
        pick_sum = s;
      }
    }
  }
  double sum(Pt a) const {
    if (picks == nullptr) return 0;
    return std::hypot(a.x - picks[0], a.y - picks[1]) + std::hypot(a.x - picks[2], a.y - picks[3]);
  }
};

// Segment a1-a2 against b1-b2 (swapped: the roles of the two elements exchanged).
void segment_segment(Pt a1, Pt a2, Pt b1, Pt b2, Best& best, bool swapped) {
  const Pt r = sub(a2, a1), s = sub(b2, b1);
  const double den = cross(r, s);
  const double ra = std::hypot(r.x, r.y), sb = std::hypot(s.x, s.y);
  if (ra > 0 && sb > 0 && std::fabs(den) > 1e-14 * ra * sb) {
    const Pt w = sub(b1, a1);
    const double t = cross(w, s) / den, u = cross(w, r) / den;
    if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
      const Pt x{a1.x + t * r.x, a1.y + t * r.y};
      best.offer(0.0, x, x, true);
      return;
    }
  }
  auto offer = [&](Pt p, Pt q) {
    if (swapped) best.offer(dist(p, q), q, p, false);
    else best.offer(dist(p, q), p, q, false);
  };
  offer(a1, foot_on_segment(a1, b1, b2));
  offer(a2, foot_on_segment(a2, b1, b2));
  const Pt f1 = foot_on_segment(b1, a1, a2), f2 = foot_on_segment(b2, a1, a2);
  offer(f1, b1);
  offer(f2, b2);
}

// A chain of segments (a line is one; a point is a chain of one point, no segment).
struct Chain {
  std::vector<Pt> p;
};

struct Box {
  double x0, y0, x1, y1;
};

Box box_of(Pt a, Pt b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}; }

// Segments of b are taken in the order of their boxes' left edges, so that each segment
// of a meets only those whose boxes come within the best distance found so far along x
// (a box's width is at most the widest of b's); a pair whose boxes are further apart
// than the best distance is passed over. A pair at distance 0 still counts (the picks
// choose among them).
//
// The sorted segments of b also form runs of eight, each with the box of its eight: a
// run whose box lies further from a's segment than the best distance is passed over at
// once, since every pair in it would be (the run's box holds each of its boxes). Pairs
// are offered in the same order as one by one, so the same nearest pair is found.
void chain_chain(const Chain& a, const Chain& b, Best& best) {
  const size_t na = a.p.size() < 2 ? 1 : a.p.size() - 1;
  const size_t nb = b.p.size() < 2 ? 1 : b.p.size() - 1;
  auto end_of = [](const Chain& c, size_t i) { return c.p.size() < 2 ? c.p[0] : c.p[i + 1]; };
  // The working lists are kept from one question to the next: a chain of thousands of
  // segments then takes no fresh pages per question.
  struct Seg {
    Box box;
    size_t j;
  };
  thread_local std::vector<Seg> segs;
  thread_local std::vector<double> left;
  thread_local std::vector<Box> runs;
  segs.resize(nb);
  double widest = 0;
  for (size_t j = 0; j < nb; ++j) {
    segs[j] = {box_of(b.p[j], end_of(b, j)), j};
    widest = std::max(widest, segs[j].box.x1 - segs[j].box.x0);
  }
  std::sort(segs.begin(), segs.end(), [](const Seg& u, const Seg& v) { return u.box.x0 < v.box.x0; });
  left.resize(nb);
  for (size_t k = 0; k < nb; ++k) left[k] = segs[k].box.x0;
  constexpr size_t kRun = 8;
  runs.resize((nb + kRun - 1) / kRun);
  for (size_t r = 0; r < runs.size(); ++r) {
    Box& rb = runs[r];
    rb = segs[r * kRun].box;
    for (size_t k = r * kRun + 1; k < std::min(nb, (r + 1) * kRun); ++k) {
      const Box& bb = segs[k].box;
      rb = {std::min(rb.x0, bb.x0), std::min(rb.y0, bb.y0), std::max(rb.x1, bb.x1), std::max(rb.y1, bb.y1)};
    }
  }
  double bound = kInf;  // no pair nearer than this is passed over
  auto apart = [&best, &bound](const Box& u, const Box& v) {
    const double gx = std::max({0.0, u.x0 - v.x1, v.x0 - u.x1});
    const double gy = std::max({0.0, u.y0 - v.y1, v.y0 - u.y1});
    const double d = std::min(best.d, bound);
    return gx * gx + gy * gy > d * d;
  };
  // The first sorted segment whose left edge is not before x: found from the one found
  // for a's previous segment (neighbours along a chain start near each other), a binary
  // search when it lies further.
  size_t from = 0;
  auto first_at = [&](double x) {
    size_t k = from;
    for (int step = 0; step < 16; ++step) {
      if (k < nb && left[k] < x) ++k;
      else if (k > 0 && left[k - 1] >= x) --k;
      else return from = k;
    }
    return from = static_cast<size_t>(std::lower_bound(left.begin(), left.end(), x) - left.begin());
  };
  // The bound: the least distance from a point of a to the first point of a segment of
  // b beside it along x is that of two points of the elements, so no nearest pair lies
  // further (with room for rounding). Pairs further than the bound never win: passing
  // over them from the first segment of a on leaves the nearest pair found the same.
  double least2 = kInf, scale = 0;
  for (const Pt& q : a.p) {
    const size_t k = first_at(q.x);
    for (size_t c : {k, k - 1}) {
      if (c >= nb) continue;
      const Pt r = b.p[segs[c].j];
      least2 = std::min(least2, (q.x - r.x) * (q.x - r.x) + (q.y - r.y) * (q.y - r.y));
    }
    scale = std::max({scale, std::fabs(q.x), std::fabs(q.y)});
  }
  if (std::isfinite(least2) && std::isfinite(scale)) bound = std::sqrt(least2) * (1 + 1e-9) + 1e-12 * scale;
  from = 0;
  for (size_t i = 0; i < na; ++i) {
    const Pt a1 = a.p[i], a2 = end_of(a, i);
    const Box ba = box_of(a1, a2);
    size_t k = first_at(ba.x0 - std::min(best.d, bound) - widest);
    for (; k < nb && left[k] <= ba.x1 + std::min(best.d, bound); ++k) {
      if (k % kRun == 0 && apart(ba, runs[k / kRun])) {
        k += kRun - 1;
        continue;
      }
      if (apart(ba, segs[k].box)) continue;
      const size_t j = segs[k].j;
      segment_segment(a1, a2, b.p[j], end_of(b, j), best, false);
    }
  }
}


// 0 apart, 1 meeting, 3 an empty chain, as relate gives them for two chains.
int32_t relate(const Shape& s1, const Shape& s2, const double* pick1, const double* pick2, double* distance,
               double* point1, double* point2) {
  for (const Shape* s : {&s1, &s2})
    if (s->points.size() < 2) return 3;
  double picks[4] = {0, 0, 0, 0};
  Best best;
  if (pick1 != nullptr && pick2 != nullptr) {
    picks[0] = pick1[0], picks[1] = pick1[1], picks[2] = pick2[0], picks[3] = pick2[1];
    best.picks = picks;
  }
  auto chain = [](const Shape& s) {
    Chain c;
    for (size_t k = 0; k + 1 < s.points.size(); k += 2) c.p.push_back({s.points[k], s.points[k + 1]});
    return c;
  };
  chain_chain(chain(s1), chain(s2), best);
  if (!std::isfinite(best.d)) return 3;
  *distance = best.d;
  point1[0] = best.q1.x, point1[1] = best.q1.y;
  point2[0] = best.q2.x, point2[1] = best.q2.y;
  return best.meets ? 1 : 0;
}

}  // namespace former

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

// The bits of a result, so that equal means the same double (a zero's sign too).
struct Answer {
  int32_t status = -1;
  uint64_t d = 0, q[4] = {0, 0, 0, 0};
  bool operator==(const Answer&) const = default;
};
uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
template <class F>
Answer answer(F&& f) {
  double d = -1, p1[2] = {-1, -1}, p2[2] = {-1, -1};
  Answer a;
  a.status = f(&d, p1, p2);
  if (a.status == 0 || a.status == 1) a.d = bits(d), a.q[0] = bits(p1[0]), a.q[1] = bits(p1[1]), a.q[2] = bits(p2[0]), a.q[3] = bits(p2[1]);
  return a;
}

// A chain of n segments of the kind: walks going right or left (their left edges in
// order or in reverse), zigzags across the plan, and points of a small integer grid,
// full of equal edges and equally near pairs.
std::vector<double> chain_of(int kind, int n, double lift, std::mt19937& rng) {
  std::uniform_real_distribution<double> step(0.2, 1.0), wobble(-1.0, 1.0), any(-20, 20);
  std::uniform_int_distribution<int> cell(0, 6);
  std::vector<double> xy;
  double x = 0, y = lift;
  for (int i = 0; i <= n; ++i) {
    switch (kind) {
      case 0: xy.insert(xy.end(), {x, y}), x += step(rng), y = std::clamp(y + wobble(rng), lift - 5, lift + 5); break;
      case 1: xy.insert(xy.end(), {-x, y}), x += step(rng), y = std::clamp(y + wobble(rng), lift - 5, lift + 5); break;
      case 2: xy.insert(xy.end(), {any(rng), lift + 5 * wobble(rng)}); break;
      default: xy.insert(xy.end(), {static_cast<double>(cell(rng)), lift + cell(rng)}); break;
    }
  }
  return xy;
}

// Random pairs of chains of every kind, apart and crossing, with and without picks:
// status, distance and both points to the bit as the former sweep gave them.
TEST(ElementRelation, RandomPairsGiveWhatTheFormerSweepGave) {
  struct Case {
    int kind_a, kind_b, n;
    double lift;
  };
  const Case cases[] = {
      {0, 0, 300, 12.5}, {0, 0, 1000, 10.5}, {1, 1, 300, 12.5}, {0, 1, 200, 3},  {1, 0, 200, 0},
      {2, 2, 150, 40},   {2, 0, 200, 2},     {0, 2, 200, 8},    {3, 3, 40, 0},   {3, 3, 25, 7},
      {3, 0, 30, 2},     {0, 3, 30, 1},      {1, 3, 30, 4},     {0, 0, 1, 3},    {3, 3, 1, 1},
  };
  std::mt19937 rng(88);
  std::uniform_real_distribution<double> where(-10, 30);
  int32_t pairs = 0, meeting = 0;
  for (const Case& c : cases)
    for (int round = 0; round < 8; ++round) {
      Shape a, b;
      a.points = chain_of(c.kind_a, c.n, 0, rng);
      b.points = chain_of(c.kind_b, round % 4 == 3 ? 0 : c.n, c.lift, rng);  // a point now and then
      const double picks[4] = {where(rng), where(rng), where(rng), where(rng)};
      const bool picked = round % 2 == 1;
      const Answer want = answer([&](double* d, double* p1, double* p2) {
        return former::relate(a, b, picked ? picks : nullptr, picked ? picks + 2 : nullptr, d, p1, p2);
      });
      const Answer got = answer([&](double* d, double* p1, double* p2) {
        return relate(a, b, picked ? picks : nullptr, picked ? picks + 2 : nullptr, d, p1, p2);
      });
      EXPECT_TRUE(got == want) << c.kind_a << " " << c.kind_b << " " << c.n << " round " << round;
      ++pairs;
      meeting += want.status == 1 ? 1 : 0;
    }
  EXPECT_GT(meeting, 10) << "some pairs should cross";
  EXPECT_EQ(pairs, 120);
}

class StoredRelation : public kqtest::ModelTest {};

// Elements read from the store, readable or not (a line whose normal is no unit vector,
// a multi-line whose count exceeds its points or is below 1, a point that is not a
// number, a negative radius, short data, a text, an erased element): C_geom_reldis reads
// each as the checked calls read it (read_shape) and gives the relation of those shapes.
TEST_F(StoredRelation, ElementsReadAsTheCheckedCallsReadThem) {
  using kqtest::El;
  open_model();
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> u(0, 50);
  std::vector<El> els;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto multi = [](std::vector<double> d) { return kqtest::make_doubles(21, std::move(d)); };
  for (int i = 0; i < 12; ++i) {
    els.push_back(kqtest::make_point(u(rng), u(rng)));
    els.push_back(kqtest::make_line(u(rng), u(rng), u(rng), u(rng)));
    els.push_back(kqtest::make_circle(u(rng), u(rng), u(rng) / 5));
    els.push_back(kqtest::make_circle(u(rng), u(rng), u(rng) / 5, u(rng) / 8, u(rng) / 8));
    std::vector<double> ml{0};
    for (int k = 0, n = 1 + i * 7; k < n; ++k) ml.insert(ml.end(), {u(rng), u(rng)});
    ml[0] = static_cast<double>((ml.size() - 1) / 2);
    els.push_back(multi(ml));
  }
  els.push_back(kqtest::make_doubles(2, {0.6, 0.6, 1, 0, 5}));        // normal not of unit length
  els.push_back(multi({5, 1, 1, 2, 2}));                                // count beyond the points: two taken
  els.push_back(multi({0.5, 1, 1}));                                    // count below 1
  els.push_back(multi({2, 1, 1, nan, 2}));                              // a point not a number
  els.push_back(kqtest::make_doubles(1, {nan, 1}));
  els.push_back(kqtest::make_doubles(3, {1, 1, -2, 0, 1}));             // negative radius
  els.push_back(kqtest::make_doubles(2, {0, 1, 2}));                    // short data
  els.push_back(kqtest::make_doubles(1000, std::vector<double>(8, 0)));  // a text
  El erased = kqtest::make_point(3, 3);
  int32_t st = 0;
  C_mgers_erasee(erased.ep(), &st);
  els.push_back(erased);
  int32_t statuses[4] = {0, 0, 0, 0};
  for (const El& e1 : els)
    for (const El& e2 : els) {
      const double picks[4] = {u(rng), u(rng), u(rng), u(rng)};
      const Answer got = answer([&](double* d, double* p1, double* p2) {
        int32_t status = -1;
        C_geom_reldis(e1.ep(), e2.ep(), picks, picks + 2, d, p1, p2, &status);
        return status;
      });
      const Answer want = answer([&](double* d, double* p1, double* p2) {
        Shape s1, s2;
        int32_t status = kq::relation::read_shape(e1.ep(), s1);
        if (status == 0) status = kq::relation::read_shape(e2.ep(), s2);
        else if (kq::relation::read_shape(e2.ep(), s2) == 3) status = 3;
        return status == 0 ? relate(s1, s2, picks, picks + 2, d, p1, p2) : status;
      });
      EXPECT_TRUE(got == want) << e1.p << " " << e2.p << ": " << got.status << " " << want.status;
      ++statuses[std::clamp(want.status, 0, 3)];
    }
  for (int k = 0; k < 4; ++k) EXPECT_GT(statuses[k], 0) << "status " << k;
}

}  // namespace
