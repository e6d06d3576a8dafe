/*
 * hidden_styles_optional.h - the reset of the hidden-line styles (hidden_styles.cpp,
 * declared in platform/dm/parts2.h) in its optional form, for the parts reset
 * (parts2.cpp): a program giving its own hidden-line style calls links without
 * hidden_styles.cpp, and the reset asks whether the call is there.
 */
#ifndef KQ_PLATFORM_DM_HIDDEN_STYLES_OPTIONAL_H
#define KQ_PLATFORM_DM_HIDDEN_STYLES_OPTIONAL_H

#include "platform/dm/parts2.h"

KQ_OPTIONAL void kq_parts2_reset_styles(void);

#endif
