// KQ2R01 host interface: the model's raster element, its pointer and its extents.
//
// The current model's raster element is found through its model header element 3140
// (data word 1 = the raster element's header position, in the header element's
// model). Extents are in model units: the pixel size is UNITS.upi (length units per
// inch) / the element's resolution; a resolution of 0 or less gives no extents (1), so
// the extents over all models skip that raster instead of handing on infinite values.
#include <cmath>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "src/kq2r01/host/raster_host.h"

extern "C" {

KQ_EXPORT int32_t C_raster_gtptr(int32_t* element) {
  if (element == nullptr) return 1;
  element[0] = element[1] = 0;
  int32_t header[2];
  if (C_meqry_getmdlh(KQ_GT_RASTER_HEADER, header) != 0) return 1;
  int32_t word = 0;
  if (C_mgqry_retrve_l(header, 1, 1, &word) != 0) return 1;
  const int32_t e[2] = {header[0], word};
  int32_t status = 1;
  C_mgqry_ptrchk(e, &status);
  if (status != 0) return 1;
  element[0] = e[0];
  element[1] = e[1];
  return 0;
}

KQ_EXPORT int32_t C_raster_gtrstrxy(const int32_t* element, double* xmin, double* xmax, double* ymin,
                                    double* ymax) {
  if (!xmin || !xmax || !ymin || !ymax) return 1;
  KqRasterElement r{};
  if (C_meqry_rstrget(element, &r) != 0) return 1;
  if (r.dpi <= 0) return 1;
  const double pixel = UNITS.mm_per_inch / r.dpi;
  const double x1 = r.x + r.pixels_x * pixel, y1 = r.y + r.pixels_y * pixel;
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(x1) || !std::isfinite(y1)) return 1;
  *xmin = r.x;
  *xmax = x1;
  *ymin = r.y;
  *ymax = y1;
  return 0;
}

KQ_EXPORT int32_t C_raster_gtmaxxy(double* xmin, double* xmax, double* ymin, double* ymax) {
  if (!xmin || !xmax || !ymin || !ymax) return 1;
  const int32_t current = MD.current;
  *xmin = *ymin = 1e20;
  *xmax = *ymax = -1e20;
  static int32_t list[1000];
  const int32_t n = C_mltmi_migtrv(list);
  bool merged = false;
  for (int32_t i = 0; i < n && i < 1000; ++i) {
    if (C_mltmi_micrnt(list[i]) != 0) continue;
    int32_t e[2];
    if (C_raster_gtptr(e) != 0 || C_mgrpl_elmsho(e) == 0) continue;
    double a, b, c, d;
    if (C_raster_gtrstrxy(e, &a, &b, &c, &d) != 0) continue;
    if (a < *xmin) *xmin = a;
    if (b > *xmax) *xmax = b;
    if (c < *ymin) *ymin = c;
    if (d > *ymax) *ymax = d;
    merged = true;
  }
  C_mltmi_micrnt(current);
  return merged ? 0 : 1;
}

}  // extern "C"
