/*
 * ssr.h - the redisplay library stand-in (KQSSR): display defaults that only change
 * what the screen shows; each call is traced as "call NAME(ARGS)" and kept.
 */
#ifndef KQ_PLATFORM_DIALOGUE_SSR_H
#define KQ_PLATFORM_DIALOGUE_SSR_H

#include <stdint.h>

#include "kq/export.h"

KQ_EXPORT int32_t SSR_scnt_ShowPoint(int32_t on);
KQ_EXPORT int32_t SSR_scnt_NoteSize(const double* size);
KQ_EXPORT int32_t SSR_scnt_ToleranceWeight(int32_t weight);

#endif
