// The body of revolution's axis and sweep as a dialogue: an axis line of the profile
// view, then a full turn from the menu, a half turn on the indicated side of an end-view
// line, or a sector between two end-view lines. Highlights on the start point, the axis
// line and the sector lines are taken off on every way out.
//
//   C_fkan1_massrev   the axis and the sweep
#include <cmath>
#include <cstring>

#include "kq/kqgp1.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqfk2/fkan1/mass.h"
#include "src/kqfk2/fkan1/mass_dialogue.h"

namespace {

struct EndLine {
  int32_t e[2] = {0, 0};
  int32_t view[2] = {0, 0};
  double values[3] = {0, 0, 0};  // a x + b y = c in sheet coordinates
};

// The end-view test of a picked line: 0 (an end view: d its normal in profile
// coordinates, the end view's axis record), 296 (a line of the profile view) or 298.
int32_t end_line(EndLine& line, const int32_t* profview, const double* q1, const double* q2, double* d,
                 double* endaxis) {
  kq_mass_view_of(line.e, line.view);
  if (kq_mass_same(line.view, profview)) return 296;
  double frame[12];
  kq_mass_read_view(line.view, frame, endaxis);
  if (!kq_mass_orthonormal(frame) || !kq_mass_end_view(kq_mass_work().profdata, frame, q1, q2, d)) return 298;
  double p1[2], p2[2];
  kq_mass_ends(line.e, p1, p2);
  return kq_mass_line_values(kMassIdentityAxis, p1, p2, line.values) == 0 ? 0 : 298;
}

// Waits for an indicated position: 0 and the point, 5, 6, or -1 for a picked line
// (mask 3) when lines are taken.
int32_t position(int32_t message, int32_t mask, double* p) {
  for (;;) {
    DLM_msg_clrlin(2);
    DLM_msg_pcmsg(message);
    const int32_t kind = kq_mass_wait(mask);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_POINT) {
      DLM_attn_ind(p);
      return 0;
    }
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2];
      if (kq_mass_picked(e) == kMassGtLine) return -1;
    } else if (kind == KQ_ATTN_MENU) {
      if (kq_mass_menu_field() == -1) return 5;
    } else if (kind == KQ_ATTN_FKEY) {
      return 6;
    }
  }
}

// The half turn from a line of an end view and the side indicated.
int32_t half_turn(const int32_t* axisline, const int32_t* profview, const double* q1, const double* q2) {
  MassWork& w = kq_mass_work();
  EndLine line;
  double d[2], endaxis[5];
  int32_t result = -1;
  while (result < 0) {
    DLM_msg_clrlin(2);
    DLM_msg_pcmsg(247);
    const int32_t kind = kq_mass_wait(1);
    if (kind == KQ_ATTN_PICK) {
      if (kq_mass_picked(line.e) != kMassGtLine) continue;
      const int32_t r = end_line(line, profview, q1, q2, d, endaxis);
      if (r == 0) result = 0;
      else DLM_msg_pcmsg(r);
    } else if (kind == KQ_ATTN_MENU) {
      if (kq_mass_menu_field() == -1) result = 5;
    } else if (kind == KQ_ATTN_FKEY) {
      result = 6;
    }
  }
  C_disp_compbr(1, axisline);
  if (result != 0) return result;
  // The axis keeps the direction of its line (no turn to the end view as for a sector):
  // the half is the same from end views looking either way.
  C_disp_compbr(2, line.e);
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);
  DLM_msg_pcmsg(211);
  for (;;) {
    const int32_t kind = kq_mass_wait(2);
    if (kind == KQ_ATTN_POINT) {
      double p[2];
      DLM_attn_ind(p);
      kq_mass_half_turn(line.values, p, endaxis, &w.mp_theta, &w.mp_phi);
      result = 0;
      break;
    }
    if (kind == KQ_ATTN_MENU && kq_mass_menu_field() == -1) {
      result = 5;
      break;
    }
    if (kind == KQ_ATTN_FKEY) {
      result = 6;
      break;
    }
  }
  C_disp_compbr(1, line.e);
  return result;
}

// The sector from line 1 (already taken and highlighted, its end view's axis record):
// 0, 5, 6, or -1 when a line was picked where the point on line 1's ray was asked for
// (the pick is pending: it becomes the new line 1).
int32_t sector(EndLine& l1, const int32_t* profview, const double* q1, const double* q2, const double* endaxis) {
  MassWork& w = kq_mass_work();
  double p1[2];
  int32_t result = position(208, 3, p1);
  if (result != 0) {
    if (result != -1) C_disp_compbr(1, l1.e);
    return result;
  }
  EndLine l2;
  bool have2 = false;
  double p2[2] = {0, 0};
  for (result = -1; result < 0;) {
    if (!have2) {
      DLM_msg_clrlin(2);
      DLM_msg_clrlin(3);
      DLM_msg_pcmsg(209);
      const int32_t kind = kq_mass_wait(1);
      if (kind == KQ_ATTN_MENU) {
        if (kq_mass_menu_field() == -1) result = 5;
        continue;
      }
      if (kind == KQ_ATTN_FKEY) {
        result = 6;
        continue;
      }
      if (kind != KQ_ATTN_PICK) continue;
    }
    // A picked line as line 2 (the pick pending).
    EndLine next;
    if (kq_mass_picked(next.e) != kMassGtLine) {
      if (!have2) continue;
    } else {
      double d[2], axis2[5];
      int32_t r = end_line(next, profview, q1, q2, d, axis2);
      if (r == 0 && !kq_mass_same(next.view, l1.view)) r = 298;
      if (r == 0 && !(std::fabs(l1.values[0] * next.values[1] - next.values[0] * l1.values[1]) >= 1e-05)) r = 298;
      if (r != 0) {
        DLM_msg_pcmsg(298);
        if (!have2) continue;
      } else {
        C_disp_compbr(1, have2 ? l2.e : l1.e);
        l2 = next;
        have2 = true;
        C_disp_compbr(2, l2.e);
      }
    }
    // The point on line 2's ray, then a point inside the sector.
    const int32_t a = position(210, 3, p2);
    if (a == -1) continue;  // a new line 2
    if (a != 0) {
      result = a;
      break;
    }
    double q[2];
    const int32_t b = position(211, 2, q);
    if (b != 0) {
      result = b;
      break;
    }
    if (kq_mass_sector(l1.values, l2.values, p1, p2, q, endaxis, &w.mp_theta, &w.mp_phi) != 0) {
      DLM_msg_pcmsg(298);
      continue;
    }
    result = 0;
  }
  if (have2) C_disp_compbr(1, l2.e);
  C_disp_compbr(1, l1.e);
  return result;
}

}  // namespace

int32_t C_fkan1_massrev(int32_t* start, const int32_t* profview) {
  MassWork& w = kq_mass_work();
  int32_t axisline[2] = {0, 0};
  C_disp_compbr(2, start);
  int32_t result = -1;
  while (result < 0) {
    DLM_msg_clrlin(2);
    DLM_msg_pcmsg(206);
    DLM_msg_pcmsgd(96, 1, &w.thickness);
    kq_mass_walk_classes(1);
    const int32_t kind = kq_mass_wait(1);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2], view[2];
      const int32_t gt = kq_mass_picked(e);
      if (gt == kMassGtPoint) {
        result = 1;
      } else if (gt == kMassGtLine) {
        kq_mass_view_of(e, view);
        if (kq_mass_same(view, profview)) axisline[0] = e[0], axisline[1] = e[1], result = 0;
        else DLM_msg_pcmsg(298);
      }
    } else if (kind == KQ_ATTN_MENU) {
      if (kq_mass_menu_field() == -1) result = 5;
    } else if (kind == KQ_ATTN_FKEY) {
      result = 6;
    }
  }
  C_disp_compbr(1, start);
  if (result != 0) return result;
  double q1[2], q2[2];
  bool fresh = true;
  for (;;) {
    if (fresh) {
      C_disp_compbr(2, axisline);
      C_mgoper_activv(profview);
      double a[2], b[2];
      kq_mass_ends(axisline, a, b);
      if (C_geom_t2dpt(2, w.profax, a, q1) != 0 || C_geom_t2dpt(2, w.profax, b, q2) != 0 ||
          kq_mass_line_values(w.profax, a, b, w.mp_axis) != 0) {
        // An axis line of no length: another one is asked for.
        C_disp_compbr(1, axisline);
        DLM_msg_pcmsg(298);
        return C_fkan1_massrev(start, profview);
      }
      DLM_msg_clrlin(3);
      fresh = false;
    }
    DLM_menu_enabled(1, -1, 1, -2);
    DLM_msg_clrlin(2);
    DLM_msg_pcmsg(207);
    kq_mass_walk_classes(1);
    const int32_t kind = kq_mass_wait(1);
    if (kind == KQ_ATTN_FKEY) {
      C_disp_compbr(1, axisline);
      return 6;
    }
    if (kind == KQ_ATTN_MENU) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == -1) {
        C_disp_compbr(1, axisline);
        return 5;
      }
      if (field != 1) continue;
      if (item == 1) return half_turn(axisline, profview, q1, q2);
      w.mp_theta = 2.0 * M_PI;
      w.mp_phi = 0.0;
      C_disp_compbr(1, axisline);
      return 0;
    }
    if (kind != KQ_ATTN_PICK) continue;
    EndLine l1;
    if (kq_mass_picked(l1.e) != kMassGtLine) continue;
    for (;;) {
      int32_t view[2];
      kq_mass_view_of(l1.e, view);
      if (kq_mass_same(view, profview)) {  // a new axis line
        C_disp_compbr(1, axisline);
        axisline[0] = l1.e[0], axisline[1] = l1.e[1];
        fresh = true;
        break;
      }
      double d[2], endaxis[5];
      if (end_line(l1, profview, q1, q2, d, endaxis) != 0) {
        DLM_msg_pcmsg(298);
        break;
      }
      C_disp_compbr(1, axisline);
      C_disp_compbr(2, l1.e);
      kq_mass_align_axis(w.mp_axis, d);
      const int32_t r = sector(l1, profview, q1, q2, endaxis);
      if (r != -1) return r;
      // The pending pick is the new line 1.
      C_disp_compbr(1, l1.e);
      if (kq_mass_picked(l1.e) != kMassGtLine) break;
    }
    if (!fresh) C_disp_compbr(2, axisline);
  }
}
