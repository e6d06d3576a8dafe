// Utility stand-in: the abort box of long operations.
//
// C_subcore_abort(0, num) opens the box showing text num, (1, 0) polls it, (2, 0)
// closes it. A poll answers what the user did since the last poll: 2 when the user
// asked to stop, 0 when not. Tests and sessions queue the poll answers
// (kq_subcore_abort_answer); a poll with none queued answers 0. Opening or closing
// can be made to fail once through the failure injection ("C_subcore_abort").
#include <deque>

#include "kq/kqut.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

namespace {
std::deque<int32_t>& answers() {
  static std::deque<int32_t> q;
  return q;
}
}  // namespace

KQ_EXPORT int32_t C_subcore_abort(int32_t op, int32_t num) {
  int32_t code = 0;
  if (op == 1) {
    int32_t answer = 0;
    if (!answers().empty()) {
      answer = answers().front();
      answers().pop_front();
    }
    kq_trace("call", "C_subcore_abort(1, 0) -> %d", answer);
    return answer;
  }
  kq_trace("call", "C_subcore_abort(%d, %d)", op, num);
  if (kq_fail_take("C_subcore_abort", &code)) return code != 0 ? code : 1;
  return op == 0 || op == 2 ? 0 : 1;
}

KQ_EXPORT void kq_subcore_abort_answer(int32_t answer) {
  try {
    answers().push_back(answer);
  } catch (...) {
  }
}

KQ_EXPORT void kq_subcore_abort_clear(void) { answers().clear(); }
