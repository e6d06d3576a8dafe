// What KQFK2 exports of the show and erase command: the command entry, the type
// selection and the group erase; the sub-commands stay inside.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/exported_names.h"

namespace {

std::set<std::string> exported(const std::filesystem::path& lib) { return kqtest::exported_functions(lib); }

}  // namespace

TEST(Exports, ShowAndEraseEntriesOfKqfk2) {
  const auto names = exported(std::filesystem::path(KQ_BINARY_DIR) / "lib" / "libKQFK2.so");
  ASSERT_FALSE(names.empty());
  for (const char* n : {"C_fksh1_mainsh", "C_fksh1_typspt", "C_fksh1_typspt2", "C_fksh1_ersgrp"})
    EXPECT_EQ(names.count(n), 1u) << n;
  for (const char* n : {"C_fksh1_show", "C_fksh1_noshow", "C_fksh1_erase", "C_fksh1_erssel", "C_fksh1_ersbox",
                        "C_fksh1_ersdup", "C_fksh1_dimsho", "C_fksh1_ersprmtr", "C_sentence_check"})
    EXPECT_EQ(names.count(n), 0u) << n;
  for (const std::string& n : names) EXPECT_NE(n.rfind("_ZN2kq6fksh1", 0), 0u) << n;
}
