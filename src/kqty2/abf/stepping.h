// Junction stepping of the automatic finder (inside KQTY2, not exported): from the
// element being walked (record `prev`, 88 bytes before `next`) to the nearest junction
// ahead on a marked element of one candidate kind. Each routine gets the found flag
// of the routines before it in the step and replaces `next` only by a better junction:
// nearer along the current element, or, at a tied distance, turning less (the
// clockwise sweep from the back ray to the departure ray). The LN routines take the
// current line's comparison line as a line form from the junction A to the far end B;
// the CR routines a copy of the current circle form; the SP routines read prev.
// Results: the found flag (0 or 1); CRtoSP and SPtoCR also the negative result of a
// curve-with-circle intersection.
#ifndef KQ_KQTY2_ABF_STEPPING_H
#define KQ_KQTY2_ABF_STEPPING_H

#include <stdint.h>

#include "src/kqty2/abf/records.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t C_abf_LNtoLN(const double* line, void* next);
int32_t C_abf_LNtoCR(int32_t found, const double* line, void* next);
int32_t C_abf_LNtoSP(int32_t found, const double* line, void* next);
int32_t C_abf_CRtoLN(double* circle, void* next);
int32_t C_abf_CRtoCR(int32_t found, double* circle, void* next);
int32_t C_abf_CRtoSP(int32_t found, double* circle, void* next);
int32_t C_abf_SPtoLN(void* prev, void* next);
int32_t C_abf_SPtoCR(int32_t found, void* prev, void* next);
int32_t C_abf_SPtoSP(int32_t found, void* prev, void* next);
void C_abf_SvLnElm(const int32_t* element, const double* point, const double* ends, double d,
                   double a, void* next);
void C_abf_SvCrElm(const int32_t* element, const double* point, const double* circle, double d,
                   double a, void* next);
void C_abf_SvSpElm(const int32_t* element, const double* point, const double* position, double d,
                   double a, void* next);

#ifdef __cplusplus
}
#endif

#endif
