// Arc and curve stepping: the vertices the area integration walks in place of an arc
// (an equal-area polygon whose chord height stays near 5e-05 inch) or of a curve
// (fixed parameter steps on each span of its range, across the seam of a wrapped range).
//   kq_section_step_arc, kq_section_step_curve, C_fkan1_crclcl, C_fkan1_pigeon
// Each vertex goes straight to its sink; nothing is kept.
#include <algorithm>
#include <cmath>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

constexpr int32_t kMaxArcSteps = 2000;

// A vertex of the section walk: relative to the reference point, into the accumulator.
struct SectionTarget {
  double perimeter;
  int32_t* flag;
};

void section_put(void* context, double x, double y) {
  auto* target = static_cast<SectionTarget*>(context);
  SCTON.results[0] = x - SCTON.refpt[0];
  SCTON.results[1] = y - SCTON.refpt[1];
  SCTON.segmode = 0;
  C_fkan1_sect(target->perimeter, target->flag);
}

// The vertex the boundary walk left in SCTON (the element's start point).
void hand_over_start(double perimeter, int32_t* flag) {
  SCTON.segmode = 0;
  C_fkan1_sect(perimeter, flag);
}

}  // namespace

int32_t kq_section_step_arc(const double* circle, const double* axis, int32_t direction, double upi,
                            VertexSink sink) {
  const double t = upi * 5e-05;
  const double scale = axis[4] != 0.0 ? axis[4] : 1.0;
  const double rho = circle[2] / scale;
  const double sweep = circle[4] - circle[3];
  int32_t n = 1;
  // An arc within half the chord height of its centre is one step (the chord formula
  // has no real root there).
  if (2.0 * rho > t) {
    const double h = std::sqrt((2.0 * rho - t) * t);
    const double amax = 2.0 * C_func1_atanx(h, rho - t);
    const double steps = amax > 0.0 ? std::fabs(sweep / amax) : 1.0;
    if (std::isfinite(steps)) n = static_cast<int32_t>(std::clamp(std::floor(steps), 1.0, double(kMaxArcSteps)));
  }
  const double d = direction == 1 ? 1.0 : -1.0;
  const double step = sweep / (n * d);
  const double start = direction == 1 ? circle[3] : circle[4];
  const double sn = std::sin(step), cs = std::cos(step);
  const double big_r = std::fabs(sn) > 1e-12 ? rho * std::sqrt(std::fabs(step / sn)) : rho;
  const double phi0 = start - C_func1_atanx(axis[3], axis[2]);
  double x = big_r * std::cos(phi0), y = big_r * std::sin(phi0);
  double centre[2] = {circle[0], circle[1]};
  C_geom_t2dpt(2, axis, centre, centre);
  for (int32_t i = 0; i < n; ++i) {
    const double xn = cs * x - sn * y, yn = sn * x + cs * y;
    x = xn, y = yn;
    sink.put(sink.context, centre[0] + x, centre[1] + y);
  }
  return n;
}

int32_t kq_section_step_curve(const int32_t* curve, const double* axis, int32_t direction,
                              VertexSink sink) {
  int32_t gt = 0, sgt = 0, show = 0, length = 0;
  C_mgqry_gethdr(curve, &gt, &sgt, &show, &length);
  int32_t spans = 0, sb = 0, eb = 0;
  double st = 0.0, et = 0.0, form_value = 0.0;
  if (C_splin_spinfo(curve, &spans, &sb, &st, &eb, &et, &form_value) != 0 || spans < 1) return 0;
  const bool wrap = eb < sb || (eb == sb && et < st);
  const bool forwards = direction != 0;
  const double step = (sgt == 1 || sgt == 4 ? 0.05 : 0.1) * (forwards ? 1.0 : -1.0);
  int32_t span = forwards ? sb : eb;
  double t = forwards ? st : et;
  bool seam_passed = !wrap;
  double record[KQ_SPAN_RECORD], form[KQ_SPAN_FORM];
  auto fetch = [&]() {
    if (C_splin_getbay(curve, span, record) != 0) return false;
    C_splin_blnbay(record, form);
    return true;
  };
  if (!fetch()) return 0;
  // Every span is visited at most twice (a wrapped range), at most 21 parameters each.
  const int64_t guard = int64_t(spans + 2) * 2 * 25;
  int32_t count = 0;
  for (int64_t i = 0; i < guard; ++i) {
    t += step;
    if (t <= 0.001 || t >= 1.001) {
      const double restart = t >= 1.001 ? 0.1 : 1.0;
      span += forwards ? 1 : -1;
      if (wrap) {
        if (span > spans || span < 1) {
          if (seam_passed) break;
          span = span > spans ? 1 : spans;
          seam_passed = true;
        }
      } else if (span < sb || span > eb) {
        break;
      }
      t = restart;
      if (!fetch()) break;
    }
    // The end of the range (tested on the point about to be made, so that a span
    // restart never steps past it).
    if (seam_passed) {
      if (forwards && span == eb && t >= et) break;
      if (!forwards && span == sb && t <= st) break;
    }
    double p[2];
    C_splin_baypt(t, form, form_value, p, nullptr);
    C_geom_t2dpt(2, axis, p, p);
    sink.put(sink.context, p[0], p[1]);
    ++count;
  }
  return count;
}

void C_fkan1_crclcl(const int32_t* arc, const double* axis, int32_t direction, double perimeter,
                    int32_t* flag) {
  double circle[5];
  if (C_mgqry_retrve(arc, 5, 0, circle) != 0) return;
  double upi = 25.4;
  C_meqry_getupi(&upi);
  hand_over_start(perimeter, flag);
  SectionTarget target{perimeter, flag};
  kq_section_step_arc(circle, axis, direction, upi, VertexSink{section_put, &target});
}

void C_fkan1_pigeon(const int32_t* curve, const double* axis, int32_t direction, double perimeter,
                    int32_t* flag) {
  hand_over_start(perimeter, flag);
  SectionTarget target{perimeter, flag};
  kq_section_step_curve(curve, axis, direction, VertexSink{section_put, &target});
}
