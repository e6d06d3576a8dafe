// The prism's depth planes: the plane-edge arithmetic of a line seen edge-on in a side
// view, and the hinge and plane of one picked line from the views' frames.
#include <cmath>

#include "kq/kqut_analysis.h"
#include "kq/kqgp1.h"
#include "mass_dialogue.h"

int32_t C_fkan1_compute_s_z(const double* p1, const double* p2, const double* o, double* d, double* s, double* z) {
  if (p1 == nullptr || p2 == nullptr || d == nullptr) return 2;
  double len = 0.0;
  C_geom_v2norm(d, d, &len);
  if (!(len >= 5e-06)) return 2;  // also a length that is not a number
  if (std::fabs(1.0 - len) > 1e-05) return 3;
  const double v[2] = {p2[0] - p1[0], p2[1] - p1[1]};
  const double e = C_geom_v2dot(v, d);
  const double f = C_geom_v2cros(v, d);
  if (!(std::fabs(f) >= 0.0001)) return 1;
  if (o == nullptr || s == nullptr || z == nullptr) return 0;
  const double slope = e / f;
  const double w[2] = {p1[0] - o[0], p1[1] - o[1]};
  const double height = C_geom_v2dot(w, d) - C_geom_v2cros(w, d) * slope;
  if (!std::isfinite(slope) || !std::isfinite(height)) return 1;
  *s = slope;
  *z = height;
  return 0;
}

int32_t kq_mass_plane_of_line(const double* profdata, const double* sideframe, const double* sideaxis,
                              const double* e1, const double* e2, double* hinge, double* slope, double* offset) {
  // The hinge: the side view's normal in profile coordinates.
  const double zn[3] = {0.0, 0.0, 1.0};
  double nm[3], np[3];
  if (C_geom_t3dvc(3, sideframe, zn, nm) != 0 || C_geom_t3dvc(2, profdata, nm, np) != 0) return 3;
  // The line's end points in side-view axis coordinates.
  double p1[2], p2[2];
  if (C_geom_t2dpt(2, sideaxis, e1, p1) != 0 || C_geom_t2dpt(2, sideaxis, e2, p2) != 0) return 3;
  // The profile origin and normal in side-view coordinates.
  const double o0[3] = {0.0, 0.0, 0.0};
  double om[3], os[3], dm[3], ds[3];
  if (C_geom_t3dpt(3, profdata, o0, om) != 0 || C_geom_t3dpt(2, sideframe, om, os) != 0) return 3;
  if (C_geom_t3dvc(3, profdata, zn, dm) != 0 || C_geom_t3dvc(2, sideframe, dm, ds) != 0) return 3;
  double d[2] = {ds[0], ds[1]};
  double s = 0.0, z = 0.0;
  const int32_t r = C_fkan1_compute_s_z(p1, p2, os, d, &s, &z);
  if (r != 0) return r;
  hinge[0] = np[0];
  hinge[1] = np[1];
  *slope = s;
  *offset = z;
  return 0;
}

void kq_mass_order_planes(double* slopes, double* offsets) {
  if (offsets[1] < offsets[0]) {
    std::swap(offsets[0], offsets[1]);
    std::swap(slopes[0], slopes[1]);
  }
}
