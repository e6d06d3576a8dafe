/*
 * store_batch.cpp - reads for callers that test many elements one after another: an
 * element's header fields, its owner and its data words in one call, and the elements
 * an area question answers read the same way in one pass.
 *
 *   kq_store_elmread   one element: its record (below) and its data words
 *   kq_store_boxread   the elements of kq_store_mboxelm's answer, in its order, each
 *                      with its record and its data words
 *
 * A record holds what the checked calls give one by one: the type and sub type
 * (C_mgqry_getgt, getsgt), the show and hide bits (C_mgqry_gethdr's SHOW word,
 * C_mgqry_gethidb), the data length (C_mgqry_getdleng), the element a pick takes and
 * its owner's type (C_meqry_cmpown), and where its data words stand in the caller's
 * buffer. The words are copies of the data block (word 0 first), so a caller reads
 * doubles from them with memcpy as from the areas, and nothing it does afterwards
 * (writes, growth of the areas) changes what it was given.
 *
 * The box selection of the full preview asks one box of a drawing of 100,000 elements
 * and tests half of them: one pointer check and one call per field per element cost as
 * much as the fence test itself. Here each element is resolved once, and the box's
 * elements come from the index's kept answer (store_index_search.cpp), so a caller that
 * first asks for the room it needs and then for the elements pays one area question.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/kqvmi.h"
#include "platform/store/store_internal.h"

using namespace kqs;

namespace {

// The record of live element p of model m; its words go to words[first...] when the
// room holds them.
kq_store_elmrec record_of(int32_t m, int32_t p, int32_t first) {
  // The record's words read once: the areas do not move during a read.
  const int32_t* h = harea(m);
  const int32_t* at = h + (p - 1);
  const int32_t type = at[kHType], st = at[kHStat], data = at[kHData], o = at[kHView];
  kq_store_elmrec r{};
  r.pos = p;
  r.gt = type >> 16;
  r.sgt = static_cast<int8_t>((type >> 8) & 0xff);
  r.shown = (st & kStShow) != 0 ? 1 : 0;
  r.hidden = (st & kStHidden) != 0 ? 1 : 0;
  r.length = std::max(block_words(m, data), 0);
  r.owner = p;
  if (o != 0 && live_at(m, o)) {
    const int32_t owner_type = h[o - 1 + kHType];
    r.owner_gt = owner_type >> 16;
    r.owner_sgt = static_cast<int8_t>((owner_type >> 8) & 0xff);
    if (!is_container(r.owner_gt)) r.owner = o;
  }
  r.first = first;
  return r;
}

void copy_words(int32_t m, int32_t p, int32_t length, int32_t* to) {
  if (length > 0) std::memcpy(to, &D(m, H(m, p + kHData) + 2), static_cast<size_t>(length) * sizeof(int32_t));
}

}  // namespace

KQ_EXPORT int32_t kq_store_elmread(const int32_t* e, kq_store_elmrec* rec, int32_t* words, int32_t max_words,
                                   int32_t* used) {
  if (used) *used = 0;
  const Ep x = live(e);
  if (!x || rec == nullptr) return 150;
  *rec = record_of(x.model, x.pos, 0);
  if (used) *used = rec->length;
  if (rec->length > max_words || (rec->length > 0 && words == nullptr)) return 0;
  copy_words(x.model, x.pos, rec->length, words);
  return 0;
}

KQ_EXPORT int32_t kq_store_boxread(int32_t model, const double* box, kq_store_elmrec* out, int32_t max,
                                   int32_t* words, int32_t max_words, int32_t* count, int32_t* used) {
  if (count) *count = 0;
  if (used) *used = 0;
  const int32_t m = model == 0 ? kq::bw(MD, 2) : model;
  if (box == nullptr || !model_loaded(m)) return 1;
  for (int k = 0; k < 4; ++k)
    if (!std::isfinite(box[k])) return 1;
  const double b[4] = {std::min(box[0], box[2]), std::min(box[1], box[3]), std::max(box[0], box[2]),
                       std::max(box[1], box[3])};
  // The index's kept answer is read in place: nothing here files or asks again.
  const std::vector<int32_t>* found = nullptr;
  try {
    found = &index_boxes_kept(m, b, ctx().classes);
  } catch (...) {
    return 1;
  }
  // One pass: records and words are written while the room holds them, and counted
  // on to the end, so a caller short of room learns how much to ask for. A position a
  // direct writer erased in place is passed over.
  int64_t total = 0;
  int32_t n = 0;
  bool room = out != nullptr;
  for (const int32_t p : *found) {
    if (!live_at(m, p)) continue;
    const int32_t length = std::max(block_words(m, H(m, p + kHData)), 0);
    room = room && n < max && total + length <= max_words && (length == 0 || words != nullptr);
    if (room) {
      out[n] = record_of(m, p, static_cast<int32_t>(total));
      copy_words(m, p, length, words + total);
    }
    ++n;
    total += length;
  }
  if (total > INT32_MAX) return 1;
  if (count) *count = n;
  if (used) *used = static_cast<int32_t>(total);
  return 0;
}
