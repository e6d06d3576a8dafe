/*
 * store_detail_list.cpp - the model's detail list: the model header element 3003 whose
 * data word 0 is the number N of details (3007) and words 1 .. N their header positions
 * in the order the details were made; a detail's number is its place in the list.
 *
 * While every detail of a model was made in a record above the live details before it,
 * position order is the order they were made in, and the model needs no list element: a
 * model without a registered list numbers its details in position order. The first
 * detail made in a record below a live detail (an erased record taken again) makes the
 * list, holding the live details in position order and the new one last, as a new
 * top-level record registered as model header element 3003; from then on the store
 * keeps it: each new detail goes last, an erased detail leaves it (the later ones move
 * down, the freed word is set to 0, the block keeps its length), and a record erased in
 * place leaves it when it is taken again. So a model whose details come in order takes
 * no record for the list, and positions, walks and counts are those of the elements made.
 * The list lives in the model's areas: a restore, a swap, a copy of the model, a pack
 * (which keeps header positions) and the drawing file carry it as it is. No walk hands it
 * out while it stands at the top level where it is made (walked), and no area question
 * finds it (it has no extent). A list registered with C_merpl_setmdlh takes over; the
 * store then keeps that one.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/store/store_internal.h"

namespace kqs {

namespace {

// The list's entries, bounded by its block (a count its data belie reads what is there).
int32_t entries(int32_t m, int32_t d) {
  const int32_t words = block_words(m, d);
  if (words < 1) return 0;
  const int32_t n = D(m, d + 2);
  return n < 0 ? 0 : std::min(n, words - 1);
}

int32_t registered_list(int32_t m) { return find_mdlh(m, kGtDetailList, true); }

}  // namespace

void detail_list_room(int32_t m, int32_t p, int32_t* records, int32_t* words) {
  *records = 0;
  *words = 0;
  const int32_t l = registered_list(m);
  if (l == 0) {
    if (index_next_of_type(m, kGtDetail, p) == 0) return;  // position order still holds
    // A new list: the live details, the new one, the count and the block's two words.
    *records = 1;
    *words = static_cast<int32_t>(index_of_type(m, kGtDetail).size()) + 2 + 2;
    return;
  }
  const int32_t d = H(m, l + kHData);
  const int32_t n = d > 0 ? entries(m, d) : 0;
  if (block_words(m, d) < n + 2) *words = n + 2 + 2;  // moved behind the detail's block at worst
}

int32_t detail_list_add(int32_t m, int32_t p) {
  const int32_t l = registered_list(m);
  if (l == 0) {
    if (index_next_of_type(m, kGtDetail, p) == 0) return kOk;  // the last by position
    std::vector<int32_t> list{0};
    for (int32_t q : index_of_type(m, kGtDetail))
      if (q != p) list.push_back(q);
    list.push_back(p);
    list[0] = static_cast<int32_t>(list.size()) - 1;
    const int32_t t[8] = {kGtDetailList, 0, 0, 0, 0, 0, 0, 0};
    int32_t made = 0;
    const int32_t st = create_in(m, 0, t, static_cast<int32_t>(list.size()), list.data(), true, &made);
    if (st != kOk) return st;
    H(m, made + kHStat) |= kStModelHdr;
    remember_mdlh(m, kGtDetailList, made);
    return kOk;
  }
  int32_t d = H(m, l + kHData);
  int32_t n = d > 0 ? entries(m, d) : 0;
  for (int32_t k = 1; k <= n; ++k)
    if (D(m, d + 2 + k) == p) return kOk;  // listed already
  const int32_t st = grow_block(m, l, kHData, n + 2);
  if (st != kOk) return st;
  d = H(m, l + kHData);
  D(m, d + 2 + n + 1) = p;
  D(m, d + 2) = n + 1;
  return kOk;
}

void detail_list_remove(int32_t m, int32_t p) {
  const int32_t l = registered_list(m);
  if (l == 0 || l == p) return;
  const int32_t d = H(m, l + kHData);
  if (d <= 0) return;
  const int32_t n = entries(m, d);
  int32_t kept = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t e = D(m, d + 2 + k);
    if (e != p) D(m, d + 2 + ++kept) = e;
  }
  if (kept == n) return;
  for (int32_t k = kept + 1; k <= n; ++k) D(m, d + 2 + k) = 0;
  D(m, d + 2) = kept;
}

const char* detail_list_check(int32_t m) {
  const int32_t l = find_mdlh(m, kGtDetailList, false);
  if (l == 0) return nullptr;  // position order is the list
  const int32_t d = H(m, l + kHData);
  const int32_t words = block_words(m, d);
  const int32_t n = words >= 1 ? D(m, d + 2) : 0;
  if (words < 1 || n < 0 || n > words - 1) return "detail list count";
  const int32_t end = mword(m, kMHeaderEnd);
  std::vector<int32_t> listed;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t e = D(m, d + 2 + k);
    const bool record = e >= 1 && (e - 1) % kRecordWords == 0 && e + kRecordWords - 1 <= end;
    if (!record) return "detail list names no record";
    if (live_at(m, e) && gt_of(m, e) != kGtDetail) return "detail list names an element that is no detail";
    listed.push_back(e);  // an erased record: erased in place, left until it is taken again
  }
  std::sort(listed.begin(), listed.end());
  if (std::adjacent_find(listed.begin(), listed.end()) != listed.end()) return "detail list repeats";
  for (int32_t q : index_of_type(m, kGtDetail))
    if (!std::binary_search(listed.begin(), listed.end(), q)) return "detail list misses a detail";
  return nullptr;
}

}  // namespace kqs
