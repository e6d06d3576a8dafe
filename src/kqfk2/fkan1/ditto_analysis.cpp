// Ditto analysis: the placed detail's number in the model's detail list and its name,
// the placement angle against the view's axis (with the detail's own direction when it
// names one), the scale in the view, the switch row and the placement point in the
// view's frame and in three dimensions. Nothing waits and nothing changes.
#include "kq/kqcurve.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr int32_t kDetailList = 3003;

int32_t data_words(const int32_t* e) {
  int32_t hdr[10] = {}, length = 0;
  return C_mgqry_retrvh(e, hdr, &length) == 0 ? length : 0;
}

// The number (from 1) of the detail at position pos of model m in the detail list; N + 1
// when the list does not hold it. The count is bounded by the list's data. A model
// without a list has made its details in position order (the store makes the list as
// soon as a detail comes below another), so they are numbered in position order.
int32_t detail_number(int32_t m, int32_t pos) {
  int32_t list[2] = {0, 0}, n = 0;
  if (C_meqry_getmdlh(kDetailList, list) != 0 || list[1] == 0) {
    int32_t prev[2] = {m, 0}, cur[2] = {0, 0}, first = 0, k = 0;
    while (C_meqry_nextd(prev, cur) == 0 && cur[1] != 0 && cur[1] != first) {
      if (first == 0) first = cur[1];
      if (cur[1] == pos) return k + 1;
      ++k;
      prev[0] = cur[0];
      prev[1] = cur[1];
    }
    return k + 1;
  }
  if (C_mgqry_retrve_l(list, 1, 0, &n) != 0) return 1;
  const int32_t words = data_words(list);
  if (n < 0) n = 0;
  if (n > words - 1) n = words > 0 ? words - 1 : 0;
  for (int32_t k = 1; k <= n; ++k) {
    int32_t at = 0;
    if (C_mgqry_retrve_l(list, 1, k, &at) == 0 && at == pos) return k;
  }
  return n + 1;
}

}  // namespace

int32_t C_fkan1_andito(const int32_t* e, const double* axis, const double* pax, const double* pvu) {
  double data[5];
  int32_t words[2] = {0, 0};
  if (C_mgqry_retrve(e, 5, 0, data) != 0 || C_mgqry_retrve_l(e, 2, 10, words) != 0) return 0;
  const int32_t detail[2] = {e[0], words[1]};
  char name[9] = "        ";
  int32_t flag = 1;
  if (detail[1] > 0) C_meqry_gtdlnm(1, detail, name, &flag);
  double angle = C_func1_atanx(data[3], data[2]);
  // the detail's own direction: the element its data word 25 names
  int32_t named = 0;
  if (detail[1] > 0 && data_words(detail) > 25 && C_mgqry_retrve_l(detail, 1, 25, &named) == 0 && named != 0) {
    const int32_t direction[2] = {e[0], named};
    double uv[2];
    if (C_mgqry_retrve(direction, 2, 0, uv) == 0) angle += C_func1_atanx(uv[1], uv[0]);
  }
  angle -= C_func1_atanx(axis[3], axis[2]);
  double degrees = 0;
  int32_t dms[3] = {};
  C_func1_angcvt(1, &angle, &degrees, dms);
  Rows rows;
  rows.integer(44, 106, detail_number(e[0], detail[1]));
  rows.plain(45, flag == 0 ? std::string(name, 8).c_str() : " ");
  rows.dms(16, dms);
  rows.number(39, 109, data[4] / axis[4]);
  if (words[0] != 0) rows.blank(8);
  rows.frame_point(axis, data);
  rows.space_point(pax, pvu, data);
  return 0;
}
