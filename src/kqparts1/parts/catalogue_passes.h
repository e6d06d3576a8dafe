// KQPARTS1: the catalogue records and passes of a library registration
// (catalogue_passes.cpp) and the staged filing that runs them (staged_filing.cpp).
#ifndef KQ_SRC_KQPARTS1_PARTS_CATALOGUE_PASSES_H
#define KQ_SRC_KQPARTS1_PARTS_CATALOGUE_PASSES_H

#include <cstdint>

#include "kq/export.h"
#include "kq/kqparts_core.h"
#include "platform/dm/parts_libraries.h"

// One catalogue record: blank filled; kind, nchild and level big-endian at 0, 4, 8;
// the 40-byte key at 12; number (16) and sub number (4) over their lengths at 52 and
// 68; the 256-byte description block at 72; bytes 328-339 blanks.
void kq_parts_catalogue_record(int32_t kind, int32_t nchild, int32_t level, const unsigned char key[40],
                               const PartsPartId& id, const char desc[256], unsigned char out[KQ_PAR_CATALOGUE]);
// The process stamp of host and pid (19 characters and a NUL), C_parts_unique's text.
void kq_parts_stamp(const char* host, long pid, char out[20]);
// Forgets the resume state of the passes (tests).
void kq_parts_catalogue_passes_reset();

extern "C" {
KQ_EXPORT int32_t C_parts_lib_swapbyte(int32_t value);
// pass 0 / 10 check (whole drawing / chosen parts), 1 add, 2 replace; mode 1 or 2.
// 0; 212; 5001; 100; or the code of a failed catalogue add.
KQ_EXPORT int32_t C_parts_adid2lib(int32_t whole, int32_t pass, int32_t mode, const char* vcr1, const char* vcr2,
                                   const PartsLibrary* library, const char* dwgid20, int32_t* status,
                                   unsigned char* record, int32_t* count, int32_t* element);
// The staged filing of a drawing's parts into a parts library: one step per call.
KQ_EXPORT int32_t C_parts_filepa(int32_t step, int32_t model, int32_t volume, const PartsLibrary* library,
                                 int32_t mode, int32_t filing_mode, const char* dwgid, int32_t* raw,
                                 PartsPartId* part_id, int32_t* count, int32_t* element1, int32_t* element2);
}

#endif
