// A product folder named relatively, as "." from inside it: the drawing manager builds
// its store there on first use like on any other root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_command.h"

namespace fs = std::filesystem;

TEST(RelativeRoot, TheStoreIsBuiltInTheCurrentFolderNamedAsDot) {
  const fs::path root = fs::path(testing::TempDir()) / "relative_root";
  fs::remove_all(root);
  fs::copy(fs::path(KQ_SOURCE_DIR) / "share", root, fs::copy_options::recursive);
  std::ofstream(root / "open.kqs") << "dm-open\ndm-close\n";
  int status = -1;
  const std::string out = kqtest::run_command(
      "cd '" + root.string() + "' && '" + std::string(KQ_BINARY_DIR) + "/bin/kqhost' open.kqs .", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("drawing manager open"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(root / "kqdm.db"));
  EXPECT_TRUE(fs::is_directory(root / "volumes" / "v1"));
  fs::remove_all(root);
}
