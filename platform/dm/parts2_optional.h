/*
 * parts2_optional.h - the second parts library's calls (KQPARTS2, platform/dm/parts2.h,
 * platform/dm/startup.h, kq/kqparts_switches.h) in their optional form, for the callers
 * outside the drawing manager that run with or without it: cut and paste, the block
 * reset and the transfer buffer. Each caller asks whether a call is there before it
 * makes it. The calls at the end are of the parts library's hidden-line records and
 * edit-part switch, which no library of the set defines yet. No file of the drawing
 * manager includes this header (its definitions stay strong).
 */
#ifndef KQ_PLATFORM_DM_PARTS2_OPTIONAL_H
#define KQ_PLATFORM_DM_PARTS2_OPTIONAL_H

#include "kq/kqparts_switches.h"
#include "platform/dm/parts2.h"
#include "platform/dm/startup.h"

KQ_OPTIONAL int32_t C_parts_gethdsty(int32_t model);
KQ_OPTIONAL int32_t C_parts_sethdsty(int32_t style);
KQ_OPTIONAL int32_t C_parts_gtimppa(void);
/* The part-colour switch (platform/dm/startup.h), which the block reset sets. */
KQ_OPTIONAL int32_t C_parts_stpartcl(int32_t mode);
/* The transfer switches (kq/kqparts_switches.h). */
KQ_OPTIONAL int32_t C_parts_gttranfl(void);
KQ_OPTIONAL int32_t C_parts_gtgrptrn(void);
KQ_OPTIONAL int32_t C_parts_gtcopypa(void);
KQ_OPTIONAL int32_t C_parts_gtshrdpa(void);
KQ_OPTIONAL void C_parts_sttoppar(int32_t on);

/* The words a sub-record of kind `code` adds to an element (op 1 adds); the hidden-line
 * record of an element into buffer (its value, 0 none) and its setting. */
KQ_OPTIONAL int32_t C_parts_adsublen(const int32_t* element, int32_t op, int32_t code, int32_t* length);
KQ_OPTIONAL int32_t C_parts_gethdinf(const int32_t* element, int32_t* buffer);
KQ_OPTIONAL int32_t C_parts_sethdinf(const int32_t* element, int32_t value, const int32_t* pairs);
/* The edit-part switch. */
KQ_OPTIONAL int32_t C_parts_gteditpa(void);

#endif
