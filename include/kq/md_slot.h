/*
 * md_slot.h - the model slots of block MD and the base words of the current model.
 *
 * MD (28280 bytes): word 0 slot limit, 1 open models, 2 current, 3 active, 4 base
 * model; slot n (1..1000) is seven words at byte 20 + 28 (n - 1): in-use, header
 * capacity, header area, data capacity, data area, information record,
 * drawing-management record. The four address words of a slot hold 32-bit handles of
 * the process-wide handle table (0 = none), never truncated pointers; the functions
 * below turn them into addresses. The base words MD4H, MD2H, MD4D, MD2D are
 * pointer-sized and hold the address of the first word of the current model's header
 * and data areas; kq_md4h(i) and friends give the system's 1-based word access.
 *
 * Everything here is plain word arithmetic on the blocks; it is shared by the model
 * table (KQMLT), the element store and every library that stores into the current
 * model's areas directly.
 */
#ifndef KQ_MD_SLOT_H
#define KQ_MD_SLOT_H

#include <cstdint>

#include "kq/export.h"

// Slot access.
KQ_EXPORT int32_t* kq_md_slotw(int32_t n);             // the 7 words of slot n (1..1000)
KQ_EXPORT int32_t kq_md_valid(int32_t n);             // 1 when n is an open model
KQ_EXPORT int32_t* kq_md_area(int32_t n, int32_t area);  // 0 header, 1 data; first word
KQ_EXPORT int32_t kq_md_capacity(int32_t n, int32_t area);
KQ_EXPORT unsigned char* kq_md_info(int32_t n);       // 216-byte information record
KQ_EXPORT unsigned char* kq_md_drm(int32_t n);        // 1000-byte drawing-management record
// Store an address into slot word 2, 4, 5 or 6 (replacing and dropping the old handle);
// returns 0, or 1 when the handle table is full (the slot is then unchanged).
KQ_EXPORT int32_t kq_md_setaddr(int32_t n, int32_t word, void* address);
// The area of slot n moved (after a reallocation): its word now names the new block.
KQ_EXPORT void kq_md_moved(int32_t n, int32_t area, void* address);
// A counter of slot n that changes whenever its areas are replaced, moved, swapped with
// another slot's or written wholesale (indexes kept beside the areas rebuild on a change).
KQ_EXPORT uint32_t kq_md_generation(int32_t n);
KQ_EXPORT const uint32_t* kq_md_generations(void);  // the counters, indexed by slot (1..1000)
KQ_EXPORT void kq_md_touch(int32_t n);
// Point the four base words at the current model's areas (null when none is current).
KQ_EXPORT void kq_md_point_base(void);

// First words of the current model's areas (kq_md4h(i) of kq/blocks.h gives word i).
KQ_EXPORT int32_t* kq_md4h_base(void);  // first word of the header area, or null
KQ_EXPORT int32_t* kq_md4d_base(void);


// Direct stores into the current model's areas (the rules every library follows).
// Area growth rule: makes area 0 (header) or 1 (data) of the current model hold word
// i (1-based), reallocating it to exactly i words; 0, 212 after message 4, or 300
// without a current model or for a bad area or index.
KQ_EXPORT int32_t kq_md_grow(int32_t area, int32_t i);
// Grows as needed and stores the word; 0, or 212 / 300 with nothing stored.
KQ_EXPORT int32_t kq_md_store(int32_t area, int32_t i, int32_t value);
// Erases the record at position p of the current model in place onto the MODEL word 3
// chain (control word of its data block 0, first word the previous chain head, the
// other eleven 0), extending the group list first; 0, or 212 when a store could not
// be made (the chain head then moves only if the record's first word was stored).
KQ_EXPORT int32_t kq_md_erase(int32_t p);

#endif
