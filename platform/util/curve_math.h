// Span mathematics of the curve library, free of the element store: rational cubic
// spans, curves read from their data words, positions and ranges, evaluation, arc
// length, moves (curve_math.cpp), foot points, intersections, tangent directions and
// ellipse axes (curve_searches.cpp). The element calls (curve_calls.cpp)
// read an element's data through the store and hand them to these functions; the
// store's own end-point query uses them on data it already holds. Layouts and
// tolerances are described in CURVES.md.
#ifndef KQ_PLATFORM_UTIL_CURVE_MATH_H
#define KQ_PLATFORM_UTIL_CURVE_MATH_H

#include <cstdint>
#include <vector>

namespace kq::curve {

struct Pt {
  double x, y;
};

// One span as a rational cubic in homogeneous control points (w x, w y, w).
struct Bez {
  double h[4][3];
};

// Stored span record (10 doubles): P0, P3, P1, P2, inner weight w, reserved. The end
// weights are 1 and both inner control points carry w, so the weight's t^3
// coefficient is always 0.
Bez bez_from_record(const double* record);
void record_from_bez_points(const Pt& p0, const Pt& p1, const Pt& p2, const Pt& p3, double w,
                            double* record);
// Power form: coefficients of x, y, w for t^3, t^2, t, 1.
void power_form(const Bez& b, double* form);
Bez bez_from_form(const double* form);
// Point, first and second derivative of a span form at t (w must stay positive).
Pt form_point(const double* form, double t);
void form_derivs(const double* form, double t, Pt* p, Pt* d1, Pt* d2);
// The restriction of a span to [a, b], as a span over [0, 1].
Bez sub_bez(const Bez& b, double a, double t1);

// Layout constants (data words).
constexpr int32_t kRangeWords = 8;
constexpr int32_t kSpanWords = 20;
constexpr int32_t kTailWords = 8;  // end point (4), offset count, reserved, member count, list
constexpr int32_t kOffsetCurveWords = 12;
constexpr int32_t kOffsetBaseWord = 10;

// A curve ready for evaluation.
struct Curve {
  int32_t sub = 0;
  std::vector<Bez> spans;  // bay k is spans[k - 1]
  double range[4] = {1, 0, 1, 1};
  double offset = 0;  // the form value: offset distance of an offset curve
  int32_t n() const { return static_cast<int32_t>(spans.size()); }
  // Point and derivative at (bay, t), offset included.
  Pt at(int32_t bay, double t) const;
  Pt deriv(int32_t bay, double t) const;
  double extent() const;  // largest absolute coordinate of the control points, plus |offset|
};

// Span count of data of a sub type and length in words; -1 when the length belies it.
int32_t span_count(int32_t sub, int32_t words);
// Reads a curve (sub types 0, 1, 4 spanned; 3 polyline) from its data words; false
// when the data do not make one (length, non-finite numbers, weights not positive).
bool parse_curve(int32_t sub, const int32_t* words, int32_t n_words, Curve& out);
// An offset curve (sub type 2) over its base curve's data.
bool parse_offset(const int32_t* words, int32_t n_words, const int32_t* base,
                  int32_t base_words, int32_t base_sub, Curve& out);

// A piece of a range: bay and the parameter interval within it (t0 <= t1).
struct Piece {
  int32_t bay;
  double t0, t1;
};
// Normalises a position into bays 1..n (t 0 of bay k + 1 is t 1 of bay k).
void normalise(const Curve& c, double bay, double t, int32_t* b, double* tt);
// The pieces of a range in walking order; a range whose end lies before its start
// wraps round the last bay to bay 1.
std::vector<Piece> range_pieces(const Curve& c, const double* range);
// The pieces of a run of bays (first bay, count, first t, last t).
std::vector<Piece> run_pieces(const Curve& c, int32_t first, int32_t count, double t_first,
                              double t_last);

double arc_length(const Curve& c, int32_t bay, double t0, double t1);
double length_between(const Curve& c, int32_t bay_a, double t_a, int32_t bay_b, double t_b);
// Moves `length` along the whole curve (bays 1..n) from (bay, t); sense 1 forwards,
// -1 backwards; false when the curve ends first.
bool move_along(const Curve& c, int32_t sense, double length, int32_t bay, double t,
                int32_t* bay_out, double* t_out);

struct Foot {
  Pt p;
  int32_t bay;
  double t;
  double dist;
};
// Local minima of the distance from q over the pieces (range ends included when the
// distance grows away from them), in walking order. A cyclic list (the whole of a
// closed ellipse) has no ends: its seam counts only where it is a minimum.
std::vector<Foot> feet(const Curve& c, const std::vector<Piece>& pieces, const Pt& q,
                       bool cyclic = false);
// True when the pieces cover the whole of a closed ellipse.
bool whole_ellipse(const Curve& c, const std::vector<Piece>& pieces);

struct Hit {
  Pt p;
  int32_t bay;
  double t;
};
// Crossings of the pieces with a line form (a, b, c, s1, s2), bounded by s1..s2 when
// `bounded`; and with a circle form, bounded by its angle range when `bounded`.
std::vector<Hit> line_hits(const Curve& c, const std::vector<Piece>& pieces, const double* line,
                           bool bounded);
std::vector<Hit> circle_hits(const Curve& c, const std::vector<Piece>& pieces,
                             const double* circle, bool bounded);

struct Hit2 {
  Pt p;
  int32_t bay1;
  double t1;
  int32_t bay2;
  double t2;
};
// Crossings of two sets of pieces; false when the search gave up (too many).
bool curve_hits(const Curve& a, const std::vector<Piece>& pa, const Curve& b,
                const std::vector<Piece>& pb, bool same_curve, std::vector<Hit2>& out);

// Positions over the pieces where the curve's tangent is parallel to `dir` (either
// sense), in walking order. A piece whose tangent is parallel throughout (a straight
// span along dir) gives one position: the foot of `near` on it when near is given,
// else its start.
std::vector<Hit> tangent_hits(const Curve& c, const std::vector<Piece>& pieces, const Pt& dir,
                              const Pt* near = nullptr);

// Centre and semi-axis vectors of an ellipse curve (sub type 1: four rational quarters
// of one ellipse, each from the end of one semi-axis to the next). u is the semi-axis
// nearest the first span's start; when the quarters' ends are conjugate rather than
// perpendicular (an ellipse under a shear), u and v are the principal semi-axes, u the
// one nearest the first span's start. False when the spans are not such quarters.
bool ellipse_axes(const Curve& c, Pt* centre, Pt* u, Pt* v);

// Angle helpers.
double full_angle(double dy, double dx);  // [0, 2pi)
bool angle_in_arc(double theta, double a1, double a2, double slack);

// Shared by curve_math.cpp and curve_searches.cpp: double i of a curve's data words
// (two words a double), and the point a fraction t of the way from a to b.
double dget(const int32_t* words, int32_t i);
Pt lerp(const Pt& a, const Pt& b, double t);

}  // namespace kq::curve

#endif
