/*
 * kqvmi_views.h - the view records the element analysis reads, the units of a model and
 * the sub-data of dimensions (platform/store/store_views.cpp).
 */
#ifndef KQ_KQVMI_VIEWS_H
#define KQ_KQVMI_VIEWS_H

#include <stdint.h>

#include "kq/export.h"
#include "kq/kqvmi_show.h"

/* The analysis axis of a view (five doubles: origin x, origin y, cosine, sine, scale):
 * the view's data doubles 0-4 when they hold a frame (a finite positive scale and a
 * direction of unit length), else the identity frame (0, 0, 1, 0, 1). 0, or 150 with the
 * identity frame for an element that is not live. */
KQ_EXPORT int32_t C_meqry_getcax(const int32_t* view, double* axis5);
/* The axis element of a view: its first member of type 2000 in chain order, else the
 * view itself. 0, or 150 and (0, 0) for an element that is not live. */
KQ_EXPORT int32_t C_meqry_getaxs(const int32_t* view, int32_t* axis);
/* The projection view of a view (twelve doubles: X, Y and Z axis vectors, origin): the
 * store keeps none, so every element is drawn under the identity projection. 0, or 150. */
KQ_EXPORT int32_t C_meqry_getpvu(const int32_t* view, double* pvu12);
/* Units per inch of the current model (25.4 until set); setupi refuses a value that is
 * not finite and positive (1). */
KQ_EXPORT int32_t C_meqry_getupi(double* upi);
KQ_EXPORT int32_t C_merpl_setupi(const double* upi);
/* C_meqry_getsdt (a data double of an element) is declared in kq/kqvmi_show.h. */

#endif
