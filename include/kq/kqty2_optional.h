/*
 * kqty2_optional.h - the boundary library's calls (kq/kqty2.h) in their optional form,
 * for the parts library's contours, which run with or without it (without it a spline
 * is kept as its control points). The caller asks whether the call is there.
 */
#ifndef KQ_KQTY2_OPTIONAL_H
#define KQ_KQTY2_OPTIONAL_H

#include "kq/kqty2.h"

KQ_OPTIONAL int32_t C_bnd_cvtlnspl(const int32_t* spline, double* points);

#endif
