// kqhost end to end: the part structure example, checked on its output and on the
// pictures it draws (read back by ImageMagick), and the part actions' refusals.
#include <gtest/gtest.h>

#include "tests/support/run_command.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/output_lines.h"

namespace {

std::string run(const std::string& cmd, int* status) { return kqtest::run_command(cmd, status); }

// A file that cannot be opened comes back as an empty string, with no error of its own, so a
// search in it finds nothing.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Checks the host's text output first, then the SVG files the same run left in the root, so the
// status must be 0 before anything else is read.
TEST(HostSession, ThePartsExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_example(root.path().string(), "parts.kqs", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("model 1:"), std::string::npos) << out;  // every check consistent
  // The number after @ is the nesting level. Level order finishes one level before the next (25
  // and 133, then 61, 97, 169), while tree order follows each part down first: 61 and 97 come
  // right after 25, and 169 after 133.
  const char* expected[] = {
      "part-desc 121 -> 0, reads 0 \"BRACKET         STEEL\"\n",
      "part-contour 61 -> 0 contour 1\n",
      "level order: 1@0 25@1 133@1 61@2 97@2 169@2\ntree order: 1@0 25@1 61@2 97@2 133@1 169@2\n",
      "level order: 1@0 25@1 133@1\n",
      "part-target -> 0 element 193\npart-target -> 28 element 0\n",
      "part-desc 121 -> 0, reads 0 \"BRACKET         STEEL           ZINC\"\npart-desc 85 reads 0 \"BRACKET         STEEL\"\n",
      "part-desc 121 reads 43 \"\"\n",
      "level order: 1@0 25@1\n",
  };
  kqtest::expect_all(out, expected);
  const std::string before = slurp((root.path() / "parts_before.svg").string());
  EXPECT_NE(before.find("<title>P-100.1</title>"), std::string::npos) << before;
  EXPECT_NE(before.find("class=\"part level2\""), std::string::npos);
  EXPECT_NE(before.find("stroke-dasharray"), std::string::npos);
  EXPECT_EQ(slurp((root.path() / "parts_after.svg").string()).find("<title>"), std::string::npos);
  const std::string size = run("identify -format '%wx%h' '" + (root.path() / "parts_before.svg").string() + "'", &status);
  EXPECT_EQ(status, 0) << size;
  // Keeping the x pins the width to exactly 800, as 8000x600 would give "8000"; the height is left
  // open.
  EXPECT_EQ(size.substr(0, 4), "800x");
}

TEST(HostSession, PartActionsRefuseMalformedLines) {
  FreshRoot root(true);
  // Both short and half-filled lines are refused: part-create fails with one number or with four,
  // though the two-number form runs in the codes script below. The last entry spans several lines
  // and opens a second model before its nest.
  const char* bad[] = {"part-create 10", "part-create 10 1 0 0", "part-erase 1", "part-number 5",
                       "part-desc 5 17 X", "part-contour 5", "nest 2 0 1", "nest 2 9 1 0", "part-target 1 2",
                       "model-open\nmodel-active 1\nnest 2 7 1 0"};
  for (const char* line : bad) {
    const auto file = root.path() / "bad.kqs";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // host starts; each pass overwrites the previous script.
    std::ofstream(file) << "model-open\nmodel-active 1\nview\n" << line << "\n";
    int status = -1;
    const std::string out = kqtest::run_script(file.string(), root.path().string(), &status);
    EXPECT_EQ(status, 1) << line << "\n" << out;
    EXPECT_NE(out.find("bad.kqs:"), std::string::npos) << line << "\n" << out;
  }
  // bad modes, limits and starts are the calls' own codes, not session errors
  const auto file = root.path() / "codes.kqs";
  std::ofstream(file) << "model-open\nmodel-active 1\nview\nline 0 0 1 1\nnest 5 0 1 0\nnest 2 0 1 101\n"
                         "nest 2 0 13 0\npart-erase 9 13\npart-create 10 13\n";
  int status = -1;
  const std::string out = kqtest::run_script(file.string(), root.path().string(), &status);
  EXPECT_EQ(status, 0) << out;
  // The nest answer repeats the start, its third number: "nest 2 0 13 0" gives "nest 13 -> 1".
  for (const char* e : {"nest 1 -> 10\n", "nest 13 -> 1\n", "part-erase 13 -> 0\n", "part-create -> 1 header 0"})
    EXPECT_NE(out.find(e), std::string::npos) << e << "\n---\n" << out;
}
