/*
 * paste_command.cpp - the paste of the group edit (menu 28): a position by pick of a
 * point, indication, key-in (axis coordinates) or yes (the axis origin); plain, turned
 * or scaled by the lit item; one paste with an undo save; the keep question, where yes
 * hides and shows the pasted group again and any other input keeps or drops it.
 *
 * A key-in from which no position can be read (no finite value) asks for a position
 * again unless this command already pasted; then the last position is taken again.
 * The turning angle and the scale live as long as the library (lifetime()).
 */
#include <cmath>

#include "kq/blocks.h"
#include "kq/kqctpst.h"
#include "kq/kqcurve.h"
#include "kq/kqfk2_erase.h"
#include "kq/kqgp1.h"
#include "kq/kqgp2.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqgp2/ctpst/ctpst_internal.h"
#include "src/kqgp2/fkgp2/group_edit_internal.h"

using namespace gpedit;

namespace {

constexpr double kScaleLow = 0.0009999999, kScaleHigh = 1000.0;

void axis_frame(double* frame) {
  int32_t word = 0;
  frame[0] = frame[1] = frame[3] = 0;
  frame[2] = frame[4] = 1;
  C_meqry_getax(&word, frame);
}

// A wait through the focus-following routine with the traversal setting of the waits.
int32_t wait_keep(int32_t mode, int32_t mask) {
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(2, 0, 1);
  int32_t attention[4] = {0, 0, 0, 0};
  C_fkgp2_editatn(mode, mask, attention);
  C_mltmi_mistrv(2);
  DLM_msg_clrlin(3);
  return attention[0];
}

}  // namespace

int32_t gpedit::paste_failure_message(int32_t r) {
  switch (r) {
    case 1: return 307;
    case 3: return 301;
    case 90: return 319;
    case 110: return 332;
    case 130: return 336;
    case 170: return 337;
    case 100: return 0;
    default: return 338;
  }
}

namespace {

int32_t paste_turn(double* frame) {
  Lifetime& lt = lifetime();
  DLM_msg_pcmsgd(315, 1, &lt.angdeg);
  int32_t attention[4] = {0, 0, 0, 0};
  C_fkgp2_editatn(0, 12, attention);
  const int32_t kind = attention[0];
  if (kind == 0) return -1;
  double axis[5];
  axis_frame(axis);
  const double a = C_func1_atanx(axis[3], axis[2]);
  if (kind != 3 && kind != 4) return kind;
  if (kind == 3) {
    int32_t st = 0;
    DLM_attn_keyang(&lt.angrad, &lt.angdeg, &st);  // unreadable: the last angle stays
  }
  double c = std::cos(a + lt.angrad), s = std::sin(a + lt.angrad);
  C_tool1_chkvec(&c, &s);
  frame[2] = c;
  frame[3] = s;
  return 0;
}

int32_t paste_scale(double* frame) {
  Lifetime& lt = lifetime();
  for (;;) {
    DLM_msg_pcmsgd(316, 1, &lt.scale);
    int32_t attention[4] = {0, 0, 0, 0};
    C_fkgp2_editatn(0, 12, attention);
    const int32_t kind = attention[0];
    if (kind == 0) return -1;
    DLM_msg_clrlin(3);
    double axis[5];
    axis_frame(axis);
    if (kind == 3) {
      const double old = lt.scale;
      int32_t count = 0;
      double v = 0;
      DLM_attn_keydbl(1, &count, &v);
      if (count != 1 || !(v >= kScaleLow && v <= kScaleHigh)) {
        lt.scale = old;
        DLM_msg_pcmsg(322);
        continue;
      }
      lt.scale = v;
    }
    if (kind == 3 || kind == 4) {
      frame[4] = axis[4] * lt.scale;
      return 0;
    }
    return kind;
  }
}

// One paste at a position with the keep question; the kind that ended it, -1 for a new
// position, 0 after a failed paste, 6 when the undo save failed.
int32_t paste_once(int32_t mode, const double* position) {
  C_mltmi_micrnt(ctpst::active_model());
  double frame[5];
  axis_frame(frame);
  frame[0] = position[0];
  frame[1] = position[1];
  if (C_fkgp1_restmdl(1) != 0) return 6;
  C_group_sbclrtmp();
  C_group_sbcptlst();
  if (mode == 2 || mode == 3) {
    const int32_t r = mode == 2 ? paste_turn(frame) : paste_scale(frame);
    if (r != 0) return r;
  }
  C_ctpst_cpgrpbrt(1);
  if (GPCOM2.w[19] == 1 && GPCOM2.w[9] == 1) {
    C_group_abtcurgp();
    C_group_intstr();
  } else {
    C_group_inttmp();
  }
  C_group_cltmplst();
  CPST.w[ctpst::kSymnew] = 0;
  const int32_t r = C_ctpst_cptelm(frame);
  if (r != 0) {
    const int32_t message = paste_failure_message(r);
    if (message != 0) DLM_msg_pcmsg(message);
    C_fkgp1_restmdl(2);
    C_init1_intsym(1);
    return 0;
  }
  DLM_msg_clrlin(3);
  DLM_msg_pcmsg(317);
  C_parts_setphcol();
  C_ctpst_cpgrpbrt(12);
  bool hidden = false;
  int32_t result = 0;
  for (;;) {
    DLM_msg_pcmsg(308);
    int32_t kind = wait_keep(0, 15);
    if (kind != 4) {
      result = kind == 0 ? -1 : kind;
      break;
    }
    hidden = true;
    C_group_nshgrp(0);
    DLM_msg_pcmsg(309);
    kind = wait_keep(1, 15);
    if (kind == 0) {  // the window changed: the group was erased before it
      result = -1;
      hidden = false;
      break;
    }
    if (kind != 4) {
      result = kind;
      break;
    }
    hidden = false;
    C_group_nshgrp(2);
  }
  if (hidden) {
    int32_t st = 0;
    C_fksh1_ersgrp(1, &st);
    C_ctpst_cpersd();
  }
  C_mgqry_update(1);
  ctpst::free_detail_lists();
  return result;
}

}  // namespace

KQ_EXPORT int32_t C_fkgp2_cppast(void) {
  bool pasted = false;
  C_mgoper_rsttrv(1);
  const int32_t model_mode = C_parts_gtmodelm();
  C_parts_stmodelm(1);
  DLM_menu_setid(kMenuPaste);
  DLM_msg_clrlin(10);
  C_mnbar_utatchg(0, 0x1000000);
  if (C_ctpst_getcpmdl() == 0) {
    DLM_menu_change(kMenuPaste, 1, 0);
    DLM_menu_enabled(0, kMenuPaste, 1, -2);
  } else {
    DLM_menu_enabled(1, kMenuPaste, 1, -2);
  }
  double position[2] = {0, 0};
  int32_t kind = 0, mode = 0;
  bool prompt = true;
  for (;;) {
    if (prompt) {
      C_mgoper_sttrvs(1, 0, 0, 0, 0, 0, 0, 0, 0);
      mode = DLM_menu_query(1);
      if (mode < 0) {  // another menu's choice
        kind = 5;
        break;
      }
      DLM_msg_pcmsg(mode == 0 ? 47 : 310);
      kind = wait_keep(0, mode == 0 ? 0 : 15);
      prompt = false;
    }
    bool paste = false;
    if (kind == -1 || kind == 0) {
      prompt = true;
      continue;
    }
    if (kind == 1) {
      int32_t e[2] = {0, 0}, type[2] = {0, 0}, a = 0, b = 0;
      double point[2] = {0, 0};
      int32_t st = 1;
      if (DLM_attn_select(e, type, &a, &b, point) == 0) C_mgqry_ptrchk(e, &st);
      if (st != 0 || C_mgqry_getgt(e) != 1) {
        prompt = true;
        continue;
      }
      C_mgqry_retrve(e, 2, 0, position);
      paste = true;
    } else if (kind == 2) {
      DLM_attn_ind(position);
      paste = true;
    } else if (kind == 3) {
      int32_t count = 0;
      double typed[2] = {0, 0};
      DLM_attn_keydbl(2, &count, typed);
      if (count == 1) {
        DLM_msg_pcmsg(320);
        DLM_msg_pcmsgd(321, 1, typed);
        int32_t attention[4] = {0, 0, 0, 0};
        C_fkgp2_editatn(0, 4, attention);
        if (attention[0] != 3) {
          kind = attention[0];
          continue;
        }
        int32_t second = 0;
        DLM_attn_keydbl(1, &second, &typed[1]);
        count = second == 1 ? 2 : 0;
      }
      if (count == 2) {
        double axis[5];
        axis_frame(axis);
        C_geom_t2dpt(1, axis, typed, position);
        paste = true;
      } else if (pasted) {
        paste = true;  // no value: the position of the last paste
      } else {
        prompt = true;
        continue;
      }
    } else if (kind == 4) {
      double axis[5];
      axis_frame(axis);
      position[0] = axis[0];
      position[1] = axis[1];
      paste = true;
    } else if (kind == 5) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == -1) break;
      prompt = true;
      continue;
    } else {
      break;
    }
    if (paste) {
      kind = paste_once(mode, position);
      pasted = true;
    }
  }
  C_parts_stmodelm(model_mode);
  C_mgoper_rsttrv(2);
  C_mnbar_utatchg(1, 0x1000000);
  if (pasted) {
    C_ctpst_cpgrpbrt(1);
    C_group_cltmplst();
    C_group_cptmpbit();
  }
  return kind;
}
