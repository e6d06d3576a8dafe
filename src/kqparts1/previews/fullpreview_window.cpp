// The full preview window 73: one view of a library drawing shown in area 5, moved,
// sized or framed by the mouse or keyed numbers, and the group selection of elements
// out of it into the temporary sub-group.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqcurve.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_edit.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts2.h"
#include "src/kqparts1/previews/previews.h"

namespace {

constexpr int32_t kWindow = 73, kArea = 5, kKeyin = 6;
constexpr int32_t kOpShift = 2, kOpMask = 0x3 << kOpShift;

int32_t op_of(int32_t flags) { return (flags & kOpMask) >> kOpShift; }
int32_t with_op(int32_t flags, int32_t op) { return (flags & ~kOpMask) | ((op & 0x3) << kOpShift); }

struct Full {
  int32_t view[2] = {0, 0};  // the view shown, for the expose handler
};
Full& full() {
  static Full s;
  return s;
}

void show(int32_t window, int32_t object, int32_t n) {
  int32_t st = 0;
  PARTS_POP_set_message(&st, window, object, 0x30000000u | static_cast<uint32_t>(n), 0, nullptr);
}

void clear_labels(int32_t window) {
  const int32_t labels[3] = {1, 16, 2};
  PARTS_POP_clear_message(window, 3, labels);
}

void cleanup_drawfulwin(PARTS_POP_WINFO record, PARTS_POP_REQUEST*) {
  DLM_pop_ChgDrawActive(0, 0);
  C_dwgut_FreeDrawArea(record.id, kArea);
  PARTS_POP_end_popdraw();
  C_mltmi_micrnt(MD.active);
}

}  // namespace

void PARTS_POP_change_opflag(int32_t flag) {
  for (int32_t o : {7, 8, 9, kKeyin}) DLM_pop_SetEnabledFlag(kWindow, o, flag);
}

void PARTS_POP_set_buttonsw(int32_t on, int32_t window, int32_t a, int32_t b) {
  DLM_pop_SetButtonFlag(window, a, on == 1 ? 1 : 0);
  DLM_pop_SetButtonFlag(window, b, 0);
}

void PARTS_POP_set_windata(int32_t window, int32_t area, int32_t keyin, int32_t operation) {
  const kq_pop_drawparms rec = PARTS_POP_set_sizeinfo(window, area);
  char text[200] = {};
  int32_t label = 337, hidden = 15, shown[2] = {17, 18};
  bool enabled = true;
  if (operation == 1) {
    label = 336, hidden = 17, shown[0] = 15, shown[1] = 18;
    std::snprintf(text, sizeof text, "%f", rec.scale);
  } else if (operation == 2) {
    label = 332, hidden = 18, shown[0] = 17, shown[1] = 15;
    std::strcpy(text, " ");
    enabled = false;
  } else {
    std::snprintf(text, sizeof text, "%f,%f,%f", rec.cx, rec.cy, rec.scale);
  }
  show(window, 2, label);
  DLM_pop_SetVisibleFlag(window, hidden, 0);
  for (int32_t o : shown) DLM_pop_SetVisibleFlag(window, o, 1);
  DLM_pop_SetKeyinText(window, keyin, text);
  DLM_pop_SetEnabledFlag(window, keyin, enabled ? 1 : 0);
  if (enabled) DLM_pop_ChangeFocus(window, keyin);
}

int32_t PARTS_POP_resize_view(int32_t, int32_t window, int32_t object) {
  PARTS_POP_redraw_all(window, object, 5, full().view);
  return 0;
}

int32_t PARTS_POP_create_drawfulwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  if ((record.flags & kMapped) == 0) {
    int32_t rect[4];
    int32_t x = 0, y = 0;
    if (DLM_pop_GetObjectSize(w, 0, rect) != 0) return *signal = kSigPopFailed, 0;
    PARTS_POP_get_position(flag_position(record.flags), rect[2], rect[3], &x, &y);
    if (DLM_pop_SetObjectSize(w, 0, x, y, rect[2], rect[3]) != 0 || DLM_pop_SetKeyinMax(w, kKeyin, 64) != 0)
      return *signal = kSigPopFailed, 0;
  }
  const int32_t op = op_of(record.flags);
  DLM_pop_SetButtonFlag(w, op == 1 ? 8 : op == 2 ? 9 : 7, 1);
  PARTS_POP_change_opflag(0);
  request->w[0] = 3;
  if (PARTS_POP_alloc_drawing(signal, w, kArea, request->w[22], 3, request) != 1) return 0;
  char id[41] = {};
  std::memcpy(id, request->b + 28, 40);
  DLM_pop_SetLabel(w, 3, id);
  request->w[3] = request->w[22];
  return 1;
}

int32_t PARTS_POP_notify_drawfulwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  Full& s = full();
  const int32_t w = record.id;
  s.view[0] = request->w[1];
  s.view[1] = request->w[2];
  DLM_pop_ChgDrawActive(w, kArea);
  C_disp_clrwdw();
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 8, 0);
  SSR_ssr_TraverseSSR(0, 0, s.view[0]);
  int32_t shown = 0;
  SSR_ssr_ssr(5, 0, s.view, &shown);
  DLM_pop_ChgDrawActive(0, 0);
  clear_labels(w);
  DLM_pop_SetExposeCallback(w, kArea, PARTS_POP_resize_view);
  bool view_on = false;
  int32_t result = 0, pending = 0;
  for (bool done = false; !done;) {
    int32_t kind = pending;
    pending = 0;
    if (kind == 0) {
      DLM_pop_ChgDrawActive(0, 0);
      int32_t att[8] = {};
      kind = DLM_attn_attn(0x40, att);
      DLM_pop_ChgDrawActive(w, kArea);
    }
    if (kind == KQ_ATTN_MENU) {
      *signal = kSigMenu, done = true;
    } else if (kind == KQ_ATTN_FKEY) {
      *signal = kSigFunctionKey, done = true;
    } else if (kind == KQ_ATTN_POPUP) {
      int32_t ww = 0, oo = 0, type = 0;
      const int32_t detail = DLM_pop_QryEventType(&ww, &oo, &type);
      if (ww != w) continue;
      const int32_t op = op_of(record.flags);
      if (type == 4) {
        if (oo >= 7 && oo <= 9) {
          record.flags = with_op(record.flags, oo - 7);
          PARTS_POP_set_windata(w, kArea, kKeyin, oo - 7);
        } else if (oo == 10) {
          PARTS_POP_change_opflag(0);
          *signal = kSigOk, result = 1, done = true;
        } else if (oo == 11) {
          PARTS_POP_set_buttonsw(1, w, 11, 12);
          PARTS_POP_change_opflag(0);
          view_on = false;
          clear_labels(w);
          if (C_parts_chparmvw(s.view) == 1) show(w, 1, 331);
          pending = PARTS_POP_set_group(w, kArea, request);
        } else if (oo == 12) {
          PARTS_POP_set_buttonsw(1, w, 12, 11);
          PARTS_POP_change_opflag(1);
          view_on = true;
          PARTS_POP_set_windata(w, kArea, kKeyin, op);
        } else if (oo == 13) {
          PARTS_POP_change_opflag(0);
          *signal = kSigCancelled, done = true;
        }
      } else if (type == 11 && detail == 2 && view_on) {
        if (op == 2) {
          pending = PARTS_POP_frame_operation(w, kArea, s.view);
          if (pending != 0) continue;
        } else if (op == 0) {
          PARTS_POP_move_operation(w, kArea, s.view);
        } else {
          PARTS_POP_size_operation(w, kArea, s.view);
        }
        PARTS_POP_set_sizeinfo(w, oo);
      } else if (type == 6 && detail == 10) {
        PARTS_POP_keyed_view(w, kArea, kKeyin, op, s.view);
      }
    }
  }
  PARTS_POP_set_buttonsw(0, w, 12, 11);
  DLM_pop_ChgDrawActive(0, 0);
  C_dwgut_FreeDrawArea(w, kArea);
  int32_t st = 0;
  PARTS_POP_update_winfo(&st, &record);
  PARTS_POP_end_popdraw();
  C_mltmi_micrnt(MD.active);
  return result;
}

namespace {

constexpr int32_t kText = 1000, kPlacement = 2000;
constexpr int32_t kFenceActive = 74, kStoredDisplay = 35, kFencePoints = 77, kFenceAt = 352;

// A text element that shows nothing: no characters, or only blank pairs (two blanks,
// a blank and a zero byte, the full-width blank 0x81 0x40), read as 16-bit cells from
// data word 16 of its words.
bool blank_text(const kq_store_elmrec& r, const int32_t* words) {
  if (r.length <= 16) return true;
  for (int32_t w = 16; w < r.length; ++w) {
    uint16_t cells[2];
    std::memcpy(cells, words + r.first + w, sizeof cells);
    for (uint16_t u : cells)
      if (u != 0x2020 && u != 0x2000 && u != 0x4081) return false;
  }
  return true;
}

bool skipped_owner(const int32_t* type) {
  if (type[0] == 3018 && type[1] == 5) return true;
  if (GPCOM.w[kStoredDisplay] == 0) return false;
  if (type[0] != 3015 && type[0] != 3016 && type[0] != 3019 && type[0] != 3020 && type[0] != 3021) return false;
  const int32_t s = type[1];
  return s == 1 || s == 2 || s == 3 || s == 9 || s == 10 || (s >= 17 && s <= 22);
}

// One element added to or taken out of the sub-group with its composite members.
void toggle(const int32_t* e) {
  int32_t member[2] = {0, 0};
  if (C_group_sbinqtmp(e) != 1) {
    C_mltmi_miactv(e[0]);
    for (int32_t i = 0; C_meqry_splchk(e, i, member) == 0 && member[1] != 0; ++i) {
      C_group_sbaddtmp(member);
      C_disp_bright(2, member);
    }
    C_group_sbaddtmp(e);
    C_disp_compbr(2, e);
  } else {
    for (int32_t i = 0; C_meqry_splchk(e, i, member) == 0 && member[1] != 0; ++i) {
      C_group_sbdeltmp(member);
      C_disp_compbr(1, member);
    }
    C_group_sbdeltmp(e);
    C_disp_compbr(1, e);
  }
}

// Waits for the next attention of the window: true with the event's detail when it is
// the area's indicated point; false (kind and detail set) when it is anything else.
bool next_corner(int32_t window, int32_t area, int32_t* kind, int32_t* detail) {
  for (;;) {
    DLM_pop_ChgDrawActive(0, 0);
    int32_t att[8] = {};
    *kind = DLM_attn_attn(0x48, att);
    DLM_pop_ChgDrawActive(window, area);
    *detail = 0;
    if (*kind != KQ_ATTN_POPUP) return false;
    int32_t w = 0, o = 0, type = 0;
    *detail = DLM_pop_QryEventType(&w, &o, &type);
    if (w != window) continue;
    return type == 11 && *detail == 2;
  }
}

}  // namespace

void PARTS_POP_group_ssrtmp(int32_t, int32_t, int32_t mode) {
  // The sub-group in its walk order, then each element's highlight: the highlight does
  // not change the sub-group, so this is the walk with C_disp_bright at every step.
  thread_local std::vector<int32_t> members;
  int32_t n = kq_group_sbelements(members.data(), static_cast<int32_t>(members.size() / 2));
  if (static_cast<size_t>(n) * 2 > members.size()) {
    members.resize(static_cast<size_t>(n) * 2);
    n = kq_group_sbelements(members.data(), n);
  }
  kq_disp_bright_each(mode, members.data(), n);
}

void PARTS_POP_get_group(int32_t window, int32_t area) {
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 0, 0, 0);
  // Only elements whose extent boxes meet the fence's box can lie inside the fence: the
  // store's index gives them in the class walk's order, each with its header fields,
  // owner and data words read in one pass, so the selection costs what lies near the
  // box and one store call for all of it. The buffers are kept from one box to the next.
  thread_local std::vector<kq_store_elmrec> recs;
  thread_local std::vector<int32_t> words, take;
  int32_t count = 0, used = 0;
  double box[4];
  const int32_t m = MD.w[2];
  bool read = kq_fence_box(box) == 0;
  for (int pass = 0; read && pass < 2; ++pass) {
    read = kq_store_boxread(0, box, recs.data(), static_cast<int32_t>(recs.size()), words.data(),
                            static_cast<int32_t>(words.size()), &count, &used) == 0;
    if (!read || (static_cast<size_t>(count) <= recs.size() && static_cast<size_t>(used) <= words.size())) break;
    recs.resize(std::max(recs.size(), static_cast<size_t>(count)));
    words.resize(std::max(words.size(), static_cast<size_t>(used)));
  }
  if (!read || static_cast<size_t>(count) > recs.size() || static_cast<size_t>(used) > words.size()) count = 0;
  // An element is checked as C_group_valide checks it: the temporary group, when it
  // holds anything, must be of the element's model.
  int32_t none[2] = {0, 0}, first[2] = {0, 0};
  const bool group_elsewhere = C_group_nxttmp(none, first) == 0 && first[1] != 0 && first[0] != m;
  take.assign(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count && !group_elsewhere; ++i) {
    const kq_store_elmrec& r = recs[static_cast<size_t>(i)];
    if (r.shown == 0 || r.hidden != 0) continue;
    const int32_t type[2] = {r.owner_gt, r.owner_sgt};
    if (r.gt == kText && (skipped_owner(type) || blank_text(r, words.data()))) continue;
    if (r.gt != kText && GPCOM.w[kStoredDisplay] != 0 && skipped_owner(type)) continue;
    take[static_cast<size_t>(i)] = 1;
  }
  kq_fence_takes(m, recs.data(), count, words.data(), take.data());
  for (int32_t i = 0; i < count; ++i) {
    if (take[static_cast<size_t>(i)] != 1) continue;
    // An owner already in the sub-group stays where it is (the add leaves a member be).
    const int32_t owner[2] = {m, recs[static_cast<size_t>(i)].owner};
    C_group_sbaddtmp(owner);
  }
  C_mgoper_rsttrv(2);
  PARTS_POP_group_ssrtmp(window, area, 2);
}

bool PARTS_POP_reserve_grpbox(int32_t window, int32_t area, int32_t* kind, int32_t* detail) {
  GPCOM.w[kStoredDisplay] = 0;
  GPCOM.w[kFenceActive] = 1;
  double p1[2] = {};
  DLM_attn_ind(p1);
  show(window, 2, 333);
  if (!next_corner(window, area, kind, detail)) return false;
  double p2[2] = {};
  DLM_attn_ind(p2);
  C_fkgp2_initrp();
  const double pts[5][2] = {{p1[0], p1[1]}, {p1[0], p2[1]}, {p2[0], p2[1]}, {p2[0], p1[1]}, {p1[0], p1[1]}};
  auto* fence = reinterpret_cast<double*>(GPCOM.b + kFenceAt);
  for (int32_t i = 0; i < 5; ++i) C_geom_v2sto(pts[i], fence + 2 * i);
  GPCOM.w[kFencePoints] = 4;
  PARTS_POP_get_group(window, area);
  return true;
}

int32_t PARTS_POP_set_group(int32_t window, int32_t area, PARTS_POP_REQUEST*) {
  C_group_sbclrtmp();
  show(window, 2, 340);
  int32_t kind = 0;
  for (;;) {
    DLM_pop_ChgDrawActive(0, 0);
    int32_t att[8] = {};
    kind = DLM_attn_attn(0x48, att);
    DLM_pop_ChgDrawActive(window, area);
    if (kind != KQ_ATTN_POPUP) break;
    int32_t w = 0, o = 0, type = 0;
    const int32_t detail = DLM_pop_QryEventType(&w, &o, &type);
    if (w != window) continue;
    if (type != 11) break;
    if (detail == 1) {
      int32_t e[2] = {0, 0}, t[2] = {0, 0}, a = 0, b = 0;
      double at[2] = {};
      if (DLM_attn_select(e, t, &a, &b, at) != 0 || DLM_attn_selpart(e, t) != 0 || e[1] == 0) continue;
      if (C_mgqry_getgt(e) == kPlacement) continue;
      toggle(e);
    } else if (detail == 2) {
      int32_t k = 0, d = 0;
      if (!PARTS_POP_reserve_grpbox(window, area, &k, &d)) {
        kind = k;
        break;
      }
      show(window, 2, 340);
    }
  }
  PARTS_POP_group_ssrtmp(window, area, 1);
  return kind;
}

PARTS_POP_KIND PARTS_POP_fullpreview_handlers() {
  return PARTS_POP_KIND{PARTS_POP_create_drawfulwin, PARTS_POP_notify_drawfulwin, cleanup_drawfulwin};
}
