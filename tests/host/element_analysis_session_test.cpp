// kqhost end to end: the element analysis example, its rows checked against the closed
// form of a view turned by 30 degrees at scale 2 (origin (10, 20)): points, lines,
// circles, a balloon, a multi-line stepped, a point list, dimensions, a symbol annotation's
// texts stepped with the marker and relations.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, TheElementAnalysisExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "element_analysis.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  const char* expected[] = {
      "pop label 136/11 \"Point\"",
      "pop list-add 136/3 1.2 \"0.00000\"",  // the view's origin
      "pop list-add 136/3 4.2 \"10.00000\"",
      "pop label 136/11 \"Line\"",
      "pop list-add 136/3 1.2 \"10.00000\"",   // 20 long at scale 2
      "pop list-add 136/3 2.2 \"-30.00000\"",  // horizontal in a view turned by 30
      "pop list-add 136/3 3.2 \"150.00000\"",
      "pop list-add 136/3 14.2 \"8.66025\"",   // (20, 0) turned by -30, halved
      "pop list-add 136/3 15.2 \"-5.00000\"",
      "pop label 136/11 \"Circle\"",
      "pop list-add 136/3 3.2 \"5.00000\"",    // radius 10 at scale 2
      "pop list-add 136/3 6.2 \"31.41593\"",
      "pop label 136/11 \"Balloon\"",
      "pop list-add 136/3 3.2 \"4.00000\"",
      "pop label 136/11 \"Multi-line\"",
      "pop list-add 136/3 1.2 \"4\"",         // 5 points, 4 segments
      "pop list-add 136/3 3.2 \"13.66025\"",  // point 5 after four nexts: (30, 40) in the frame
      "pop list-add 136/3 3.2 \"0.00000\"",   // the fifth next: back to point 1
      "pop label 136/11 \"Point list\"",
      "pop list-add 136/3 1.2 \"6\"",  // trunc(500 x 0.0123)
      "pop list-add 136/3 1.2 \"Linear dimension\"",
      "pop list-add 136/3 1.2 \"Length dimension\"",
      "pop list-add 136/3 1.2 \"Diameter dimension\"",
      "pop label 136/11 \"Symbol\"",          // the symbol annotation's symbol
      "pop list-add 136/3 2.2 \"0.50000\"",    // size 1 at scale 2
      "call C_disp_bright(2, 1, 313)",          // the marker at its first text
      "pop label 136/4 \"Text\"",
      "call C_disp_bright(3, 1, 313)",          // the marker gone when the stepping ends
      "pop list-add 136/3 1.2 \"5.00000\"",  // lines 10 apart at scale 2
      "into relation_parallel.svg",
      "pop list-add 136/3 3.2 \"135.00000\"",  // the crossing on the picked sides
      "pop list-add 136/3 5.2 \"45.00000\"",
      "analysis -> 1",
      "model 1 consistent",
  };
  kqtest::expect_in_order(out, expected);
}
