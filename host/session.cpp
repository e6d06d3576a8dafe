// The session runner and the action registry, shared by kqhost and the project's
// tools that run sessions (kqdmnrun).
//
// The registry is a list filled by the static registrars of the action files before
// main runs (the only code that runs at load, and it is the program's, not a library's).
// A session runs line by line; the first failing action ends it with an error that
// names the file and line. An action may run the rest of the session inside itself
// (run_rest): a program whose event loop is the session does so.
#include "host/session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <fstream>

namespace kq::host {

namespace {

std::vector<ActionInfo>& registry() {
  static std::vector<ActionInfo> list;
  return list;
}

// Action names are compared with '-' and '_' taken as the same.
bool same_name(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i] == '_' ? '-' : a[i], y = b[i] == '_' ? '-' : b[i];
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

void Context::say(const char* format, ...) {
  va_list ap, again;
  va_start(ap, format);
  va_copy(again, ap);
  char text[512];
  std::vsnprintf(text, sizeof text, format, again);
  va_end(again);
  last_said = text;
  std::vfprintf(out, format, ap);
  va_end(ap);
  std::fputc('\n', out);
}

int Context::fail(const char* format, ...) {
  reported = true;
  std::fflush(out);
  va_list ap, again;
  va_start(ap, format);
  va_copy(again, ap);
  std::string text(static_cast<std::size_t>(std::max(0, std::vsnprintf(nullptr, 0, format, ap))), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  va_end(ap);
  last_error = session_file + ":" + std::to_string(line) + ": " + text;
  std::fprintf(stderr, "%s\n", last_error.c_str());
  return 1;
}

Registrar::Registrar(const char* name, const char* usage, const char* help, ActionFn fn) {
  registry().push_back({name, usage, help, fn});
}

const ActionInfo* find_action(const std::string& name) {
  for (const ActionInfo& a : registry())
    if (same_name(name, a.name)) return &a;
  return nullptr;
}

std::vector<ActionInfo> all_actions() { return registry(); }

bool split_line(const std::string& line, Args& words) {
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    if (line[i] == '"' || line[i] == '\'') {
      // A word in double or single quotes keeps its blanks (and the other quote).
      std::size_t end = line.find(line[i], i + 1);
      if (end == std::string::npos) return false;
      word = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') word += line[i++];
    }
    words.push_back(word);
  }
  return true;
}

bool parse_int(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 0);
  return *end == '\0' && errno == 0;
}

bool parse_double(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return *end == '\0';
}

int run_session(Context& ctx, const std::string& file) {
  ctx.session_file = file;
  ctx.line = 0;
  // A session is a file to read to its end: a folder or a device is refused before it
  // is opened (a folder would read as an empty session, a device might never end).
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
    std::fprintf(stderr, "session %s is not a file\n", file.c_str());
    return 2;
  }
  ctx.lines.clear();
  ctx.next = 0;
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "cannot read session %s\n", file.c_str());
    return 2;
  }
  for (std::string line; std::getline(in, line);) ctx.lines.push_back(line);
  return run_rest(ctx);
}

int run_rest(Context& ctx) {
  Args words;
  while (ctx.next < ctx.lines.size()) {
    ctx.line = static_cast<int>(++ctx.next);
    if (!split_line(ctx.lines[ctx.next - 1], words)) return ctx.fail("unclosed quote");
    if (words.empty()) continue;
    const ActionInfo* a = find_action(words[0]);
    if (a == nullptr) return ctx.fail("unknown action \"%s\"", words[0].c_str());
    Args args(words.begin() + 1, words.end());
    int rc = 1;
    ctx.reported = false;
    try {
      rc = a->fn(ctx, args);
    } catch (...) {
      return ctx.fail("%s failed", a->name);
    }
    // An action that said why it failed (a store status, a refused value) keeps that
    // reason as the last word; the usage is shown only when it gave none.
    if (ctx.failed_inside) {  // an "attn run" inside the action failed the session
      ctx.failed_inside = false;
      rc = 1;
    }
    if (rc != 0 && ctx.reported) return ctx.fail("session stopped at %s", a->name);
    if (rc != 0) return ctx.fail("session stopped (usage: %s)", a->usage);
  }
  return 0;
}

}  // namespace kq::host
