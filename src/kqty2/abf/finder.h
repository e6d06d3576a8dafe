// The automatic boundary finder's own routines (inside KQTY2, not exported); the
// finder itself, C_abf_AutBndry, is declared in kq/kqty2.h.
//
// C_abf_DefCmpLn(c, buffer, out): for the line of work record c - 1, its walking
// direction (written into the record) and the comparison line (A, B) in `out`.
// C_abf_SvRslt(c, results, work): work records 1 to c - 1 as result records at
// `results` (which may be `work`), compacted (a piece walked out and back is dropped
// with everything between); their number, or -1 when a line piece has no line form.
#ifndef KQ_KQTY2_ABF_FINDER_H
#define KQ_KQTY2_ABF_FINDER_H

#include <stdint.h>

#include "src/kqty2/abf/records.h"

#ifdef __cplusplus
extern "C" {
#endif

void C_abf_DefCmpLn(int32_t c, void* buffer, void* out);
int32_t C_abf_SvRslt(int32_t c, void* results, const void* work);

#ifdef __cplusplus
}
#endif

#endif
