/*
 * model_table.cpp - the model table: slots of block MD, the current and the active
 * model, and the per-model working values.
 *
 * Functions, in order:
 *   slots        C_mltmi_miopen, C_mltmi_miclos
 *   current      C_mltmi_micrnt, C_mltmi_micsav, C_mltmi_miactv, C_mltmi_midsav
 *   slot moves   C_mltmi_miswap, C_mltmi_micopy, C_mltmi_miexp
 *   words        C_mltmi_miget, C_mltmi_miput, C_mltmi_miinf2, C_mltmi_miqin2
 *   attributes   C_mltmi_mifind, C_mltmi_miattr, C_mltmi_miqatr
 *
 * Up to 1000 models are open at once. An open takes the lowest free slot below the
 * slot limit (MD word 0, 1000 at load); a close of the slot whose number is the limit
 * lowers it, and an open that finds no free slot below it raises it again. Each slot
 * owns a header area and a data area (16384 words each at open, grown on demand), a
 * 216-byte information record and a 1000-byte drawing-management record, all from
 * the core allocator and named in the slot by handles. The current model is the one
 * whose areas the base words address and whose working values (MODEL words 2-6, 16,
 * 18, 19, 21, 26, 27, 30, 31 and V2V3MD words 2-6) are live in the blocks; every change
 * of the current model saves them into the record of the model left and loads those
 * of the model entered. The active model is the one the user works in; activating a
 * model also makes it current. A failed allocation leaves nothing allocated and
 * nothing changed. A model's units per inch, which the element store keeps per slot,
 * follow the model: an open gives the default, a copy its model's units, an exchange
 * of two slots exchanges them.
 */
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kq/handle.h"
#include "kq/kqmlt.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_views.h"
#include "kq/md_slot.h"
#include "platform/util/block_words.h"
#include "src/kqmlt/model_records.h"

namespace {

constexpr int32_t kMaxSlots = 1000;
constexpr int32_t kAreaWords = 16384;
constexpr size_t kInfoBytes = 216;
constexpr size_t kDrmBytes = 1000;

int32_t& md(int n) { return MD.w[n]; }

// Working values: MODEL word <-> information-record word.
struct WordPair {
  int model_word;
  int record_word;
};
constexpr WordPair kModelWords[] = {{2, 6}, {3, 7}, {4, 8}, {5, 9}, {6, 10}, {21, 13},
                                    {18, 15}, {19, 16}, {30, 17}, {31, 18}, {16, 12},
                                    {26, 11}, {27, 14}};

void save_working(int32_t model) {
  for (const WordPair& p : kModelWords) kqmlt::rec_w(model, p.record_word) = MODEL.w[p.model_word];
  for (int k = 0; k < 5; ++k) kqmlt::rec_w(model, 20 + k) = V2V3MD.w[2 + k];
}

void load_working(int32_t model) {
  for (const WordPair& p : kModelWords) MODEL.w[p.model_word] = kqmlt::rec_w(model, p.record_word);
  for (int k = 0; k < 5; ++k) V2V3MD.w[2 + k] = kqmlt::rec_w(model, 20 + k);
}

void* alloc_zeroed(size_t bytes) {
  void* p = C_subcore_malloc(bytes);
  if (p) std::memset(p, 0, bytes);
  return p;
}

// Releases what a slot owns (areas, preview, records) and clears its address words.
// The areas go to the store, which keeps large ones warm for the next model's areas.
void release_slot(int32_t n, bool own_drm) {
  int32_t* slot = kq_md_slotw(n);
  for (int32_t area = 0; area < 2; ++area)
    kq_store_area_free(kq_md_area(n, area), static_cast<size_t>(kq_md_capacity(n, area)) * 4);
  kqmlt::preview_release(n);
  unsigned char* info = kq_md_info(n);
  if (info) std::memset(info, 0, kInfoBytes);  // the record holds the drawing password
  std::free(info);
  if (own_drm) std::free(kq_md_drm(n));
  for (int w : {2, 4, 5, 6}) {
    kq_handle_drop(static_cast<uint32_t>(slot[w]));
    slot[w] = 0;
  }
  slot[1] = slot[3] = 0;
  kq_md_touch(n);
}

// Grows area 0 (header) or 1 (data) to exactly `words` words when it is smaller; the
// words gained are cleared unless the caller overwrites them all at once (`clear`
// false). 0, or 1 (no such model, or no memory: the area is left as it was).
int32_t grow_area(int32_t model, int32_t area, int32_t words, bool clear) {
  if (!kq_md_valid(model)) return 1;
  if (area != 0 && area != 1) return 0;
  int32_t cap = kq_md_capacity(model, area);
  if (cap >= words) return 0;
  void* grown = kq_store_area_resize(kq_md_area(model, area), static_cast<size_t>(cap) * 4,
                                     static_cast<size_t>(words) * 4);  // a kept block when one fits
  if (grown == nullptr) return 1;
  if (clear) std::memset(static_cast<int32_t*>(grown) + cap, 0, static_cast<size_t>(words - cap) * 4);
  kq_md_moved(model, area, grown);
  kq_md_slotw(model)[area == 0 ? 1 : 3] = words;
  if (md(2) == model) kq_md_point_base();
  return 0;
}

}  // namespace

namespace kqmlt {
namespace {
uint64_t g_openings = 0;
uint64_t g_opening[kMaxSlots + 1] = {};
}  // namespace
void opened(int32_t n) {
  if (n >= 1 && n <= kMaxSlots) g_opening[n] = ++g_openings;
}
uint64_t opening(int32_t n) { return n >= 1 && n <= kMaxSlots && kq_md_valid(n) ? g_opening[n] : 0; }
}  // namespace kqmlt

// Opens a model with the two area limits; returns its number, 0 when none can be
// opened (table full, or memory exhausted: then nothing stays allocated).
KQ_EXPORT int32_t C_mltmi_miopen(int32_t header_limit, int32_t data_limit) {
  int32_t limit = md(0);
  int32_t i = -1;
  for (int32_t k = 0; k < limit && k < kMaxSlots; ++k)
    if (kq_md_slotw(k + 1)[0] == 0) {
      i = k;
      break;
    }
  if (i < 0) {
    if (limit >= kMaxSlots) return 0;
    i = limit;
    kq_md_slotw(i + 1)[0] = 0;
    md(0) = limit + 1;
  }
  int32_t n = i + 1;
  int32_t* slot = kq_md_slotw(n);
  void* harea = alloc_zeroed(kAreaWords * 4u);
  void* darea = harea ? alloc_zeroed(kAreaWords * 4u) : nullptr;
  void* info = darea ? alloc_zeroed(kInfoBytes) : nullptr;
  void* drm = info ? alloc_zeroed(kDrmBytes) : nullptr;
  bool ok = drm != nullptr;
  uint32_t h[4] = {0, 0, 0, 0};
  if (ok) {
    void* blocks[4] = {harea, darea, info, drm};
    for (int k = 0; k < 4 && ok; ++k) ok = (h[k] = kq_handle_put(blocks[k])) != 0;
  }
  if (!ok) {
    for (uint32_t x : h) kq_handle_drop(x);
    std::free(harea);
    std::free(darea);
    std::free(info);
    std::free(drm);
    if (md(0) == i + 1) md(0) -= 1;
    return 0;
  }
  slot[0] = 1;
  kq_md_touch(n);
  kqmlt::opened(n);
  slot[1] = slot[3] = kAreaWords;
  slot[2] = static_cast<int32_t>(h[0]);
  slot[4] = static_cast<int32_t>(h[1]);
  slot[5] = static_cast<int32_t>(h[2]);
  slot[6] = static_cast<int32_t>(h[3]);
  std::memcpy(drm, DRMCM.b, kDrmBytes);
  kqmlt::rec_w(n, 2) = 1;
  kqmlt::rec_w(n, 3) = 100;
  kqmlt::rec_w(n, 4) = -12;
  kqmlt::rec_w(n, 15) = header_limit;
  kqmlt::rec_w(n, 16) = data_limit;
  kqmlt::rec_w(n, 17) = kAreaWords;
  kqmlt::rec_w(n, 18) = kAreaWords;
  kqmlt::rec_w(n, 19) = C_sgldbl_qrymtype();
  kq_store_set_model_upi(n, nullptr);  // never the units of the slot's last model
  md(1) += 1;
  if (md(1) == 1) {
    md(2) = md(3) = md(4) = n;
    // The first model's working values come from its fresh record, so that no word of
    // a model closed earlier (erased chain, used ends) is taken over.
    load_working(n);
    kq_md_point_base();
  }
  return n;
}

// Closes a model: releases its cell records, areas, preview and records; 0, or 1.
KQ_EXPORT int32_t C_mltmi_miclos(int32_t model) {
  if (!kq_md_valid(model)) return 1;
  C_cel_frcel(model);
  int32_t* slot = kq_md_slotw(model);
  release_slot(model, slot[0] == 1);
  if (md(3) == model) md(3) = 0;
  if (md(2) == model) md(2) = 0;
  if (md(4) == model) md(4) = 0;
  slot[0] = 0;
  md(1) -= 1;
  if (model == md(0)) md(0) -= 1;
  kq_md_point_base();  // no current model: the base words are null, not dangling
  C_raster_rstrclos(model);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_micrnt(int32_t model) {
  if (model == 0 || model == md(2)) return 0;
  if (!kq_md_valid(model)) return 1;
  if (kq_md_valid(md(2))) save_working(md(2));
  load_working(model);
  md(2) = model;
  kq_md_point_base();
  return 0;
}

// Op 1 saves the current model's working values from the blocks into its record, op 2
// loads them back. The blocks hold only the current model's values: a model that is
// not current has its own in its record already (saved when it stopped being current),
// so for it both ops change nothing and answer 0. (Saving the blocks into its record
// would give it another model's used ends and erased chain, as after an activation of
// the active model, which leaves another model current; loading its record would do
// the same to the current model.)
KQ_EXPORT int32_t C_mltmi_micsav(int32_t op, int32_t model) {
  if (!kq_md_valid(model) || (op != 1 && op != 2)) return 1;
  if (model != md(2)) return 0;
  if (op == 1) save_working(model);
  else load_working(model);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_miactv(int32_t model) {
  if (!kq_md_valid(model)) return 1;
  if (model == md(3)) return 0;
  md(3) = model;
  C_mltmi_micrnt(model);
  // Attribute 6, the end of the used header area, read live (the model is current).
  if (MODEL.w[4] > 0) C_init1_intsym(1);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_midsav(int32_t op, int32_t model) {
  if (!kq_md_valid(model)) return 1;
  unsigned char* saved = MIDRMCM.b + static_cast<size_t>(model - 1) * kDrmBytes;
  if (op == 1) {
    std::memcpy(saved, DRMCM.b, kDrmBytes);
    MIMG1.w[1006 + model] = 1;
    MIMG1.w[2007] = model;
    return 0;
  }
  if (op == 2) {
    if (MIMG1.w[1006 + model] == 0) return 3;
    std::memcpy(DRMCM.b, saved, kDrmBytes);
    MIMG1.w[2007] = model;
    return 0;
  }
  return 0;
}

int32_t C_mltmi_miswap(int32_t a, int32_t b) {
  if (!kq_md_valid(a) || !kq_md_valid(b)) return 1;
  if (a == b) return 0;
  if (md(2) == a) {
    save_working(a);
    load_working(b);
  } else if (md(2) == b) {
    save_working(b);
    load_working(a);
  }
  int32_t tmp[7];
  std::memcpy(tmp, kq_md_slotw(a), sizeof tmp);
  std::memcpy(kq_md_slotw(a), kq_md_slotw(b), sizeof tmp);
  std::memcpy(kq_md_slotw(b), tmp, sizeof tmp);
  double upi_a = 0, upi_b = 0;  // the units go with the areas
  kq_store_model_upi(a, &upi_a);
  kq_store_model_upi(b, &upi_b);
  kq_store_set_model_upi(a, &upi_b);
  kq_store_set_model_upi(b, &upi_a);
  kq_md_touch(a);
  kq_md_touch(b);
  if (md(2) != 0) kq_md_point_base();
  return 0;
}

// Opens a new model holding a copy of the model (areas over their full capacity, both
// records, an own preview image, its units per inch); returns its number, 0 on failure
// (nothing left open).
KQ_EXPORT int32_t C_mltmi_micopy(int32_t model) {
  if (!kq_md_valid(model)) return 0;
  if (md(2) == model) save_working(model);
  int32_t n = C_mltmi_miopen(kqmlt::rec_w(model, 15), kqmlt::rec_w(model, 16));
  if (n == 0) return 0;
  int32_t hcap = kq_md_capacity(model, 0), dcap = kq_md_capacity(model, 1);
  // The copy below overwrites both grown areas over their whole capacity, so the
  // growth does not clear them first (a fresh slot's own 16384 words are already 0).
  if (grow_area(n, 0, hcap, false) != 0 || grow_area(n, 1, dcap, false) != 0) {
    C_mltmi_miclos(n);
    return 0;
  }
  std::memcpy(kq_md_area(n, 0), kq_md_area(model, 0), static_cast<size_t>(hcap) * 4);
  std::memcpy(kq_md_area(n, 1), kq_md_area(model, 1), static_cast<size_t>(dcap) * 4);
  std::memcpy(kq_md_info(n), kq_md_info(model), kInfoBytes);
  std::memcpy(kq_md_drm(n), kq_md_drm(model), kDrmBytes);
  kqmlt::rec_w(n, 0) = 0;
  kqmlt::rec_w(n, 1) = 0;
  kqmlt::rec_w(n, 44) = 0;  // the preview buffer is never shared
  kqmlt::preview_copy(n, model);
  double upi = 0;
  kq_store_model_upi(model, &upi);
  kq_store_set_model_upi(n, &upi);
  return n;
}

namespace kqmlt {
int32_t size_area(int32_t model, int32_t area, int32_t words) { return grow_area(model, area, words, false); }
}  // namespace kqmlt

// Grows area 0 (header) or 1 (data) to exactly `words` words when it is smaller.
KQ_EXPORT int32_t C_mltmi_miexp(int32_t model, int32_t area, int32_t words) {
  return grow_area(model, area, words, true);
}

namespace {
bool range_ok(int32_t model, int32_t area, int32_t index, int32_t count, const void* buffer) {
  if (!kq_md_valid(model) || (area != 0 && area != 1)) return false;
  if (index < 0 || count < 0 || (count > 0 && buffer == nullptr)) return false;
  return static_cast<int64_t>(index) + count <= kq_md_capacity(model, area);
}
}  // namespace

KQ_EXPORT int32_t C_mltmi_miget(int32_t model, int32_t area, int32_t index, int32_t count,
                                int32_t* buffer) {
  if (!range_ok(model, area, index, count, buffer)) return 1;
  if (count > 0) std::memcpy(buffer, kq_md_area(model, area) + index, static_cast<size_t>(count) * 4);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_miput(int32_t model, int32_t area, int32_t index, int32_t count,
                                const int32_t* buffer) {
  if (!range_ok(model, area, index, count, buffer)) return 1;
  if (count > 0) std::memcpy(kq_md_area(model, area) + index, buffer, static_cast<size_t>(count) * 4);
  kq_md_touch(model);
  return 0;
}

namespace {
// Information items 11-15: first record word and number of words.
bool item_words(int32_t item, int* first, int* count) {
  switch (item) {
    case 11: *first = 19; *count = 1; return true;
    case 12: *first = 20; *count = 1; return true;
    case 13: *first = 21; *count = 2; return true;
    case 14: *first = 23; *count = 2; return true;
    case 15: *first = 25; *count = 3; return true;
    default: return false;
  }
}
}  // namespace

KQ_EXPORT int32_t C_mltmi_miinf2(int32_t model, int32_t item, const int32_t* values) {
  if (!kq_md_valid(model)) return 1;
  int first, count;
  if (!item_words(item, &first, &count)) return 0;
  if (values == nullptr) return 1;
  for (int k = 0; k < count; ++k) kqmlt::rec_w(model, first + k) = values[k];
  return 0;
}

KQ_EXPORT int32_t C_mltmi_miqin2(int32_t model, int32_t item, int32_t* values) {
  if (!kq_md_valid(model)) return 1;
  int first, count;
  if (!item_words(item, &first, &count)) return 0;
  if (values == nullptr) return 1;
  for (int k = 0; k < count; ++k) values[k] = kqmlt::rec_w(model, first + k);
  return 0;
}

KQ_EXPORT int32_t C_mltmi_mifind(int32_t key) {
  if (key == 0) return 0;
  for (int32_t n = 1; n <= md(0) && n <= kMaxSlots; ++n)
    if (kq_md_valid(n) && kqmlt::rec_w(n, 0) == key) return n;
  return 0;
}

KQ_EXPORT int32_t C_mltmi_miattr(int32_t model, int32_t attribute, int32_t value) {
  if (!kq_md_valid(model)) return 1;
  if (attribute == 1 && value > 0 && C_mltmi_mifind(value) != 0) return 1;
  switch (attribute) {
    case 1: kqmlt::rec_w(model, 0) = value; break;
    case 2: kqmlt::rec_w(model, 1) = value; break;
    case 3: kqmlt::rec_w(model, 2) = value; break;
    case 4: kqmlt::rec_w(model, 4) = value; break;
    case 5: kqmlt::rec_w(model, 3) = value; break;
    case 8: kqmlt::rec_w(model, 5) = value; break;
    default: break;
  }
  return 0;
}

// Attribute 1-8 of a model; -1 for an invalid model or an attribute outside 1-8.
// Attributes 6 and 7 are working values: for the current model they are read live.
KQ_EXPORT int32_t C_mltmi_miqatr(int32_t model, int32_t attribute) {
  if (!kq_md_valid(model)) return -1;
  bool current = model == md(2);
  switch (attribute) {
    case 1: return kqmlt::rec_w(model, 0);
    case 2: return kqmlt::rec_w(model, 1);
    case 3: return kqmlt::rec_w(model, 2);
    case 4: return kqmlt::rec_w(model, 4);
    case 5: return kqmlt::rec_w(model, 3);
    case 6: return current ? MODEL.w[4] : kqmlt::rec_w(model, 8);
    case 7: return current ? MODEL.w[2] : kqmlt::rec_w(model, 6);
    case 8: return kqmlt::rec_w(model, 5);
    default: return -1;
  }
}
