/*
 * kqarf.h - the boundary records of the area library stand-in (KQTY1), as the part
 * contours keep them (platform/util/boundary_records.cpp; layout in
 * platform/util/CURVES.md, "Boundary records").
 */
#ifndef KQ_KQARF_H
#define KQ_KQARF_H

#include <cstdint>

#include "kq/export.h"

extern "C" {
// Appends the record of boundary element `boundary` to the data of `contour` at data
// word *offset and advances *offset past it. For i = 0 the first word at *offset is
// left for the caller (the contour entry's first word). 0, 1 bad element or offset,
// 100 no room (nothing appended).
KQ_EXPORT int32_t C_arf_bndsto(const int32_t* contour, int32_t* offset, const int32_t* boundary, int32_t i,
                               int32_t value, const int32_t* part_element);
}

#endif
