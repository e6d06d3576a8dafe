// Curve definition points: while a curve is analysed, the yes key puts a small marker
// at every definition point of a spline (the start of each span and the end of the
// last) or of an offset curve (the same points on its offset spans); the user steps
// through them with the next button or picks one, and each is shown with its point data.
// The markers are temporary (class 8, pickable while this mode runs) and are removed on
// every way out of it.
//
//   def_pt      the mode
//   anl_defpts  the markers: made (mode 1) or removed (mode 2)
#include <cmath>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "src/kqfk2/fkan1/analysis.h"
#include "src/kqfk2/fkan1/spline_analysis.h"

namespace {

constexpr int32_t kSpline = 0;
constexpr int32_t kOffsetCurve = 2;
constexpr int32_t kMaskPickEvents = 0x41;
constexpr int32_t kNextButton = 9;
constexpr double kTwoPi = 6.283185307179586;

// The definition points of the curve, or none when its sub type has none or its data
// cannot be read.
std::vector<double> definition_points(const int32_t* e, int32_t sub) {
  int32_t n = 0;
  double offset = 0.0;
  if (C_splin_spinfo(e, &n, nullptr, nullptr, nullptr, nullptr, &offset) != 0 || n < 1) return {};
  std::vector<double> points;
  if (sub == kSpline) {
    // point k is the pair of doubles at data index 4 + 10 k
    std::vector<double> data(10 * static_cast<size_t>(n) + 6);
    if (C_mgqry_retrve(e, static_cast<int32_t>(data.size()), 0, data.data()) != 0) return {};
    for (int32_t k = 0; k <= n; ++k) points.insert(points.end(), {data[4 + 10 * k], data[5 + 10 * k]});
  } else {
    double record[KQ_SPAN_RECORD], form[KQ_SPAN_FORM], p[2];
    for (int32_t k = 1; k <= n; ++k) {
      if (C_splin_getbay(e, k, record) != 0) return {};
      C_splin_blnbay(record, form);
      C_splin_baypt(0.0, form, offset, p, nullptr);
      points.insert(points.end(), {p[0], p[1]});
      if (k == n) {
        C_splin_baypt(1.0, form, offset, p, nullptr);
        points.insert(points.end(), {p[0], p[1]});
      }
    }
  }
  for (double v : points)
    if (!std::isfinite(v)) return {};
  return points;
}

}  // namespace

int32_t anl_defpts(int32_t mode, const int32_t* e, std::vector<int32_t>& markers, int32_t* count) {
  if (mode == 2) {
    for (size_t k = 0; k + 1 < markers.size(); k += 2) {
      if (markers[k + 1] != 0) C_mgrpl_sho(3, &markers[k]);
      markers[k] = markers[k + 1] = 0;
    }
    markers.clear();
    *count = 0;
    return 0;
  }
  *count = 0;
  markers.clear();
  const int32_t sub = sub_type(e);
  if (sub != kSpline && sub != kOffsetCurve) return 0;
  const std::vector<double> points = definition_points(e, sub);
  const auto n = static_cast<int32_t>(points.size() / 2);
  if (n < 1) return 0;
  int32_t status = 0;
  C_mgqry_mfulck(n, 6 * n, &status);
  if (status != 0) return status;
  static const int32_t kHeader[8] = {3, 0, 1, 1, 0, 0, 0, 0};
  markers.reserve(2 * static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    const double data[5] = {points[2 * k], points[2 * k + 1], 0.0, 0.0, kTwoPi};
    int32_t ep[2] = {0, 0};
    status = make_temporary(kHeader, data, ep);
    if (status != 0) {
      int32_t none = 0;
      anl_defpts(2, e, markers, &none);
      return status;
    }
    C_disp_bright(2, ep);
    markers.insert(markers.end(), {ep[0], ep[1]});
  }
  *count = n;
  return 0;
}

int32_t def_pt(const int32_t* e, SplineRecord& r, int32_t* marker, double* pick, int32_t* last_object) {
  C_mgoper_sttrvs(8, 1, 2, 3, 4, 5, 6, 0, 1);
  std::vector<int32_t> markers;
  int32_t count = 0;
  if (anl_defpts(1, e, markers, &count) != 0) return 100;
  r.defpt_count = count;
  r.defpt_flag = 1;
  dsp_header(-1, e, r);
  DLM_pop_SetEnabledFlag(kResultWindow, kNextButton, 1);

  int32_t result = 0;
  for (;;) {
    DLM_msg_pcmsg(143);
    const int32_t kind = C_fkan1_anattn(kMaskPickEvents, e);
    DLM_msg_clrlin(3);
    drop_temporary(marker);
    int32_t k = 0;
    if (kind == KQ_ATTN_PICK) {
      int32_t picked[2] = {0, 0}, pair[2] = {0, 0}, a = 0, b = 0;
      double at[2] = {0, 0};
      DLM_attn_select(picked, pair, &a, &b, at);
      if (picked[0] == e[0] && picked[1] == e[1]) {
        pick[0] = at[0];
        pick[1] = at[1];
        result = 0;
        break;
      }
      for (int32_t i = 0; i < count && k == 0; ++i)
        if (markers[2 * i] == picked[0] && markers[2 * i + 1] == picked[1]) k = i + 1;
      if (k == 0) {
        result = KQ_ATTN_PICK;
        break;
      }
    } else if (kind == KQ_ATTN_POPUP) {
      int32_t w = 0, type = 0;
      DLM_pop_QryEventType(&w, last_object, &type);
      if (w != kResultWindow) *last_object = 0;  // only the result window's objects count
      if (w != kResultWindow || *last_object != kNextButton) {
        result = KQ_ATTN_POPUP;
        break;
      }
      if (count == 0) continue;  // nothing to step through
      k = r.defpt_current % count + 1;
    } else {
      result = kind;
      break;
    }
    r.defpt_current = k;
    double centre[2] = {0, 0}, foot[2] = {0, 0}, tangent[2] = {0, 0}, t = 0.0;
    const int32_t at[2] = {markers[2 * (k - 1)], markers[2 * (k - 1) + 1]};
    int32_t span = 0, status = 1;
    if (C_mgqry_retrve(at, 2, 0, centre) == 0) C_splin_ptxrpn(centre, e, centre, foot, tangent, &span, &t, &status);
    const double size = std::hypot(tangent[0], tangent[1]);
    int32_t shown = 1;
    if (status == 0 && size > 0) {
      r.point[0] = foot[0];
      r.point[1] = foot[1];
      r.tangent[0] = tangent[0] / size;
      r.tangent[1] = tangent[1] / size;
      r.parameter = t;
      r.span = span;
      shown = dsp_data(e, r, marker);
    }
    if (shown == 100) {
      result = 100;
      break;
    }
    if (shown != 0) {
      dsp_header(-1, e, r);
      DLM_msg_pcmsg(47);
    }
  }
  DLM_pop_SetEnabledFlag(kResultWindow, kNextButton, 0);
  anl_defpts(2, e, markers, &count);
  return result;
}
