// Curve analysis: a picked curve (a spline, an offset curve, a polyline or a further
// kind; ellipses have their own analysis) shows its length and offset, then the user
// chooses points on it, and each is shown with its tangent, radius of curvature and
// curvature. A point is chosen by
//   - picking a point element: its foot on the curve;
//   - picking a line, optionally moved by a keyed distance d: where it meets the curve;
//   - indicating a position: its foot on the curve;
//   - keying a tangent angle (degrees, in the analysis axis frame): the point whose
//     tangent runs that way.
// The yes key shows the definition points. Picking another element makes it the second
// element of a relation; the relation button then ends the analysis with result 20.
//
//   C_fkan1_anpspl  the dialogue
//   dsp_header      the header rows
//
// The chosen point's marker and a moved line are temporary elements, taken away at the
// next attention and on every way out.
#include <cmath>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "src/kqfk2/fkan1/analysis.h"
#include "src/kqfk2/fkan1/spline_analysis.h"

namespace {

constexpr int32_t kPolyline = 3;
constexpr int32_t kFurtherKind = 4;
constexpr int32_t kKeyin = 7;
constexpr int32_t kRelation = 8;
constexpr int32_t kMaskChoose = 0x43;     // pick, indicate, pop-up event
constexpr int32_t kMaskChooseYes = 0x4B;  // and the yes key
constexpr int32_t kMaskDistance = 0x48;   // yes key, pop-up event
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The outcome of a step that looks for a point.
enum Outcome { kFound, kNone, kFull, kLeave };

struct Found {
  double point[2] = {0, 0};
  double tangent[2] = {0, 0};
  int32_t span = 0;
  double t = 0;
};

bool same(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1]; }

// A tangent as a direction of length 1; false when there is none.
bool unit(const double* in, double* out) {
  const double s = std::hypot(in[0], in[1]);
  if (!(s > 0) || !std::isfinite(s)) return false;
  out[0] = in[0] / s;
  out[1] = in[1] / s;
  return true;
}

class CurveAnalysis {
 public:
  CurveAnalysis(const int32_t* e, double* pick) : e_(e), pick_(pick), sub_(sub_type(e)) {}

  int32_t run(int32_t* second, double* second_pick);
  SplineRecord r;

 private:
  Outcome project(const double* p, const double* near, Found& f);
  Outcome offset_line(const int32_t* line, int32_t& pending, Found& f);
  Outcome tangent_angle(Found& f);
  int32_t event(int32_t* window) {
    int32_t type = 0;
    DLM_pop_QryEventType(window, &last_object_, &type);
    last_window_ = *window;
    return last_object_;
  }

  const int32_t* e_;
  double* pick_;
  int32_t sub_;
  int32_t marker_[2] = {0, 0};       // the chosen point's tangent marker
  int32_t moved_line_[2] = {0, 0};   // the line moved by d
  double d_ = 0.0;                   // the keyed offset distance
  int32_t last_window_ = 0, last_object_ = 0;
};

Outcome CurveAnalysis::project(const double* p, const double* near, Found& f) {
  int32_t status = 1;
  double tangent[2] = {0, 0};
  C_splin_ptxrpn(p, e_, near, f.point, tangent, &f.span, &f.t, &status);
  return status == 0 && unit(tangent, f.tangent) ? kFound : kNone;
}

Outcome CurveAnalysis::offset_line(const int32_t* line, int32_t& pending, Found& f) {
  double l[5] = {0, 0, 0, 0, 0};
  if (C_mgqry_retrve(line, 5, 0, l) != 0) return kNone;
  for (double v : l)
    if (!std::isfinite(v)) return kNone;
  DLM_msg_pcmsgd(33, 1, &d_);
  dsp_header(1, e_, r);
  DLM_pop_ChangeFocus(kResultWindow, kKeyin);
  const int32_t kind = C_fkan1_anattn(kMaskDistance, e_);
  DLM_msg_clrlin(3);
  if (kind == KQ_ATTN_POPUP) {
    int32_t w = 0;
    if (event(&w) != kKeyin || w != kResultWindow) {
      pending = kind;
      return kLeave;
    }
    double v = 0.0;
    // a text that is no finite number keeps the distance
    if (DLM_pop_GetKeyinValue(kResultWindow, kKeyin, &v) == 0 && std::isfinite(v)) d_ = v;
    DLM_pop_SetKeyinText(kResultWindow, kKeyin, "");
  } else if (kind != KQ_ATTN_YES) {
    pending = kind;
    return kLeave;
  }
  // One keyed sign moves every line to the same side in the analysis axis frame: the
  // side follows the normal's component along the axis direction, or, for a line whose
  // normal lies nearer the axis's normal, its component across the axis direction.
  const double cs = r.axis[2], sn = r.axis[3], scale = std::fabs(r.axis[4]);
  double s = l[0] * cs + l[1] * sn;
  if (std::fabs(s) < 0.7071067) s = cs * l[1] - sn * l[0];
  l[2] += s < 0 ? -scale * d_ : scale * d_;
  static const int32_t kHeader[8] = {2, 0, 0, 0, 0, 0, 0, 0};  // not displayed
  if (make_temporary(kHeader, l, moved_line_) != 0) return kFull;
  double p[2] = {0, 0};
  int32_t status = 1;
  C_intsc_point(moved_line_, e_, pick_, pick_, p, &status);
  return status == 0 ? project(p, pick_, f) : kNone;
}

Outcome CurveAnalysis::tangent_angle(Found& f) {
  double degrees = 0.0;
  const bool keyed = DLM_pop_GetKeyinAngle(kResultWindow, kKeyin, 0, &degrees, 0) == 0 && std::isfinite(degrees);
  DLM_pop_SetKeyinText(kResultWindow, kKeyin, "");
  if (!keyed) return kNone;
  double direction[2] = {std::cos(degrees * kDegree), std::sin(degrees * kDegree)};
  C_geom_t2dvc(1, r.axis, direction, direction);
  int32_t status = 1;
  C_splin_rpangl(direction, e_, pick_, f.point, &f.span, &f.t, &status);
  return status == 0 && unit(direction, f.tangent) ? kFound : kNone;
}

int32_t CurveAnalysis::run(int32_t* second, double* second_pick) {
  int32_t pending = 0;
  bool point_shown = false, second_picked = false;
  for (;;) {
    if (pending == 0) {
      if (sub_ == kPolyline) DLM_msg_pcmsg(1);
      else DLM_msg_pcmsg(sub_ == kFurtherKind || point_shown ? 3 : 149);
      const int32_t mask = sub_ == kPolyline || sub_ == kFurtherKind || point_shown ? kMaskChoose : kMaskChooseYes;
      if (sub_ != kPolyline) DLM_pop_ChangeFocus(kResultWindow, kKeyin);
      pending = C_fkan1_anattn(mask, e_);
      DLM_msg_clrlin(3);
      drop_temporary(marker_);
      drop_temporary(moved_line_);
      point_shown = false;
    }
    Outcome outcome = kNone;
    Found f;
    if (pending == KQ_ATTN_PICK) {
      int32_t picked[2] = {0, 0}, pair[2] = {0, 0}, a = 0, b = 0;
      double at[2] = {0, 0};
      DLM_attn_select(picked, pair, &a, &b, at);
      if (same(picked, e_)) {
        dsp_header(0, e_, r);
        pending = 0;
        pick_[0] = at[0];
        pick_[1] = at[1];
        continue;
      }
      DLM_pop_SetEnabledFlag(kResultWindow, kRelation, 1);
      second_picked = true;
      second[0] = picked[0];
      second[1] = picked[1];
      second_pick[0] = at[0];
      second_pick[1] = at[1];
      if (pair[0] == 1) {
        pending = 0;
        double p[2] = {0, 0};
        outcome = C_mgqry_retrve(picked, 2, 0, p) == 0 && std::isfinite(p[0]) && std::isfinite(p[1])
                      ? project(p, pick_, f)
                      : kNone;
      } else if (pair[0] == 2) {
        pending = 0;
        outcome = offset_line(picked, pending, f);
      } else {
        break;  // another element: analysed as the next pick
      }
    } else if (pending == KQ_ATTN_POINT) {
      pending = 0;
      double p[2] = {0, 0};
      DLM_attn_ind(p);
      outcome = project(p, p, f);
    } else if (pending == KQ_ATTN_YES) {
      const int32_t result = def_pt(e_, r, marker_, pick_, &last_object_);
      last_window_ = kResultWindow;
      if (result == 0) {
        dsp_header(0, e_, r);
        pending = 0;
        continue;
      }
      if (result != 100) {
        pending = result;
        break;
      }
      outcome = kFull;
    } else if (pending == KQ_ATTN_POPUP) {
      int32_t w = 0;
      if (event(&w) != kKeyin || w != kResultWindow) break;
      pending = 0;
      outcome = tangent_angle(f);
    } else {
      break;
    }

    if (outcome == kLeave) break;
    int32_t shown = 1;
    if (outcome == kFound) {
      r.defpt_flag = 0;
      std::memcpy(r.point, f.point, sizeof r.point);
      std::memcpy(r.tangent, f.tangent, sizeof r.tangent);
      r.parameter = f.t;
      r.span = f.span;
      shown = dsp_data(e_, r, marker_);
      if (shown == 100) outcome = kFull;
    }
    if (outcome == kFull) {
      pending = model_full_acknowledged();
      break;
    }
    if (shown == 0) {
      point_shown = true;
    } else {
      dsp_header(0, e_, r);
      DLM_msg_pcmsg(47);
    }
  }
  drop_temporary(marker_);
  drop_temporary(moved_line_);
  if (second_picked && pending == KQ_ATTN_POPUP && last_window_ == kResultWindow && last_object_ == kRelation)
    return 20;
  return pending;
}

}  // namespace

void dsp_header(int32_t mode, const int32_t* e, const SplineRecord& r) {
  C_fkan1_elmpop_clear(1);
  const int32_t sub = sub_type(e);
  {
    Rows rows;
    rows.number(15, 81, r.length);
    if (sub != kPolyline && std::fabs(r.offset) > UNITS.lentol * 0.01) rows.number(36, 92, r.offset);
    if (r.defpt_flag == 1) rows.integer(25, 96, r.defpt_count);
  }
  const int32_t enabled = mode == 1 || (mode == 0 && sub != kPolyline) ? 1 : 0;
  DLM_pop_SetEnabledFlag(kResultWindow, kKeyin, enabled);
}

int32_t C_fkan1_anpspl(const int32_t* e, double* pick, int32_t* second, double* second_pick, const double* axis,
                       const double* pax, const double* pvu) {
  C_mgoper_rsttrv(1);
  CurveAnalysis a(e, pick);
  SplineRecord& r = a.r;
  int32_t n = 0, sb = 0, eb = 0;
  double st = 0, et = 0, offset = 0;
  const double length = C_splin_spinfo(e, &n, &sb, &st, &eb, &et, &offset) == 0 ? C_splin_sparcl(e, sb, st, eb, et) : -1.0;
  if (!(length >= 0)) {  // data that make no curve
    DLM_msg_pcmsg(47);
    C_mgoper_rsttrv(2);
    return 0;
  }
  r.length = length / axis[4];
  r.offset = offset / axis[4];
  std::memcpy(r.axis, axis, sizeof r.axis);
  std::memcpy(r.projection_axis, pax, sizeof r.projection_axis);
  std::memcpy(r.projection_view, pvu, sizeof r.projection_view);
  r.defpt_flag = 0;
  dsp_header(0, e, r);
  const int32_t result = a.run(second, second_pick);
  C_mgoper_rsttrv(2);
  return result;
}
