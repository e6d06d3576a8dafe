// KQMLT transfer buffer: functions shared by the transfer-buffer files (not exported).
#ifndef KQ_SRC_KQMLT_TRANS_TRANSFER_INTERNAL_H
#define KQ_SRC_KQMLT_TRANS_TRANSFER_INTERNAL_H

#include <cstdint>

extern "C" {
int32_t C_trans_mbxopenm(int32_t mode);
int32_t C_trans_mbxopenf(int32_t mode);
int32_t C_trans_mbxopenf_open(const char* fmode, int32_t stream, const char* extension);
int32_t C_trans_mbxclosm(int32_t mode);
int32_t C_trans_mbxclosf(int32_t mode);
int32_t C_trans_mbxwritm(int32_t stream);
int32_t C_trans_mbxwritf(int32_t stream);
int32_t C_trans_mbxreadm(int32_t stream);
int32_t C_trans_mbxreadf(int32_t stream);
int32_t C_trans_mbxalloc(int32_t stream, int32_t pages);
void C_trans_mbxfree(void);
}

namespace kq::trans {

// Storage kinds.
inline constexpr int32_t kStoreClosed = 0;
inline constexpr int32_t kStoreMemory = 1;
inline constexpr int32_t kStoreFiles = 2;

// The storage kind chosen for the process (read from the environment at the first open).
int32_t chosen_storage();
// Forgets the choice so that the next open reads the environment again (tests only).
void forget_storage_choice();
// Ends every buffer: closes and deletes work files, releases page memory, forgets the
// kept buffer and the storage choice (tests use it between cases).
void discard_all();
// True while the lazy-file engine carries the transfer instead of the page storage.
bool lazy_engine_active();

// Page memory of a stream (0 when none), and its 1-based page n (tests read it).
const unsigned char* page_memory(int32_t stream);

// Mode of the open buffer: 1 writing, 2 reading, 0 closed.
int32_t open_mode();

}  // namespace kq::trans

#endif
