// Curve library, the searches on curves (no element store here; spans, curve words,
// positions and lengths are in curve_math.cpp).
//
// Contents, in order:
//   feet         local minima of the distance from a point
//   crossings    with a line, with a circle (sampled sign changes refined by
//                bisection, touching points by a golden-section search), and of two
//                curves (subdivision of control hulls, Newton at the leaves)
//   tangent directions  the points where a curve runs in a given direction
//   ellipses     the centre and axes of a curve that is a whole ellipse
//   angles       full angles and whether an angle lies in an arc
//
// Every search is local to a span, so its cost is linear in the span count; accuracy
// targets are in CURVES.md.
#include "platform/util/curve_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kq::curve {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr int kSamplesPerSpan = 64;

double dist(const Pt& a, const Pt& b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Box {
  double x0, y0, x1, y1;
};
Box hull_box(const Bez& b, double grow) {
  Box r{1e300, 1e300, -1e300, -1e300};
  for (const auto& h : b.h) {
    double x = h[0] / h[2], y = h[1] / h[2];
    r.x0 = std::min(r.x0, x);
    r.y0 = std::min(r.y0, y);
    r.x1 = std::max(r.x1, x);
    r.y1 = std::max(r.y1, y);
  }
  r.x0 -= grow;
  r.y0 -= grow;
  r.x1 += grow;
  r.y1 += grow;
  return r;
}
bool overlap(const Box& a, const Box& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// The samples of a piece: kSamplesPerSpan steps scaled to the piece's width (at least 4).
int samples_for(const Piece& p) {
  return std::max(4, static_cast<int>(std::ceil(kSamplesPerSpan * (p.t1 - p.t0))));
}

// Refines a root of f bracketed by [a, b] (f(a) and f(b) of opposite signs or zero).
template <class F>
double bisect(F f, double a, double b, double fa) {
  for (int i = 0; i < 200 && b - a > 0; ++i) {
    double m = 0.5 * (a + b);
    if (m <= a || m >= b) break;
    double fm = f(m);
    if (fm == 0) return m;
    if ((fm < 0) == (fa < 0)) {
      a = m;
      fa = fm;
    } else {
      b = m;
    }
  }
  return 0.5 * (a + b);
}

// Minimises |f| on [a, b] by golden section.
template <class F>
double golden_min(F f, double a, double b) {
  const double g = 0.6180339887498949;
  double c = b - g * (b - a), d = a + g * (b - a);
  double fc = std::fabs(f(c)), fd = std::fabs(f(d));
  for (int i = 0; i < 120 && b - a > 1e-15; ++i) {
    if (fc < fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - g * (b - a);
      fc = std::fabs(f(c));
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + g * (b - a);
      fd = std::fabs(f(d));
    }
  }
  return 0.5 * (a + b);
}

// Roots of a distance-like function g over the pieces, with touching points where |g|
// has a local minimum below `touch`.
template <class G>
std::vector<Hit> roots(const Curve& c, const std::vector<Piece>& pieces, G g, double touch) {
  std::vector<Hit> out;
  auto add = [&](int32_t bay, double t) {
    Pt p = c.at(bay, t);
    for (const Hit& h : out)
      if (dist(h.p, p) <= touch) return;
    out.push_back({p, bay, t});
  };
  for (const Piece& pc : pieces) {
    auto f = [&](double t) { return g(pc.bay, t); };
    if (pc.t1 <= pc.t0) {
      if (std::fabs(f(pc.t0)) <= touch) add(pc.bay, pc.t0);
      continue;
    }
    int m = samples_for(pc);
    std::vector<double> ts(m + 1), fs(m + 1);
    for (int i = 0; i <= m; ++i) {
      ts[i] = i == m ? pc.t1 : pc.t0 + (pc.t1 - pc.t0) * i / m;
      fs[i] = f(ts[i]);
    }
    for (int i = 0; i <= m; ++i) {
      if (fs[i] == 0) {
        add(pc.bay, ts[i]);
        continue;
      }
      if (i < m && fs[i + 1] != 0 && (fs[i] < 0) != (fs[i + 1] < 0)) {
        add(pc.bay, bisect(f, ts[i], ts[i + 1], fs[i]));
        continue;
      }
      // A touching point: |g| smallest here, no sign change around.
      double fl = i > 0 ? fs[i - 1] : fs[i], fr = i < m ? fs[i + 1] : fs[i];
      if (std::fabs(fs[i]) <= std::fabs(fl) && std::fabs(fs[i]) <= std::fabs(fr) &&
          (fl < 0) == (fs[i] < 0) && (fr < 0) == (fs[i] < 0)) {
        double a = i > 0 ? ts[i - 1] : ts[i], b = i < m ? ts[i + 1] : ts[i];
        double t = golden_min(f, a, b);
        if (std::fabs(f(t)) <= touch) add(pc.bay, t);
      }
    }
  }
  return out;
}

double touch_tolerance(const Curve& c) { return 1e-9 * (1.0 + c.extent()); }

}  // namespace

// ---- feet ----

bool whole_ellipse(const Curve& c, const std::vector<Piece>& pieces) {
  if (c.sub != 1 || pieces.empty()) return false;
  return pieces.front().bay == 1 && pieces.front().t0 <= 0 && pieces.back().bay == c.n() &&
         pieces.back().t1 >= 1 && static_cast<int32_t>(pieces.size()) == c.n();
}

std::vector<Foot> feet(const Curve& c, const std::vector<Piece>& pieces, const Pt& q,
                       bool cyclic) {
  std::vector<Foot> out;
  double tol = touch_tolerance(c);
  auto g = [&](int32_t bay, double t) {
    Pt p = c.at(bay, t), d = c.deriv(bay, t);
    return (p.x - q.x) * d.x + (p.y - q.y) * d.y;
  };
  auto add = [&](int32_t bay, double t) {
    Pt p = c.at(bay, t);
    for (const Foot& f : out)
      if (dist(f.p, p) <= tol) return;
    out.push_back({p, bay, t, dist(p, q)});
  };
  bool first = true;
  double prev_end = 0, first_start = 0;
  for (size_t j = 0; j < pieces.size(); ++j) {
    const Piece& pc = pieces[j];
    auto f = [&](double t) { return g(pc.bay, t); };
    int m = pc.t1 > pc.t0 ? samples_for(pc) : 0;
    double fa = f(pc.t0);
    if (first) {
      first_start = fa;
      if (fa > 0 && !cyclic) add(pc.bay, pc.t0);  // the distance grows away from the start
    } else if (prev_end <= 0 && fa > 0) {
      add(pc.bay, pc.t0);  // a corner between bays, or a minimum right at the joint
    }
    first = false;
    double t_prev = pc.t0, f_prev = fa;
    for (int i = 1; i <= m; ++i) {
      double t = i == m ? pc.t1 : pc.t0 + (pc.t1 - pc.t0) * i / m;
      double ft = f(t);
      if (f_prev <= 0 && ft > 0) add(pc.bay, f_prev == 0 ? t_prev : bisect(f, t_prev, t, f_prev));
      t_prev = t;
      f_prev = ft;
    }
    prev_end = f_prev;
    if (j + 1 == pieces.size() && f_prev <= 0 && (!cyclic || first_start > 0))
      add(pc.bay, pc.t1);
  }
  return out;
}

// ---- crossings ----

std::vector<Hit> line_hits(const Curve& c, const std::vector<Piece>& pieces, const double* ln,
                           bool bounded) {
  double a = ln[0], b = ln[1], cc = ln[2];
  double tol = touch_tolerance(c);
  auto g = [&](int32_t bay, double t) {
    Pt p = c.at(bay, t);
    return a * p.x + b * p.y - cc;
  };
  std::vector<Hit> all = roots(c, pieces, g, tol), out;
  double lo = std::min(ln[3], ln[4]) - tol, hi = std::max(ln[3], ln[4]) + tol;
  for (const Hit& h : all) {
    double u = b * h.p.x - a * h.p.y;
    if (!bounded || (u >= lo && u <= hi)) out.push_back(h);
  }
  return out;
}

std::vector<Hit> circle_hits(const Curve& c, const std::vector<Piece>& pieces, const double* cr,
                             bool bounded) {
  double cx = cr[0], cy = cr[1], r = cr[2];
  double tol = touch_tolerance(c);
  auto g = [&](int32_t bay, double t) {
    Pt p = c.at(bay, t);
    return std::hypot(p.x - cx, p.y - cy) - r;
  };
  std::vector<Hit> all = roots(c, pieces, g, tol), out;
  double slack = r > 0 ? tol / r : 0;
  for (const Hit& h : all) {
    double th = full_angle(h.p.y - cy, h.p.x - cx);
    if (!bounded || angle_in_arc(th, cr[3], cr[4], slack)) out.push_back(h);
  }
  return out;
}

namespace {
struct PairSearch {
  const Curve& a;
  const Curve& b;
  bool same;
  double tol;
  std::vector<Hit2>& out;
  long budget = 400000;
  bool gave_up = false;
  // Two cubic spans cross at most nine times (offset spans a few more); many more hits
  // of one pair of spans mean they run along one another (a polyline going out and
  // back, a span lying on another): the search gives up there instead of collecting a
  // hit for every leaf of the stretch, each compared with all found before.
  static constexpr int kMostPairHits = 64;
  int pair_hits = 0;

  void add(const Pt& p, int32_t ba, double ta, int32_t bb, double tb) {
    if (same) {
      // Neighbouring positions (a joint of two bays, or the seam of a closed curve)
      // are one point of the curve, not a crossing.
      double pa = ba + ta, pb = bb + tb, ends = a.n() + 1.0;
      if (std::fabs(pa - pb) < 1e-7) return;
      if ((std::fabs(pa - 1) < 1e-7 && std::fabs(pb - ends) < 1e-7) ||
          (std::fabs(pb - 1) < 1e-7 && std::fabs(pa - ends) < 1e-7))
        return;
    }
    for (const Hit2& h : out) {
      if (dist(h.p, p) > 10 * tol) continue;
      if (!same) return;
      // On one curve a point met twice at the same two positions is one crossing.
      bool direct = h.bay1 == ba && std::fabs(h.t1 - ta) < 1e-7 && h.bay2 == bb &&
                    std::fabs(h.t2 - tb) < 1e-7;
      bool swapped = h.bay1 == bb && std::fabs(h.t1 - tb) < 1e-7 && h.bay2 == ba &&
                     std::fabs(h.t2 - ta) < 1e-7;
      if (direct || swapped) return;
    }
    out.push_back({p, ba, ta, bb, tb});
    if (++pair_hits > kMostPairHits) gave_up = true;
  }

  void newton(int32_t ba, double a0, double a1, int32_t bb, double b0, double b1) {
    double s = 0.5 * (a0 + a1), t = 0.5 * (b0 + b1);
    for (int i = 0; i < 40; ++i) {
      Pt pa = a.at(ba, s), pb = b.at(bb, t), da = a.deriv(ba, s), db = b.deriv(bb, t);
      double fx = pa.x - pb.x, fy = pa.y - pb.y;
      if (std::hypot(fx, fy) <= 1e-3 * tol) break;
      double det = -da.x * db.y + db.x * da.y;
      if (std::fabs(det) < 1e-300) break;
      double ds = (-fx * -db.y + db.x * -fy) / det;
      double dt = (da.x * -fy - -fx * da.y) / det;
      s += ds;
      t += dt;
      if (!std::isfinite(s) || !std::isfinite(t)) return;
    }
    double wa = a1 - a0, wb = b1 - b0;
    if (s < a0 - wa || s > a1 + wa || t < b0 - wb || t > b1 + wb) return;
    s = std::clamp(s, 0.0, 1.0);
    t = std::clamp(t, 0.0, 1.0);
    Pt pa = a.at(ba, s), pb = b.at(bb, t);
    if (dist(pa, pb) <= tol) add(lerp(pa, pb, 0.5), ba, s, bb, t);
  }

  void run(int32_t ba, double a0, double a1, int32_t bb, double b0, double b1, int depth) {
    if (gave_up) return;
    if (--budget < 0) {
      gave_up = true;
      return;
    }
    Box xa = hull_box(sub_bez(a.spans[ba - 1], a0, a1), std::fabs(a.offset) + tol);
    Box xb = hull_box(sub_bez(b.spans[bb - 1], b0, b1), std::fabs(b.offset) + tol);
    if (!overlap(xa, xb)) return;
    double sa = std::max(xa.x1 - xa.x0, xa.y1 - xa.y0), sb = std::max(xb.x1 - xb.x0, xb.y1 - xb.y0);
    bool leaf_a = a1 - a0 < 1.0 / 2048 || sa < 4 * tol, leaf_b = b1 - b0 < 1.0 / 2048 || sb < 4 * tol;
    if ((leaf_a && leaf_b) || depth > 60) {
      newton(ba, a0, a1, bb, b0, b1);
      return;
    }
    if (!leaf_a && (leaf_b || (a1 - a0) * sa >= (b1 - b0) * sb)) {
      double m = 0.5 * (a0 + a1);
      run(ba, a0, m, bb, b0, b1, depth + 1);
      run(ba, m, a1, bb, b0, b1, depth + 1);
    } else {
      double m = 0.5 * (b0 + b1);
      run(ba, a0, a1, bb, b0, m, depth + 1);
      run(ba, a0, a1, bb, m, b1, depth + 1);
    }
  }
};
}  // namespace

bool curve_hits(const Curve& a, const std::vector<Piece>& pa, const Curve& b,
                const std::vector<Piece>& pb, bool same_curve, std::vector<Hit2>& out) {
  double tol = 1e-9 * (1.0 + std::max(a.extent(), b.extent()));
  PairSearch s{a, b, same_curve, tol, out};
  for (const Piece& x : pa)
    for (const Piece& y : pb) {
      if (same_curve && x.bay == y.bay) continue;  // a span does not cross itself here
      s.pair_hits = 0;
      s.run(x.bay, x.t0, x.t1, y.bay, y.t0, y.t1, 0);
    }
  return !s.gave_up;
}

// ---- tangent directions ----

std::vector<Hit> tangent_hits(const Curve& c, const std::vector<Piece>& pieces, const Pt& dir,
                              const Pt* near) {
  std::vector<Hit> out;
  const double len = std::hypot(dir.x, dir.y);
  if (!(len > 0) || !std::isfinite(len)) return out;
  const Pt d{dir.x / len, dir.y / len};
  const double tol = touch_tolerance(c), cusp = 1e-12 * (1.0 + c.extent());
  // The tangent's component across dir: zero where the tangent is parallel to it.
  auto g = [&](int32_t bay, double t) {
    Pt p = c.deriv(bay, t);
    return d.x * p.y - d.y * p.x;
  };
  // Hits come in walking order: a point met twice is the last one again (the joint of
  // two pieces) or the first (the seam of a closed curve).
  auto known = [&](const Pt& p) {
    return !out.empty() && (dist(out.back().p, p) <= tol || dist(out.front().p, p) <= tol);
  };
  for (const Piece& pc : pieces) {
    bool whole = true;
    for (int i = 0; i <= 8 && whole; ++i)
      whole = std::fabs(g(pc.bay, pc.t0 + (pc.t1 - pc.t0) * i / 8)) <= tol;
    if (whole) {
      // Straight along d: the position along d grows (or falls) steadily over the
      // piece; the point nearest `near` is where it equals near's, within the piece.
      double t = pc.t0;
      if (near != nullptr && pc.t1 > pc.t0) {
        const Pt p0 = c.at(pc.bay, pc.t0);
        auto along = [&](double u) {
          const Pt p = c.at(pc.bay, u);
          return (p.x - p0.x) * d.x + (p.y - p0.y) * d.y;
        };
        const double want = (near->x - p0.x) * d.x + (near->y - p0.y) * d.y, end = along(pc.t1);
        if ((want > 0) == (end > 0)) {
          if (std::fabs(want) >= std::fabs(end)) {
            t = pc.t1;
          } else {
            double lo = pc.t0, hi = pc.t1;
            for (int i = 0; i < 80 && hi > lo; ++i) {
              const double m = 0.5 * (lo + hi);
              if (std::fabs(along(m)) < std::fabs(want)) lo = m;
              else hi = m;
            }
            t = 0.5 * (lo + hi);
          }
        }
      }
      const Hit h{c.at(pc.bay, t), pc.bay, t};
      if (!known(h.p)) out.push_back(h);
      continue;
    }
    for (const Hit& h : roots(c, {pc}, g, tol)) {
      Pt t = c.deriv(h.bay, h.t);
      // a cusp (no tangent) is no answer
      if (std::hypot(t.x, t.y) > cusp && !known(h.p)) out.push_back(h);
    }
  }
  return out;
}

// ---- ellipses ----

bool ellipse_axes(const Curve& c, Pt* centre, Pt* u, Pt* v) {
  if (c.sub != 1 || c.n() != 4) return false;
  auto ctrl = [&](int span, int i) {
    const auto& h = c.spans[static_cast<size_t>(span)].h[i];
    return Pt{h[0] / h[2], h[1] / h[2]};
  };
  const Pt a0 = ctrl(0, 0), a1 = ctrl(1, 0);
  const Pt m{0.5 * (a0.x + ctrl(2, 0).x), 0.5 * (a0.y + ctrl(2, 0).y)};
  const Pt p{a0.x - m.x, a0.y - m.y}, q{a1.x - m.x, a1.y - m.y};
  if (!(std::fabs(p.x * q.y - p.y * q.x) > 0)) return false;
  // Each quarter must be the exact rational quarter between two semi-axis ends.
  const double tol = touch_tolerance(c), w = std::sqrt(0.5), k = 1 + 2 * w;
  const Pt ends[5] = {p, q, {-p.x, -p.y}, {-q.x, -q.y}, p};
  for (int s = 0; s < 4; ++s) {
    const Pt s0 = ends[s], s2 = ends[s + 1], s1{s0.x + s2.x, s0.y + s2.y};
    const Pt want[4] = {{m.x + s0.x, m.y + s0.y},
                        {m.x + (s0.x + 2 * w * s1.x) / k, m.y + (s0.y + 2 * w * s1.y) / k},
                        {m.x + (2 * w * s1.x + s2.x) / k, m.y + (2 * w * s1.y + s2.y) / k},
                        {m.x + s2.x, m.y + s2.y}};
    for (int i = 0; i < 4; ++i)
      if (!(dist(ctrl(s, i), want[i]) <= tol)) return false;
    const auto& h = c.spans[static_cast<size_t>(s)].h;
    if (!(std::fabs(h[1][2] - k / 3) <= 1e-12) || !(std::fabs(h[2][2] - k / 3) <= 1e-12)) return false;
  }
  *centre = m;
  // Points of the ellipse are m + p cos a + q sin a; the principal semi-axes lie where
  // |p cos a + q sin a| is extreme: tan 2a = 2 p.q / (p.p - q.q). Of them, u is the
  // one nearest the first span's start (|a| <= 45 degrees).
  const double A = p.x * p.x + p.y * p.y, B = p.x * q.x + p.y * q.y, C = q.x * q.x + q.y * q.y;
  double a = 0.0;
  if (std::fabs(B) > 1e-12 * std::sqrt(A * C)) {
    const double quarter = 1.5707963267948966;
    a = 0.5 * std::atan2(2 * B, A - C);
    a -= quarter * std::nearbyint(a / quarter);
  }
  const double ca = std::cos(a), sa = std::sin(a);
  *u = {p.x * ca + q.x * sa, p.y * ca + q.y * sa};
  *v = {-p.x * sa + q.x * ca, -p.y * sa + q.y * ca};
  return true;
}

// ---- angles ----

double full_angle(double dy, double dx) {
  if (dy == 0 && dx == 0) return 0.0;
  double a = std::atan2(dy, dx);
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a = 0.0;
  return a;
}

bool angle_in_arc(double th, double a1, double a2, double slack) {
  if (a2 < a1) a2 += kTwoPi;
  if (a2 - a1 >= kTwoPi - 1e-12) return true;
  for (int k = -3; k <= 3; ++k) {
    double v = th + k * kTwoPi;
    if (v >= a1 - slack && v <= a2 + slack) return true;
  }
  return false;
}

}  // namespace kq::curve
