/*
 * kqsets.h - what KQGP2 exports of its named-set commands: the relation test made
 * before one named set is nested in another.
 */
#ifndef KQ_KQSETS_H
#define KQ_KQSETS_H

#include <stdint.h>

#include "kq/export.h"

/* Before nesting set2 in set1: error 1 the two are related (the same set, one in the
 * other's member tree, one holding a set of the other's tree, or one in the tree of an
 * ancestor of the other), 2 the combined depth (ancestor generations above set2, nested
 * levels below it, plus one) is above 9, 0 allowed with depth = that depth. The two
 * pointers are left as they were. */
KQ_EXPORT void C_fkgp3_setrez(const int32_t* set1, const int32_t* set2, int32_t* depth, int32_t* error);

#endif
