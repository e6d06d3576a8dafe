// Axis analysis: the coordinate records of the picked axis element's view (the analysis
// axis, its origin in three dimensions, the projection view's axis vectors with their
// offsets from its origin, and that origin), whichever axis element of the view was
// picked.
#include "kq/kqgp1.h"
#include "kq/kqut_analysis.h"
#include "src/kqfk2/fkan1/analysis.h"

double C_fkan1_anaxps(double x1, double y1, double z1, double x2, double y2, double z2) {
  return -(x1 * x2 + y1 * y2 + z1 * z2);
}

int32_t C_fkan1_anaxis(const double* axis, const double* pax, const double* pvu) {
  const double* o = pvu + 9;
  Rows rows;
  rows.heading(37);
  rows.number(5, 80, axis[0]);
  rows.number(9, 80, axis[1]);
  rows.number(1, 84, axis[2]);
  rows.number(2, 84, axis[3]);
  rows.number(38, 109, axis[4]);
  rows.space_point(pax, pvu, axis);
  static constexpr int32_t kHeadings[3] = {40, 41, 42};
  for (int32_t k = 0; k < 3; ++k) {
    const double* v = pvu + 3 * k;
    rows.heading(kHeadings[k]);
    rows.number(1, 110, v[0]);
    rows.number(2, 110, v[1]);
    rows.number(3, 110, v[2]);
    rows.number(4, 111, C_fkan1_anaxps(v[0], v[1], v[2], o[0], o[1], o[2]));
  }
  rows.heading(43);
  rows.number(5, 80, o[0]);
  rows.number(9, 80, o[1]);
  rows.number(13, 80, o[2]);
  return 0;
}
