/*
 * blockmem.h - the block pool of the recognition code: items of one fixed size handed out
 * from 16384-byte heap blocks, given back one by one to a free list and all at once by a
 * purge.
 *
 * A block's first word links it to the next block (null in the newest); the remaining
 * kBlockmemUsable bytes hold the items one after another, so a pool holds
 * kBlockmemUsable / item size items per block (1023 slices of 16 bytes on x86-64). Items
 * are handed out in this order: never-used items of the newest block first, then freed
 * items (most recently freed first), then a new block. A freed item's first word links
 * the free list, so an item narrower than a pointer cannot be kept: it stays idle until
 * the purge. Item sizes come from sizeof, which keeps every item aligned for its fields.
 *
 * The heap is reached through RecogHeapAlloc (recog_heap.h), where tests can make it
 * refuse. A purge keeps up to 1024 blocks (16 MB) as spares of the process, which the
 * next pool that needs a block takes before the heap. Nothing here reports an error:
 * callers report a null item as memory failure.
 */
#ifndef KQ2R01_RECOG_BLOCKMEM_H
#define KQ2R01_RECOG_BLOCKMEM_H

#include <cstddef>
#include <cstdint>

constexpr size_t kBlockmemBlockBytes = 16384;
constexpr size_t kBlockmemUsable = kBlockmemBlockBytes - sizeof(void*);

struct blockmem {
  void* first;        // oldest block, null while the pool holds none
  void* last;         // newest block, from which never-used items are handed out
  int32_t next;       // index of the next never-used item in the newest block
  int32_t perblock;   // items per block
  int32_t size;       // item size in bytes
  void* freelist;     // most recently freed item, or null
};

extern "C" {
// Initialises the pool for items of size bytes (1 .. kBlockmemUsable); returns it.
blockmem* blockmem_init(blockmem* pool, int32_t size);
// An item, or null when the heap refuses a new block.
void* blockmem_alloc(blockmem* pool);
// Puts item at the head of the free list (kept only when it can hold the link).
void blockmem_free(blockmem* pool, void* item);
// Takes one block from the heap and links it behind the newest; the block or null.
void* blockmem_block_alloc(blockmem* pool);
}

// Item index of a block of items of size bytes.
inline char* blockmem_item(void* block, int32_t index, int32_t size) {
  return static_cast<char*>(block) + sizeof(void*) + size_t(index) * size_t(size);
}

// blockmem_alloc with its common case inline, for the callers that take thousands of
// items in a row: the next never-used item of the newest block.
inline void* blockmem_take(blockmem* pool) {
  if (pool->last && pool->next < pool->perblock) return blockmem_item(pool->last, pool->next++, pool->size);
  return blockmem_alloc(pool);
}

extern "C" {
// Gives every block back (to the spares, the rest to the heap) and initialises the pool
// with the same item size.
void blockmem_purge(blockmem* pool);
}

#endif
