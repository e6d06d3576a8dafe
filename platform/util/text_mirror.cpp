// Utility layer: reflecting elements and the texts' parameter records, as the parts
// commands mirror the content of a mirrored ditto or symbol made into a part.
//
//   C_fkgp1_flpelm   an element (with what it owns) reflected about a line
//   C_cptxt_spttxt   the text element of a text or an annotation
//   kq_text_params / kq_text_set_params   the parameter record of a text (data words
//                    10-15: four floats and, at byte 20, the angle in tenths of a degree)
#include <cmath>
#include <cstring>

#include "kq/kqut_parts.h"
#include "kq/kqut_text.h"
#include "kq/kqvmi.h"

namespace {

constexpr int32_t kText = 1000, kAnnotation = 3018, kParamWord = 10, kParamWords = 6;

bool is_text(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0 && C_mgqry_getgt(e) == kText && C_mgqry_getdleng(e) >= KQ_TEXT_CHARS_WORD;
}

}  // namespace

KQ_EXPORT int32_t kq_text_params(const int32_t* e, int32_t* record) {
  if (record == nullptr) return 1;
  std::memset(record, 0, kParamWords * sizeof(int32_t));
  if (e == nullptr || !is_text(e)) return 1;
  return C_mgqry_retrve_l(e, kParamWords, kParamWord, record) == 0 ? 0 : 1;
}

KQ_EXPORT int32_t kq_text_set_params(const int32_t* e, const int32_t* record) {
  if (e == nullptr || record == nullptr || !is_text(e)) return 1;
  return C_mgrpl_replce_l(e, kParamWords, kParamWord, record) == 0 ? 0 : 1;
}

KQ_EXPORT void C_cptxt_spttxt(const int32_t* element, int32_t* text, int32_t* status) {
  int32_t st = 1;
  if (text != nullptr) text[0] = text[1] = 0;
  if (element != nullptr && text != nullptr) {
    int32_t live = 1;
    C_mgqry_ptrchk(element, &live);
    const int32_t type = live == 0 ? C_mgqry_getgt(element) : 0;
    if (type == kText && is_text(element)) {
      text[0] = element[0], text[1] = element[1];
      st = 0;
    } else if (type == kAnnotation) {
      // the annotation's first member that is a text
      for (int32_t i = 1; i <= 10000 && st != 0; ++i) {
        int32_t member[2] = {0, 0};
        if (C_meqry_getmem(element, 1, i, member) != 0 || member[1] == 0) break;
        if (is_text(member)) {
          text[0] = member[0], text[1] = member[1];
          st = 0;
        }
      }
    }
  }
  if (status != nullptr) *status = st;
}

KQ_EXPORT void C_fkgp1_flpelm(int32_t mode, const double* record, const int32_t* element, int32_t* status) {
  int32_t st = 300;
  if (mode == 0 && record != nullptr && element != nullptr) {
    // a point of the line (a c, b c) and its direction (b, -a); the scale and the angles
    // (record doubles 4 to 6) follow from the direction
    const double point[2] = {record[0], record[1]}, direction[2] = {record[2], record[3]};
    st = kq_store_reflect(element, point, direction);
  }
  if (status != nullptr) *status = st;
}
