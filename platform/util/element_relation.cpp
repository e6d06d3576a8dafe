// C_geom_reldis: how two elements lie to each other. Points (type 1), lines (2),
// circles and arcs (3) and multi-lines (21, a chain of segments) are read through the
// store; the pair is either apart (the shortest distance and the nearest point on each)
// or meeting (two straight pieces crossing: the crossing).
//
// Only straight pieces meet: a crossing with a circle or arc is reported apart at
// distance 0 with both nearest points at the crossing, since no angle can be taken from
// a circle's data. Touching or overlapping collinear pieces are apart at distance 0 as
// well (they have no single meeting point). Among several crossings, or several pairs
// at distance 0, the one nearest the two pick points (least sum of distances) is taken.
//
// Status 0 apart, 1 meeting (point 1 the meeting point, point 2 the same, distance 0),
// 2 an element of another type, 3 an element that cannot be read (no element, data
// missing or not finite, a line whose normal is not a unit vector, a negative radius,
// a multi-line without a point). Outputs are written only with status 0 or 1.
//
// Cost: each element is read in one store call (kq_store_elmread: its type, length and
// data words) into buffers kept from one question to the next, and b's segments are
// sorted only when the chain does not run along x already (rising or falling strictly,
// the one sorted order is the chain's own or its reverse). Two random walks of 1,000
// segments each took 88 us before, 28 us now (GEOS's prepared nearest points 34 us); of
// 10,000, 780 and 306 us (GEOS 620 us): bench/relation.cpp, bench/README.md.
#include "platform/util/element_relation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "kq/kqcurve.h"
#include "kq/kqvmi.h"
#include "platform/util/curve_math.h"

namespace kq::relation {
namespace {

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

struct Arc {
  double cx, cy, r, a1, a2;
  Pt at(double th) const { return {cx + r * std::cos(th), cy + r * std::sin(th)}; }
  bool holds(double th) const { return kq::curve::angle_in_arc(th, a1, a2, 1e-12); }
  bool holds_point(Pt p) const { return holds(kq::curve::full_angle(p.y - cy, p.x - cx)); }
};

// The point of the arc nearest p.
Pt foot_on_arc(Pt p, const Arc& c) {
  const double dx = p.x - c.cx, dy = p.y - c.cy;
  if (dx != 0 || dy != 0) {
    const double th = kq::curve::full_angle(dy, dx);
    if (c.holds(th)) return c.at(th);
  }
  const Pt e1 = c.at(c.a1), e2 = c.at(c.a2);
  return dist(p, e1) <= dist(p, e2) ? e1 : e2;
}

void point_arc(Pt p, const Arc& c, Best& best, bool swapped) {
  const Pt q = foot_on_arc(p, c);
  if (swapped) best.offer(dist(p, q), q, p, false);
  else best.offer(dist(p, q), p, q, false);
}

void segment_arc(Pt a, Pt b, const Arc& c, Best& best, bool swapped) {
  auto offer = [&](Pt p, Pt q) {
    if (swapped) best.offer(dist(p, q), q, p, false);
    else best.offer(dist(p, q), p, q, false);
  };
  const Pt d = sub(b, a);
  const double len = std::hypot(d.x, d.y);
  const Pt centre{c.cx, c.cy};
  if (len > 0) {
    const Pt u{d.x / len, d.y / len};
    const double t0 = dot(sub(centre, a), u);
    const Pt f{a.x + t0 * u.x, a.y + t0 * u.y};  // foot of the centre on the line
    const double h = dist(centre, f);
    // crossings of the segment with the arc
    if (h <= c.r) {
      const double k = std::sqrt(std::max(0.0, c.r * c.r - h * h));
      for (double t : {t0 - k, t0 + k}) {
        if (t < 0 || t > len) continue;
        const Pt x{a.x + t * u.x, a.y + t * u.y};
        if (c.holds_point(x)) offer(x, x);
      }
    }
    // the pair normal to both: along the line's normal through the centre
    if (t0 >= 0 && t0 <= len) {
      const Pt n{-u.y, u.x};
      for (double sgn : {1.0, -1.0}) {
        const Pt q{c.cx + sgn * c.r * n.x, c.cy + sgn * c.r * n.y};
        if (c.holds_point(q)) offer(f, q);
      }
    }
  }
  offer(a, foot_on_arc(a, c));
  offer(b, foot_on_arc(b, c));
  const Pt e1 = c.at(c.a1), e2 = c.at(c.a2);
  offer(foot_on_segment(e1, a, b), e1);
  offer(foot_on_segment(e2, a, b), e2);
}

void arc_arc(const Arc& c1, const Arc& c2, Best& best) {
  const double dx = c2.cx - c1.cx, dy = c2.cy - c1.cy, d = std::hypot(dx, dy);
  if (d > 0) {
    const Pt u{dx / d, dy / d};
    // crossings of the whole circles, kept when on both arcs
    if (d <= c1.r + c2.r && d >= std::fabs(c1.r - c2.r)) {
      const double a = (d * d + c1.r * c1.r - c2.r * c2.r) / (2 * d);
      const double h = std::sqrt(std::max(0.0, c1.r * c1.r - a * a));
      const Pt m{c1.cx + a * u.x, c1.cy + a * u.y};
      for (double sgn : {1.0, -1.0}) {
        const Pt x{m.x - sgn * h * u.y, m.y + sgn * h * u.x};
        if (c1.holds_point(x) && c2.holds_point(x)) best.offer(0.0, x, x, false);
      }
    }
    // pairs normal to both: on the line of the centres
    for (double s1 : {1.0, -1.0})
      for (double s2 : {1.0, -1.0}) {
        const Pt p{c1.cx + s1 * c1.r * u.x, c1.cy + s1 * c1.r * u.y};
        const Pt q{c2.cx + s2 * c2.r * u.x, c2.cy + s2 * c2.r * u.y};
        if (c1.holds_point(p) && c2.holds_point(q)) best.offer(dist(p, q), p, q, false);
      }
  }
  point_arc(c1.at(c1.a1), c2, best, false);
  point_arc(c1.at(c1.a2), c2, best, false);
  point_arc(c2.at(c2.a1), c1, best, true);
  point_arc(c2.at(c2.a2), c1, best, true);
}

// A chain of segments (a line is one; a point is a chain of one point, no segment):
// its points, held by the caller.
struct Chain {
  const Pt* p;
  size_t n;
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
// once, since every pair in it would be (the run's box holds each of its boxes); blocks
// of eight runs likewise, and a's segments go by eights: an eight whose box no segment
// of b comes near is passed over whole. Every pair passed over is one the one-by-one
// sweep would pass over at that point, and pairs are offered in the same order, so the
// same nearest pair is found, ties included.
void chain_chain(const Chain& a, const Chain& b, Best& best) {
  const size_t na = a.n < 2 ? 1 : a.n - 1;
  const size_t nb = b.n < 2 ? 1 : b.n - 1;
  auto end_of = [](const Chain& c, size_t i) { return c.n < 2 ? c.p[0] : c.p[i + 1]; };
  // The working lists are kept from one question to the next: a chain of thousands of
  // segments then takes no fresh pages per question.
  struct Seg {
    Box box;
    size_t j;
  };
  thread_local std::vector<Seg> segs;
  thread_local std::vector<double> left;
  thread_local std::vector<Box> runs, blocks;
  segs.resize(nb);
  left.resize(nb);
  double widest = 0;
  // A chain drawn along x has its left edges in order already: rising strictly, the
  // sorted order is the chain's own, falling strictly, its reverse (with no two edges
  // equal there is one sorted order, so the sort would give exactly this one). Any
  // other chain is sorted, equal edges as the sort leaves them.
  bool rising = true, falling = true;
  for (size_t j = 0; j < nb; ++j) {
    segs[j] = {box_of(b.p[j], end_of(b, j)), j};
    left[j] = segs[j].box.x0;
    widest = std::max(widest, segs[j].box.x1 - segs[j].box.x0);
    if (j > 0) {
      rising = rising && left[j - 1] < left[j];
      falling = falling && left[j - 1] > left[j];
    }
  }
  if (!rising) {
    if (falling && nb > 1) std::reverse(segs.begin(), segs.end());
    else std::sort(segs.begin(), segs.end(), [](const Seg& u, const Seg& v) { return u.box.x0 < v.box.x0; });
    for (size_t k = 0; k < nb; ++k) left[k] = segs[k].box.x0;
  }
  // Runs of eight sorted segments and blocks of eight runs, each with the box holding
  // its members' boxes: a member's box lies at least as far from any box as its run's
  // and its block's, so a run or block found too far holds no pair the sweep would take.
  constexpr size_t kRun = 8, kBlock = 8 * kRun;
  auto grow = [](Box& into, const Box& bb) {
    into = {std::min(into.x0, bb.x0), std::min(into.y0, bb.y0), std::max(into.x1, bb.x1), std::max(into.y1, bb.y1)};
  };
  runs.resize((nb + kRun - 1) / kRun);
  for (size_t r = 0; r < runs.size(); ++r) {
    Box& rb = runs[r];
    rb = segs[r * kRun].box;
    for (size_t k = r * kRun + 1; k < std::min(nb, (r + 1) * kRun); ++k) grow(rb, segs[k].box);
  }
  blocks.resize((runs.size() + 7) / 8);
  for (size_t g = 0; g < blocks.size(); ++g) {
    blocks[g] = runs[8 * g];
    for (size_t r = 8 * g + 1; r < std::min(runs.size(), 8 * g + 8); ++r) grow(blocks[g], runs[r]);
  }
  double bound = kInf;  // no pair nearer than this is passed over
  auto apart = [&best, &bound](const Box& u, const Box& v) {
    const double gx = std::max(std::max(0.0, u.x0 - v.x1), v.x0 - u.x1);
    const double gy = std::max(std::max(0.0, u.y0 - v.y1), v.y0 - u.y1);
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
  for (size_t i = 0; i < a.n; ++i) {
    const Pt q = a.p[i];
    const size_t k = first_at(q.x);
    for (size_t c : {k, k - 1}) {
      if (c >= nb) continue;
      const Pt r = b.p[segs[c].j];
      least2 = std::min(least2, (q.x - r.x) * (q.x - r.x) + (q.y - r.y) * (q.y - r.y));
    }
    scale = std::max(std::max(scale, std::fabs(q.x)), std::fabs(q.y));
  }
  if (std::isfinite(least2) && std::isfinite(scale)) bound = std::sqrt(least2) * (1 + 1e-9) + 1e-12 * scale;
  from = 0;
  // The sweep of b's sorted segments from x: block, run and segment boxes too far from
  // box u passed over; each segment near u handed to near(k), which returns true to stop.
  auto sweep = [&](const Box& u, auto&& near) {
    size_t k = first_at(u.x0 - std::min(best.d, bound) - widest);
    // The block and the run the sweep starts in are asked too, so a start inside a run
    // too far passes over the rest of it at once.
    for (bool start = true; k < nb && left[k] <= u.x1 + std::min(best.d, bound); start = false) {
      if ((start || k % kBlock == 0) && apart(u, blocks[k / kBlock])) {
        k = (k / kBlock + 1) * kBlock;
        continue;
      }
      if ((start || k % kRun == 0) && apart(u, runs[k / kRun])) {
        k = (k / kRun + 1) * kRun;
        continue;
      }
      if (!apart(u, segs[k].box) && near(k)) return;
      ++k;
    }
  };
  // a's segments by eights: when no segment of b comes near the eight's box, every pair
  // of its segments is too far (each box lies within the eight's), so they are passed
  // over as the sweep of each would pass over them.
  for (size_t i0 = 0; i0 < na; i0 += kRun) {
    const size_t i1 = std::min(na, i0 + kRun);
    Box eight = box_of(a.p[i0], end_of(a, i0));
    for (size_t i = i0 + 1; i < i1; ++i) grow(eight, box_of(a.p[i], end_of(a, i)));
    bool any = false;
    sweep(eight, [&any](size_t) { return any = true; });
    if (!any) continue;
    for (size_t i = i0; i < i1; ++i) {
      const Pt a1 = a.p[i], a2 = end_of(a, i);
      sweep(box_of(a1, a2), [&](size_t k) {
        const size_t j = segs[k].j;
        segment_segment(a1, a2, b.p[j], end_of(b, j), best, false);
        return false;
      });
    }
  }
}

void chain_arc(const Chain& a, const Arc& c, Best& best, bool swapped) {
  if (a.n < 2) {
    point_arc(a.p[0], c, best, swapped);
    return;
  }
  for (size_t i = 0; i + 1 < a.n; ++i) segment_arc(a.p[i], a.p[i + 1], c, best, swapped);
}

// An element as the relation reads it: a circle or arc, or a chain of points (a point,
// a line's two ends, a multi-line's points) in a buffer of the reader's.
struct Piece {
  bool is_circle = false;
  Arc arc{0, 0, 0, 0, 0};
  std::vector<Pt>* points = nullptr;
};

// The relation of two pieces read: 0 apart, 1 meeting, 3 no answer; outputs as relate.
int32_t relate_pieces(const Piece& s1, const Piece& s2, const double* pick1, const double* pick2, double* distance,
                      double* point1, double* point2) {
  double picks[4] = {0, 0, 0, 0};
  Best best;
  if (pick1 != nullptr && pick2 != nullptr && std::isfinite(pick1[0]) && std::isfinite(pick1[1]) &&
      std::isfinite(pick2[0]) && std::isfinite(pick2[1])) {
    picks[0] = pick1[0];
    picks[1] = pick1[1];
    picks[2] = pick2[0];
    picks[3] = pick2[1];
    best.picks = picks;
  }
  auto chain = [](const Piece& s) { return Chain{s.points->data(), s.points->size()}; };
  if (!s1.is_circle && !s2.is_circle) chain_chain(chain(s1), chain(s2), best);
  else if (s1.is_circle && s2.is_circle) arc_arc(s1.arc, s2.arc, best);
  else if (s2.is_circle) chain_arc(chain(s1), s2.arc, best, false);
  else chain_arc(chain(s2), s1.arc, best, true);
  if (!std::isfinite(best.d)) return 3;
  if (distance) *distance = best.d;
  if (point1) {
    point1[0] = best.q1.x;
    point1[1] = best.q1.y;
  }
  if (point2) {
    point2[0] = best.q2.x;
    point2[1] = best.q2.y;
  }
  return best.meets ? 1 : 0;
}

// A piece made of a shape: its points copied into the buffer.
Piece piece_of(const Shape& s, std::vector<Pt>& buffer) {
  Piece c;
  c.is_circle = s.is_circle;
  c.arc = Arc{s.circle[0], s.circle[1], s.circle[2], s.circle[3], s.circle[4]};
  buffer.clear();
  for (size_t k = 0; k + 1 < s.points.size(); k += 2) buffer.push_back({s.points[k], s.points[k + 1]});
  c.points = &buffer;
  return c;
}

bool finite(const double* v, size_t n) {
  for (size_t k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

// The piece of element e, read in one call (its header fields and data words): 0, 2 an
// element of another type, 3 not readable, as read_shape decides. words: the reader's
// buffer, kept from call to call with the points'.
int32_t read_piece(const int32_t* e, Piece& c, std::vector<int32_t>& words) {
  c.is_circle = false;
  c.points->clear();
  if (e == nullptr) return 3;
  kq_store_elmrec r{};
  int32_t used = 0;
  if (kq_store_elmread(e, &r, words.data(), static_cast<int32_t>(words.size()), &used) != 0) return 3;
  if (static_cast<size_t>(used) > words.size()) {
    words.resize(static_cast<size_t>(used));
    if (kq_store_elmread(e, &r, words.data(), static_cast<int32_t>(words.size()), &used) != 0) return 3;
  }
  const int32_t held = r.length / 2;  // doubles the data hold
  auto doubles = [&](int32_t first, int32_t n, double* out) { std::memcpy(out, &words[2 * static_cast<size_t>(first)], 8 * static_cast<size_t>(n)); };
  switch (r.gt) {
    case 1: {
      double p[2];
      if (held < 2) return 3;
      doubles(0, 2, p);
      if (!finite(p, 2)) return 3;
      c.points->push_back({p[0], p[1]});
      return 0;
    }
    case 2: {
      double l[5];
      if (held < 5) return 3;
      doubles(0, 5, l);
      if (!finite(l, 5) || std::fabs(std::hypot(l[0], l[1]) - 1.0) > 1e-6) return 3;
      // position u along the direction (b, -a): the point a c + b u, b c - a u
      c.points->push_back({l[0] * l[2] + l[1] * l[3], l[1] * l[2] - l[0] * l[3]});
      c.points->push_back({l[0] * l[2] + l[1] * l[4], l[1] * l[2] - l[0] * l[4]});
      return 0;
    }
    case 3: {
      double a[5];
      if (held < 5) return 3;
      doubles(0, 5, a);
      if (!finite(a, 5) || a[2] < 0) return 3;
      c.is_circle = true;
      c.arc = Arc{a[0], a[1], a[2], a[3], a[4]};
      return 0;
    }
    case 21: {
      double n = 0;
      if (held < 1) return 3;
      doubles(0, 1, &n);
      if (!std::isfinite(n) || n < 1) return 3;
      n = std::min(std::trunc(n), static_cast<double>((held - 1) / 2));
      if (n < 1) return 3;
      const auto count = static_cast<size_t>(n);
      c.points->resize(count);
      std::memcpy(c.points->data(), &words[2], 16 * count);
      for (const Pt& q : *c.points)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return 3;
      return 0;
    }
    default: return 2;
  }
}

}  // namespace

int32_t relate(const Shape& s1, const Shape& s2, const double* pick1, const double* pick2, double* distance,
               double* point1, double* point2) {
  for (const Shape* s : {&s1, &s2})
    if (!s->is_circle && s->points.size() < 2) return 3;
  thread_local std::vector<Pt> b1, b2;
  return relate_pieces(piece_of(s1, b1), piece_of(s2, b2), pick1, pick2, distance, point1, point2);
}

int32_t read_shape(const int32_t* e, Shape& s) {
  s = Shape{};
  if (e == nullptr) return 3;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return 3;
  const int32_t type = C_mgqry_getgt(e);
  const int32_t held = C_mgqry_getdleng(e) / 2;  // doubles the data hold
  auto finite = [](const double* v, size_t n) {
    for (size_t k = 0; k < n; ++k)
      if (!std::isfinite(v[k])) return false;
    return true;
  };
  switch (type) {
    case 1: {
      double p[2];
      if (held < 2 || C_mgqry_retrve(e, 2, 0, p) != 0 || !finite(p, 2)) return 3;
      s.points.assign(p, p + 2);
      return 0;
    }
    case 2: {
      double l[5];
      if (held < 5 || C_mgqry_retrve(e, 5, 0, l) != 0 || !finite(l, 5)) return 3;
      if (std::fabs(std::hypot(l[0], l[1]) - 1.0) > 1e-6) return 3;
      // position u along the direction (b, -a): the point a c + b u, b c - a u
      s.points = {l[0] * l[2] + l[1] * l[3], l[1] * l[2] - l[0] * l[3], l[0] * l[2] + l[1] * l[4],
                  l[1] * l[2] - l[0] * l[4]};
      return 0;
    }
    case 3: {
      if (held < 5 || C_mgqry_retrve(e, 5, 0, s.circle) != 0 || !finite(s.circle, 5) || s.circle[2] < 0) return 3;
      s.is_circle = true;
      return 0;
    }
    case 21: {
      double c = 0;
      if (held < 1 || C_mgqry_retrve(e, 1, 0, &c) != 0 || !std::isfinite(c) || c < 1) return 3;
      const double n = std::min(std::trunc(c), static_cast<double>((held - 1) / 2));
      if (n < 1) return 3;
      const auto count = static_cast<int32_t>(n);
      s.points.assign(2 * static_cast<size_t>(count), 0.0);
      if (C_mgqry_retrve(e, 2 * count, 1, s.points.data()) != 0 || !finite(s.points.data(), s.points.size()))
        return 3;
      return 0;
    }
    default: return 2;
  }
}

}  // namespace kq::relation

// Both elements are read through the one-call read into buffers kept from one question
// to the next, so a question allocates nothing once its sizes have been met.
KQ_EXPORT void C_geom_reldis(const int32_t* e1, const int32_t* e2, const double* pick1, const double* pick2,
                             double* distance, double* point1, double* point2, int32_t* status) {
  thread_local std::vector<int32_t> words;
  thread_local std::vector<kq::relation::Pt> b1, b2;
  kq::relation::Piece s1, s2;
  s1.points = &b1;
  s2.points = &b2;
  int32_t st = kq::relation::read_piece(e1, s1, words);
  if (st == 0) st = kq::relation::read_piece(e2, s2, words);
  else if (kq::relation::read_piece(e2, s2, words) == 3) st = 3;
  if (st == 0) st = kq::relation::relate_pieces(s1, s2, pick1, pick2, distance, point1, point2);
  if (status) *status = st;
}
