/*
 * subcore.cpp - the core allocator of the utility library.
 *
 * Every library of the set obtains model areas, records and buffers here and may hand
 * them to another library, which releases them with the run-time free; so the
 * allocator is plain malloc and realloc. A failing call (real or injected) answers 0
 * and leaves a block given to realloc untouched. C_subcore_msgflg(4) is the
 * allocator's "memory exhausted" message: it is counted here for tests and written to
 * the trace.
 */
#include <cstdio>
#include <cstdlib>
#include <map>

#include "kq/kqut.h"
#include "platform/dialogue/trace.h"

namespace {
std::map<int32_t, int32_t>& msg_counts() {
  static std::map<int32_t, int32_t> counts;
  return counts;
}
}  // namespace

KQ_EXPORT void* C_subcore_malloc(size_t bytes) {
  if (kq_inject_hit("C_subcore_malloc")) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

KQ_EXPORT void* C_subcore_realloc(void* block, size_t bytes) {
  if (kq_inject_hit("C_subcore_realloc")) return nullptr;
  return std::realloc(block, bytes == 0 ? 1 : bytes);
}

KQ_EXPORT void C_subcore_msgflg(int32_t code) {
  ++msg_counts()[code];
  kq_trace("msg", "C_subcore_msgflg(%d)%s", code, code == 4 ? " memory exhausted" : "");
}

KQ_EXPORT int32_t kq_subcore_msgcount(int32_t code) {
  auto it = msg_counts().find(code);
  return it == msg_counts().end() ? 0 : it->second;
}
