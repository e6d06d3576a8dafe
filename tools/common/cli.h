// The options every command-line program of the project answers alike:
//   --help, -h    the usage on standard output, exit status 0
//   --version     one line "NAME VERSION" on standard output, exit status 0
//   -anything     any other option word: the usage on standard error, exit status 2
// A program calls kqcli::standard_options first; it returns -1 when the program goes on
// with its own arguments, else the exit status to end with.
#pragma once

#include <cstdio>
#include <cstring>
#include <initializer_list>

#ifndef KQ_VERSION
#define KQ_VERSION "unknown"
#endif

namespace kqcli {

// Where option words are looked for: in every argument (programs whose only options are
// flags), or only in the first (programs whose later words belong to a sub-command and
// may be negative numbers or options of their own).
enum class Scan { kAll, kFirst };

inline bool is_option_word(const char* s) {
  // "-" alone names standard input or output and "-5" is a number, neither an option.
  return s[0] == '-' && s[1] != '\0' && !(s[1] >= '0' && s[1] <= '9') && s[1] != '.';
}

// The program's name as it was started (the last part of argv[0]), else fallback.
inline const char* program_name(const char* argv0, const char* fallback) {
  if (argv0 == nullptr || *argv0 == '\0') return fallback;
  const char* slash = std::strrchr(argv0, '/');
  return slash ? slash + 1 : argv0;
}

inline int standard_options(int argc, char** argv, const char* name, const char* usage,
                            std::initializer_list<const char*> known, Scan scan = Scan::kAll) {
  const int last = scan == Scan::kAll ? argc - 1 : (argc > 1 ? 1 : 0);
  for (int i = 1; i <= last; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::printf("%s %s\n", name, KQ_VERSION);
      return 0;
    }
  }
  for (int i = 1; i <= last; ++i) {
    const char* a = argv[i];
    if (!is_option_word(a)) continue;
    bool ok = false;
    for (const char* k : known) ok = ok || std::strcmp(a, k) == 0;
    if (!ok) {
      std::fprintf(stderr, "%s: unknown option %s\n%s", name, a, usage);
      return 2;
    }
  }
  return -1;
}

}  // namespace kqcli
