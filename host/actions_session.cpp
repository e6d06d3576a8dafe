// The actions every session program has (kqhost, kqdmnrun): printing, failure
// injection and checks on the trace.
//
//   echo TEXT...                         prints the text
//   fail FUNCTION [CODE]                 the next call of FUNCTION fails with CODE
//   trace-mark                           later expect-trace looks after this point
//   expect-trace TEXT                    fails unless a trace line since the mark holds TEXT
//   include FILE                         runs the lines of another session file here
#include <filesystem>
#include <string>
#include <utility>

#include "host/session.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"

namespace {

int32_t g_trace_mark = 0;
int g_include_depth = 0;
constexpr int kIncludeDepthMax = 16;  // a file that includes itself stops here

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

// The lines of another session run as if they stood here: the same product root and
// state, errors named by the included file's own name and line. A relative name is
// taken from the including file's folder, so a session and the steps it includes can be
// run from anywhere.
KQ_HOST_ACTION(include, "include FILE", "runs the lines of another session file here") {
  if (args.size() != 1) return 1;
  if (g_include_depth >= kIncludeDepthMax) return ctx.fail("includes nested deeper than %d", kIncludeDepthMax);
  std::filesystem::path file(args[0]);
  if (file.is_relative()) file = std::filesystem::path(ctx.session_file).parent_path() / file;
  const std::string outer_file = ctx.session_file;
  std::vector<std::string> outer_lines = std::move(ctx.lines);
  const std::size_t outer_next = ctx.next;
  const int outer_line = ctx.line;
  ++g_include_depth;
  const int rc = kq::host::run_session(ctx, file.string());
  --g_include_depth;
  ctx.session_file = outer_file;
  ctx.lines = std::move(outer_lines);
  ctx.next = outer_next;
  ctx.line = outer_line;
  if (rc == 2) return ctx.fail("%s could not be run", file.string().c_str());
  if (rc != 0) return ctx.fail("%s failed", file.string().c_str());
  return 0;
}
