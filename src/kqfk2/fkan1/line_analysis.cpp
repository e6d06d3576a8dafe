// Line analysis: length, the angle to the view's axis in two readings (quantised to
// 0.00001 degree, a half step going away from zero), the axis angle, the line equation
// in the axis frame and the end points. The length and the model direction are left in
// LNCOM for the host.
#include <cmath>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

double quantised(double degrees) {
  const double n = degrees > 0 ? std::trunc(degrees * 100000.0 + 0.5) : std::trunc(degrees * 100000.0 - 0.5);
  return n / 100000.0;
}

}  // namespace

int32_t C_fkan1_anline(const int32_t* e, const double* axis, const double*, const double*) {
  double p1[2], p2[2], line[5];
  if (!read_curve(e, axis, p1, p2, line)) return 0;
  const double scale = axis[4];
  const double length = (line[4] - line[3]) / scale;
  LNCOM.length = length;
  const double d = (line[2] - C_geom_v2dot(line, axis)) / scale;
  double theta = C_func1_atanx(-line[0], line[1]);
  LNCOM.direction = theta;
  double theta_deg = 0, phi_deg = 0, scratch = 0;
  int32_t dms[3] = {}, phi_dms[3] = {}, a1_dms[3] = {}, a2_dms[3] = {};
  C_func1_angcvt(1, &theta, &theta_deg, dms);
  double phi = C_func1_atanx(axis[3], axis[2]);
  C_func1_angcvt(1, &phi, &phi_deg, phi_dms);
  double a1 = theta_deg - phi_deg;
  while (a1 > 180.0) a1 -= 360.0;
  while (a1 < -180.0) a1 += 360.0;
  a1 = quantised(a1);
  C_func1_angcvt(2, &scratch, &a1, a1_dms);
  double a2 = a1 > 0 ? a1 - 180.0 : a1 < 0 ? a1 + 180.0 : 180.0;
  a2 = quantised(a2);
  C_func1_angcvt(2, &scratch, &a2, a2_dms);
  const double ap = axis[2] * line[0] + axis[3] * line[1];
  const double bp = axis[2] * line[1] - axis[3] * line[0];
  {
    Rows rows;
    rows.number(15, 81, length);
    rows.number(16, 82, a1);
    rows.number(16, 82, a2);
    rows.dms(16, a1_dms);
    rows.dms(16, a2_dms);
    rows.heading(22);
    rows.number(17, 82, phi_deg);
    rows.dms(17, phi_dms);
    rows.number(1, 84, -ap);
    rows.number(2, 84, -bp);
    rows.number(3, 84, d);
    rows.number(6, 80, p1[0]);
    rows.number(10, 80, p1[1]);
    rows.number(7, 80, p2[0]);
    rows.number(11, 80, p2[1]);
  }
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
  if (sgt == 9 || sgt == 10) C_fkan1_anmsgtxt(e);
  return 0;
}
