// Operating-system stand-in: failure injection shared by every stand-in layer.
//
// The armed failures are a list of (function name, code) in the order they were
// armed; a call takes the first one armed for its name. The list is short (a test
// arms one or two), so a linear walk is all it needs.
#include "platform/os/fail.h"

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct Armed {
  std::string function;
  int32_t code;
  int32_t pass;  // calls of the function that still pass before this failure
};

std::vector<Armed>& armed() {
  static std::vector<Armed> list;
  return list;
}

// The armed crash: the process is killed at the door of that call.
struct Crash {
  std::string function;
  int32_t calls = 0;  // calls that still pass, 0 none armed
};
Crash g_crash;

}  // namespace

KQ_EXPORT void kq_crash_at(const char* function, int32_t n) {
  g_crash = Crash{};
  if (function != nullptr && n >= 1) g_crash = Crash{function, n};
}

KQ_EXPORT void kq_fail_next(const char* function, int32_t code) {
  if (function == nullptr) return;
  try {
    armed().push_back({function, code, 0});
  } catch (...) {
  }
}

KQ_EXPORT int32_t kq_fail_take(const char* function, int32_t* code) {
  if (function == nullptr) return 0;
  if (g_crash.calls > 0 && g_crash.function == function && --g_crash.calls == 0) ::kill(::getpid(), SIGKILL);
  auto& list = armed();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->function == function) {
      if (it->pass > 0) {
        --it->pass;
        return 0;
      }
      if (code != nullptr) *code = it->code;
      list.erase(it);
      return 1;
    }
  }
  return 0;
}

KQ_EXPORT void kq_fail_nth(const char* function, int32_t n, int32_t code) {
  if (function == nullptr || n < 1) return;
  try {
    armed().push_back({function, code, n - 1});
  } catch (...) {
  }
}

KQ_EXPORT void kq_fail_clear(void) { armed().clear(); }

KQ_EXPORT int32_t kq_fail_pending(void) { return static_cast<int32_t>(armed().size()); }
