// The texts of analysed elements in the note area of the result window.
//
//   C_fkan1_anmsgtxt   the one text of a text, dimension, annotation, or of the symbol or
//                      line that a composite element owns
//   C_fkan1_anmsgvtx   the texts of a symbol annotation one after another, the one shown
//                      marked in the drawing by a temporary circle of radius 0
//
// A text whose code is 10 or more is double-byte text; it is shown only while KANJI
// word 4 allows it.
#include <cmath>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqdim.h"
#include "kq/kqut.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr int32_t kGtText = 1000;

int32_t last_marker[2] = {0, 0};  // the marker as the last stepping left it
std::vector<int32_t> shown;  // positions of the texts the last stepping showed

struct Header {
  int32_t type = 0, sub = 0;
};

Header header_of(const int32_t* e) {
  int32_t hdr[10] = {}, len = 0;
  Header h;
  if (C_mgqry_retrvh(e, hdr, &len) == 0) {
    h.type = hdr[0];
    h.sub = hdr[1];
  }
  return h;
}

bool is_dimension(int32_t type) { return type == 3015 || type == 3016 || (type >= 3019 && type <= 3021); }

// The code of a text element (word 1 of its text record): 10 or more is double-byte text.
int32_t text_code(const int32_t* text) {
  char buffer[520] = {};
  int32_t record[16] = {}, length = 0, status = 1;
  C_cptxt_brktxt(3, text, record, nullptr, nullptr, &length, buffer, &status);
  return status == 0 ? record[1] : 0;
}

bool double_byte_refused(const int32_t* text) { return text_code(text) >= 10 && KANJI.w[4] == 0; }

// The text's characters are there to be shown (brktxt reads them).
bool readable(const int32_t* text) {
  char buffer[520] = {};
  int32_t length = 0, status = 1;
  C_cptxt_brktxt(3, text, nullptr, nullptr, nullptr, &length, buffer, &status);
  return status == 0 && length >= 1;
}

// The first text member of e ((0, 0) none).
void first_text(const int32_t* e, int32_t* text) {
  int32_t member[2] = {0, 0};
  text[0] = text[1] = 0;
  for (int32_t i = 0; member_at(e, i, member) == 0 && member[1] != 0; ++i)
    if (header_of(member).type == kGtText) {
      text[0] = member[0];
      text[1] = member[1];
      return;
    }
}

int32_t refuse(int32_t message) {
  DLM_msg_pcmsg(message);
  return -1;
}

}  // namespace

const int32_t* kq_fkan1_marker() { return last_marker; }
const std::vector<int32_t>& kq_fkan1_shown_texts() { return shown; }

int32_t C_fkan1_anmsgtxt(const int32_t* element) {
  int32_t e[2] = {element[0], element[1]};
  Header h = header_of(e);
  const bool handled = h.type == kGtText || h.type == 1010 || is_dimension(h.type) || h.type == 3018 ||
                       (h.type == 2002 && h.sub == 2) || (h.type == 2 && (h.sub == 9 || h.sub == 10));
  if (!handled) return 0;
  if ((h.type == 2002 && h.sub == 2) || h.type == 2) {
    // a symbol or line that stands for the element owning it
    int32_t owner[2] = {0, 0}, pair[2] = {0, 0};
    if (C_meqry_cmpown(e, owner, pair) != 0 || owner[1] == 0 || (owner[0] == e[0] && owner[1] == e[1]))
      return refuse(159);
    e[0] = owner[0];
    e[1] = owner[1];
    h = header_of(e);
  }
  // A dimension whose information value is negative shows its text without control
  // characters.
  int32_t strip = 0;
  if (is_dimension(h.type)) {
    double information[4] = {0, 0, 0, 0};
    if (C_fkdm1_dminfo(4, e, information) == 0 && information[0] < 0.0) strip = 1;
  }
  int32_t text[2] = {e[0], e[1]};
  if (h.type != kGtText) first_text(e, text);
  if (text[1] == 0 || !readable(text)) return refuse(159);
  if (double_byte_refused(text)) return refuse(166);
  C_fkan1_elmpop_note(KANJI.w[4] == 1 ? 68 : 69, text, strip);
  return 0;
}

int32_t C_fkan1_anmsgvtx(const int32_t* annotation) {
  int32_t texts = 0, member[2] = {0, 0};
  for (int32_t i = 0; texts < 2 && member_at(annotation, i, member) == 0 && member[1] != 0; ++i)
    if (header_of(member).type == kGtText) ++texts;
  if (texts == 0) return refuse(159);
  const bool several = texts >= 2;
  if (several) DLM_pop_SetEnabledFlag(kResultWindow, 9, 1);

  PointMarker marker;
  shown.clear();
  int32_t result = 0;
  bool full = false;
  int32_t index = 0, misses = 0;
  for (;;) {
    if (member_at(annotation, index, member) != 0 || member[1] == 0) {
      index = 0;  // the members ran out: start again at the first
      if (++misses > 1) break;  // no text member left (the annotation changed)
      continue;
    }
    ++index;
    if (header_of(member).type != kGtText) continue;
    misses = 0;
    double position[2] = {0.0, 0.0};
    int32_t words[4] = {};
    if (C_mgqry_retrve_l(member, 4, 3, words) == 0) std::memcpy(position, words, sizeof position);
    if (!std::isfinite(position[0]) || !std::isfinite(position[1])) position[0] = position[1] = 0.0;
    if (several && marker.place(position) != 0) {
      full = true;
      break;
    }
    const int32_t none[2] = {0, 0};
    shown.push_back(member[1]);
    if (!readable(member)) {
      C_fkan1_elmpop_note(141, none, 0);
    } else if (double_byte_refused(member)) {
      DLM_msg_pcmsg(166);
      C_fkan1_elmpop_note(141, none, 0);
    } else if (header_of(member).sub == 4) {
      DLM_msg_pcmsg(165);
      C_fkan1_elmpop_note(142, none, 0);
    } else {
      C_fkan1_elmpop_note(KANJI.w[4] == 1 ? 72 : 12, member, 0);
    }
    if (!several) break;
    const int32_t kind = C_fkan1_anattn(65, annotation);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_PICK) {
      int32_t picked[2] = {0, 0}, pair[2] = {0, 0}, a = 0, b = 0;
      double point[2] = {0, 0};
      DLM_attn_select(picked, pair, &a, &b, point);
      if (!marker.picked(picked)) {
        result = KQ_ATTN_PICK;
        break;
      }
    } else if (kind == KQ_ATTN_POPUP) {
      int32_t w = 0, o = 0, type = 0;
      DLM_pop_QryEventType(&w, &o, &type);
      if (w != kResultWindow || o != 9) {
        result = KQ_ATTN_POPUP;
        break;
      }
    } else {
      result = kind;
      break;
    }
    C_fkan1_elmpop_clear(2);
  }
  if (full) model_full_acknowledged();
  if (several) DLM_pop_SetEnabledFlag(kResultWindow, 9, 0);
  marker.erase();
  last_marker[0] = marker.ep[0];
  last_marker[1] = marker.ep[1];
  return result;
}
