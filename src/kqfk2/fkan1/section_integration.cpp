// Section property integration: the boundary walk of a region, the segment accumulator
// (exact polygon integrals, or line integrals times the wall thickness), the region's
// centroid and centroidal moments, and the combination of the regions by the
// parallel-axis theorem with the principal axes and radii of gyration of the totals.
//   chk_bound, C_fkan1_sect, C_fkan1_prop, kq_section_reset, kq_section_region_start,
//   kq_section_clear_accumulator
// Every value lives in SCTON; nothing is allocated.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

constexpr int kAreaSums = 6;  // area, x, y, x^2, x y, y^2 (the third-order slots stay 0)

double& vertex_x() { return SCTON.results[0]; }
double& vertex_y() { return SCTON.results[1]; }
double& byte320() { return SCTON.results[2]; }  // thickness while walked, |factor| at the close

void clear_sums() {
  for (double& s : SCTON.elmsum) s = 0.0;
  for (double& s : SCTON.regsum) s = 0.0;
}

// The six sums of the segment (x0, y0) -> (x1, y1).
void add_segment(bool thin, double x0, double y0, double x1, double y1) {
  const double sx = x0 + x1, sy = y0 + y1;
  const double q = x0 * y0 + x1 * y1;
  const double x2 = x0 * x0 + x1 * x1, y2 = y0 * y0 + y1 * y1;
  double w, d1, d2;
  if (thin) {
    w = std::hypot(x1 - x0, y1 - y0) * SCTON.thick;
    d1 = 2.0, d2 = 3.0;
  } else {
    w = (x0 * y1 - x1 * y0) / 2.0;
    d1 = 3.0, d2 = 6.0;
  }
  double* e = SCTON.elmsum;
  e[0] += w;
  e[1] += sx * w / d1;
  e[2] += sy * w / d1;
  e[3] += (x0 * x1 + x2) * w / d2;
  e[4] += (sx * sy + q) * w / (2.0 * d2);
  e[5] += (y0 * y1 + y2) * w / d2;
}

// Centroid and centroidal moments of the region sums into the results.
void finish_region() {
  double* s = SCTON.regsum;
  if (s[0] < 0.0) {
    for (int i = 0; i < 10; ++i) s[i] = -s[i];
  } else if (s[0] == 0.0) {
    SCTON.segmode = -1;
    clear_sums();
    return;
  }
  double* r = SCTON.results;
  const double s0 = s[0], sx = s[1], sy = s[2], sxx = s[3], sxy = s[4], syy = s[5];
  r[0] = s0;
  r[1] = sx / s0;
  r[2] = sy / s0;
  r[3] = sxx - sx * r[1];
  r[4] = sxy - r[2] * sx;
  r[5] = syy - r[2] * sy;
  // The moments stay as computed: a moment is a fourth power of a length, so no length
  // tolerance bounds it (a section of 0.3 x 0.3 drawn in metres has 6.75e-4). Only a
  // product that is rounding beside the two moments (a billionth of their sum) is 0, so
  // that a symmetric section keeps its axes exactly at any scale.
  if (std::fabs(r[4]) <= 1e-9 * (std::fabs(r[3]) + std::fabs(r[5]))) r[4] = 0.0;
  clear_sums();
}

// The radius of gyration of a moment over an area of at least 1e-05: a moment that
// rounding left below 0 (a wall along the axis) gives 0, the moment itself unchanged.
double gyration(double moment, double area) { return moment > 0.0 ? std::sqrt(moment / area) : 0.0; }

// Principal angle, principal moments and radii of gyration of the totals.
void principal_axes() {
  const double ix = SCTON.totixx, iy = SCTON.totiyy, p = SCTON.totixy;
  double theta;
  // Moments within 0.1 % of each other count as equal: every direction is principal and
  // the angle is 45 degrees. The test is relative only: an absolute bound on moments
  // (fourth powers of a length) would turn the axes of every section drawn in metres.
  if (std::fabs(std::fabs(ix) - std::fabs(iy)) <= 0.001 * std::fabs(ix))
    theta = std::atan(1.0);
  else
    theta = std::atan(2.0 * p / (iy - ix)) / 2.0;
  const double c = std::cos(theta), s = std::sin(theta), s2 = std::sin(2.0 * theta);
  SCTON.totipx = c * c * ix + s * s * iy - s2 * p;
  SCTON.totipy = s * s * ix + c * c * iy + s2 * p;
  SCTON.totang = theta * 57.29577951308232;
  const double a = SCTON.totarea;
  if (a < 1e-05) {
    SCTON.totrx = SCTON.totry = SCTON.totrpy = SCTON.totrpx = 0.0;
    return;
  }
  SCTON.totrx = gyration(SCTON.totixx, a);
  SCTON.totry = gyration(SCTON.totiyy, a);
  SCTON.totrpy = gyration(SCTON.totipy, a);
  SCTON.totrpx = gyration(SCTON.totipx, a);
}

void clear_totals() {
  SCTON.totarea = SCTON.totxbar = SCTON.totybar = 0.0;
  SCTON.totixy = SCTON.totixx = SCTON.totiyy = 0.0;
  SCTON.totang = SCTON.totipx = SCTON.totipy = SCTON.d232 = 0.0;
  SCTON.totrx = SCTON.totry = SCTON.totrpy = SCTON.totrpx = SCTON.totlen = 0.0;
}

// The totals into the 14 results.
void totals_into_results(double perimeter) {
  double* r = SCTON.results;
  r[0] = SCTON.totarea;
  r[1] = SCTON.totxbar;
  r[2] = SCTON.totybar;
  r[3] = SCTON.totiyy;
  r[4] = SCTON.totixy;
  r[5] = SCTON.totixx;
  r[6] = SCTON.totry;
  r[7] = SCTON.totrx;
  r[8] = SCTON.totang;
  r[9] = SCTON.totipy;
  r[10] = SCTON.totipx;
  r[11] = SCTON.totrpy;
  r[12] = SCTON.totrpx;
  r[13] = perimeter;
}

// The region just finished (results) into the totals.
void combine(double perimeter, int32_t* flag) {
  double* r = SCTON.results;
  if (SCTON.wtfact < 0.0) {
    r[0] = -r[0];
    r[3] = -r[3];
    r[4] = -r[4];
    r[5] = -r[5];
  }
  if (SCTON.totstart == 0) {
    clear_totals();
    SCTON.totstart = 1;
  }
  const double a = r[0], xr = r[1], yr = r[2], iyr = r[3], ixyr = r[4], ixr = r[5];
  std::memset(SCTON.b + 296, 0, 608 - 296);
  SCTON.step = 5;
  const double at = SCTON.totarea, an = at + a;
  if (an > 0.01 * UNITS.lentol) {
    const double xt = SCTON.totxbar, yt = SCTON.totybar;
    const double xn = (xr * a + xt * at) / an, yn = (yr * a + yt * at) / an;
    SCTON.totixy = a * xr * yr + at * xt * yt + SCTON.totixy + ixyr - xn * yn * an;
    SCTON.totixx = a * yr * yr + at * yt * yt + SCTON.totixx + ixr - yn * yn * an;
    SCTON.totiyy = a * xr * xr + at * xt * xt + SCTON.totiyy + iyr - xn * xn * an;
    SCTON.totarea = an;
    SCTON.totxbar = xn;
    SCTON.totybar = yn;
    principal_axes();
  }
  totals_into_results(perimeter);
  if (!(an > 1e-05)) {
    SCTON.step = 0;
    SCTON.segmode = -1;
    if (flag != nullptr) *flag = 0;
  }
}

// Model point to axis coordinates.
void to_axis(const double* axis, double* p) { C_geom_t2dpt(2, axis, p, p); }

}  // namespace

void kq_section_reset() {
  SCTON.totstart = 0;
  kq_section_clear_accumulator();
  SCTON.regno = 0;
  for (double& m : SCTON.moduli) m = 0.0;
  const double keep = SCTON.d232;
  clear_totals();
  SCTON.d232 = keep;
  SCTON.wtfact = 1.0;
}

void kq_section_region_start() {
  SCTON.step = 0;
  std::memset(SCTON.b + 296, 0, 416 - 296);
}

void kq_section_interim_results(double perimeter) {
  if (SCTON.totstart == 0) {
    std::memset(SCTON.results, 0, sizeof SCTON.results);
    SCTON.results[13] = perimeter;
    return;
  }
  totals_into_results(perimeter);
  SCTON.results[1] += SCTON.refpt[0];
  SCTON.results[2] += SCTON.refpt[1];
}

void kq_section_clear_accumulator() { std::memset(SCTON.b + 416, 0, 608 - 416); }

void C_fkan1_prop() {
  bool started = SCTON.segstate % 10 != 0;
  bool thin = SCTON.segstate / 10 != 0;
  const int32_t mode = SCTON.segmode;
  const double px = vertex_x(), py = vertex_y();
  bool finish = false;
  if (!started) {
    if (mode == 0) {
      SCTON.prevpt[0] = px;
      SCTON.prevpt[1] = py;
      started = true;
      SCTON.thick = byte320();
      thin = SCTON.thick > 0.001;
    } else if (mode == 3) {
      finish = true;
    }
  } else {
    add_segment(thin, SCTON.prevpt[0], SCTON.prevpt[1], px, py);
    SCTON.prevpt[0] = px;
    SCTON.prevpt[1] = py;
    if (mode == 3) {
      const double factor = byte320();
      if (factor != 0.0)
        for (int i = 0; i < 10; ++i) SCTON.elmsum[i] *= factor;
      thin = started = false;
      for (int i = 0; i < 10; ++i) {
        SCTON.regsum[i] += SCTON.elmsum[i];
        SCTON.elmsum[i] = 0.0;
      }
      finish = true;
    }
  }
  if (finish) finish_region();
  SCTON.segstate = 10 * (thin ? 1 : 0) + (started ? 1 : 0);
}

void C_fkan1_sect(double perimeter, int32_t* flag) {
  if (flag == nullptr || *flag != 3) C_fkan1_prop();
  if (SCTON.segmode < 3) return;
  combine(perimeter, flag);
}

int32_t kq_boundary_walk(const double* axis, int32_t n, const int32_t* copies, const int32_t* directions,
                         const BoundaryVisit& visit, double* start, double* last) {
  double run[2] = {0.0, 0.0};
  C_bnd_getendp(copies, directions[0], run);
  to_axis(axis, run);
  start[0] = run[0], start[1] = run[1];
  double far[2] = {run[0], run[1]};
  for (int32_t i = 0; i < n; ++i) {
    const int32_t* e = copies + 2 * i;
    if (i > 0) run[0] = far[0], run[1] = far[1];
    int32_t gt = 0, sgt = 0, show = 0, length = 0;
    C_mgqry_gethdr(e, &gt, &sgt, &show, &length);
    if (gt != 2 && gt != 3 && gt != 15) return -1;
    double s[2], t[2], a[2], b[2];
    int32_t st = 1;
    C_mgqry_endpts(e, s, t, a, b, &st);
    if (st != 0) return -1;
    to_axis(axis, s);
    to_axis(axis, t);
    int32_t which = 1;
    C_geom_nearpt(s, t, run, &which);
    int32_t direction = 1;
    if (which == 2) {
      direction = 0;
      far[0] = s[0], far[1] = s[1];
      s[0] = t[0], s[1] = t[1];
    } else {
      far[0] = t[0], far[1] = t[1];
    }
    visit(e, gt, s, direction);
  }
  last[0] = far[0], last[1] = far[1];
  return 0;
}

int32_t chk_bound(const double* axis, int32_t n, const int32_t* copies, const int32_t* directions,
                  double perimeter, double* vertex, int32_t* flag) {
  // A walk never continues what an earlier (failed) walk left in the accumulator.
  kq_section_clear_accumulator();
  if (n <= 0 || copies == nullptr || directions == nullptr || vertex == nullptr) return 0;
  const bool first_region = SCTON.totstart == 0;
  const auto visit = [&](const int32_t* e, int32_t gt, const double* s, int32_t direction) {
    vertex[0] = s[0] - SCTON.refpt[0];
    vertex[1] = s[1] - SCTON.refpt[1];
    if (gt == 2) {
      SCTON.segmode = 0;
      C_fkan1_sect(perimeter, flag);
    } else if (gt == 3) {
      C_fkan1_crclcl(e, axis, direction, perimeter, flag);
    } else {
      C_fkan1_pigeon(e, axis, direction, perimeter, flag);
    }
  };
  // The reference point is the loop's start of the first region: placed before the
  // first copy is visited.
  double start[2], far[2];
  double first[2] = {0.0, 0.0};
  C_bnd_getendp(copies, directions[0], first);
  to_axis(axis, first);
  if (first_region) SCTON.refpt[0] = first[0], SCTON.refpt[1] = first[1];
  if (kq_boundary_walk(axis, n, copies, directions, visit, start, far) != 0) return -1;
  vertex[0] = far[0] - SCTON.refpt[0];
  vertex[1] = far[1] - SCTON.refpt[1];
  return 0;
}
