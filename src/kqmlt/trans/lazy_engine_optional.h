// KQMLT transfer buffer: the lazy-file engine's container and compound copies in their
// optional form, for the element reader and writer, which ask whether the engine is
// built in before they hand a copy over (the engine's own file sees only the plain
// declarations of src/kqmlt/trans/lazy_engine.h, so its definitions stay strong).
#ifndef KQ_SRC_KQMLT_TRANS_LAZY_ENGINE_OPTIONAL_H
#define KQ_SRC_KQMLT_TRANS_LAZY_ENGINE_OPTIONAL_H

#include "kq/export.h"
#include "src/kqmlt/trans/lazy_engine.h"

KQ_OPTIONAL void C_trans_bfcpyd(int32_t op, const int32_t* container, int32_t zero, int32_t* status);
KQ_OPTIONAL void C_trans_bfcpyc(int32_t op, const int32_t* compound, int32_t* header_pos, int32_t* data_pos,
                                int32_t* creation_header, int32_t* length, int32_t* scratch,
                                int32_t* status);

#endif
