// kqhost end to end: the parts shell example, checked on its output: the refusal on a
// model of type 2, activation by key-in and pick with the header numbers, the YES
// withdrawal of a new part, the steps of the active-part menu, the menu-bar steps that
// run from the host's loop (the dialog of a model of the wrong type), suspension and
// the root's leave item.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, ThePartsShellExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "parts_shell.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  // In order: each expected line after the one before it.
  const char* expected[] = {
      "msg 25/436",
      "parts -> 1",
      "parts-state pm1 1 pm2 1 active 49 curpos 25\n",
      "parts-state headers 25:1 61:2 97:0\n",
      "msg 7/327",  // the new part withdrawn with YES
      "parts-state headers 25:1 61:2 97:0\n",  // and the half-made one erased
      "parts-state pm1 1 pm2 1 active 145 curpos 157\n",  // N.2 kept (in the withdrawn part's records), active
      "msg 7/11 [P1              .B   ]",  // picked
      "msg 7/11 [P1              .A   ]",  // top
      "menubar 32 -> 0 events 1\n",  // the tree's second line chosen
      "host-loop: 1 events run\n",
      "parts-state pm1 1 pm2 1 active 85 curpos 61\n",
      "menubar 33 -> 0 events 1\n",
      "host-loop: 1 events run\n",
      "parts-state pm1 1 pm2 1 active 49 curpos 25\n",
      "menubar 39 -> 0 events 0\n",
      "dialog 7/2003",  // a step on a model of type 2, shown from the host's loop
      "parts-suspend\n",
      "parts-state pm1 0 pm2 0 active 0 curpos 0\n",
      "parts-resume\n",
      "parts-state pm1 1 pm2 1 active 49 curpos 25\n",
      "parts-state pm1 0 pm2 0 active 0 curpos 0\n",  // left with field 24 and YES
  };
  std::size_t at = 0;
  const char* missing = kqtest::first_missing_in_order(out, expected, &at);
  ASSERT_EQ(missing, nullptr) << missing << "\n---\n" << out.substr(at, 4000);
  for (const char* svg : {"shell_before.svg", "shell_after.svg"})
    EXPECT_TRUE(std::ifstream((root.path() / svg).string()).good()) << svg;
}
