// Circle, arc and balloon analysis: centre and radius in the frame of the element's view;
// for circles the start and end angles against the axis, the arc length and the end
// points (the radius is left in CRCOM); for balloons the centre in three dimensions and
// the balloon's text.
#include <cmath>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "src/kqfk2/fkan1/analysis.h"

int32_t C_fkan1_ancrcl(const int32_t* e, const double* axis, const double*, const double*) {
  double p1[2], p2[2], circle[5];
  if (!read_curve(e, axis, p1, p2, circle)) return 0;
  double centre[2];
  C_geom_t2dpt(2, axis, circle, centre);
  const double r = circle[2] / axis[4];
  CRCOM.radius = r;
  const double arc = std::fabs(circle[4] - circle[3]) * r;
  const double phi = C_func1_atanx(axis[3], axis[2]);
  double start = circle[3] - phi, end = circle[4] - phi, degrees = 0;
  int32_t start_dms[3] = {}, end_dms[3] = {};
  C_func1_angcvt(1, &start, &degrees, start_dms);
  C_func1_angcvt(1, &end, &degrees, end_dms);
  Rows rows;
  rows.number(5, 80, centre[0]);
  rows.number(9, 80, centre[1]);
  rows.number(28, 89, r);
  rows.dms(19, start_dms);
  rows.dms(20, end_dms);
  rows.number(15, 81, arc);
  rows.number(6, 80, p1[0]);
  rows.number(10, 80, p1[1]);
  rows.number(7, 80, p2[0]);
  rows.number(11, 80, p2[1]);
  return 0;
}

int32_t C_fkan1_anball(const int32_t* e, const double* axis, const double* pax, const double* pvu) {
  // the balloon's circle part
  int32_t member[2] = {0, 0}, circle_ep[2] = {0, 0};
  for (int32_t i = 0; member_at(e, i, member) == 0 && member[1] != 0; ++i)
    if (C_mgqry_getgt(member) == 3) {
      circle_ep[0] = member[0];
      circle_ep[1] = member[1];
      break;
    }
  double circle[5];
  if (circle_ep[1] == 0 || C_mgqry_retrve(circle_ep, 5, 0, circle) != 0) return 0;
  {
    Rows rows;
    rows.frame_point(axis, circle);
    rows.number(28, 89, circle[2] / axis[4]);
    rows.space_point(pax, pvu, circle);
  }
  C_fkan1_anmsgtxt(e);
  return 0;
}
