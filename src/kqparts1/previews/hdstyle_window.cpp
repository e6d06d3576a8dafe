// KQPARTS1: the hidden-line style window 127.
//
//   PARTS_POP_set_vmnu                the picture menu of an area, fitted
//   PARTS_POP_create_hdstylewin       placing the window and preparing its menu
//   PARTS_POP_notify_hdstylewin       marking the model's style, picks, OK
//
// The eight pictures stand for the styles of the entry table below; a style not in
// the table shows entry 8. A pick sets the style of the active model at once and
// redraws the drafting window with it (the drafting window is the drawing target
// then, never the pop-up area). The traversal setting pushed when the menu is
// prepared stays pushed while the window is open and is popped when it ends, by the
// notify handler or, when the display fails, by the window's clean-up.
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts2.h"
#include "src/kqparts1/previews/previews.h"

namespace {

constexpr int32_t kStyles[8] = {2, 0, 1, 3, 4, 5, 6, 9};  // entry 1..8 -> style

void restore_traversal() {
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
}

}  // namespace

int32_t PARTS_POP_hdstyle_of_entry(int32_t entry) { return entry >= 1 && entry <= 8 ? kStyles[entry - 1] : -1; }

int32_t PARTS_POP_entry_of_hdstyle(int32_t style) {
  for (int32_t k = 0; k < 8; ++k)
    if (kStyles[k] == style) return k + 1;
  return 8;
}

int32_t PARTS_POP_set_vmnu(int32_t* signal, int32_t window, int32_t object, int32_t value) {
  C_mltmi_mistrv(1);
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(2, 5, 4, 0, 0, 0, 0, 0, 0);
  if (DLM_pop_VisualMenuAllocate(window, object, value) != 0) {
    restore_traversal();
    *signal = kSigPopFailed;
    return 0;
  }
  DLM_pop_ChgDrawActive(window, object);
  int32_t st = 0;
  const kq_pop_drawparms rec = PARTS_POP_fit_winsize(&st, window, object);
  if (st == 0 && DLM_pop_SetDrawParms(window, object, rec) == 0) {
    DLM_pop_ChgDrawActive(0, 0);
    return 1;
  }
  // the target leaves the area before the area goes
  DLM_pop_ChgDrawActive(0, 0);
  DLM_pop_FreeDrawArea(window, object);
  restore_traversal();
  *signal = kSigPopFailed;
  return 0;
}

int32_t PARTS_POP_create_hdstylewin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST*) {
  const int32_t w = record.id;
  if ((record.flags & kMapped) == 0) {
    int32_t rect[4];
    int32_t x = 0, y = 0;
    if (DLM_pop_GetObjectSize(w, 0, rect) != 0) {
      *signal = kSigPopFailed;
      return 0;
    }
    PARTS_POP_get_position(flag_position(record.flags), rect[2], rect[3], &x, &y);
    if (DLM_pop_SetObjectSize(w, 0, x, y, rect[2], rect[3]) != 0) {
      *signal = kSigPopFailed;
      return 0;
    }
  }
  return PARTS_POP_set_vmnu(signal, w, 1, 5) == 1 ? 1 : 0;
}

int32_t PARTS_POP_notify_hdstylewin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  int32_t style = C_parts_gethdsty(MD.active);
  int32_t marked[2] = {0, 0};
  int32_t picture = 0;
  DLM_pop_ChgDrawActive(w, 1);
  if (DLM_pop_VisualMenuGetPtr(w, 1, PARTS_POP_entry_of_hdstyle(style), &picture) == 0) {
    marked[1] = picture;
    C_disp_bright(7, marked);
  }
  DLM_pop_SetObjectEvent(w, 1, 14);
  DLM_pop_ChgDrawActive(0, 0);
  int32_t result = 0;
  for (bool done = false; !done;) {
    int32_t att[8] = {};
    const int32_t kind = DLM_attn_attn(0x40, att);
    if (kind == KQ_ATTN_MENU) {
      *signal = kSigMenu, done = true;
      continue;
    }
    if (kind == KQ_ATTN_FKEY) {
      *signal = kSigFunctionKey, done = true;
      continue;
    }
    if (kind != KQ_ATTN_POPUP) continue;
    int32_t ww = 0, oo = 0, type = 0;
    const int32_t detail = DLM_pop_QryEventType(&ww, &oo, &type);
    if (ww != w) continue;
    if (type == 4) {
      if (oo == 2) *signal = kSigOk, result = 1;
      else *signal = kSigNoAction;
      done = true;
    } else if (type == 11 && oo == 1 && detail == 1) {
      int32_t chosen = 0, entry = 0;
      DLM_pop_ChgDrawActive(w, 1);
      // a pick that names no picture of this menu changes nothing
      if (DLM_pop_VisualMenuSelect(&chosen) == 0 && DLM_pop_VisualMenuGetNo(w, 1, chosen, &entry) == 0) {
        if (marked[1] != 0) C_disp_bright(5, marked);
        marked[1] = chosen;
        C_disp_bright(7, marked);
        const int32_t s = PARTS_POP_hdstyle_of_entry(entry);
        if (s >= 0) style = s;
        DLM_pop_ChgDrawActive(0, 0);
        C_mltmi_mistrv(1);
        C_mgoper_rsttrv(1);
        C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 0, 0, 1);
        int32_t out = 0;
        SSR_ssr_ssr(101, 1, nullptr, &out);
        C_parts_sethdsty(style);
        SSR_ssr_ssr(1, 0, nullptr, &out);
        restore_traversal();
      }
      DLM_pop_ChgDrawActive(0, 0);
    } else if (type == 11 && oo == 1 && detail == 14) {
      int32_t st = 0;
      const kq_pop_drawparms rec = PARTS_POP_fit_winsize(&st, w, 1);
      if (st == 0 && DLM_pop_SetDrawParms(w, 1, rec) == 0) PARTS_POP_redraw_all(w, 1, 1, nullptr);
    }
  }
  DLM_pop_ChgDrawActive(w, 1);
  if (marked[1] != 0) C_disp_bright(5, marked);
  DLM_pop_ChgDrawActive(0, 0);
  request->w[1] = marked[0];
  request->w[2] = marked[1];
  restore_traversal();
  C_mltmi_micrnt(MD.active);
  DLM_pop_FreeDrawArea(w, 1);
  return result;
}
