/*
 * store_sets.cpp - set numbers of named sets: C_meqry_setchk.
 *
 * A named set (3012) carries its set number in the header LS field (C_mgrpl_chghls,
 * C_mgqry_gethls; kept as given on a named set). The named sets of a model are found
 * through the store's index (store_index.cpp), so modes 2 and 3 cost the named sets of
 * the model, not a pass over its header area. C_mgrpl_setfix numbers the sets a
 * transfer read brought in.
 */
#include <algorithm>
#include <vector>

#include "kq/kqut.h"
#include "platform/store/store_internal.h"
#include "platform/util/block_words.h"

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
    default:
      return 1;
  }
}

KQ_EXPORT int32_t C_mgrpl_setfix(int32_t flag, int32_t set_word) {
  const int32_t m = kq::bw(MD, 2);
  if (!model_loaded(m)) return 2;
  if (kq_inject_hit("C_mgrpl_setfix")) return 2;  // a fix-up that cannot finish (tests)
  std::vector<int32_t> sets = index_of_type(m, kGtNamedSet);
  if (sets.empty()) return 0;
  std::sort(sets.begin(), sets.end());
  auto number_of = [&](int32_t p) { return static_cast<int16_t>(H(m, p + kHStyle) & 0xffff); };
  int32_t highest = set_word > 0 ? set_word : 0;
  for (int32_t p : sets) highest = std::max<int32_t>(highest, number_of(p));
  std::vector<char> held(32768, 0);
  std::vector<int32_t> renumber;
  for (int32_t p : sets) {
    const int32_t n = number_of(p);
    if (n <= 0 || (flag == 1 && held[static_cast<size_t>(n)])) renumber.push_back(p);
    else held[static_cast<size_t>(n)] = 1;
  }
  if (static_cast<int64_t>(highest) + static_cast<int64_t>(renumber.size()) > 32767) return 2;
  for (int32_t p : renumber) {
    const int32_t e[2] = {m, p};
    C_mgrpl_chghls(e, ++highest);
  }
  return 0;
}
