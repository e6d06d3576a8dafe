// Operating-system stand-in: the process-wide handle registry.
//
// Handles 1 .. KQ_HANDLE_RESERVED are fixed numbers that load-time values of shared
// blocks name; their owner binds them at start-up. Handles above that are issued by
// kq_handle_put from a growing table; a dropped number goes onto a free list and is
// reused, so the numbers stay small however long the process runs. The table is
// plain storage touched only by these functions (one thread).
#include "kq/handle.h"

#include <cstddef>
#include <vector>

namespace {

struct Registry {
  void* reserved[KQ_HANDLE_RESERVED + 1] = {};
  std::vector<void*> slots;           // slot i holds handle KQ_HANDLE_RESERVED + 1 + i
  std::vector<uint32_t> free_list;    // dropped handles to reuse
  uint32_t live = 0;
};

// Never destroyed: what the handles stand for (kept tables, model areas) lives until
// the process ends, and stays reachable through the registry until then.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

}  // namespace

KQ_EXPORT uint32_t kq_handle_put(void* p) {
  if (p == nullptr) return 0;
  try {
    Registry& r = registry();
    if (!r.free_list.empty()) {
      uint32_t h = r.free_list.back();
      r.free_list.pop_back();
      r.slots[h - KQ_HANDLE_RESERVED - 1] = p;
      ++r.live;
      return h;
    }
    if (r.slots.size() >= 0x7FFFFF00u) return 0;
    r.slots.push_back(p);
    ++r.live;
    return static_cast<uint32_t>(r.slots.size()) + KQ_HANDLE_RESERVED;
  } catch (...) {
    return 0;
  }
}

KQ_EXPORT void* kq_handle_get(uint32_t h) {
  Registry& r = registry();
  if (h == 0) return nullptr;
  if (h <= KQ_HANDLE_RESERVED) return r.reserved[h];
  std::size_t i = h - KQ_HANDLE_RESERVED - 1;
  return i < r.slots.size() ? r.slots[i] : nullptr;
}

KQ_EXPORT void kq_handle_drop(uint32_t h) {
  Registry& r = registry();
  if (h <= KQ_HANDLE_RESERVED) return;  // reserved handles stay bound
  std::size_t i = h - KQ_HANDLE_RESERVED - 1;
  if (i >= r.slots.size() || r.slots[i] == nullptr) return;
  r.slots[i] = nullptr;
  --r.live;
  try {
    r.free_list.push_back(h);
  } catch (...) {
    // The number is simply not reused.
  }
}

KQ_EXPORT int kq_handle_bind(uint32_t h, void* p) {
  if (h == 0 || h > KQ_HANDLE_RESERVED) return 1;
  registry().reserved[h] = p;
  return 0;
}

KQ_EXPORT uint32_t kq_handle_count(void) { return registry().live; }
