/*
 * dimension_erase.cpp - show and no-show of every dimension, the dimension and
 * auxiliary-element erase menu, and the parametric data erase.
 *
 * The collecting passes use the temporary sub-group, so the user's temporary group
 * stays as it is. The current-view passes keep to the members of the context view or
 * detail: the store's walks cover the whole model whatever the view-only flag says.
 * An element belongs to a set when the store counts it in one (the fourth answer of
 * C_meqry_qryset).
 */
#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_switches.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "kq/kqvmi_show.h"
#include "platform/dialogue/dialogue.h"
#include "platform/util/block_words.h"
#include "src/kqfk2/fksh1/fksh1.h"

namespace kq::fksh1 {

namespace {

bool in_set(const int32_t* e) {
  int32_t type = 0, sub = 0, count = 0, sets = 0;
  C_meqry_qryset(e, &type, &sub, &count, &sets);
  return sets >= 1;
}

// True when e lies in the context container (directly or deeper); every element when
// the context is the top level.
bool in_context(const int32_t* e, const int32_t* context) {
  if (context[1] == 0) return true;
  int32_t p = e[1];
  for (int depth = 0; depth < 1000 && p != 0; ++depth) {
    const int32_t x[2] = {e[0], p};
    int32_t h[20], len = 0;
    if (C_mgqry_rtrvhd(x, h, &len) != 0) return false;
    if (h[8] == context[1]) return true;
    p = h[8];
  }
  return false;
}

// The view frame of the current-view passes around fn(context).
template <typename Fn>
void view_frame(bool frame, Fn fn) {
  int32_t viewword = 0, context[2] = {0, 0}, saved21 = 0;
  if (frame) {
    C_mltmi_micrnt(kq::bw(MD, 3));
    C_meqry_getvdt(&viewword, context);
    if (viewword == 0) saved21 = MODEL.w[21];
  }
  C_mgoper_rsttrv(1);
  fn(context);
  C_mgoper_rsttrv(2);
  if (frame && viewword == 0) {
    C_mgoper_activvp(context);
    MODEL.w[21] = saved21;
  }
}

void show_by_set(const int32_t* e, int32_t gt) {
  if (in_set(e)) C_meers_setutl(e, 6);
  else show(e, gt);
}

}  // namespace

void dimsho(int32_t mode) {
  const bool frame = mode != 5;
  view_frame(frame, [&](const int32_t* context) {
    C_mgoper_sttrvs(7, 0, 0, 0, 0, 0, 0, 0, frame ? 1 : 0);
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_mgqry_nexte3(prev, e) == 0 && e[1] != 0) {
      prev[0] = e[0], prev[1] = e[1];
      int32_t gt = 0, sgt = 0, shown = 0, len = 0;
      if (C_mgqry_gethdr(e, &gt, &sgt, &shown, &len) != 0 || !is_dimension(gt)) continue;
      if (mode == 6 && !in_context(e, context)) continue;
      if (mode == 1) {
        if (shown == 0) C_meers_setutl(e, 6);
      } else if (mode == 2) {
        if (shown == 1) C_meers_setutl(e, 7);
      } else if (shown == 1) {
        int32_t check = 0;
        double d = 0;
        C_mgers_erschk(e, &check);
        C_meqry_getsdt(e, 1, 0, &d);
        if (check != 0 || d < 0) continue;
        C_group_sbaddtmp(e);
        if (in_set(e)) C_meers_setutl(e, 7);
        else C_mgrpl_sho(2, e);
      }
    }
  });
}

void erssbl(int32_t mode) {
  const bool frame = mode == 4;
  view_frame(frame, [&](const int32_t* context) {
    C_mgoper_sttrvs(2, 3, 4, 5, 6, 7, 0, 0, frame ? 1 : 0);
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_mgqry_nexte3(prev, e) == 0 && e[1] != 0) {
      prev[0] = e[0], prev[1] = e[1];
      int32_t h[20], len = 0, check = 0;
      if (C_mgqry_rtrvhd(e, h, &len) != 0 || h[2] == 0) continue;
      if (frame && !in_context(e, context)) continue;
      C_mgers_erschk(e, &check);
      if (check != 0) continue;
      const int32_t gt = h[0], sgt = h[1];
      if (is_dimension(gt) || gt == 3018) {
        C_group_sbaddtmp(e);
        C_meers_setutl(e, 7);
        continue;
      }
      int32_t owner_type = 0, component = 0;
      if (gt == 1000) C_meqry_cmpchk(e, &owner_type, &component);
      const bool auxiliary = (gt == 2 && h[3] == 8) || (gt == 2002 && sgt != 2 && sgt >= 0 && sgt <= 8) ||
                             (gt == 1000 && component == 0);
      if (!auxiliary) continue;
      C_group_sbaddtmp(e);
      C_mgrpl_sho(2, e);
    }
  });
}

void ersdim(int32_t* attention) {
  DLM_menu_setid(3);
  attention[0] = 0;
  while (attention[0] != kEnd) {
    DLM_msg_clrlin(10);
    const int32_t item = DLM_menu_query(1);
    int32_t ask = 0, found = 0, none = 0;
    if (item == 1) ask = 16, found = 70, none = 72;
    else if (item == 2) ask = 21, found = 71, none = 73;
    else if (item == 3) ask = 19, found = 75, none = 77;
    else break;
    DLM_msg_pcmsg(ask);
    const int32_t kind = wait(8, attention);
    DLM_msg_clrlin(2);
    if (kind != kYes) continue;
    C_group_sbclrtmp();
    if (item == 1) dimsho(5);
    else if (item == 2) erssbl(3);
    else dimsho(6), erssbl(4);
    int32_t have = 0;
    C_group_sbchktmp(&have);
    if (have == 0) {
      DLM_msg_pcmsg(none);
      if (wait(8, attention) == kYes) break;
      continue;
    }
    DLM_msg_pcmsg(found);
    DLM_msg_pcmsg(76);
    const int32_t answer = wait(8, attention);
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_group_sbnxtmp2(prev, e) == 0 && e[1] != 0) {
      prev[0] = e[0], prev[1] = e[1];
      const int32_t gt = type_of(e);
      int32_t st = 0;
      if (answer == kYes) {
        show_by_set(e, gt);
      } else if (!in_set(e)) {
        C_mgers_erasee(e, &st);
      } else {
        C_group_deltmp(e);
        C_meers_setutl(e, 5);
      }
    }
    C_group_sbclrtmp();
  }
  C_group_sbclrtmp();
  DLM_menu_setid(1);
}

void ersprmtr(int32_t* attention) {
  if (C_meqry_pdchk() == 0) {
    DLM_msg_pcmsg(62);
    attention[0] = kYes;
    return;
  }
  DLM_msg_clrlin(10);
  bool armed = false;
  for (;;) {
    if (armed) {
      DLM_msg_pcmsg(61);
      DLM_msg_pcmsg(76);
    } else {
      DLM_msg_pcmsg(60);
    }
    const int32_t kind = wait(8, attention);
    DLM_msg_clrlin(10);
    if (kind != kYes) break;
    armed = !armed;
  }
  if (!armed) return;
  const int32_t saved = C_parts_gtmodelm();
  C_parts_stmodelm(1);
  C_meers_pders();
  C_parts_stmodelm(saved);
}

}  // namespace kq::fksh1
