// KQMLT transfer buffer: run-time heap calls of the pointer map and pointer stack,
// with a countdown that makes one chosen allocation fail (tests only arm it).
#include "src/kqmlt/trans/transfer_heap.h"

#include <cstdlib>

namespace kq::trans {
namespace {
int32_t g_fail_after = -1;

bool fail_now() {
  if (g_fail_after < 0) return false;
  if (g_fail_after-- == 0) return true;
  return false;
}
}  // namespace

void* heap_alloc(size_t bytes) { return fail_now() ? nullptr : std::malloc(bytes); }
void* heap_realloc(void* block, size_t bytes) {
  return fail_now() ? nullptr : std::realloc(block, bytes);
}
void heap_fail_after(int32_t after) { g_fail_after = after; }

}  // namespace kq::trans
