// The point of a curve span where its tangent runs in a given direction, inside a
// parameter interval: where the curve reaches its extreme across that direction.
#include <cmath>

#include "kq/kqcurve.h"

namespace {

// The sine of the angle between the span's tangent at t and the direction; one that
// vanishes within rounding (a tangent point at a span's end, where the next span's
// sign may come out the same) is 0.
double across(double t, const double* form, double form_value, const double* direction) {
  double p[2], tangent[2];
  C_splin_baypt(t, form, form_value, p, tangent);
  const double norm = std::hypot(tangent[0], tangent[1]) * std::hypot(direction[0], direction[1]);
  if (!(norm > 0.0)) return 1.0;  // no tangent: no direction to match
  const double s = (tangent[0] * direction[1] - tangent[1] * direction[0]) / norm;
  return std::fabs(s) < 1e-12 ? 0.0 : s;
}

}  // namespace

// The first parameter in [t0, t1] where the tangent is parallel to the direction, found
// as a change of sign of the cross product over 16 equal steps (or its end where it
// vanishes) and narrowed by halving;
// point, parameter and status 0, or status 1 when the tangent never turns through the
// direction in the interval (a tangent parallel along the whole interval, as on a
// straight piece, gives no point either).
KQ_EXPORT void C_splin_rpang2(const double* direction, const double* form, double form_value, double t0, double t1,
                              double* point, double* t, int32_t* status) {
  *status = 1;
  if (direction == nullptr || form == nullptr || !(t1 >= t0) || !std::isfinite(t0) || !std::isfinite(t1)) return;
  constexpr int kSteps = 16;
  double a = t0, fa = across(a, form, form_value, direction);
  for (int k = 1; k <= kSteps; ++k) {
    const double b = t0 + (t1 - t0) * k / kSteps, fb = across(b, form, form_value, direction);
    if (fa == 0.0 || fa * fb < 0.0 || (fb == 0.0 && k == kSteps)) {
      double lo = a, hi = b, flo = fa;
      if (fa == 0.0) hi = a;
      else if (fb == 0.0) lo = b;
      for (int i = 0; i < 60 && hi - lo > 1e-15; ++i) {
        const double mid = 0.5 * (lo + hi), fm = across(mid, form, form_value, direction);
        if ((fm < 0.0) == (flo < 0.0) && fm != 0.0) lo = mid, flo = fm;
        else hi = mid;
      }
      const double at = 0.5 * (lo + hi);
      double tangent[2];
      C_splin_baypt(at, form, form_value, point, tangent);
      if (t != nullptr) *t = at;
      *status = 0;
      return;
    }
    a = b, fa = fb;
  }
}
