// kqhost end to end: the previews example session, checked on its output, and the
// preview actions refusing malformed lines.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

TEST(HostSession, ThePreviewsExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_command(std::string(KQ_BINARY_DIR) + "/bin/kqhost " + KQ_SOURCE_DIR +
                                                  "/examples/parts-previews.kqs " + root.path().string(),
                                              &status);
  EXPECT_EQ(status, 0) << out;
  const char* expected[] = {
      "pop draw-parms 71/3 centre 4 5 scale 40\n",  // 80 per cent of 780 x 500 over 8 x 10
      "preview 0x40002 -> 0\n",
      "pop label 71/8 \"T8.359\"\n",
      "preview 0x40001 -> 3001\n",
      "preview 0x40002 -> 3003\n",
      "pop picture 127/1 8 marked\n",
      "call C_parts_sethdsty(9) model 1\n",
      "hd-style -> 0, style 9\n",
  };
  for (const char* e : expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\n---\n" << out;
  EXPECT_EQ(out.find("inconsistent"), std::string::npos) << out;
}

TEST(HostSession, PreviewActionsRefuseMalformedLines) {
  FreshRoot root(true);
  const char* bad[] = {"pop-png 71", "preview 0x40002", "area-pick 127 1 0", "pd-param W",
                       "pd-flags 0 1 0 0", "pd-dim 1 2 3", "pd-part 1"};
  for (const char* line : bad) {
    const auto file = root.path() / "bad.kqs";
    std::ofstream(file) << line << "\n";
    int status = -1;
    const std::string out = kqtest::run_command(
        std::string(KQ_BINARY_DIR) + "/bin/kqhost " + file.string() + " " + root.path().string(), &status);
    EXPECT_NE(status, 0) << line << "\n" << out;
  }
}
