/*
 * blockmem.cpp - the block pool (see blockmem.h) and the recognition heap.
 *
 *   blockmem_init, blockmem_alloc, blockmem_free, blockmem_block_alloc, blockmem_purge
 *   RecogHeapAlloc, RecogHeapFree, RecogHeapRefuseAfter
 *
 * Pools serve the small nodes of recognition (slices of a slice picture, segments,
 * object records): thousands per picking, freed together when the picking ends. Handing
 * out never-used items of the newest block before freed ones keeps a growing set of
 * nodes contiguous; the free list only matters once a block is used up.
 *
 * A purge keeps up to kSpareBlocks blocks in a process-wide spare list, and a pool that
 * needs a block takes a spare one before asking the heap for memory: a picking that
 * clears its slice pictures and fills them again reuses the pages it had, instead of the
 * heap giving them back to the system and the next filling faulting them in again. A
 * spare block still takes a turn of the heap's failure injection (RecogHeapGrant), so
 * tests reach the same failure paths. Under the address sanitizer no block is kept, so
 * that a use of a purged item is caught. The pools are single-threaded, as the rest of
 * recognition.
 */
#include "src/kq2r01/recog/blockmem.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "src/kq2r01/recog/recog_heap.h"

namespace kq2r01::recog {
namespace {
long refuse_after = -1;
}

void* RecogHeapAlloc(size_t bytes) {
  if (refuse_after == 0) {
    refuse_after = -1;
    return nullptr;
  }
  if (refuse_after > 0) --refuse_after;
  return std::malloc(bytes);
}

void RecogHeapFree(void* p) { std::free(p); }

bool RecogHeapGrant() {
  if (refuse_after == 0) {
    refuse_after = -1;
    return false;
  }
  if (refuse_after > 0) --refuse_after;
  return true;
}

void RecogHeapRefuseAfter(long granted) { refuse_after = granted < 0 ? -1 : granted; }

}  // namespace kq2r01::recog

using kq2r01::recog::RecogHeapAlloc;
using kq2r01::recog::RecogHeapFree;

namespace {

void* NextBlock(void* block) {
  void* next;
  std::memcpy(&next, block, sizeof next);
  return next;
}

void SetLink(void* at, void* link) { std::memcpy(at, &link, sizeof link); }

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSpareBlocks = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kSpareBlocks = 0;
#else
constexpr size_t kSpareBlocks = 1024;  // 16 MB
#endif
#else
constexpr size_t kSpareBlocks = 1024;  // 16 MB
#endif

void* spare = nullptr;  // purged blocks linked through their first word
size_t spareCount = 0;

// A block for a pool: a spare one when there is one (and the heap's failure injection
// grants the turn), else one from the heap.
void* TakeBlock() {
  if (!spare) return RecogHeapAlloc(kBlockmemBlockBytes);
  if (!kq2r01::recog::RecogHeapGrant()) return nullptr;
  void* block = spare;
  spare = NextBlock(block);
  --spareCount;
  return block;
}

// A purged block: kept as a spare while there is room, else given back to the heap.
void GiveBlock(void* block) {
  if (spareCount >= kSpareBlocks) {
    RecogHeapFree(block);
    return;
  }
  SetLink(block, spare);
  spare = block;
  ++spareCount;
}

}  // namespace

extern "C" {

blockmem* blockmem_init(blockmem* pool, int32_t size) {
  assert(size >= 1 && size_t(size) <= kBlockmemUsable);
  pool->first = pool->last = nullptr;
  pool->freelist = nullptr;
  pool->size = size;
  pool->perblock = int32_t(kBlockmemUsable / size_t(size));
  pool->next = pool->perblock;
  return pool;
}

void* blockmem_alloc(blockmem* pool) {
  if (pool->last && pool->next < pool->perblock) return blockmem_item(pool->last, pool->next++, pool->size);
  if (pool->freelist) {
    void* item = pool->freelist;
    pool->freelist = NextBlock(item);
    return item;
  }
  void* block = blockmem_block_alloc(pool);
  if (!block) return nullptr;
  pool->next = 1;
  return blockmem_item(block, 0, pool->size);
}

void blockmem_free(blockmem* pool, void* item) {
  if (!item || size_t(pool->size) < sizeof(void*)) return;
  SetLink(item, pool->freelist);
  pool->freelist = item;
}

void* blockmem_block_alloc(blockmem* pool) {
  void* block = TakeBlock();
  if (!block) return nullptr;
  SetLink(block, nullptr);
  if (pool->last)
    SetLink(pool->last, block);
  else
    pool->first = block;
  pool->last = block;
  return block;
}

void blockmem_purge(blockmem* pool) {
  for (void* block = pool->first; block;) {
    void* next = NextBlock(block);
    GiveBlock(block);
    block = next;
  }
  blockmem_init(pool, pool->size);
}

}  // extern "C"
