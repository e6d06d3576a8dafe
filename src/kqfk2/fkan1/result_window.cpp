// The result window of element analysis: pop-up window 136 with the element-kind label
// (11), the view label (2), the two-column list of result rows (3), the note label (4),
// the note area (drawing area 5, which holds a temporary drawing with one text element,
// scrolled sideways by scroll bar 6 one character of 4.0 drawing units per step), the
// value key-in of the spline analysis (7), and the relation (8), next (9) and close (10)
// buttons.
//
//   C_fkan1_elmpop_make    open the window and its temporary drawing
//   C_fkan1_elmpop_del     close both
//   C_fkan1_elmpop_clear   rows and note (0), rows (1), note (2)
//   C_fkan1_elmpop_item    one row
//   C_fkan1_elmpop_view    the view label
//   C_fkan1_elmpop_note    the note label and text
//   C_fkan1_elmpop_event   an event of the window
//   C_fkan1_elmdet         the element-kind label
//
// The window lives from make to del; the temporary drawing as long as the window; the
// note text from note to the next clear of mode 0 or 2. The note text is made in the
// temporary drawing: while it is made, changed or erased that drawing is the current
// model and the store target, and the user's model and target come back afterwards.
// A failing step of opening closes what was opened and returns that step's result;
// results of drawing, list and label calls after opening are not tested.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqut_analysis.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts2.h"
#include "platform/os/sys.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr int32_t kWin = kResultWindow;  // WIN_NAME
constexpr int32_t kArea = 5;             // DA_NAME
constexpr int32_t kList = 3;             // LST_NAME
constexpr int32_t kScroll = 6;           // SB_NAME
constexpr double kCharStep = 4.0;        // drawing units from one note character to the next
constexpr double kNoteHeight = 6.0;      // drawing units the note area shows in its height
constexpr double kNoteMargin = 5.6;      // millimetres kept free in the note area's height
constexpr double kInch = 25.4;           // millimetres per inch

struct Window {
  int32_t text[2] = {0, 0};  // TEXT_PTR
  int32_t text_len = 0;      // TEXT_LEN
  int32_t mno = 0;           // MNO
  int32_t event[2] = {0, 0};  // window and object of the event handled last
};

Window& win() {
  static Window w;
  return w;
}

// The temporary drawing as the current model and the store target while an element of
// it is made, changed or erased; the user's model and target come back at the end.
class InTempDrawing {
 public:
  InTempDrawing() : model_(MD.w[2]) {
    C_meqry_gtstoelm(target_);
    C_mltmi_micrnt(win().mno);
    const int32_t top[2] = {win().mno, 0};
    C_mecrt_ststoelm(top);
  }
  ~InTempDrawing() {
    C_mltmi_micrnt(model_);
    C_mecrt_ststoelm(target_);
  }
  InTempDrawing(const InTempDrawing&) = delete;
  InTempDrawing& operator=(const InTempDrawing&) = delete;

 private:
  int32_t model_;
  int32_t target_[2] = {0, 0};
};

void draw_note() {
  const int32_t old = SSR_qcnt_IgnoreControlCode(-1);
  SSR_qcnt_IgnoreControlCode(1);
  int32_t word = 0;
  SSR_ssr_ssr(5, 0, win().text, &word);
  SSR_qcnt_IgnoreControlCode(old);
}

// Steps 5 to 8 of the note: the view of the area and the text position for its size.
void place_note(double position[2]) {
  double upi = kInch;
  {
    InTempDrawing in;
    C_meqry_getupi(&upi);
  }
  const double p = SSR_qval_MMPixel() * kInch / upi;
  kq_pop_drawparms rec{0.0, 0.0, 0.0, 1.0};
  DLM_pop_SetDrawParms(kWin, kArea, rec);
  double width = 0, height = 0;
  DLM_pop_QryDrawAreaSize(kWin, kArea, &width, &height);
  const double q = kNoteMargin / p;
  if (height > 0) rec.scale = q < height ? kNoteHeight / (height - q) : kNoteHeight / height;
  DLM_pop_SetDrawParms(kWin, kArea, rec);
  position[0] = rec.cx - ((width - 4.0) / 2.0) * rec.scale;
  position[1] = rec.cy;
}

// The scroll bar: mode 0 sets its range for the note, mode 1 moves the view to the
// thumb and draws the note again.
void scroll_draw(int32_t mode) {
  if (win().text[1] == 0) {
    DLM_pop_SetEnabledFlag(kWin, kScroll, 0);
    return;
  }
  kq_pop_drawparms rec{0, 0, 0, 1};
  if (mode == 0) {
    DLM_pop_GetDrawParms(kWin, kArea, &rec);
    double width = 0, height = 0;
    DLM_pop_QryDrawAreaSize(kWin, kArea, &width, &height);
    const auto visible = static_cast<int32_t>((width - 1.0) / kCharStep);
    if (visible >= win().text_len) {
      DLM_pop_SetEnabledFlag(kWin, kScroll, 0);
      return;
    }
    DLM_pop_SetEnabledFlag(kWin, kScroll, 1);
    DLM_pop_SetScrollMinMax(kWin, kScroll, 1, win().text_len - visible + 1, 1);
    DLM_pop_SetScrollThumbSize(kWin, kScroll, 1);
    DLM_pop_SetScrollThumbPos(kWin, kScroll, 1);
    return;
  }
  int32_t pos = 1;
  DLM_pop_GetScrollThumbPos(kWin, kScroll, &pos);
  DLM_pop_GetDrawParms(kWin, kArea, &rec);
  rec.cx = (pos - 1) * kCharStep;
  DLM_pop_SetDrawParms(kWin, kArea, rec);
  C_disp_clrwdw();
  draw_note();
}

void resize_draw() {
  if (win().text[1] == 0) return;
  double position[2];
  place_note(position);
  int32_t words[4];
  std::memcpy(words, position, sizeof words);
  {
    InTempDrawing in;
    C_mgrpl_replce_l(win().text, 4, 3, words);
  }
  scroll_draw(0);
}

// The note text: made with the text mode of the element's text.
void make_text(const int32_t* record, const double* position, int32_t length, const char* text, int32_t* out) {
  static constexpr int32_t kParameters[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 0, 0};
  int32_t params[14];
  std::memcpy(params, kParameters, sizeof params);
  const float sizes[4] = {4.0f, 3.0f, 1.0f, 2.0f};  // the four float words come first
  std::memcpy(params, sizes, sizeof sizes);
  const int32_t saved = KANJI.w[8];
  KANJI.w[8] = record[1];
  int32_t status = 0;
  {
    InTempDrawing in;
    C_cptxt_maktxt(0, record, position, params, length, text, out, &status);
  }
  KANJI.w[8] = saved;
  if (status != 0) out[0] = out[1] = 0;
}

int32_t callback_expose(int32_t /*first*/, int32_t window, int32_t object) {
  if (window != kWin || object != kArea || win().text[1] == 0) return 0;
  DLM_pop_ChgDrawActive(kWin, kArea);
  C_disp_clrwdw();
  draw_note();
  DLM_pop_ChgDrawActive(0, 0);
  return 0;
}

// The kind label of an element (the text number of block 12).
int32_t kind_text(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return 141;
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
  switch (gt) {
    case 1: return 97;
    case 2: return 98;
    case 3: return 101;
    case 12:
    case 15: {
      static constexpr int32_t kCurves[5] = {102, 103, 115, 116, 132};
      return sgt >= 0 && sgt <= 4 ? kCurves[sgt] : 141;
    }
    case 21: return 107;
    case 25: return 124;
    case 1000: return sgt == 4 ? 139 : 120;
    case 2000: return 121;
    case 2001: return 122;
    case 2002:
      switch (sgt) {
        case 1: return 125;
        case 3: return 127;
        case 4: return 126;
        case 5: return 123;
        case 6: return 131;
        case 7: return 133;
        case 8: return 124;
        default: return 117;
      }
    case 2003: return 140;
    case 2007: return 149;
    case 2110: return 136;
    case 3015:
    case 3016:
    case 3019:
    case 3020: {
      double first = 0;
      C_meqry_getsdt(e, 1, 0, &first);
      if (first < 0.0) return 135;
      return gt == 3015 ? 118 : gt == 3016 ? 119 : gt == 3019 ? 137 : 138;
    }
    case 3018:
      if (sgt == 5) {
        int32_t member[2] = {0, 0};
        member_at(e, 0, member);
        return member[1] != 0 ? kind_text(member) : 141;
      }
      switch (sgt) {
        case 1: return 128;
        case 2: return 129;
        case 3: return 130;
        case 4: return 134;
        default: return 141;
      }
    default: return 141;
  }
}

}  // namespace

int32_t chosen_line(int32_t window, int32_t list) {
  std::string buffer(KQ_POP_LINE_MAX + 1, '\0');
  int32_t line = 0;
  DLM_pop_SelListItem(window, list, &line, buffer.data());
  return line;
}

std::string analysis_text(int32_t n) {
  char buf[513] = {};
  DLM_text_setblock(12);
  DLM_text_gettext(n, 512, buf);
  DLM_text_endblock(12);
  return buf;
}

const int32_t* kq_fkan1_note_text() { return win().text; }
int32_t kq_fkan1_note_length() { return win().text_len; }
int32_t kq_fkan1_note_model() { return win().mno; }

int32_t C_fkan1_elmpop_make(int32_t relation, int32_t* window) {
  win().text[0] = win().text[1] = 0;
  if (int32_t r = DLM_pop_MakeWindow(kWin)) return r;
  char drive[2] = {'C', '\0'}, group[21] = {}, subgroup[21] = {};
  C_drm_cfgdrv(drive);
  C_drm_cfggrp(group);
  C_drm_cfgsgp(subgroup);
  char name[21];
  std::snprintf(name, sizeof name, "%-20s", "TEMP");
  if (int32_t r = C_dwgut_popstaut(0, drive, group, subgroup, name, 1, 2, kWin, kArea, 0, 0, &win().mno)) {
    win().mno = 0;
    DLM_pop_CloseWindow(kWin);
    return r;
  }
  DLM_pop_ChgDrawActive(kWin, kArea);
  {
    int32_t axis[12] = {};
    C_meoper_ptrax(1, axis);
    // Only an axis element of the temporary drawing is blanked there: the user's own
    // axis element keeps its show bit.
    if (axis[1] != 0 && axis[0] == win().mno) C_mgrpl_sho(2, axis);
    InTempDrawing in;
    const double upi = kInch;
    C_merpl_setupi(&upi);
  }
  DLM_pop_ChgDrawActive(0, 0);
  int32_t r = C_dwgut_DisplayWindow(kWin);
  if (r == 0) r = DLM_pop_SetObjectEvent(kWin, kArea, 14);
  if (r == 0) r = DLM_pop_SetExposeCallback(kWin, kArea, callback_expose);
  if (r != 0) {
    C_fkan1_elmpop_del();
    return r;
  }
  DLM_pop_SetEnabledFlag(kWin, 8, relation != 0 ? 1 : 0);
  for (int32_t o : {9, 7, 6}) DLM_pop_SetEnabledFlag(kWin, o, 0);
  DLM_pop_SetKeyinText(kWin, 7, "");
  for (int32_t o : {2, 4, 11}) DLM_pop_SetVisibleFlag(kWin, o, 1);
  if (window) *window = kWin;
  return 0;
}

void C_fkan1_elmpop_del() {
  DLM_pop_CloseWindow(kWin);
  if (win().mno != 0) C_dwgut_popclose(win().mno);
  win().mno = 0;
  win().text[0] = win().text[1] = 0;
  win().text_len = 0;
}

int32_t C_fkan1_elmpop_clear(int32_t mode) {
  int32_t r = 0;
  if (mode == 0 || mode == 1) {
    r = DLM_pop_DelListItem(kWin, kList, 0, 0);
    if (mode == 1) return r;
  }
  if (mode == 0) {
    for (int32_t o : {8, 9, 7, 6}) r = DLM_pop_SetEnabledFlag(kWin, o, 0);
    for (int32_t o : {2, 4, 11}) r = DLM_pop_SetVisibleFlag(kWin, o, 1);
  } else {
    r = DLM_pop_SetVisibleFlag(kWin, 4, 1);
  }
  if (win().text[1] != 0) {
    DLM_pop_ChgDrawActive(kWin, kArea);
    C_disp_clrwdw();
    int32_t st = 0;
    {
      InTempDrawing in;
      C_mgers_erasee(win().text, &st);
    }
    r = DLM_pop_ChgDrawActive(0, 0);
    win().text[0] = win().text[1] = 0;
    win().text_len = 0;
  }
  return r;
}

int32_t C_fkan1_elmpop_item(int32_t row, const char* label, const char* value, int32_t strip) {
  const char* v = value != nullptr ? value : "";
  if (strip != 0)
    while (*v == ' ') ++v;
  const int32_t first[2] = {row, 1}, second[2] = {row, 2};
  DLM_pop_AddListItem(kWin, kList, 1, label != nullptr ? label : "", 3, first);
  return DLM_pop_AddListItem(kWin, kList, 1, v, 3, second);
}

int32_t C_fkan1_elmpop_view(const char* id) {
  char buf[513] = {};
  int32_t ins[4] = {1, 0, 0, 0};
  const char* text = id != nullptr ? id : "";
  std::memcpy(ins + 1, &text, sizeof text);
  DLM_text_setblock(12);
  DLM_text_gettextx(79, 512, buf, ins, 0);
  DLM_text_endblock(12);
  DLM_pop_SetLabel(kWin, 2, buf);
  DLM_pop_SetJustPosition(kWin, 2, 1);
  return DLM_pop_SetVisibleFlag(kWin, 2, 0);
}

int32_t C_fkan1_elmdet(const int32_t* element) {
  DLM_pop_SetLabel(kWin, 11, analysis_text(kind_text(element)).c_str());
  return DLM_pop_SetVisibleFlag(kWin, 11, 0);
}

int32_t C_fkan1_elmpop_note(int32_t label, const int32_t* element, int32_t strip) {
  DLM_pop_SetLabel(kWin, 4, analysis_text(label).c_str());
  DLM_pop_SetVisibleFlag(kWin, 4, 0);
  if (element == nullptr || element[1] == 0) return 0;
  char text[520] = {};
  int32_t length = 0, status = 1, record[16] = {};  // record word 1: the text's code
  C_cptxt_brktxt(3, element, record, nullptr, nullptr, &length, text, &status);
  if (status != 0 || length <= 0) return 0;
  if (strip != 0) C_tool1_delff(4, record[1], &length, text);
  DLM_pop_ChgDrawActive(kWin, kArea);
  double position[2];
  place_note(position);
  make_text(record, position, length, text, win().text);
  win().text_len = win().text[1] == 0 ? 0 : NLS_code_aspcksgt(0, record[1]) == 1 ? length / 2 : length;
  if (win().text[1] != 0) draw_note();
  scroll_draw(0);
  DLM_pop_ChgDrawActive(0, 0);
  return 0;
}

void forget_handled_event() { win().event[0] = win().event[1] = 0; }

void handled_event(int32_t* window, int32_t* object) {
  *window = win().event[0];
  *object = win().event[1];
}

int32_t C_fkan1_elmpop_event() {
  int32_t w = 0, o = 0, type = 0;
  const int32_t detail = DLM_pop_QryEventType(&w, &o, &type);
  win().event[0] = w;
  win().event[1] = o;
  if (w != kWin) return 0;
  if (detail == 14) {
    DLM_pop_ChgDrawActive(kWin, kArea);
    resize_draw();
    DLM_pop_ChgDrawActive(0, 0);
    return 0;
  }
  switch (o) {
    case 3: {
      const int32_t line = chosen_line(kWin, kList);
      if (line > 0) DLM_pop_SetListHighlight(kWin, kList, 5, &line);
      return 0;
    }
    case 6:
      DLM_pop_ChgDrawActive(kWin, kArea);
      scroll_draw(1);
      DLM_pop_ChgDrawActive(0, 0);
      return 0;
    case 7: return detail == 10 ? 1 : 0;
    case 8:
    case 9: return 1;
    case 10: C_fkan1_elmpop_del(); return 1;
    default: return 0;
  }
}
