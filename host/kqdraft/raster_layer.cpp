// kqdraft's raster layer. See raster_layer.h.
#include "host/kqdraft/raster_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kq/kqraster.h"
#include "platform/os/gdi.h"
#include "src/kq2r01/rast/rast.h"

namespace kq::draft {

bool raster_extents(double& x0, double& x1, double& y0, double& y1) {
  int32_t e[2] = {0, 0};
  return C_raster_gtptr(e) == 0 && C_raster_gtrstrxy(e, &x0, &x1, &y0, &y1) == 0;
}

RasterLayer raster_layer_of_current(int max_side) {
  RasterLayer layer;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (!raster_extents(x0, x1, y0, y1)) return layer;
  const double dx = x1 - x0, dy = y1 - y0;
  // Written as !(dx > 0) so that a NaN extent is refused along with zero and negative ones; the
  // finite test stops infinite ones before they reach the scaling.
  if (!(dx > 0) || !(dy > 0) || !std::isfinite(dx + dy) || max_side < 16) return layer;
  const double k = max_side / std::max(dx, dy);
  // Extents of 3200 by 800 with max_side 1600 give k = 0.5 and an area of 1600 by 400. A very thin
  // raster has its short side raised to 16 pixels, so the two axes may then differ in scale.
  const int32_t area[2] = {std::max<int32_t>(16, int32_t(std::lround(dx * k))),
                           std::max<int32_t>(16, int32_t(std::lround(dy * k)))};
  RBitmap bitmap{GetDC(0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), 0, 0, 0, 0};
  const double centre[2] = {(x0 + x1) / 2, (y0 + y1) / 2}, size[2] = {dx, dy};
  int32_t origin[2] = {0, 0}, out[2] = {0, 0};
  if (C_raster_to_bitmap(&bitmap, "MAIN", centre, size, 0, area, origin, out) != 0) return layer;
  int32_t w = 0, h = 0;
  // The pixels belong to the bitmap, so they must be copied before C_raster_bitmap_free below.
  const uint32_t* pixels = bitmap.bitmap != 0 ? gdistub_pixels(bitmap.bitmap, &w, &h) : nullptr;
  if (pixels != nullptr && w > 0 && h > 0) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int32_t r = 0; r < h; ++r) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
      for (int32_t c = 0; c < w; ++c) {
        const COLORREF p = pixels[size_t(r) * size_t(w) + size_t(c)];
        // A pixel nobody painted shows the background.
        line[c] = p == GDISTUB_SENTINEL ? qRgb(255, 255, 255) : qRgb(GetRValue(p), GetGValue(p), GetBValue(p));
      }
    }
    // The bitmap's top-left lies at (origin x, H - origin y - h) of the area, y down.
    const double ux = dx / area[0], uy = dy / area[1];
    layer.image = std::move(image);
    layer.x = x0 + origin[0] * ux;
    layer.y = y0 + origin[1] * uy;
    layer.w = w * ux;
    layer.h = h * uy;
  }
  C_raster_bitmap_free();
  return layer;
}

}  // namespace kq::draft
