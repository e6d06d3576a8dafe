// Drawing-manager layer: the hidden-line style of each model, kept by the second parts
// library. A model that was never given a style has none (a negative answer): the paste
// and the transfer reader then give it style 9.
#include <cstdint>
#include <map>

#include "kq/blocks.h"
#include "platform/dm/parts2.h"
#include "platform/os/trace.h"

#pragma weak MD

namespace {

std::map<int32_t, int32_t>& styles() {
  static std::map<int32_t, int32_t> s;
  return s;
}

}  // namespace

KQ_EXPORT int32_t C_parts_gethdsty(int32_t model) {
  auto it = styles().find(model);
  return it != styles().end() ? it->second : -1;
}

KQ_EXPORT int32_t C_parts_sethdsty(int32_t style) {
  const int32_t model = &MD != nullptr ? MD.active : 0;
  kq_trace("call", "C_parts_sethdsty(%d) model %d", style, model);
  if (model < 1) return 1;
  try {
    styles()[model] = style;
  } catch (...) {
    return 1;
  }
  return 0;
}

extern "C" KQ_EXPORT void kq_parts2_reset_styles(void) { styles().clear(); }
