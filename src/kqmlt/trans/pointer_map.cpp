// KQMLT transfer buffer: the old-to-new pointer map and the pointer stack.
//
//   C_trans_modptr   op 0 reset, op 1 record a pair, op 2 translate
//   C_trans_stoptr   op 1 push, op 2 pop, op 3 get, op 4 set, op 9 release
//
// Pointer map. The element reader re-creates the elements of one cell in the target
// model and must re-link elements that named each other by their old positions (an
// offset curve names its parent span). For every element it makes it records the pair
// (old position, new position); the old pointers of one map all carry one model
// number, the first pair's, and a translated pointer is given that model number. The
// map is two parallel arrays of header positions taken from the C run-time allocator,
// 200 entries at a reset and 200 more each time they fill; the search is linear from
// the first pair (a cell holds a few hundred elements at most, and the reader looks up
// only the few elements that carry links). Every failure is reported as error 1 and
// never stops the caller: the reader erases what it cannot re-link.
//
// Pointer stack. The writers' explicit-list mode writes exactly the elements whose
// header positions a caller pushed here, in push order (entries numbered from 1). The
// stack is a chain of blocks of 4096 entries; it keeps its first block for its whole
// life (until op 9) and releases a later block when a pop empties it. Its depth is a
// 32-bit count, so it holds as many entries as memory allows. A push that cannot get a
// new block returns 2 and leaves the stack as it was.
//
// Both live in file-local state, one of each per process; the transfer runs
// single-threaded.
#include "kq/kqtrans.h"
#include "src/kqmlt/trans/transfer_heap.h"

#include <cstdint>
#include <cstdlib>

namespace {

// ---- pointer map -------------------------------------------------------------------

constexpr int32_t kMapGrowth = 200;  // entries added to both arrays at a time

struct PointerMap {
  int32_t model = 0;        // model number of every old pointer, set by the first pair
  int32_t count = 0;        // pairs recorded
  int32_t capacity = 0;     // entries of each array
  int32_t* old_pos = nullptr;
  int32_t* new_pos = nullptr;
};

PointerMap g_map;

void C_trans_modptr_release() {
  std::free(g_map.old_pos);
  std::free(g_map.new_pos);
  g_map.old_pos = nullptr;
  g_map.new_pos = nullptr;
  g_map.capacity = 0;
  g_map.count = 0;
  g_map.model = 0;
}

// Grows both arrays to `entries`; on failure the arrays keep their old size (either
// one may already have grown, which does no harm) and false is returned.
bool C_trans_modptr_grow(int32_t entries) {
  auto bytes = static_cast<size_t>(entries) * sizeof(int32_t);
  auto* o = static_cast<int32_t*>(kq::trans::heap_realloc(g_map.old_pos, bytes));
  if (o == nullptr) return false;
  g_map.old_pos = o;
  auto* n = static_cast<int32_t*>(kq::trans::heap_realloc(g_map.new_pos, bytes));
  if (n == nullptr) return false;
  g_map.new_pos = n;
  g_map.capacity = entries;
  return true;
}

// ---- pointer stack -----------------------------------------------------------------

constexpr int32_t kStackBlockEntries = 4096;

struct StackBlock {
  StackBlock* next;
  StackBlock* prev;
  int32_t entry[kStackBlockEntries];
};

struct PointerStack {
  StackBlock* first = nullptr;
  StackBlock* current = nullptr;
  int32_t count = 0;     // entries held
  int32_t position = 0;  // entries used in the current block
};

PointerStack g_stack;

// The block and slot of entry `index` (1 .. count), following the chain from the first.
int32_t* C_trans_stoptr_find(int32_t index) {
  StackBlock* b = g_stack.first;
  int32_t i = index - 1;
  while (i >= kStackBlockEntries && b != nullptr) {
    b = b->next;
    i -= kStackBlockEntries;
  }
  return b == nullptr ? nullptr : &b->entry[i];
}

void C_trans_stoptr_release() {
  StackBlock* b = g_stack.first;
  while (b != nullptr) {
    StackBlock* n = b->next;
    std::free(b);
    b = n;
  }
  g_stack = PointerStack{};
}

}  // namespace

KQ_EXPORT void C_trans_modptr(int32_t op, const int32_t* old_ptr, int32_t* new_ptr,
                              int32_t* error) {
  if (error == nullptr) return;
  *error = 0;
  switch (op) {
    case 0: {
      C_trans_modptr_release();
      if (!C_trans_modptr_grow(kMapGrowth)) {
        C_trans_modptr_release();
        *error = 1;
      }
      return;
    }
    case 1: {
      if (g_map.old_pos == nullptr || g_map.new_pos == nullptr || old_ptr == nullptr ||
          new_ptr == nullptr) {
        *error = 1;
        return;
      }
      if (g_map.count > 0 && old_ptr[0] != g_map.model) {
        *error = 1;
        return;
      }
      if (g_map.count >= g_map.capacity && !C_trans_modptr_grow(g_map.capacity + kMapGrowth)) {
        *error = 1;
        return;
      }
      if (g_map.count == 0) g_map.model = old_ptr[0];
      g_map.old_pos[g_map.count] = old_ptr[1];
      g_map.new_pos[g_map.count] = new_ptr[1];
      ++g_map.count;
      return;
    }
    case 2: {
      if (g_map.old_pos == nullptr || g_map.new_pos == nullptr || old_ptr == nullptr ||
          new_ptr == nullptr) {
        *error = 1;
        return;
      }
      if (g_map.count > 0 && old_ptr[0] != g_map.model) {
        *error = 1;
        return;
      }
      for (int32_t k = 0; k < g_map.count; ++k) {
        if (g_map.old_pos[k] == old_ptr[1]) {
          new_ptr[0] = g_map.model;
          new_ptr[1] = g_map.new_pos[k];
          return;
        }
      }
      new_ptr[0] = old_ptr[0];
      new_ptr[1] = old_ptr[1];
      *error = 1;
      return;
    }
    default:
      return;
  }
}

KQ_EXPORT int32_t C_trans_stoptr(int32_t op, int32_t* index, int32_t* value) {
  switch (op) {
    case 1: {
      if (index == nullptr || value == nullptr) return 2;
      if (g_stack.first == nullptr) {
        auto* b = static_cast<StackBlock*>(kq::trans::heap_alloc(sizeof(StackBlock)));
        if (b == nullptr) return 2;
        b->next = b->prev = nullptr;
        g_stack.first = g_stack.current = b;
        g_stack.count = g_stack.position = 0;
      }
      if (g_stack.count == INT32_MAX) return 2;
      if (g_stack.position == kStackBlockEntries) {
        auto* b = static_cast<StackBlock*>(kq::trans::heap_alloc(sizeof(StackBlock)));
        if (b == nullptr) return 2;
        b->next = nullptr;
        b->prev = g_stack.current;
        g_stack.current->next = b;
        g_stack.current = b;
        g_stack.position = 0;
      }
      g_stack.current->entry[g_stack.position++] = *value;
      *index = ++g_stack.count;
      return 0;
    }
    case 2: {
      if (g_stack.count == 0) {
        if (index != nullptr) *index = 0;
        return 1;
      }
      --g_stack.count;
      --g_stack.position;
      // A later block that the pop emptied is released; the first block stays.
      if (g_stack.position == 0 && g_stack.current != g_stack.first) {
        StackBlock* emptied = g_stack.current;
        g_stack.current = emptied->prev;
        g_stack.current->next = nullptr;
        std::free(emptied);
        g_stack.position = kStackBlockEntries;
      }
      if (index != nullptr) *index = g_stack.count;
      return 0;
    }
    case 3: {
      if (index == nullptr || value == nullptr) return 0;
      if (*index < 1 || *index > g_stack.count) {
        *value = 0;
        return 0;
      }
      int32_t* slot = C_trans_stoptr_find(*index);
      *value = slot == nullptr ? 0 : *slot;
      return 0;
    }
    case 4: {
      if (index == nullptr || value == nullptr) return 0;
      if (*index < 1 || *index > g_stack.count) return 0;
      if (int32_t* slot = C_trans_stoptr_find(*index)) *slot = *value;
      return 0;
    }
    case 9:
      C_trans_stoptr_release();
      return 0;
    default:
      return 0;
  }
}

namespace kq::trans {

int32_t pointer_map_capacity() { return g_map.capacity; }
int32_t pointer_map_count() { return g_map.count; }
int32_t pointer_stack_blocks() {
  int32_t n = 0;
  for (StackBlock* b = g_stack.first; b != nullptr; b = b->next) ++n;
  return n;
}

}  // namespace kq::trans
