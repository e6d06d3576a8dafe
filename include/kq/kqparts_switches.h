/*
 * kqparts_switches.h - switches of the outside parts library that the parts model core
 * sets around its work and puts back (platform/dm/parts_switches.cpp,
 * platform/dm/parts_struct_switches.cpp). Each is process state, 0 at load except the
 * top-part switch (1).
 */
#ifndef KQ_KQPARTS_SWITCHES_H
#define KQ_KQPARTS_SWITCHES_H

#include <cstdint>

#include "kq/export.h"

extern "C" {
KQ_EXPORT int32_t C_parts_gtmodelm(void);
KQ_EXPORT void C_parts_stmodelm(int32_t value);
KQ_EXPORT int32_t C_parts_gttoppar(void);
KQ_EXPORT void C_parts_sttoppar(int32_t on);
KQ_EXPORT int32_t C_parts_gtctrfpa(void);
KQ_EXPORT void C_parts_stctrfpa(int32_t value);
}

#endif
