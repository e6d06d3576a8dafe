// The names a shared library of the set defines and exports (nm -D), for the export
// tests.
#ifndef KQ_TESTS_SUPPORT_EXPORTED_NAMES_H
#define KQ_TESTS_SUPPORT_EXPORTED_NAMES_H

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace kqtest {

// The names nm -D lists as defined in a library, of the kinds given (nm's type letters:
// "" every kind, "T" the functions, "TDBR" functions and data); empty when it cannot run.
inline std::set<std::string> exported_names(const std::filesystem::path& lib, const std::string& kinds = "") {
  std::set<std::string> names;
  FILE* p = ::popen(("nm -D --defined-only '" + lib.string() + "' 2>/dev/null").c_str(), "r");
  if (p == nullptr) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[900];
    if (std::sscanf(line, "%63s %7s %899s", addr, type, name) == 3 &&
        (kinds.empty() || kinds.find(type[0]) != std::string::npos))
      names.insert(name);
  }
  ::pclose(p);
  return names;
}

inline std::set<std::string> exported_functions(const std::filesystem::path& lib) { return exported_names(lib, "T"); }

}  // namespace kqtest

#endif
