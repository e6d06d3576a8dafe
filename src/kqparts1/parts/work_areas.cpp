// KQPARTS1: the chained work areas of the parts functions.
//
//   C_parts_gethead / sethead  chain heads 0 to 19 (PARTSC3 words 7 to 26)
//   C_parts_getarea            a new block of 100 cleared records, linked after a cursor
//   C_parts_clrarea            clear the data words of chains 0 to 4
//   C_parts_cpchain            size one chain after another
//   C_parts_chgorder           relink a level-order nest list into tree order
//   kq_parts_rec               the record of a handle
//
// Records are 40-byte PartsAreaRecord; every link word holds a record handle: the
// 1-based number of the record in a process-wide pool of blocks of 100 that is never
// returned. Blocks come from the core allocator (a failure is 212, nothing changed).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts_core.h"
#include "kq/kqut.h"

using namespace kq::parts;

namespace {

constexpr int32_t kBlock = 100;
constexpr int32_t kChains = 20;

// The pool lives as long as the process (blocks are never returned, even at exit).
std::vector<PartsAreaRecord*>& pool() {
  static auto* blocks = new std::vector<PartsAreaRecord*>;
  return *blocks;
}

int32_t* head_word(int32_t chain) { return &PARTSC3.w[kPartsC3ChainHeads / 4 + chain]; }

PartsAreaRecord& at(int32_t h) { return *kq_parts_rec(h); }

int32_t pool_records() { return static_cast<int32_t>(pool().size()) * kBlock; }

}  // namespace

KQ_EXPORT PartsAreaRecord* kq_parts_rec(int32_t handle) {
  if (handle <= 0 || handle > pool_records()) return nullptr;
  return &pool()[static_cast<std::size_t>((handle - 1) / kBlock)][(handle - 1) % kBlock];
}

KQ_EXPORT int32_t C_parts_gethead(int32_t chain) {
  if (chain < 0 || chain >= kChains) return 0;
  return kq_parts_rec(*head_word(chain)) != nullptr ? *head_word(chain) : 0;
}

KQ_EXPORT void C_parts_sethead(int32_t chain, int32_t record) {
  if (chain < 0 || chain >= kChains) return;
  *head_word(chain) = record;
}

KQ_EXPORT int32_t C_parts_getarea(int32_t* cursor) {
  if (cursor == nullptr) return kBadArgument;
  if (pool().size() >= static_cast<std::size_t>(INT32_MAX / kBlock) - 1) return kSystem;
  auto* block = static_cast<PartsAreaRecord*>(C_subcore_malloc(sizeof(PartsAreaRecord) * kBlock));
  if (block == nullptr) return kSystem;
  try {
    pool().push_back(block);
  } catch (const std::bad_alloc&) {
    std::free(block);
    return kSystem;
  }
  std::memset(block, 0, sizeof(PartsAreaRecord) * kBlock);
  const int32_t first = pool_records() - kBlock + 1;
  for (int32_t i = 0; i < kBlock; ++i) {
    block[i].prev = i == 0 ? 0 : first + i - 1;
    block[i].next = i == kBlock - 1 ? 0 : first + i + 1;
  }
  block[kBlock - 1].blk = first;
  PartsAreaRecord* last = kq_parts_rec(*cursor);
  if (last == nullptr) {
    *cursor = first;
    return kOk;
  }
  const int32_t previous_first = last->blk;
  last->blk = 0;
  last->blknext = 0;
  last->next = first;
  block[0].prev = *cursor;
  block[0].blk = previous_first;
  if (PartsAreaRecord* pf = kq_parts_rec(previous_first)) pf->blknext = first;
  return kOk;
}

KQ_EXPORT void C_parts_clrarea(int32_t mask) {
  for (int32_t chain = 0; chain < 5; ++chain) {
    if ((mask & (1 << chain)) == 0) continue;
    int32_t guard = pool_records();
    for (int32_t h = C_parts_gethead(chain); h != 0 && guard-- > 0; h = at(h).next) {
      PartsAreaRecord& r = at(h);
      if (r.pos == 0) break;
      r.pos = r.nchild = r.level = r.flags = r.aux[0] = r.aux[1] = 0;
      if (kq_parts_rec(r.next) == nullptr) break;
    }
  }
}

KQ_EXPORT int32_t C_parts_cpchain(int32_t source, int32_t target) {
  if (source == target) return kOk;
  const int32_t src = C_parts_gethead(source);
  if (src == 0) return kOk;
  if (target >= 0 && target < 5) C_parts_clrarea(1 << target);
  int32_t t = C_parts_gethead(target);
  if (t == 0) {
    if (target < 0 || target >= kChains) return kBadArgument;
    if (C_parts_getarea(&t) != kOk) return kSystem;
    C_parts_sethead(target, t);
  }
  int32_t guard = pool_records();
  for (int32_t s = at(src).next; s != 0 && kq_parts_rec(s) != nullptr && at(s).pos != 0 && guard-- > 0;
       s = at(s).next) {
    if (at(t).next == 0) {
      int32_t cursor = t;
      if (C_parts_getarea(&cursor) != kOk) return kSystem;
    }
    t = at(t).next;
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_chgorder(int32_t chain) {
  const int32_t start = C_parts_gethead(chain);
  if (start == 0 || at(start).pos == 0) return kOk;
  // The used records in level order (their addresses kept), and the first unused one.
  std::vector<PartsAreaRecord*> level;
  std::vector<int32_t> handle;
  int32_t unused = 0;
  const std::size_t limit = static_cast<std::size_t>(pool_records());
  for (int32_t h = start; h != 0;) {
    PartsAreaRecord* r = kq_parts_rec(h);
    if (r == nullptr) break;
    if (r->pos == 0) {
      unused = h;
      break;
    }
    if (level.size() >= limit) break;  // a looped chain
    level.push_back(r);
    handle.push_back(h);
    h = r->next;
  }
  const auto n = static_cast<int32_t>(level.size());
  // Children of record i are the consecutive group first[i] .. first[i] + count[i].
  std::vector<int32_t> first(static_cast<std::size_t>(n), 0), count(static_cast<std::size_t>(n), 0);
  int32_t group = 1;
  for (int32_t i = 0; i < n && group < n; ++i) {
    const int32_t c = level[static_cast<std::size_t>(i)]->nchild;
    if (c <= 0) continue;
    first[static_cast<std::size_t>(i)] = group;
    count[static_cast<std::size_t>(i)] = std::min(c, n - group);
    group += count[static_cast<std::size_t>(i)];
  }
  // Pre-order with an explicit stack (siblings keep their order); records the counts
  // do not reach follow in level order, so no record leaves the chain. Every record is
  // some group's member at most once, so each is visited once.
  std::vector<int32_t> order;
  order.reserve(static_cast<std::size_t>(n));
  std::vector<int32_t> stack{0};
  while (!stack.empty()) {
    const int32_t i = stack.back();
    stack.pop_back();
    order.push_back(i);
    for (int32_t k = count[static_cast<std::size_t>(i)]; k-- > 0;) stack.push_back(first[static_cast<std::size_t>(i)] + k);
  }
  if (static_cast<int32_t>(order.size()) < n) {
    std::vector<char> seen(static_cast<std::size_t>(n), 0);
    for (int32_t i : order) seen[static_cast<std::size_t>(i)] = 1;
    for (int32_t i = 0; i < n; ++i)
      if (!seen[static_cast<std::size_t>(i)]) order.push_back(i);
  }
  const int32_t start_prev = level[0]->prev;
  for (int32_t k = 0; k < n; ++k) {
    PartsAreaRecord* r = level[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
    r->prev = k == 0 ? start_prev : handle[static_cast<std::size_t>(order[static_cast<std::size_t>(k - 1)])];
    r->next = k + 1 < n ? handle[static_cast<std::size_t>(order[static_cast<std::size_t>(k + 1)])] : unused;
  }
  if (unused != 0) at(unused).prev = handle[static_cast<std::size_t>(order[static_cast<std::size_t>(n - 1)])];
  return kOk;
}
