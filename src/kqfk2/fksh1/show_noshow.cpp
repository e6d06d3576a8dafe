/*
 * show_noshow.cpp - the show and no-show sub-commands and the two model-wide display
 * walks they use: the reversal (what is shown is blanked, what is blanked or
 * highlighted is shown) and show-all.
 *
 * Show reverses the display, so that the blanked elements are the visible ones; the
 * user picks those to show again (they are highlighted), and the yes key reverses
 * back, which shows every highlighted element. Leaving with a menu choice or the
 * function key leaves the display reversed; running show again reverses it back first.
 */
#include <functional>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/util/block_words.h"
#include "src/kqfk2/fksh1/fksh1.h"

namespace kq::fksh1 {

namespace {

// Types the reversal leaves as they are.
bool passed_over(int32_t gt) {
  return gt == 2000 || (gt >= 3001 && gt <= 3009) || gt == 3012 || gt == 3017 || (gt >= 3030 && gt <= 3032);
}

// The frame of both model-wide walks: traversal setting, the active model current,
// all classes of the current view; fn(e, viewword) for each element after the cursor
// moved past it.
template <typename Fn>
void model_walk(int32_t* viewword, int32_t* detail, Fn before, Fn each, Fn after) {
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(KQPF3.w[13] == 1 ? 2 : 1, 0, 1);
  C_mltmi_micrnt(kq::bw(MD, 3));
  C_meqry_getvdt(viewword, detail);
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
  before(detail);
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_mgqry_nexte3(prev, e) == 0 && e[1] != 0) {
    const int32_t cur[2] = {e[0], e[1]};
    prev[0] = e[0], prev[1] = e[1];
    each(cur);
  }
  after(detail);
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
}

}  // namespace

void shoflp() {
  int32_t viewword = 0, detail[2] = {0, 0}, saved21 = 0;
  auto before = [&](const int32_t*) {
    if (viewword == 0) saved21 = MODEL.w[21];
  };
  auto each = [&](const int32_t* e) {
    int32_t h[20], len = 0;
    if (C_mgqry_rtrvhd(e, h, &len) != 0 || passed_over(h[0])) return;
    const int32_t gt = h[0], shown = h[2], bright = h[12];
    int32_t out = 0;
    if (gt < 3012) {
      int32_t new_show = 1, new_bright = 0;
      if (bright == 1) {
        if (viewword == 1) SSR_ssr_ssr(5, 0, e, &out);
      } else if (shown == 1) {
        new_show = 0;
        if (viewword == 1) SSR_ssr_ssr(5, 1, e, &out);
      } else if (viewword == 1) {
        C_mgrpl_sho(1, e);
      }
      C_mgrpl_setshob2(new_show, e);
      C_mgrpl_setbrtb2(new_bright, e);
    } else if (bright == 1) {
      C_meers_setutl(e, 9);
    } else if (viewword == 1) {
      C_meers_setutl(e, shown == 1 ? 7 : 6);
    } else {
      C_meers_setutl(e, shown == 1 ? 11 : 10);
    }
  };
  auto after = [&](const int32_t* d) {
    if (viewword != 0) return;
    int32_t out = 0;
    C_disp_clrwdw();
    SSR_ssr_ssr(1, 0, d, &out);
    C_mgoper_activvp(d);
    MODEL.w[21] = saved21;
  };
  using Fn = std::function<void(const int32_t*)>;
  model_walk<Fn>(&viewword, detail, before, each, after);
}

void shoall() {
  int32_t viewword = 0, detail[2] = {0, 0}, axis[12] = {};
  auto before = [&](const int32_t*) { C_meoper_ptrax(1, axis); };
  auto each = [&](const int32_t* e) {
    int32_t gt = 0, sgt = 0, shown = 0, len = 0;
    if (C_mgqry_gethdr(e, &gt, &sgt, &shown, &len) != 0 || gt == 2000 || shown != 0) return;
    show(e, gt);
  };
  auto after = [&](const int32_t* d) {
    if (viewword != 0) return;
    C_mgoper_activvp(d);
    C_meoper_ptrax(3, axis);
  };
  using Fn = std::function<void(const int32_t*)>;
  model_walk<Fn>(&viewword, detail, before, each, after);
}

void show_command(int32_t* attention) {
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  shoflp();
  bool prompt = true;
  for (;;) {
    if (prompt) {
      DLM_msg_pcmsg(14);
      const int32_t kind = wait(0x9000009, attention);
      if (kind == kYes) {
        shoall();
        break;
      }
      if (kind != kPick) break;
      C_group_cltmplst();
    }
    int32_t e[2] = {0, 0}, tp[2] = {0, 0}, a = 0, b = 0;
    double p[2];
    DLM_attn_select(e, tp, &a, &b, p);
    const int32_t gt = type_of(e);
    if (!live(e) || e[0] != kq::bw(MD, 3) || gt == 2000) {
      prompt = true;
      continue;
    }
    if (C_mgqry_getbrtb(e) == 1) {
      C_group_deltmp(e);
      unhighlight(e, gt);
    } else {
      C_group_addtmp(e);
      highlight(e, gt);
    }
    DLM_msg_pcmsg(15);
    const int32_t kind = wait(0x9000009, attention);
    if (kind == kPick) {
      prompt = false;
      continue;
    }
    if (kind == kYes) shoflp();
    else restore_screen();
    C_group_cltmplst();
    break;
  }
  C_mgoper_rsttrv(2);
}

void noshow_command(int32_t* grpflag, int32_t* attention) {
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  for (bool again = true; again;) {
    again = false;
    int32_t kind;
    if (*grpflag == 0) {
      DLM_msg_pcmsg(1);
      kind = wait(0x9000001, attention);
    } else {
      DLM_msg_pcmsg(12);
      kind = wait(0x9000009, attention);
      if (kind == kYes) {
        C_group_nshgrp(0);
        reinit_temporary_list();
        *grpflag = group_usable();
        break;
      }
    }
    while (kind == kPick) {
      int32_t e[2] = {0, 0}, tp[2] = {0, 0}, a = 0, b = 0;
      double p[2];
      DLM_attn_select(e, tp, &a, &b, p);
      const int32_t gt = type_of(e);
      if (!live(e) || e[0] != kq::bw(MD, 3) || gt == 2000) {
        again = true;
        break;
      }
      DLM_msg_clrlin(10);
      if (*grpflag == 1) {
        reinit_temporary_list();  // a pick drops the group
        *grpflag = 0;
      }
      blank(e, gt);
      C_disp_shdupelm(0, e, gt);
      DLM_msg_pcmsg(13);
      kind = wait(0x9000009, attention);
      if (kind == kYes) {
        show(e, gt);
        again = true;
        break;
      }
    }
  }
  C_mgoper_rsttrv(2);
}

}  // namespace kq::fksh1
