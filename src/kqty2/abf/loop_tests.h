// Loop closure and inside test of the automatic finder (inside KQTY2, not exported).
//
// C_abf_ClseLoop(c, work): 1 when the walk, at record index c of the work records
// (records.h), is back at its first junction on its start element, else 0.
// C_abf_ptincyn(n, results, point): 0 the point lies inside the loop of n result
// records, 1 outside, -1 a curve intersection reported an error.
#ifndef KQ_KQTY2_ABF_LOOP_TESTS_H
#define KQ_KQTY2_ABF_LOOP_TESTS_H

#include <stdint.h>

#include "src/kqty2/abf/records.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t C_abf_ClseLoop(int32_t c, const void* work);
int32_t C_abf_ptincyn(int32_t n, const void* results, const double* point);

#ifdef __cplusplus
}
#endif

#endif
