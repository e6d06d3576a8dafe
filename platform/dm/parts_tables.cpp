// The table choices of the tree window, recorded (parts_tables.h).
#include "platform/dm/parts_tables.h"

#include <array>
#include <vector>

#include "platform/os/trace.h"

namespace {
// The list is built on first use and lives until the process ends, shared by the three calls
// below.
std::vector<std::array<int32_t, 4>>& recorded() {
  static std::vector<std::array<int32_t, 4>> r;
  return r;
}
}  // namespace

KQ_EXPORT int32_t C_parts_dscrecs(int32_t code, int32_t in, const int32_t* element) {
  const int32_t m = element != nullptr ? element[0] : 0, p = element != nullptr ? element[1] : 0;
  kq_trace("call", "C_parts_dscrecs(%d, %d, %d, %d)", code, in, m, p);
  // If memory runs out the choice is dropped, and the caller still gets 0.
  try {
    recorded().push_back({code, in, m, p});
  } catch (...) {
  }
  return 0;
}

KQ_EXPORT int32_t kq_parts_dscrecs_list(int32_t* out, int32_t capacity) {
  const auto& r = recorded();
  // Capacity counts choices, not words: with 3 recorded and capacity 2, out[0] to out[7] are
  // written and 3 is returned. A null out only asks for the number.
  for (std::size_t i = 0; out != nullptr && i < r.size() && static_cast<int32_t>(i) < capacity; ++i)
    for (std::size_t k = 0; k < 4; ++k) out[i * 4 + k] = r[i][k];
  return static_cast<int32_t>(r.size());
}

KQ_EXPORT void kq_parts_dscrecs_clear(void) { recorded().clear(); }
