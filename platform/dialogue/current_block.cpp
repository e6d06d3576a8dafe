// Dialogue stand-in: messages of the caller's current message block, the function
// key that started a command, the picked element of the last attention and the break
// poll.
//
// The current block is the one the calling command opened; the stand-in does not keep
// blocks, so these messages are traced as "current/<number>" with their inserts
// (integers, reals with %g, a text). The function key is set by the host or a test
// (kq_attn_set_pfk) and read by the command (DLM_attn_pfk); 0 when none. The break
// poll looks at the front of the attention queue without taking it: a queued function
// key or escape (kind 6) is the break, and the command's next wait still receives it.
#include <cstdio>
#include <string>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"

namespace {

int32_t& function_key() {
  static int32_t key = 0;
  return key;
}

template <class T, class F>
void trace_current(int32_t number, int32_t count, const T* values, F format) {
  try {
    std::string ins;
    for (int32_t i = 0; values != nullptr && i < count && i < 16; ++i) {
      if (!ins.empty()) ins += '|';
      ins += format(values[i]);
    }
    kq_trace("msg", "current/%d [%s]", number, ins.c_str());
  } catch (...) {
  }
}

}  // namespace

KQ_EXPORT void DLM_msg_pcmsg(int32_t number) {
  trace_current(number, 0, static_cast<const int32_t*>(nullptr), [](int32_t) { return std::string(); });
}

KQ_EXPORT void DLM_msg_pcmsgi(int32_t number, int32_t count, const int32_t* values) {
  trace_current(number, count, values, [](int32_t v) { return std::to_string(v); });
}

KQ_EXPORT void DLM_msg_pcmsgd(int32_t number, int32_t count, const double* values) {
  trace_current(number, count, values, [](double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%g", v);
    return std::string(b);
  });
}

// One terminated text as the insert (count above 0).
KQ_EXPORT void DLM_msg_pcmsgc(int32_t number, int32_t count, const char* text) {
  try {
    std::string t = text != nullptr && count > 0 ? std::string(text) : std::string();
    kq_trace("msg", "current/%d [%s]", number, t.c_str());
  } catch (...) {
  }
}

KQ_EXPORT int32_t DLM_attn_peek(int32_t mask) {
  if ((mask & 0x100000) == 0) return 0;
  return kq_attn_front_kind() == KQ_ATTN_FKEY ? 1 : 0;
}

KQ_EXPORT void kq_attn_set_pfk(int32_t key) { function_key() = key; }
KQ_EXPORT int32_t DLM_attn_pfk(void) { return function_key(); }
