/*
 * kqvmi_views.h - the view records the element analysis reads, the units of a model and
 * the sub-data of dimensions (platform/store/store_views.cpp).
 */
#ifndef KQ_KQVMI_VIEWS_H
#define KQ_KQVMI_VIEWS_H

#include <stdint.h>

#include "kq/export.h"
#include "kq/kqvmi_show.h"

/* A view keeps three records in its own data (so saves, copies and the drawing file
 * carry them): its analysis axis and its projection axis (five doubles each: origin x,
 * origin y, cosine, sine, scale) and its projection view (twelve doubles: X, Y and Z
 * axis vectors, origin). kq_store_set_view_record gives a view one of them: which 1 the
 * analysis axis, 2 the projection axis, 3 the projection view; 0, 1 for an element that
 * is not a live view, another which, a value that is not finite or an axis that is not
 * a frame (direction of unit length, positive scale), 100 when the model has no room.
 * Making the view active (C_mgoper_activv, activvp) makes its analysis axis record the
 * context axis (C_meqry_getax); a view without one leaves the context axis as it is. */
KQ_EXPORT int32_t kq_store_set_view_record(const int32_t* view, int32_t which, const double* values);
/* The analysis axis of a view: its record; else the view's data doubles 0-4 when they
 * hold a frame; else the identity frame (0, 0, 1, 0, 1). Exactly five doubles are
 * written. 0, or 150 with the identity frame for an element that is not live. */
KQ_EXPORT int32_t C_meqry_getcax(const int32_t* view, double* axis5);
/* The axis element of a view: its first member of type 2000 in chain order, else the
 * view itself. 0, or 150 and (0, 0) for an element that is not live. */
KQ_EXPORT int32_t C_meqry_getaxs(const int32_t* view, int32_t* axis);
/* The projection view of the view that holds an element (the element itself when it is
 * a view, else the first view up its owners): its record, else the identity projection.
 * The projection axis (C_meqry_getpax, kq/kqvmi_paste.h) is found the same way; where
 * that view has no record it is the context axis. 0, or 150. */
KQ_EXPORT int32_t C_meqry_getpvu(const int32_t* view, double* pvu12);
/* Units per inch of the current model (25.4 until set); setupi refuses a value that is
 * not finite and positive (1). */
KQ_EXPORT int32_t C_meqry_getupi(double* upi);
KQ_EXPORT int32_t C_merpl_setupi(const double* upi);
/* The units per inch of any model slot: 0, or 1 (and 25.4) for a number outside 1-1000.
 * The setter takes an open model and a finite positive value, or null for the default
 * 25.4; 1 refuses and changes nothing. The model table gives a slot opened anew the
 * default, a copy its model's units and a slot exchange the units with the areas. */
KQ_EXPORT int32_t kq_store_model_upi(int32_t model, double* upi);
KQ_EXPORT int32_t kq_store_set_model_upi(int32_t model, const double* upi);
/* C_meqry_getsdt (a data double of an element) is declared in kq/kqvmi_show.h. */

#endif
