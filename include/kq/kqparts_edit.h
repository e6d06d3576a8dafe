/*
 * kqparts_edit.h - KQPARTS1 part display beside kqparts_nav.h (the one-walk show and
 * blank, contours, the temporary group into the sub-group, the last-set list, the
 * parametric import options) and the part edits (elements into and out of parts,
 * translation, parametric kind, set attributes, composites, hidden-line elements).
 *
 * Element pointers are two words (model, 1-based header position) passed by address;
 * results are parts status codes (kq::parts::Status) unless said otherwise.
 */
#ifndef KQ_KQPARTS_EDIT_H
#define KQ_KQPARTS_EDIT_H

#include <cstdint>

#include "kq/export.h"

extern "C" {
// ---- display ----
// mode 1/3 show, 2/4 blank (1 and 2 repaint the window); one walk below the part.
KQ_EXPORT int32_t C_parts_shopart(int32_t mode, const int32_t* part_element);
// Contours: show one (2022 without a contour), blank one, draw all member by member
// (global value 10 the member drawn), blank all, redraw lines, circles and curves.
KQ_EXPORT int32_t C_parts_shocnt(const int32_t* header);
KQ_EXPORT int32_t C_parts_resetcnt(const int32_t* header);
KQ_EXPORT int32_t C_parts_shocntal(void);
KQ_EXPORT int32_t C_parts_rstcntal(void);
KQ_EXPORT int32_t C_parts_shcntorg(void);
// The temporary group into the sub-group; the last-set list shown (1) or blanked (2).
KQ_EXPORT int32_t C_parts_cpysbtmp(void);
KQ_EXPORT int32_t C_parts_lstnxssr(int32_t mode);
// Parametric import options on an imported part element.
KQ_EXPORT int32_t C_parts_dimnsho(const int32_t* part_element);
KQ_EXPORT int32_t C_parts_strip(const int32_t* part_element);
KQ_EXPORT int32_t C_parts_notable(const int32_t* part_element);

// ---- elements into and out of parts ----
// mode 2 without show handling; element in: the element, out: its copy.
KQ_EXPORT int32_t C_parts_addelem(int32_t mode, const int32_t* part_element, int32_t* element);
KQ_EXPORT int32_t C_parts_rmelem(int32_t mode, const int32_t* part_element, int32_t* element);

// ---- moving and reshaping ----
// move_a and move_b: placements (five doubles each) for the store's transformation 2.
KQ_EXPORT int32_t C_parts_translpa(const int32_t* part_element, const double* move_a, const double* move_b,
                                   int32_t* out);
KQ_EXPORT int32_t C_parts_chparmpa(const int32_t* part_element);
KQ_EXPORT int32_t C_parts_chparmvw(const int32_t* element);
KQ_EXPORT int32_t C_parts_rmsetatr(const int32_t* element);
KQ_EXPORT void C_parts_delspl(const int32_t* composite, int32_t* status);
KQ_EXPORT void C_parts_rmparthd(void);
}

#endif
