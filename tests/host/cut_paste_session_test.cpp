// kqhost end to end: the cut and paste example session, checked on its output: the
// hatch left out of the cut, both models consistent after each step, the paste of seven
// elements (the detail's copy apart) and the drop; a symbol pasted into a model whose
// symbol table lacks its pair; a ditto pasted in composite-file mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, TheCutPasteExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "cut_paste.kqs", &status);
  EXPECT_EQ(status, 0) << out;
  const char* expected[] = {
      "group 6: 1 13 25 85 97 109",
      "cut: 0 (cut model 2)",
      "CPST count 6 firstel 1 lastel 10 base 10 20 dtlcnt 0",
      "model 2 consistent",
      "paste: 0",
      "group 7:",
      "dtlcnt 1",
      "paste-drop: 0 0",
      "cut-close: 0",
      // The symbol takes a new entry (2) of the other model's table.
      "SYDTA entries 0/7/9/1 0/0/0/0",
      "paste: 0",
      "SYDTA maxsym 1500 nsym 2 cursym 2 freesym 3 symhdr 1 symlen 14",
      "SYDTA entries 0/1/1/0 0/7/9/1",
      "model 3 consistent",
      // Composite-file mode: no detail copied, the table's entry used once.
      "composite-mode: 1",
      "paste: 0",
      "dtlcnt 0",
      "composite-detail 49: uses 1",
      "model 1 consistent",
      "composite-mode: 0",
  };
  kqtest::expect_in_order(out, expected);
  EXPECT_EQ(out.find("inconsistent"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(root.path() / "cut_paste_before.svg"));
  EXPECT_TRUE(std::filesystem::exists(root.path() / "cut_paste_after.svg"));
}
