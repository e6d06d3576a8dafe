// KQINCL: the calls that the block reset makes into outside libraries.
//
// The reset makes four calls and ignores their results. Three go to outside libraries
// whose stand-ins live in other layers (KQCVT, KQPARTS2, KQACC); they are declared
// weak, so KQINCL loads and runs whether or not that stand-in is present yet, and each
// call is traced as "call NAME(ARGS)" at the call site, so the order of the calls can
// be checked in every build. The raster table reset (KQ2R01) is always present.
#ifndef KQ_SRC_KQINCL_OUTSIDE_CALLS_H
#define KQ_SRC_KQINCL_OUTSIDE_CALLS_H

#include <cstdint>

// The model-type change (KQCVT) and the part-colour switch (KQPARTS2) in their optional
// forms, declared by their layers.
#include "kq/kqraster.h"
#include "kq/kqut_optional.h"
#include "platform/dm/parts2_optional.h"

extern "C" {
int32_t C_fkac1_clear_iuemtbl(void) __attribute__((weak));
}

#endif
