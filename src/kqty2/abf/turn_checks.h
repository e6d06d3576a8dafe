// Turning-angle checks of the automatic finder (inside KQTY2, not exported): after the
// junction stepping filled record `new` (the record 88 bytes after the current
// element's), should the walk rather stay on the current element and pass through the
// junction? 1 stay, 0 take the junction's element. Both turns are clockwise sweeps at
// the junction from the back ray to the departure ray (straight on = pi); staying
// wins only when it turns strictly less. A point that cannot be found gives 0.
#ifndef KQ_KQTY2_ABF_TURN_CHECKS_H
#define KQ_KQTY2_ABF_TURN_CHECKS_H

#include <stdint.h>

#include "src/kqty2/abf/records.h"

#ifdef __cplusplus
extern "C" {
#endif

// cmpline: the current line's comparison line (A, B), records.h.
int32_t C_abf_ChkLnAng(const void* cmpline, const void* next);
int32_t C_abf_ChkCrAng(const void* next);
int32_t C_abf_ChkSpAng(const void* next);

#ifdef __cplusplus
}
#endif

#endif
