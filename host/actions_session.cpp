// The actions every session program has (kqhost, kqdmnrun): printing, failure
// injection and checks on the trace.
//
//   echo TEXT...                         prints the text
//   fail FUNCTION [CODE]                 the next call of FUNCTION fails with CODE
//   trace-mark                           later expect-trace looks after this point
//   expect-trace TEXT                    fails unless a trace line since the mark holds TEXT
#include <string>

#include "host/session.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

namespace {

int32_t g_trace_mark = 0;

}  // namespace

KQ_HOST_ACTION(echo, "echo TEXT...", "prints the text") {
  std::string text;
  for (const auto& a : args) text += (text.empty() ? "" : " ") + a;
  ctx.say("%s", text.c_str());
  return 0;
}

KQ_HOST_ACTION(fail, "fail FUNCTION [CODE]", "the next call of FUNCTION fails with CODE") {
  long long code = 0;
  if (args.empty() || args.size() > 2 || (args.size() == 2 && !kq::host::parse_int(args[1], code))) return 1;
  kq_fail_next(args[0].c_str(), static_cast<int32_t>(code));
  return 0;
}

KQ_HOST_ACTION(trace_mark, "trace-mark", "later expect-trace looks after this point") {
  g_trace_mark = kq_trace_count();
  return 0;
}

KQ_HOST_ACTION(expect_trace, "expect-trace TEXT", "checks that a trace line since the mark holds TEXT") {
  if (args.size() != 1) return 1;
  if (kq_trace_find(args[0].c_str(), g_trace_mark) < 0) return ctx.fail("no trace line holds \"%s\"", args[0].c_str());
  ctx.say("ok trace \"%s\"", args[0].c_str());
  return 0;
}
