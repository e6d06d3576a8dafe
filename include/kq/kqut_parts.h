/*
 * kqut_parts.h - utility-layer calls the part edits and the parametric import options
 * ask (platform/util/style_inherit.cpp, parametric_marks.cpp): the style-inheritance
 * switches, the text-cache abort of a moved text and the least of the parametric
 * library (a constraint mark per element, set by tests and tools, and one constraint
 * table element per model).
 */
#ifndef KQ_KQUT_PARTS_H
#define KQ_KQUT_PARTS_H

#include <cstdint>

#include "kq/export.h"

extern "C" {
// Style-inheritance switches 0..4, 1 at load; another number reads 0 and is not written.
KQ_EXPORT int32_t C_styl2_gtinhert(int32_t which);
KQ_EXPORT void C_styl2_stinhert(int32_t which, int32_t value);

// The text cache of a moved text (type given) is given up: 0 when e is a live element
// of that type, 1 otherwise; traced.
KQ_EXPORT int32_t C_fkgp1_stcabort(const int32_t* e, int32_t type);

// Parametric library: the constraint count of an element (mode 0), 0 when it has none.
KQ_EXPORT int32_t C_pdu_qrycsp(int32_t mode, const int32_t* e);
// 0 when the element's constraint of that type qualifies (its mark says so), else 1.
KQ_EXPORT int32_t C_pdu_tstpcs(const int32_t* e, int32_t type, int32_t one, int32_t* out);
// Non-zero when the element is parametric (it has a constraint mark).
KQ_EXPORT int32_t C_pdu_pdelm(const int32_t* e, int32_t a, int32_t b, int32_t c);
// The constraint table element of the active model (mode 0): 0 and the element, or 1.
KQ_EXPORT int32_t C_pdu_qrycptb(int32_t mode, int32_t* table);
// Frees the parametric data (every constraint mark of the active model) and the
// constraint data (nothing kept here beside the table element, which stays until it
// is erased); traced.
KQ_EXPORT void C_pdu_mfree(void);
KQ_EXPORT void C_pdu_cptfree(void);
// Tests and tools: mark an element with a constraint count and whether its constraint
// qualifies for C_pdu_tstpcs (count 0 removes the mark); register a model's table.
KQ_EXPORT void kq_pdu_mark(const int32_t* e, int32_t count, int32_t qualifies);
KQ_EXPORT void kq_pdu_set_table(const int32_t* table);
}

#endif
