// The prism's depth planes as a dialogue: two lines of a side view picked, each turned
// into the slope and offset of its plane, the hinge into the work state; the lower plane
// first. The start point and the first line are highlighted while they are in use.
//
//   C_fkan1_masspln   the depth planes
#include <cmath>
#include <cstring>

#include "kq/kqgp1.h"
#include "kq/kqut_analysis.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqfk2/fkan1/mass.h"
#include "src/kqfk2/fkan1/mass_dialogue.h"

namespace {

struct SideLine {
  int32_t e[2] = {0, 0};
  int32_t view[2] = {0, 0};
};

// One line of a side view into a plane: 0, 296 (the profile view) or 298.
int32_t side_plane(const SideLine& line, const int32_t* profview, const MassWork& w, double* hinge, double* s,
                   double* z) {
  if (kq_mass_same(line.view, profview)) return 296;
  double frame[12], axis[5], p1[2], p2[2];
  kq_mass_read_view(line.view, frame, axis);
  if (!kq_mass_orthonormal(frame)) return 298;
  kq_mass_ends(line.e, p1, p2);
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
    kq_mass_walk_classes(1);
    const int32_t kind = kq_mass_wait(1);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2];
      const int32_t gt = kq_mass_picked(e);
      if (gt == kMassGtPoint) {
        result = 1;
        done = true;
      } else if (gt == kMassGtLine) {
        first.e[0] = e[0], first.e[1] = e[1];
        kq_mass_view_of(e, first.view);
        const int32_t r = side_plane(first, profview, w, hinge, &slopes[0], &offsets[0]);
        if (r == 0) done = true;
        else DLM_msg_pcmsg(r);
      }
    } else if (kind == KQ_ATTN_MENU) {
      if (kq_mass_menu_field() == -1) result = 5, done = true;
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
    const int32_t kind = kq_mass_wait(9);
    if (kind == KQ_ATTN_PICK) {
      SideLine second;
      if (kq_mass_picked(second.e) != kMassGtLine) continue;
      kq_mass_view_of(second.e, second.view);
      double h[2];
      int32_t r = 298;
      if (kq_mass_same(second.view, profview)) r = 296;
      else if (!kq_mass_same(second.e, first.e) && kq_mass_same(second.view, first.view))
        r = side_plane(second, profview, w, h, &slopes[1], &offsets[1]);
      if (r == 0) done = true;
      else DLM_msg_pcmsg(r);
    } else if (kind == KQ_ATTN_YES) {
      result = 4, done = true;
    } else if (kind == KQ_ATTN_MENU) {
      if (kq_mass_menu_field() == -1) result = 5, done = true;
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
