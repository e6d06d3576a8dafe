// Curve library, span mathematics (no element store here).
//
// Contents, in order:
//   spans        record <-> homogeneous control points <-> power form, evaluation,
//                restriction of a span to a parameter interval
//   curves       reading curve data words (spanned curves, polylines, offset curves)
//   positions    normalising positions, the pieces of a stored range or of a run
//   lengths      arc length by adaptive Gauss-Legendre, moves along the curve
// The searches on curves (feet, crossings, tangent directions, ellipse axes, angles)
// are in curve_searches.cpp.
//
// Every span is a rational cubic with end weights 1 and both inner weights equal, so
// the curve lies inside the convex hull of its control points and the weight is a
// quadratic in t. Curves are small (a few to a few hundred spans); every search is
// local to a span, so its cost is linear in the span count. Accuracy targets are in
// CURVES.md: positions to about 1e-9 of the curve's extent, lengths to 1e-12 relative.
#include "platform/util/curve_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kq::curve {

// The index i counts doubles, so double i lies in words 2i and 2i + 1. Copying the bytes works for
// word arrays that are not aligned for doubles.
double dget(const int32_t* words, int32_t i) {
  double d;
  std::memcpy(&d, words + 2 * i, sizeof d);
  return d;
}

Pt lerp(const Pt& a, const Pt& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

namespace {

// de Casteljau in homogeneous coordinates: splits at t, keeping the left or right part.
Bez split_left(const Bez& b, double t) {
  // Works on a copy, in place: going up in i, each entry is blended with a neighbour not yet
  // changed in this round. After round r, p[0] is control point r of the left part. The weight is
  // blended like a coordinate, so the new end weight need not be 1.
  double p[4][3];
  std::memcpy(p, b.h, sizeof p);
  Bez out{};
  for (int k = 0; k < 3; ++k) out.h[0][k] = p[0][k];
  for (int r = 1; r < 4; ++r) {
    for (int i = 0; i < 4 - r; ++i)
      for (int k = 0; k < 3; ++k) p[i][k] = p[i][k] + (p[i + 1][k] - p[i][k]) * t;
    for (int k = 0; k < 3; ++k) out.h[r][k] = p[0][k];
  }
  return out;
}
// The mirror of split_left: after round r the last entry still in use, p[3 - r], is a control
// point of the right part, which is therefore filled from its end backwards.
Bez split_right(const Bez& b, double t) {
  double p[4][3];
  std::memcpy(p, b.h, sizeof p);
  Bez out{};
  for (int k = 0; k < 3; ++k) out.h[3][k] = p[3][k];
  for (int r = 1; r < 4; ++r) {
    for (int i = 0; i < 4 - r; ++i)
      for (int k = 0; k < 3; ++k) p[i][k] = p[i][k] + (p[i + 1][k] - p[i][k]) * t;
    for (int k = 0; k < 3; ++k) out.h[3 - r][k] = p[3 - r][k];
  }
  return out;
}

}  // namespace

// ---- spans ----

Bez bez_from_record(const double* r) {
  double w = r[8];
  Bez b{};
  // A record lists start, end, first inner and second inner point, so the order is changed here to
  // run along the span. Points are stored multiplied by their weights, which lets splitting and
  // the power form treat x, y and weight alike.
  const double pts[4][2] = {{r[0], r[1]}, {r[4], r[5]}, {r[6], r[7]}, {r[2], r[3]}};
  const double ws[4] = {1.0, w, w, 1.0};
  for (int i = 0; i < 4; ++i) {
    b.h[i][0] = pts[i][0] * ws[i];
    b.h[i][1] = pts[i][1] * ws[i];
    b.h[i][2] = ws[i];
  }
  return b;
}

void record_from_bez_points(const Pt& p0, const Pt& p1, const Pt& p2, const Pt& p3, double w,
                            double* r) {
  // Writes ten doubles in the order that bez_from_record expects. The tenth is not read back there
  // and is set to 0.
  const double v[10] = {p0.x, p0.y, p3.x, p3.y, p1.x, p1.y, p2.x, p2.y, w, 0.0};
  std::memcpy(r, v, sizeof v);
}

// The twelve values are four groups of x, y, weight, from the cubic coefficient down to the
// constant. Control values 0, 1, 2, 3 give 0, 0, 3, 0, that is 3t.
void power_form(const Bez& b, double* f) {
  for (int k = 0; k < 3; ++k) {
    double h0 = b.h[0][k], h1 = b.h[1][k], h2 = b.h[2][k], h3 = b.h[3][k];
    f[0 + k] = -h0 + 3 * h1 - 3 * h2 + h3;
    f[3 + k] = 3 * h0 - 6 * h1 + 3 * h2;
    f[6 + k] = -3 * h0 + 3 * h1;
    f[9 + k] = h0;
  }
}

// The exact inverse of power_form: coefficients 0, 0, 3, 0 give back the control values 0, 1, 2,
// 3.
Bez bez_from_form(const double* f) {
  Bez b{};
  for (int k = 0; k < 3; ++k) {
    double c3 = f[k], c2 = f[3 + k], c1 = f[6 + k], c0 = f[9 + k];
    b.h[0][k] = c0;
    b.h[1][k] = c0 + c1 / 3;
    b.h[2][k] = c0 + 2 * c1 / 3 + c2 / 3;
    b.h[3][k] = c0 + c1 + c2 + c3;
  }
  return b;
}

// Evaluates numerator and weight by Horner's rule and divides once at the end. The weight must not
// be 0 at t, which positive control weights guarantee for t from 0 to 1.
Pt form_point(const double* f, double t) {
  double X = ((f[0] * t + f[3]) * t + f[6]) * t + f[9];
  double Y = ((f[1] * t + f[4]) * t + f[7]) * t + f[10];
  double W = ((f[2] * t + f[5]) * t + f[8]) * t + f[11];
  return {X / W, Y / W};
}

// With P = V / W, differentiating V = P * W gives D = (V' - P * W') / W, and once more the second
// derivative, which reuses P and D. Each output pointer may be null.
void form_derivs(const double* f, double t, Pt* p, Pt* d1, Pt* d2) {
  double v[3], v1[3], v2[3];
  for (int k = 0; k < 3; ++k) {
    v[k] = ((f[k] * t + f[3 + k]) * t + f[6 + k]) * t + f[9 + k];
    v1[k] = (3 * f[k] * t + 2 * f[3 + k]) * t + f[6 + k];
    v2[k] = 6 * f[k] * t + 2 * f[3 + k];
  }
  double w = v[2];
  Pt P{v[0] / w, v[1] / w};
  Pt D{(v1[0] - P.x * v1[2]) / w, (v1[1] - P.y * v1[2]) / w};
  if (p) *p = P;
  if (d1) *d1 = D;
  if (d2) {
    d2->x = (v2[0] - P.x * v2[2] - 2 * D.x * v1[2]) / w;
    d2->y = (v2[1] - P.y * v2[2] - 2 * D.y * v1[2]) / w;
  }
}

// Cuts out the part from a to t1 and gives it its own parameter from 0 to 1. The caller keeps a
// below t1.
Bez sub_bez(const Bez& b, double a, double t1) {
  if (a <= 0 && t1 >= 1) return b;
  Bez right = a > 0 ? split_right(b, a) : b;
  if (t1 >= 1) return right;
  // After the first cut the remaining part runs from 0 to 1 again, so t1 has to be rescaled: a =
  // 0.25 and t1 = 0.75 give u = 0.5 / 0.75 = 2/3.
  double u = (t1 - a) / (1 - a);
  return split_left(right, u);
}

// ---- curves ----

Pt Curve::at(int32_t bay, double t) const {
  // The bay counts from 1 and is not checked here, so callers bring it into range first. The
  // offset goes to the left of the tangent; where the tangent vanishes, the point on the base span
  // is returned.
  double f[12];
  power_form(spans[bay - 1], f);
  if (offset == 0) return form_point(f, t);
  Pt p, d;
  form_derivs(f, t, &p, &d, nullptr);
  double len = std::hypot(d.x, d.y);
  if (len == 0) return p;
  return {p.x - offset * d.y / len, p.y + offset * d.x / len};
}

Pt Curve::deriv(int32_t bay, double t) const {
  double f[12];
  power_form(spans[bay - 1], f);
  Pt p, d, dd;
  form_derivs(f, t, &p, &d, &dd);
  if (offset == 0) return d;
  double s = std::hypot(d.x, d.y);
  if (s == 0) return d;
  // Moving a curve sideways scales its derivative by 1 - offset * curvature. On a
  // counter-clockwise circle of radius 5 the curvature is 0.2, so offset 2 gives 0.6, matching the
  // new radius 3. The factor turns negative once the offset exceeds the radius, and the direction
  // flips.
  double kappa = (d.x * dd.y - d.y * dd.x) / (s * s * s);
  return {d.x * (1 - offset * kappa), d.y * (1 - offset * kappa)};
}

// The largest coordinate size of any control point plus the offset. It measures distance from the
// origin, not the size of the curve, so it grows for a small curve far out.
double Curve::extent() const {
  double e = 0;
  for (const Bez& b : spans)
    for (const auto& h : b.h) e = std::max({e, std::fabs(h[0] / h[2]), std::fabs(h[1] / h[2])});
  return e + std::fabs(offset);
}

// Answers -1 when the words do not fit the layout. A polyline (sub-type 3) stores four words per
// point and has one span fewer than points, so at least two points are needed. An offset curve
// answers 0, which makes parse_curve's own test for n < 1 meaningful only for the other layouts.
int32_t span_count(int32_t sub, int32_t words) {
  if (sub == 3) {
    if (words < kRangeWords + 8 || (words - kRangeWords) % 4 != 0) return -1;
    return (words - kRangeWords) / 4 - 1;
  }
  if (sub == 2) return words == kOffsetCurveWords ? 0 : -1;
  int32_t body = words - kRangeWords - kTailWords;
  if (body < kSpanWords || body % kSpanWords != 0) return -1;
  return body / kSpanWords;
}

// On false, out may be partly filled and must not be used.
bool parse_curve(int32_t sub, const int32_t* words, int32_t n_words, Curve& out) {
  if (sub == 2 || words == nullptr) return false;
  int32_t n = span_count(sub, n_words);
  if (n < 1) return false;
  out = Curve{};
  out.sub = sub;
  for (int i = 0; i < 4; ++i) {
    out.range[i] = dget(words, i);
    if (!std::isfinite(out.range[i])) return false;
  }
  out.spans.reserve(static_cast<size_t>(n));
  if (sub == 3) {
    for (int32_t k = 1; k <= n; ++k) {
      Pt p0{dget(words, 2 + 2 * k), dget(words, 3 + 2 * k)};
      Pt p3{dget(words, 4 + 2 * k), dget(words, 5 + 2 * k)};
      if (!std::isfinite(p0.x) || !std::isfinite(p0.y) || !std::isfinite(p3.x) ||
          !std::isfinite(p3.y))
        return false;
      double r[10];
      // A polyline edge becomes a cubic with inner points at the thirds and weight 1. The point
      // then moves evenly with t, and the rest of the library needs no case for straight edges.
      record_from_bez_points(p0, lerp(p0, p3, 1.0 / 3), lerp(p0, p3, 2.0 / 3), p3, 1.0, r);
      out.spans.push_back(bez_from_record(r));
    }
    return true;
  }
  for (int32_t k = 1; k <= n; ++k) {
    double r[10];
    std::memcpy(r, words + 2 * (10 * k - 6), sizeof r);
    for (double v : r)
      if (!std::isfinite(v)) return false;
    // A positive inner weight keeps the denominator above zero over the whole span. The upper
    // limit refuses extreme weights.
    if (!(r[8] > 0) || r[8] > 1e6) return false;
    out.spans.push_back(bez_from_record(r));
  }
  return true;
}

bool parse_offset(const int32_t* words, int32_t n_words, const int32_t* base, int32_t base_words,
                  int32_t base_sub, Curve& out) {
  if (words == nullptr || n_words != kOffsetCurveWords) return false;
  if (base_sub == 2 || !parse_curve(base_sub, base, base_words, out)) return false;
  // Must follow parse_curve, which resets out and fills in the base's sub-type and range. Only the
  // base's spans are kept; range and offset are the offset curve's own.
  out.sub = 2;
  for (int i = 0; i < 4; ++i) {
    out.range[i] = dget(words, i);
    if (!std::isfinite(out.range[i])) return false;
  }
  out.offset = dget(words, 4);
  return std::isfinite(out.offset);
}

// ---- positions ----

void normalise(const Curve& c, double bay, double t, int32_t* b, double* tt) {
  // Brings any position onto the curve. A bay below 1 becomes the start of bay 1 and one above n
  // the end of bay n, whatever t was. A NaN bay becomes bay 1 with t kept, and a fraction in the
  // bay is cut off, so 2.7 means bay 2.
  int32_t n = c.n();
  if (!(t >= 0)) t = 0;  // NaN too
  if (t > 1) t = 1;
  if (!(bay >= 1)) {
    *b = 1;
    *tt = bay < 1 ? 0.0 : t;
    return;
  }
  if (bay > n) {
    *b = n;
    *tt = 1.0;
    return;
  }
  *b = static_cast<int32_t>(bay);
  *tt = t;
}

std::vector<Piece> range_pieces(const Curve& c, const double* range) {
  std::vector<Piece> out;
  int32_t n = c.n();
  if (n < 1) return out;
  int32_t sb, eb;
  double st, et;
  normalise(c, range[0], range[1], &sb, &st);
  normalise(c, range[2], range[3], &eb, &et);
  // Bay plus parameter gives one number to compare. An end before the start means a range running
  // over the curve's end: from 3.5 to 1.25 on four bays it yields bay 3 from 0.5, all of bay 4,
  // then bay 1 up to 0.25.
  double ps = sb + st, pe = eb + et;
  if (pe >= ps) {
    if (sb == eb) {
      out.push_back({sb, st, et});
      return out;
    }
    out.push_back({sb, st, 1.0});
    for (int32_t k = sb + 1; k < eb; ++k) out.push_back({k, 0.0, 1.0});
    out.push_back({eb, 0.0, et});
    return out;
  }
  // Wrapped: to the end of the last bay, then from the start of bay 1.
  out.push_back({sb, st, 1.0});
  // Start and end may share a bay here, which then appears twice. From bay 2 at 0.8 to bay 2 at
  // 0.3 on three bays, the pieces are the tail of 2, then 3, 1 and the beginning of 2.
  for (int32_t k = sb + 1; k <= n; ++k) out.push_back({k, 0.0, 1.0});
  for (int32_t k = 1; k < eb; ++k) out.push_back({k, 0.0, 1.0});
  out.push_back({eb, 0.0, et});
  return out;
}

// Unlike range_pieces this never wraps: a run past the last bay is cut off there. It returns
// nothing when the run is empty or starts off the curve.
std::vector<Piece> run_pieces(const Curve& c, int32_t first, int32_t count, double t_first,
                              double t_last) {
  std::vector<Piece> out;
  int32_t n = c.n();
  if (count < 1 || first < 1 || first > n) return out;
  int32_t last = std::min(n, first + count - 1);
  auto clamp01 = [](double t) { return t >= 0 ? (t <= 1 ? t : 1.0) : 0.0; };
  for (int32_t k = first; k <= last; ++k) {
    // The given parameters apply only to the outer ends of the run. In a run of one bay both fall
    // on the same piece and may be reversed, which the swap below puts right.
    double a = k == first ? clamp01(t_first) : 0.0, b = k == last ? clamp01(t_last) : 1.0;
    if (b < a) std::swap(a, b);
    out.push_back({k, a, b});
  }
  return out;
}

// ---- lengths ----

namespace {
// Nodes and weights of the 16-point rule for its positive half only; gl16 uses each pair on both
// sides of the midpoint.
constexpr double kGL[8][2] = {
    {0.0950125098376374, 0.1894506104550685}, {0.2816035507792589, 0.1826034150449236},
    {0.4580167776572274, 0.1691565193950025}, {0.6178762444026438, 0.1495959888165767},
    {0.7554044083550030, 0.1246289712555339}, {0.8656312023878318, 0.0951585116824928},
    {0.9445750230732326, 0.0622535239386479}, {0.9894009349916499, 0.0271524594117541}};

double gl16(const Curve& c, int32_t bay, double a, double b) {
  double m = 0.5 * (a + b), h = 0.5 * (b - a), s = 0;
  for (const auto& g : kGL) {
    Pt d1 = c.deriv(bay, m - h * g[0]), d2 = c.deriv(bay, m + h * g[0]);
    s += g[1] * (std::hypot(d1.x, d1.y) + std::hypot(d2.x, d2.y));
  }
  return s * h;
}

// Compares the estimate for the whole interval with the sum of its halves and splits further while
// they differ. The tolerance is absolute for short lengths and relative for long ones. The depth
// limit ends the recursion at places such as a cusp, where the estimates agree slowly.
double adaptive(const Curve& c, int32_t bay, double a, double b, double whole, int depth) {
  double m = 0.5 * (a + b);
  double l = gl16(c, bay, a, m), r = gl16(c, bay, m, b);
  if (!std::isfinite(l + r)) return l + r;  // overflowing data: no refinement helps
  if (depth >= 24 || std::fabs(l + r - whole) <= 1e-13 * (1 + std::fabs(l + r)))
    return l + r;
  return adaptive(c, bay, a, m, l, depth + 1) + adaptive(c, bay, m, b, r, depth + 1);
}
}  // namespace

// An empty or reversed interval, a NaN limit or a bay off the curve counts as length 0, which
// callers rely on at the ends of a bay.
double arc_length(const Curve& c, int32_t bay, double t0, double t1) {
  if (bay < 1 || bay > c.n() || !(t1 > t0)) return 0.0;
  return adaptive(c, bay, t0, t1, gl16(c, bay, t0, t1), 0);
}

double length_between(const Curve& c, int32_t bay_a, double t_a, int32_t bay_b, double t_b) {
  int32_t n = c.n();
  if (n < 1) return 0.0;
  // The bay tests come last because they override t: a bay before the curve means its very start,
  // one behind it its very end.
  auto clamp = [&](int32_t& b, double& t) {
    if (!(t >= 0)) t = 0;
    if (t > 1) t = 1;
    if (b < 1) b = 1, t = 0;
    if (b > n) b = n, t = 1;
  };
  clamp(bay_a, t_a);
  clamp(bay_b, t_b);
  // Putting the positions in order makes the result the same whichever comes first, and never
  // negative.
  if (bay_b < bay_a || (bay_b == bay_a && t_b < t_a)) {
    std::swap(bay_a, bay_b);
    std::swap(t_a, t_b);
  }
  if (bay_a == bay_b) return arc_length(c, bay_a, t_a, t_b);
  double s = arc_length(c, bay_a, t_a, 1.0);
  for (int32_t k = bay_a + 1; k < bay_b; ++k) s += arc_length(c, k, 0.0, 1.0);
  return s + arc_length(c, bay_b, 0.0, t_b);
}

// Walks bay by bay, using up the length, then searches within the bay where it runs out. With bays
// of length 10, going 12 forward from the middle of bay 1 uses 5 there and leaves 7 for bay 2. The
// outputs are set only when the result is true.
bool move_along(const Curve& c, int32_t sense, double length, int32_t bay, double t,
                int32_t* bay_out, double* t_out) {
  int32_t n = c.n();
  if (n < 1 || !std::isfinite(length) || !std::isfinite(t) || bay < 1 || bay > n) return false;
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  // A negative length is a move the other way, so both signs are flipped and the loop deals only
  // with lengths of 0 or more.
  if (length < 0) {
    length = -length;
    sense = -sense;
  }
  double left = length;
  int32_t k = bay;
  double from = t;
  for (;;) {
    double room = sense > 0 ? arc_length(c, k, from, 1.0) : arc_length(c, k, 0.0, from);
    // Equality stops here too, so a move that ends exactly on a joint is reported as the end of
    // the bay just travelled, not as the start of the next.
    if (room >= left) {
      // Parameter where the length from `from` equals `left`.
      double lo = sense > 0 ? from : 0.0, hi = sense > 0 ? 1.0 : from;
      for (int i = 0; i < 100 && hi - lo > 1e-16; ++i) {
        double m = 0.5 * (lo + hi);
        double l = sense > 0 ? arc_length(c, k, from, m) : arc_length(c, k, m, from);
        // Going forward the length grows with m, going backward it shrinks, so the same comparison
        // must move the opposite limit.
        if ((l < left) == (sense > 0))
          lo = m;
        else
          hi = m;
      }
      *bay_out = k;
      *t_out = 0.5 * (lo + hi);
      return true;
    }
    left -= room;
    k += sense > 0 ? 1 : -1;
    // Running off either end is a failure even on a closed curve. The limits are the first and
    // last span, not the stored range.
    if (k < 1 || k > n) return false;
    // The next bay is entered at its near end: parameter 0 going forward, 1 going backward.
    from = sense > 0 ? 0.0 : 1.0;
  }
}

}  // namespace kq::curve
