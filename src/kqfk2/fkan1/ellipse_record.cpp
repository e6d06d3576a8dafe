// The ellipse record of an ellipse curve: its centre, the points at the ends of its
// range and the directions of those points and of the start of its first span, seen
// from the centre. The ellipse analysis shows them; the section stepping may take an
// ellipse through it too.
#include <cstring>

#include "kq/kqcurve.h"
#include "kq/kqfk2.h"

namespace {

bool point_at(const int32_t* curve, int32_t span, double t, double* p) {
  double record[KQ_SPAN_RECORD], form[KQ_SPAN_FORM];
  if (C_splin_getbay(curve, span, record) != 0) return false;
  C_splin_blnbay(record, form);
  C_splin_baypt(t, form, 0.0, p, nullptr);
  return true;
}

}  // namespace

KQ_EXPORT void C_fkan1_cvelel(const int32_t* curve, double* out, int32_t* status) {
  double ellipse[6] = {0, 0, 0, 0, 0, 0};
  int32_t st = 1;
  C_splin_cvrpel(curve, ellipse, &st);
  int32_t n = 0, first = 0, last = 0;
  double start_t = 0, end_t = 0, form = 0, start[2] = {0, 0}, end[2] = {0, 0}, origin[2] = {0, 0};
  if (st == 0 && (out == nullptr || C_splin_spinfo(curve, &n, &first, &start_t, &last, &end_t, &form) != 0 ||
                  !point_at(curve, first, start_t, start) || !point_at(curve, last, end_t, end) ||
                  !point_at(curve, 1, 0.0, origin)))
    st = 2;
  if (st == 0) {
    const double c[2] = {ellipse[0], ellipse[1]};
    out[0] = c[0];
    out[1] = c[1];
    out[4] = start[0];
    out[5] = start[1];
    out[6] = end[0];
    out[7] = end[1];
    out[8] = C_func1_atanx(origin[1] - c[1], origin[0] - c[0]);
    out[9] = C_func1_atanx(start[1] - c[1], start[0] - c[0]);
    out[10] = C_func1_atanx(end[1] - c[1], end[0] - c[0]);
  }
  if (status != nullptr) *status = st;
}
