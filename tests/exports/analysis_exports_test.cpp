// What KQFK2 exports of the analysis command: the command entry and the definition-file
// reader (the host's) and the ellipse record (its neighbours'); the sub-commands, the
// pick loop, the analyzers, the windows and the parser stay inside.
#include <gtest/gtest.h>

#include "support/exported_names.h"

TEST(Exports, AnalysisEntriesOfKqfk2) {
  const auto names = kqtest::exported_functions(std::filesystem::path(KQ_BINARY_DIR) / "lib" / "libKQFK2.so");
  ASSERT_FALSE(names.empty());
  for (const char* n : {"C_fkan1_mainan", "C_fkan1_varfile", "C_fkan1_cvelel"}) EXPECT_EQ(names.count(n), 1u) << n;
  for (const char* n : {"C_fkan1_anlyss", "C_fkan1_anptr", "C_fkan1_variable", "C_fkan1_vardef", "C_fkan1_anattn",
                        "C_fkan1_elmpop_make", "C_fkan1_anhdlist", "C_fkan1_anchain", "C_fkan1_sction",
                        "C_fkan1_anpspl", "C_fkan1_anelip", "C_fkan1_anspcv"})
    EXPECT_EQ(names.count(n), 0u) << n;
}
