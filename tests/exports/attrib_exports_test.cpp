// What KQGP2 exports of the attribute commands: the model test and the duplicate test
// (the host's), the table reader and loader and the test hooks; the sub-command and its
// inner calls stay inside.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

std::set<std::string> exported(const std::filesystem::path& lib) {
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

}  // namespace

TEST(Exports, AttributeEntriesOfKqgp2) {
  const auto names = exported(std::filesystem::path(KQ_BINARY_DIR) / "lib" / "libKQGP2.so");
  ASSERT_FALSE(names.empty());
  for (const char* n : {"C_fkgp4_attchk", "C_fkgp4_attdup", "C_fkgp4_attinit", "C_fkgp4_tblread", "kq_fkgp4_reset"})
    EXPECT_EQ(names.count(n), 1u) << n;
  for (const char* n : {"C_fkgp4_attrib", "C_fkgp4_attadd", "C_fkgp4_attdat", "C_fkgp4_attfgets", "C_fkgp4_pptblopn",
                        "C_fkgp4_qrylist", "C_fkgp4_attedt", "C_fkgp4_attdel"})
    EXPECT_EQ(names.count(n), 0u) << n;
}
