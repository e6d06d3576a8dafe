// The body of revolution's axis and sweep: line values, the end-view test, the axis
// turned to the end view, the half turn and the sector between two end-view lines.
#include <cmath>
#include <utility>

#include "kq/kqgp1.h"
#include "kq/kqut_analysis.h"
#include "mass_dialogue.h"

int32_t kq_mass_line_values(const double* axis, const double* a, const double* b, double* out3) {
  double pa[2], pb[2];
  if (C_geom_t2dpt(2, axis, a, pa) != 0 || C_geom_t2dpt(2, axis, b, pb) != 0) return 1;
  const double n[2] = {pa[1] - pb[1], pb[0] - pa[0]};
  double u[2], len = 0.0;
  if (C_geom_v2norm(n, u, &len) != 0 || !(len > 0.0)) return 1;
  out3[0] = u[0];
  out3[1] = u[1];
  out3[2] = u[0] * pb[0] + u[1] * pb[1];
  return std::isfinite(out3[2]) ? 0 : 1;
}

bool kq_mass_end_view(const double* profdata, const double* endframe, const double* q1, const double* q2,
                      double* d) {
  const double zn[3] = {0.0, 0.0, 1.0};
  double nm[3], np[3];
  if (C_geom_t3dvc(3, endframe, zn, nm) != 0 || C_geom_t3dvc(2, profdata, nm, np) != 0) return false;
  double v[2] = {np[0], np[1]};
  if (C_fkan1_compute_s_z(q1, q2, nullptr, v, nullptr, nullptr) != 1) return false;
  d[0] = v[0];
  d[1] = v[1];
  return true;
}

void kq_mass_align_axis(double* axis3, const double* d) {
  const double a = d[1], b = -d[0];
  // The end view may look against the axis line's own direction: the normal then turns
  // over and c with it, so that the line stays where it was drawn.
  if (a * axis3[0] + b * axis3[1] < 0.0) axis3[2] = -axis3[2];
  axis3[0] = a;
  axis3[1] = b;
}

void kq_mass_half_turn(const double* line3, const double* p, const double* endaxis, double* theta, double* phi) {
  const double e = line3[0] * p[0] + line3[1] * p[1] - line3[2];
  const double angle = std::atan2(line3[1], line3[0]);
  *theta = M_PI;
  *phi = (e >= 0.0 ? angle : angle + M_PI) - std::atan2(endaxis[3], endaxis[2]);
}

int32_t kq_mass_sector(const double* line1, const double* line2, const double* p1, const double* p2,
                       const double* q, const double* endaxis, double* theta, double* phi) {
  double a1 = line1[0], b1 = line1[1];
  const double c1 = line1[2];
  double a2 = line2[0], b2 = line2[1];
  const double c2 = line2[2];
  const double det = a1 * b2 - a2 * b1;
  if (!(std::fabs(det) >= 1e-05)) return 1;
  const double ix = (b2 * c1 - b1 * c2) / det, iy = (a1 * c2 - a2 * c1) / det;
  // Each line's direction (b, -a) towards its own indicated point.
  if (b1 * (p1[0] - ix) - a1 * (p1[1] - iy) < 0.0) a1 = -a1, b1 = -b1;
  if (b2 * (p2[0] - ix) - a2 * (p2[1] - iy) < 0.0) a2 = -a2, b2 = -b2;
  const double qx = q[0] - ix, qy = q[1] - iy;
  const double d1 = a1 * qx + b1 * qy, d2 = a2 * qx + b2 * qy;
  if (d1 < 0.0 || d2 > 0.0) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  double angle2 = std::atan2(b2, a2);
  const double angle1 = std::atan2(b1, a1);
  while (angle2 < angle1) angle2 += 2.0 * M_PI;
  *theta = angle2 - angle1;
  *phi = (angle1 + angle2) / 2.0 - M_PI / 2.0 - std::atan2(endaxis[3], endaxis[2]);
  return 0;
}
