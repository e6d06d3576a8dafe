// kqhost end to end: reference parts placed from a drawing filed by its name, then the
// show mode of one switched by a pick (examples/parts_reference.kqs).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, TheReferencePartsExamplePlacesFromANamedDrawing) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "parts_reference.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  // In order: filed, called once from its file, two reference parts drawn, the model
  // whole; then the first erased and drawn again by the switch.
  const char* expected[] = {
      "dwg-file -> 0 (result 0, file status 0)\n",
      "dwg C_dwgut_popcal_pre(32, 1, \"G1  \", \"U1    \", \"SRC1                \", 2048, 2)\n"
      "dwg drawing file read: 0\n",
      "call SSR_ssr_ssr(5, 0, 2, 49)\n",
      "call SSR_ssr_ssr(5, 0, 2, 109)\n",
      "model 2 consistent\n",
      "msg 7/83 []\n",
      "call SSR_ssr_ssr(5, 1, 2, 49)\ncall SSR_ssr_ssr(5, 0, 2, 49)\n",
      "model 2 consistent\n",
  };
  std::size_t at = 0;
  const char* missing = kqtest::first_missing_in_order(out, expected, &at);
  ASSERT_EQ(missing, nullptr) << missing << "\n---\n" << out;
  for (const char* dialog : {"dialog 7/3001", "dialog 7/3002"})
    EXPECT_EQ(out.find(dialog), std::string::npos) << "no failure dialog\n---\n" << out;
}

TEST(HostSession, AnOsFileDrawingIsFiledUnderItsDrive) {
  FreshRoot root(true);
  const std::filesystem::path script = root.path() / "os_file.kqs";
  {
    std::ofstream f(script);
    f << "dm-open\ndm-volume 1 3 0\nmodel-open\nmodel-active 1\nview\nline 0 0 30 20\n"
         "os-file 1 \\DWGS\\NEW src.kqd\nos-file 1 \\DWGS\\NEW SRC.KQD\nos-file 1 \\..\\c OUT.KQD\n";
  }
  int status = -1;
  const std::string out = kqtest::run_command("cd '" + root.path().string() + "' && " + std::string(KQ_BINARY_DIR) +
                                                  "/bin/kqhost " + script.string() + " " + root.path().string(),
                                              &status);
  ASSERT_EQ(status, 0) << out;
  const std::size_t filed = out.find("os-file -> 0\n");
  ASSERT_NE(filed, std::string::npos) << out;
  const std::size_t kept = out.find("os-file -> 300\n", filed);
  ASSERT_NE(kept, std::string::npos) << "an existing file is kept\n" << out;
  EXPECT_NE(out.find("os-file -> 1\n", kept), std::string::npos) << "out of the drive\n" << out;
  EXPECT_TRUE(std::filesystem::is_regular_file(root.path() / "a" / "DWGS" / "NEW" / "SRC.KQD"));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "c" / "OUT.KQD"));
}
