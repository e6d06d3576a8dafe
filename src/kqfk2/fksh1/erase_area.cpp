/*
 * erase_area.cpp - erase in an area: a box fence by two corners, the window, or
 * elements picked one by one; the elements inside or outside the fence are collected
 * by the area fence functions, then erased, only displayed, or searched for duplicated
 * lines.
 *
 * The fence is a real element (a polyline, GPCOM words 78-79), made once and kept
 * while the sub-command runs; the command erases it afterwards. Its data live in GPCOM
 * from byte 320: 4.0 and 1.0 at bytes 336 and 344, then the five points P1, P2 = (P1.x,
 * P3.y), P3, P4 = (P3.x, P1.y), P5 = P1 from byte 352.
 */
#include <cmath>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/util/block_words.h"
#include "src/kqfk2/fksh1/fksh1.h"

namespace kq::fksh1 {

namespace {

constexpr int32_t kFenceDoubles = 46, kFenceByte = 320;
constexpr int32_t kFenceFull = 100;

int32_t* fence() { return &GPCOM.w[78]; }
bool has_fence() { return GPCOM.w[79] != 0; }

double* fence_data(double* out) {
  std::memcpy(out, GPCOM.b + kFenceByte, kFenceDoubles * sizeof(double));
  return out;
}
void put_fence_data(const double* d) { std::memcpy(GPCOM.b + kFenceByte, d, kFenceDoubles * sizeof(double)); }

int32_t wait_pushed(int32_t mask, int32_t* attention) {
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(2, 0, 1);
  const int32_t kind = wait(mask, attention);
  C_mltmi_mistrv(2);
  return kind;
}

// The fence off the screen (when drawn and no window is used).
void fence_off(bool window) {
  int32_t out = 0;
  if (GPCOM.w[77] > 1 && !window && has_fence()) SSR_ssr_ssr(5, 1, fence(), &out);
}

// Field 3 of menu 2 sets the erase mode; field 2 items 1 and 2 the action.
bool mode_check(int32_t field, int32_t* erasemode) {
  if (field != 3) return false;
  *erasemode = DLM_menu_query(3) == 1 ? 1 : 0;
  return true;
}
bool mnudup(int32_t field, int32_t item, int32_t* choice) {
  if (field != 2 || (item != 1 && item != 2)) return false;
  *choice = item;
  return true;
}

// The corners of the box: P1 and P3 given, P2, P4 and P5 built from them.
void rebuild_box(double* d) {
  double* p = d + 4;
  p[2] = p[0], p[3] = p[5];   // P2 = (P1.x, P3.y)
  p[6] = p[4], p[7] = p[1];   // P4 = (P3.x, P1.y)
  p[8] = p[0], p[9] = p[1];   // P5 = P1
}

}  // namespace

// Box input by two corners, then adjusting one corner with two indications each.
// Result 5 (a menu choice outside fields 2 and 3), 6 (the function key) or 999 (the
// first corner picked on an element that is not a point).
static int32_t erstrp(int32_t pending, int32_t* attention) {
  GPCOM.w[41] = 1;
  GPCOM.w[76] = 34;
  double anchor[2] = {0, 0};
  bool band = false, adjusting = false;
  int32_t moving = 0;  // the corner that moves: 0 P1, 2 P3 (pairs from P1)
  bool use_pending = pending == kPick || pending == kPoint;
  for (;;) {
    int32_t kind;
    if (use_pending && GPCOM.w[76] == 34) {
      kind = pending;
    } else {
      DLM_msg_pcmsg(GPCOM.w[76]);
      C_mltmi_mistrv(1);
      C_mltmi_mitrvs(2, 0, 1);
      if (band) {
        DLM_smart_rbstd(2, anchor);
        if (has_fence()) C_mgrpl_sho(2, fence());
      }
      kind = wait(0x8000003, attention);
      C_mltmi_mistrv(2);
      DLM_msg_clrlin(2);
    }
    use_pending = false;
    if (kind == kMenu) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == 2 || field == 3) continue;
      return 5;
    }
    if (kind == kEnd) return 6;
    double p[2] = {0, 0};
    if (kind == kPick) {
      int32_t e[2] = {0, 0}, tp[2] = {0, 0}, a = 0, b = 0;
      double at[2];
      DLM_attn_select(e, tp, &a, &b, at);
      if (!live(e) || type_of(e) != 1 || C_mgqry_retrve(e, 2, 0, p) != 0) {
        if (GPCOM.w[76] == 34) return 999;
        continue;
      }
    } else if (kind == kPoint) {
      DLM_attn_ind(p);
    } else {
      continue;
    }
    double d[kFenceDoubles];
    fence_data(d);
    double* pt = d + 4;
    if (GPCOM.w[76] == 34) {
      pt[0] = p[0], pt[1] = p[1];
      anchor[0] = p[0], anchor[1] = p[1];
      band = true;
      GPCOM.w[76] = 35;
      put_fence_data(d);
      continue;
    }
    if (GPCOM.w[76] == 35) {
      pt[4] = p[0], pt[5] = p[1];
      d[2] = 4.0;
      d[3] = 1.0;
      GPCOM.w[77] = 5;
      GPCOM.w[76] = 36;
      band = false;
    } else if (!adjusting) {
      const double d1 = std::hypot(p[0] - pt[0], p[1] - pt[1]), d3 = std::hypot(p[0] - pt[4], p[1] - pt[5]);
      moving = d1 <= d3 ? 0 : 4;
      const int32_t other = moving == 0 ? 4 : 0;
      anchor[0] = pt[other], anchor[1] = pt[other + 1];
      band = true;
      adjusting = true;
    } else {
      pt[moving] = p[0], pt[moving + 1] = p[1];
      band = false;
      adjusting = false;
    }
    rebuild_box(d);
    put_fence_data(d);
    if (has_fence()) {
      C_mgrpl_replce(fence(), kFenceDoubles, 0, d);
      C_mgrpl_sho(1, fence());
    }
  }
}

namespace {

// Acts on the collected elements: erase mode blanks the group for erasure, display
// mode shows only the collected elements; the yes key at message 41 declines.
void ersbsh(int32_t erasemode, int32_t* attention) {
  if (erasemode == 0) {
    display_collected(false);
  } else {
    shgrp(100);
  }
  DLM_msg_clrlin(2);
  DLM_msg_pcmsg(41);
  if (wait(0x800000b, attention) == kYes) {
    show_collected(erasemode == 1, false);
    if (erasemode == 1) C_group_nshgrp(1);  // what the erase blanked is shown again
    restore_screen();
    C_group_cltmplst();
    return;
  }
  erase_or_keep(erasemode);
}

struct Area {
  int32_t* attention;
  int32_t choice = 1, erasemode = 1;
  bool keep = false, window = false;

  void read_menu() {
    choice = DLM_menu_query(2) == 1 ? 1 : 2;
    erasemode = DLM_menu_query(3) == 1 ? 1 : 0;
  }
  bool collected() const {
    int32_t state = 0;
    C_group_chktmp(&state);
    return state == 1;
  }
  void leave(int32_t kind) {
    fence_off(window);
    C_fkgp2_initrp();
    restore_screen();
    if (keep || kind == kMenu) C_group_cltmplst();
    attention[0] = kind;
  }

  // The confirmation after a collection: the yes key acts; field-2 and field-3 choices
  // are taken and the wait repeats. Returns the attention that ended the wait.
  int32_t confirm() {
    DLM_msg_pcmsg(erasemode == 1 ? 40 : 47);
    for (;;) {
      const int32_t kind = wait(8, attention);
      if (kind != kMenu) return kind;
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (!mnudup(field, item, &choice) && !mode_check(field, &erasemode)) return kind;
    }
  }

  // After the yes key: act on the collection. false when the sub-command ends.
  bool act() {
    keep = true;
    DLM_menu_change(2, 1, 0);
    if (choice == 2) {
      ersdup(erasemode);
      attention[0] = 0;
    } else {
      ersbsh(erasemode, attention);
    }
    keep = false;
    return true;
  }

  // A pick collection: elements toggled one by one.
  int32_t pick_loop() {
    if (!keep) C_group_cltmplst();
    for (;;) {
      fence_off(window);
      C_fkgp2_initrp();
      int32_t kind;
      if (collected()) {
        DLM_msg_pcmsg(erasemode == 1 ? 38 : 48);
        kind = wait(0x9000009, attention);
      } else {
        DLM_msg_pcmsg(43);
        kind = wait(0x9000001, attention);
      }
      if (kind == kMenu) {
        int32_t field = 0, item = 0;
        DLM_attn_mnuslt(&field, &item);
        if (mnudup(field, item, &choice)) continue;
        if (mode_check(field, &erasemode)) return 0;  // the prompt starts again
        return kMenu;
      }
      if (kind != kPick) return kind;
      int32_t e[2] = {0, 0}, tp[2] = {0, 0}, a = 0, b = 0;
      double p[2];
      DLM_attn_select(e, tp, &a, &b, p);
      int32_t h[20], len = 0;
      if (!live(e) || e[0] != kq::bw(MD, 3) || C_mgqry_rtrvhd(e, h, &len) != 0 || h[0] == 2000) continue;
      const int32_t gt = h[0], sgt = h[1];
      const bool in = C_group_inqtmp(e) == 1;
      if (erasemode == 1) {
        if (gt == 1 && sgt >= 1 && sgt <= 3) continue;
        if (h[10] == 1) {
          DLM_msg_pcmsg(30);
          continue;
        }
        if (gt == 15 && sgt != 2 && sgt != 3 && !in && !members_collected(e)) {
          DLM_msg_pcmsg(30);
          continue;
        }
      }
      if (in) {
        C_group_deltmp(e);
        C_disp_bright(1, e);
        if (!collected()) DLM_msg_pcmsg(42);
      } else {
        C_group_addtmp(e);
        C_disp_bright(2, e);
      }
    }
  }

  static bool members_collected(const int32_t* e) {
    const int32_t len = C_mgqry_getdleng(e);
    int32_t tail[2] = {0, 0};
    if (len < 2 || C_mgqry_retrve_l(e, 2, len - 2, tail) != 0 || tail[0] <= 0) return true;
    const int32_t list[2] = {kq::bw(MD, 3), tail[1]};
    if (!live(list)) return true;
    const int32_t n = std::min(tail[0], C_mgqry_getdleng(list) - 1);
    for (int32_t i = 1; i <= n; ++i) {
      int32_t pos = 0;
      if (C_mgqry_retrve_l(list, 1, i, &pos) != 0) break;
      const int32_t m[2] = {kq::bw(MD, 3), pos};
      if (C_group_inqtmp(m) != 1) return false;
    }
    return true;
  }
};

}  // namespace

void ersbox(int32_t* attention) {
  attention[0] = 0;
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  DLM_menu_setid(2);
  Area area{attention};
  area.read_menu();
  int32_t field = 0, item = DLM_menu_query(1);
  bool run_menu = item > 0;
  if (run_menu) field = 1;
  bool new_fence = true;
  for (;;) {
    if (new_fence) {
      new_fence = false;
      GPCOM.w[74] = 1;
      GPCOM.w[75] = GPCOM.w[35] = 0;
      GPCOM.w[76] = 34;
      GPCOM.w[77] = 0;
      C_fkgp2_initrp();
      if (!has_fence()) {
        double d[kFenceDoubles] = {};
        fence_data(d);
        const int32_t header[8] = {15, 3, 1, 0, 0, 0, 0, 0};
        int32_t scratch = 0, st = 0;
        C_mgcrt_stoelt(header, kFenceDoubles, d, &scratch, fence(), &st);
        if (st == kFenceFull || st != 0) {
          GPCOM.w[78] = GPCOM.w[79] = 0;
          const int32_t kind = wait(0x200000, attention);
          attention[0] = kind == kMenu ? kMenu : kEnd;
          return;
        }
        C_mgqry_update(1);
      }
      area.window = false;
    }
    if (!run_menu) {
      DLM_msg_pcmsg(74);
      const int32_t kind = wait_pushed(0x8000003, attention);
      DLM_msg_clrfld(42);
      if (kind == kEnd) {
        area.leave(kEnd);
        return;
      }
      if (kind == kPick || kind == kPoint) {
        const int32_t r = erstrp(kind, attention);
        area.read_menu();
        if (r == 6) {
          area.leave(kEnd);
          return;
        }
        if (r == 999 || r != 5) continue;
      } else if (kind != kMenu) {
        continue;
      }
      DLM_attn_mnuslt(&field, &item);
      if (mode_check(field, &area.erasemode)) continue;
    }
    run_menu = false;
    // A menu choice while the fence exists.
    fence_off(area.window);
    if (field < 1 || field == 2 || field == 3 || (field == 1 && item == 4)) C_fkgp2_initrp();
    if (field < 1) {
      if (area.collected()) restore_screen(), C_group_cltmplst();
      DLM_menu_change(2, 1, 0);
      attention[0] = kMenu;
      return;
    }
    if (mnudup(field, item, &area.choice) || mode_check(field, &area.erasemode) || field != 1) continue;
    int32_t kind = 0;
    if (item == 1 || item == 2) {
      if (!area.keep) C_group_cltmplst();
      const int32_t side = item == 1 ? 1 : 0;
      const bool changed = side != GPCOM.w[74];
      GPCOM.w[74] = side;
      const bool points = GPCOM.w[77] > 1;
      if (changed && !points) C_fkgp2_revrs();
      else if (points) C_fkgp2_closbx();
      if (!area.collected()) {
        DLM_msg_clrlin(3);
        if (attention[0] != 0) DLM_msg_pcmsg(42);
        attention[0] = 0;
        area.window = false;
        DLM_menu_change(2, 1, 0);
        continue;
      }
      kind = area.confirm();
    } else if (item == 3) {
      // The window: the wait (mask 0: a menu choice or the function key) ends once the
      // user has taken the window, whose elements are then collected. A field-2 or
      // field-3 choice waits again; any other choice runs with the window's collection
      // kept (inside takes it as it is, outside reverses it).
      DLM_menu_enabled(0, 2, 1, 4);
      if (!area.keep) C_group_cltmplst();
      area.window = true;
      DLM_msg_pcmsg(37);
      int32_t f = 0, i = 0;
      for (;;) {
        kind = wait(0, attention);
        if (kind != kMenu) break;
        C_fkgp2_twndo();
        DLM_attn_mnuslt(&f, &i);
        if (!mnudup(f, i, &area.choice) && !mode_check(f, &area.erasemode)) break;
      }
      DLM_menu_enabled(1, 2, 1, 4);
      if (kind == kMenu) {
        if (area.collected()) area.keep = true;
        field = f, item = i;
        run_menu = true;
        continue;
      }
    } else if (item == 4) {
      kind = area.pick_loop();
      if (kind == 0) continue;
    } else {
      continue;
    }
    if (kind == kEnd) {
      area.leave(kEnd);
      return;
    }
    if (kind == kMenu) {
      DLM_attn_mnuslt(&field, &item);
      run_menu = true;
      continue;
    }
    if (kind != kYes) continue;
    area.act();
    if (attention[0] == kEnd) {
      area.leave(kEnd);
      return;
    }
    if (attention[0] == kMenu) {
      DLM_attn_mnuslt(&field, &item);
      run_menu = true;
    }
    new_fence = true;
  }
}

}  // namespace kq::fksh1
