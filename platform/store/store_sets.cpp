/*
 * store_sets.cpp - set numbers of named sets: C_meqry_setchk.
 *
 * A named set (3012) carries its set number in the header LS field (C_mgrpl_chghls,
 * C_mgqry_gethls; kept as given on a named set). The named sets of a model are found
 * through the store's index (store_index.cpp), so modes 2 and 3 cost the named sets of
 * the model, not a pass over its header area.
 */
#include "platform/store/store_internal.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "platform/util/block_words.h"

#include <algorithm>
#include <cstring>

using namespace kqs;

KQ_EXPORT int32_t C_meqry_setchk(int32_t mode, int32_t* set, int32_t* number) {
  switch (mode) {
    case 1: {
      Ep x = live(set);
      if (number) *number = 0;
      if (!x || gt_of(x.model, x.pos) != kGtNamedSet) return 1;
      if (number) *number = static_cast<int16_t>(H(x.model, x.pos + kHStyle) & 0xffff);
      return 0;
    }
    case 2: {
      put_ep(set, {});
      int32_t m = kq::bw(MD, 2);
      if (number == nullptr || !model_loaded(m) || *number <= 0) return 1;
      for (int32_t p : index_of_type(m, kGtNamedSet)) {
        if (static_cast<int16_t>(H(m, p + kHStyle) & 0xffff) == *number) {
          put_ep(set, {m, p});
          return 0;
        }
      }
      return 1;
    }
    case 3: {
      if (number) *number = 0;
      int32_t m = kq::bw(MD, 2);
      if (!model_loaded(m)) return 1;
      int32_t n = 0;
      for (int32_t p : index_of_type(m, kGtNamedSet))
        if (static_cast<int16_t>(H(m, p + kHStyle) & 0xffff) > 0) ++n;
      if (number) *number = n;
      return 0;
    }
    case 4: {
      // The highest set number in use, so that a new set takes a number no other set
      // had, even after deletions (mode 3 counts, which repeats a number).
      if (number) *number = 0;
      int32_t m = kq::bw(MD, 2);
      if (!model_loaded(m)) return 1;
      int32_t top = 0;
      for (int32_t p : index_of_type(m, kGtNamedSet))
        top = std::max<int32_t>(top, static_cast<int16_t>(H(m, p + kHStyle) & 0xffff));
      if (number) *number = top;
      return 0;
    }
    default:
      return 1;
  }
}

// ---- names, protection and marks of named sets ----
//
// A named set's name is 20 bytes kept as attribute record 3012 (five words) of the set,
// so that it travels with the set's records through copies and the transfer buffer; a
// set without the record has the blank name.
namespace {

constexpr int32_t kSetNameRecord = 3012;
constexpr int32_t kNameBytes = 20;
constexpr int32_t kNameWords = 5;
constexpr int32_t kProtected = 2;  // the erase check's answer for a protected element

bool named_set(Ep x) { return x && gt_of(x.model, x.pos) == kGtNamedSet; }

void read_name(Ep x, char* name) {
  int32_t w[kNameWords] = {0}, length = 0;
  const int32_t e[2] = {x.model, x.pos};
  std::memset(name, ' ', kNameBytes);
  if (C_mgqry_retadta(e, kNameWords, 1, kSetNameRecord, &length, w) == 0 && length == kNameWords)
    std::memcpy(name, w, kNameBytes);
}

bool protected_at(int32_t m, int32_t p) { return (H(m, p + kHStat) & kStEraseProt) != 0; }

// The mark types of the set start, one per element class (MRKDT words 0-13).
constexpr int32_t kMarkTypes[7] = {991, 992, 993, 999, 1999, 2999, 3999};

}  // namespace

namespace kqs {

bool is_mark_type(int32_t gt) {
  for (int32_t t : kMarkTypes)
    if (gt == t) return true;
  return false;
}

// The highest position of a live set-start mark of the model that MRKDT names, 0 when
// none: creations while marks stand take erased records only above it.
int32_t highest_mark(int32_t model) {
  int32_t top = 0;
  for (int k = 0; k < 7; ++k) {
    int32_t m = MRKDT.w[2 * k], p = MRKDT.w[2 * k + 1];
    if (m == model && p > 0 && live_at(m, p) && is_mark_type(gt_of(m, p)) && p > top) top = p;
  }
  return top;
}

}  // namespace kqs

// Writes the 20-byte name of a named set; 0, 150 not a named set, 100 no room (the old
// name stays).
KQ_EXPORT int32_t C_merpl_putnam(const int32_t* set, const char* name) {
  Ep x = live(set);
  if (!named_set(x) || name == nullptr) return kBadPointer;
  int32_t w[kNameWords];
  std::memcpy(w, name, kNameBytes);
  if (kq_inject_hit("C_merpl_putnam")) return kFull;
  return C_mgrpl_repadta(set, 1, kSetNameRecord, kNameWords, w);
}

// The 20-byte name of a named set (blanks when it has none); 0, or 150 with blanks.
KQ_EXPORT int32_t C_meqry_getnam(const int32_t* set, char* name) {
  Ep x = live(set);
  if (name == nullptr) return kBadPointer;
  std::memset(name, ' ', kNameBytes);
  if (!named_set(x)) return kBadPointer;
  read_name(x, name);
  return kOk;
}

// The lowest-positioned named set of the current model with exactly this 20-byte name;
// 0 found, 1 none ((0, 0)). Costs the named sets of the model.
KQ_EXPORT int32_t C_meqry_namset(const char* name, int32_t* set) {
  put_ep(set, {});
  int32_t m = kq::bw(MD, 2);
  if (name == nullptr || !model_loaded(m)) return 1;
  char have[kNameBytes];
  for (int32_t p : index_of_type(m, kGtNamedSet)) {
    read_name(Ep{m, p}, have);
    if (std::memcmp(have, name, kNameBytes) == 0) {
      put_ep(set, {m, p});
      return 0;
    }
  }
  return 1;
}

// Asked before e leaves set: whether the membership may go. Nothing changes; 0 with
// status 0 when both are live and e is a member, else status 150.
KQ_EXPORT int32_t C_meqry_seters(const int32_t* e, const int32_t* set, int32_t* status) {
  Ep x = live(e), s = live(set);
  int32_t st = (x && s && x.model == s.model && is_set_type(gt_of(s.model, s.pos))) ? kOk : kBadPointer;
  if (st == kOk) {
    st = kBadPointer;
    int32_t sd = H(s.model, s.pos + kHSet);
    for (int32_t k = 1; k <= list_count(s.model, sd); ++k)
      if (D(s.model, sd + 2 + k) == x.pos) st = kOk;
  }
  if (status) *status = st;
  return st;
}

// Drops a set's own records (what 5 names: its name and other attribute records) before
// the set element goes; 0, 150 not a set, 2 an erase-protected set (nothing changes).
KQ_EXPORT int32_t C_meers_delsdt(const int32_t* set, int32_t /*what*/, int32_t /*flag*/) {
  Ep s = live(set);
  if (!s || !is_set_type(gt_of(s.model, s.pos))) return kBadPointer;
  if (protected_at(s.model, s.pos)) return kProtected;
  C_meers_deladta(set, 1, kSetNameRecord);
  return kOk;
}

// 1 when the element carries the erase-protect bit, 0 otherwise (also for a bad pointer).
KQ_EXPORT int32_t C_mgqry_getersb(const int32_t* e) {
  Ep x = live(e);
  return x && protected_at(x.model, x.pos) ? 1 : 0;
}

// Deletes the set-start marks MRKDT names (live elements of a mark type only) and
// clears MRKDT; 0.
KQ_EXPORT int32_t C_meers_delmrk(void) {
  for (int k = 0; k < 7; ++k) {
    int32_t e[2] = {MRKDT.w[2 * k], MRKDT.w[2 * k + 1]};
    Ep x = live(e);
    if (x && is_mark_type(gt_of(x.model, x.pos))) {
      int32_t st = 0;
      C_mgers_erasee(e, &st);
    }
  }
  std::memset(&MRKDT, 0, sizeof MRKDT);
  return kOk;
}

// The traversal state as the mark walk and the detail gathering save and put it back:
// the classes in force, a word the caller keeps and the flag "current view or detail
// only". The flag is kept and given back; the store's walks cover the current model.
namespace {
int32_t g_trv_word = 0, g_trv_flag = 0;
}
KQ_EXPORT int32_t C_mgoper_gettrv(int32_t* state, int32_t* a, int32_t* b) {
  if (state) *state = ctx().classes;
  if (a) *a = g_trv_word;
  if (b) *b = g_trv_flag;
  return kOk;
}
KQ_EXPORT int32_t C_mgoper_settrv(const int32_t* state, int32_t a, int32_t b) {
  if (state) ctx().classes = *state;
  g_trv_word = a;
  g_trv_flag = b;
  return kOk;
}

// The current view or detail: flag 1 for a detail (3007), else 0 (a view, a part or the
// top level); ptr the context container (model, position; position 0 the top level).
KQ_EXPORT int32_t C_meqry_getvdt(int32_t* flag, int32_t* ptr) {
  int32_t m = ctx().container[0] != 0 ? ctx().container[0] : kq::bw(MD, 2);
  int32_t p = ctx().container[1];
  if (p != 0 && !live_at(m, p)) p = 0;
  if (flag) *flag = (p != 0 && gt_of(m, p) == kGtDetail) ? 1 : 0;
  put_ep(ptr, {m, p});
  return kOk;
}

// The next (nxtelm) or previous (bnxtelm) live element of a type after prev in position
// order of the current model; prev position 0 starts at the first (the last); next (0, 0)
// and 1 at the end. Named sets and attribute elements, which carry no traversal class,
// are walked whatever classes are in force; they cost the elements of the type (index).
KQ_EXPORT int32_t C_mgqry_nxtelm(int32_t gt, const int32_t* prev, int32_t* next) {
  int32_t m = kq::bw(MD, 2);
  int32_t after = prev ? prev[1] : 0;
  put_ep(next, {});
  if (!model_loaded(m)) return 1;
  int32_t p = index_next_of_type(m, gt, after < 0 ? 0 : after);
  if (p == 0) return 1;
  put_ep(next, {m, p});
  return 0;
}

KQ_EXPORT int32_t C_mgqry_bnxtelm(int32_t gt, const int32_t* prev, int32_t* next) {
  int32_t m = kq::bw(MD, 2);
  int32_t before = prev ? prev[1] : 0;
  put_ep(next, {});
  if (!model_loaded(m)) return 1;
  std::vector<int32_t> all = index_of_type(m, gt);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (before == 0 || *it < before) {
      put_ep(next, {m, *it});
      return 0;
    }
  }
  return 1;
}
