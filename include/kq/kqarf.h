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
// An element that cannot be held gives 1.
KQ_EXPORT int32_t C_arf_bndsto(const int32_t* contour, int32_t* offset, const int32_t* boundary, int32_t i,
                               int32_t value, const int32_t* part_element);
// The words of the segment C_arf_bndsto stores for `element` with `value`, written to
// out when they fit in `room`; 0 for an element a contour cannot hold (not a line, arc,
// curve or multi-line, or an offset curve without its base).
KQ_EXPORT int32_t kq_arf_segment(const int32_t* element, int32_t value, int32_t* out, int32_t room);
}

// The hatch patterns of the area library, which no library of the set defines yet: in
// their optional form, each caller asking whether a call is there (an absent one: no
// pattern, nothing made). The pattern number of a hatch element; the definition pair and
// status of pattern `number`; a user pattern block made of `words` of data under `name`;
// the number of a new or an existing pattern name; whether system pattern `number` needs
// an element; the block of system pattern `number`; a pattern set into element type gt;
// a pattern renamed for an element.
KQ_OPTIONAL int32_t C_arf_getpatno(const int32_t* element);
KQ_OPTIONAL void C_arf_chkpat2(int32_t number, int32_t* definition, int32_t* status);
KQ_OPTIONAL int32_t C_arf_mkupblk2(int32_t words, const int32_t* data, const char* name, int32_t* out);
KQ_OPTIONAL int32_t C_arf_chknpat(const char* name, int32_t* number);
KQ_OPTIONAL int32_t C_arf_chkpname(const char* name, int32_t* number);
KQ_OPTIONAL int32_t C_arf_chkpat(int32_t number);
KQ_OPTIONAL int32_t C_arf_mkspblk(int32_t number, int32_t* block);
KQ_OPTIONAL void C_arfl_ptstelm(int32_t gt, const int32_t* block, int32_t count, int32_t* pattern);
KQ_OPTIONAL int32_t C_arf_chgpnum(const char* name, const int32_t* element);

#endif
