// KQ2R01 host interface: the host's commands on the edit view's raster and the
// reference views, each a thin wrapper over the command layer (src/kq2r01/qsr/).
//
// Paths and the work folder come in drive form and are resolved through the drive map
// (kq_os_linux_path) before the command layer opens them; a path the map refuses is
// handed on as a missing one (load 22102, save 1, view 51102), a refused work folder
// gives 11111. Command numbers started here: 221 load, 222 save, 241 unload.
#include "platform/os/sys.h"
#include "src/kq2r01/geom/geom.h"
#include "src/kq2r01/host/raster_host.h"
#include "src/kq2r01/qsr/qsr.h"
#include "src/kq2r01/rast/rast.h"

namespace {

// The Linux path of a drive-form path, or null when there is none.
const char* resolved(const char* path, char (&out)[4096]) {
  if (path == nullptr) return nullptr;
  return kq_os_linux_path(path, out, sizeof out) == 0 ? out : nullptr;
}

}  // namespace

extern "C" {

KQ_EXPORT int32_t C_raster_initial(int32_t command) { return qsr_initial(command); }

KQ_EXPORT int32_t C_raster_load(const char* path, const double point[2], double scale, double units_per_inch,
                                const char* work_folder) {
  if (qsr_max_info(nullptr, nullptr, nullptr, nullptr) == 0) return 0;  // one is loaded
  char folder[4096], file[4096];
  const char* dir = resolved(work_folder, folder);
  if (qsrCheckEditViewID() != 0) return 4;
  if (dir == nullptr) return 11111;
  if (!(units_per_inch > 0)) return 22104;
  if (const int r = qsr_rast_env(25.4 / units_per_inch, dir)) return r;
  if (const int r = qsr_initial(221)) return r;
  const GeomPoint corner{point ? point[0] : 0.0, point ? point[1] : 0.0};
  return qsr_load_f(resolved(path, file), point ? &corner : nullptr, scale);
}

KQ_EXPORT int16_t C_raster_save_f(const char* path) {
  char file[4096];
  qsr_initial(222);
  return qsr_save_f(resolved(path, file)) == 0 ? 0 : 1;
}

KQ_EXPORT int32_t C_raster_unload(void) {
  if (const int r = qsr_max_info(nullptr, nullptr, nullptr, nullptr)) return r;
  qsr_initial(241);
  return qsr_clear();
}

KQ_EXPORT int32_t C_raster_to_bitmap(RBitmap* bitmap, const char* part, const double centre[2], const double size[2],
                                     double angle, const int32_t bitmap_size[2], int32_t origin_out[2],
                                     int32_t size_out[2]) {
  const GeomPoint c{centre ? centre[0] : 0.0, centre ? centre[1] : 0.0};
  return qsr_to_bitmap(bitmap, part, centre ? &c : nullptr, size, angle, bitmap_size, origin_out, size_out);
}

KQ_EXPORT int32_t C_raster_bitmap_free(void) { return qsr_bitmap_free(); }

KQ_EXPORT int32_t C_raster_view_open(const char* path, const double point[2], double scale, const int32_t fit[2],
                                     const char* read_keyword, int32_t* view) {
  char file[4096];
  const GeomPoint corner{point ? point[0] : 0.0, point ? point[1] : 0.0};
  return qsr_view_open(resolved(path, file), point ? &corner : nullptr, scale, fit, read_keyword, view);
}

KQ_EXPORT int32_t C_raster_view_close(int32_t view) { return qsr_view_close(view); }

KQ_EXPORT int32_t C_raster_view_all_bitmap(int32_t view, RBitmap* bitmap, const int32_t bitmap_size[2],
                                           int32_t size_out[2]) {
  return qsr_view_all_bitmap(view, bitmap, bitmap_size, size_out);
}

KQ_EXPORT int32_t C_raster_view_bitmap_free(int32_t view) { return qsr_view_bitmap_free(view); }

KQ_EXPORT int16_t C_raster_cut_f(void) { return 0; }

KQ_EXPORT int32_t C_raster_max_info(void) { return 0; }

}  // extern "C"
