// Text and dimension analysis. A text element shows its position in the analysis axis
// frame and in three dimensions, its display switches and its sizes as they are stored
// (not divided by the axis scale), then its text in the note. A dimension shows its kind
// (a linear or length dimension standing for another kind shows that kind) and its text.
//
// Text data words read: 0-1 A0, 2 packed parameters, 3-6 the position, 7-8 A1, 9 packed
// parameters, 10-15 A2, A3, A4 (doubles at word pairs).
#include <cstring>

#include "kq/kqdim.h"
#include "kq/kqvmi.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

double word_double(const int32_t* w, int at) {
  double d = 0;
  std::memcpy(&d, w + at, sizeof d);
  return d;
}

}  // namespace

int32_t C_fkan1_antext(const int32_t* e, const double* axis, const double* pax, const double* pvu) {
  int32_t w[16] = {};
  if (C_mgqry_getdleng(e) < 16 || C_mgqry_retrve_l(e, 16, 0, w) != 0) return 0;
  const double position[2] = {word_double(w, 3), word_double(w, 5)};
  const double a0 = word_double(w, 0), a1 = word_double(w, 7), a2 = word_double(w, 10), a3 = word_double(w, 12),
               a4 = word_double(w, 14);
  int32_t o1 = 0, o3 = 0, o4 = 0, o5 = 0, o6 = 0, o7 = 0, p1 = 0, p2 = 0;
  char font[64] = {};
  C_meqry_txtp2(1, &w[2], &o1, font, &o3, &o4, &o5, &o6, &o7);
  C_meqry_txtp6(1, &w[9], &p1, &p2);
  {
    Rows rows;
    rows.frame_point(axis, position);
    rows.space_point(pax, pvu, position);
    rows.whole(38, o3 == 1 ? 54 : 53);
    rows.whole(55, o4 == 1 ? 54 : 53);
    rows.whole(56, 57 + (o5 & 3));
    rows.number(61, 108, a0);
    rows.number(62, 108, a1);
    rows.number(63, 108, a4);
    rows.number(18, 108, o1 / 10.0);
    rows.number(64, 108, p1 / 10.0);
    rows.number(65, 108, static_cast<double>(p2));
    rows.number(66, 108, a2 + a1);
    rows.number(67, 108, a3 + a0);
  }
  C_fkan1_anmsgtxt(e);
  return 0;
}

int32_t C_fkan1_andim(const int32_t* e) {
  C_fkan1_anmsgtxt(e);
  int32_t type = C_mgqry_getgt(e);
  if (type == 3015 || type == 3016) {
    const int32_t kind = C_utdim_gt5dimgt(e);
    if (kind != 0) type = kind;
  }
  const int32_t text = type == 3016 ? 146 : type == 3019 ? 145 : type == 3020 ? 147 : type == 3021 ? 148 : 144;
  Rows rows;
  rows.whole(143, text);
  return 0;
}
