// KQMLT transfer buffer: run-time heap used by the pointer map and the pointer stack.
//
// Both keep their arrays and blocks on the C run-time heap (malloc, realloc, free).
// They go through these two calls so that a test can make the next allocation fail
// and reach the "no memory" paths (error 1 of the map, status 2 of the stack).
#ifndef KQ_SRC_KQMLT_TRANS_TRANSFER_HEAP_H
#define KQ_SRC_KQMLT_TRANS_TRANSFER_HEAP_H

#include <cstddef>
#include <cstdint>

namespace kq::trans {

void* heap_alloc(size_t bytes);
void* heap_realloc(void* block, size_t bytes);

// Makes the allocation `after` calls from now fail (0 = the next one); -1 disarms.
void heap_fail_after(int32_t after);

// Figures the tests read.
int32_t pointer_map_capacity();
int32_t pointer_map_count();
int32_t pointer_stack_blocks();

}  // namespace kq::trans

#endif
