// kqhost: a part's stored contours read back piece by piece, for the `contours` report
// and the contour drawing of `model-svg` (host/contour_records.cpp).
#ifndef KQ_HOST_CONTOUR_RECORDS_H
#define KQ_HOST_CONTOUR_RECORDS_H

#include <array>
#include <cstdint>
#include <vector>

namespace kq::host {

using Point2 = std::array<double, 2>;

// One piece of a stored boundary: the element type it was stored from (2 line, 3
// circle or arc, 15 curve, 21 polyline) and its sub type (a curve's span layout), the
// value stored with it (the direction the
// boundary walks it: 0 as stored, 1 backwards) and its data doubles.
struct ContourPiece {
  int32_t type = 0;
  int32_t sub = 0;
  int32_t value = 0;
  std::vector<double> d;
};

// The stored boundaries of part header `header` of model `model` (empty when it has no
// contour element); a record that does not fit its entry ends that entry.
std::vector<std::vector<ContourPiece>> read_contours(int32_t model, int32_t header);

// Points along a piece in its stored sense: a line's two ends, an arc's in `chords`
// steps, a polyline's points, a curve's over its stored range in `chords` steps a span;
// empty for a piece without a known shape.
std::vector<Point2> piece_points(const ContourPiece& piece, int chords);

// Length of a piece, and its share of twice the signed area of the loop (the integral
// of x dy - y dx) walked in its stored sense; both 0 without a known shape.
double piece_length(const ContourPiece& piece);
double piece_twice_area(const ContourPiece& piece);

}  // namespace kq::host

#endif
