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

extern "C" {
void C_sgldbl_chgmdtyp(int32_t type) __attribute__((weak));
int32_t C_parts_stpartcl(int32_t mode) __attribute__((weak));
int32_t C_fkac1_clear_iuemtbl(void) __attribute__((weak));
int32_t C_raster_kqrstr(int16_t operation, int32_t* model, char* text);
}

#endif
