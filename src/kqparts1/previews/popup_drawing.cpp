// KQPARTS1: the pop-up drawing areas of the parts windows and the simple preview
// window 71.
//
//   PARTS_POP_start_popdraw / end_popdraw   the pop-up drawing state
//   PARTS_POP_alloc_drawing                 an area allocated and its first display
//   PARTS_POP_display_parts                 the start of a part's display
//   PARTS_POP_fit_winsize                   the view fitting the current walk
//   PARTS_POP_redraw_all                    the full redraw of an area
//   PARTS_POP_create_drawwin / notify_drawwin / resize_draw   window 71
//
// While a preview is open the drafting context, the axis, the traversal setting and
// classes and the member walk of the command that opened it are saved, and the
// previewed model has show class 1; closing the state gives all of it back. A window
// whose display fails after its create handler succeeded is given back by its
// clean-up (the administrator runs it), so no way out leaves the state open, the area
// allocated or the drawing target on a pop-up area.
#include <cstring>
#include <initializer_list>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_edit.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts2.h"
#include "src/kqparts1/lists/entry_points.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/previews/previews.h"

namespace {

constexpr int32_t kPartElement = 2003, kPartHeader = 3410, kView = 3005, kDetail = 3007;
constexpr uint32_t kText359 = 0x30000000u | 359;  // description window failed

struct PopDraw {
  int32_t mno = -1;
  int32_t vd_flag = 0;
  int32_t vd_ptr[2] = {0, 0};
  int32_t pos = 0, stoelm = 0;
  int32_t axis[12] = {};
  int32_t attr3 = 0;  // the model's show class before the preview
};
PopDraw& pd() {
  static PopDraw s;
  return s;
}

// The simple preview's module state: the element shown and its redisplay kind.
struct Simple {
  int32_t ptr[2] = {0, 0};
  int32_t opt = 1;
  PARTS_POP_DESCRIBE describe = C_parts_dspdescd;  // the description window
};
Simple& simple() {
  static Simple s;
  return s;
}

int32_t type_of_live(const int32_t* e) {
  if (e == nullptr || e[1] == 0) return 0;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0 ? C_mgqry_getgt(e) : 0;
}

// Shows the marker element named by data word `word` of e, when the word names a live
// element of e's model.
void show_marker(const int32_t* e, int32_t word) {
  int32_t w = 0;
  if (C_mgqry_retrve_l(e, 1, word, &w) != 0 || w <= 0) return;
  const int32_t marker[2] = {e[0], w};
  if (type_of_live(marker) != 0) C_mgrpl_setshob2(1, marker);
}

}  // namespace

void PARTS_POP_start_popdraw(int32_t model) {
  PopDraw& s = pd();
  if (s.mno != -1) return;
  int32_t kind = 0;
  C_meqry_getvdp(&kind, s.vd_ptr, &s.pos, &s.stoelm);
  s.vd_flag = kind == kDetail ? 1 : 0;
  C_meoper_ptrax(11, s.axis);
  C_mltmi_mistrv(1);
  C_mgoper_rsttrv(1);
  C_mgoper_rstnexte(1);  // the member walk the preview's walks replace
  s.attr3 = C_mltmi_miqatr(model, 3);
  C_mltmi_miattr(model, 3, 1);
  s.mno = model;
}

void PARTS_POP_end_popdraw() {
  PopDraw& s = pd();
  if (s.mno == -1) return;
  // the show class the model had, not 0: a model shown with class 1 keeps it
  C_mltmi_miattr(s.mno, 3, s.attr3);
  C_meoper_setvdp(s.vd_ptr, s.pos, s.stoelm);
  C_meoper_ptrax(13, s.axis);
  C_mgoper_rstnexte(2);
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
  s.mno = -1;
}

int32_t PARTS_POP_popdraw_model() { return pd().mno; }

void PARTS_POP_active_view(const int32_t* view) {
  PopDraw& s = pd();
  if (s.mno == -1) return;
  if (s.vd_flag == 1) C_mgoper_activdp(0, s.vd_ptr);
  C_mgoper_activvp(view);
}

void PARTS_POP_display_parts(const int32_t* e) {
  const int32_t t = type_of_live(e);
  if (t != kPartElement && t != kPartHeader && t != kView) return;  // nothing read from a bad pointer
  int32_t container[2] = {e[0], e[1]};
  if (t == kPartElement) {
    container[1] = C_meqry_getpahdr(e);
    if (type_of_live(container) != kPartHeader) return;
    if (C_mgqry_gethlw(e) != 0 || C_meqry_getnbxb(e) != 0) return;  // hollow or simplified
    show_marker(container, 29);
  } else {
    show_marker(e, 24);
  }
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  C_meqry_stnexte(container);
}

kq_pop_drawparms PARTS_POP_fit_winsize(int32_t* status, int32_t window, int32_t object, int32_t percent) {
  kq_pop_drawparms rec{0, 0, 0, 1.0};
  int32_t st = kSigPopFailed;
  kq_pop_drawparms read{};
  int32_t rect[4] = {0, 0, 0, 0};
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  int32_t ext_st = 1;
  if (DLM_pop_GetDrawParms(window, object, &read) == 0) {
    rec = read;
    if (DLM_pop_GetObjectSize(window, object, rect) == 0) {
      // A picture menu is fitted to its own pictures: one unit a pixel of the area.
      if (kq_pop_picture_count(window, object) > 0) {
        x2 = rect[2], y2 = rect[3], ext_st = 0;
      } else {
        C_mgqry_alelmnmx(&x1, &x2, &y1, &y2, &ext_st);
      }
    }
    if (ext_st == 0) {
      const int32_t pixels[2] = {static_cast<int32_t>(rect[2] * (percent / 100.0)),
                                 static_cast<int32_t>(rect[3] * (percent / 100.0))};
      const double extent[5] = {(x1 + x2) / 2, (y1 + y2) / 2, x2 > x1 ? x2 - x1 : x1 - x2,
                                y2 > y1 ? y2 - y1 : y1 - y2, read.third};
      kq_pop_drawparms fit{};
      if (DLM_pop_GetWindowAllParm(pixels, extent, UNITS.mm_per_inch, &fit) == 0) {
        rec = fit;
        st = 0;
      }
    }
  }
  if (status != nullptr) *status = st;
  return rec;
}

void PARTS_POP_redraw_all(int32_t window, int32_t object, int32_t kind, const int32_t* e) {
  DLM_pop_ChgDrawActive(window, object);
  C_disp_clrwdw();
  if (kind == 5 && e != nullptr) {
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 8, 0);
    SSR_ssr_TraverseSSR(0, 0, e[0]);
  }
  int32_t result = 0;
  SSR_ssr_ssr(kind, 0, e, &result);
  DLM_pop_ChgDrawActive(0, 0);
}

int32_t PARTS_POP_alloc_drawing(int32_t* signal, int32_t window, int32_t object, int32_t model, int32_t kind,
                                PARTS_POP_REQUEST* request) {
  const int32_t e[2] = {request->w[1], request->w[2]};
  const int32_t t = type_of_live(e);
  // a part display needs a live part element, header or view of the previewed model
  if (kind != 0 && (e[0] != model || (t != kPartElement && t != kPartHeader && t != kView))) {
    *signal = kSigPopFailed;
    return 0;
  }
  PARTS_POP_start_popdraw(model);
  if (kind == 3) {  // the full preview: the request's view becomes the model's active view
    const int32_t active = MD.active;
    C_mltmi_miactv(model);
    PARTS_POP_active_view(e);
    C_mltmi_miactv(active);
  }
  if (C_dwgut_allocate_dwg(32, window, object, 0, request->w[0], model) != 0) {
    PARTS_POP_end_popdraw();
    *signal = kSigPopFailed;
    return 0;
  }
  C_mltmi_mitrve(1, &model);
  DLM_pop_ChgDrawActive(window, object);
  C_mltmi_micrnt(MD.active);
  kq_mwh_record info{};
  DWM_mwh_QueryModelInfo(info.w);
  if (kind == 0) {
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
    const int32_t top[2] = {model, 0};
    C_meqry_stnexte(top);  // the walk of the one model the traversal names
  } else {
    PARTS_POP_display_parts(e);
  }
  if (!(C_parts_gtvarflg(2) != 0 && C_parts_gtimppa() != 0)) C_parts_rmparthd();
  int32_t st = 0;
  const kq_pop_drawparms rec = PARTS_POP_fit_winsize(&st, window, object);
  if (st == 0) DLM_pop_SetDrawParms(window, object, rec);
  DLM_pop_ChgDrawActive(0, 0);
  DWM_mwh_SetNoExpose(info);
  *signal = kSigOk;
  return 1;
}

// ---- window 71 ----

namespace {

// Places a window that is not mapped yet by its position code at its designed size.
bool place(int32_t window, int32_t flags) {
  if ((flags & kMapped) != 0) return true;
  int32_t rect[4];
  if (DLM_pop_GetObjectSize(window, 0, rect) != 0) return false;
  int32_t x = 0, y = 0;
  PARTS_POP_get_position(flag_position(flags), rect[2], rect[3], &x, &y);
  return DLM_pop_SetObjectSize(window, 0, x, y, rect[2], rect[3]) == 0;
}

void label_field(int32_t window, int32_t object, const unsigned char* field, size_t n) {
  char text[41] = {};
  std::memcpy(text, field, n);
  DLM_pop_SetLabel(window, object, text);
}

// What the create handler took, given back when the display fails.
void cleanup_drawwin(PARTS_POP_WINFO record, PARTS_POP_REQUEST*) {
  C_dwgut_FreeDrawArea(record.id, 3);
  DLM_pop_ChgDrawActive(0, 0);
  PARTS_POP_end_popdraw();
  C_mltmi_micrnt(MD.active);
}

}  // namespace

int32_t PARTS_POP_create_drawwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id, mode = flag_mode(record.flags);
  if (!place(w, record.flags) || DLM_pop_SetVisibleFlag(w, 5, mode == 0 ? 0 : 1) != 0 ||
      DLM_pop_SetVisibleFlag(w, mode == 0 ? 7 : 1, 1) != 0 || DLM_pop_SetVisibleFlag(w, mode == 0 ? 1 : 7, 0) != 0) {
    *signal = kSigPopFailed;
    return 0;
  }
  request->w[0] = 0;
  if (PARTS_POP_alloc_drawing(signal, w, 3, request->w[22], mode, request) != 1) return 0;
  if (mode == 0) label_field(w, 2, request->b + 28, 40);
  else label_field(w, 2, request->b + 68, 16);
  return 1;
}

int32_t PARTS_POP_resize_draw(int32_t, int32_t window, int32_t object) {
  Simple& s = simple();
  DLM_pop_ChgDrawActive(window, object);
  if (s.opt == 5) PARTS_POP_display_parts(s.ptr);
  int32_t st = 0;
  const kq_pop_drawparms rec = PARTS_POP_fit_winsize(&st, window, object);
  if (st == 0) DLM_pop_SetDrawParms(window, object, rec);
  C_disp_clrwdw();
  int32_t result = 0;
  SSR_ssr_ssr(s.opt, 0, s.ptr, &result);
  DLM_pop_ChgDrawActive(0, 0);
  return 0;
}

int32_t PARTS_POP_notify_drawwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  Simple& s = simple();
  const int32_t w = record.id;
  s.ptr[0] = request->w[1];
  s.ptr[1] = request->w[2];
  s.opt = flag_mode(record.flags) == 0 ? 1 : 5;
  DLM_pop_ChgDrawActive(w, 3);
  C_disp_clrwdw();
  int32_t shown = 0;
  SSR_ssr_ssr(s.opt, 0, s.ptr, &shown);
  DLM_pop_ChgDrawActive(0, 0);
  DLM_pop_SetExposeCallback(w, 3, PARTS_POP_resize_draw);
  int32_t result = 0;
  for (bool done = false; !done;) {
    int32_t att[8] = {};
    const int32_t kind = DLM_attn_attn(0x40, att);
    if (kind == KQ_ATTN_MENU) {
      *signal = kSigMenu, done = true;
    } else if (kind == KQ_ATTN_FKEY) {
      *signal = kSigFunctionKey, done = true;
    } else if (kind == KQ_ATTN_POPUP) {
      int32_t ww = 0, oo = 0, type = 0;
      DLM_pop_QryEventType(&ww, &oo, &type);
      if (ww != w || type != 4) continue;
      if (oo == 4) {
        *signal = kSigOk, result = 1, done = true;
      } else if (oo == 6) {
        *signal = kSigCancelled, done = true;
      } else if (oo == 5) {
        const int32_t code = PARTS_POP_run_describe(s.ptr);
        const int32_t sig = PARTS_POP_adminret_to_sig(code);
        if (sig == kSigOther) {
          int32_t st = 0;
          PARTS_POP_set_message(&st, w, 8, kText359, 0, nullptr);
        } else if (sig != kSigOk && sig != kSigCancelled) {
          *signal = sig, done = true;
        }
      }
    }
  }
  C_dwgut_FreeDrawArea(w, 3);
  PARTS_POP_end_popdraw();
  C_mltmi_micrnt(MD.active);
  return result;
}

void PARTS_POP_set_describe(PARTS_POP_DESCRIBE describe) {
  simple().describe = describe != nullptr ? describe : C_parts_dspdescd;
}
int32_t PARTS_POP_run_describe(const int32_t* element) {
  return simple().describe != nullptr ? simple().describe(element) : 3003;
}

namespace {
void cleanup_hdstylewin(PARTS_POP_WINFO record, PARTS_POP_REQUEST*);
}

PARTS_POP_KIND PARTS_POP_builtin_handlers(int32_t id) {
  if (id == 71) return PARTS_POP_KIND{PARTS_POP_create_drawwin, PARTS_POP_notify_drawwin, cleanup_drawwin};
  if (id == 127) return PARTS_POP_KIND{PARTS_POP_create_hdstylewin, PARTS_POP_notify_hdstylewin, cleanup_hdstylewin};
  if (id == 74) return PARTS_POP_parametric_handlers();
  if (id == 73) return PARTS_POP_fullpreview_handlers();
  return PARTS_POP_KIND{nullptr, nullptr, nullptr};
}

void PARTS_POP_install_previews() {
  for (int32_t id : {71, 73, 74, 127}) PARTS_POP_install_handlers(id, PARTS_POP_builtin_handlers(id));
}

namespace {
// Window 127's clean-up after a failed display: the picture menu's area, the target
// and the traversal setting pushed when the menu was prepared.
void cleanup_hdstylewin(PARTS_POP_WINFO record, PARTS_POP_REQUEST*) {
  DLM_pop_ChgDrawActive(0, 0);
  DLM_pop_FreeDrawArea(record.id, 1);
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
}
}  // namespace
