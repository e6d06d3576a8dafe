// KQPARTS1: value changes of a parametric part and its recomputation, inside the
// parametric preview.
//
//   PARTS_POP_select_dim      a picked dimension changed, or its change undone
//   PARTS_POP_change_pdelem   the recomputation and the user's answer to it
//
// Every change is recorded in the parametric library's update list with what it
// replaced, so a second pick undoes it and the end of the preview restores whatever is
// still listed. The redisplay takes an element off the area before it changes and
// draws it after, on the undo as on the change. The search for a flagged problem looks
// at each of the six flags at most once, so a recomputation that reports problems but
// flags none ends like one without problems shown.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kq/kqut.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "src/kqparts1/previews/previews.h"

namespace {

constexpr int32_t kShow[6] = {2, 3, 4, 5, 8, 7};              // problem codes of flags 0-5
constexpr uint32_t kMsg[6] = {322, 323, 324, 325, 326, 327};  // their texts (block 8)
constexpr uint32_t text_no(uint32_t n) { return 0x30000000u | n; }

void label(int32_t window, int32_t object, uint32_t n) {
  int32_t st = 0;
  PARTS_POP_set_message(&st, window, object, text_no(n), 0, nullptr);
}

// The next set flag after `from` in cyclic order (from -1: the first), each flag
// looked at once; -1 when none is set.
int32_t next_flag(const int32_t* flags, int32_t from) {
  for (int32_t step = 1; step <= 6; ++step) {
    const int32_t k = ((from < 0 ? -1 : from) + step + 6) % 6;
    if (flags[k] != 0) return k;
  }
  return -1;
}

void redisplay(int32_t mode, const int32_t* e) {
  int32_t out = 0;
  SSR_ssr_ssr(5, mode, e, &out);
}

// The utility library's text calls: the text of a text element and its length (0, or
// 1 when it is none), and a text written into it.
int32_t break_text(const int32_t* e, char* out, int32_t* len) {
  int32_t record[2] = {0, 0}, c = 0, st = 1;  // the text record: type and code
  double layout[16] = {};
  C_cptxt_brktxt(3, e, record, layout, &c, len, out, &st);
  return st;
}
int32_t modify_text(int32_t op, const int32_t* e, int32_t len, const char* text) {
  int32_t a = 0, c = 0, st = 1, n = len < 0 ? 0 : (len > 256 ? 256 : len);
  double layout[16] = {};
  char buf[257] = {};
  std::memcpy(buf, text, static_cast<size_t>(n));
  C_cptxt_modtxt(op, e, &a, layout, &c, &n, buf, &st);
  return st;
}

bool write_value(const int32_t* value_element, double v) {
  int32_t d[2];
  std::memcpy(d, &v, 8);
  return C_mgrpl_replce_l(value_element, 2, 0, d) == 0;
}

}  // namespace

int32_t PARTS_POP_select_dim(int32_t window, int32_t area, const int32_t* dim, const int32_t* type) {
  int32_t val[2] = {0, 0}, txt[2] = {0, 0};
  if (dim == nullptr || C_pdu_getdmem(dim, val, txt) != 0) return 0;
  DLM_pop_ChgDrawActive(window, area);
  const int32_t entry = C_fkpd_udelm(dim);
  if (entry >= 0) {  // changed before: undo
    int32_t e[2], index = 0, len = 0;
    double old = 0;
    char text[257] = {};
    C_fkpd_udget(entry, e, &index, &old, text, &len);
    C_fkpd_uddel(entry);
    C_disp_bright(1, dim);
    redisplay(1, dim);
    write_value(val, old);
    C_fkgp1_strdtx(txt, old);
    modify_text(4, txt, len, text);
    redisplay(0, dim);
    DLM_pop_ChgDrawActive(0, 0);
    return 0;
  }
  C_disp_bright(2, dim);
  DLM_pop_ChgDrawActive(0, 0);
  double v = 0;
  for (;;) {
    int32_t att[8] = {};
    const int32_t kind = DLM_attn_attn(0x48, att);
    if (kind != KQ_ATTN_POPUP) {
      DLM_pop_ChgDrawActive(window, area);
      C_disp_bright(1, dim);
      DLM_pop_ChgDrawActive(0, 0);
      return kind == KQ_ATTN_YES ? 0 : kind;
    }
    int32_t ww = 0, oo = 0, t = 0;
    const int32_t detail = DLM_pop_QryEventType(&ww, &oo, &t);
    if (ww != window) continue;
    if (t == 4) {
      DLM_pop_ChgDrawActive(window, area);
      C_disp_bright(1, dim);
      DLM_pop_ChgDrawActive(0, 0);
      return 10;
    }
    if (t != 6 || detail != 10) continue;
    const bool angle = type != nullptr && type[1] == 7;
    const int32_t r = angle ? DLM_pop_GetKeyinAngle(window, oo, 0, &v, 0) : DLM_pop_GetKeyinValue(window, oo, &v);
    if (r == 0 && std::isfinite(v)) break;  // a text that is no number: the wait goes on
  }
  DLM_pop_ChgDrawActive(window, area);
  int32_t con[2] = {0, 0}, gt = 0, sgt = 0;
  if (C_pdu_tstpcs(dim, 3031, -1, con) == 0 && C_mgqry_gethdr(con, &gt, &sgt, nullptr, nullptr) == 0 &&
      C_pdu_chkdmval(1, gt, sgt, v) != 0) {
    label(window, 1, 315);  // refused by the constraint; the value is taken all the same
    C_disp_bright(1, dim);
  }
  int32_t d[2] = {0, 0};
  double old = 0;
  char text[257] = {};
  int32_t len = 0;
  C_mgqry_retrve_l(val, 2, 0, d);
  std::memcpy(&old, d, 8);
  break_text(txt, text, &len);
  if (C_fkpd_udadd(1, dim, 0, old, text, len) < 0) {
    // not recorded: a change that could not be undone is not made
    C_disp_bright(1, dim);
    DLM_pop_ChgDrawActive(0, 0);
    return 0;
  }
  redisplay(1, dim);
  write_value(val, v);
  C_fkgp1_strdtx(txt, v);
  redisplay(0, dim);
  DLM_pop_ChgDrawActive(0, 0);
  return 0;
}

int32_t PARTS_POP_change_pdelem(int32_t window, int32_t object, int32_t list_window) {
  static const int32_t fix[2] = {0, 0};
  C_pdu_varyutl_set(0);
  const int32_t nd = C_pdu_newdim(1);
  int32_t form = -1, flags[6] = {}, mask = 0x240048, shown = -1;
  if (nd == 2 || nd == 100) {
    label(window, object, 324);
  } else {
    C_pdu_dspctl(0, 0);
    form = C_pdu_newform(1, fix, flags);
    int32_t e[2] = {0, 0};
    for (int32_t i = 0, m; (m = C_fkpd_udget(i, e, nullptr, nullptr, nullptr, nullptr)) >= 0; ++i)
      if (m == 2) C_pdu_brtset(1, e);
    if (form == 0) {
      C_pdu_dspctl(1, 0);
      mask = 0x48;
    } else if ((shown = next_flag(flags, -1)) >= 0) {
      C_pdu_showbad(kShow[shown]);
    }
  }
  label(window, object, form < 2 ? 329 : 330);
  int32_t result = 0;
  for (;;) {
    int32_t att[8] = {};
    const int32_t kind = DLM_attn_attn(mask, att);
    if (kind == KQ_ATTN_POPUP) {
      int32_t ww = 0, oo = 0, t = 0;
      const int32_t detail = DLM_pop_QryEventType(&ww, &oo, &t);
      if (ww != window) continue;
      if (t == 6 && detail == 10) {
        if (form == 0) {
          C_fkpd_udclear();
          result = 10;
          break;
        }
        if (const int32_t k = next_flag(flags, shown); k >= 0 && form > 0) {
          shown = k;
          C_pdu_showbad(kShow[k]);
          label(window, object, kMsg[k]);
        }
        continue;
      }
      C_fkpd_udclear();
      result = nd;
      break;
    }
    if (kind == KQ_ATTN_YES) {  // the recomputation taken back
      C_pdu_dspctl(0, 0);
      C_fkpd_restall();
      C_pdu_newdim(0);
      if (form >= 0) C_pdu_oldform();
      C_pdu_dspctl(1, 0);
      if (list_window != 0) C_fkpd_prmpop_draw();
      C_fkpd_udclear();
      result = 0;
      break;
    }
    C_fkpd_udclear();
    result = kind;
    break;
  }
  C_pdu_varyutl_set(1);
  return result;
}

namespace {

// Member i of a parameter text (1 the name, 2 the value text).
bool member(const int32_t* text, int32_t i, int32_t* out) { return C_meqry_getmem(text, 1, i, out) == 0; }

void list_brt(int32_t list_window, int32_t on, int32_t index) {
  if (list_window != 0 && index >= 0) C_fkpd_prmpop_brt(on, index);
}

}  // namespace

int32_t PARTS_POP_select_parm(int32_t window, int32_t area, int32_t list_window, const int32_t* text,
                              int32_t* index) {
  label(window, 21, 308);
  int32_t m1[2] = {0, 0}, m2[2] = {0, 0};
  char buf[257] = {}, name[9] = {};
  int32_t len = 0;
  double value = 0;
  if (text == nullptr || !member(text, 1, m1) || !member(text, 2, m2) || break_text(m1, buf, &len) != 0 ||
      C_fkpd_asignprm(buf, len, name, &value) != 0)
    return 0;  // no parameter text: nothing to change
  DLM_pop_ChgDrawActive(window, area);
  const int32_t entry = C_fkpd_udelm(text);
  if (entry >= 0) {  // changed before: undo
    int32_t e[2], idx = -1, olen = 0;
    double old = 0;
    char otext[257] = {};
    C_fkpd_udget(entry, e, &idx, &old, otext, &olen);
    C_fkpd_uddel(entry);
    C_pdu_brtset(1, text);
    C_pdu_prmval(2, name, &old);
    redisplay(1, m2);
    modify_text(3, m2, olen, otext);
    redisplay(0, m2);
    list_brt(list_window, 0, idx);
    if (index) *index = idx;
    DLM_pop_ChgDrawActive(0, 0);
    return 0;
  }
  const int32_t idx = C_pdu_prmfind(name);
  if (index) *index = idx;
  C_pdu_brtset(2, text);
  list_brt(list_window, 1, idx);
  label(window, 21, 317);
  DLM_pop_ChgDrawActive(0, 0);
  char keyed[257] = {};
  double v = 0;
  for (;;) {
    int32_t att[8] = {};
    const int32_t kind = DLM_attn_attn(0x48, att);
    if (kind != KQ_ATTN_POPUP) {
      DLM_pop_ChgDrawActive(window, area);
      C_pdu_brtset(1, text);
      list_brt(list_window, 0, idx);
      DLM_pop_ChgDrawActive(0, 0);
      return kind == KQ_ATTN_YES ? 0 : kind;
    }
    int32_t ww = 0, oo = 0, t = 0;
    const int32_t detail = DLM_pop_QryEventType(&ww, &oo, &t);
    if (ww != window || t != 6 || detail != 10) continue;
    if (DLM_pop_GetKeyinText(window, oo, keyed) != 0) continue;
    if (C_fkpd_asignval(keyed, static_cast<int32_t>(std::strlen(keyed)), &v) == 0) break;
  }
  DLM_pop_ChgDrawActive(window, area);
  char old[257] = {};
  int32_t olen = 0;
  double oldv = 0;
  break_text(m2, old, &olen);
  C_fkpd_asignval(old, olen, &oldv);
  if (C_fkpd_udadd(2, text, idx, oldv, old, olen) >= 0) {
    redisplay(1, m2);
    modify_text(3, m2, static_cast<int32_t>(std::strlen(keyed)), keyed);
    C_pdu_prmval(2, name, &v);
    redisplay(0, m2);
  } else {
    C_pdu_brtset(1, text);  // not recorded: not made
  }
  list_brt(list_window, 0, idx);
  DLM_pop_ChgDrawActive(0, 0);
  return 0;
}

int32_t PARTS_POP_keyed_value(int32_t window, int32_t object, PARTS_POP_PDSTATE* s) {
  char text[257] = {};
  if (DLM_pop_GetKeyinText(window, object, text) != 0) return 0;
  char name[9] = {};
  double value = 0;
  int32_t idx = -1;
  if (s->pending) {
    if (DLM_pop_GetKeyinValue(window, object, &value) != 0) return 0;
    idx = s->index;
    int32_t w = 0, kind = 0;
    if (C_pdu_rtcprm(nullptr, idx, name, &w, nullptr, &kind) != 0) return 0;
  } else {
    int32_t pos = 0;
    const int32_t len = static_cast<int32_t>(std::strlen(text));
    const int32_t r = C_pdu_lexprm(text, len, name, &pos);
    if (r == 1 || (idx = C_pdu_prmfind(name)) < 0) return 0;
    if (r == 2) {  // a name alone: chosen as from the list
      s->index = idx;
      return 2;
    }
    char vtext[257] = {};
    int32_t vlen = 0;
    if (C_pdu_rtext(text + pos, len - pos, vtext, &vlen, &value) != 0) return 0;
  }
  int32_t ptext[2] = {0, 0}, m2[2] = {0, 0};
  char old[257] = {};
  int32_t olen = 0;
  const bool shown = C_pdu_fndparm(name, ptext) == 0 && member(ptext, 2, m2) && break_text(m2, old, &olen) == 0;
  double v = value;
  const int32_t at = C_pdu_prmval(3, name, &v);  // v: the value the parameter had
  if (at < 0) return 0;
  if (C_fkpd_udix(at) < 0) {
    const int32_t added = shown ? C_fkpd_udadd(2, ptext, at, v, old, olen) : C_fkpd_udadd(3, nullptr, at, v, "    ", 4);
    if (added < 0) {
      C_pdu_prmval(3, name, &v);  // not recorded: the old value back
      return 0;
    }
  }
  if (shown) {
    char vt[64];
    std::snprintf(vt, sizeof vt, "%.6g", value);
    redisplay(1, m2);
    modify_text(3, m2, static_cast<int32_t>(std::strlen(vt)), vt);
    C_pdu_brtset(2, ptext);
    redisplay(0, m2);
  }
  s->pending = false;
  list_brt(s->list_window, 0, at);
  return 1;
}
