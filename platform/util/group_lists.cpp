/*
 * group_lists.cpp - the temporary group list and the temporary sub-group on the chunk
 * chain of group_chain.cpp.
 *
 *   temporary group   C_group_addtmp, C_group_deltmp, C_group_nxttmp, C_group_chktmp,
 *                     C_group_cltmplst (GPCOM2.tmpcnt, byte 64, counts its elements)
 *   sub-group         C_group_sbaddtmp, C_group_sbdeltmp, C_group_sbinqtmp,
 *                     C_group_sbnxttmp, C_group_sbchktmp, C_group_sbclrtmp
 *                     (GPCOM2.sbcnt, byte 88)
 *   group mode        C_group_grpvumod, C_group_setgrpmd
 *
 * C_group_chktmp answers 0 (empty), 1 (a group of the active model, or of any model
 * while none is active) or 2 (a group of a model other than MD.active).
 *
 * Each list is one bit per element number in a bit plane of the chunks: plane 0 the
 * temporary group, plane 1 the sub-group. Element number n = (header position - 1) / 12
 * + 1; its bit is bit (n - 1) mod 32 of word ((n - 1) mod 6400) / 32 of chunk
 * (n - 1) / 6400. The lists hold elements of one model, the model of their first
 * element (a list that becomes empty forgets it); an element of another model is
 * refused with 1. When the chain is given back both lists are emptied. Adding first extends the chain to the element's chunk; when that
 * fails (212) neither list nor count changes. Walks go in position order from (0, 0)
 * and end with (0, 0) and 1.
 */
#include <cstring>
#include <vector>

#include "kq/kqgroup.h"
#include "kq/handle.h"
#include "kq/kqut.h"
#include "platform/util/block_words.h"
#include "platform/util/util_internal.h"

namespace {

constexpr int32_t kTmpCountWord = 16;  // GPCOM2 byte 64
constexpr int32_t kSubCountWord = 22;  // GPCOM2 byte 88
constexpr int32_t kRecordWords = 12;

struct List {
  int plane;
  int32_t count_word;
  int32_t model = 0;
};
List g_tmp{0, kTmpCountWord};
List g_sub{1, kSubCountWord};
int32_t g_group_mode = 0;

GroupChunk* first_chunk() { return reinterpret_cast<GroupChunk*>(kq::block_bytes(GPLIST)); }
// The chunks met so far, by index: the chain only grows at its end until it is given
// back (kq_group_lists_forget), so a walk to chunk k starts from the last one known
// instead of from the first (a walk of a list of n elements then costs n steps, not n
// times the chain's length).
std::vector<GroupChunk*> g_known;
GroupChunk* chunk_at(int32_t index) {
  if (index < 0) return nullptr;
  if (g_known.empty() || g_known[0] != first_chunk()) {
    g_known.clear();
    g_known.push_back(first_chunk());
  }
  while (static_cast<int32_t>(g_known.size()) <= index) {
    auto* c = static_cast<GroupChunk*>(kq_handle_get(static_cast<uint32_t>(g_known.back()->fwd)));
    if (c == nullptr) return nullptr;
    try {
      g_known.push_back(c);
    } catch (...) {
      return nullptr;
    }
  }
  return g_known[static_cast<size_t>(index)];
}

int32_t number_of(int32_t pos) {
  if (pos < 1 || (pos - 1) % kRecordWords != 0) return 0;
  return (pos - 1) / kRecordWords + 1;
}

// The word and bit of element number n in a plane; null when the chain does not reach it.
uint32_t* bit_word(const List& l, int32_t n, uint32_t* bit) {
  int32_t i = n - 1;
  GroupChunk* c = chunk_at(i / kGroupChunkElements);
  if (c == nullptr) return nullptr;
  int32_t in = i % kGroupChunkElements;
  *bit = 1u << (in % 32);
  return &c->planes[l.plane][in / 32];
}

int32_t& count(const List& l) { return kq::bw(GPCOM2, l.count_word); }

int32_t add(List& l, const int32_t* e) {
  int32_t n = e ? number_of(e[1]) : 0;
  if (n == 0 || e[0] <= 0) return 1;
  if (count(l) > 0 && l.model != e[0]) return 1;
  // The chain grows by its rule only when n reaches into its last chunk; before that
  // the add asks nothing of it (a batch of adds pays the rule once per chunk).
  if (n > kGroupChunkElements * (kq::bw(GPCOM2, 0) - 1))
    if (int32_t st = C_group_extend(n); st != 0) return st;
  uint32_t bit = 0, *w = bit_word(l, n, &bit);
  if (w == nullptr) return 212;
  if ((*w & bit) == 0) {
    *w |= bit;
    if (count(l) <= 0) l.model = e[0];
    ++count(l);
  }
  return 0;
}

int32_t del(List& l, const int32_t* e) {
  int32_t n = e ? number_of(e[1]) : 0;
  if (n == 0 || count(l) <= 0 || e[0] != l.model) return 1;
  uint32_t bit = 0, *w = bit_word(l, n, &bit);
  if (w == nullptr || (*w & bit) == 0) return 1;
  *w &= ~bit;
  if (--count(l) <= 0) l.model = 0;
  return 0;
}

bool holds(const List& l, const int32_t* e) {
  int32_t n = e ? number_of(e[1]) : 0;
  if (n == 0 || count(l) <= 0 || e[0] != l.model) return false;
  uint32_t bit = 0, *w = bit_word(l, n, &bit);
  return w != nullptr && (*w & bit) != 0;
}

int32_t next(const List& l, const int32_t* prev, int32_t* out) {
  if (out == nullptr) return 1;
  out[0] = out[1] = 0;
  if (count(l) <= 0) return 1;
  int32_t from = prev && prev[1] > 0 ? number_of(prev[1]) : 0;
  if (prev && prev[1] > 0 && (from == 0 || prev[0] != l.model)) return 1;
  // Start at the word that holds element number from + 1, so that a walk over the
  // whole list costs the list's words once, not once per step.
  int32_t start_chunk = from / kGroupChunkElements;
  int32_t start_word = (from % kGroupChunkElements) / 32;
  int32_t index = start_chunk;
  GroupChunk* c = chunk_at(start_chunk);
  for (; c != nullptr;
       c = static_cast<GroupChunk*>(kq_handle_get(static_cast<uint32_t>(c->fwd))), ++index) {
    for (int32_t word = index == start_chunk ? start_word : 0; word < 200; ++word) {
      uint32_t v = c->planes[l.plane][word];
      // In the word that holds `from`, the bits up to it were handed out already.
      const int32_t first = index * kGroupChunkElements + word * 32 + 1;
      if (from >= first) v &= from - first + 1 >= 32 ? 0u : ~0u << (from - first + 1);
      while (v != 0) {
        int32_t b = __builtin_ctz(v);
        v &= v - 1;
        int32_t n = first + b;
        out[0] = l.model;
        out[1] = (n - 1) * kRecordWords + 1;
        return 0;
      }
    }
  }
  return 1;
}

// The elements of the list in walk order, (model, position) pairs into out while max
// pairs hold them; the count of all of them.
int32_t elements(const List& l, int32_t* out, int32_t max) {
  if (count(l) <= 0) return 0;
  int32_t n = 0, index = 0;
  for (GroupChunk* c = first_chunk(); c != nullptr;
       c = static_cast<GroupChunk*>(kq_handle_get(static_cast<uint32_t>(c->fwd))), ++index)
    for (int32_t word = 0; word < 200; ++word)
      for (uint32_t v = c->planes[l.plane][word]; v != 0; v &= v - 1, ++n)
        if (n < max && out != nullptr) {
          const int32_t e = index * kGroupChunkElements + word * 32 + __builtin_ctz(v) + 1;
          out[2 * n] = l.model;
          out[2 * n + 1] = (e - 1) * kRecordWords + 1;
        }
  return n;
}

void clear(List& l) {
  for (GroupChunk* c = first_chunk(); c != nullptr;
       c = static_cast<GroupChunk*>(kq_handle_get(static_cast<uint32_t>(c->fwd))))
    std::memset(c->planes[l.plane], 0, sizeof c->planes[l.plane]);
  count(l) = 0;
  l.model = 0;
}

}  // namespace

// The chain is given back (every chunk after the first): the lists start empty.
void kq_group_lists_forget() {
  g_known.clear();
  clear(g_tmp);
  clear(g_sub);
}

KQ_EXPORT int32_t C_group_addtmp(const int32_t* e) { return add(g_tmp, e); }
KQ_EXPORT int32_t C_group_deltmp(const int32_t* e) { return del(g_tmp, e); }
KQ_EXPORT int32_t C_group_nxttmp(const int32_t* prev, int32_t* out) { return next(g_tmp, prev, out); }
// 0 empty, 1 a group of the active model, 2 a group of another model: the active
// drawing window changed since the group was collected, and the group cannot be used
// in the new window's model. With no active model a group answers 1.
KQ_EXPORT void C_group_chktmp(int32_t* state) {
  if (state == nullptr) return;
  if (count(g_tmp) <= 0) *state = 0;
  else if (MD.active != 0 && MD.active != g_tmp.model) *state = 2;
  else *state = 1;
}
KQ_EXPORT void C_group_cltmplst(void) { clear(g_tmp); }
KQ_EXPORT int32_t C_group_inqtmp(const int32_t* e) { return holds(g_tmp, e) ? 1 : 0; }

KQ_EXPORT int32_t C_group_sbaddtmp(const int32_t* e) { return add(g_sub, e); }
KQ_EXPORT int32_t C_group_sbdeltmp(const int32_t* e) { return del(g_sub, e); }
KQ_EXPORT int32_t C_group_sbinqtmp(const int32_t* e) { return holds(g_sub, e) ? 1 : 0; }
KQ_EXPORT int32_t C_group_sbnxttmp(const int32_t* prev, int32_t* out) { return next(g_sub, prev, out); }
KQ_EXPORT int32_t kq_group_sbelements(int32_t* out, int32_t max) { return elements(g_sub, out, max); }
KQ_EXPORT void C_group_sbchktmp(int32_t* state) {
  if (state) *state = count(g_sub) > 0 ? 1 : 0;
}
KQ_EXPORT void C_group_sbclrtmp(void) { clear(g_sub); }
KQ_EXPORT void C_group_sbinttmp(void) { clear(g_sub); }
// 0: no group view needs the compatibility delete before a drawing is filed (the
// group views of this system file in every drawing form).
KQ_EXPORT int32_t C_group_chkgpvu(void) { return 0; }

KQ_EXPORT int32_t C_group_grpvumod(void) { return g_group_mode; }
KQ_EXPORT void C_group_setgrpmd(int32_t mode, int32_t /*flag*/) { g_group_mode = mode; }
