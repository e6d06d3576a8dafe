// Sessions and the registry of actions (kqhost, kqdmnrun).
//
// A session is a plain text file of one action a line ("name arg arg ..."). Each
// action is a function registered under its name by a static registrar, so a file of
// actions (host/actions_*.cpp) adds itself to the host without touching any other
// file:
//
//   KQ_HOST_ACTION(lookup, "lookup main|main2|file|hc|dfx KEY [WIDTH]",
//                  "looks a key up in a system file") {
//     ...  // ctx, args (args[0] is the first argument)
//     return 0;  // 0 done, non-zero: the session fails at this line
//   }
//
// An action prints what it shows with ctx.say(...); everything the stand-ins show
// goes to the trace, which the host prints as it comes.
#ifndef KQ_HOST_SESSION_H
#define KQ_HOST_SESSION_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace kq::host {

struct Context {
  std::string root;          // the product root of the session
  std::string session_file;  // the file being run
  int line = 0;              // the line being run
  FILE* out = stdout;
  std::vector<std::string> lines;  // the session's lines
  std::size_t next = 0;            // the next line to run (0-based)
  bool reported = false;     // the running action has printed its error (fail)
  bool failed_inside = false;  // an action run inside a wait failed the session
  std::string last_error;    // the last error printed, "FILE:LINE: text" (a window shows it)
  std::string last_said;     // the last result line an action printed (a window reads it)
  // Prints one result line of an action, printf-style.
  void say(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Prints an error of the action at the current line; returns 1 for "return ctx.fail(...)".
  int fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

using Args = std::vector<std::string>;
using ActionFn = int (*)(Context& ctx, const Args& args);

struct ActionInfo {
  const char* name;
  const char* usage;
  const char* help;
  ActionFn fn;
};

// Registers an action; used by KQ_HOST_ACTION at load time of the host.
struct Registrar {
  Registrar(const char* name, const char* usage, const char* help, ActionFn fn);
};

const ActionInfo* find_action(const std::string& name);
std::vector<ActionInfo> all_actions();

// Splits a session line into words: blanks separate, a word in double or single
// quotes may hold blanks and the other quote (no escapes: backslashes are path
// separators), "#" outside quotes at the start of a word begins a comment. Returns
// false when a quote is not closed.
bool split_line(const std::string& line, Args& words);

// Runs a session file; returns 0 when every action succeeded.
int run_session(Context& ctx, const std::string& file);
// Runs the session's remaining lines (from inside an action); 0 when all succeeded.
int run_rest(Context& ctx);

// Parsing helpers for actions: false when the text is not a whole number.
bool parse_int(const std::string& text, long long& value);
bool parse_double(const std::string& text, double& value);

// "attn run ACTION ...": queues the action to run inside the wait that reaches it
// (host/actions_parts_windows.cpp).
int queue_action_run(Context& ctx, const Args& args);

// The shared blocks by name.
struct BlockRef {
  const char* name;
  void* address;
  std::size_t size;
};
const BlockRef* find_block(const std::string& name);

}  // namespace kq::host

#define KQ_HOST_ACTION(NAME, USAGE, HELP)                                                  \
  static int kq_host_action_##NAME(::kq::host::Context& ctx, const ::kq::host::Args& args); \
  static ::kq::host::Registrar kq_host_registrar_##NAME(#NAME, USAGE, HELP, kq_host_action_##NAME); \
  static int kq_host_action_##NAME([[maybe_unused]] ::kq::host::Context& ctx,              \
                                   [[maybe_unused]] const ::kq::host::Args& args)

#endif
