// What KQGP2 exports of the attribute commands: the model test and the duplicate test
// (the host's), the table reader and loader and the test hooks; the sub-command and its
// inner calls stay inside.
#include <gtest/gtest.h>

#include "support/exported_names.h"

TEST(Exports, AttributeEntriesOfKqgp2) {
  const auto names = kqtest::exported_functions(std::filesystem::path(KQ_BINARY_DIR) / "lib" / "libKQGP2.so");
  ASSERT_FALSE(names.empty());
  for (const char* n : {"C_fkgp4_attchk", "C_fkgp4_attdup", "C_fkgp4_attinit", "C_fkgp4_tblread", "kq_fkgp4_reset"})
    EXPECT_EQ(names.count(n), 1u) << n;
  for (const char* n : {"C_fkgp4_attrib", "C_fkgp4_attadd", "C_fkgp4_attdat", "C_fkgp4_attfgets", "C_fkgp4_pptblopn",
                        "C_fkgp4_qrylist", "C_fkgp4_attedt", "C_fkgp4_attdel"})
    EXPECT_EQ(names.count(n), 0u) << n;
}
