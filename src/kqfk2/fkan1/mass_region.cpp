// One region of a mass computation: the boundary copies walked into the mass
// accumulator (a new loop started first: what a failed walk left open is dropped), the
// region confirmed as added or subtracted and closed into the totals, its boundary
// copied, then the prompt for the next region or the place of the note.
//
//   kq_mass_walk      a region's copies into the accumulator
//   C_fkan1_massbnd   one region: walk, add or subtract, next step
#include <cmath>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqut_analysis.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_temporary.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqfk2/fkan1/mass.h"
#include "src/kqfk2/fkan1/mass_dialogue.h"
#include "src/kqfk2/fkan1/section.h"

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
    const int32_t kind = kq_mass_wait(8);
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
    kq_mass_walk_classes(1);
    const int32_t kind = kq_mass_wait(0xB);
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2];
      const int32_t gt = kq_mass_picked(e);
      double values[14];
      if (gt == kMassGtPoint || (gt == kMassGtText && kq_mass_picked_line(e, values))) return 1;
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
    if (gt == kMassGtLine) {
      put(s, 0);
      return;
    }
    SCTON.results[0] = s[0], SCTON.results[1] = s[1];
    if (gt == kMassGtArc) C_fkan1_mp_crcl(e, axis, direction);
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
    const int32_t kind = kq_mass_wait(8);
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
