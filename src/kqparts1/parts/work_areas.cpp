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

namespace {

// Working lists of the relink, kept between calls (their room is reused: a long list
// is not mapped and faulted in afresh each time). The relink never runs inside itself.
struct RelinkLists {
  std::vector<int32_t> handle, nchild, parent, size, place, tree;
  std::vector<int32_t> link, kids;  // by handle: the pool's next words and child counts
  // By chain: the records in the order the chain's last relink left them (tree order,
  // then the first unused record). A later relink of the same chain reads its records
  // in this order, checking each link against it, instead of following the links one
  // record at a time: the checks do not wait on one another.
  std::vector<int32_t> known[kChains];
};

RelinkLists& relink_lists() {
  static auto* lists = new RelinkLists;
  return *lists;
}

constexpr int32_t kUnusedLink = -1;

// Copies every record's successor (kUnusedLink for an unused record, 0 for none or a
// link that names no record) and child count into compact lists, reading the pool in
// memory order.
void copy_links(RelinkLists& l) {
  const std::vector<PartsAreaRecord*>& blocks = pool();
  const int32_t records = pool_records();
  l.link.resize(static_cast<std::size_t>(records));
  l.kids.resize(static_cast<std::size_t>(records));
  int32_t* link = l.link.data();
  int32_t* kids = l.kids.data();
  for (const PartsAreaRecord* block : blocks)
    for (int32_t i = 0; i < kBlock; ++i, ++link, ++kids) {
      const PartsAreaRecord& r = block[i];
      *link = r.pos == 0 ? kUnusedLink : r.next > 0 && r.next <= records ? r.next : 0;
      *kids = r.nchild;
    }
}

}  // namespace

KQ_EXPORT int32_t C_parts_chgorder(int32_t chain) {
  const int32_t start = C_parts_gethead(chain);
  if (start == 0 || at(start).pos == 0) return kOk;
  RelinkLists& l = relink_lists();
  // One walk of the chain: the used records in level order with their child counts,
  // and the first unused record. The walk follows the links record by record; once the
  // chain proves long beside the pool (an eighth of it), the pool's links are copied in
  // memory order into a compact list and the walk goes on there: a long chain in tree
  // order lies scattered over the pool, and following it record by record would wait
  // on memory at every step.
  l.handle.clear();
  l.nchild.clear();
  int32_t unused = 0;
  const std::size_t limit = static_cast<std::size_t>(pool_records());
  bool compact = false;
  int32_t h = start;
  // The remembered order, as far as the links still follow it: every record is taken
  // only after the link before it was seen to name it, so the records taken are those
  // the link walk would take.
  std::vector<int32_t>& known = l.known[chain];
  if (!known.empty() && known[0] == start) {
    PartsAreaRecord* const* blocks = pool().data();
    const auto rec = [blocks](int32_t handle) -> PartsAreaRecord* {
      return &blocks[static_cast<std::size_t>((handle - 1) / kBlock)][(handle - 1) % kBlock];
    };
    constexpr std::size_t kAhead = 32;
    const std::size_t m = std::min(known.size(), limit);
    std::size_t i = 0;
    for (; i < m; ++i) {
      if (i + kAhead < m) __builtin_prefetch(rec(known[i + kAhead]));
      const PartsAreaRecord* r = rec(known[i]);
      if (r->pos == 0) {
        unused = known[i];
        h = 0;
        break;
      }
      l.handle.push_back(known[i]);
      l.nchild.push_back(r->nchild);
      if (i + 1 == m || r->next != known[i + 1]) {
        h = r->next;  // the links leave the remembered order: follow them from here
        break;
      }
    }
  }
  for (; h != 0;) {
    if (l.handle.size() >= limit) break;  // a looped chain
    if (!compact) {
      PartsAreaRecord* r = kq_parts_rec(h);
      if (r == nullptr) break;
      if (r->pos == 0) {
        unused = h;
        break;
      }
      l.handle.push_back(h);
      l.nchild.push_back(r->nchild);
      h = r->next;
      if (l.handle.size() >= 4096 && l.handle.size() * 8 >= limit) {
        copy_links(l);
        compact = true;
      }
    } else {  // h names a record: copy_links kept only links that do
      const int32_t next = l.link[static_cast<std::size_t>(h - 1)];
      if (next == kUnusedLink) {
        unused = h;
        break;
      }
      l.handle.push_back(h);
      h = next;
    }
  }
  // The child counts of the records the compact walk reached (loads that do not wait
  // on one another).
  for (std::size_t i = l.nchild.size(); i < l.handle.size(); ++i)
    l.nchild.push_back(l.kids[static_cast<std::size_t>(l.handle[i] - 1)]);
  const auto n = static_cast<int32_t>(l.handle.size());
  const auto at_ = [](std::vector<int32_t>& v, int32_t i) -> int32_t& { return v[static_cast<std::size_t>(i)]; };
  // Children of record i are the next consecutive group of the level order, groups
  // following the order of their parents. The records reached from the start are those
  // before the group pointer when their turn comes: once the pointer falls behind, no
  // later record is reached, and the rest follow in level order (no record leaves the
  // chain). Every pass below runs through the lists in order; only the placing of the
  // handles in tree order writes at scattered places.
  l.parent.assign(static_cast<std::size_t>(n), -1);
  int32_t reached = 1;  // the group pointer
  for (int32_t i = 0; i < n && i < reached && reached < n; ++i) {
    const int32_t c = std::min(at_(l.nchild, i), n - reached);
    for (int32_t k = 0; k < c; ++k) at_(l.parent, reached + k) = i;
    if (c > 0) reached += c;
  }
  // Subtree sizes, children before parents (a parent comes before its children).
  l.size.assign(static_cast<std::size_t>(reached), 1);
  for (int32_t i = reached - 1; i > 0; --i) at_(l.size, at_(l.parent, i)) += at_(l.size, i);
  // Tree-order places: a record's first child right after it, each further child after
  // the subtree of the one before (siblings keep their order).
  l.place.assign(static_cast<std::size_t>(n), 0);
  for (int32_t i = 1, previous = -1; i < reached; ++i) {
    const int32_t p = at_(l.parent, i);
    at_(l.place, i) = p == previous ? at_(l.place, i - 1) + at_(l.size, i - 1) : at_(l.place, p) + 1;
    previous = p;
  }
  for (int32_t i = reached; i < n; ++i) at_(l.place, i) = i;
  l.tree.resize(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) at_(l.tree, at_(l.place, i)) = at_(l.handle, i);
  // The rewrite touches the records in tree order, which is scattered over the pool;
  // the records some steps ahead are fetched while the present one is written.
  constexpr int32_t kAhead = 48;
  const int32_t start_prev = at(start).prev;
  for (int32_t k = 0; k < n; ++k) {
    if (k + kAhead < n) __builtin_prefetch(kq_parts_rec(at_(l.tree, k + kAhead)), 1);
    PartsAreaRecord* r = kq_parts_rec(at_(l.tree, k));
    r->prev = k == 0 ? start_prev : at_(l.tree, k - 1);
    r->next = k + 1 < n ? at_(l.tree, k + 1) : unused;
  }
  if (unused != 0) at(unused).prev = at_(l.tree, n - 1);
  known.assign(l.tree.begin(), l.tree.end());
  if (unused != 0) known.push_back(unused);
  return kOk;
}
