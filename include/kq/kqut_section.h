/*
 * kqut_section.h - the number field of the section and mass notes
 * (platform/util/section_field.cpp).
 */
#ifndef KQ_KQUT_SECTION_H
#define KQ_KQUT_SECTION_H

#include <stdint.h>

#include "kq/export.h"

/* The value as exactly `width` characters (1..64), blank-padded on the left, with as many
 * significant digits as fit: plain decimals, or the exponent form ("d.ddde+05") when that
 * keeps more digits; zero in plain decimals; a value that fits neither way (or is not
 * finite) as `width` asterisks. No terminator is written. */
KQ_EXPORT void C_tool1_sctcvt(double value, int32_t width, char* text);

#endif
