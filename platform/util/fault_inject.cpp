/*
 * fault_inject.cpp - failure injection for the stand-in layers.
 *
 * A test names an outside call and how many more calls of it succeed first; the
 * stand-in asks kq_inject_hit(name) at the top of that call and fails in the call's
 * documented way (no memory, model full, file error) when told so. Each arming fires
 * once. Several calls may be armed at a time. A failure armed with kq_fail_next of the
 * operating-system layer (as host sessions do) is honoured as well.
 */
#include <cstring>
#include <string>
#include <vector>

#include "kq/kqut.h"
#include "platform/os/fail.h"

namespace {
struct Armed {
  std::string call;
  int32_t after;
};
std::vector<Armed>& armed() {
  static std::vector<Armed> list;
  return list;
}
}  // namespace

KQ_EXPORT void kq_inject_fail(const char* call, int32_t after) {
  if (call == nullptr) return;
  armed().push_back({call, after < 0 ? 0 : after});
}

KQ_EXPORT void kq_inject_clear(void) { armed().clear(); }

KQ_EXPORT int32_t kq_inject_hit(const char* call) {
  // A failure armed through the common failure list (host sessions) counts too.
  int32_t code = 0;
  if (kq_fail_take(call, &code)) return 1;
  auto& list = armed();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].call != call) continue;
    if (list[i].after > 0) {
      --list[i].after;
      continue;
    }
    list.erase(list.begin() + static_cast<long>(i));
    return 1;
  }
  return 0;
}
