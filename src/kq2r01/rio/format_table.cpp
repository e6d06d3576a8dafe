/*
 * format_table.cpp - rio_jmptab, the row of operations of every format type.
 *
 * Each row lives in its module's file as rio_ops_<suffix>; this table only points at
 * them, so it is constant data (no code runs at load) and a module is added without
 * touching it (see rio_module.h).
 */
#include "src/kq2r01/rio/rio_module.h"

const RioFormatOps* const rio_jmptab[kRioTypeCount] = {
    nullptr,         // 0: recognise
    &rio_ops_cr,     // 1: run pairs
    &rio_ops_bit,    // 2: plain bitmap
    &rio_ops_rnl,    // 3: native, run records
    &rio_ops_g3,     // 4: native, Group 3
    &rio_ops_g4,     // 5: native, Group 4
    &rio_ops_cg4,    // 6: CALS
    &rio_ops_rlc,    // 7: RLC
    &rio_ops_rtl,    // 8: HP RTL
    &rio_ops_ps,     // 9: PostScript
    &rio_ops_tiff,   // 10: TIFF
    &rio_ops_gif,    // 11: GIF
    &rio_ops_jpeg,   // 12: JPEG
};

const RioFormatOps* rio_format_ops(int32_t type) {
  if (type < 1 || type >= kRioTypeCount) return nullptr;
  return rio_jmptab[type];
}
