// kqhost end to end: the parts edit example, checked on its output: a line moved into
// the active part and settled by the next pick (source gone, copy in the part), the
// copy moved back out into the view, a parametric move whose copy fails leaving the
// model as it was, a ditto made into a part of the active part (the ditto gone), and
// the parts tree choosing that part without activating it, and a part associated into
// the active part through the parts tree (the tree's 5 ending the association first),
// moved back to its view by the next YES and in again by the one after, and a mirrored
// ditto made into a part whose line is mirrored about the ditto's axis.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, ThePartsEditExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "parts_edit.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  // In order: each expected line after the one before it.
  const char* expected[] = {
      "members 1 (3): 2003@49s 2@61s 2@73s\n",
      "msg 7/340",
      "msg 7/340",  // shown again by the second toggle
      "alive 61:gone 73:live 85:live\n",
      "members 1 (2): 2003@49s 2@73s\n",
      "members 25 (2): 2000@37b 2@85s",  // the copy kept in the part
      "msg 7/341",
      "alive 85:gone\n",
      "members 25 (1): 2000@37b\n",
      "dialog 7/3002",  // the parametric copy failed
      "msg 7/335",
      "alive 73:live\n",
      "members 25 (1): 2000@37b\n",  // nothing moved
      "msg 7/329 [85|DET1]",
      "msg 7/301",
      "alive 109:gone\n",
      "members 25 (2): 2000@37b 2003@145s",  // the part made from the ditto
      "tree-step 2 1 -> 0 chosen 145 active 49\n",  // chosen in the tree, not activated
      "members 1 (5): 2003@49s 2@73s 2@61s 3007@85s 2003@181s\n",  // Q.1 in the view
      "debug 1 parts tree: 5",  // the make item picked while the tree is open
      "debug 1 parts associate: 5",
      "debug 1 parts tree: 4",  // Q.1 chosen in the associate tree, YES there
      "msg 7/302",
      "members 25 (3): 2000@37b 2003@145s 2003@181s\n",  // Q.1 moved into P1.A
      "members 1 (3): 2003@49s 3007@85s 2003@181s\n",    // YES: back in the view (lines not walked here)
      "msg 7/302",                                         // YES: into P1.A again
      "members 1 (4): 2003@49s 2@73s 2@61s 3007@85s\n",
      "members 25 (3): 2000@37b 2003@145s 2003@181s\n",  // Q.1 moved into P1.A
      "mirror-word 193 1 -> 0\n",
      "msg 7/301",  // DET1.M made from the mirrored ditto
      "alive 193:gone\n",
      "line 157: (0, 0) -> (2, 3)\n",   // DET1 from the plain ditto
      "line 241: (0, 0) -> (2, -3)\n",  // DET1.M: the detail's line mirrored
      "model 1 consistent\n",
  };
  std::size_t at = 0;
  const char* missing = kqtest::first_missing_in_order(out, expected, &at);
  ASSERT_EQ(missing, nullptr) << missing << "\n---\n" << out.substr(at, 4000);
  EXPECT_TRUE(std::ifstream((root.path() / "edit_after.svg").string()).good());
}
