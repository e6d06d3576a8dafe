// kqhost end to end: the navigation, shared-copy, associate and screening example,
// checked on its output, and the actions' refusals of malformed lines.
#include <gtest/gtest.h>

#include "tests/support/run_command.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/output_lines.h"

// Runs the example script in a fresh root, then checks two things it leaves behind: its printed
// output and the pictures it wrote into that root.
TEST(HostSession, TheNavigationExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "part-navigation.kqs", &status);
  // Stops here on a failed run, since the output and picture checks below would only add noise;
  // the output is printed as the reason.
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("model 1:"), std::string::npos) << out;  // every check consistent
  const char* expected[] = {
      "part-nav 1 1 61 -> 0 element 49 header 25\n",
      "part-nav 4 1 97 -> 0 element 85 header 61\n",  // wraps to A1
      "part-nav 6 1 97 -> 10 element 0 header 0\n",
      "part-nav 9 1 25 -> 10",
      "part-search new -> 0 hit 1 element 121\n",
      "part-search next -> 0 hit 2 element 229\n",
      "part-search next -> 28 hit 2 element 229\n",
      "part-search new -> 0 hit 1 element 49\n",
      "part-search next -> 0 hit 2 element 85\n",
      "part-search prev -> 0 hit 1 element 49\n",
      "part-share 49 157 -> 0 shared 1 1\n",
      "part-share 49 157 -> 1 shared 1 1\n",  // B already shared
      "part-move 169 229 -> 0 owner 169\n",
      "part-move 205 229 -> 12 owner 169\n",  // into itself
      "screen 43 -> 0 refused 0 \"\" accepted 25 61 97\n",
      "screen 43 -> 53 refused 325 \"\" accepted 25 61 97 133\n",
  };
  kqtest::expect_all(out, expected);
  // blanked content is left out of the picture; highlighted content has its own colour
  auto slurp = [&](const char* name) {
    // A file that cannot be opened reads as an empty string, so a check that text is absent would
    // pass on it.
    std::ifstream in((root.path() / name).string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string start = slurp("nav_start.svg"), blanked = slurp("nav_blanked.svg"), bright = slurp("nav_bright.svg");
  EXPECT_NE(start.find("x1=\"0\""), std::string::npos) << start;
  // The start picture has a line at x1="0", so its absence here comes from the blanking; the
  // x1="40" check next rules out an empty or missing picture.
  EXPECT_EQ(blanked.find("x1=\"0\""), std::string::npos) << blanked;
  EXPECT_NE(blanked.find("x1=\"40\""), std::string::npos) << blanked;
  EXPECT_NE(bright.find("stroke=\"red\""), std::string::npos) << bright;
  for (const char* svg : {"nav_start.svg", "nav_moved.svg", "nav_end.svg"})
    EXPECT_TRUE(std::ifstream((root.path() / svg).string()).good()) << svg;
}

TEST(HostSession, NavigationActionsRefuseMalformedLines) {
  FreshRoot root(true);
  const char* bad[] = {"part-nav 1 1", "part-nav x 1 2", "part-share 5", "part-unshare", "part-move 5",
                       "part-colours 1", "screen", "screen x", "part-search",
                       "part-search next", "part-search K 1", "part-search K 0 X"};
  // EXPECT in the loop lets the remaining lines run after one fails.
  for (const char* line : bad) {
    const auto file = root.path() / "bad.kqs";
    // Each pass overwrites the same script. The unnamed stream is closed at the end of this
    // statement, so the file is complete before kqhost reads it.
    std::ofstream(file) << "model-open\nmodel-active 1\nview\n" << line << "\n";
    int status = -1;
    const std::string out = kqtest::run_script(file.string(), root.path().string(), &status);
    // Status must be exactly 1; the initial -1 or another nonzero exit does not count as a
    // refusal.
    EXPECT_EQ(status, 1) << line << "\n" << out;
  }
}
