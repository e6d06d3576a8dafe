// Every shared library of the set and every stand-in layer exports plain C names only:
// no C++ symbol (a standard-library instantiation or one of our own helpers) may reach
// a library's dynamic symbol table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

TEST(Exports, NoLibraryExportsACxxSymbol) {
  const std::filesystem::path lib = std::filesystem::path(KQ_BINARY_DIR) / "lib";
  int libraries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(lib)) {
    if (entry.path().extension() != ".so") continue;
    ++libraries;
    FILE* p = ::popen(("nm -D --defined-only '" + entry.path().string() + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
      char addr[64], type[8], name[900];
      if (std::sscanf(line, "%63s %7s %899s", addr, type, name) != 3) continue;
      EXPECT_NE(std::string(name).rfind("_Z", 0), 0u) << entry.path().filename() << ": " << name;
    }
    ::pclose(p);
  }
  EXPECT_GE(libraries, 13);
}
