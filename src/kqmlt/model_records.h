/*
 * model_records.h - word access to a slot's information record, shared by the files
 * of KQMLT, and the preview-image helpers the model table uses on close and copy.
 */
#ifndef KQ_SRC_KQMLT_MODEL_RECORDS_H
#define KQ_SRC_KQMLT_MODEL_RECORDS_H

#include <cstdint>

#include "kq/md_slot.h"

namespace kqmlt {

// Word w of model n's 216-byte information record (the model must be open).
inline int32_t& rec_w(int32_t n, int w) { return reinterpret_cast<int32_t*>(kq_md_info(n))[w]; }

// Releases model n's preview image and clears its buffer word (dimensions stay).
void preview_release(int32_t n);
// Gives model `to` its own copy of model `from`'s preview image; when that memory
// cannot be had, `to` has none (dimensions and buffer word 0).
void preview_copy(int32_t to, int32_t from);

// Sizes model n's area 0 (header) or 1 (data) to exactly `words` words when it is
// smaller, without clearing the words gained: for a caller that writes them all at once
// (a drawing read). 0, or 1 (no such model, or no memory: the area is left as it was).
int32_t size_area(int32_t n, int32_t area, int32_t words);

// The opening of slot n: a number that changes each time a model is opened in the slot
// (never repeated in the process); 0 for a slot that holds no model. A backup saved
// from a model knows it by its number and this opening.
void opened(int32_t n);
uint64_t opening(int32_t n);

}  // namespace kqmlt

#endif
