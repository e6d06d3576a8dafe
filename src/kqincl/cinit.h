// KQINCL: internal steps of the block reset and the binding of the reserved handles.
#ifndef KQ_SRC_KQINCL_CINIT_H
#define KQ_SRC_KQINCL_CINIT_H

namespace kq::incl {
// The inner steps of C_cinit, called only in this order: C_cinit2 (ends with
// C_cinit21), then C_cinit3.
void C_cinit2();
void C_cinit21();
void C_cinit3();
// Binds the reserved handles that load-time values of blocks name (idempotent).
void bind_handles();
// Text n (1..63) of language 1 (English) or 2 (Japanese, Shift-JIS) of IMSG.
const char* imsg_text(int language, int n);
}  // namespace kq::incl

#endif
