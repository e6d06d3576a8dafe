/*
 * kqut_optional.h - the utility libraries' calls (KQUT1 styles, KQUT4 paths and cells,
 * KQFL1 composite files, KQDIM dimensions, KQCPTXT texts, the element samples, the
 * model slots and the model type) in their optional form, for the layers that run with
 * or without the utilities' stand-in (platform/util): the dialogue's drawing areas, the
 * drawing manager's temporary drawings, cut and paste, the start-up, the block reset,
 * the transfer buffer. Each caller asks whether a call is there before it makes it. The
 * utilities' own declarations are in kq/kqut.h, kq/kqut_parts.h and kq/kqdim.h; the path
 * builder's optional form is kq/kqut_path_optional.h; the calls at the end are of
 * utilities no library of the set defines yet.
 */
#ifndef KQ_KQUT_OPTIONAL_H
#define KQ_KQUT_OPTIONAL_H

#include "kq/kqdim.h"
#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqut_parts.h"
#include "kq/kqut_path_optional.h"
#include "kq/md_slot.h"

KQ_OPTIONAL int32_t C_fkflcm_gtcmpmod(void);
KQ_OPTIONAL int32_t C_fkflcm_gtdtlary(int32_t op, int32_t* pair, int32_t* a, int32_t* b);
KQ_OPTIONAL int32_t C_fkflcm_stdtlary(int32_t op, int32_t* pair, int32_t* entry, int32_t n);
KQ_OPTIONAL int32_t C_cel_gtcelcnt(void);
KQ_OPTIONAL void C_cel_clcelinf(int32_t op, void* record);
KQ_OPTIONAL int32_t C_cel_adcelinf(const void* record);
KQ_OPTIONAL void C_cel_frcelall(void);
KQ_OPTIONAL int32_t kq_cel_fndcel(int32_t position);
KQ_OPTIONAL int32_t C_group_sbnxttmp(const int32_t* previous, int32_t* next);
KQ_OPTIONAL int32_t C_sgldbl_chgmdtyp(int32_t type);
KQ_OPTIONAL int32_t kq_md_valid(int32_t n);
KQ_OPTIONAL int32_t kq_elem_samples(const int32_t* e, double* out, int32_t max);
KQ_OPTIONAL int32_t kq_curve_range_points(int32_t sub_type, const int32_t* data, int32_t words, int32_t chords,
                                          double* points, int32_t room);
KQ_OPTIONAL int32_t kq_curve_spans(int32_t sub_type, int32_t words);
KQ_OPTIONAL int32_t C_utdim_gt5dimgt(const int32_t* element);
KQ_OPTIONAL int32_t C_styl2_gtinhert(int32_t which);
KQ_OPTIONAL void C_cptxt_brktxt(int32_t op, const int32_t* element, int32_t* a, double* layout, int32_t* c,
                                int32_t* n, char* text, int32_t* status);
KQ_OPTIONAL void C_cptxt_modtxt(int32_t op, const int32_t* element, int32_t* a, double* layout, int32_t* c,
                                int32_t* n, char* text, int32_t* status);

// Not defined yet by any library of the set: an absent call answers as its caller says.
// KQUT1: an element's line style (style, scale) and width (kind, third value, width),
// 0 when it has one; their changes.
KQ_OPTIONAL int32_t C_styl2_getstyl(const int32_t* element, int32_t* style, double* scale);
KQ_OPTIONAL int32_t C_styl2_chgstyl(const int32_t* element, int32_t style, double scale);
KQ_OPTIONAL int32_t C_styl2_chgwdth(const int32_t* element, int32_t kind, int32_t third, double width);
// KQUT4: the nesting depth and count limits of composite details (non-zero refuses).
KQ_OPTIONAL int32_t C_cel_ckdtnst(int32_t op, int32_t depth);
KQ_OPTIONAL int32_t C_cel_ckdtcnt(int32_t op, int32_t count);
// KQDIM: the dimension fix of an element.
KQ_OPTIONAL int32_t C_utdim_ansmod(const int32_t* element);

#endif
