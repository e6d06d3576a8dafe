/*
 * kqparts_struct.h - the part structure of KQPARTS1: part predicates, nesting walks
 * and the target part, part creation and erasure, shared descriptions, part numbers
 * and whole attribute records, contours, and the empty-part and illegal-move checks.
 *
 * Element pointers are two words (model number, 1-based header position) passed by
 * address; functions return a parts status code (kq::parts::Status) unless they say
 * otherwise. See src/kqparts1/parts/DESIGN.md ("Part structure").
 */
#ifndef KQ_KQPARTS_STRUCT_H
#define KQ_KQPARTS_STRUCT_H

#include <cstdint>

#include "kq/export.h"
#include "kq/kqparts_core.h"

namespace kq::parts {
// Part header data words.
constexpr int32_t kHdrPlacement = 24, kHdrModelHeader = 27, kHdrContour = 28, kHdrOwnElement = 29,
                  kHdrPartElement = 30;
constexpr int32_t kHeaderBlock = 33;     // block length of a part header (data words 0-30)
constexpr int32_t kMaxNestLevel = 100;   // depth limit of part nesting
constexpr int32_t kMaxContours = 50;
constexpr int32_t kColourBelowCurrent = 128, kColourElsewhere = 129;
}  // namespace kq::parts

extern "C" {
// ---- predicates ----
KQ_EXPORT int32_t C_parts_ckinpart(const int32_t* element, int32_t* part_element, int32_t* header);
KQ_EXPORT int32_t C_parts_ckinprt2(const int32_t* element, int32_t* part_element, int32_t* owner);
KQ_EXPORT int32_t C_parts_cktoprp(const int32_t* element);
KQ_EXPORT int32_t C_parts_ckpcurvd(const int32_t* part_element, int32_t* flag);
KQ_EXPORT int32_t C_parts_cknestpa(const int32_t* container, int32_t levels);
KQ_EXPORT int32_t C_parts_cknrefpa(const int32_t* element);
KQ_EXPORT int32_t C_parts_ckmarkpa(const int32_t* element);
KQ_EXPORT int32_t C_parts_ckshared(const int32_t* part_element);
KQ_EXPORT int32_t C_parts_ckeexist(const int32_t* part_element, int32_t* exists);
KQ_EXPORT int32_t C_parts_huntchk(int32_t mask, const int32_t* part_element);
KQ_EXPORT int32_t C_parts_gtzanaly(const int32_t* part_element, const int32_t* stop_header, double* height);
KQ_EXPORT int32_t C_parts_chgpaph(const int32_t* a, const int32_t* b);
KQ_EXPORT int32_t C_parts_clrcelpa(const int32_t* part_element, int32_t chain);

// ---- nesting walks and the target part ----
KQ_EXPORT int32_t C_parts_gtnestpa(int32_t mode, int32_t chain, const int32_t* start, int32_t limit);
KQ_EXPORT int32_t C_parts_gtnestp2(int32_t mode, int32_t model, int32_t limit);
KQ_EXPORT void C_parts_gttoppa(const int32_t* element, int32_t* out);
KQ_EXPORT void C_parts_settarpa(const int32_t* part_element);
KQ_EXPORT int32_t C_parts_gettarpa(int32_t model, int32_t* element);

// ---- creation and erasure ----
KQ_EXPORT int32_t C_parts_createph(int32_t mode, int32_t kind, const double* placement, int32_t* out);
KQ_EXPORT int32_t C_parts_createrd(int32_t* out);
KQ_EXPORT int32_t C_parts_erasepa(int32_t mode, const int32_t* part_element);
KQ_EXPORT void C_parts_eraseph(int32_t mode, const int32_t* header);
// A whole part in one step (header mode 1, then its part element in owner); the header
// is erased again when the part element cannot be made. For the host and tools.
KQ_EXPORT int32_t kq_parts_create(int32_t kind, const int32_t* owner, const double* placement, int32_t* header,
                                  int32_t* part_element);

// ---- descriptions ----
KQ_EXPORT int32_t C_parts_gtsameid(int32_t mask, int32_t n, const PartsPartId* id, const char* library,
                                   int32_t* part_element);
KQ_EXPORT int32_t C_parts_gtdesc(int32_t mode, const int32_t* part_element, PartsDescription* out);
KQ_EXPORT int32_t C_parts_stdesc(int32_t mode, const int32_t* part_element, PartsDescription record);

// ---- part numbers and whole attribute records ----
KQ_EXPORT int32_t C_parts_stpartid(int32_t mask, const int32_t* part_element, PartsPartId id);
KQ_EXPORT int32_t C_parts_getadta(int32_t mask, const int32_t* header, PartsAttributes* out, int32_t* out_mask);
KQ_EXPORT int32_t C_parts_setadta(int32_t mask, const int32_t* header, PartsAttributes record, int32_t* out_mask);

// ---- contours ----
KQ_EXPORT int32_t C_parts_ctcont(const int32_t* header, int32_t n, const int32_t* boundaries,
                                 const int32_t* outlines, const int32_t* values, int32_t* number);
// The polyline conversion of the converted path (null: the boundary tracing library's
// C_bnd_cvtlnspl when the process holds it); for tests and tools.
KQ_EXPORT void kq_parts_set_converter(int32_t (*convert)(const int32_t* curve, double* out));
KQ_EXPORT int32_t C_parts_gtcontsw(const int32_t* part_element, int32_t* out);
KQ_EXPORT int32_t C_parts_stcontsw(const int32_t* part_element, int32_t value);

// ---- empty-part and illegal-move checks ----
KQ_EXPORT int32_t C_parts_ckdoersp(const int32_t* part_element);
KQ_EXPORT int32_t C_parts_ilogmove(const int32_t* target, const int32_t* moved, int32_t* illegal);
}

// Shared inside KQPARTS1, not exported.
int32_t C_parts_createp(int32_t kind, const int32_t* header, const int32_t* owner, const double* placement,
                        int32_t* out);
void C_parts_eraserd(const int32_t* detail);
int32_t C_parts_movedesc(const int32_t* part_element);
int32_t C_parts_gtdesc_getdesc(const int32_t* part_element, PartsDescription* out);
int32_t C_parts_stdesc_setdesc(const int32_t* part_element, const PartsDescription& record);
int32_t C_parts_delcont(const int32_t* header, int32_t k);

#endif
