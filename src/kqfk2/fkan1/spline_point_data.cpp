// Curve point data: the rows of one chosen point of a curve and its tangent marker, a
// short line along the tangent (3 millimetres at the window scale), and the radius of
// curvature from the polynomial of the span that holds the point.
//
//   dsp_data         marker and rows of the point in the record
//   C_fkan1_anspcv   radius of curvature at a span parameter
//   make_temporary, drop_temporary   the analysis's temporary elements
//
// Every span of this curve library is rational (end weights 1, both inner weights w),
// so the radius is always taken from the rational form; a span of weight 1 gives the
// same value as its plain polynomial. The weight's cubic coefficient is always 0 here.
// An offset curve's radius is its base span's radius plus the offset, signed by
// whether the offset side moves slower than the base (the inner side) or faster.
#include <cmath>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/ssr.h"
#include "src/kqfk2/fkan1/analysis.h"
#include "src/kqfk2/fkan1/spline_analysis.h"

namespace {

constexpr int32_t kPolyline = 3;
constexpr int32_t kOffsetCurve = 2;
constexpr double kMmPerInch = 25.4;
constexpr double kMarkerMm = 3.0;

// The window scale (the double at byte 16 of WNDW), 1 when it is not above 0.
double window_scale() {
  double s = 0.0;
  std::memcpy(&s, WNDW.b + 16, sizeof s);
  return s > 0 && std::isfinite(s) ? s : 1.0;
}

}  // namespace

int32_t sub_type(const int32_t* e) {
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
  return sgt;
}

int32_t make_temporary(const int32_t* header, const double* data, int32_t* ep) {
  int32_t scratch = 0, status = 0;
  ep[0] = ep[1] = 0;
  C_mgcrt_stoelt(header, 5, data, &scratch, ep, &status);
  if (status != 0 || ep[1] == 0) {
    ep[0] = ep[1] = 0;
    return status != 0 ? status : 100;
  }
  C_mgrpl_setwrkb(1, ep);
  return 0;
}

void drop_temporary(int32_t* ep) {
  if (ep[1] == 0) return;
  SSR_ssr_ssr(5, 1, ep, nullptr);
  int32_t status = 0;
  C_mgers_erasee(ep, &status);
  ep[0] = ep[1] = 0;
}

void C_fkan1_anspcv(const int32_t* e, int32_t span, double t, double* radius, int32_t* status) {
  *status = 1;
  double record[KQ_SPAN_RECORD], c[KQ_SPAN_FORM];
  // an offset curve's span is its base curve's span
  if (!std::isfinite(t) || C_splin_getbay(e, span, record) != 0) return;
  C_splin_blnbay(record, c);
  double o = 0.0;
  if (sub_type(e) == kOffsetCurve) {
    double form = 0.0;
    if (C_splin_spinfo(e, nullptr, nullptr, nullptr, nullptr, nullptr, &form) != 0) return;
    const double h = t < 0.999 ? 0.001 : -0.001;
    double p0[2] = {0, 0}, p1[2] = {0, 0}, g[2] = {0, 0};
    C_splin_baypt(t, c, form, p0, nullptr);
    C_splin_baypt(t + h, c, form, p1, g);
    const double d[2] = {(p1[0] - p0[0]) / h, (p1[1] - p0[1]) / h};
    o = C_geom_v2dot(g, g) > C_geom_v2dot(d, d) ? -std::fabs(form) : std::fabs(form);
  }
  // C(i) cubic, C(3 + i) quadratic, C(6 + i) linear, C(9 + i) constant; i = 0 x, 1 y, 2 w
  const double w = (c[5] * t + c[8]) * t + c[11], w1 = 2 * c[5] * t + c[8], w2 = 2 * c[5];
  double p1[2], p2[2];
  for (int i = 0; i < 2; ++i) {
    const double n = ((c[i] * t + c[3 + i]) * t + c[6 + i]) * t + c[9 + i];
    const double n1 = 3 * c[i] * t * t + 2 * c[3 + i] * t + c[6 + i];
    const double n2 = 6 * c[i] * t + 2 * c[3 + i];
    const double p = n / w;
    p1[i] = (n1 - p * w1) / w;
    p2[i] = (n2 - p * w2 - 2 * p1[i] * w1) / w;
  }
  const double s = C_geom_v2dot(p1, p1), q = C_geom_v2dot(p2, p1);
  const double a[2] = {p2[0] - p1[0] * (q / s), p2[1] - p1[1] * (q / s)};
  const double n = std::hypot(a[0], a[1]);
  // a zero or undefined tangent (s = 0, numbers that are not finite) gives none too
  if (!(n >= 1e-37) || !std::isfinite(s / n + o)) return;
  *radius = s / n + o;
  *status = 0;
}

int32_t dsp_data(const int32_t* e, const SplineRecord& r, int32_t* marker) {
  const double tolerance = UNITS.lentol * 0.01;
  const double length = UNITS.mm_per_inch * kMarkerMm / kMmPerInch * window_scale();
  double end[2] = {0, 0}, line[5] = {0, 0, 0, 0, 0};
  C_geom_v2mult(length, r.tangent, end);
  C_geom_v2add(r.point, end, end);
  int32_t status = 1;
  C_geom_ptlpt(r.point, end, line, &status);
  if (status != 0) return 1;
  static const int32_t kHeader[8] = {2, 0, 1, 0, 0, 0, 0, 1};
  if (make_temporary(kHeader, line, marker) != 0) return 100;
  SSR_ssr_ssr(5, 0, marker, nullptr);

  double frame[2] = {0, 0}, space[3] = {0, 0, 0}, tangent[2] = {0, 0}, tangent3[3] = {0, 0, 0};
  C_geom_t2dpt(2, r.axis, r.point, frame);
  C_geom_t2dpt(2, r.projection_axis, r.point, space);
  space[2] = 0.0;
  C_geom_t3dpt(3, r.projection_view, space, space);
  C_geom_t2dvc(2, r.axis, r.tangent, tangent);
  C_geom_t2dvc(2, r.projection_axis, r.tangent, tangent3);
  tangent3[2] = 0.0;
  C_geom_t3dvc(3, r.projection_view, tangent3, tangent3);
  double radians = C_func1_atanx(tangent[1], tangent[0]), degrees = 0.0;
  int32_t dms[3] = {0, 0, 0};
  C_func1_angcvt(1, &radians, &degrees, dms);

  if (sub_type(e) == kPolyline) {
    Rows rows;
    rows.number(15, 81, r.length);
    rows.number(5, 80, frame[0]);
    rows.number(9, 80, frame[1]);
    return 0;
  }
  double radius = 0.0;
  C_fkan1_anspcv(e, r.span, r.parameter, &radius, &status);
  if (status != 0) return 1;
  const double shown = radius / r.axis[4];
  Rows rows;
  rows.number(15, 81, r.length);
  if (std::fabs(r.offset) > tolerance) rows.number(36, 92, r.offset);
  if (r.defpt_flag == 1) {
    rows.integer(25, 96, r.defpt_count);
    rows.integer(26, 96, r.defpt_current);
  }
  rows.number(5, 80, frame[0]);
  rows.number(9, 80, frame[1]);
  rows.number(16, 82, degrees);
  rows.dms(16, dms);
  rows.number(31, 93, shown);
  // An offset curve through its base's centre of curvature has radius 0 there: its
  // curvature row shows no value.
  if (shown != 0.0 && std::isfinite(1.0 / shown)) rows.number(32, 94, 1.0 / shown);
  else rows.blank(32);
  rows.number(5, 80, space[0]);
  rows.number(9, 80, space[1]);
  rows.number(13, 80, space[2]);
  rows.number(33, 95, tangent3[0]);
  rows.number(34, 95, tangent3[1]);
  rows.number(35, 95, tangent3[2]);
  return 0;
}
