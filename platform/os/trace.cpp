// Operating-system stand-in: the trace.
//
// Every stand-in records here what the system asked it to show (messages, dialogs,
// menus, windows, redisplays, debug lines) and the outside calls that only change
// state in a library we do not have. The log is a list of lines in call order; it
// grows for a whole session (a few thousand lines at most) and is cleared by the
// test fixture or the host between runs.
#include "platform/os/trace.h"

#include <cstdarg>
#include <cstring>

namespace {

struct Log {
  std::vector<std::string> lines;
  FILE* echo = nullptr;
};

Log& log() {
  static Log l;
  return l;
}

}  // namespace

KQ_EXPORT void kq_trace(const char* source, const char* format, ...) {
  if (source == nullptr || format == nullptr) return;
  char body[2048];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(body, sizeof body, format, ap);
  va_end(ap);
  try {
    std::string line = source;
    line += ' ';
    line += body;
    Log& l = log();
    if (l.echo != nullptr) std::fprintf(l.echo, "%s\n", line.c_str());
    l.lines.push_back(std::move(line));
  } catch (...) {
    // A line that cannot be stored is lost; the system goes on.
  }
}

KQ_EXPORT int32_t kq_trace_count(void) { return static_cast<int32_t>(log().lines.size()); }

KQ_EXPORT const char* kq_trace_line(int32_t i) {
  const auto& lines = log().lines;
  return (i >= 0 && static_cast<std::size_t>(i) < lines.size()) ? lines[i].c_str() : nullptr;
}

KQ_EXPORT int32_t kq_trace_find(const char* text, int32_t from) {
  if (text == nullptr) return -1;
  const auto& lines = log().lines;
  for (std::size_t i = from < 0 ? 0 : static_cast<std::size_t>(from); i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return static_cast<int32_t>(i);
  return -1;
}

KQ_EXPORT void kq_trace_clear(void) { log().lines.clear(); }

KQ_EXPORT void kq_trace_set_echo(FILE* out) { log().echo = out; }

namespace kq::trace {

std::vector<std::string> lines() { return log().lines; }

std::vector<std::string> lines_with_prefix(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : log().lines)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

}  // namespace kq::trace
