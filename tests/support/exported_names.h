// The functions a shared library of the set defines and exports (nm -D), for the export
// tests.
#ifndef KQ_TESTS_SUPPORT_EXPORTED_NAMES_H
#define KQ_TESTS_SUPPORT_EXPORTED_NAMES_H

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace kqtest {

inline std::set<std::string> exported_functions(const std::filesystem::path& lib) {
  std::set<std::string> names;
  FILE* p = ::popen(("nm -D --defined-only '" + lib.string() + "'").c_str(), "r");
  if (p == nullptr) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[900];
    if (std::sscanf(line, "%63s %7s %899s", addr, type, name) == 3 && type[0] == 'T') names.insert(name);
  }
  ::pclose(p);
  return names;
}

}  // namespace kqtest

#endif
