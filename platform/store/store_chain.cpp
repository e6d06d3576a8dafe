/*
 * store_chain.cpp - member chains of containers.
 *
 * A container (view 3005, detail 3007, top container 3099, part header 3410) keeps its
 * members as a doubly linked circular list through itself: data words 17 and 18 the
 * first and last member, word 19 a copy of the last, all three the container's own
 * position when it is empty; each member's header word UP names the previous member (the
 * container for the first) and DOWN the next (the container for the last). The store's
 * calls keep the chains; the parts code relinks them directly with the same rules. An
 * edit that meets a link which is not the container's member (left by a direct writer
 * that erased a record in place or changed an owner word alone) rebuilds that chain from
 * the owner words, so the chain words never lead outside the container's members.
 */
#include <algorithm>
#include <vector>

#include "platform/store/store_internal.h"

namespace kqs {

bool can_own(int32_t gt) {
  switch (gt) {
    case 1: case 2: case 3:
    case kGtAttribute: case kGtModelSet: case kGtNamedSet:
      return false;
    default:
      return true;
  }
}

bool has_chain(int32_t m, int32_t c) {
  if (!live_at(m, c) || !is_container(gt_of(m, c))) return false;
  return block_words(m, H(m, c + kHData)) >= kContainerWords;
}

int32_t& chain_word(int32_t m, int32_t c, int32_t word) { return D(m, H(m, c + kHData) + 2 + word); }

void chain_init(int32_t m, int32_t c) {
  chain_word(m, c, kChainFirst) = c;
  chain_word(m, c, kChainLast) = c;
  chain_word(m, c, kChainCopy) = c;
}

namespace {

// x is the container itself or one of its live members (by the owner word).
bool linkable(int32_t m, int32_t c, int32_t x) {
  return x == c || (x != 0 && live_at(m, x) && H(m, x + kHView) == c);
}

void relink(int32_t m, int32_t c, const std::vector<int32_t>& order) {
  if (order.empty()) {
    chain_init(m, c);
    return;
  }
  for (size_t k = 0; k < order.size(); ++k) {
    H(m, order[k] + kHUp) = k == 0 ? c : order[k - 1];
    H(m, order[k] + kHDown) = k + 1 == order.size() ? c : order[k + 1];
  }
  chain_word(m, c, kChainFirst) = order.front();
  chain_word(m, c, kChainLast) = order.back();
  chain_word(m, c, kChainCopy) = order.back();
}

}  // namespace

bool chain_members(int32_t m, int32_t c, std::vector<int32_t>* out) {
  if (out) out->clear();
  int32_t limit = mword(m, kMHeaderEnd) / kRecordWords + 1;
  int32_t prev = c;
  for (int32_t x = chain_word(m, c, kChainFirst); x != c; x = H(m, x + kHDown)) {
    if (!linkable(m, c, x) || H(m, x + kHUp) != prev || limit-- <= 0) return false;
    if (out) out->push_back(x);
    prev = x;
  }
  return chain_word(m, c, kChainLast) == prev && chain_word(m, c, kChainCopy) == prev;
}

void chain_repair(int32_t m, int32_t c) {
  int32_t end = mword(m, kMHeaderEnd);
  // 1 a member by its owner word, 2 placed in the run from the first, 3 from the last.
  std::vector<char> member(static_cast<size_t>(end / kRecordWords) + 1, 0);
  std::vector<int32_t> by_position;
  for (int32_t q = 1; q + kRecordWords - 1 <= end; q += kRecordWords)
    if (q != c && linkable(m, c, q)) {
      member[static_cast<size_t>(q / kRecordWords)] = 1;
      by_position.push_back(q);
    }
  auto run = [&](int32_t from, int back_link, int forth_link, char mark, std::vector<int32_t>* out) {
    int32_t prev = c;
    for (int32_t x = from; x != c && linkable(m, c, x); x = H(m, x + forth_link)) {
      char& seen = member[static_cast<size_t>(x / kRecordWords)];
      if (seen != 1 || H(m, x + back_link) != prev) break;
      seen = mark;
      out->push_back(x);
      prev = x;
    }
  };
  std::vector<int32_t> order, tail;
  run(chain_word(m, c, kChainFirst), kHUp, kHDown, 2, &order);
  run(chain_word(m, c, kChainLast), kHDown, kHUp, 3, &tail);
  for (int32_t q : by_position)
    if (member[static_cast<size_t>(q / kRecordWords)] == 1) order.push_back(q);
  order.insert(order.end(), tail.rbegin(), tail.rend());
  relink(m, c, order);
}

bool chain_holds(int32_t m, int32_t c, int32_t p) {
  if (!has_chain(m, c)) return false;
  // Either neighbour still naming p (the other may be a record erased in place).
  int32_t up = H(m, p + kHUp), down = H(m, p + kHDown);
  bool from_up = up == c ? chain_word(m, c, kChainFirst) == p
                         : linkable(m, c, up) && up != p && H(m, up + kHDown) == p;
  bool from_down = down == c ? chain_word(m, c, kChainLast) == p
                             : linkable(m, c, down) && down != p && H(m, down + kHUp) == p;
  return from_up || from_down;
}

// p's owner word already names c.
void chain_append(int32_t m, int32_t c, int32_t p) {
  if (!has_chain(m, c)) return;
  int32_t last = chain_word(m, c, kChainLast);
  bool empty = chain_word(m, c, kChainFirst) == c;
  if (!empty && (!linkable(m, c, last) || last == p || H(m, last + kHDown) != c)) {
    chain_repair(m, c);  // p already names c as its owner: the repair links it
    return;
  }
  if (empty) {
    chain_word(m, c, kChainFirst) = p;
    H(m, p + kHUp) = c;
  } else {
    H(m, last + kHDown) = p;
    H(m, p + kHUp) = last;
  }
  H(m, p + kHDown) = c;
  chain_word(m, c, kChainLast) = p;
  chain_word(m, c, kChainCopy) = p;
}

void chain_unlink(int32_t m, int32_t c, int32_t p) {
  if (!has_chain(m, c)) return;
  int32_t up = H(m, p + kHUp), down = H(m, p + kHDown);
  bool sound = up != p && down != p && linkable(m, c, up) && linkable(m, c, down) &&
               (up == c ? chain_word(m, c, kChainFirst) == p : H(m, up + kHDown) == p) &&
               (down == c ? chain_word(m, c, kChainLast) == p : H(m, down + kHUp) == p);
  if (!sound) {
    // Take p out by its owner word and rebuild from what remains.
    int32_t keep = H(m, p + kHView);
    H(m, p + kHView) = 0;
    chain_repair(m, c);
    H(m, p + kHView) = keep;
  } else {
    if (up == c) chain_word(m, c, kChainFirst) = down;
    else H(m, up + kHDown) = down;
    if (down == c) {
      chain_word(m, c, kChainLast) = up;
      chain_word(m, c, kChainCopy) = up;
    } else {
      H(m, down + kHUp) = up;
    }
  }
  H(m, p + kHUp) = 0;
  H(m, p + kHDown) = 0;
}

void move_owner(int32_t m, int32_t p, int32_t v) {
  int32_t old = H(m, p + kHView);
  if (old == v) return;
  bool linked = old == 0 || !has_chain(m, old) || chain_holds(m, old, p);
  if (old != 0 && linked) chain_unlink(m, old, p);
  H(m, p + kHView) = v;
  index_owner(m, p, old, v);
  if (v != 0) H(m, v + kHStat) |= kStOwns;
  if (v != 0 && linked) chain_append(m, v, p);
}

}  // namespace kqs
