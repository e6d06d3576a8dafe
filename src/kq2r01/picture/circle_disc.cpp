/*
 * circle_disc.cpp - filled discs and one-pixel circle outlines, and the conversion of a
 * centred arc into three points.
 *
 *   TraceFilledCircle, DrawFilledCircleTPicture     a disc as one span per row
 *   TraceThinCircle, DrawThinCircleTPicture         an outline as single pixels
 *   CenteredArcToThreePoints                        centre, radius, angles to points
 *
 * Both circles walk one octant with the integer midpoint rule (x from the radius down,
 * y from 0 up, decision d starting at -r - 1) and mirror it into the other seven: the
 * disc paints the two rows the walk reaches at each step from cx - x to cx + x (and the
 * rows at +-x from cx - y to cx + y when x is about to shrink), the outline paints the
 * eight mirrored points. A radius of 0 paints the centre pixel, 1 a plus sign of five
 * pixels, 2 rows of 5, 5, 5 pixels with 3 above and below. Every span is clipped to the
 * picture by the sink.
 */
#include <algorithm>
#include <cmath>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/draw_span.h"
#include "src/kq2r01/rast/raster_error.h"

namespace kq2r01 {

bool TraceFilledCircle(int64_t cx, int64_t cy, int radius, SpanSink& sink) {
  int64_t x = radius, y = 0, d = -int64_t{radius} - 1;
  if (radius < -1) {
    d = d + 2 - 2 * int64_t{radius};
    x = int64_t{radius} - 1;
  }
  auto row = [&sink, cx](int64_t r, int64_t half) {
    return sink.Span(r, cx - std::abs(half), cx + std::abs(half));
  };
  if (!row(cy, x)) return false;
  for (;; ++y) {
    if (y + 1 >= x) return row(cy + x, y) && row(cy - x, y);
    d += 2 * y + 1;
    if (d > 0) {
      if (!row(cy + x, y) || !row(cy - x, y)) return false;
      d += 2 - 2 * x;
      --x;
    }
    if (!row(cy + y + 1, x) || !row(cy - y - 1, x)) return false;
  }
}

bool TraceThinCircle(int64_t cx, int64_t cy, int radius, SpanSink& sink) {
  int64_t x = radius, y = 0, d = -int64_t{radius} - 1;
  if (radius < -1) {
    d = d + 2 - 2 * int64_t{radius};
    x = int64_t{radius} - 1;
  }
  auto point = [&sink](int64_t px, int64_t py) { return sink.Span(py, px, px); };
  // The four points (cx +- a, cy +- b).
  auto four = [&](int64_t a, int64_t b) {
    return point(cx - a, cy + b) && point(cx + a, cy + b) && point(cx - a, cy - b) && point(cx + a, cy - b);
  };
  if (!point(cx - x, cy) || !point(cx + x, cy)) return false;
  for (;; ++y) {
    if (y + 1 >= x) return four(y, x);
    if (!four(y, x)) return false;
    d += 2 * y + 1;
    if (d > 0) {
      d += 2 - 2 * x;
      --x;
    }
    if (!four(x, y + 1)) return false;
  }
}

}  // namespace kq2r01

namespace {

// v rounded to the nearest integer, halves away from zero.
double RoundAway(double v) { return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5); }

// v truncated into a 16-bit coordinate; false when it does not fit (or is not a number).
bool Truncate16(double v, int16_t* out) {
  if (!(v > -32769.0 && v < 32768.0)) return false;
  *out = static_cast<int16_t>(static_cast<int32_t>(v));
  return true;
}

}  // namespace

extern "C" {

/* DrawFilledCircleTPicture: a filled disc of the radius round (cx, cy), clipped to the
 * picture. 1, or 0 on a failed tile or under undo recording (error 3). */
int DrawFilledCircleTPicture(TPicture* picture, int cx, int cy, int16_t radius, int colour) {
  tpPictureChanged(picture);
  if (kq2r01::RefuseWhileRecording(picture, "DrawFilledCircleTPicture")) return 0;
  kq2r01::PictureSpanSink sink(picture, colour);
  if (!kq2r01::TraceFilledCircle(cx, cy, radius, sink)) return 0;
  kq2r01::CountPaint(picture, colour);
  return 1;
}

/* DrawThinCircleTPicture: a one-pixel circle of the radius round (cx, cy), clipped to
 * the picture. 1, or 0 on a failed tile or under undo recording (error 3). */
int DrawThinCircleTPicture(TPicture* picture, int cx, int cy, int16_t radius, int colour) {
  tpPictureChanged(picture);
  if (kq2r01::RefuseWhileRecording(picture, "DrawThinCircleTPicture")) return 0;
  kq2r01::PictureSpanSink sink(picture, colour);
  return kq2r01::TraceThinCircle(cx, cy, radius, sink) ? 1 : 0;
}

/* CenteredArcToThreePoints: the start, middle and end point of the arc (centre and
 * radius rounded to whole pixels, halves away from zero; angles counter-clockwise as
 * displayed, so a point at angle a is (cx + r cos a, cy - r sin a); the middle at half
 * the sweep from start to end, going round through 0 when end <= start), each
 * coordinate truncated. 1, or 0 when a point does not fit 16-bit coordinates (the
 * outputs are then left unchanged). */
int CenteredArcToThreePoints(const TPictureCenteredArc* arc, int16_t* x1, int16_t* y1, int16_t* x2,
                             int16_t* y2, int16_t* x3, int16_t* y3) {
  const double cx = RoundAway(arc->cx), cy = RoundAway(arc->cy), r = RoundAway(arc->radius);
  const double s = arc->start, e = arc->end;
  double m;
  if (e > s) {
    m = s + (e - s) / 2;
  } else {
    m = s + (e - s + 2 * M_PI) / 2;
    if (m >= 2 * M_PI) m -= 2 * M_PI;
  }
  int16_t out[6];
  const double angles[3] = {s, m, e};
  for (int i = 0; i < 3; ++i) {
    if (!Truncate16(cx + r * std::cos(angles[i]), &out[2 * i]) ||
        !Truncate16(cy - r * std::sin(angles[i]), &out[2 * i + 1]))
      return 0;
  }
  *x1 = out[0];
  *y1 = out[1];
  *x2 = out[2];
  *y2 = out[3];
  *x3 = out[4];
  *y3 = out[5];
  return 1;
}

}  // extern "C"
