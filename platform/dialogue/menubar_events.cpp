// Dialogue stand-in: the menu bar's deferred events. A command that must wait for the
// host's input loop hands a callback and its record to DLM_mbar_fkevent; the host runs
// the queue from its loop (kqhost `host-loop`), first in first out. A callback queued
// while the queue runs waits for the next run.
#include <deque>
#include <utility>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"

namespace {
std::deque<std::pair<kq_mbar_callback, int32_t*>>& queue() {
  static std::deque<std::pair<kq_mbar_callback, int32_t*>> q;
  return q;
}
}  // namespace

KQ_EXPORT int32_t DLM_mbar_fkevent(kq_mbar_callback callback, int32_t* record) {
  if (callback == nullptr) return 1;
  try {
    queue().emplace_back(callback, record);
  } catch (...) {
    return 1;
  }
  kq_trace("menu", "menu-bar event queued");
  return 0;
}

KQ_EXPORT int32_t kq_mbar_pending(void) { return static_cast<int32_t>(queue().size()); }

KQ_EXPORT int32_t kq_mbar_run_events(void) {
  auto batch = std::move(queue());
  queue().clear();
  int32_t n = 0;
  for (auto& [callback, record] : batch) {
    kq_trace("menu", "menu-bar event run");
    callback(record);
    ++n;
  }
  return n;
}

KQ_EXPORT void kq_mbar_clear(void) { queue().clear(); }
