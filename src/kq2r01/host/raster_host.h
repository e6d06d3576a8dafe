// KQ2R01 host interface: the calls of the work-file table that only the host interface
// itself makes (not exported), and what its files share.
#ifndef KQ_SRC_KQ2R01_HOST_RASTER_HOST_H
#define KQ_SRC_KQ2R01_HOST_RASTER_HOST_H

#include <cstdint>

#include "kq/kqraster.h"

extern "C" {
// op 1: the model's handle (0), 1 when not listed; op 2: store it (listing the model
// with an empty path when not listed; 2 when the table is full); other ops 1.
int32_t C_raster_kqrstrfh(int16_t op, int32_t model, int32_t* handle);
// The first free work-file name, taken by creating its file (50 bytes of room); 0, or
// 1 when none is free or the path is over 49 characters.
int32_t C_raster_wkfilenm(char* path);
int32_t C_raster_crtworkfile1(int32_t flag, int32_t model, int32_t k1, int32_t k2, int32_t k3, int32_t k4,
                              const char* name, int32_t datakey);
int32_t C_raster_crtapldata(int32_t flag, int32_t model, int32_t k1, int32_t k2, int32_t k3, int32_t k4,
                            const char* name, int32_t datakey);
}

namespace kq2r01::host {
constexpr int kEntries = 50;
constexpr int kPathBytes = 50;   // a path of at most 49 characters and its terminator
constexpr int kPiece = 16384;
// The entry of the model, or -1.
int entry_of(int32_t model);
// Lists the model's new work file (path, open handle). A model already listed has its
// old work file closed and deleted and its entry takes the new path and handle in
// place; otherwise a new entry is appended. 0, or 2 (the table is full or the path is
// over 49 characters; nothing changed, the new file is the caller's).
int32_t list_work_file(int32_t model, const char* path, int32_t handle);
}  // namespace kq2r01::host

#endif
