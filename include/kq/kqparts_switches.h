/*
 * kqparts_switches.h - switches of the outside parts library that the parts model core
 * sets around its work and puts back (one table in platform/dm/parts_switches.cpp). Each
 * is process state, 0 at load except the top-part switch, the reference-part initialise
 * switch and the share-on-copy switch (1).
 */
#ifndef KQ_KQPARTS_SWITCHES_H
#define KQ_KQPARTS_SWITCHES_H

#include <cstdint>

#include "kq/export.h"

extern "C" {
KQ_EXPORT int32_t C_parts_gtmodelm(void);
KQ_EXPORT void C_parts_stmodelm(int32_t value);
// For tests: how many times the model-mode switch was set to 1 since load.
KQ_EXPORT int32_t kq_parts_modelm_raised(void);
KQ_EXPORT int32_t C_parts_gttoppar(void);
KQ_EXPORT void C_parts_sttoppar(int32_t on);
KQ_EXPORT int32_t C_parts_gtctrfpa(void);
KQ_EXPORT void C_parts_stctrfpa(int32_t value);
// The part transfer's switches (the move-part switch: kq/kqparts_display_switches.h):
// group transfer, transfer file, set name,
// initialise symbol, part copy, shared part; the rebuild's reference-part initialise
// switch (1 at load: reference parts are rebuilt) and colour initialise switch.
KQ_EXPORT int32_t C_parts_gtgrptrn(void);
KQ_EXPORT void C_parts_stgrptrn(int32_t value);
KQ_EXPORT int32_t C_parts_gttranfl(void);
KQ_EXPORT void C_parts_sttranfl(int32_t value);
KQ_EXPORT int32_t C_parts_gtsetnam(void);
KQ_EXPORT void C_parts_stsetnam(int32_t value);
KQ_EXPORT int32_t C_parts_gtinitsy(void);
KQ_EXPORT void C_parts_stinitsy(int32_t value);
KQ_EXPORT int32_t C_parts_gtcopypa(void);
KQ_EXPORT void C_parts_stcopypa(int32_t value);
KQ_EXPORT int32_t C_parts_gtshrdpa(void);
KQ_EXPORT void C_parts_stshrdpa(int32_t value);
KQ_EXPORT int32_t C_parts_gtinitrp(void);
KQ_EXPORT void C_parts_stinitrp(int32_t value);
KQ_EXPORT int32_t C_parts_gtinitcl(void);
KQ_EXPORT void C_parts_stinitcl(int32_t value);
// The share-on-copy option of the element library's copies (1 at load): the copy in
// the drawing switches it off around its copy and puts back the value it read.
KQ_EXPORT int32_t C_parts_gtshared(void);
KQ_EXPORT void C_parts_stshared(int32_t value);
}

#endif
