/*
 * kqdim.h - queries of the dimension library on dimension elements
 * (platform/util/dimension_kind.cpp, dimension_info.cpp).
 */
#ifndef KQ_KQDIM_H
#define KQ_KQDIM_H

#include <stdint.h>

#include "kq/export.h"

/* The dimension kind a 3015 or 3016 element stands for (its data word 2: 3015, 3016,
 * 3019, 3020 or 3021); 0 when it names none or for any other element. */
KQ_EXPORT int32_t C_utdim_gt5dimgt(const int32_t* element);
/* Mode 4: information[0] = the dimension's value (data double 0; negative: its text is
 * shown without control characters). 0, or 1 (information[0] = 0) for another mode,
 * another element or data too short. */
KQ_EXPORT int32_t C_fkdm1_dminfo(int32_t mode, const int32_t* element, double* information);

#endif
