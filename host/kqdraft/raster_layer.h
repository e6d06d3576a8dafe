// kqdraft's raster layer: the raster picture of the current model as the raster
// library displays it, drawn beneath the drawing.
//
// The picture comes through the display path the raster library gives a host: the
// library draws the model window of the raster element's extents into a
// memory bitmap of the graphics stand-in (C_raster_to_bitmap, part "MAIN", on the
// screen context: black on white, red highlight), the window copies its pixels
// (gdistub_pixels) and gives the bitmap back at once (C_raster_bitmap_free), so no
// bitmap stays out between two refreshes. The bitmap's place in the requested area
// counts its y from the bottom of the area (kq/kqraster.h); the layer keeps the
// picture with the model rectangle it covers. With no raster loaded, a bitmap already
// out (a session's host-to-bitmap not yet freed) or any refusal, the layer is empty.
#ifndef KQ_HOST_KQDRAFT_RASTER_LAYER_H
#define KQ_HOST_KQDRAFT_RASTER_LAYER_H

#include <QImage>
#include <QRectF>

namespace kq::draft {

struct RasterLayer {
  QImage image;
  // The model rectangle the image covers: left, bottom, width, height (y upwards).
  double x = 0, y = 0, w = 0, h = 0;
};

// The extents of the current model's raster element (C_raster_gtptr,
// C_raster_gtrstrxy); false when it has none (or none of a known size).
bool raster_extents(double& x0, double& x1, double& y0, double& y1);

// The raster picture displayed for the current model, its longer side at most
// max_side pixels.
RasterLayer raster_layer_of_current(int max_side = 1600);

}  // namespace kq::draft

#endif
