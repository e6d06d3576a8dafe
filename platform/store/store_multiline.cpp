// C_meqry_mlmkln: the segment of a multi-line (type 21) nearest a point, as the line form
// (a, b, c, s1, s2) of its two end points. A multi-line's data are its point count
// (double 0) and its points from double 1; the count is taken no further than the
// points the data hold. Segments of coinciding points have no line and are passed over.
#include <cmath>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqvmi.h"

KQ_EXPORT void C_meqry_mlmkln(int32_t mode, const int32_t* multi_line, const double* point, int32_t* segment,
                              double* line, int32_t* status) {
  int32_t st = 1;
  if (segment) *segment = 0;
  int32_t ok = 1;
  if (mode == 1 && multi_line != nullptr && point != nullptr && line != nullptr &&
      std::isfinite(point[0]) && std::isfinite(point[1]) && (C_mgqry_ptrchk(multi_line, &ok), ok == 0) &&
      C_mgqry_getgt(multi_line) == 21) {
    st = 2;
    const int32_t held = C_mgqry_getdleng(multi_line) / 2;
    double c = 0;
    if (held >= 1 && C_mgqry_retrve(multi_line, 1, 0, &c) == 0 && std::isfinite(c) && c >= 2) {
      const auto n = static_cast<int32_t>(std::min(std::trunc(c), static_cast<double>((held - 1) / 2)));
      std::vector<double> p(2 * static_cast<size_t>(std::max(n, 0)));
      if (n >= 2 && C_mgqry_retrve(multi_line, 2 * n, 1, p.data()) == 0) {
        double best = INFINITY;
        int32_t at = 0;
        for (int32_t k = 0; k + 1 < n; ++k) {
          const double ax = p[2 * k], ay = p[2 * k + 1], bx = p[2 * k + 2], by = p[2 * k + 3];
          const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
          if (!(l2 > 0) || !std::isfinite(l2)) continue;
          double t = ((point[0] - ax) * dx + (point[1] - ay) * dy) / l2;
          t = std::fmin(1.0, std::fmax(0.0, t));
          const double d = std::hypot(point[0] - ax - t * dx, point[1] - ay - t * dy);
          if (d < best) {
            best = d;
            at = k;
          }
        }
        int32_t lst = 1;
        if (std::isfinite(best)) C_geom_ptlpt(&p[2 * at], &p[2 * at + 2], line, &lst);
        if (lst == 0) {
          st = 0;
          if (segment) *segment = at + 1;
        }
      }
    }
  }
  if (status) *status = st;
}
