// Multi-line and point-list analysis: the summary rows and one point at a time in the
// frame of the element's view, the point marked in the drawing; the next button steps to
// the next point, after the last back to the first. The point count comes from the
// element's data and is bounded by the points the data hold and by the table (400
// multi-line points, 4 of a point list); an element with no point shows none.
#include <cmath>
#include <vector>

#include "kq/kqgp1.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr int32_t kMultiLinePoints = 400;
constexpr int32_t kPointListPoints = 4;
constexpr int32_t kMaskPickEvents = 0x41;

// The element's data length in doubles (from its header's length word).
int32_t data_doubles(const int32_t* e) {
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
  return len > 0 ? len / 2 : 0;
}

struct Points {
  std::vector<double> model;  // x, y of each point
  std::vector<double> frame;  // the same in the axis frame
  int32_t count() const { return static_cast<int32_t>(model.size() / 2); }
};

// count points from data double `first` on; false when they cannot all be read or one
// is not finite.
bool read_points(const int32_t* e, const double* axis, int32_t first, int32_t count, Points& p) {
  p.model.assign(2 * static_cast<std::size_t>(count), 0.0);
  p.frame.assign(p.model.size(), 0.0);
  if (count > 0 && C_mgqry_retrve(e, 2 * count, first, p.model.data()) != 0) return false;
  for (int32_t k = 0; k < count; ++k) {
    if (!std::isfinite(p.model[2 * k]) || !std::isfinite(p.model[2 * k + 1])) return false;
    C_geom_t2dpt(2, axis, &p.model[2 * k], &p.frame[2 * k]);
  }
  return true;
}

double segment(const Points& p, int32_t k) {  // from point k - 1 to point k (from 0)
  return std::hypot(p.frame[2 * k] - p.frame[2 * k - 2], p.frame[2 * k + 1] - p.frame[2 * k - 1]);
}

void point_rows(Rows& rows, const Points& p, int32_t k) {
  rows.numbered(5, k, 80, p.frame[2 * (k - 1)]);
  rows.numbered(9, k, 80, p.frame[2 * (k - 1) + 1]);
}

// The stepping loop: rows(k) shows the rows of point k (from 1).
template <class ShowRows>
int32_t step_points(const int32_t* e, const Points& p, ShowRows rows) {
  PointMarker marker;
  int32_t k = 1, result = 0;
  DLM_pop_SetEnabledFlag(kResultWindow, 9, 1);
  for (;;) {
    const bool first = marker.ep[1] == 0;
    if (marker.place(&p.model[2 * (k - 1)]) != 0) {
      result = model_full_acknowledged();
      break;
    }
    if (!first) C_fkan1_elmpop_clear(1);
    rows(k);
    DLM_msg_pcmsg(1);
    const int32_t kind = C_fkan1_anattn(kMaskPickEvents, e);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_PICK) {
      int32_t picked[2] = {0, 0}, pair[2] = {0, 0}, a = 0, b = 0;
      double point[2] = {0, 0};
      DLM_attn_select(picked, pair, &a, &b, point);
      if (marker.picked(picked)) continue;
      result = KQ_ATTN_PICK;
      break;
    }
    if (kind == KQ_ATTN_POPUP) {
      int32_t w = 0, o = 0, type = 0;
      DLM_pop_QryEventType(&w, &o, &type);
      if (w == kResultWindow && o == 9) {
        k = k % p.count() + 1;
        continue;
      }
    }
    result = kind;
    break;
  }
  DLM_pop_SetEnabledFlag(kResultWindow, 9, 0);
  marker.erase();
  return result;
}

}  // namespace

int32_t C_fkan1_anmtln(const int32_t* e, const double* axis, const double*, const double*) {
  double c = 0.0;
  if (C_mgqry_retrve(e, 1, 0, &c) != 0 || !std::isfinite(c)) return 0;
  const int32_t held = (data_doubles(e) - 1) / 2;
  const double bound = std::min<double>(kMultiLinePoints, held);
  const int32_t count = c < 1.0 ? 0 : static_cast<int32_t>(std::min(std::trunc(c), bound));
  Points p;
  if (count < 1 || !read_points(e, axis, 1, count, p)) return 0;
  const int32_t n = count - 1;
  double total = 0.0;
  for (int32_t k = 1; k <= n; ++k) total += segment(p, k);
  return step_points(e, p, [&](int32_t k) {
    Rows rows;
    rows.integer(23, 85, n);
    rows.number(24, 86, total);
    point_rows(rows, p, k);
    if (k > 1) rows.numbered(27, k - 1, 81, segment(p, k - 1));
  });
}

int32_t C_fkan1_anbkot(const int32_t* e, const double* axis, const double*, const double*) {
  int32_t gt = 0, sgt = 0, show = 0, len = 0;
  C_mgqry_gethdr(e, &gt, &sgt, &show, &len);
  double v = 0.0;
  if (C_mgqry_retrve(e, 1, 0, &v) != 0 || !std::isfinite(v) || std::fabs(v * 500.0) > 2147483647.0) return 0;
  const int32_t n = std::min(kPointListPoints, len > 2 ? (len - 2) / 4 : 0);
  Points p;
  if (!read_points(e, axis, 1, n, p)) return 0;
  const int32_t value = static_cast<int32_t>(std::trunc(v * 500.0));
  auto summary = [&](int32_t k) {
    Rows rows;
    rows.integer(87, 88, value);
    rows.integer(25, 96, n);
    if (k > 0) point_rows(rows, p, k);
  };
  if (n < 1) {
    summary(0);
    return 0;
  }
  return step_points(e, p, summary);
}
