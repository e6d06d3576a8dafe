// Part analysis: the kind of a placed part, its identity (part id and library, or for a
// reference part the group, user and drawing id it refers to), its turn angle and scale,
// its Z value when the part has a contour, and its placing point in the view's frame and
// in three dimensions. With part analysis with descriptions switched on (PARTSSYS word 0
// bit 0x1) the parts function's description window then runs for the part; the
// attention hook C_anpart_callback lets the result window's relation and close buttons
// end it.
//
// Part element data: doubles 0-4 the placing point, the direction (dx, dy) and the
// scale factor; data word 11 the position of the part header, whose data words 24 and 25
// may name a direction element whose angle adds to the part's own.
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_windows.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr int32_t kReferencePart = 30;
constexpr int32_t kMaskPickEvents = 0x41;

// Set by the hook when a result-window button ended the description window.
int32_t pop_flg = 0;

int32_t kind_text(int32_t kind) {
  static const int32_t kind_tbl[] = {30, 10, 20, -1};
  static const int32_t kind_texts[] = {75, 73, 73, 74};
  int32_t i = 0;
  while (kind_tbl[i] != -1 && kind_tbl[i] != kind) ++i;
  return kind_texts[i];
}

std::string fixed_text(const char* p, std::size_t n) { return std::string(p, strnlen(p, n)); }

// The turn angle against the axis: the part's direction, plus the direction element the
// header names, minus the axis angle.
double turn_angle(const int32_t* e, const double* place, const double* axis) {
  double theta = C_func1_atanx(place[3], place[2]);
  int32_t words[2] = {0, 0};
  if (C_mgqry_retrve_l(e, 2, 10, words) == 0 && words[1] != 0) {
    const int32_t header[2] = {MD.w[2], words[1]};
    int32_t link[2] = {0, 0};
    if (C_mgqry_retrve_l(header, 2, 24, link) == 0 && link[1] != 0) {
      const int32_t direction[2] = {MD.w[2], link[1]};
      double d[2] = {0, 0};
      if (C_mgqry_retrve(direction, 2, 0, d) == 0) theta += C_func1_atanx(d[1], d[0]);
    }
  }
  return theta - C_func1_atanx(axis[3], axis[2]);
}

}  // namespace

int32_t C_anpart_callback(void* attention) {
  const int32_t kind = attention != nullptr ? static_cast<const int32_t*>(attention)[0] : 0;
  if (kind != 10) return 0;
  int32_t w = 0, o = 0, type = 0;
  DLM_pop_QryEventType(&w, &o, &type);
  if (w != kResultWindow) return 0;
  if (o == 3) {
    const int32_t line = chosen_line(kResultWindow, 3);
    DLM_pop_SetListHighlight(kResultWindow, 3, 5, &line);
    return 0;
  }
  if (o == 8 || o == 10) {
    pop_flg = 1;
    return -1;
  }
  return 0;
}

int32_t C_fkan1_anpart(const int32_t* e, const double* axis, const double* pax, const double* pvu) {
  double place[5] = {0, 0, 1, 0, 1};
  if (C_mgqry_getdleng(e) < 12 || C_mgqry_retrve(e, 5, 0, place) != 0) return 0;
  const int32_t parts_kind = C_mgqry_getsgt(e);
  double radians = turn_angle(e, place, axis), degrees = 0;
  int32_t iang[3] = {0, 0, 0};
  C_func1_angcvt(1, &radians, &degrees, iang);
  const double scale = place[4] / axis[4];

  if (parts_kind == kReferencePart) {
    PartsRefIndex ref{};
    C_parts_gtrefidx(e, &ref);
    char msgc[40] = {};
    std::memcpy(msgc, ref.group, 4);
    std::memcpy(msgc + 20, ref.user, 6);
    char drawing[513] = {};
    std::memcpy(drawing, ref.drawing, sizeof ref.drawing);
    char msga[80] = {};
    C_parts_cvtdwid(1, drawing, msga);
    Rows rows;
    rows.whole(46, kind_text(parts_kind));
    rows.plain(50, fixed_text(msgc, 4).c_str());
    rows.plain(51, fixed_text(msgc + 20, 6).c_str());
    rows.plain(52, fixed_text(msga, sizeof msga - 1).c_str());
    rows.dms(16, iang);
    rows.number(39, 109, scale);
    rows.frame_point(axis, place);
    rows.space_point(pax, pvu, place);
    return 0;
  }

  char libname[9] = {};
  if (parts_kind == 11 || parts_kind == 21) C_parts_gtlibnam(e, libname);
  else std::memcpy(libname, PARTSLIB.b + kq::parts::kPartsLibRecord2, 8);
  const int32_t header[2] = {e[0], C_meqry_getpahdr(e)};
  double parts_z = 0;
  const bool contour_exist = header[1] != 0 && C_meqry_gtcntptr(header) != 0 && C_parts_gtzvalue(e, &parts_z) == 0;
  PartsPartId id{};
  C_parts_gtpartid(3, e, &id);
  char buffer[22] = {};
  C_parts_flatid(3, id, buffer);
  {
    Rows rows;
    rows.whole(46, kind_text(parts_kind));
    rows.plain(47, fixed_text(buffer, 21).c_str());
    rows.plain(48, fixed_text(libname, 8).c_str());
    rows.dms(16, iang);
    rows.number(39, 109, scale);
    if (contour_exist) rows.number(49, 100, parts_z);
    rows.frame_point(axis, place);
    rows.space_point(pax, pvu, place);
  }
  if ((PARTSSYS.w[0] & 0x1) == 0) return 0;
  pop_flg = 0;
  int32_t result = C_parts_unidescd(nullptr, e, kMaskPickEvents, C_anpart_callback);
  if (result != 1 && result != 5 && result != 6) result = 0;
  if (pop_flg != 0) {
    result = KQ_ATTN_POPUP;
    int32_t w = 0, o = 0, type = 0;
    DLM_pop_QryEventType(&w, &o, &type);
    if (o == 10) C_fkan1_elmpop_del();
  }
  return result;
}
