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
// The stamp of a later generation of the same process (0: kq_parts_stamp's).
void kq_parts_stamp_of(const char* host, long pid, int generation, char out[20]);
// C_parts_unique(1) gives this process a new stamp from now on, so the next registration
// never takes the entries kept under the old one as its own leftovers; 1 when the
// process has used every generation (the stamp stays).
int32_t kq_parts_stamp_retire();
// The commit of a filed registration (the id pair: as registered, as filed; the halves
// differ when the drawing was filed under another id): the entries renamed to the filed
// id, set aside, the drawing's old and replaced entries deleted, the new ones committed.
// A catalogue call that fails hands the rest to the journal's forward recovery at once;
// when that cannot finish it either, the rest is kept under this process's present
// stamp, which is retired, and is run again by this process's next add step (and by the
// journal when the process ends first). 0 committed, 5003 left for later.
int32_t kq_parts_filepa_commit(int32_t volume, const PartsLibrary* library, const char pair[40]);
// Forgets the commits left for later (tests).
void kq_parts_filing_reset();
// Whether parts may be registered under the drawing id: its committed catalogue key
// starts with the id's first byte, which must be one a plain name starts with
// (C_parts_chkdwgid 0: printable ASCII 32-126 or half-width kana 161-223). Refused: an
// empty id, a control byte, 127-160 (Shift-JIS lead bytes 0x81-0x9F among them) and
// 224-255 (Shift-JIS lead bytes 0xE0-0xFC and the state tags).
bool kq_parts_dwgid_registrable(const char* id20);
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
