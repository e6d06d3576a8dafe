// kqhost end to end: the show and erase example session, checked on its output: the
// duplicated lines found inside a fence, the points outside another erased, the
// dimension erase leaving the negative dimension, the parametric data erased, the pack,
// and the model consistent after every step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, TheShowEraseExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "show_erase.kqs", &status);
  EXPECT_EQ(status, 0) << out;
  const char* expected[] = {
      "show-erase: 1",
      "drew 6 elements of model 1 into show_erase_blanked.svg",
      "drew 9 elements of model 1 into show_erase_shown.svg",
      "drew 8 elements of model 1 into show_erase_pick.svg",
      "fence closed with 5 points: 3 inside",
      "msg current/58 []",
      "fence closed with 5 points: 2 outside",
      "fence closed with 5 points: 2 inside",
      "msg current/70 []",
      "call C_meers_pders() 1 dimensions",
      "msg current/4 []",
      "group 1: 85",
      "pack: 0",
  };
  kqtest::expect_in_order(out, expected);
  EXPECT_EQ(out.find("inconsistent"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(root.path() / "show_erase_packed.svg"));
}
