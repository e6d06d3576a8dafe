// The relation of two picked elements (the result window's relation button): apart, the
// shortest distance and its x and y parts, with the connecting line drawn; meeting, the
// meeting point and the angle between the two elements and its supplement, the point
// marked. The angle is taken on the side of each element where the user picked it.
//
// What this draws is temporary: the connecting line, the meeting point and its mark are
// work elements (traversal class 8, so no pick or walk of the drawing meets them),
// highlighted, and erased by the pick loop at its next attention and when it ends
// (erase_relation_elements). Each is made with its own header (the meeting point a plain
// point of sub type 0 and line style 0, whatever was made before it).
//
// A model too full for one of them ends the relation after an acknowledgement: no row is
// shown and the analysis highlight comes off both elements.
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqut.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr int32_t kGtMultiLine = 21;

struct Made {
  int32_t ep[2];
};

std::vector<Made>& made() {
  static std::vector<Made> m;
  return m;
}

// Makes one temporary element, draws and highlights it: 0, or the store's status.
int32_t make_temporary(int32_t gt, int32_t sgt, int32_t ls, int32_t count, const double* data) {
  const int32_t header[8] = {gt, sgt, 1, ls, 0, 0, 0, 0};
  int32_t scratch = 0, status = 0, ep[2] = {0, 0};
  C_mgcrt_stoelt(header, count, data, &scratch, ep, &status);
  if (status != 0 || ep[1] == 0) return status != 0 ? status : 100;
  C_mgrpl_setwrkb(1, ep);
  made().push_back({{ep[0], ep[1]}});
  SSR_ssr_ssr(5, 0, ep, nullptr);
  C_disp_bright(2, ep);
  return 0;
}

// The model has no room: acknowledgement, and the analysis highlight off both
// elements (a symbol of a symbol annotation through its annotation).
int32_t model_full(const int32_t* first, const int32_t* second) {
  const int32_t kind = model_full_acknowledged();
  for (const int32_t* e : {first, second}) {
    int32_t owner[2] = {0, 0}, type_pair[2] = {0, 0};
    if (C_meqry_cmpown(e, owner, type_pair) == 0 && owner[1] != 0 && type_pair[0] == 3018 && type_pair[1] == 5)
      C_disp_compbr(1, owner);
    else
      C_disp_compbr(1, e);
  }
  DLM_msg_clrlin(10);
  C_mgqry_update(0);
  return kind;
}

// The line (a, b, c) of an element at its pick: a multi-line's segment nearest the pick,
// else its first three data doubles. False when there is none.
bool line_at(const int32_t* e, const double* pick, double* line) {
  if (C_mgqry_getgt(e) == kGtMultiLine) {
    int32_t segment = 0, status = 1;
    C_meqry_mlmkln(1, e, pick, &segment, line, &status);
    return status == 0;
  }
  return C_mgqry_retrve(e, 3, 0, line) == 0 && std::isfinite(line[0]) && std::isfinite(line[1]) &&
         std::isfinite(line[2]);
}

// The direction of an element's line from the meeting point towards its pick.
double side_angle(const double* line, const double* pick, const double* meeting) {
  double foot[2] = {pick[0], pick[1]};
  C_intsc_ptxln(pick, line, foot);
  const double r[2] = {foot[0] - meeting[0], foot[1] - meeting[1]};
  const double n[2] = {line[0], line[1]};
  return C_geom_v2cros(n, r) >= 0 ? C_func1_atanx(line[1], line[0]) : C_func1_atanx(-line[1], -line[0]);
}

double mark_size() {
  double upi = UNITS.mm_per_inch, window_scale = 0;
  std::memcpy(&window_scale, WNDW.b + 16, sizeof window_scale);
  const double size = upi * window_scale / 25.4;
  return std::isfinite(size) ? size : 0.0;
}

}  // namespace

void erase_relation_elements() {
  for (Made& m : made()) {
    int32_t status = 1;
    C_mgqry_ptrchk(m.ep, &status);
    if (status != 0) continue;
    C_disp_bright(3, m.ep);
    SSR_ssr_ssr(5, 1, m.ep, nullptr);
    C_mgers_erasee(m.ep, &status);
  }
  made().clear();
}

int32_t C_fkan1_anrel(const int32_t* first, const int32_t* second, const double* pick, const double* other_pick,
                      const double* axis) {
  double distance = 0, p1[2] = {0, 0}, p2[2] = {0, 0};
  int32_t status = 3;
  C_geom_reldis(first, second, pick, other_pick, &distance, p1, p2, &status);
  const double scale = axis[4] != 0 && std::isfinite(axis[4]) ? axis[4] : 1.0;
  if (status == 0) {
    double line[5];
    int32_t st = 1;
    C_geom_ptlpt(p1, p2, line, &st);
    if (st == 0 && make_temporary(2, 0, 3, 5, line) != 0) return model_full(first, second);
    double a1[2], a2[2];
    C_geom_t2dpt(2, axis, p1, a1);
    C_geom_t2dpt(2, axis, p2, a2);
    Rows rows;
    rows.number(76, 112, distance / scale);
    rows.number(77, 80, a1[0] - a2[0]);
    rows.number(78, 80, a1[1] - a2[1]);
    return 0;
  }
  if (status == 1) {
    if (make_temporary(1, 0, 0, 2, p1) != 0) return model_full(first, second);
    const double mark[5] = {p1[0], p1[1], mark_size(), 0.0, 2.0 * M_PI};
    if (make_temporary(2002, 5, 0, 5, mark) != 0) return model_full(first, second);
    double l1[5] = {0, 0, 0, 0, 0}, l2[5] = {0, 0, 0, 0, 0};
    if (!line_at(first, pick, l1) || !line_at(second, other_pick, l2)) {
      DLM_msg_pcmsg(47);
      return 0;
    }
    const double t1 = side_angle(l1, pick, p1), t2 = side_angle(l2, other_pick, p1);
    double angle = t1 > t2 ? t1 - t2 : t2 > t1 ? t2 - t1 : 0.0;
    double degrees = 0;
    int32_t dms[3] = {0, 0, 0};
    C_func1_angcvt(1, &angle, &degrees, dms);
    if (degrees > 180) degrees = 360 - degrees;
    double frame[2];
    C_geom_t2dpt(2, axis, p1, frame);
    double supplement = 180 - degrees;
    int32_t dms_a[3], dms_s[3];
    C_func1_angcvt(2, nullptr, &degrees, dms_a);
    C_func1_angcvt(2, nullptr, &supplement, dms_s);
    Rows rows;
    rows.number(5, 80, frame[0]);
    rows.number(9, 80, frame[1]);
    rows.number(113, 82, degrees);
    rows.dms(113, dms_a);
    rows.number(114, 82, supplement);
    rows.dms(114, dms_s);
    return 0;
  }
  DLM_msg_pcmsg(status == 2 ? 48 : 47);
  return 0;
}
