// Geometry of line and arc selection: rounded square root, three-point circle, arc
// widening and boxes, and the band cut polygons (see select_geometry.h).
#include "src/kq2r01/recog/select_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "src/kq2r01/picture/clip_window.h"
#include "src/kq2r01/picture/tpicture.h"

namespace kq2r01::recog {

// Newton's iteration from above gives the floor of the root, and an integer test then rounds it. A
// negative n is taken by magnitude. For n = 7, x goes 4, 2 and stops; 2 * 2 + 2 = 6 is below 7, so
// the result is 3. For n = 6 the same test fails and 2 stays.
int64_t SqrtRound64(int64_t n) {
  // |n| as unsigned so that the most negative value is taken too.
  uint64_t m = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
  // Zero has to leave here: the loop would start with x = 0 and divide by it.
  if (m <= 1) return int64_t(m);
  uint64_t x = m / 2 + (m & 1);  // (m + 1) / 2 without overflow
  for (;;) {
    uint64_t next = (m / x + x) / 2;
    // x starts no lower than the root and falls at each step, so the first step that does not
    // lower it marks the floor.
    if (next >= x) break;
    x = next;
  }
  // Rounded: add 1 when (x + 1/2)^2 <= m, i.e. x^2 + x < m (all integers, exact).
  if (x * x + x < m) ++x;
  return int64_t(x);
}

}  // namespace kq2r01::recog

namespace {

using kq2r01::recog::ArcQuadrant;

constexpr float kTwoPi = 6.2831855f;

// Saturates, so a coordinate beyond 16 bits stays at the near end of the range instead of wrapping
// to the other sign.
int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Angle of (x, y) around (cx, cy) in 0 .. 2pi; straight above or below the centre (or at
// it) the fixed values 3pi/2 and pi/2.
float ArcAngle(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  // Rows grow downwards, so pi/2 points down the screen and growing angles turn clockwise.
  if (x == cx) return y < cy ? 4.712389f : 1.5707964f;
  float a = std::atan2(float(y - cy), float(x - cx));
  if (a < 0) a += kTwoPi;
  return a;
}

// Bits for the sides of the box that an arc pushes out to its circle's extreme points; they
// combine by OR, and kFull is all four.
enum : unsigned { kXmin = 1, kYmin = 2, kXmax = 4, kYmax = 8, kFull = 15 };

}  // namespace

extern "C" {

int32_t sqrti(int32_t n) { return int32_t(kq2r01::recog::SqrtRound64(n)); }

// Sign of a cross product with rows growing downwards; a point on the line gives 0. For A (0, 0),
// B (0, 10), P (5, 0) the value is 50, so the result is 1. SelectArcTPicture then swaps its ends,
// so that the arc from S to E runs through the indicated middle point.
int32_t point_left_of_line(int16_t ax, int16_t ay, int16_t bx, int16_t by, int16_t px,
                           int16_t py) {
  // The coordinate differences need up to 17 bits, so their product is formed in 64.
  int64_t v = int64_t(px - ax) * (by - ay) - int64_t(py - ay) * (bx - ax);
  return v > 0 ? 1 : 0;
}

// Moves the third point to the origin and solves for the point equally far from all three. (10,
// 0), (0, 10), (-10, 0) give d = -400, centre (0, 0) and radius 10. On a 0 return the centre and
// radius are all 0.
int32_t ThreePointToCenteredArc(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                                int16_t y3, int32_t* cx, int32_t* cy, int16_t* r) {
  const int32_t ax = x1 - x3, ay = y1 - y3, bx = x2 - x3, by = y2 - y3;
  // Collinearity is decided exactly; the rest runs in single precision.
  const int64_t dexact = 2 * (int64_t(bx) * ay - int64_t(by) * ax);
  *cx = 0;
  *cy = 0;
  *r = 0;
  // Two coincident points also end here, since the determinant is then 0.
  if (dexact == 0) return 0;
  const float d = float(dexact);
  const float a = float(ax) * float(ax) + float(ay) * float(ay);
  const float b = float(bx) * float(bx) + float(by) * float(by);
  const float fx = std::trunc((float(ay) * b - float(by) * a) / d + float(x3));
  const float fy = std::trunc((float(bx) * a - float(ax) * b) / d + float(y3));
  // A centre or radius the 16-bit pixel frame cannot hold: cannot select.
  if (!(fx >= -32768.0f && fx <= 32767.0f && fy >= -32768.0f && fy <= 32767.0f)) return 0;
  // The radius is measured from the truncated centre to the third point, so the other two may lie
  // slightly off the circle returned.
  const float ddx = float(x3) - fx, ddy = float(y3) - fy;
  const float fr = std::trunc(std::sqrt(ddx * ddx + ddy * ddy));
  if (!(fr <= 32767.0f)) return 0;
  *cx = int32_t(fx);
  *cy = int32_t(fy);
  *r = int16_t(fr);
  return 1;
}

// The line from the centre through the point meets the circle twice; the nearer crossing is taken.
// With centre (0, 0) and r = 5, (6, 8) has d = 10 and candidates (3, 4) and (-3, -4), and gives
// (3, 4).
int32_t project_point_onto_acircle(int16_t px, int16_t py, int16_t cx, int16_t cy, int16_t r,
                                   int16_t* x, int16_t* y) {
  const int32_t vx = px - cx, vy = py - cy;
  const int64_t d = kq2r01::recog::SqrtRound64(int64_t(vy) * vy + int64_t(vx) * vx);
  // The centre itself has no direction. The outputs stay untouched, so the caller must preset
  // them, as SelectArcTPicture does with its middle point.
  if (d == 0) return 0;
  const float ux = float(int64_t(vx) * r) / float(d);
  const float uy = float(int64_t(vy) * r) / float(d);
  const int32_t ax = int32_t(std::round(float(cx) + ux)), ay = int32_t(std::round(float(cy) + uy));
  const int32_t bx = int32_t(std::round(float(cx) - ux)), by = int32_t(std::round(float(cy) - uy));
  const int64_t da = int64_t(ax - px) * (ax - px) + int64_t(ay - py) * (ay - py);
  const int64_t db = int64_t(bx - px) * (bx - px) + int64_t(by - py) * (by - py);
  if (da < db) {
    *x = Clamp16(ax);
    *y = Clamp16(ay);
  } else {
    *x = Clamp16(bx);
    *y = Clamp16(by);
  }
  return 1;
}

// Lengthens the arc at both ends by the angle w / r, about w pixels along the circle. From S to E
// the angle falls, so S moves by +f and E by -f. With centre (0, 0), r = 100, w = 30, S (0, -100)
// goes to (29, -95) and E (0, 100) to (29, 95). A 0 return leaves the outputs unset.
int32_t modify_arc_end_points(int16_t cx, int16_t cy, int16_t sx, int16_t sy, int16_t ex,
                              int16_t ey, int16_t* sx2, int16_t* sy2, int16_t* ex2,
                              int16_t* ey2, int16_t w, int16_t r) {
  if (r <= 0) return 0;  // a point of a circle: widened, it covers everything
  const float f = float(w) / float(r);
  const float as = ArcAngle(sx, sy, cx, cy), ae = ArcAngle(ex, ey, cx, cy);
  // Equal angles count as a full turn, not as an empty arc, so a closed circle fails the next test
  // and returns 0.
  const float span = as > ae ? as - ae : as - ae + kTwoPi;
  if (!(2 * f + span < kTwoPi)) return 0;
  *sx2 = Clamp16(int32_t(std::trunc(float(cx) + float(r) * std::cos(as + f))));
  *sy2 = Clamp16(int32_t(std::trunc(float(cy) + float(r) * std::sin(as + f))));
  *ex2 = Clamp16(int32_t(std::trunc(float(cx) + float(r) * std::cos(ae - f))));
  *ey2 = Clamp16(int32_t(std::trunc(float(cy) + float(r) * std::sin(ae - f))));
  return 1;
}

// Scales each end's offset from the centre by r2 / r, multiplying before the division, which
// truncates towards the centre: an offset of -95 taken from radius 100 to 70 becomes -6650 / 100 =
// -66.
void modify_arc_radius(int16_t cx, int16_t cy, int16_t sx, int16_t sy, int16_t ex, int16_t ey,
                       int16_t* sx2, int16_t* sy2, int16_t* ex2, int16_t* ey2, int16_t r,
                       int16_t r2) {
  if (r == 0) {  // no direction to scale along: the centre
    *sx2 = *ex2 = cx;
    *sy2 = *ey2 = cy;
    return;
  }
  *sx2 = Clamp16(cx + int32_t(int64_t(sx - cx) * r2 / r));
  *sy2 = Clamp16(cy + int32_t(int64_t(sy - cy) * r2 / r));
  *ex2 = Clamp16(cx + int32_t(int64_t(ex - cx) * r2 / r));
  *ey2 = Clamp16(cy + int32_t(int64_t(ey - cy) * r2 / r));
}

// Starts from the box of the two ends, then moves out each side whose extreme point the arc
// passes. Coincident ends mean the whole circle, so all four sides move.
void min_max_arc(int16_t sx, int16_t sy, int16_t ex, int16_t ey, int16_t cx, int16_t cy,
                 int32_t* xmin, int32_t* ymin, int32_t* xmax, int32_t* ymax, int16_t radius) {
  unsigned sides;
  if (sx == ex && sy == ey) {
    sides = kFull;
    *xmin = *xmax = sx;
    *ymin = *ymax = sy;
  } else {
    *xmin = std::min(sx, ex);
    *xmax = std::max(sx, ex);
    *ymin = std::min(sy, ey);
    *ymax = std::max(sy, ey);
    // Extreme points passed, by quadrant of S (row) and of E (column); 16 marks the
    // diagonal, where the arc is either nearly whole or inside the quadrant.
    static const unsigned kTable[4][4] = {
        {16, kXmin, kXmin | kXmax | kYmax, kXmin | kYmax},
        {kXmax | kYmin | kYmax, 16, kXmax | kYmax, kYmax},
        {kYmin, kXmin | kYmin, 16, kXmin | kYmin | kYmax},
        {kXmax | kYmin, kXmin | kXmax | kYmin, kXmax, 16},
    };
    const int qs = ArcQuadrant(sx, sy, cx, cy), qe = ArcQuadrant(ex, ey, cx, cy);
    sides = kTable[qs][qe];
    // Both ends share a quadrant. If E lies ahead of S in the running direction the arc stays
    // inside it and the ends' box suffices; otherwise it goes round through all four extremes.
    if (sides == 16) {
      bool full = false;
      switch (qs) {
        case 0: full = sx < ex || ey < sy; break;
        case 1: full = ex < sx || ey < sy; break;
        case 2: full = sx < ex || sy < ey; break;
        default: full = ex < sx || sy < ey; break;
      }
      sides = full ? unsigned(kFull) : 0u;
    }
  }
  if (sides & kXmin) *xmin = cx - radius;
  if (sides & kXmax) *xmax = cx + radius;
  if (sides & kYmin) *ymin = cy - radius;
  if (sides & kYmax) *ymax = cy + radius;
}

// Builds a band of half width w around the segment, extended by w along its longer axis at each
// end. corners receives the unclipped column, row pairs; polygon receives the clipped ones as row,
// column.
void build_vector_cut_polygon(const TPicture* picture, int16_t x1, int16_t y1, int16_t x2,
                              int16_t y2, int16_t w, int16_t* xmin, int16_t* ymin,
                              int16_t* xmax, int16_t* ymax, int32_t* corners,
                              int16_t* polygon, int32_t* transposed) {
  const int32_t cols = int32_t(picture->columns), rows = int32_t(picture->rows);
  int32_t ax = x1, ay = y1, bx = x2, by = y2;
  int64_t dx = bx - ax, dy = by - ay;
  const int64_t len = kq2r01::recog::SqrtRound64(dx * dx + dy * dy);
  int32_t p[4][2];
  if (std::llabs(dy) < std::llabs(dx)) {
    *transposed = 1;
    // Ordering the ends by column makes dx positive, which fixes the corner order the box below
    // relies on.
    if (bx < ax) {
      std::swap(ax, bx);
      std::swap(ay, by);
      dx = -dx;
      dy = -dy;
    }
    // off is the line's drift over w columns, ext the vertical half thickness that makes w at
    // right angles. For dx = 40, dy = 30, w = 8: len = 50, off = 6, ext = 10, and 10 * 40 / 50 =
    // 8.
    const int32_t off = int32_t(w * dy / dx), ext = int32_t(w * len / dx);
    p[0][0] = ax - w; p[0][1] = ay - off + ext;
    p[1][0] = ax - w; p[1][1] = ay - off - ext;
    p[2][0] = bx + w; p[2][1] = by + off - ext;
    p[3][0] = bx + w; p[3][1] = by + off + ext;
    *xmin = Clamp16(std::max(p[0][0], 0));
    *xmax = Clamp16(std::min(p[2][0], cols - 1));
    // The slope decides which corners are topmost and lowest: 1 and 3 when the line descends, 2
    // and 0 otherwise.
    if (ay < by) {
      *ymin = Clamp16(std::max(p[1][1], 0));
      *ymax = Clamp16(std::min(p[3][1], rows - 1));
    } else {
      *ymin = Clamp16(std::max(p[2][1], 0));
      *ymax = Clamp16(std::min(p[0][1], rows - 1));
    }
  } else {
    *transposed = 0;
    if (by < ay) {
      std::swap(ax, bx);
      std::swap(ay, by);
      dx = -dx;
      dy = -dy;
    }
    const int32_t off = int32_t(dx * w / dy), ext = int32_t(w * len / dy);
    p[0][0] = ax - off - ext; p[0][1] = ay - w;
    p[1][0] = ax - off + ext; p[1][1] = ay - w;
    p[2][0] = bx + off + ext; p[2][1] = by + w;
    p[3][0] = bx + off - ext; p[3][1] = by + w;
    *ymin = Clamp16(std::max(p[0][1], 0));
    *ymax = Clamp16(std::min(p[2][1], rows - 1));
    if (ax < bx) {
      *xmin = Clamp16(std::max(p[0][0], 0));
      *xmax = Clamp16(std::min(p[2][0], cols - 1));
    } else {
      *xmin = Clamp16(std::max(p[3][0], 0));
      *xmax = Clamp16(std::min(p[1][0], cols - 1));
    }
  }
  for (int i = 0; i < 4; ++i) {
    corners[2 * i] = p[i][0];
    corners[2 * i + 1] = p[i][1];
  }
  rast_clip_window_set(0, 0, cols - 1, rows - 1);
  const int32_t n = rast_clip_polygon(corners, polygon, 4);
  // Turns column, row into the row, column order that build_arc_cut_polygon writes directly.
  for (int32_t i = 0; i <= n; ++i) std::swap(polygon[2 * i], polygon[2 * i + 1]);
}

// Encloses the widened arc between radii r - w and r + w, using corners of the outer circle's
// square instead of following the curve. The excess does no harm in SelectArcTPicture, which keeps
// only what also lies in the ring.
void build_arc_cut_polygon(const TPicture* picture, int16_t cx, int16_t cy, int16_t sx,
                           int16_t sy, int16_t ex, int16_t ey, int16_t* xmin, int16_t* ymin,
                           int16_t* xmax, int16_t* ymax, int16_t w, int16_t r,
                           int32_t* corners, int16_t* polygon) {
  const int32_t cols = int32_t(picture->columns), rows = int32_t(picture->rows);
  const int32_t ro = int32_t(r) + w;
  int16_t s1x = 0, s1y = 0, e1x = 0, e1y = 0;
  // The widened arc closes on itself, so the whole square is used, clipped by hand and ended by
  // the -1 pair the caller counts up to. A square wholly off the picture leaves a minimum above
  // its maximum, which the caller rejects.
  if (!modify_arc_end_points(cx, cy, sx, sy, ex, ey, &s1x, &s1y, &e1x, &e1y, w, r)) {
    const int32_t x0 = std::max(cx - ro, 0), y0 = std::max(cy - ro, 0);
    const int32_t xe = std::min(cx + ro, cols - 1), ye = std::min(cy + ro, rows - 1);
    const int32_t v[10] = {y0, x0, y0, xe, ye, xe, ye, x0, -1, -1};
    for (int i = 0; i < 10; ++i) polygon[i] = Clamp16(v[i]);
    *xmin = Clamp16(x0);
    *ymin = Clamp16(y0);
    *xmax = Clamp16(xe);
    *ymax = Clamp16(ye);
    return;
  }
  // Inner and outer ends and boxes.
  int16_t sinx = cx, siny = cy, einx = cx, einy = cy;
  // When w reaches r there is no inner circle: the inner ends and box stay at the centre and the
  // polygon becomes a sector.
  int32_t ibox[4] = {cx, cy, cx, cy};
  if (w < r) {
    modify_arc_radius(cx, cy, s1x, s1y, e1x, e1y, &sinx, &siny, &einx, &einy, r,
                      int16_t(r - w));
    min_max_arc(sinx, siny, einx, einy, cx, cy, &ibox[0], &ibox[1], &ibox[2], &ibox[3],
                int16_t(r - w));
  }
  int16_t soutx, souty, eoutx, eouty;
  modify_arc_radius(cx, cy, s1x, s1y, e1x, e1y, &soutx, &souty, &eoutx, &eouty, r,
                    Clamp16(ro));
  int32_t obox[4];
  min_max_arc(soutx, souty, eoutx, eouty, cx, cy, &obox[0], &obox[1], &obox[2], &obox[3],
              Clamp16(ro));
  *xmin = Clamp16(std::max(std::min(ibox[0], obox[0]), 0));
  *ymin = Clamp16(std::max(std::min(ibox[1], obox[1]), 0));
  *xmax = Clamp16(std::min(std::max(ibox[2], obox[2]), cols - 1));
  *ymax = Clamp16(std::min(std::max(ibox[3], obox[3]), rows - 1));

  // Square points (row, column) from near E_out round to near S_out.
  const int32_t T = cy - ro, Bo = cy + ro, L = cx - ro, R = cx + ro;
  const int32_t Sx = soutx, Sy = souty, Ex = eoutx, Ey = eouty;
  int32_t n = 0;
  auto put = [&](int32_t row, int32_t col) {
    corners[2 * n] = row;
    corners[2 * n + 1] = col;
    ++n;
  };
  const int qs = ArcQuadrant(Sx, Sy, cx, cy), qe = ArcQuadrant(Ex, Ey, cx, cy);
  // Goes from E back to S, adding the square's corners on the way. With both ends in one quadrant
  // a short arc needs a single corner, a nearly whole one five points. With the four ends below,
  // corners must hold nine pairs.
  switch (qs * 4 + qe) {
    case 0:
      if (Sx < Ex || Ey < Sy) {
        put(T, Ex); put(T, R); put(Bo, R); put(Bo, L); put(Sy, L);
      } else {
        put(Sy, Ex);
      }
      break;
    case 1: put(Ey, L); put(Sy, L); break;
    case 2: put(Ey, R); put(Bo, R); put(Bo, L); put(Sy, L); break;
    case 3: put(Bo, Ex); put(Bo, L); put(Sy, L); break;
    case 4: put(T, Ex); put(T, R); put(Bo, R); put(Bo, Sx); break;
    case 5:
      if (Ex < Sx || Ey < Sy) {
        put(Ey, L); put(T, L); put(T, R); put(Bo, R); put(Bo, Sx);
      } else {
        put(Ey, Sx);
      }
      break;
    case 6: put(Ey, R); put(Bo, R); put(Bo, Sx); break;
    case 7: put(Bo, Ex); put(Bo, Sx); break;
    case 8: put(T, Ex); put(T, Sx); break;
    case 9: put(Ey, L); put(T, L); put(T, Sx); break;
    case 10:
      if (Sx < Ex || Sy < Ey) {
        put(Ey, R); put(Bo, R); put(Bo, L); put(T, L); put(T, Sx);
      } else {
        put(Ey, Sx);
      }
      break;
    case 11: put(Bo, Ex); put(Bo, L); put(T, L); put(T, Sx); break;
    case 12: put(T, Ex); put(T, R); put(Sy, R); break;
    case 13: put(Ey, L); put(T, L); put(T, R); put(Sy, R); break;
    case 14: put(Ey, R); put(Sy, R); break;
    default:
      if (Ex < Sx || Sy < Ey) {
        put(Bo, Ex); put(Bo, L); put(T, L); put(T, R); put(Sy, R);
      } else {
        put(Sy, Ex);
      }
      break;
  }
  // The inner side is a straight chord between the inner ends; it lies within the inner disc, so
  // apart from rounding it takes nothing from the ring.
  put(Sy, Sx);
  put(siny, sinx);
  put(einy, einx);
  put(Ey, Ex);
  // The pairs are already row, column, so the window limits are given in that order too.
  rast_clip_window_set(0, 0, rows - 1, cols - 1);
  rast_clip_polygon(corners, polygon, n);
}

}  // extern "C"
