// The relation of two elements (C_geom_reldis) over shapes already read: the benchmark
// and the tests call it on shapes made without a store.
#ifndef KQ_PLATFORM_UTIL_ELEMENT_RELATION_H
#define KQ_PLATFORM_UTIL_ELEMENT_RELATION_H

#include <cstdint>
#include <vector>

namespace kq::relation {

// A point (one x, y), a line (two points), a multi-line (its points), or a circle or arc
// (centre, radius, start and end angle, counter-clockwise).
struct Shape {
  std::vector<double> points;
  bool is_circle = false;
  double circle[5] = {0, 0, 0, 0, 0};
};

// 0 apart, 1 meeting, 3 an empty shape; distance and points as C_geom_reldis gives them.
int32_t relate(const Shape& s1, const Shape& s2, const double* pick1, const double* pick2, double* distance,
               double* point1, double* point2);
// The shape of an element: 0, 2 another type, 3 not readable.
int32_t read_shape(const int32_t* e, Shape& s);

}  // namespace kq::relation

#endif
