// The mass properties command's steps of one solid: the density, the start point and
// wall thickness, the depth planes of a prism (two lines of a side view), the axis and
// sweep of a body of revolution (an axis line, then a full turn, a half turn or a sector
// of an end view), the region's walk into the mass accumulator with its confirmation,
// and one pass from the density to the note.
//
//   kq_mass_density, kq_mass_start     density; start point and wall thickness
//   C_fkan1_masspln                     depth planes
//   C_fkan1_massrev                     axis and sweep
//   kq_mass_walk                        a region's copies into the accumulator
//   C_fkan1_massbnd                     one region: walk, add or subtract, next step
//   kq_mass_pass                        one pass of a prism or a body of revolution
//
// Highlights put on a start point, an axis line or sector lines are taken off on every
// way out. A walk always starts a new loop of the accumulator: what a failed walk left
// open is dropped.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqset_services.h"
#include "kq/kqut_analysis.h"
#include "kq/kqparts_struct.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_temporary.h"
#include "kq/kqvmi_views.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqfk2/fkan1/mass.h"
#include "src/kqfk2/fkan1/mass_dialogue.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

constexpr int32_t kGtPoint = 1, kGtLine = 2, kGtArc = 3, kGtCurve = 15, kGtText = 1000;
const double kIdentityAxis[5] = {0, 0, 1, 0, 1};

int32_t wait(int32_t mask) {
  int32_t record[8] = {};
  return DLM_attn_attn(mask, record);
}
int32_t menu_field() {
  int32_t field = 0, item = 0;
  DLM_attn_mnuslt(&field, &item);
  return field;
}
bool same(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1]; }
void walk_classes(int32_t flag) { C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 0, 0, flag); }

// The picked element (its type read from the store, never from the pick).
int32_t picked(int32_t* e) {
  int32_t type[2] = {0, 0}, a = 0, b = 0;
  double point[2] = {0, 0};
  e[0] = e[1] = 0;
  if (DLM_attn_select(e, type, &a, &b, point) != 0 || e[1] == 0) return 0;
  int32_t status = 0;
  C_mgqry_ptrchk(e, &status);
  return status == 0 ? C_mgqry_getgt(e) : 0;
}

// The view holding an element: its top owner's model and view.
void view_of(const int32_t* e, int32_t* view) {
  int32_t top[2] = {e[0], e[1]};
  C_parts_gttoppa(e, top);
  view[0] = top[0];
  view[1] = C_mgqry_getvwptr(top);
}

// A view's frame and axis record, the view made active.
void read_view(const int32_t* view, double* frame, double* axis) {
  C_mgoper_activv(view);
  std::memcpy(axis, kIdentityAxis, sizeof kIdentityAxis);
  C_meqry_getcax(view, axis);
  C_meqry_getpvu(view, frame);
}

void ends(const int32_t* e, double* p1, double* p2) {
  double a = 0, b = 0;
  int32_t status = 0;
  C_mgqry_endpts(e, p1, p2, &a, &b, &status);
}

// A frame is usable when its three axes are of unit length and at right angles.
bool orthonormal(const double* f) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double d = f[3 * i] * f[3 * j] + f[3 * i + 1] * f[3 * j + 1] + f[3 * i + 2] * f[3 * j + 2];
      if (!(std::fabs(d - (i == j ? 1.0 : 0.0)) <= 1e-09)) return false;
    }
  }
  return true;
}

// ---- the depth planes ----

struct SideLine {
  int32_t e[2] = {0, 0};
  int32_t view[2] = {0, 0};
};

// One line of a side view into a plane: 0, 296 (the profile view) or 298.
int32_t side_plane(const SideLine& line, const int32_t* profview, const MassWork& w, double* hinge, double* s,
                   double* z) {
  if (same(line.view, profview)) return 296;
  double frame[12], axis[5], p1[2], p2[2];
  read_view(line.view, frame, axis);
  if (!orthonormal(frame)) return 298;
  ends(line.e, p1, p2);
  return kq_mass_plane_of_line(w.profdata, frame, axis, p1, p2, hinge, s, z) == 0 ? 0 : 298;
}

}  // namespace

int32_t C_fkan1_masspln(int32_t* start, const int32_t* profview, double* slopes, double* offsets) {
  MassWork& w = kq_mass_work();
  SideLine first;
  double hinge[2] = {0, 0};
  C_disp_compbr(2, start);
  int32_t result = 0;
  for (bool done = false; !done;) {
    DLM_msg_clrlin(2);
    DLM_msg_pcmsg(203);
    walk_classes(1);
    const int32_t kind = wait(1);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2];
      const int32_t gt = picked(e);
      if (gt == kGtPoint) {
        result = 1;
        done = true;
      } else if (gt == kGtLine) {
        first.e[0] = e[0], first.e[1] = e[1];
        view_of(e, first.view);
        const int32_t r = side_plane(first, profview, w, hinge, &slopes[0], &offsets[0]);
        if (r == 0) done = true;
        else DLM_msg_pcmsg(r);
      }
    } else if (kind == KQ_ATTN_MENU) {
      if (menu_field() == -1) result = 5, done = true;
    } else if (kind == KQ_ATTN_FKEY) {
      result = 6, done = true;
    }
  }
  C_disp_compbr(1, start);
  if (result != 0) return result;
  C_disp_compbr(2, first.e);
  for (bool done = false; !done;) {
    DLM_msg_clrlin(2);
    DLM_msg_pcmsg(204);
    const int32_t kind = wait(9);
    if (kind == KQ_ATTN_PICK) {
      SideLine second;
      if (picked(second.e) != kGtLine) continue;
      view_of(second.e, second.view);
      double h[2];
      int32_t r = 298;
      if (same(second.view, profview)) r = 296;
      else if (!same(second.e, first.e) && same(second.view, first.view))
        r = side_plane(second, profview, w, h, &slopes[1], &offsets[1]);
      if (r == 0) done = true;
      else DLM_msg_pcmsg(r);
    } else if (kind == KQ_ATTN_YES) {
      result = 4, done = true;
    } else if (kind == KQ_ATTN_MENU) {
      if (menu_field() == -1) result = 5, done = true;
    } else if (kind == KQ_ATTN_FKEY) {
      result = 6, done = true;
    }
  }
  C_disp_compbr(1, first.e);
  if (result != 0) return result;
  w.mp_axis[0] = hinge[0];
  w.mp_axis[1] = hinge[1];
  kq_mass_order_planes(slopes, offsets);
  DLM_msg_clrlin(3);
  return 0;
}

// ---- the axis and the sweep ----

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
  view_of(line.e, line.view);
  if (same(line.view, profview)) return 296;
  double frame[12];
  read_view(line.view, frame, endaxis);
  if (!orthonormal(frame) || !kq_mass_end_view(kq_mass_work().profdata, frame, q1, q2, d)) return 298;
  double p1[2], p2[2];
  ends(line.e, p1, p2);
  return kq_mass_line_values(kIdentityAxis, p1, p2, line.values) == 0 ? 0 : 298;
}

// Waits for an indicated position: 0 and the point, 5, 6, or -1 for a picked line
// (mask 3) when lines are taken.
int32_t position(int32_t message, int32_t mask, double* p) {
  for (;;) {
    DLM_msg_clrlin(2);
    DLM_msg_pcmsg(message);
    const int32_t kind = wait(mask);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_POINT) {
      DLM_attn_ind(p);
      return 0;
    }
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2];
      if (picked(e) == kGtLine) return -1;
    } else if (kind == KQ_ATTN_MENU) {
      if (menu_field() == -1) return 5;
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
    const int32_t kind = wait(1);
    if (kind == KQ_ATTN_PICK) {
      if (picked(line.e) != kGtLine) continue;
      const int32_t r = end_line(line, profview, q1, q2, d, endaxis);
      if (r == 0) result = 0;
      else DLM_msg_pcmsg(r);
    } else if (kind == KQ_ATTN_MENU) {
      if (menu_field() == -1) result = 5;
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
    const int32_t kind = wait(2);
    if (kind == KQ_ATTN_POINT) {
      double p[2];
      DLM_attn_ind(p);
      kq_mass_half_turn(line.values, p, endaxis, &w.mp_theta, &w.mp_phi);
      result = 0;
      break;
    }
    if (kind == KQ_ATTN_MENU && menu_field() == -1) {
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
      const int32_t kind = wait(1);
      if (kind == KQ_ATTN_MENU) {
        if (menu_field() == -1) result = 5;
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
    if (picked(next.e) != kGtLine) {
      if (!have2) continue;
    } else {
      double d[2], axis2[5];
      int32_t r = end_line(next, profview, q1, q2, d, axis2);
      if (r == 0 && !same(next.view, l1.view)) r = 298;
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
    walk_classes(1);
    const int32_t kind = wait(1);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2], view[2];
      const int32_t gt = picked(e);
      if (gt == kGtPoint) {
        result = 1;
      } else if (gt == kGtLine) {
        view_of(e, view);
        if (same(view, profview)) axisline[0] = e[0], axisline[1] = e[1], result = 0;
        else DLM_msg_pcmsg(298);
      }
    } else if (kind == KQ_ATTN_MENU) {
      if (menu_field() == -1) result = 5;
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
      ends(axisline, a, b);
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
    walk_classes(1);
    const int32_t kind = wait(1);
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
    if (picked(l1.e) != kGtLine) continue;
    for (;;) {
      int32_t view[2];
      view_of(l1.e, view);
      if (same(view, profview)) {  // a new axis line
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
      if (picked(l1.e) != kGtLine) break;
    }
    if (!fresh) C_disp_compbr(2, axisline);
  }
}

// ---- one region ----

namespace {

void put(const double* p, int32_t mode) {
  SCTON.results[0] = p[0];
  SCTON.results[1] = p[1];
  SCTON.segmode = mode;
  C_fkan1_mp_segc_prop();
}

// A menu pick at a region prompt: 5 for another owner's menu, else 0 (the perimeter
// shown for field 4 item 1).
int32_t region_menu(double perimeter) {
  int32_t field = 0, item = 0;
  DLM_attn_mnuslt(&field, &item);
  if (field == -1) return 5;
  if (field == 4 && item == 1) DLM_msg_pcmsgd(181, 1, &perimeter);
  return 0;
}

int32_t area_tot(double perimeter) {
  DLM_msg_clrlin(10);
  for (;;) {
    DLM_msg_pcmsg(219);
    const int32_t kind = wait(8);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_YES) return 4;
    if (kind == KQ_ATTN_FKEY) return 6;
    if (kind == KQ_ATTN_MENU && region_menu(perimeter) == 5) return 5;
  }
}

int32_t cal_massp(double perimeter) {
  for (;;) {
    DLM_msg_clrlin(2);
    DLM_msg_pcmsg(214);
    walk_classes(1);
    const int32_t kind = wait(0xB);
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2];
      const int32_t gt = picked(e);
      double values[14];
      if (gt == kGtPoint || (gt == kGtText && kq_mass_picked_line(e, values))) return 1;
    } else if (kind == KQ_ATTN_POINT) {
      return 2;
    } else if (kind == KQ_ATTN_YES) {
      DLM_msg_clrlin(10);
      return 4;
    } else if (kind == KQ_ATTN_MENU) {
      if (region_menu(perimeter) == 5) return 5;
    } else if (kind == KQ_ATTN_FKEY) {
      return 6;
    }
  }
}

int32_t copy_temp_list(int32_t count, const int32_t* copies) {
  for (int32_t i = 0; i < count; ++i) {
    int32_t made[2] = {0, 0}, word = 0, status = 0;
    C_mgcrt_cpyelt2(copies + 2 * i, &word, made, &status);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace

int32_t kq_mass_walk(const double* axis, int32_t n, const int32_t* copies, const int32_t* directions) {
  kq_mass_drop_loop();
  const auto visit = [&](const int32_t* e, int32_t gt, const double* s, int32_t direction) {
    if (gt == kGtLine) {
      put(s, 0);
      return;
    }
    SCTON.results[0] = s[0], SCTON.results[1] = s[1];
    if (gt == kGtArc) C_fkan1_mp_crcl(e, axis, direction);
    else C_fkan1_mp_pign(e, axis, direction);
  };
  double start[2], far[2];
  if (kq_boundary_walk(axis, n, copies, directions, visit, start, far) != 0) return -1;
  SCTON.results[0] = far[0];
  SCTON.results[1] = far[1];
  return 0;
}

int32_t C_fkan1_massbnd(int32_t count, const int32_t* copies, const int32_t* directions, double* perimeter) {
  double axis[5] = {0, 0, 1, 0, 1};
  int32_t status = 0;
  C_meqry_getax(&status, axis);
  if (count <= 0 || kq_mass_walk(axis, count, copies, directions) != 0) {
    kq_mass_drop_loop();
    return -3;
  }
  *perimeter = C_calbnd(1, count, copies, *perimeter);
  DLM_msg_clrlin(3);
  for (bool yes = false; !yes;) {
    DLM_msg_clrlin(2);
    DLM_msg_pcmsg(213);
    const int32_t kind = wait(8);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_YES) yes = true;
    else if (kind == KQ_ATTN_FKEY) return 6;
    else if (kind == KQ_ATTN_MENU && region_menu(*perimeter) == 5) return 5;
  }
  const bool add = DLM_menu_query(3) == 1;
  DLM_menu_enabled(0, -1, 3, -2);
  DLM_msg_clrlin(3);
  if (!add) SCTON.wtfact = -SCTON.wtfact;
  SCTON.segmode = 3;
  C_fkan1_mp_segc_prop();
  if (copy_temp_list(count, copies) == 100) return 100;
  if (SCTON.segmode == -1) {
    const int32_t r = area_tot(*perimeter);
    return r == 4 ? 0 : r;
  }
  return cal_massp(*perimeter);
}

// ---- density, start point, one pass ----

int32_t kq_mass_density(double* density) {
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);
  DLM_msg_pcmsgd(201, 1, density);
  for (;;) {
    const int32_t kind = wait(0xC);
    if (kind == KQ_ATTN_MENU || kind == KQ_ATTN_FKEY) return kind;
    const double old = *density;
    double value = old;
    if (kind == KQ_ATTN_KEYIN) {
      int32_t n = 0;
      double keyed = 0.0;
      DLM_attn_keydbl(1, &n, &keyed);
      if (n >= 1) value = keyed;
    } else if (kind != KQ_ATTN_YES) {
      continue;
    }
    value = std::fabs(value);
    if (value >= 0.0001) {
      *density = value;
      return 0;
    }
    DLM_msg_pcmsg(225);
    *density = old;
  }
}

int32_t kq_mass_start(int32_t status, double density, double* thickness, int32_t* start, int32_t* profview) {
  DLM_msg_clrlin(10);
  *thickness = 0.0;
  int32_t kind = status == 1 ? KQ_ATTN_PICK : 0;
  for (;;) {
    if (kind == 0) {
      DLM_msg_pcmsgd(250, 1, &density);
      DLM_msg_pcmsgd(202, 1, thickness);
      walk_classes(1);
      kind = wait(5);
    }
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2] = {0, 0};
      if (picked(e) != 0) {
        int32_t part[2] = {e[0], e[1]}, type[2] = {0, 0};
        DLM_attn_selpart(part, type);
        int32_t live = 1;
        if (part[1] != 0) C_mgqry_ptrchk(part, &live);
        if (live == 0 && C_mgqry_getgt(part) == kGtPoint) {
          start[0] = part[0], start[1] = part[1];
          profview[0] = part[0];
          profview[1] = C_mgqry_getvwptr(part);
          C_mgoper_activvp(profview);
          C_fkan1_msgcmn(part);
          return 0;
        }
      }
    } else if (kind == KQ_ATTN_KEYIN) {
      int32_t n = 0;
      double keyed = 0.0;
      DLM_attn_keydbl(1, &n, &keyed);
      const double t = n >= 1 ? std::fabs(keyed) : 0.0;
      *thickness = t > 0.001 ? t : 0.0;
      DLM_msg_clrlin(2);
    } else if (kind == KQ_ATTN_MENU) {
      if (menu_field() == -1) return 5;
    } else if (kind == KQ_ATTN_FKEY) {
      return 6;
    }
    kind = 0;
  }
}

void MassRun::drop_copies() {
  if (count > 0) C_bnd_bndbrtgp(1, 0);
  count = 0;
}

void MassRun::new_computation() {
  KANJI.w[8] = 0;
  C_mgers_tmpers();
  context[0] = 1;
  count = 0;
  C_group_sbclrtmp();
  BOUND.active = 1;
  C_fkan1_mp_segc_init();
  perimeter = 0.0;
}

void MassRun::next_region() {
  SCTON.totstart = 0;
  std::memset(reinterpret_cast<unsigned char*>(&SCTON) + 416, 0, 192);
  SCTON.regno = 0;
  SCTON.wtfact = 1.0;
}

void MassRun::region_start() {
  for (int w = 1; w <= 5; ++w) context[w] = 0;
  int32_t flag = 0, view[2] = {0, 0};
  C_meqry_getvdt(&flag, view);
  if (view[1] != 0) C_mgoper_activv(view);
  SCTON.step = 0;
  drop_copies();
  std::memset(reinterpret_cast<unsigned char*>(&SCTON) + 296, 0, 120);
}

void MassRun::finish() {
  drop_copies();
  BOUND.active = 0;
  C_mgers_tmpers();
}

int32_t kq_mass_pass(int32_t solid, MassRun& run) {
  static const int32_t kFields[3] = {1, 2, 4}, kItems[3] = {1, 2, 3}, kItems2[3] = {1, 2, 1};
  MassWork& w = kq_mass_work();
  for (;;) {
    std::vector<int32_t> sources(2 * kRegionMax, 0), copies(2 * kRegionMax, 0), directions(kRegionMax, -1);
    walk_classes(0);
    if (solid == 0) {
      for (int32_t f : {1, 3, 4}) DLM_menu_enabled(0, -1, f, -2);
      DLM_menu_enabled(0, -1, 2, 1);
    } else {
      DLM_menu_change(-1, 1, 0);
      DLM_menu_enabled(0, -1, 1, -2);
    }
    int32_t r = kq_mass_density(&w.density);
    if (r != 0) return r;
    int32_t start[2] = {0, 0};
    for (r = 0;;) {
      r = kq_mass_start(r, w.density, &w.thickness, start, run.profview);
      if (r != 0) return r;
      std::memcpy(w.profax, kIdentityAxis, sizeof kIdentityAxis);
      C_meqry_getcax(run.profview, w.profax);
      C_meqry_getpvu(run.profview, w.profdata);
      if (solid == 0) {
        double slopes[2] = {w.mp_s1, w.mp_s2}, offsets[2] = {w.mp_z1, w.mp_z2};
        do r = C_fkan1_masspln(start, run.profview, slopes, offsets);
        while (r == 4);
        w.mp_s1 = slopes[0], w.mp_s2 = slopes[1], w.mp_z1 = offsets[0], w.mp_z2 = offsets[1];
      } else {
        r = C_fkan1_massrev(start, run.profview);
      }
      if (r != 1) break;
    }
    if (r != 0) return r;
    C_mgoper_activv(run.profview);
    walk_classes(0);
    SCTON.clsadd = 0;
    if (solid == 1) DLM_menu_setid(8);
    for (int32_t f = 1; f <= 4; ++f) DLM_menu_enabled(1, -1, f, -2);
    // Region selection until a region with copies (none: select again).
    int32_t selected = 0;
    for (;;) {
      selected = C_fkan1_shanal(kFields, kItems, kItems2, run.perimeter, run.context, sources.data(), copies.data(),
                                directions.data());
      run.count = std::clamp(run.context[2], 0, kRegionMax);
      if (std::fabs(w.thickness) > 1e-05 && SCTON.clsadd == 1 && run.count > 0) {
        const int32_t* last = copies.data() + 2 * (run.count - 1);
        C_bnd_bndbrte(1, last);
        const int32_t none[2] = {0, 0};
        C_bnd_bndcnt(0, none, last);
        --run.count;
      }
      run.context[2] = 0;
      if (selected == 5 || selected == 6 || run.count > 0) break;
    }
    if (selected == 5 || selected == 6) return selected;
    DLM_menu_enabled(0, -1, 1, -2);
    DLM_menu_enabled(0, -1, 2, 1);
    DLM_menu_enabled(0, -1, 4, 2);
    r = C_fkan1_massbnd(run.count, copies.data(), directions.data(), &run.perimeter);
    if (r == 4 || r == 5 || r == 6) return r;
    if (r == 100) return wait(0x200000);
    if (r == -3) continue;
    w.massproptotdata[kMassLeng] = run.perimeter;
    C_fkan1_mp_segc_compute(SCTON.results);
    C_mgoper_activv(run.profview);
    r = C_fkan1_mpmsg(r, 4, 1, run.perimeter);
    if (r == 100) return wait(0x200000);
    return r;
  }
}
