// Where an element lies: the point analysis and the analysis by one reference position
// (symbols, annotations, texts reached through an annotation). Both show the position in
// the frame of the element's view and in three dimensions (projection axis, then
// projection view); the reference-position analysis then shows the element's text.
#include <cstring>

#include "kq/kqvmi.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

// Two doubles held in data words index .. index + 3.
bool two_doubles_at(const int32_t* e, int32_t index, double* p) {
  int32_t words[4] = {};
  if (C_mgqry_retrve_l(e, 4, index, words) != 0) return false;
  std::memcpy(p, words, 2 * sizeof(double));
  return true;
}

void show(const double* p, const double* axis, const double* pax, const double* pvu) {
  Rows rows;
  rows.frame_point(axis, p);
  rows.space_point(pax, pvu, p);
}

}  // namespace

void C_fkan1_angetp(const int32_t* e, double* position) {
  int32_t gt = 0, sgt = 0, show_bit = 0, len = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show_bit, &len);
  if (gt == 3018 && sgt == 1) {
    // the start of the annotation's line part
    int32_t member[2] = {0, 0};
    for (int32_t i = 0; member_at(e, i, member) == 0 && member[1] != 0; ++i) {
      if (C_mgqry_getgt(member) != 2) continue;
      double start[2], end[2], a = 0, b = 0;
      int32_t status = 1;
      C_mgqry_endpts(member, start, end, &a, &b, &status);
      if (status == 0) std::memcpy(position, start, sizeof start);
      return;
    }
  } else if (gt == 2002 && sgt == 6) {
    double corners[8];
    if (C_mgqry_retrve(e, 8, 1, corners) != 0) return;
    position[0] = (corners[0] + corners[2] + corners[4] + corners[6]) / 4.0;
    position[1] = (corners[1] + corners[3] + corners[5] + corners[7]) / 4.0;
  }
}

int32_t C_fkan1_anpnt(const int32_t* e, const double* axis, const double* pax, const double* pvu) {
  static double temp[3];
  temp[0] = temp[1] = temp[2] = 0.0;
  if (C_mgqry_retrve(e, 2, 0, temp) != 0) return 0;
  show(temp, axis, pax, pvu);
  return 0;
}

int32_t C_fkan1_anmisc(const int32_t* e, const double* axis, const double* pax, const double* pvu) {
  int32_t gt = 0, sgt = 0, show_bit = 0, len = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show_bit, &len);
  double p[2] = {0.0, 0.0};
  bool read = true;
  if (gt == 2002 && sgt == 7) {
    double end[2], a = 0, b = 0;
    int32_t status = 1;
    C_mgqry_endpts(e, p, end, &a, &b, &status);
    read = status == 0;
  } else if ((gt == 3018 && sgt == 1) || (gt == 2002 && sgt == 6)) {
    C_fkan1_angetp(e, p);
  } else {
    read = two_doubles_at(e, gt == 1000 ? 3 : 0, p);
  }
  if (!read) return 0;  // no position in the data: no rows from unread data
  show(p, axis, pax, pvu);
  C_fkan1_anmsgtxt(e);
  return 0;
}
