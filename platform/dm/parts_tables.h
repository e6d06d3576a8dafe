/*
 * parts_tables.h - the bill-of-materials table code of the second parts library as
 * far as the tree window hands it its choices: each choice is recorded for the table
 * (and for tests and the host, which read the record back).
 */
#ifndef KQ_PLATFORM_DM_PARTS_TABLES_H
#define KQ_PLATFORM_DM_PARTS_TABLES_H

#include <stdint.h>

#include "kq/export.h"

/* One table choice: code 1 or 2 (the table file's kind), in 1 when the part is in the
 * sub-group (chosen), 0 when not, element the part element (two words). Traced
 * "call C_parts_dscrecs(CODE, IN, MODEL, POS)"; 0. The sub-group is not changed. */
KQ_EXPORT int32_t C_parts_dscrecs(int32_t code, int32_t in, const int32_t* element);
/* The choices recorded since the last clear: four words each (code, in, model,
 * position) into out (room for capacity choices); gives their number. */
KQ_EXPORT int32_t kq_parts_dscrecs_list(int32_t* out, int32_t capacity);
KQ_EXPORT void kq_parts_dscrecs_clear(void);

#endif
