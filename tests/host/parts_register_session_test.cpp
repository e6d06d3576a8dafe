// kqhost end to end: the staged filing example (two parts registered and committed, a
// third registered and cancelled), checked on the catalogue entries it lists; and the
// whole filing in one step, the library drawing filed by its name and called back.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, ThePartsRegisterExampleCommitsAndCancels) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_command("cd '" + root.path().string() + "' && " + std::string(KQ_BINARY_DIR) +
                                                  "/bin/kqhost " + KQ_SOURCE_DIR + "/examples/parts_register.kqs",
                                              &status);
  ASSERT_EQ(status, 0) << out;
  // In order: pending after the add pass, committed after the commit, unchanged by the
  // cancel of the third part.
  const char* expected[] = {
      "filepa 21 -> 0 (raw 0, count 2",
      "  entry P1.A pending\n  entry P2.A pending\nfilepa-entries -> 0 count 2\n",
      "  entry P1.A LIBDWG01\n  entry P2.A LIBDWG01\nfilepa-entries -> 0 count 2\n",
      "filepa 21 -> 0 (raw 0, count 1",
      "filepa 92 -> 0",
      "  entry P1.A LIBDWG01\n  entry P2.A LIBDWG01\nfilepa-entries -> 0 count 2\n",
  };
  std::size_t at = 0;
  const char* missing = kqtest::first_missing_in_order(out, expected, &at);
  ASSERT_EQ(missing, nullptr) << missing << "\n---\n" << out;
  EXPECT_EQ(out.find("entry P3.A"), std::string::npos) << "the cancelled part never reaches the catalogue";
}

TEST(HostSession, TheWholeFilingExampleFilesTheLibraryDrawingByName) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "parts_register_whole.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  // In order: filed by its name, committed, then read back from its file.
  const char* expected[] = {
      "dwg drawing file written: 0\n",
      "filepa 0 -> 0 (raw 0, count 2",
      "  entry P1.A LIBDWG01\n  entry P2.A LIBDWG01\nfilepa-entries -> 0 count 2\n",
      "dwg C_dwgut_popcal_pre(32, 1, \"G1\", \"U1\", \"LIBDWG01            \", 2048, 2)\ndwg drawing file read: 0\n",
      "dwg-call -> 0 model 2\n",
      "model 2 consistent\n",
  };
  std::size_t at = 0;
  const char* missing = kqtest::first_missing_in_order(out, expected, &at);
  ASSERT_EQ(missing, nullptr) << missing << "\n---\n" << out;
  EXPECT_EQ(out.find("pending"), std::string::npos) << "nothing left tagged\n---\n" << out;
}
