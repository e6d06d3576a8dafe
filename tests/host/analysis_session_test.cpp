// kqhost end to end: the analysis example, checked on its output: picks that only
// highlight, the result window opened, closed and opened again, the element of view B2
// (message 109 and the view label), the relation, the annotation picked on one of its
// lines (that line analysed), the annotation keyed in with its
// members stepped and the chain walked, the bundled definition file read and a
// definition typed, mass properties refused in a detail; the window pictures read by
// ImageMagick.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, TheAnalysisExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "analysis.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  const char* expected[] = {
      "msg current/74 []",
      "pop label 136/11 \"Circle\"",  // the last of two picks, analysed when the window opens
      "pop close 136",                // the close button
      "menu enable 4 field 1 item 1",
      "pop label 136/11 \"Line\"",
      "msg current/109 [B2]",
      "pop label 136/2 \"View [B2]\"",
      "pop label 136/11 \"Leader annotation\"",  // the annotation picked on its second line
      "pop list-add 136/3 13.2 \"22.00000\"",      // that line's start, not the first line's
      "msg current/99 [1|73|73]",
      "pop label 110/9 \"MAX: 3\"",
      "msg current/99 [1|73|97]",   // next member
      "msg current/99 [1|73|109]",  // the chain step to the third component
      "[ 3] LENGTH =      62.5000  PITCH*(ROWS+1)",
      "[ 5] AREA   =      781.250  LENGTH*PITCH",
      "analysis -> 1",
      "variable 4 AREA = 781.25",
      "msg current/223 []",
      "analysis -> 1",
      "model 1 consistent",
  };
  kqtest::expect_in_order(out, expected);
  EXPECT_EQ(out.find("traversal"), std::string::npos) << out;
  for (const char* svg : {"analysis_136.svg", "analysis_110.svg"}) {
    const auto file = root.path() / svg;
    ASSERT_TRUE(std::filesystem::exists(file)) << svg;
    int st = -1;
    const std::string id = kqtest::run_command("identify -format '%w %h' '" + file.string() + "'", &st);
    EXPECT_EQ(st, 0) << svg << ": " << id;
  }
}
