/*
 * kqraster.h - the 23 entries KQ2R01 exports to the drafting host: the raster work-file
 * table and work files, the model's raster element, and the host's commands on the
 * raster held for editing (the edit view) and on the read-only reference views.
 *
 * Work-file results: 0 done, 1 not listed / nothing found, 2 no free name or the work
 * file cannot be made or listed, 3 reading or writing a work file failed, 4 an
 * application-data call failed or the data is empty. Command results are the command
 * layer's (src/kq2r01/qsr/DESIGN.md): 0 done, 1 no raster, 4 the edit view is not
 * current, 6 a bitmap is out, else command number x 100 + detail.
 *
 * Paths are drive-form ("V1:\KTOLVA\KQWK0000.RST"), resolved through the drive map; a
 * path the map refuses is treated as a missing one. Bitmap records are the editing
 * interface's RBitmap (eight 32-bit fields); an origin handed out with a bitmap counts
 * its y from the BOTTOM of the requested area, so a host blitting into a y-down canvas
 * of height H puts the bitmap's top-left at (origin x, H - origin y - height). A bitmap
 * of width or height 0 is nothing to blit.
 */
#ifndef KQ_KQRASTER_H
#define KQ_KQRASTER_H

#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the work-file table and the work files ---- */
/* op 0 reset, 1 the model's path into name (50 bytes), 2 list model with path name
 * (2 when the table is full or the path is over 49 characters), 3 remove, 4 the raster
 * model into *model, 5 set it; other ops do nothing. 0, or 2 for a refused op 2. */
KQ_EXPORT int32_t C_raster_kqrstr(int16_t op, int32_t* model, char* name);
KQ_EXPORT int32_t C_raster_crtworkfile2(int32_t model);
KQ_EXPORT int32_t C_raster_delworkfile(int32_t model);
KQ_EXPORT int32_t C_raster_delallfile(void);
KQ_EXPORT int32_t C_raster_rstrcpy(int32_t new_model, int32_t source_model);
KQ_EXPORT int32_t C_raster_rstrclos(int32_t model);
KQ_EXPORT int32_t C_raster_rstrread(int32_t flag, int32_t model, int32_t k1, int32_t k2, int32_t k3, int32_t k4,
                                    const char* name);
KQ_EXPORT int32_t C_raster_rstrwrit(int32_t flag, int32_t model, int32_t k1, int32_t k2, int32_t k3, int32_t k4,
                                    const char* name);
/* ---- the model's raster element ---- */
KQ_EXPORT int32_t C_raster_gtptr(int32_t* element);
KQ_EXPORT int32_t C_raster_gtrstrxy(const int32_t* element, double* xmin, double* xmax, double* ymin, double* ymax);
KQ_EXPORT int32_t C_raster_gtmaxxy(double* xmin, double* xmax, double* ymin, double* ymax);

/* ---- host commands ---- */
struct RBitmap;
KQ_EXPORT int32_t C_raster_initial(int32_t command);
KQ_EXPORT int32_t C_raster_load(const char* path, const double point[2], double scale, double units_per_inch,
                                const char* work_folder);
KQ_EXPORT int16_t C_raster_save_f(const char* path);
KQ_EXPORT int32_t C_raster_unload(void);
KQ_EXPORT int32_t C_raster_to_bitmap(struct RBitmap* bitmap, const char* part, const double centre[2],
                                     const double size[2], double angle, const int32_t bitmap_size[2],
                                     int32_t origin_out[2], int32_t size_out[2]);
KQ_EXPORT int32_t C_raster_bitmap_free(void);
KQ_EXPORT int32_t C_raster_view_open(const char* path, const double point[2], double scale, const int32_t fit[2],
                                     const char* read_keyword, int32_t* view);
KQ_EXPORT int32_t C_raster_view_close(int32_t view);
KQ_EXPORT int32_t C_raster_view_all_bitmap(int32_t view, struct RBitmap* bitmap, const int32_t bitmap_size[2],
                                           int32_t size_out[2]);
KQ_EXPORT int32_t C_raster_view_bitmap_free(int32_t view);
KQ_EXPORT int16_t C_raster_cut_f(void);
KQ_EXPORT int32_t C_raster_max_info(void);

#ifdef __cplusplus
}
#endif

#endif
