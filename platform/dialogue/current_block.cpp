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
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/trace.h"

namespace {

int32_t& function_key() {
  static int32_t key = 0;
  return key;
}

// The inserts of a current-block message as typed (type, value) words ended by 0, as
// DLM_msg_pcmsgxb takes them: 2 an int32, 3 a double in two words, 1 a text pointer.
void add_typed(std::vector<int32_t>& typed, int32_t v) { typed.insert(typed.end(), {2, v}); }
void add_typed(std::vector<int32_t>& typed, double v) {
  int32_t w[2];
  std::memcpy(w, &v, sizeof w);
  typed.insert(typed.end(), {3, w[0], w[1]});
}
void add_typed(std::vector<int32_t>& typed, const char* text) {
  int32_t w[sizeof(const char*) / 4];
  std::memcpy(w, &text, sizeof w);
  typed.push_back(1);
  typed.insert(typed.end(), std::begin(w), std::end(w));
}

template <class T, class F>
void trace_current(int32_t number, int32_t count, const T* values, F format) {
  std::vector<int32_t> typed;
  try {
    std::string ins;
    for (int32_t i = 0; values != nullptr && i < count && i < 16; ++i) {
      if (!ins.empty()) ins += '|';
      ins += format(values[i]);
      add_typed(typed, values[i]);
    }
    kq_trace("msg", "current/%d [%s]", number, ins.c_str());
    typed.push_back(0);
  } catch (...) {
    return;
  }
  kq::pop::show_message(0, number, typed.data());
}

}  // namespace

void kq::pop::message_with_text(int32_t number, const std::string& t) {
  std::vector<int32_t> typed;
  try {
    kq_trace("msg", "current/%d [%s]", number, t.c_str());
    if (!t.empty()) add_typed(typed, t.c_str());
    typed.push_back(0);
  } catch (...) {
    return;
  }
  show_message(0, number, typed.data());
}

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
    kq::pop::message_with_text(number, text != nullptr && count > 0 ? std::string(text) : std::string());
  } catch (...) {
  }
}

KQ_EXPORT int32_t DLM_attn_peek(int32_t mask) {
  if ((mask & 0x100000) == 0) return 0;
  return kq_attn_front_kind() == KQ_ATTN_FKEY ? 1 : 0;
}

KQ_EXPORT void kq_attn_set_pfk(int32_t key) { function_key() = key; }
KQ_EXPORT int32_t DLM_attn_pfk(void) { return function_key(); }
