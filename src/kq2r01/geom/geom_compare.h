/*
 * geom_compare.h - the tolerance comparisons of the plane geometry, written once.
 *
 * With epsilon = kGeomEpsilon (absolute): a equals b when |a - b| < epsilon; a is above
 * b when a - b >= epsilon and below b when b - a >= epsilon. "Not below" is therefore
 * "above or equal", and so on. Plain comparisons are written as the C++ operators at
 * their call sites.
 */
#ifndef KQ2R01_GEOM_GEOM_COMPARE_H
#define KQ2R01_GEOM_GEOM_COMPARE_H

#include <cmath>

#include "src/kq2r01/geom/geom.h"

namespace kq2r01::geom {

inline bool Equal(double a, double b) { return std::fabs(a - b) < kGeomEpsilon; }
inline bool IsZero(double a) { return std::fabs(a) < kGeomEpsilon; }
inline bool Above(double a, double b) { return a - b >= kGeomEpsilon; }
inline bool Below(double a, double b) { return b - a >= kGeomEpsilon; }

inline double DistanceSq(const GeomPoint& p, const GeomPoint& q) {
  const double dx = p.x - q.x, dy = p.y - q.y;
  return dx * dx + dy * dy;
}
inline bool SamePoint(const GeomPoint& p, const GeomPoint& q) { return Equal(p.x, q.x) && Equal(p.y, q.y); }

// The nearer of the n (1 or 2) points along a centre line: the first unless the
// second's squared distance is not above it (plain comparison). Returns it squared.
inline double NearerAlongCentreLine(const GeomPoint* q, int n, const GeomPoint& p, GeomPoint* nearest) {
  const double d0 = DistanceSq(q[0], p);
  if (n == 1) {
    *nearest = q[0];
    return d0;
  }
  const double d1 = DistanceSq(q[1], p);
  *nearest = d1 > d0 ? q[0] : q[1];
  return d1 > d0 ? d0 : d1;
}

// The nearest of n candidates, searching from kGeomFarAway: a later candidate wins only
// when strictly nearer. Returns its squared distance (kGeomFarAway when n is 0).
inline double NearestCandidate(const GeomPoint* cand, int n, const GeomPoint& p, GeomPoint* nearest) {
  double best = kGeomFarAway;
  for (int i = 0; i < n; ++i) {
    const double d = DistanceSq(cand[i], p);
    if (d < best) {
      best = d;
      *nearest = cand[i];
    }
  }
  return best;
}

}  // namespace kq2r01::geom

#endif
