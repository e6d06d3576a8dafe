// KQPARTS1: the parametric preview window 74 and its view control window 117.
//
//   PARTS_POP_create_drawpdwin / notify_drawpdwin   window 74
//   PARTS_POP_event_pdwin                           events of the parameter list
//   PARTS_POP_control_window                        window 117 (scale, centre)
//
// The window shows a parametric part before it is imported; picks, the parameter list
// and key-ins change its values (parametric_changes.cpp), the yes key recomputes it.
// Whatever is still changed when the window ends is undone, after OK's import options
// too (only into elements that still live: the options may have erased some). The
// context, axis, traversal setting and classes the window saved are given back on
// every way out, and a failed display runs the window's clean-up.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_edit.h"
#include "kq/kqut.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts2.h"
#include "src/kqparts1/previews/previews.h"

namespace {

// The OR puts the text number into the low bits of the fixed prefix, so 320 (0x140) becomes
// 0x30000140; numbers must stay below the prefix bits.
constexpr uint32_t text_no(uint32_t n) { return 0x30000000u | n; }
constexpr int32_t kView = 117;

void label(int32_t w, int32_t o, uint32_t n, int32_t count = 0, const PARTS_POP_SLOT* inserts = nullptr) {
  int32_t st = 0;
  PARTS_POP_set_message(&st, w, o, text_no(n), count, inserts);
}

// The expose callback's parameters carry no part, so the notify handler stores it here before it
// registers the callback. There is room for one part only, hence one such window at a time.
int32_t g_part_words[2] = {0, 0};  // the part shown, for the expose handler

// Fits the part to the new size of the area and draws it again. When the fit fails, the old draw
// parameters stay and the part is still redrawn. It ends with the target at 0, 0, so code that
// draws afterwards must select its area again.
int32_t resize_drawpd(int32_t, int32_t window, int32_t object) {
  DLM_pop_ChgDrawActive(window, object);
  PARTS_POP_display_parts(g_part_words);
  int32_t st = 0;
  const kq_pop_drawparms rec = PARTS_POP_fit_winsize(&st, window, object);
  if (st == 0) DLM_pop_SetDrawParms(window, object, rec);
  C_disp_clrwdw();
  int32_t out = 0;
  SSR_ssr_ssr(5, 0, g_part_words, &out);
  DLM_pop_ChgDrawActive(0, 0);
  return 0;
}

void cleanup_drawpdwin(PARTS_POP_WINFO record, PARTS_POP_REQUEST*) {
  C_dwgut_FreeDrawArea(record.id, 4);
  DLM_pop_ChgDrawActive(0, 0);
  PARTS_POP_end_popdraw();
  C_mltmi_micrnt(MD.active);
}

// Name and value of parameter i into labels 1 and 15 (text 318).
void show_parameter(int32_t w, int32_t i) {
  // "%-8G" pads on the right to at least eight characters with six significant digits: 12.5 gives
  // "12.5" and four blanks. An index the library refuses leaves both labels as they were.
  PARTS_POP_SLOT in[2] = {};
  int32_t word = 0, kind = 0;
  double v = 0;
  if (C_pdu_rtcprm(nullptr, i, in[0], &word, &v, &kind) != 0) return;
  std::snprintf(in[1], sizeof in[1], "%-8G", v);
  label(w, 1, 318, 2, in);
  label(w, 15, 318, 2, in);
}

}  // namespace

// Returns 1 only for a list selection; the caller looks at the signal only on 0, where
// kSigCancelled closes the list and kSigOther is ignored.
int32_t PARTS_POP_event_pdwin(int32_t* signal, int32_t, int32_t object, int32_t type) {
  if (type == 4 && object == 2) return *signal = kSigCancelled, 0;
  if (type == 7 && object == 1) return *signal = kSigOk, 1;
  *signal = kSigOther;
  return 0;
}

void PARTS_POP_control_window(int32_t window, int32_t area, const int32_t* part) {
  if (DLM_pop_MakeWindow(kView) != 0) return;
  if (DLM_pop_DisplayWindow(kView) != 0) {
    DLM_pop_CloseWindow(kView);
    return;
  }
  // Object 3, 4 or 5 sets the mode to its own number. Starting at 3 means that a value keyed
  // before any button is pressed is read as a scale.
  int32_t mode = 3;
  // Menu choices and the end key are not listened to; a run of them without any
  // pop-up event (an unattended run) closes the window rather than wait for ever.
  for (int32_t idle = 0; idle < 1000;) {
    int32_t att[8] = {};
    if (DLM_attn_attn(0x2c0000, att) != KQ_ATTN_POPUP) {
      ++idle;
      continue;
    }
    idle = 0;
    int32_t ww = 0, oo = 0, t = 0;
    const int32_t detail = DLM_pop_QryEventType(&ww, &oo, &t);
    // Read afresh for each event, since the last change or a resize may have altered them. The
    // defaults only fill the key-in field; without real parameters (have false) no change is
    // applied.
    kq_pop_drawparms p{0, 0, 0, 1.0};
    const bool have = DLM_pop_GetDrawParms(window, area, &p) == 0;
    if (ww == kView && oo == 2) break;
    if (ww == kView && (oo == 3 || oo == 4)) {
      // The field is filled with the present value in the form it is keyed: a scale of 0.5 shows
      // as "0.500000", a centre as two numbers with a comma.
      mode = oo;
      char text[64];
      if (oo == 3) std::snprintf(text, sizeof text, "%f", have ? p.scale : 1.0);
      else std::snprintf(text, sizeof text, "%f,%f", have ? p.cx : 0.0, have ? p.cy : 0.0);
      DLM_pop_SetKeyinText(kView, 6, text);
    } else if (ww == kView && oo == 5) {
      mode = 5;
    } else if (ww == kView && oo == 6 && t == 6 && (mode == 3 || mode == 4)) {
      char text[257] = {};
      double v[3] = {0, 0, 0};
      DLM_pop_GetKeyinText(kView, 6, text);
      // The count must fit the mode as well as the values: one number for a scale, two for a
      // centre. Testing !(v[0] > 0) turns away zero, negatives and also NaN, which v[0] <= 0 would
      // let through.
      const int32_t n = C_adm_varary(text, 2, v);
      // one number, above 0, for the scale; two for the centre
      if (!have || (mode == 3 && (n != 1 || !(v[0] > 0))) || (mode == 4 && n != 2)) {
        label(window, 1, 306);
        continue;
      }
      // Only the part belonging to the mode is replaced, so a new scale keeps the centre and a new
      // centre keeps the scale.
      if (mode == 3) p.scale = v[0];
      else p.cx = v[0], p.cy = v[1];
      if (DLM_pop_SetDrawParms(window, area, p) == 0) PARTS_POP_redraw_all(window, area, 5, part);
    } else if (ww == window && oo == area && detail == 2 && (mode == 4 || mode == 5) && have) {
      double pt[2] = {0, 0};
      DLM_attn_ind(pt);
      if (mode == 4) p.cx = pt[0], p.cy = pt[1];
      if (DLM_pop_SetDrawParms(window, area, p) == 0) PARTS_POP_redraw_all(window, area, 5, part);
    }
  }
  DLM_pop_CloseWindow(kView);
}

int32_t PARTS_POP_create_drawpdwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  // A window already mapped keeps its place and buttons. Otherwise each option bit lights one
  // button of a pair: flags 0x6 light 7, 10 and 13. The chain of ok stops at the first call that
  // fails.
  if ((record.flags & kMapped) == 0) {
    int32_t rect[4], x = 0, y = 0;
    bool ok = DLM_pop_GetObjectSize(w, 0, rect) == 0;
    if (ok) PARTS_POP_get_position(flag_position(record.flags), rect[2], rect[3], &x, &y);
    ok = ok && DLM_pop_SetObjectSize(w, 0, x, y, rect[2], rect[3]) == 0;
    ok = ok && DLM_pop_SetButtonFlag(w, (record.flags & 0x2) ? 7 : 9, 1) == 0;
    ok = ok && DLM_pop_SetButtonFlag(w, (record.flags & 0x4) ? 10 : 11, 1) == 0;
    ok = ok && DLM_pop_SetButtonFlag(w, (record.flags & 0x8) ? 12 : 13, 1) == 0;
    if (!ok) {
      *signal = kSigPopFailed;
      return 0;
    }
  }
  // Object 20 is the button that opens the view control window, so that window can be reached only
  // in the extended case.
  if (PARTS_POP_is_extend() != 0) DLM_pop_SetVisibleFlag(w, 20, 1);
  request->w[0] = 3;
  const int32_t r = PARTS_POP_alloc_drawing(signal, w, 4, request->w[22], flag_mode(record.flags), request);
  if (r == 1) {
    char number[17] = {};
    // Sixteen bytes go into a zeroed buffer of seventeen, so the label text ends properly even
    // when the number fills its whole field.
    std::memcpy(number, request->b + 68, 16);
    DLM_pop_SetLabel(w, 2, number);
  }
  // The notify handler passes the address of this word to C_mltmi_mitrve, so it must be set before
  // that handler runs.
  request->w[3] = request->w[22];
  return r;
}

int32_t PARTS_POP_notify_drawpdwin(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request) {
  const int32_t w = record.id;
  const int32_t part[2] = {request->w[1], request->w[2]};
  const int32_t header[2] = {part[0], C_meqry_getpahdr(part)};
  g_part_words[0] = part[0], g_part_words[1] = part[1];
  int32_t vd[4] = {};
  C_meqry_getvdp(&vd[0], &vd[1], &vd[2], &vd[3]);
  int32_t axis[12] = {};
  // The axis is saved with code 1 here and given back from the same array with code 3 on leaving;
  // the two calls belong together.
  C_meoper_ptrax(1, axis);
  C_mltmi_mistrv(1);
  C_mgoper_rsttrv(1);
  DLM_pop_ChgDrawActive(w, 4);
  C_disp_clrwdw();
  int32_t out = 0;
  SSR_ssr_ssr(5, 0, part, &out);
  C_mltmi_mitrve(1, &request->w[3]);
  C_mgoper_sttrvs(2, 3, 5, 0, 0, 0, 0, 0, 0);
  C_mgoper_activd(1, header);
  C_pdu_selcnt(1);
  C_pdu_selmask(0, 0, 0);
  C_pdu_mlink();
  // The update list starts empty, so whatever it holds at the end was changed in this window and
  // may be undone there.
  C_fkpd_udclear();
  int32_t table[2] = {0, 0};
  C_pdu_qrycptb(0, table);
  const int32_t count = C_pdu_prmcnt();
  label(w, 21, 320);
  char total[64];
  std::snprintf(total, sizeof total, "Constraint parameter total : %d", count);
  DLM_pop_SetLabel(w, 1, total);
  DLM_pop_SetExposeCallback(w, 4, resize_drawpd);

  PARTS_POP_PDSTATE pd;
  int32_t mask = 0x40, result = 0;
  // The wait mask and label 21 follow the update list: one listed change gives 0x48 and text 321,
  // none gives 0x40 and text 320.
  auto by_update_list = [&] {
    const bool changed = C_fkpd_uduse() > 0;
    mask = changed ? 0x48 : 0x40;
    label(w, 21, changed ? 321 : 320);
  };
  // Makes parameter i the owner of the next keyed value: while pending is set,
  // PARTS_POP_keyed_value takes the index from pd instead of reading a name from the text.
  auto choose = [&](int32_t i) {
    if (pd.list_window != 0) C_fkpd_prmpop_brt(1, i);
    label(w, 21, 317);
    show_parameter(w, i);
    pd.index = i;
    pd.pending = true;
    mask = 0x48;
  };
  bool done = false;
  int32_t kind = 0;
  bool again = false;  // the current attention dispatched once more
  while (!done) {
    if (!again) {
      DLM_pop_ChgDrawActive(0, 0);
      int32_t att[8] = {};
      kind = DLM_attn_attn(mask, att);
      // The target was released for the wait, so the area and the header are made current again
      // before any branch draws or changes something.
      DLM_pop_ChgDrawActive(w, 4);
      C_mgoper_activd(1, header);
    }
    again = false;
    if (kind == KQ_ATTN_MENU) {
      *signal = kSigMenu, done = true;
    } else if (kind == KQ_ATTN_FKEY) {
      *signal = kSigFunctionKey, done = true;
    } else if (kind == KQ_ATTN_YES) {
      // With a choice pending from the open list, yes only drops that choice. The mask then
      // follows the update list, and a second yes recomputes if changes are listed.
      if (pd.pending && pd.list_window != 0) {
        pd.pending = false;
        C_fkpd_prmpop_brt(0, pd.index);
        by_update_list();
        continue;
      }
      const int32_t r = PARTS_POP_change_pdelem(w, 21, pd.list_window);
      mask = 0x40;
      label(w, 21, 320);
      DLM_pop_SetKeyinText(w, 16, "");
      // 0 means the matter is settled and the loop waits again. 10 stands for a pop-up event left
      // for this loop, and any other value is dispatched as an attention kind.
      if (r != 0) kind = r == 10 ? KQ_ATTN_POPUP : r, again = true;
    } else if (kind == KQ_ATTN_POPUP) {
      int32_t ww = 0, oo = 0, t = 0;
      const int32_t detail = DLM_pop_QryEventType(&ww, &oo, &t);
      if (pd.list_window != 0 && ww == pd.list_window) {
        int32_t sig = 0;
        if (PARTS_POP_event_pdwin(&sig, ww, oo, t) == 1) {
          int32_t line = 0;
          static char chosen[KQ_POP_LINE_MAX + 1];
          if (DLM_pop_SelListItem(ww, 1, &line, chosen) != 0 || line < 1) continue;
          const int32_t i = line - 1;
          char name[9] = {};
          int32_t word = 0, k = 0;
          if (C_pdu_rtcprm(table, i, name, &word, nullptr, &k) != 0) continue;
          int32_t text[2] = {0, 0};
          // A parameter whose text is found in the drawing takes the same path as a picked text,
          // with its undo on a second choice; the others wait for a key-in.
          if (k == 1 && C_pdu_fndparm(name, text) == 0) {
            int32_t idx = i;
            PARTS_POP_select_parm(w, 4, pd.list_window, text, &idx);
            by_update_list();
          } else {
            choose(i);
          }
        } else if (sig == kSigCancelled) {
          C_fkpd_prmpop_close();
          pd.list_window = 0;
        }
        continue;
      }
      if (ww != w) continue;
      if (t == 4) {
        switch (oo) {
          // record is a copy, so these bits count only within this call: OK reads them for the
          // import options, and PARTS_POP_update_winfo gets them at the end.
          case 7: record.flags |= 0x2; break;
          case 9: record.flags &= ~0x2; break;
          case 10: record.flags |= 0x4; break;
          case 11: record.flags &= ~0x4; break;
          case 12: record.flags |= 0x8; break;
          case 13: record.flags &= ~0x8; break;
          case 14:
            if (pd.list_window == 0) {
              if (C_fkpd_prmpop_open(&pd.list_window) != 0) {
                label(w, 1, 316);
                pd.list_window = 0;
              }
              pd.pending = false;
              by_update_list();
            }
            break;
          case 17: {  // OK: the import options
            if (C_mgqry_getsgt(part) == 21) {
              C_mgrpl_chgsgt(part, 20);
              C_mgrpl_chgsgt(header, 20);
              C_meers_deladta(header, 1, 5045);
            }
            // Each call runs when its bit is clear: with only 0x2 set, C_parts_dimnsho is skipped
            // and the other two run.
            if ((record.flags & 0x2) == 0) C_parts_dimnsho(part);
            if ((record.flags & 0x4) == 0) C_parts_strip(part);
            if ((record.flags & 0x8) == 0) C_parts_notable(part);
            *signal = kSigOk, result = 1, done = true;
            break;
          }
          case 18: {
            // OK and cancel in the description return to this window, kSigOther only shows text
            // 359, and any other signal ends the window with result 0.
            const int32_t sig = PARTS_POP_adminret_to_sig(PARTS_POP_run_describe(part));
            if (sig == kSigOther) label(w, 15, 359);
            else if (sig != kSigOk && sig != kSigCancelled) *signal = sig, done = true;
            break;
          }
          case 19: *signal = kSigCancelled, done = true; break;
          case 20: PARTS_POP_control_window(w, 4, part); break;
          default: break;
        }
      } else if (t == 11 && oo == 4 && detail == 1) {
        // A pick in the drawing replaces a choice pending from the list, so its mark is taken off
        // first; otherwise the next keyed value would still go to that parameter.
        if (pd.pending && pd.list_window != 0) {
          pd.pending = false;
          C_fkpd_prmpop_brt(0, pd.index);
        }
        int32_t e[2] = {0, 0}, type[2] = {0, 0}, a = 0, b = 0, pe[2] = {0, 0};
        double pt[2];
        DLM_attn_select(e, type, &a, &b, pt);
        DLM_msg_detect(e);
        const int32_t cls = C_pdu_qrypls(e, pe);
        int32_t r = 0;
        if (cls == 1) {
          label(w, 1, 307);
          PARTS_POP_SLOT prompt[1] = {"Key Value [ & Enter ]==> "};
          label(w, 15, 319, 1, prompt);
          r = PARTS_POP_select_dim(w, 4, e, type);
          PARTS_POP_SLOT blank[1] = {" "};
          label(w, 15, 319, 1, blank);
        } else if (cls == 2) {
          label(w, 1, 308);
          r = PARTS_POP_select_parm(w, 4, pd.list_window, e, &pd.index);
        } else if (cls == 3) {
          label(w, 1, 309);
          C_fkpd_selenum(pe, e, &pd.index);
          label(w, 21, 338);
          show_parameter(w, pd.index);
          if (pd.list_window != 0) C_fkpd_prmpop_draw();
        } else if (cls == 4) {
          label(w, 1, 310);
          C_fkpd_selfind(pe);
          label(w, 21, 339);
          if (pd.list_window != 0) C_fkpd_prmpop_draw();
        } else {
          // In the extended case classes -1 to -4 have their own texts, 314 down to 311;
          // everything else gets 306.
          label(w, 1, PARTS_POP_is_extend() != 0 && cls >= -4 && cls <= -1 ? static_cast<uint32_t>(315 + cls) : 306u);
        }
        if (r == KQ_ATTN_FKEY) {
          *signal = kSigFunctionKey, done = true;
        } else if (r == KQ_ATTN_MENU) {
          *signal = kSigMenu, done = true;
        } else if (r == 10) {
          // The pick ended on a pop-up event it did not handle, such as a button of this window,
          // so that event is dispatched here without a new wait.
          kind = KQ_ATTN_POPUP, again = true;
        } else {
          by_update_list();
        }
      } else if (t == 6 && detail == 10 && count > 0) {
        // 2 means a name was keyed without a value, which is then chosen as from the list. A
        // refused value leaves pending set, and with it the mask, so the user can key again.
        if (PARTS_POP_keyed_value(w, oo, &pd) == 2) choose(pd.index);
        else if (pd.pending == false) by_update_list();
      }
    }
  }
  // leaving: labels, the changes still listed undone, the library and the context back
  for (int32_t o : {1, 21, 15}) DLM_pop_SetLabel(w, o, " ");
  // The undo runs while the part is still linked, before C_pdu_mbreak, and with the display
  // control switched off around it as in PARTS_POP_change_pdelem.
  if (C_fkpd_uduse() > 0) {
    C_pdu_dspctl(0, 0);
    C_fkpd_restall();
    C_fkpd_udclear();
    C_pdu_dspctl(1, 0);
  }
  C_mgoper_activd(1, header);
  C_pdu_mbreak();
  C_pdu_selcnt(2);
  // The target leaves the area before the area is freed below.
  DLM_pop_ChgDrawActive(0, 0);
  C_meoper_setvdp(&vd[1], vd[2], vd[3]);
  C_meoper_ptrax(3, axis);
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
  if (pd.list_window != 0) C_fkpd_prmpop_close();
  C_dwgut_FreeDrawArea(w, 4);
  PARTS_POP_end_popdraw();
  int32_t st = 0;
  PARTS_POP_update_winfo(&st, &record);
  return result;
}

// The clean-up handler is local to this file, so this record is how the window driver gets hold of
// it along with the other two.
PARTS_POP_KIND PARTS_POP_parametric_handlers() {
  return PARTS_POP_KIND{PARTS_POP_create_drawpdwin, PARTS_POP_notify_drawpdwin, cleanup_drawpdwin};
}
