// Ellipse analysis: the centre, the two axis lengths, the start and end points, the
// start and end angles measured from the ellipse's first axis (the one at the start of
// its first span, whether or not it is the longer), and the rotation of that axis
// against the analysis axis. The axis lengths and the rotation are left in CRCOM for
// other parts of the drafting system. Nothing waits for an attention and no element
// changes.
#include <algorithm>
#include <cmath>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqfk2.h"
#include "kq/kqgp1.h"
#include "kq/kqut_analysis.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqfk2/fkan1/analysis.h"

int32_t C_fkan1_anelip(const int32_t* e, const double* axis, const double*, const double*) {
  double p[11] = {};
  int32_t status = 1;
  C_fkan1_cvelel(e, p, &status);
  if (status != 0) {
    DLM_msg_pcmsg(47);
    return 0;
  }
  double centre[2] = {0, 0}, start[2] = {0, 0}, end[2] = {0, 0};
  C_geom_t2dpt(2, axis, p, centre);
  C_geom_t2dpt(2, axis, p + 4, start);
  C_geom_t2dpt(2, axis, p + 6, end);
  double semi[6] = {0, 0, 0, 0, 0, 0};
  int32_t axes = 1;
  C_splin_cvrpe2(e, semi, &axes);
  double major = 0.0, minor = 0.0, axis_angle = 0.0;
  if (axes == 0) {
    const double a1 = 2 * std::hypot(semi[2], semi[3]), a2 = 2 * std::hypot(semi[4], semi[5]);
    major = std::max(a1, a2) / axis[4];
    minor = std::min(a1, a2) / axis[4];
    axis_angle = C_func1_atanx(semi[3], semi[2]);
    CRCOM.major = major;
    CRCOM.minor = minor;
  }
  Rows rows;
  rows.number(5, 80, centre[0]);
  rows.number(9, 80, centre[1]);
  if (axes == 0) {
    rows.number(29, 90, major);
    rows.number(30, 91, minor);
  } else {
    DLM_msg_pcmsg(47);
  }
  rows.number(6, 80, start[0]);
  rows.number(10, 80, start[1]);
  rows.number(7, 80, end[0]);
  rows.number(11, 80, end[1]);
  // Without the axes there is no first axis to measure the angles from: no angle rows.
  if (axes != 0) return 0;
  double from_start = p[9] - axis_angle, from_end = p[10] - axis_angle, start_deg = 0, end_deg = 0;
  int32_t start_dms[3] = {0, 0, 0}, end_dms[3] = {0, 0, 0}, turn_dms[3] = {0, 0, 0};
  C_func1_angcvt(1, &from_start, &start_deg, start_dms);
  C_func1_angcvt(1, &from_end, &end_deg, end_dms);
  double turn = axis_angle - C_func1_atanx(axis[3], axis[2]), turn_deg = 0;
  C_func1_angcvt(1, &turn, &turn_deg, turn_dms);
  CRCOM.rotation = turn_deg;
  C_func1_angfix(2, start_deg, end_deg, &start_deg, &end_deg);
  double scratch = 0;
  C_func1_angcvt(2, &scratch, &start_deg, start_dms);
  C_func1_angcvt(2, &scratch, &end_deg, end_dms);
  rows.dms(19, start_dms);
  rows.dms(20, end_dms);
  rows.dms(21, turn_dms);
  return 0;
}
