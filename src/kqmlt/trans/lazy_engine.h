// KQMLT transfer buffer: the entries of the lazy-file transfer engine.
//
// When "TRANS_V3SIM" is present at the first open, every transfer call hands over to
// the lazy-file engine, which keeps the same streams, cells and records but makes a
// work file only when a stream's first page fills. The engine is built in its own
// files; the references are weak so that the page storage works, and the selection
// falls back to it, in a build that does not hold the engine.
#ifndef KQ_SRC_KQMLT_TRANS_LAZY_ENGINE_H
#define KQ_SRC_KQMLT_TRANS_LAZY_ENGINE_H

#include <cstdint>

extern "C" {
__attribute__((weak)) void C_trans_bfopen(int32_t mode, int32_t* status);
__attribute__((weak)) void C_trans_bfclos(int32_t mode, int32_t* status);
__attribute__((weak)) void C_trans_bfnxtb(int32_t op, int32_t stream, int32_t count);
__attribute__((weak)) void C_trans_bfnxtd(int32_t op, int32_t* cell);
__attribute__((weak)) void C_trans_bfnxte(int32_t* header_pos, int32_t* data_pos,
                                          int32_t* creation_header, int32_t* length);
__attribute__((weak)) void C_trans_bfdput(const int32_t* words, int32_t count);
__attribute__((weak)) void C_trans_bfdget(int32_t* buffer, int32_t count);
__attribute__((weak)) void C_trans_bfcpye(int32_t op, const int32_t* element,
                                          int32_t* header_pos, int32_t* data_pos,
                                          int32_t* creation_header, int32_t* length,
                                          int32_t* owner, int32_t* status);
// A container (op 2 read, 12 read in creation mode) and a compound with its members, as
// the engine copies them (the reader and writer call them in their optional form,
// src/kqmlt/trans/lazy_engine_optional.h).
void C_trans_bfcpyd(int32_t op, const int32_t* container, int32_t zero, int32_t* status);
void C_trans_bfcpyc(int32_t op, const int32_t* compound, int32_t* header_pos, int32_t* data_pos,
                    int32_t* creation_header, int32_t* length, int32_t* scratch, int32_t* status);
// The first failure of the engine's page stores and loads since the last call (0 none);
// the page storage returns it from C_trans_mbxwrite and C_trans_mbxread.
__attribute__((weak)) int32_t C_trans_bfnxtb_status(void);
}

#endif
