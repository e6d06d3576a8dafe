// Records erased in place by a direct writer (platform/store/store_core.cpp): what the
// element store is told before kq_md_erase clears a record, and the tests' switch.
#ifndef KQ_KQVMI_ERASED_H
#define KQ_KQVMI_ERASED_H

#include <stdint.h>

#include "kq/export.h"

// kq_md_erase calls this just before it clears record p of a model: the store keeps
// what still names the record, so that taking it again visits only that instead of the
// whole header area. A direct writer that erases records in place another way goes
// without it (the reuse then scans).
KQ_EXPORT void kq_store_erasing_in_place(int32_t model, int32_t p);
// For the tests that compare the two: 1 makes every reuse of a record erased in place
// scan the header area, 0 (the default) uses what was kept. Gives how many reuses since
// the last call visited only what was kept.
KQ_EXPORT int32_t kq_store_reuse_scan(int32_t on);

#endif
