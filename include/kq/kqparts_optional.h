/*
 * kqparts_optional.h - the first parts library's calls (kq/kqparts_core.h) in their
 * optional form, for the callers that run with or without it: the drawing manager's
 * library records (its own tools link no parts library), the start-up, and the system
 * start of the parts library itself (which checks the drawing volume only where the
 * drawing calls are linked). Each caller asks whether a call is there.
 */
#ifndef KQ_KQPARTS_OPTIONAL_H
#define KQ_KQPARTS_OPTIONAL_H

#include "kq/kqparts_core.h"

KQ_OPTIONAL int32_t C_parts_gtlibnam(const int32_t* element, char out[8]);
KQ_OPTIONAL int32_t C_parts_ckdwgvol(int32_t flags, int32_t volume);

#endif
